/*
 * Shows the common settings in tabs, loads them from the profile and writes them back on Save. The
 * constructor stacks one panel per tab on the same spot and ViewPanel shows the one whose tab is
 * current; the first show calls FormShow to load most values. Edits enable the Save button, while
 * FFilling keeps the form's own writes from counting as edits. SaveBtnClick stops at an unreadable
 * volume before storing anything, then updates the profile state, the main window's flags and the
 * profile, and has the main window start, refresh or stop auto trading and apply the paging mode.
 */
#include "connections/login/CommonSettingsForm.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "connections/Connections.h"
#include "connections/login/DialogParts.h"
#include "connections/login/ProxyForm.h"
#include "windows/MainButtonEnter.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>

namespace {

// The caption under which FormShow looks the section up and SaveBtnClick writes it; both must use
// the same text or saved values are not found.
const QString sCommonSettings = QStringLiteral("CommonSettings");
const QString sProxySettings = QStringLiteral("ProxySettings");

constexpr int cWidth = 316;
// The sum of the fixed rows: tabs and panel end at 37 + 107 = 144, and the button bar adds 31,
// which makes 175.
constexpr int cHeight = 175;

QChar DecimalSeparator() {
    // The locale gives the separator as text; its first character is used, with a point as the
    // fallback for an empty one.
    const QString Point = QLocale().decimalPoint();
    return Point.isEmpty() ? QLatin1Char('.') : Point.at(0);
}

// A volume as the dialog writes it: two decimals with the locale's separator, no grouping.
QString VolumeText(double Value) {
    // QString::number writes a point whatever the locale, so there is exactly one character to
    // replace: 2.5 becomes "2.50", then "2,50" where the locale uses a comma.
    QString Text = QString::number(Value, 'f', 2);
    Text.replace(QLatin1Char('.'), DecimalSeparator());
    return Text;
}

// Accepts a null section and then returns null, so FormShow can ask for options before any have
// been saved. The result must still be tested before use.
const TOption* Option(const TOptionsSection* Section, const char* Caption) {
    return Section ? Section->FindOption(QString::fromLatin1(Caption)) : nullptr;
}

// Decimals of the volume the dialog keeps.
constexpr int cVolumeDecimals = 2;
// Whole digits a volume may be typed with.
constexpr int cVolumeWholeDigits = 5;

} // namespace

TCommonSettingsForm::TCommonSettingsForm(IMainForm& Main, QWidget* Owner, int ActivePage)
    : TSettingsDependingWindow(Owner), FMain(Main) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Framed and captioned by the window framework, the same on every desktop.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Qt::white);
    setPalette(Pal);
    setAutoFillBackground(true);
    setFixedSize(cWidth, cHeight);

    TabPnl = new QWidget(this);
    TabPnl->setGeometry(0, 1, cWidth, 36);
    CommonSettingsTbs = new QTabBar(TabPnl);
    CommonSettingsTbs->setObjectName(QStringLiteral("CommonSettingsTbs"));
    CommonSettingsTbs->setGeometry(0, 3, cWidth, 33);
    CommonSettingsTbs->setDrawBase(false);
    CommonSettingsTbs->setExpanding(false);
    // The tabs start without text. Their order is a contract: InitLang fills the captions and
    // ViewPanel picks the panels by the same index.
    for (int I = 0; I < 4; ++I)
        CommonSettingsTbs->addTab(QString());

    const auto MakePanel = [this] {
        auto* P = new QWidget(this);
        P->setGeometry(0, 37, cWidth, 107);
        return P;
    };
    ConnectPanel = MakePanel();
    UseProxy = MakeCheckBox(ConnectPanel, 16, 14);
    UseProxy->resize(160, 20);
    AdvGlowButton3 = MakeButton(ConnectPanel, false);
    AdvGlowButton3->setObjectName(QStringLiteral("AdvGlowButton3"));
    AdvGlowButton3->setGeometry(190, 8, 110, 28);
    AdvChckBxAutomat = MakeCheckBox(ConnectPanel, 16, 48);
    AdvChckBxAutomat->resize(cWidth - 32, 20);
    UseDDE = MakeCheckBox(ConnectPanel, 16, 80);
    UseDDE->resize(cWidth - 32, 20);
    UseDDE->hide();
    UseDDE->setEnabled(false);

    TradingPanel = MakePanel();
    PositionSizeLbl = MakeLabel(TradingPanel, 16, 20);
    // Three empty items hold the places of the volume modes until InitLang supplies the captions.
    // The index is what gets saved, so the order must not change.
    VolumeCmb = MakeCombo(TradingPanel, 110, 14, 90, {QString(), QString(), QString()});
    VolumeCmb->SetStyle(kcsDropDownList);
    VolumeValueCmb = MakeCombo(TradingPanel, 206, 14, 94);
    // The volume is read as typed, as every amount: a separator is never dropped nor a digit typed
    // over; what cannot be read one way only is refused on the field with its reason.
    VolumeValueCmb->SetEditType(kstFloat);
    VolumeValueCmb->SetPrecision(cVolumeDecimals);
    VolumeValueCmb->SetTypedAmount(cVolumeDecimals);
    VolumeValueCmb->SetMaxDigitLength(cVolumeWholeDigits);
    VolumeValueCmb->SetShowError(true);
    StopLevelLbl = MakeLabel(TradingPanel, 16, 62);
    QStringList Levels;
    // The levels run from 1 to 10 while the list index runs from 0 to 9; settings store the index.
    for (int I = 1; I <= 10; ++I)
        Levels << QString::number(I);
    StopLevelCmb = MakeCombo(TradingPanel, 110, 56, 90, Levels);

    AutoTradingPnl = MakePanel();
    UseAutoTradingChckBx = MakeCheckBox(AutoTradingPnl, 16, 14);
    UseAutoTradingChckBx->resize(cWidth - 32, 20);
    AccountsWithAutoTradingLbl = MakeLabel(AutoTradingPnl, 16, 52);
    EditAccountWithAutoTradingList = MakeButton(AutoTradingPnl, false);
    EditAccountWithAutoTradingList->setObjectName(QStringLiteral("EditAccountWithAutoTradingList"));
    EditAccountWithAutoTradingList->setGeometry(16, 70, 180, 28);

    PaginationPnl = MakePanel();
    PaginationLbl = MakeLabel(PaginationPnl, 16, 12, QColor(0x75, 0x75, 0x75), 11);
    PaginationLbl->setWordWrap(true);
    PaginationLbl->setGeometry(16, 12, cWidth - 32, 48);
    UseServerPagination = MakeCheckBox(PaginationPnl, 16, 70);
    UseServerPagination->resize(cWidth - 32, 20);

    ControlPnlG = new QWidget(this);
    ControlPnlG->setGeometry(0, 144, cWidth, 31);
    SaveBtn = MakeButton(ControlPnlG, true);
    SaveBtn->SetTag(1);
    CloseBtn = MakeButton(ControlPnlG, false);
    SaveBtn->OnClick = [this](TAdvSmoothPanel*) { SaveBtnClick(); };
    PressMainButtonOnEnter(this, SaveBtn, [this] { SaveBtn->Click(); });
    CloseBtn->OnClick = [this](TAdvSmoothPanel*) { Close(); };
    AdvGlowButton3->OnClick = [this](TAdvSmoothPanel*) { AdvGlowButton3Click(); };
    EditAccountWithAutoTradingList->OnClick = [this](TAdvSmoothPanel*) {
        EditAccountWithAutoTradingListClick();
    };

    for (TKELMRadioButton* Check : {UseProxy, AdvChckBxAutomat, UseAutoTradingChckBx, UseServerPagination})
        Check->OnClick = [this](QWidget*) { Changed(); };
    // The refusal is shown while typing, but Save is enabled even for an unreadable text: the save
    // itself checks again and stops.
    VolumeValueCmb->OnChange = [this](QObject*) {
        ShowVolumeRefusal();
        Changed();
    };
    StopLevelCmb->OnChange = [this](QObject*) { Changed(); };
    VolumeCmb->OnChange = [this](QObject*) { VolumeCmbChange(); };
    VolumeValueCmb->OnDropDown = [this](QObject*) { VolumeValueDropDown(); };
    StopLevelCmb->OnKeyPress = [](QObject*, QChar& Key) { FilterDigitKey(Key); };

    InitLang();
    if (ActivePage >= 0) {
        // The page is made current before the others are hidden, because Qt moves the selection
        // when the current tab disappears.
        CommonSettingsTbs->setCurrentIndex(ActivePage);
        for (int I = 0; I < CommonSettingsTbs->count(); ++I)
            CommonSettingsTbs->setTabVisible(I, I == ActivePage);
    } else {
        // Without a requested page the dialog opens on the trading tab and leaves the choice of
        // tabs to the user.
        CommonSettingsTbs->setCurrentIndex(1);
    }
    // Connected after the initial selection. The direct call that follows is still needed:
    // selecting tab 0, which is already current, emits no signal.
    connect(CommonSettingsTbs, &QTabBar::currentChanged, this, [this] { ViewPanel(); });
    ViewPanel();
    if (TOptionsSection* Profile = FMain.ProFile()) {
        // Adds the section to the profile if it is missing, so Proxy can be used without a null
        // test. A stored "Use" that does not read as a boolean counts as off.
        TOptionsSection* Proxy = FindOrAddOptionsSection(*Profile, sProxySettings);
        if (const TOption* Use = Proxy->FindOption(QStringLiteral("Use")))
            UseProxy->SetChecked(BooleanFromVariant(Use->Value()).value_or(false));
    }
}

TCommonSettingsForm::~TCommonSettingsForm() = default;

void TCommonSettingsForm::InitLang() {
    setWindowTitle(cMFCommonSettings);
    const QString Tabs[] = {cCSFConnect, cMFTrade, cCSFAutoTrading, cCSFPagination};
    for (int I = 0; I < 4; ++I)
        CommonSettingsTbs->setTabText(I, Tabs[I]);
    UseProxy->SetCaption(cCSFUseProxy);
    AdvGlowButton3->SetText(cCSFSettingsProxy);
    AdvGlowButton3->Caption().SetLocation(cpCenterCenter);
    AdvChckBxAutomat->SetCaption(cCSFAuto);
    UseDDE->SetCaption(cCSFUseDDE);
    PositionSizeLbl->setText(cCSFSizePOsition + QLatin1Char(':'));
    // The index is kept across the replacement of the items, so setting the captions anew does not
    // lose the chosen mode.
    const int Volume = VolumeCmb->ItemIndex();
    VolumeCmb->SetItems({cCSFLast, cCSFCurrent, cCSFDefault});
    VolumeCmb->SetItemIndex(Volume);
    StopLevelLbl->setText(cCSLevelStop + QLatin1Char(':'));
    UseAutoTradingChckBx->SetCaption(cCSFUseAutoTrading);
    AccountsWithAutoTradingLbl->setText(cCSFListOfAccountsWithAutoTrading);
    EditAccountWithAutoTradingList->SetText(cCSFEditListOfAccounts);
    EditAccountWithAutoTradingList->Caption().SetLocation(cpCenterCenter);
    UseServerPagination->SetCaption(cCSFUseServerPagination);
    PaginationLbl->setText(cCSFPaginationText);
    for (QLabel* L : {PositionSizeLbl, StopLevelLbl, AccountsWithAutoTradingLbl})
        L->adjustSize();
    SaveBtn->SetText(cMFSave);
    CloseBtn->SetText(cWCTTradePositionsFormClose);
    // Done after both captions are set, so that the bar is arranged for the final texts.
    LayoutButtonsRight(ControlPnlG, {CloseBtn, SaveBtn});
}

void TCommonSettingsForm::ViewPanel() {
    // Listed in the order of the tabs; a panel added here needs its tab at the same index.
    const QWidget* Panels[] = {ConnectPanel, TradingPanel, AutoTradingPnl, PaginationPnl};
    const int Active = CommonSettingsTbs->currentIndex();
    for (int I = 0; I < 4; ++I)
        const_cast<QWidget*>(Panels[I])->setVisible(I == Active);
}

void TCommonSettingsForm::showEvent(QShowEvent* Event) {
    TSettingsDependingWindow::showEvent(Event);
    // Loading happens on the first show alone. Loading again on a later show would overwrite edits
    // not yet saved.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

QString TCommonSettingsForm::DefaultVolume() const {
    return QStringLiteral("1") + DecimalSeparator() + QStringLiteral("00");
}

void TCommonSettingsForm::FormShow() {
    // Up to the end of the method, changes made to the controls must not enable Save or run the
    // volume mode's handler.
    FFilling = true;
    const TOptionsSection* Profile = FMain.ProFile();
    const TOptionsSection* Common = Profile ? Profile->FindOptionsSection(sCommonSettings) : nullptr;
    // 1. Paging is not offered here.
    CommonSettingsTbs->setTabVisible(3, false);
    PaginationPnl->hide();
    UseServerPagination->SetChecked(false);
    // 2, 3. The volume mode and its value.
    int Mode = 0;
    // A profile without the section leaves mode 0, the last volume. A section that lacks
    // "setvolume" gives mode 2, the default volume.
    if (Common)
        Mode = Option(Common, "setvolume") ? Option(Common, "setvolume")->Value().toInt() : 2;
    VolumeCmb->SetItemIndex(Mode);
    // The default goes in first and stays unless the mode has a stored value: mode 0 reads
    // "setlastvolume", mode 1 "setvolumeval", mode 2 neither. With mode 1 and a stored "2.50" the
    // field shows 2.50 and can be edited.
    VolumeValueCmb->SetText(DefaultVolume());
    VolumeValueCmb->setEnabled(Mode == 1);
    if (Mode == 0 && Option(Common, "setlastvolume"))
        VolumeValueCmb->SetText(Option(Common, "setlastvolume")->Value().toString());
    else if (Mode == 1 && Option(Common, "setvolumeval"))
        VolumeValueCmb->SetText(Option(Common, "setvolumeval")->Value().toString());
    // 4, 5.
    const TOption* Automat = Option(Common, "Automat");
    // A missing option and one that does not read as a boolean both count as on.
    AdvChckBxAutomat->SetChecked(Automat ? BooleanFromVariant(Automat->Value()).value_or(true) : true);
    const TOption* LevelStop = Option(Common, "LevelStop");
    // The stored number is the list index, so the fallback of 2 shows level 3.
    StopLevelCmb->SetItemIndex(LevelStop ? LevelStop->Value().toInt() : 2);
    // 6, 7.
    if (const TUserProfileState* State = FMain.ProfileState())
        FAccounts = State->AutoTradingAccounts;
    UseAutoTradingChckBx->SetChecked(FMain.AutoTradingEnabled);
    // The box says "server" and the flag says "local", hence the negation here and again when
    // saving.
    UseServerPagination->SetChecked(!FMain.LocalPagination);
    // Comes last, so that the form opens with nothing to save even if a control was changed while
    // loading.
    SaveBtn->setEnabled(false);
    FFilling = false;
}

void TCommonSettingsForm::Changed() {
    if (!FFilling)
        SaveBtn->setEnabled(true);
}

// Mode 0 locks the value but leaves its text, mode 1 opens it for typing, and mode 2 puts the
// default back and locks it.
void TCommonSettingsForm::VolumeCmbChange() {
    if (FFilling)
        return;
    switch (VolumeCmb->ItemIndex()) {
    case 0:
        VolumeValueCmb->setEnabled(false);
        break;
    case 1:
        VolumeValueCmb->setEnabled(true);
        break;
    case 2:
        VolumeValueCmb->SetText(DefaultVolume());
        VolumeValueCmb->setEnabled(false);
        break;
    default:
        break;
    }
    SaveBtn->setEnabled(true);
}

void TCommonSettingsForm::VolumeValueDropDown() {
    // Replacing the items may disturb the text, so it is kept and put back once the list is
    // rebuilt.
    const QString Typed = VolumeValueCmb->Text();
    QStringList Items;
    for (const int V : {1, 2, 5, 10, 20, 100})
        Items << VolumeText(V);
    // The previous flag is restored rather than cleared, so a call made while the form is being
    // filled does not end the filling early.
    const bool Filling = FFilling;
    FFilling = true;
    VolumeValueCmb->SetItems(Items);
    VolumeValueCmb->SetText(Typed);
    FFilling = Filling;
}

// Returns true when the text can be read. An empty refusal also clears the hint, the tooltip and
// the error mark left by an earlier one.
bool TCommonSettingsForm::ShowVolumeRefusal() {
    const QString Refusal = VolumeValueCmb->TypedAmountRefusal();
    VolumeValueCmb->SetHint(Refusal);
    VolumeValueCmb->setToolTip(Refusal);
    VolumeValueCmb->SetIsHasError(!Refusal.isEmpty());
    return Refusal.isEmpty();
}

void TCommonSettingsForm::AdvGlowButton3Click() {
    // Opening the proxy form does not enable Save here; of that section this dialog writes just
    // the "Use" flag.
    TProxyForm* Form = CreateProxyForm(FMain, this);
    Form->setModal(true);
    Form->open();
}

void TCommonSettingsForm::EditAccountWithAutoTradingListClick() {
    FMain.EditAutoTradingAccounts(FAccounts);
    // Enabled without comparing the lists. The edited accounts stay in FAccounts and reach the
    // profile state when the settings are saved.
    SaveBtn->setEnabled(true);
}

void TCommonSettingsForm::SaveBtnClick() {
    // 1. The volume: the number typed, written with two decimals; empty takes the list's first
    // item. A text that cannot be read says why on the field, and nothing is saved.
    QString Volume = VolumeValueCmb->Text().trimmed();
    if (Volume.isEmpty()) {
        // Both choices come to 1.00 in the locale's form: the drop-down list starts with it, and
        // the default stands in while no list has been built.
        Volume = VolumeValueCmb->Items().isEmpty() ? DefaultVolume() : VolumeValueCmb->Items().first();
    } else {
        if (!ShowVolumeRefusal()) {
            VolumeValueCmb->SetFocus();
            return;
        }
        // The text is rebuilt from the number read, so "2,5" is stored as "2,50" in a comma
        // locale.
        Volume = VolumeText(VolumeValueCmb->FloatValue());
    }
    FFilling = true;
    VolumeValueCmb->SetText(Volume);
    FFilling = false;
    TUserProfileState* State = FMain.ProfileState();
    // 2. The main window's common settings, anew.
    if (State) {
        // A new section replaces the old one whole, so an option not added here is gone after the
        // save. A new setting has to be added here as well as in FormShow.
        auto Common = std::make_unique<TOptionsSection>();
        Common->SetCaption(sCommonSettings);
        Common->AddOption(QStringLiteral("setvolume"), VolumeCmb->ItemIndex());
        Common->AddOption(QStringLiteral("setvolumeval"), Volume);
        // The same volume goes under both names, so the next load finds it in mode 0 as well as in
        // mode 1.
        Common->AddOption(QStringLiteral("setlastvolume"), Volume);
        Common->AddOption(QStringLiteral("Automat"), AdvChckBxAutomat->Checked());
        Common->AddOption(QStringLiteral("LevelStop"), StopLevelCmb->ItemIndex());
        State->CommonSettings = std::move(Common);
    }
    // 3. Whether the proxy is used.
    TOptionsSection* Profile = FMain.ProFile();
    // Profile and State are separate pointers and either may be null, so each step tests the one
    // it uses.
    if (Profile) {
        TOptionsSection* Proxy = FindOrAddOptionsSection(*Profile, sProxySettings);
        SetOrAddOption(*Proxy, QStringLiteral("Use"), UseProxy->Checked());
    }
    // 4, 5. Automatic copy trading.
    if (State)
        State->AutoTradingAccounts = FAccounts;
    // Taken before the flag is overwritten below. On before and after means a refresh, off to on a
    // start, on to off a stop, and off both times does nothing.
    const bool WasTrading = FMain.AutoTradingEnabled;
    if (UseAutoTradingChckBx->Checked()) {
        if (WasTrading)
            FMain.RefreshAutoTrading();
        else
            FMain.StartAutoTrading();
    } else if (WasTrading) {
        FMain.StopAutoTrading();
    }
    FMain.AutoTradingEnabled = UseAutoTradingChckBx->Checked();
    if (State)
        State->UseAutoTrading = FMain.AutoTradingEnabled;
    // 6. Paging.
    const bool ModeChanged = UseServerPagination->Checked() == FMain.LocalPagination;
    // Must follow the comparison above, which needs the old flag. The two have opposite senses, so
    // equal values mean a change: box checked while the flag still says local is a switch to the
    // server.
    FMain.LocalPagination = !UseServerPagination->Checked();
    if (State)
        State->UseLocalPagination = FMain.LocalPagination;
    // 7. Into the profile.
    if (Profile && State) {
        // The profile is written from the state, so this comes after the state has received the
        // new values and needs both pointers.
        SavePaginationTypeSettings(*Profile, *State);
        SaveCommonSettings(*Profile, *State);
    }
    // Nothing is left to save until the next edit. The call that follows passes false as its
    // second argument in one case: the mode changed while the server status is not online.
    SaveBtn->setEnabled(false);
    // 8. On every save.
    FMain.ChangePagination(FMain.LocalPagination, !(ModeChanged && !FMain.IsOnlineServerStatus()));
}
