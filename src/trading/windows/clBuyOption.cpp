/*
 * Lets the user buy an option for one account: a type tab, a setting, a sum and a period lead to a
 * purchase by one of two direction buttons. GetOptionParameters proposes the first choice from the
 * account's latest option, and CallBuyOptionForm opens the single window with it. A change of type
 * refills the settings, a change of setting refills periods, payout, prices and buttons, and
 * FUpdating mutes the handlers during refills. BuyOption builds the position, asks FOutcome
 * whether it may go, locks and sends. A refusal or timeout arrives in RequestReleased, and after a
 * timeout FOutcome looks for the result.
 */
#include "trading/windows/clBuyOption.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/MoneyFormat.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "grids/PositionGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_Options.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeHost.h"
#include "trading/windowparts/OrderInputs.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/MainButtonEnter.h"
#include "windows/RequestWait.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

QPointer<TBuyOptionFrm> BuyOptionFrm;

namespace {

constexpr int cClientWidth = 335, cClientHeight = 263;
// An amount of nine digits, at most 999,999,999, fits the int that Sum() returns.
constexpr int cMaxSumLength = 9;
constexpr int cNoConnectionMs = 5000;

// LowBtn and HighBtn of each option type.
constexpr TOptionDirection cLowDirection[] = {odLowExpress, odLowClassic, odBottom, odOutside};
// Both tables are indexed by FOptionType, so their entries must keep the order of that enum, as
// the four tabs do.
constexpr TOptionDirection cHighDirection[] = {odHighExpress, odHighClassic, odTop, odInside};
// The picture of each direction: up and down for High and Low, to a bar for Top and Bottom, apart
// for Outside and together for Inside.
constexpr int cDirectionPicture[] = {0, 1, 0, 1, 2, 3, 4, 5};

// A direction button's picture: white on the button's colour, faded while it is disabled.
void SetDirectionPicture(QPushButton* Button, TOptionDirection Direction) {
    // The index last set is kept in a dynamic property, so repeated InitLang calls do not draw the
    // same icon again. Validity is tested first because an unset property converts to 0, which is
    // the index of a real picture.
    const int Index = cDirectionPicture[Direction];
    if (Button->property("picture").isValid() && Button->property("picture").toInt() == Index)
        return;
    QIcon Icon;
    Icon.addPixmap(OptionDirectionPicture(Index, Qt::white), QIcon::Normal);
    Icon.addPixmap(OptionDirectionPicture(Index, QColor(255, 255, 255, 150)), QIcon::Disabled);
    Button->setIcon(Icon);
    Button->setProperty("picture", Index);
}

// Fetched at each use and possibly null, so callers test it. The shared pointer keeps the list
// alive while a caller works with it.
std::shared_ptr<TOptionsSettingsList> Settings() {
    return nlOptionSettingsList::OptionsSettingsList();
}

// The used and shown settings of a type, sorted; none without a list.
TOptionsSettingsList::TOptionSettingsArray SettingsOfType(TOptionType Type) {
    const auto List = Settings();
    return List ? List->GetUsedTraderOptionsSettingsByOptionType(Type, true)
                : TOptionsSettingsList::TOptionSettingsArray();
}

// The window's own copy of the chosen setting, as the list holds it.
void CopySetting(std::int64_t ID, TOptionSettings& Setting) {
    // Without a list the setting passed in stays as it was.
    if (const auto List = Settings())
        List->CopyByID(ID, Setting);
}

// A type gets a tab only when at least one of its settings is both used and shown; used settings
// alone are not enough.
bool IsTypeOffered(TOptionType Type) {
    const auto List = Settings();
    return List && List->IsUsedByOptionTypeExists(Type) && !SettingsOfType(Type).isEmpty();
}

} // namespace

// Sets up the wait and the outcome first, then the widgets, then the connections, and fills it all
// at the end with UpdateSymbolsCmb. The widgets must exist before that call, since it writes to
// nearly all of them.
TBuyOptionFrm::TBuyOptionFrm(QWidget* AOwner, IMainForm& Main, std::unique_ptr<ITradeHost> Host,
                             const TBuyOptionParams& BuyOptionParams)
    : TQuotesDependingWindow(AOwner), FMain(Main), FHost(std::move(Host)),
      FOptionSettings(BuyOptionParams.OptionSettings), FOptionType(BuyOptionParams.OptionType),
      FOptionSettingsParamsID(BuyOptionParams.OptionSettingsParamsID), FTraderID(BuyOptionParams.TraderID),
      FInvestmentSum(BuyOptionParams.InvestmentSum) {
    setObjectName(QStringLiteral("BuyOptionFrm"));
    // The callbacks reach FOutcome through this, so it can be created after them: no request is
    // awaited before the constructor is done.
    FWait = AddOrderWait(
        this, {}, [this](const QString& Reason, bool TimedOut) { RequestReleased(Reason, TimedOut); },
        [this] {
            FOutcome->Answered();
            ShowQueryStatus(cWCMQueryReceived);
        });
    FWait->SetAsked(cRWAskedOption);
    FOutcome = new TTradeOutcome(this, *FHost, FTraderID);
    // The account and the waiting state are handed over as functions because both change while the
    // window lives.
    FOwn.Follow(*FOutcome, *FHost, [this] { return Trader(); }, [this] { return FWait->IsWaiting(); }, FPressed);
    // Ends the window once the outcome is known. CloseForm may already have closed it, hence the
    // visibility test before close(). The main form shows the notice, so the text outlasts this
    // window.
    FOutcome->Close = [this](const QString& Notice) {
        FWait->Finish();
        TRequestWait::SwallowClicks();
        FMain.LockedWindows().CloseForm(ClassName());
        if (isVisible())
            close();
        FMain.ShowNotice(Notice, cNoConnectionMs, false);
    };
    FOutcome->Hold = [this](bool Held, const QString& Status) {
        if (Held) {
            // Under server paging its account's option list may not be held: it is asked for.
            FOwn.ListOptions(*FHost);
            ShowQueryStatus(Status);
        } else {
            // Cleared before the price labels are refreshed, in the same order as in UnLockForm,
            // so the prices return in place of the status.
            FStatusShown = false;
            ShowPriceLabels();
        }
        RefreshDirectionButtons();
    };
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TBuyOptionFrm{background:white;}"));
    setFixedSize(cClientWidth, cClientHeight);
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(12, 10, 12, 6);
    Column->setSpacing(6);

    ContentPnl = new QWidget(this);
    ContentPnl->setObjectName(QStringLiteral("ContentPnl"));
    auto* Grid = new QGridLayout(ContentPnl);
    Grid->setContentsMargins(0, 0, 0, 0);
    Grid->setHorizontalSpacing(8);
    Grid->setVerticalSpacing(6);
    auto Label = [this](const char* Name) {
        auto* L = new QLabel(ContentPnl);
        L->setObjectName(QLatin1String(Name));
        return L;
    };
    auto Combo = [this](const char* Name) {
        auto* C = new QComboBox(ContentPnl);
        C->setObjectName(QLatin1String(Name));
        return C;
    };
    OptionNameLbl = Label("OptionNameLbl");
    OptionNameCmb = Combo("OptionNameCmb");
    SumLbl = Label("SumLbl");
    TVolumeKeys SumKeys;
    // The sum is an amount of the account's deposit currency in every group.
    SumKeys.InMoney = [] { return true; };
    SumKeys.AmountDigits = cMaxSumLength;
    SumCmb = AddPlainVolumeInput(ContentPnl, "SumCmb", QRect(), std::move(SumKeys));
    PeriodLbl = Label("PeriodLbl");
    PeriodCmb = Combo("PeriodCmb");
    Grid->addWidget(OptionNameLbl, 0, 0);
    Grid->addWidget(OptionNameCmb, 0, 1);
    Grid->addWidget(SumLbl, 1, 0);
    Grid->addWidget(SumCmb, 1, 1);
    Grid->addWidget(PeriodLbl, 2, 0);
    Grid->addWidget(PeriodCmb, 2, 1);
    Grid->setColumnStretch(1, 1);

    PriceCaptionLbl = Label("PriceCaptionLbl");
    PriceCaptionLbl->setAlignment(Qt::AlignCenter);
    Grid->addWidget(PriceCaptionLbl, 3, 0, 1, 2);
    auto* Prices = new QHBoxLayout;
    Prices->setSpacing(6);
    PriceValueLbl = Label("PriceValueLbl");
    BottomBorderPriceValueLbl = Label("BottomBorderPriceValueLbl");
    RangeDelimiterLbl = Label("RangeDelimiterLbl");
    RangeDelimiterLbl->setText(QStringLiteral("/"));
    TopBorderPriceValueLbl = Label("TopBorderPriceValueLbl");
    QueryStatusLbl = Label("QueryStatusLbl");
    for (QLabel* L : {PriceValueLbl, BottomBorderPriceValueLbl, TopBorderPriceValueLbl, QueryStatusLbl})
        L->setStyleSheet(QStringLiteral("font-size:15px;font-weight:bold;color:#25303C;"));
    Prices->addStretch(1);
    // The single price, the two borders with their slash and the status share one row; the
    // stretches at both ends centre whichever of them are visible.
    for (QLabel* L : {PriceValueLbl, BottomBorderPriceValueLbl, RangeDelimiterLbl, TopBorderPriceValueLbl,
                      QueryStatusLbl})
        Prices->addWidget(L);
    Prices->addStretch(1);
    Grid->addLayout(Prices, 4, 0, 1, 2);
    PayoutCaptionLbl = Label("PayoutCaptionLbl");
    PayoutValueLbl = Label("PayoutValueLbl");
    Grid->addWidget(PayoutCaptionLbl, 5, 0);
    Grid->addWidget(PayoutValueLbl, 5, 1);
    Column->addWidget(ContentPnl);

    auto* Buttons = new QHBoxLayout;
    LowBtn = new QPushButton(this);
    LowBtn->setObjectName(QStringLiteral("LowBtn"));
    HighBtn = new QPushButton(this);
    HighBtn->setObjectName(QStringLiteral("HighBtn"));
    LowBtn->setStyleSheet(
        QStringLiteral("QPushButton{background:#C62828;color:white;border:none;padding:6px;}"
                       "QPushButton:disabled{background:#D9A3A3;}"));
    HighBtn->setStyleSheet(
        QStringLiteral("QPushButton{background:#2E7D32;color:white;border:none;padding:6px;}"
                       "QPushButton:disabled{background:#A5C8A7;}"));
    Buttons->addWidget(LowBtn);
    Buttons->addWidget(HighBtn);
    Column->addLayout(Buttons);
    Column->addStretch(1);

    TypeTab = new QTabBar(this);
    TypeTab->setObjectName(QStringLiteral("TypeTab"));
    TypeTab->setExpanding(true);
    TypeTab->setDrawBase(false);
    // The tabs start without text, which InitLang supplies. A tab's index is the numeric value of
    // its option type, so none may be inserted or reordered on its own.
    for (int I = 0; I < 4; ++I)
        TypeTab->addTab(QString());
    Column->addWidget(TypeTab);

    connect(OptionNameCmb, &QComboBox::currentIndexChanged, this, [this] { OptionNameCmbChange(); });
    connect(SumCmb, &QComboBox::currentTextChanged, this, [this] { SumCmbChange(); });
    connect(PeriodCmb, &QComboBox::currentIndexChanged, this, [this] { PeriodCmbChange(); });
    // Unlike currentIndexChanged, activated fires only on a choice by the user, so a refill by
    // code cannot make the list pop open.
    connect(PeriodCmb, &QComboBox::activated, this, [this] { PeriodCmbClick(); });
    connect(TypeTab, &QTabBar::currentChanged, this, [this] { TypeTabChange(); });
    connect(LowBtn, &QPushButton::clicked, this, [this] { LowBtnClick(); });
    connect(HighBtn, &QPushButton::clicked, this, [this] { HighBtnClick(); });
    // A high and a low option are equals: Enter buys neither.
    PressNoButtonOnEnter(this);
    UpdateSymbolsCmb();
}

TBuyOptionFrm::~TBuyOptionFrm() = default;

// --- Lookups ---

Structure::TTrader* TBuyOptionFrm::Trader() const {
    // Looked up at each call from the ID, because the account can be deleted while the window is
    // open; null then, and without data.
    return FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(FTraderID) : nullptr;
}

Structure::TGroup* TBuyOptionFrm::TraderGroup() const {
    const Structure::TTrader* T = Trader();
    return T ? T->Group.get() : nullptr;
}

// Null when no symbol is settled in FSymbolName or the symbol list is not there; MakePurchase
// refuses in that case.
Structure::TSymbol* TBuyOptionFrm::Symbol() const {
    if (FSymbolName.isEmpty() || !FMain.Data || !FMain.Data->Symbols())
        return nullptr;
    return FMain.Data->Symbols()->GetSymbolByName(FSymbolName);
}

// An ID of -1 stands for no row. It is returned without a settings list or a chosen setting, and
// PeriodCmbClick tests for it.
TOptionSettingParams TBuyOptionFrm::PeriodRow() const {
    TOptionSettingParams None;
    None.ID = -1;
    const auto List = Settings();
    if (!List || FOptionSettings.ID == -1)
        return None;
    return List->GetOptionSettingParamsByID(FOptionSettings.Name, FOptionSettingsParamsID,
                                            FOptionSettings.OptionType);
}

int TBuyOptionFrm::Sum() const {
    // A whole amount, read as every money field reads it; 0 when it is refused.
    const MoneyFormat::TTypedAmount A = MoneyFormat::ReadTyped(SumCmb->currentText(), 0);
    // 2147483647 is the largest int: a typed 3000000000 can be read but gives 0 instead of an
    // overflowing conversion.
    return A.Ok && A.Value <= 2147483647.0 ? int(A.Value) : 0;
}

// Tests two moments, now and the expiry, and not the time between them. Server time counts in
// days, so a period of 300 seconds adds 300 / 86400, about 0.0035.
bool TBuyOptionFrm::IsOpenUntil(int PeriodSeconds) const {
    const double Now = FMain.ServerTime;
    return Unit_QueryTypes::IsSymbolTradeTime(FSymbolName, Now) &&
           Unit_QueryTypes::IsSymbolTradeTime(FSymbolName, Now + PeriodSeconds / 86400.0);
}

// --- Building ---

bool TBuyOptionFrm::CloseWhenAccountGone() {
    // True tells the caller to stop working with the window, since close() has been called. The
    // account is looked up before its group because a missing account has no group either, and the
    // two cases need different notices.
    if (!Trader()) {
        FMain.ShowNotice(cSMAccountDeletedAnother, 4000, false);
        close();
        return true;
    }
    if (!TraderGroup()) {
        FMain.ShowNotice(cMFAccountGroupNoRight, 4000, false);
        close();
        return true;
    }
    return false;
}

// Refills the whole window: tabs, captions, sums, settings and what depends on them. It runs at
// opening and again when the account's limits change, so it has to respect what the user already
// entered.
void TBuyOptionFrm::UpdateSymbolsCmb() {
    // The sum levels and limits need the account's group: without it (an account off the server's
    // page, a group out of reach) the sums stay empty and the window cannot buy.
    FUpdating = true;
    for (int I = 0; I < 4; ++I)
        TypeTab->setTabVisible(I, IsTypeOffered(TOptionType(I)));
    InitLang();
    const Structure::TGroup* Group = TraderGroup();
    // A refill (a reconnect's symbol list) keeps the sum in view: the manager's, else the proposed one.
    const QString Shown = SumCmb->currentText();
    // The text in view was read above because clear() and addItem() can both replace the edit
    // text.
    SumCmb->clear();
    if (Group) {
        for (int Level : {Group->OptionSummLevel1, Group->OptionSummLevel2, Group->OptionSummLevel3})
            SumCmb->addItem(QString::number(Level));
        // With 250 in view and 100 proposed, 250 stays. With nothing in view the proposed 100 is
        // used, and with a proposal of 0 the group's first level.
        SumCmb->setEditText(!Shown.isEmpty() ? Shown
                                             : QString::number(FInvestmentSum != 0 ? FInvestmentSum
                                                                                   : Group->OptionSummLevel1));
    } else {
        // There are no levels to offer without a group, but a typed sum is carried over and is
        // still there when the group comes back.
        SumCmb->setEditText(Shown);
    }
    for (QLabel* L : {PriceValueLbl, BottomBorderPriceValueLbl, TopBorderPriceValueLbl})
        L->clear();
    FillOptionNames();
    PriceCaptionLbl->setText(
        (FOptionType == otExpress || FOptionType == otClassic ? cWCTOptionPrice : cOPSBorders) +
        QLatin1Char(':'));
    // The tab of the chosen type, else the first one offered.
    int Tab = int(FOptionType);
    if (!TypeTab->isTabVisible(Tab)) {
        Tab = -1;
        for (int I = 0; I < 4 && Tab < 0; ++I)
            if (TypeTab->isTabVisible(I))
                Tab = I;
    }
    // Switched off before the tab is set, because TypeTabChange returns at once while the flag is
    // on.
    FUpdating = false;
    if (Tab >= 0 && Tab != int(FOptionType)) {
        // The signal comes only when the index really changes. Hiding tabs may already have made
        // this one current, so the handler is also called directly; running it twice just repeats
        // the refill.
        TypeTab->setCurrentIndex(Tab);
        TypeTabChange();
    } else {
        if (Tab >= 0)
            TypeTab->setCurrentIndex(Tab);
        // Reached when the type stays the same, or when no type is offered and Tab is -1; the
        // names are filled already, so only their dependants remain.
        RefreshSettingDependants();
    }
    ShowPriceLabels();
    SetSettingControlsEnabled(OptionNameCmb->currentIndex() >= 0);
}

// Needed on each change of type as well as at the first fill, since the button texts, their
// pictures and the price caption depend on FOptionType.
void TBuyOptionFrm::InitLang() {
    setWindowTitle(cMFBuyOption + QStringLiteral(" - ") + QString::number(FTraderID));
    OptionNameLbl->setText(cWCTOptionName + QLatin1Char(':'));
    const QString Limits = SumLimits();
    // Remembered so that RefreshOnMessage can see when the group's limits have arrived, changed or
    // gone, and refill the window.
    FShownLimits = Limits;
    SumLbl->setText(CurrLang == QLatin1String("ar")
                        ? Limits + QLatin1Char(' ') + cWCTOptionSum + QLatin1Char(':')
                        : cWCTOptionSum + QLatin1Char(' ') + Limits + QLatin1Char(':'));
    PayoutCaptionLbl->setText(cWCTOptionPayout + QLatin1Char(':'));
    PeriodLbl->setText(cOPSPeriod + QLatin1Char(':'));
    PriceCaptionLbl->setText(
        (FOptionType == otExpress || FOptionType == otClassic ? cWCTOptionPrice : cOPSBorders) +
        QLatin1Char(':'));
    LowBtn->setText(OptionDirectionNames[cLowDirection[FOptionType]]);
    HighBtn->setText(OptionDirectionNames[cHighDirection[FOptionType]]);
    SetDirectionPicture(LowBtn, cLowDirection[FOptionType]);
    SetDirectionPicture(HighBtn, cHighDirection[FOptionType]);
    for (int I = 0; I < 4; ++I)
        TypeTab->setTabText(I, OptionTypeNames[std::size_t(I)]);
    // During UpdateSymbolsCmb the setting is not chosen yet, so the periods are left to the later
    // refill of the dependants.
    if (!FUpdating)
        FillPeriods();
}

// A group with limits 10 and 1000 gives (10 - 1000); without a group the text is empty.
QString TBuyOptionFrm::SumLimits() const {
    const Structure::TGroup* Group = TraderGroup();
    return Group ? QStringLiteral("(%1 - %2)").arg(Group->MinOptionSumm).arg(Group->MaxOptionSumm)
                 : QString();
}

// Keeps the current setting if the type still has one of that name, else takes the first, else
// falls to NotFound.
void TBuyOptionFrm::FillOptionNames() {
    // The earlier value is restored at the end rather than false, because UpdateSymbolsCmb calls
    // this with the flag on and needs it to stay on.
    const bool Was = FUpdating;
    FUpdating = true;
    OptionNameCmb->clear();
    const auto Names = SettingsOfType(FOptionType);
    int Chosen = -1;
    for (int I = 0; I < Names.size(); ++I) {
        OptionNameCmb->addItem(Names[I].Name);
        if (Chosen < 0 && Names[I].Name == FOptionSettings.Name)
            Chosen = I;
    }
    if (Chosen < 0 && !Names.isEmpty())
        Chosen = 0;
    OptionNameCmb->setCurrentIndex(Chosen);
    if (Chosen >= 0) {
        // The choice above goes by name, but a period row belongs to a setting ID: a setting with
        // the same name and a new ID loses the remembered period too.
        if (Names[Chosen].ID != FOptionSettings.ID)
            FOptionSettingsParamsID = -1; // another setting: its own first period
        CopySetting(Names[Chosen].ID, FOptionSettings);
    } else {
        FOptionSettings = TOptionSettings::NotFound();
    }
    FUpdating = Was;
}

// Settles the symbol first, since the prices go by it. With no setting, or a symbol the model does
// not know, the name becomes empty and a purchase is refused.
void TBuyOptionFrm::RefreshSettingDependants() {
    FSymbolName = FOptionSettings.ID != -1 && FMain.Data && FMain.Data->Symbols() &&
                          FMain.Data->Symbols()->GetSymbolByName(FOptionSettings.SymbolName)
                      ? FOptionSettings.SymbolName
                      : QString();
    FillPeriods();
    RefreshPayout();
    RefreshPrices();
    RefreshDirectionButtons();
}

// Leaves the controls alone while a purchase is outstanding; UnLockForm calls it again afterwards.
// The setting list and the tabs are not among the widgets, so another choice stays possible when
// the current type has no setting.
void TBuyOptionFrm::SetSettingControlsEnabled(bool Enabled) {
    if (FIsOptionOpening)
        return;
    for (QWidget* W : std::initializer_list<QWidget*>{
             PeriodCmb, PeriodLbl, SumCmb, SumLbl, PayoutValueLbl, PayoutCaptionLbl, PriceValueLbl,
             BottomBorderPriceValueLbl, TopBorderPriceValueLbl, RangeDelimiterLbl, PriceCaptionLbl})
        W->setEnabled(Enabled);
}

// --- Handlers ---

void TBuyOptionFrm::OptionNameCmbChange() {
    if (FUpdating)
        return;
    // The combo holds only names, so its index is matched with a newly read list; the bounds test
    // covers a list that has become shorter since the fill.
    const auto Names = SettingsOfType(FOptionType);
    const int Index = OptionNameCmb->currentIndex();
    if (Index >= 0 && Index < Names.size()) {
        if (Names[Index].ID != FOptionSettings.ID)
            FOptionSettingsParamsID = -1;
        CopySetting(Names[Index].ID, FOptionSettings);
    }
    RefreshSettingDependants();
}

void TBuyOptionFrm::SumCmbChange() {
    // A sum that cannot be read one way only says why.
    ShowInputCheck(SumCmb, MoneyFormat::ReadTyped(SumCmb->currentText(), 0).Reason);
    // The input check above runs during refills too, as it concerns only the text itself; the
    // payout and buttons wait for the refill to end.
    if (FUpdating)
        return;
    RefreshPayout();
    RefreshDirectionButtons();
}

void TBuyOptionFrm::PeriodCmbChange() {
    if (FUpdating)
        return;
    // An index of -1, as after a clear, keeps the row ID chosen before.
    if (PeriodCmb->currentIndex() >= 0)
        FOptionSettingsParamsID = PeriodCmb->currentData().toInt();
    RefreshPayout();
    RefreshPrices();
    RefreshDirectionButtons();
}

void TBuyOptionFrm::PeriodCmbClick() {
    // A period whose market is closed now or at its expiry cannot be bought: the list opens again
    // for another choice.
    const TOptionSettingParams Row = PeriodRow();
    if (FUpdating || Row.ID == -1 || IsOpenUntil(Row.Period))
        return;
    // Deferred until the current signal has been handled. With the combo as context object Qt
    // drops the call if it is destroyed first, and the state is tested again because the window
    // may be locked or closed by then.
    QTimer::singleShot(0, PeriodCmb, [Combo = PeriodCmb] {
        if (Combo->isEnabled() && Combo->isVisible())
            Combo->showPopup();
    });
}

// The type is stored first because the three refills read it. InitLang still meets the previous
// type's symbol, so RefreshSettingDependants has to come after it to settle the new one.
void TBuyOptionFrm::TypeTabChange() {
    if (FUpdating || TypeTab->currentIndex() < 0)
        return;
    FOptionType = TOptionType(TypeTab->currentIndex());
    FillOptionNames();
    InitLang();
    RefreshSettingDependants();
    SetSettingControlsEnabled(OptionNameCmb->currentIndex() >= 0);
}

void TBuyOptionFrm::RefreshOnQuote(const QString& SymbolName) {
    // The first test keeps a window without a symbol from matching a quote with an empty name.
    if (!FSymbolName.isEmpty() && SymbolName == FSymbolName)
        RefreshPrices();
    RefreshDirectionButtons();
}

void TBuyOptionFrm::RefreshOnMessage(int messCode) {
    // The account deleted (alone, with its group or in a bulk deletion) ends the window; any other
    // message may change the funds.
    constexpr int cGroupDeleted = 12, cAccountDeleted = 33, cAccountsDeleted = 68, cGroupOperation = 154;
    // The codes only prompt a look: the window closes if the account or its group is really
    // missing. During an outstanding purchase it is neither closed nor refilled here.
    if (!FIsOptionOpening &&
        (messCode == cGroupDeleted || messCode == cAccountDeleted || messCode == cAccountsDeleted ||
         messCode == cGroupOperation) &&
        CloseWhenAccountGone())
        return;
    // A new login sends the symbols before the accounts: the sums and their limits are filled once
    // the account's group is there again.
    if (!FIsOptionOpening && !FUpdating && SumLimits() != FShownLimits)
        UpdateSymbolsCmb();
    RefreshDirectionButtons();
}

void TBuyOptionFrm::SetTerminalOffline(bool Value) {
    FTerminalOffline = Value;
    RefreshDirectionButtons();
}

// Once the flag is set, SetSettingControlsEnabled and the refill in RefreshOnMessage hold off
// until UnLockForm.
void TBuyOptionFrm::LockForm() {
    FIsOptionOpening = true;
    SetControlsEnabled(this, false);
}

// The flag goes first, since SetSettingControlsEnabled returns while it is set. The blanket
// enabling is then narrowed twice: by whether there is a setting, and last by the direction
// buttons' own conditions.
void TBuyOptionFrm::UnLockForm() {
    FIsOptionOpening = false;
    SetControlsEnabled(this, true);
    FStatusShown = false;
    ShowPriceLabels();
    SetSettingControlsEnabled(OptionNameCmb->currentIndex() >= 0);
    RefreshDirectionButtons();
}

// Only builds the position and sends nothing. False means that the symbol, the list or the chosen
// setting is missing, and Position must not be used then.
bool TBuyOptionFrm::MakePurchase(bool High, TOptionPosition& Position) const {
    const Structure::TSymbol* S = Symbol();
    // The setting and its period row make the position; the window adds only what is its own.
    const auto List = Settings();
    if (!S || !List || !List->FillOptionPosition(int(FOptionSettings.ID), FOptionSettingsParamsID, Position))
        return false;
    Position.TraderID = FTraderID;
    // The bid itself, not the text the label shows.
    Position.OpenPrice = S->Bid();
    Position.InvestmentSum = Sum();
    Position.Direction = High ? cHighDirection[FOptionType] : cLowDirection[FOptionType];
    return true;
}

// A return before the lock leaves the window editable, so the checks and the building of the
// position come first. From the lock on, each path must end in a wait or in an unlock.
void TBuyOptionFrm::BuyOption(bool High) {
    ILockedWindows& Locked = FMain.LockedWindows();
    // Once, and only with everything valid: the account, the setting, its period row and the sum.
    if (Locked.IsLocked(ClassName()) || !IsDirectionAllowed())
        return;
    TOptionPosition Position;
    if (!MakePurchase(High, Position))
        return;
    // An earlier purchase's outcome listed now closes the window; one still to come holds it; the
    // same purchase the server holds for the account is not made again.
    FPressed = Position;
    if (!FOutcome->MaySend())
        return;
    Locked.Lock(ClassName());
    // The window is locked by now and no wait has begun, so nothing else would release it: the
    // branch without a connection has to do it itself.
    TServerRequests* Server = FHost->Server();
    if (Server && FHost->IsServerConnected()) {
        ShowQueryStatus(cWCMQuerySent);
        // Handed over before the request goes out, while the account's list cannot yet hold the
        // new option.
        FOwn.Take(Trader(), Position);
        FOutcome->Sent();
        Server->OpenOptionPosition(Position, FOptionSettingsParamsID, int(FOptionSettings.ID),
                                   FWait->Await(2060, FHost->AnswerHandler()), mptHigh, 1);
    } else {
        // Nothing was sent: only this window goes back to editing.
        Locked.Unlock(ClassName());
        FMain.ShowNotice(cMOFNoConnectionServer, cNoConnectionMs, false);
    }
}

void TBuyOptionFrm::RequestReleased(const QString& Reason, bool TimedOut) {
    // Refused, or no word of it in time: back to editing with the reason; nothing is sent again.
    FMain.LockedWindows().Unlock(ClassName());
    // UnLockForm clears the status text, so it runs before FOutcome is told, whose Hold callback
    // may put up a new one.
    if (FIsOptionOpening)
        UnLockForm();
    // A refusal settles the matter and the purchase is forgotten. After a timeout it may still
    // have been made, so FOutcome takes over; when WaitEnded returns true, the general notice at
    // the end is skipped.
    if (!TimedOut) {
        // Refused or never sent: the next purchase takes the account as it is then.
        FOwn.Refused();
        FOutcome->Forget();
    }
    // No word of it: the account's option positions tell the outcome, now or once the link is back.
    else if (FOutcome->WaitEnded(Reason, false))
        return;
    TellWaitEnded(FMain, {HighBtn, LowBtn}, Reason, TimedOut);
}

void TBuyOptionFrm::closeEvent(QCloseEvent* Event) {
    // Passes false where the recovery window passes its lock, so an outstanding purchase does not
    // keep this window open.
    CloseUnlessLocked(this, Event, false, [&] { TQuotesDependingWindow::closeEvent(Event); });
}

void TBuyOptionFrm::keyPressEvent(QKeyEvent* Event) {
    // Esc closes the window (and frees it) rather than the dialog's hiding it.
    if (!CloseOnEscape(this, Event))
        TQuotesDependingWindow::keyPressEvent(Event);
}

// --- Opening ---

bool GetOptionParameters(const Structure::TData& Data, int TraderID, TBuyOptionParams& BuyOptionParams) {
    // False comes back only for an unknown account, with the parameters untouched. Otherwise they
    // are filled even when there are no settings at all.
    const Structure::TTrader* Trader = Data.MainFilter()->GetTraderByID(TraderID);
    if (!Trader)
        return false;
    BuyOptionParams = TBuyOptionParams();
    BuyOptionParams.InvestmentSum = 0;
    BuyOptionParams.TraderID = TraderID;
    const auto List = Settings();
    // The most recent option position of the account.
    std::optional<TOptionPosition> Last;
    const auto Copy = Trader->OptionPositions->Clone();
    for (int I = 0; I < Copy->Length(); ++I) {
        const TOptionPosition& P = *Copy->GetItem(I);
        // The latest open date wins and the higher ID breaks a tie: of ID 7 and ID 9 opened at
        // 10:00 and ID 12 opened at 09:00, ID 9 is kept.
        if (!Last || P.OpenDate > Last->OpenDate || (P.OpenDate == Last->OpenDate && P.ID > Last->ID))
            Last = P;
    }
    if (Last && List) {
        BuyOptionParams.OptionType = Last->OptionType;
        BuyOptionParams.OptionSettings = List->ByName(Last->SettingName, Last->OptionType);
        const auto& Rows = BuyOptionParams.OptionSettings.OptionSettingsParams;
        // The row is found by the length of the period. With rows of 60, 300 and 900 and a last
        // period of 300 the second is taken; a length no longer offered falls to the first row.
        for (const TOptionSettingParams& Row : Rows)
            if (Row.Period == Last->Period) {
                BuyOptionParams.OptionSettingsParamsID = Row.ID;
                break;
            }
        if (BuyOptionParams.OptionSettingsParamsID == -1 && !Rows.isEmpty())
            BuyOptionParams.OptionSettingsParamsID = Rows.first().ID;
        BuyOptionParams.InvestmentSum = Last->InvestmentSum;
    } else if (List && List->IsUsedExists()) {
        // The sum stays 0 on this path, which UpdateSymbolsCmb takes as no proposal and replaces
        // with the group's first level.
        TOptionType Type = otExpress;
        BuyOptionParams.OptionSettings = List->GetOneUsedOptionSettings(Type);
        BuyOptionParams.OptionType = Type;
        if (!BuyOptionParams.OptionSettings.OptionSettingsParams.isEmpty())
            BuyOptionParams.OptionSettingsParamsID =
                BuyOptionParams.OptionSettings.OptionSettingsParams.first().ID;
    } else {
        // The window can still open without settings: NotFound leads to an empty symbol, and no
        // purchase can be built.
        BuyOptionParams.OptionType = otExpress;
        BuyOptionParams.OptionSettings = TOptionSettings::NotFound();
    }
    return true;
}

TBuyOptionFrm* CallBuyOptionForm(QWidget* Owner, IMainForm& Main, std::unique_ptr<ITradeHost> Host,
                                 int TraderID) {
    // An open window is reused with the account it was opened for; TraderID and Host count only
    // for a new one.
    if (FocusOpenWindow(BuyOptionFrm))
        return BuyOptionFrm;
    const Structure::TTrader* Trader = Main.Data ? Main.Data->MainFilter()->GetTraderByID(TraderID) : nullptr;
    if (!Trader) {
        Main.ShowNotice(cMFAccountNotfound, 3000, false);
        return nullptr;
    }
    if (!Trader->Group.get()) {
        Main.ShowNotice(cMFAccountGroupNoRight, 3000, false);
        return nullptr;
    }
    TBuyOptionParams Params;
    // The result needs no test: the account was just found through the same data, which is also
    // why Main.Data can be dereferenced.
    GetOptionParameters(*Main.Data, TraderID, Params);
    // Host is moved into the window inside the maker, so the maker must not run more than once.
    ShowMadeWindow([&] { return BuyOptionFrm = new TBuyOptionFrm(Owner, Main, std::move(Host), Params); },
                   false, "CallBuyOptionForm");
    return BuyOptionFrm;
}
