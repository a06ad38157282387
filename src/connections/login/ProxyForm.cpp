/*
 * Lets the user edit the proxy's address, user name, password and kind and keeps them in a section
 * of the main window's profile. The constructor builds the controls, has InitLang set texts and
 * widths, and then loads the stored options. SaveBtnClick checks the address and writes the four
 * values back. Both ends share FSection, which stays null when the main window has no profile. A
 * module-level pointer names the current dialog and is cleared as soon as that dialog closes.
 */
#include "connections/login/ProxyForm.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "connections/Connections.h"
#include "connections/login/DialogParts.h"
#include "windows/WindowFrame.h"
#include "platform/widgets/WindowPlacement.h"
#include "windows/MainButtonEnter.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>

namespace {

// Guarded, so it also becomes null when the owner deletes the dialog without closing it.
QPointer<TProxyForm> gProxyForm;

const QString sProxySettings = QStringLiteral("ProxySettings");

constexpr int cDesignWidth = 300;
constexpr int cButtonWidth = 75;

} // namespace

TProxyForm* ProxyForm() {
    return gProxyForm.data();
}

// Each call makes a new dialog and points ProxyForm() at it. An earlier one is neither reused nor
// closed, so a caller that wants a single dialog asks ProxyForm() first. Showing it is left to the
// caller.
TProxyForm* CreateProxyForm(IMainForm& Main, QWidget* Owner) {
    gProxyForm = new TProxyForm(Main, Owner);
    return gProxyForm.data();
}

TProxyForm::TProxyForm(IMainForm& Main, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint),
      FMain(Main), FDesignWidth(cDesignWidth) {
    PlaceOnShow(this);
    // Closing frees the dialog, so it has to live on the heap and callers must not keep a plain
    // pointer past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Qt::white);
    setPalette(Pal);
    setAutoFillBackground(true);
    setFixedSize(cDesignWidth, 196);
    MainFormTopPnl = new QWidget(this);
    MainFormTopPnl->setGeometry(0, 0, cDesignWidth, 4);
    ContentPnl = new QWidget(this);
    ContentPnl->setGeometry(0, 4, cDesignWidth, 192);

    ServerLbl = MakeLabel(ContentPnl, 12, 16);
    ServerAddressEdt = MakeEdit(ContentPnl, 12, 34, 186);
    // The option "Type" holds the position in this list (0 is SOCKS5, 3 is HTTP), so reordering
    // the kinds or inserting one changes the meaning of profiles already saved.
    SocksTypeCmb = MakeCombo(ContentPnl, 204, 34, cButtonWidth,
                             {QStringLiteral("SOCKS5"), QStringLiteral("SOCKS4A"), QStringLiteral("SOCKS4"),
                              QStringLiteral("HTTP")});
    SocksTypeCmb->SetStyle(kcsDropDownList);
    LoginLbl = MakeLabel(ContentPnl, 12, 72);
    UsernameEdt = MakeEdit(ContentPnl, 12, 90, 186);
    PasswordLbl = MakeLabel(ContentPnl, 12, 128);
    PasswordEdt = MakeEdit(ContentPnl, 12, 146, 186); // shown in clear, as it is stored
    SaveBtn = MakeButton(ContentPnl, true);
    SaveBtn->setGeometry(204, 90, cButtonWidth, 28);
    CloseBtn = MakeButton(ContentPnl, false);
    CloseBtn->setGeometry(204, 146, cButtonWidth, 28);
    SaveBtn->OnClick = [this](TAdvSmoothPanel*) { SaveBtnClick(); };
    PressMainButtonOnEnter(this, SaveBtn, [this] { SaveBtn->Click(); });
    CloseBtn->OnClick = [this](TAdvSmoothPanel*) { close(); };

    // Needs the labels, both buttons and the kind list, because it ends in FitButtons, which
    // measures and resizes them.
    InitLang();
    // Chosen once the list has its width: the shown kind is fitted to it.
    SocksTypeCmb->SetItemIndex(0);
    // Without a profile the fields stay empty and the first kind stays selected. A single missing
    // option likewise leaves its own field at that default.
    if (TOptionsSection* Profile = FMain.ProFile()) {
        FSection = FindOrAddOptionsSection(*Profile, sProxySettings);
        if (const TOption* O = FSection->FindOption(QStringLiteral("Address")))
            ServerAddressEdt->SetText(O->Value().toString());
        if (const TOption* O = FSection->FindOption(QStringLiteral("Username")))
            UsernameEdt->SetText(O->Value().toString());
        if (const TOption* O = FSection->FindOption(QStringLiteral("Password")))
            PasswordEdt->SetText(O->Value().toString());
        if (const TOption* O = FSection->FindOption(QStringLiteral("Type")))
            SocksTypeCmb->SetItemIndex(O->Value().toInt());
    }
    ServerAddressEdt->SetFocus();
    // A plain dialog: the frame and caption strip of the window framework, given here.
    TWindowFrame::Install(this);
}

TProxyForm::~TProxyForm() {
    // A newer dialog may already hold the pointer, as deletion comes some time after the close; it
    // must not be cleared for that one.
    if (gProxyForm == this)
        gProxyForm = nullptr;
}

void TProxyForm::closeEvent(QCloseEvent* Event) {
    // Cleared here and not just in the destructor: Qt defers the deletion, and until then
    // ProxyForm() would return a dialog that is already closed.
    if (gProxyForm == this)
        gProxyForm = nullptr;
    QDialog::closeEvent(Event);
}

void TProxyForm::InitLang() {
    setWindowTitle(cPFCaption);
    LoginLbl->setText(cLPFLOgin + QLatin1Char(':'));
    ServerLbl->setText(cPFServer + QLatin1Char(':'));
    PasswordLbl->setText(cLPFPAss + QLatin1Char(':'));
    for (QLabel* L : {LoginLbl, ServerLbl, PasswordLbl})
        L->adjustSize();
    SaveBtn->SetText(cMFSave);
    CloseBtn->SetText(cWCTTradePositionsFormClose);
    FitButtons();
}

// Can run again after a change of language: the widths are worked out from the captions and the
// design width, not from the present size.
void TProxyForm::FitButtons() {
    const QFontMetrics Metrics(SaveBtn->Caption().Font());
    const int W = std::max(Metrics.horizontalAdvance(SaveBtn->ButtonSettings().Text()),
                           Metrics.horizontalAdvance(CloseBtn->ButtonSettings().Text())) +
                  20;
    // The buttons and the kind list widen together, and the window with them; the list keeps
    // room for its longest kind beside its arrow.
    int Widest = 0;
    for (const QString& Kind : SocksTypeCmb->Items())
        Widest = std::max(Widest, QFontMetrics(SocksTypeCmb->font()).horizontalAdvance(Kind));
    // With a widest caption of 80 and a widest kind of 52 pixels, W is 100, the list asks for 112,
    // and all three controls become 112 wide.
    const int Width = std::max({W, cButtonWidth, Widest + 60});
    for (QWidget* C : {static_cast<QWidget*>(SaveBtn), static_cast<QWidget*>(CloseBtn),
                       static_cast<QWidget*>(SocksTypeCmb)})
        C->resize(Width, C->height());
    SaveBtn->Caption().SetLocation(cpCenterCenter);
    CloseBtn->Caption().SetLocation(cpCenterCenter);
    // Just the excess over the design button width is added: 300 + 112 - 75 = 337. Starting from
    // FDesignWidth keeps repeated calls from widening the dialog further.
    setFixedSize(FDesignWidth + Width - cButtonWidth, height());
    ContentPnl->resize(width(), ContentPnl->height());
    MainFormTopPnl->resize(width(), MainFormTopPnl->height());
}

void TProxyForm::WrongAddress() {
    FMain.ShowNotice(cPMWrongAddress, 2000, false);
    ServerAddressEdt->SetFocus();
}

void TProxyForm::SaveBtnClick() {
    const QString Address = ServerAddressEdt->Text();
    const int Colon = int(Address.indexOf(QLatin1Char(':')));
    if (Colon < 0) {
        WrongAddress();
        return;
    }
    // The number is parsed as a test; the address is stored as typed. "host:1080" passes, "host:"
    // and "host:abc" do not. The first colon counts, so "::1:1080" leaves ":1:1080" and is
    // refused.
    bool Ok = false;
    Address.mid(Colon + 1, 100).toInt(&Ok);
    if (!Ok) {
        WrongAddress();
        return;
    }
    // No profile was there at construction, so there is nowhere to store the values.
    if (!FSection)
        return;
    SetOrAddOption(*FSection, QStringLiteral("Address"), Address);
    SetOrAddOption(*FSection, QStringLiteral("Username"), UsernameEdt->Text());
    SetOrAddOption(*FSection, QStringLiteral("Password"), PasswordEdt->Text());
    SetOrAddOption(*FSection, QStringLiteral("Type"), SocksTypeCmb->ItemIndex());
}
