/*
 * Builds a dialog of branding texts over a button bar and routes mouse events from its labels and
 * panels to the dialog's own click methods. ShowAboutForm creates the form, fills in the two
 * callbacks, sizes and places it, then blocks until it closes. Labels send no click signal, so
 * eventFilter turns hover and release on three of them into underlining and link opening. Double
 * clicks go to FormMouseDown, which can reveal the clearing button; Button1Click then leaves the
 * decision to the Ask callback.
 */
#include "admin/About.h"

#include "ClientLayer/Captions.h"
#include "platform/Desktop.h"
#include "platform/widgets/WindowPlacement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Appends a new label to Into, so the order of calls is the order on screen. Plain text format
// shows any markup in a branding text literally, and word wrap lets a long text grow downwards in
// the fixed-width window.
QLabel* Line(const QString& Name, QWidget* Parent, QVBoxLayout* Into) {
    auto* L = new QLabel(Parent);
    L->setObjectName(Name);
    L->setTextFormat(Qt::PlainText);
    L->setWordWrap(true);
    Into->addWidget(L);
    return L;
}

} // namespace

TAboutForm::TAboutForm(QWidget* AOwner, const TAboutInfo& About, const TVersion& Version)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutForm"));
    // exec() honours this by deleting the form once it has closed, so the form must live on the
    // heap and its pointer must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);
    AdvPanel1 = new QWidget(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    auto* Texts = new QVBoxLayout(AdvPanel1);
    Texts->setContentsMargins(24, 20, 24, 16);
    Texts->setSpacing(6);
    TerminalNameLbl = Line(QStringLiteral("TerminalNameLbl"), AdvPanel1, Texts);
    TerminalNameLbl->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;color:#272944;"));
    VersionLbl = Line(QStringLiteral("VersionLbl"), AdvPanel1, Texts);
    Texts->addSpacing(8);
    CompanyNameLbl = Line(QStringLiteral("CompanyNameLbl"), AdvPanel1, Texts);
    CompanySiteLbl = Line(QStringLiteral("CompanySiteLbl"), AdvPanel1, Texts);
    CompanyEmailLbl = Line(QStringLiteral("CompanyEmailLbl"), AdvPanel1, Texts);
    Texts->addSpacing(8);
    CopyrightsLbl = Line(QStringLiteral("CopyrightsLbl"), AdvPanel1, Texts);
    CopyrightsSiteLbl = Line(QStringLiteral("CopyrightsSiteLbl"), AdvPanel1, Texts);
    for (QLabel* Link : {CompanySiteLbl, CompanyEmailLbl, CopyrightsSiteLbl}) {
        Link->setStyleSheet(QStringLiteral("color:#2F6DB5;"));
        Link->installEventFilter(this);
    }
    Column->addWidget(AdvPanel1, 1);
    ControlPnlG = new QWidget(this);
    ControlPnlG->setObjectName(QStringLiteral("ControlPnlG"));
    ControlPnlG->setStyleSheet(QStringLiteral("QWidget#ControlPnlG{background:#F2F4F7;}"));
    auto* Buttons = new QHBoxLayout(ControlPnlG);
    Buttons->setContentsMargins(16, 10, 16, 10);
    ClearAccountsBtn = new QPushButton(ControlPnlG);
    ClearAccountsBtn->setObjectName(QStringLiteral("ClearAccountsBtn"));
    // An explicit hide() keeps the button hidden when the dialog shows its children, until
    // FormMouseDown shows it.
    ClearAccountsBtn->hide();
    Buttons->addWidget(ClearAccountsBtn);
    Buttons->addStretch(1);
    CancelBtn = new QPushButton(ControlPnlG);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setMinimumWidth(75);
    Buttons->addWidget(CancelBtn);
    Column->addWidget(ControlPnlG);
    AdvPanel1->installEventFilter(this);
    ControlPnlG->installEventFilter(this);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(ClearAccountsBtn, &QPushButton::clicked, this, [this] { Button1Click(); });

    CancelBtn->setText(cWCTTradePositionsFormClose);
    ClearAccountsBtn->setText(cAFClearRight);
    setWindowTitle(cMFAbout);
    TerminalNameLbl->setText(About.TerminalName);
    // Major 3, Minor 2 and Release 1 give "Version 3.2.1"; Build is not shown.
    VersionLbl->setText(QStringLiteral("Version %1.%2.%3").arg(Version.Major).arg(Version.Minor).arg(Version.Release));
    CompanyNameLbl->setText(About.CompanyName);
    CompanySiteLbl->setText(About.CompanySite);
    CompanyEmailLbl->setText(About.CompanyEmail);
    CopyrightsLbl->setText(About.Copyrights1);
    CopyrightsSiteLbl->setText(About.Copyrights2);
    if (AOwner)
        setWindowIcon(AOwner->windowIcon());
    setFixedWidth(400);
}

// The labels' texts come from the branding file: only web and mail links reach the shell.
void TAboutForm::CompanySiteLblClick() {
    Desktop::OpenLink(CompanySiteLbl->text());
}

void TAboutForm::CompanyEmailLblClick() {
    const QUrl Mail = Desktop::MailtoLink(CompanyEmailLbl->text());
    if (Mail.isValid())
        Desktop::OpenLink(Mail.toString());
}

void TAboutForm::CopyrightsSiteLblClick() {
    Desktop::OpenLink(CopyrightsSiteLbl->text());
}

void TAboutForm::Button1Click() {
    // The callback is copied into the lambda, which does not touch the form, so an answer that
    // comes after the window is gone can still run it. A "no" or an unset ClearAccounts does
    // nothing, and without Ask nothing is cleared.
    auto Clear = [Clear = ClearAccounts](bool Yes) {
        if (Yes && Clear)
            Clear();
    };
    // The saved logins are gone for good: the manager confirms first.
    if (Ask)
        Ask(cAFClearRight + QLatin1Char('?'), Clear);
}

void TAboutForm::FormMouseDown(QMouseEvent* Event) {
    // Both keys must be held. One double click may arrive through eventFilter and again through
    // mouseDoubleClickEvent; showing the button twice has no further effect.
    if (Event->button() == Qt::LeftButton && (Event->modifiers() & Qt::ShiftModifier) &&
        (Event->modifiers() & Qt::ControlModifier))
        ClearAccountsBtn->show();
}

void TAboutForm::mouseDoubleClickEvent(QMouseEvent* Event) {
    FormMouseDown(Event);
    QDialog::mouseDoubleClickEvent(Event);
}

bool TAboutForm::eventFilter(QObject* Watched, QEvent* Event) {
    if ((Watched == AdvPanel1 || Watched == ControlPnlG) && Event->type() == QEvent::MouseButtonDblClick)
        FormMouseDown(static_cast<QMouseEvent*>(Event));
    auto* Link = qobject_cast<QLabel*>(Watched);
    if (Link && (Link == CompanySiteLbl || Link == CompanyEmailLbl || Link == CopyrightsSiteLbl)) {
        if (Event->type() == QEvent::Enter || Event->type() == QEvent::Leave) {
            const bool Over = Event->type() == QEvent::Enter;
            QFont F = Link->font();
            F.setUnderline(Over);
            Link->setFont(F);
            Link->setCursor(Over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        } else if (Event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
            if (Link == CompanySiteLbl)
                CompanySiteLblClick();
            else if (Link == CompanyEmailLbl)
                CompanyEmailLblClick();
            else
                CopyrightsSiteLblClick();
        }
    }
    // The branches above do not consume the event, so the watched widget still gets it unless the
    // base class filters it out.
    return QDialog::eventFilter(Watched, Event);
}

void ShowAboutForm(QWidget* Owner, const TAboutInfo& About, const TAboutForm::TVersion& Version,
                   std::function<void(const QString&, std::function<void(bool)>)> Ask,
                   std::function<void()> ClearAccounts) {
    // No owner is passed, so the constructor has no icon to copy and it is taken from Owner here.
    auto* Form = new TAboutForm(nullptr, About, Version);
    if (Owner)
        Form->setWindowIcon(Owner->windowIcon());
    Form->Ask = std::move(Ask);
    Form->ClearAccounts = std::move(ClearAccounts);
    // The wrapped texts decide the height, so the form is sized before it is placed.
    Form->adjustSize();
    PlaceWindow(Form, Owner);
    Form->exec();
}
