/*
 * Builds and runs a modal dialog that sends a password change for one login and follows it to its
 * outcome. The constructor lays out the controls and wires the wait; the first show trims the
 * layout to the kinds of password offered. Typing refreshes the icon and the send button, and a
 * click checks the text, locks the window class and sends. When the wait lets go, Released gives
 * the form back, or HoldOnServer keeps it as sent while the server holds the request, until
 * HeldEnded closes or frees it. FHeldID names that held request and is zero when there is none.
 */
#include "connections/login/ChangePasswordForm.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/PasswordPolicy.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "connections/login/DialogParts.h"
#include "connections/login/LoginImages.h"
#include "platform/PlatformTexts.h"
#include "platform/widgets/ImageList.h"
#include "windows/MainButtonEnter.h"
#include "windows/RequestWait.h"
#include "windows/WindowFrame.h"
#include "windows/HeldRequests.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

namespace {

// A QPointer does not own the form and turns null by itself once the form is destroyed, so a stale
// address is not handed out.
QPointer<TChangePasswordForm> gChangePasswordForm;

// The symbols the strict policy asks for, as its label lists them.
const QString cManagerSymbols = QStringLiteral(" ! @ # $ % = { } ; : ( ) - / [ _ ] \\");

constexpr int cWidth = 330;
constexpr int cManagerExtraWidth = 50;
constexpr int cButtonBarHeight = 40;

} // namespace

TChangePasswordForm* ChangePasswordForm() {
    return gChangePasswordForm.data();
}

// Builds a new form on each call and makes it the tracked one, without looking whether another is
// open. The caller still has to show it.
TChangePasswordForm* CreateChangePasswordForm(IMainForm& Main, QWidget* Owner, int ClientID,
                                              const QString& Pass, bool IsInvestorPasswordAllowed,
                                              bool IsPasswordForManager) {
    gChangePasswordForm =
        new TChangePasswordForm(Main, Owner, ClientID, Pass, IsInvestorPasswordAllowed, IsPasswordForManager);
    return gChangePasswordForm.data();
}

TChangePasswordForm::TChangePasswordForm(IMainForm& Main, QWidget* Owner, int ClientID, const QString& Pass,
                                         bool IsInvestorPasswordAllowed, bool IsPasswordForManager)
    : TSimpleWindow(Owner), FMain(Main), FClientID(ClientID), FPass(Pass),
      FIsInvestorPasswordAllowed(IsInvestorPasswordAllowed), FIsPasswordForManager(IsPasswordForManager) {
    // The form frees itself after closing, so callers should ask ChangePasswordForm() again rather
    // than keep the raw pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // Framed and captioned by the window framework, the same on every desktop.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Qt::white);
    setPalette(Pal);
    setAutoFillBackground(true);

    // 330 pixels, or 330 + 50 = 380 for a manager, whose policy texts differ.
    const int Width = cWidth + (FIsPasswordForManager ? cManagerExtraWidth : 0);
    resize(Width, 300);
    TopPnl = new QWidget(this);
    TopPnl->setGeometry(0, 0, Width, 4);
    MainPnl = new QWidget(this);
    MainPnl->setGeometry(0, 4, Width, 300 - 4 - cButtonBarHeight);
    ControlPnlG = new QWidget(this);
    ControlPnlG->setGeometry(0, 300 - cButtonBarHeight, Width, cButtonBarHeight);

    // An x of 0 here and below is provisional: step 6 sets the real one when the button positions
    // and text widths are known.
    LblPassType = MakeLabel(MainPnl, 0, 26);
    PassTypeCmb = MakeCombo(MainPnl, 0, 20, 150);
    PassTypeCmb->SetStyle(kcsDropDownList);
    LblCurPassword = MakeLabel(MainPnl, 0, 60);
    OldPasswordEdt = MakeEdit(MainPnl, 0, 57, 150);
    LblPAssMust = MakeLabel(MainPnl, 10, 109, QColor(0x75, 0x75, 0x75), 11);
    LblPassMust2 = MakeLabel(MainPnl, 10, 125, QColor(0x75, 0x75, 0x75), 11);
    LblPassMust3 = MakeLabel(MainPnl, 10, 141, QColor(0x75, 0x75, 0x75), 11);
    LblNewPass = MakeLabel(MainPnl, 0, 174);
    NewPasswordEdt = MakeEdit(MainPnl, 0, 171, 150);
    Lblconfirmation = MakeLabel(MainPnl, 0, 200);
    RepeatPasswordEdt = MakeEdit(MainPnl, 0, 198, 150);
    for (TKELMEditButton* Edit : {OldPasswordEdt, NewPasswordEdt, RepeatPasswordEdt})
        Edit->EditText()->setEchoMode(QLineEdit::Password);
    ImagePass = new QLabel(MainPnl);
    ImagePass->resize(16, 28);
    ImageState = new QLabel(MainPnl);
    AdvGlwBtnEdit = MakeButton(ControlPnlG, true);
    AdvGlwBtnClose = MakeButton(ControlPnlG, false);
    AdvGlwBtnEdit->SetTag(1);
    AdvGlwBtnClose->SetTag(0);

    // 1. Captions.
    LblPassType->setText(cMFEditPAssword + QLatin1Char(':'));
    LblCurPassword->setText(cCPFCurrentPass + QLatin1Char(':'));
    LblNewPass->setText(cCPFNewPass + QLatin1Char(':'));
    Lblconfirmation->setText(cCPFconfirmation + QLatin1Char(':'));
    // 2, 3. The policy the labels state, the edits' limits and the minimum length.
    int MaxLength = 15;
    // A manager password takes 10 to 20 characters. The other kinds take 8 to 15, the 8 being the
    // initial value of FMinLength.
    if (FIsPasswordForManager) {
        LblPAssMust->setText(cCPFPassFirstPart);
        LblPassMust2->setText(cCPFPassSecondPart);
        LblPassMust3->setText(cCPFPassThirdPart + QLatin1Char(':') + cManagerSymbols);
        MaxLength = 20;
        FMinLength = 10;
    } else {
        LblPAssMust->setText(cCPFPassMust);
        LblPassMust2->setText(cCPFPassMust2);
        LblPassMust3->setText(cCPFPassMust3);
    }
    const QString PolicyHint =
        QStringList{LblPAssMust->text(), LblPassMust2->text(), LblPassMust3->text()}.join(QLatin1Char('\r'));
    // Both fields get the same limit, so a password that fits the first can be repeated in full in
    // the second.
    for (TKELMEditButton* Edit : {NewPasswordEdt, RepeatPasswordEdt}) {
        Edit->SetHint(PolicyHint);
        Edit->SetMaxLength(MaxLength);
        Edit->OnChange = [this](TKELMEditButton*) { ChangeEdit(); };
    }
    // The labels need their final widths before step 6, which places them by their right edges.
    for (QLabel* L :
         {LblPassType, LblCurPassword, LblPAssMust, LblPassMust2, LblPassMust3, LblNewPass, Lblconfirmation})
        L->adjustSize();
    // 4. Buttons and caption.
    AdvGlwBtnClose->SetText(cWCTTradePositionsFormClose);
    AdvGlwBtnEdit->SetText(cCDModify);
    setWindowTitle(cCPCaption);
    // Has to come before step 6, which reads the positions of both buttons.
    LayoutButtonsRight(ControlPnlG, {AdvGlwBtnClose, AdvGlwBtnEdit});
    AdvGlwBtnClose->OnClick = [this](TAdvSmoothPanel*) { close(); };
    AdvGlwBtnEdit->OnClick = [this](TAdvSmoothPanel*) { AdvGlwBtnEditClick(); };
    PressMainButtonOnEnter(this, AdvGlwBtnEdit, [this] { AdvGlwBtnEdit->Click(); });
    // 5. Nothing to send yet.
    AdvGlwBtnEdit->setEnabled(false);
    // 6. Labels right-aligned before the send button's left edge, the inputs from that edge.
    const int Left = AdvGlwBtnEdit->x();
    // QRect::right() is the last pixel inside the rectangle, hence the + 1: with Left at 150 and a
    // right edge of 319 the width is 170.
    const int InputWidth = AdvGlwBtnClose->geometry().right() - Left + 1;
    for (QLabel* L : {LblPassType, LblCurPassword, LblNewPass, Lblconfirmation})
        L->move(Left - 3 - L->width(), L->y());
    PassTypeCmb->setGeometry(Left, 20, InputWidth, PassTypeCmb->height());
    // The 20 pixels taken off make room for the state icon: it starts 3 pixels past the field's
    // last pixel and is 16 wide, so it ends inside the column.
    for (TKELMEditButton* Edit : {OldPasswordEdt, NewPasswordEdt, RepeatPasswordEdt})
        Edit->setGeometry(Left, Edit->y(), InputWidth - 20, Edit->height());
    ImagePass->move(RepeatPasswordEdt->geometry().right() + 3, RepeatPasswordEdt->y());
    // 7. The kinds of password.
    PassTypeCmb->AddItem(cCPRealPassword);
    // The investor entry has to stay second: the click sends "index 1" as the investor flag, and
    // MoveUp takes two items as the sign that the type row is shown.
    if (FIsInvestorPasswordAllowed)
        PassTypeCmb->AddItem(cCPInvestorPassword);
    PassTypeCmb->SetItemIndex(0);

    // A refusal, with or without a text of its own, or no answer in time gives the form back with
    // the reason; nothing is sent again by itself.
    FWait = new TRequestWait(this);
    FWait->SetAsked(cRWAskedPassword);
    FWait->CloseControls = [this] { return QList<QWidget*>{AdvGlwBtnClose}; };
    FWait->SetDeferrable(true);
    FWait->OnReleased = [this](const QString& Reason, bool TimedOut, bool) {
        // A deferred wait is not a refusal: the server still has the request, so the form must not
        // go back to editing.
        if (FWait->IsDeferred()) {
            HoldOnServer();
            return;
        }
        // Picks the text to show. A timeout shows its own reason, except that a lost link is
        // reworded to name what was asked. A wrong password gives an empty text, so Released frees
        // the form without a second notice. Other results are turned into a refusal text.
        const TRequestResult Result = FWait->LastResult();
        // The answer handler tells a wrong password itself.
        Released(TimedOut ? (Reason == cLinkLostDuringWait ? LinkLostWaitNotice(FWait->Asked()) : Reason) : Result == rrWrongPassword ? QString() : WaitRefusalReason(Result));
    };

    // The record serves other requests too, so the ID is compared with the one held here. The test
    // for zero keeps a form that holds nothing from matching. With this form as context, the
    // connection ends when it is destroyed.
    connect(&THeldRequests::Instance(), &THeldRequests::Resolved, this, [this](quint64 ID, TRequestResult Result) {
        if (ID != 0 && ID == FHeldID)
            HeldEnded(Result);
    });
    // An abandoned request has no result to report, which HeldEnded receives as nullopt.
    connect(&THeldRequests::Instance(), &THeldRequests::Abandoned, this, [this](quint64 ID) {
        if (ID != 0 && ID == FHeldID)
            HeldEnded(std::nullopt);
    });

    // Enter in the confirmation presses the button live or not: a mismatch is told, not kept quiet.
    RepeatPasswordEdt->OnKeyDown = [this](QWidget*, int& Key, Qt::KeyboardModifiers) {
        // Zeroing the key marks it as handled. OnClick is called directly because a press on a
        // disabled button would not tell the user about a mismatch; the click handler therefore
        // repeats the checks.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            if (AdvGlwBtnEdit->OnClick)
                AdvGlwBtnEdit->OnClick(AdvGlwBtnEdit);
        }
    };
}

TChangePasswordForm::~TChangePasswordForm() {
    // The comparison matters when a newer form has already taken the place: the old one must not
    // wipe it.
    if (gChangePasswordForm == this)
        gChangePasswordForm = nullptr;
}

void TChangePasswordForm::showEvent(QShowEvent* Event) {
    TSimpleWindow::showEvent(Event);
    // The layout is settled once. A later show leaves the focus and the hidden rows as they are.
    if (FShown)
        return;
    FShown = true;
    // The old password is never typed: the caller's is sent.
    ImageState->hide();
    OldPasswordEdt->hide();
    LblCurPassword->hide();
    // 50 closes the gap of the hidden old password and keeps the type row: the first policy line
    // goes from 109 to 59. 94 also takes the type row's place, bringing that line to 15.
    if (FIsInvestorPasswordAllowed) {
        MoveUp(50);
    } else {
        LblPassType->hide();
        PassTypeCmb->hide();
        MoveUp(94);
    }
    NewPasswordEdt->SetFocus();
}

// Sets final positions computed from the constructor's coordinates, not from the current ones, so
// calling it again with the same A moves nothing further.
void TChangePasswordForm::MoveUp(int A) {
    // With two kinds of password and A = 50 the height is 300 - 50 = 250; with one kind and A = 94
    // it is 295 - 94 = 201. The caption strip is added on top of that.
    const int Height = (PassTypeCmb->Items().size() == 2 ? 300 : 295) - A;
    const int Top = TWindowFrame::ClientTop(this); // below the caption strip
    setFixedSize(width(), Top + Height);
    MainPnl->resize(width(), Height - 4 - cButtonBarHeight);
    ControlPnlG->move(0, Top + Height - cButtonBarHeight);
    // Our fields are 28 pixels high: the confirmation keeps 4 pixels from the new password, and
    // the labels sit on the middle of their fields.
    NewPasswordEdt->move(NewPasswordEdt->x(), 171 - A);
    RepeatPasswordEdt->move(RepeatPasswordEdt->x(), 202 - A);
    ImagePass->move(ImagePass->x(), 202 - A);
    LblNewPass->move(LblNewPass->x(), 171 - A + 6);
    Lblconfirmation->move(Lblconfirmation->x(), 202 - A + 6);
    LblPAssMust->move(LblPAssMust->x(), 109 - A);
    LblPassMust2->move(LblPassMust2->x(), 125 - A);
    LblPassMust3->move(LblPassMust3->x(), 141 - A);
}

void TChangePasswordForm::HoldOnServer() {
    THeldRequests& Record = THeldRequests::Instance();
    // Takes the ID of the entry being delivered, so this must run while the record is delivering.
    // Zero means there is nothing to follow, and the form is given back with a notice instead of
    // waiting for a signal that could not match.
    FHeldID = Record.Delivering();
    if (FHeldID == 0) {
        Released(cSMTQueryProcessing);
        return;
    }
    Record.Follow(FHeldID);
    AdvGlwBtnEdit->SetText(cRWInProgress);
    AdvGlwBtnClose->setEnabled(true);
    FMain.ShowNotice(PlatformTexts::FillS(cRWStillInProgress, {FWait->Asked()}), 5000, false);
    // Its result may have come before its 176.
    if (const THeldRequest* Entry = Record.Find(FHeldID); Entry && !Entry->IsHeld())
        HeldEnded(Entry->State == THeldRequest::hsAbandoned || Entry->State == THeldRequest::hsLapsed
                      ? std::nullopt
                      : std::optional<TRequestResult>(Entry->Result));
}

void TChangePasswordForm::HeldEnded(std::optional<TRequestResult> Result) {
    // The ID is cleared before anything else, so a repeated signal for the same request no longer
    // matches and the outcome is handled once.
    if (const quint64 ID = std::exchange(FHeldID, 0))
        THeldRequests::Instance().Unfollow(ID);
    AdvGlwBtnEdit->SetText(cCDModify);
    // The presence test comes first because an empty optional must not be dereferenced.
    if (Result && *Result == rrSuccess) {
        // The session's stored password follows the change when the login changed is the session's
        // own. The values recorded at sending are used, not what the fields hold now.
        if (FSentClient == FMain.UserID)
            FMain.UserPassword = FSentPassword;
        FMain.ShowNotice(cSMSSuccess, 1000, false);
        // Success closes the form, so the method returns here instead of going on to Released,
        // which would open it for editing.
        FMain.LockedWindows().CloseOwnForm(ClassName());
        return;
    }
    // Reached on a refusal and also when the outcome is unknown. In the second case the notice
    // says so, since the change may or may not have been made.
    Released(Result ? DeferredRefusalReason(*Result) : PlatformTexts::FillS(cRWOutcomeOfUnknown, {FWait->Asked()}));
}

void TChangePasswordForm::closeEvent(QCloseEvent* Event) {
    // Deletion follows closing at a later moment. Clearing the pointer now keeps
    // ChangePasswordForm() from returning a form that is on its way out.
    if (gChangePasswordForm == this)
        gChangePasswordForm = nullptr;
    // Closed while the server holds the change: the record tells its outcome.
    if (const quint64 ID = std::exchange(FHeldID, 0)) {
        THeldRequests::Instance().Unfollow(ID);
        FMain.LockedWindows().Unlock(ClassName());
    }
    // A form that goes while it waits leaves no class locked for the next one.
    if (FWait->IsWaiting()) {
        // The wait is cancelled before the unlock, so a late answer does not find a form that has
        // closed.
        FWait->Cancel();
        FMain.LockedWindows().Unlock(ClassName());
    }
    TSimpleWindow::closeEvent(Event);
}

void TChangePasswordForm::LockForm() {
    // Disabling the direct children is enough, as Qt disables a widget's descendants along with
    // it.
    for (QWidget* W : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        W->setEnabled(false);
}

void TChangePasswordForm::UnLockForm() {
    for (QWidget* W : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        W->setEnabled(true);
    // The send button's state depends on the text, so it is worked out again after the general
    // enabling.
    CheckEditButton();
}

void TChangePasswordForm::ChangeEdit() {
    ChangeOfIcons();
    CheckEditButton();
}

void TChangePasswordForm::ChangeOfIcons() {
    const QString New = NewPasswordEdt->Text();
    const QString Repeat = RepeatPasswordEdt->Text();
    // Two empty fields stay at piNone: they are equal but too short, and the policy is not asked
    // about an empty text. Differing texts give the error icon whatever their length. Equal texts
    // of sufficient length show as accepted here; the policy itself is applied to them on the
    // click.
    FPassIcon = piNone;
    if (New == Repeat && New.size() >= FMinLength)
        FPassIcon = piAccepted;
    else if (New != Repeat || (!New.isEmpty() && !CheckPasswordPolicy(New, FIsPasswordForManager)))
        FPassIcon = piError;
    if (FPassIcon == piNone)
        ImagePass->clear();
    else
        ImagePass->setPixmap(
            QPixmap::fromImage(PasswordStateImages().Image(FPassIcon == piAccepted ? 1 : 0)));
}

void TChangePasswordForm::CheckEditButton() {
    const QString New = NewPasswordEdt->Text();
    // Equality alone would accept two empty fields; the minimum length rules them out.
    AdvGlwBtnEdit->setEnabled(New == RepeatPasswordEdt->Text() && New.size() >= FMinLength);
}

// Joins the same texts as the labels into two lines, the first two parts sharing one.
QString TChangePasswordForm::PolicyNotice() const {
    if (FIsPasswordForManager)
        return cCPFPassFirstPart + QLatin1Char(' ') + cCPFPassSecondPart + QLatin1Char('\r') +
               cCPFPassThirdPart + QLatin1Char(':') + cManagerSymbols;
    return cCPFPassMust + QLatin1Char(' ') + cCPFPassMust2 + QLatin1Char('\r') + cCPFPassMust3;
}

void TChangePasswordForm::AdvGlwBtnEditClick() {
    // One request at a time: a second click or Enter while it waits sends nothing.
    if (FWait->IsWaiting())
        return;
    const QString New = NewPasswordEdt->Text();
    // The policy is checked before the match, so a text that fails both is reported for the
    // policy.
    if (!CheckPasswordPolicy(New, FIsPasswordForManager)) {
        FMain.ShowNotice(PolicyNotice(), 5000, false);
        return;
    }
    if (New != RepeatPasswordEdt->Text()) {
        FMain.ShowNotice(cSMTPasswordnotMath, 3000, false);
        return;
    }
    const QString Class = ClassName();
    try {
        TServerRequests* Server = FMain.Server();
        if (!Server) // offline: nothing can be sent, the dialog stays as it is
            return;
        // Locked before sending, so that the form is already closed to edits when an answer
        // arrives. The exits above leave no lock behind.
        FMain.LockedWindows().Lock(Class);
        // Login and password are kept as sent, because HeldEnded may need them long after this
        // call has returned.
        FSentClient = FClientID;
        FSentPassword = New;
        // Sent once: a refusal comes back to the manager rather than going out again by itself.
        Server->ChangePassword(FClientID, FPass, New, PassTypeCmb->ItemIndex() == 1,
                               FWait->Await(2003, FMain.AnswerHandler()), mptHigh, 1);
    } catch (...) {
        // The wait may already have started when the send throws, so it is cancelled first;
        // Released then undoes the lock without a notice.
        FWait->Cancel();
        Released(QString());
    }
}

// Works whether or not the class is locked: a held lock is released through the lock list,
// otherwise, for example if taking the lock failed, the form enables its own controls.
void TChangePasswordForm::Released(const QString& Reason) {
    ILockedWindows& Locked = FMain.LockedWindows();
    if (Locked.IsLocked(ClassName()))
        Locked.Unlock(ClassName());
    else
        UnLockForm();
    if (!Reason.isEmpty())
        FMain.ShowNotice(Reason, 3000, false);
}
