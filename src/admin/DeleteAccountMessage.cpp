/*
 * Asks for confirmation before deleting one account or a list of accounts and sends the matching
 * request. Each of the two constructors sets its texts after CreateControls has built the shared
 * widgets and calls LayOut once they are in place; FIsGroupOperation records which kind was built.
 * DeleteAccountBtnClick reads that flag to choose the request and passes the server the answer
 * handler from FWait. For a list, ShowBusy starts a busy display after sending, and the wait's
 * OnRelease ends it through HideBusy.
 */
#include "admin/DeleteAccountMessage.h"
#include "admin/EditorWait.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "model/Structure.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TDeleteAccountMessageForm> DeleteAccountMessageForm;

namespace {

constexpr int cSingleWidth = 420, cGroupWidth = 392;
constexpr int cHeaderHeight = 36, cBottomHeight = 52;
constexpr int cNoticeMs = 5000;

// Plain text keeps markup characters in a caption from being interpreted. Word wrap is what lets
// LayOut ask for a height at a given width.
QLabel* WrappedLabel(const QString& Name, QWidget* Parent) {
    auto* L = new QLabel(Parent);
    L->setObjectName(Name);
    L->setWordWrap(true);
    L->setTextFormat(Qt::PlainText);
    return L;
}

} // namespace

TDeleteAccountMessageForm::TDeleteAccountMessageForm(QWidget* AOwner, IMainForm& Main, int TraderID)
    : TSimpleWindow(AOwner), FMain(Main), FTraderID(TraderID),
      FWait(new TEditorWait(this, Main, WindowClassOf<TDeleteAccountMessageForm>())) {
    FWait->SetAsked(cRWAskedAccounts);
    // Held by the server, Cancel stays live: closing leaves the outcome to the record of held requests.
    FWait->SetCloseControls([this] { return QList<QWidget*>{CancelBtn}; });
    CreateControls(cSingleWidth);
    // If the account is unknown the labels stay empty and LayOut skips them. The click does its
    // own lookup and does not rely on this pointer, which may be out of date by then.
    FTrader = FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(TraderID) : nullptr;
    if (FTrader) {
        HeaderDeleteAccountLbl->setText(cDMDeleteAccount);
        // Works on a copy, so the shared caption keeps its %s for the next dialog.
        DeleteMessageLbl->setText(
            QString(cDAMDeleteAcountQuestion).replace(QStringLiteral("%s"), QString::number(TraderID)));
        DeleteAccountDescriptionLbl->setText(cDAMDeleteAccountDescription);
        DeleteAccountRestoredDescriptionLbl->setText(cDAMDeleteAccountRestoredDescription);
        // An account without a group is treated as a real one and keeps the texts about restoring.
        if (FTrader->Group.get() && FTrader->Group->GroupIsDemo) {
            // A demo account is gone for good: nothing to restore.
            DeleteAccountDescriptionLbl->setText(cDAMDeleteDemoAccountDescription);
            DeleteAccountRestoredDescriptionLbl->clear();
            DeleteAccountRestoredDescriptionLbl->hide();
        }
    }
    // Must come after the texts and the hide above, since both decide which labels take up space.
    LayOut(8, 7, 22);
    FIsGroupOperation = false;
}

TDeleteAccountMessageForm::TDeleteAccountMessageForm(QWidget* AOwner, IMainForm& Main, const QString& Caption,
                                                     const QString& CaptionMessage,
                                                     const QString& Description,
                                                     const QString& RestoredDescription,
                                                     const QList<int>& AccountIDsArray)
    : TSimpleWindow(AOwner), FMain(Main), FAccountIDsArray(AccountIDsArray),
      FWait(new TEditorWait(this, Main, WindowClassOf<TDeleteAccountMessageForm>())) {
    FWait->SetAsked(cRWAskedAccounts);
    FWait->SetCloseControls([this] { return QList<QWidget*>{CancelBtn}; });
    CreateControls(cGroupWidth);
    // The result comes as a message after the verdict; a refusal or silence ends the busy wait.
    FWait->OnRelease = [this] {
        if (HideBusy)
            HideBusy();
    };
    HeaderDeleteAccountLbl->setText(Caption);
    // The labels show plain text, which would print the entity literally, so it is replaced by the
    // real no-break space character.
    DeleteMessageLbl->setText(QString(CaptionMessage).replace(QStringLiteral("&nbsp;"), QChar(0x00A0)));
    DeleteAccountDescriptionLbl->setText(Description);
    DeleteAccountRestoredDescriptionLbl->setText(RestoredDescription);
    FIsGroupOperation = true;
    LayOut(8, 8, 20);
}

void TDeleteAccountMessageForm::CreateControls(int Width) {
    setObjectName(QStringLiteral("DeleteAccountMessageForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The window frees itself on closing, so it has to be created with new and not used after it
    // has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(Width);
    setStyleSheet(QStringLiteral("TDeleteAccountMessageForm{background:white;border:1px solid #C8CFD8;}"));
    auto* Column = new QVBoxLayout(this);
    // Leaves one pixel free on each side for the border from the style sheet; LayOut subtracts the
    // same two pixels from the width.
    Column->setContentsMargins(1, 1, 1, 1);
    Column->setSpacing(0);
    HeaderPanel = new QWidget(this);
    HeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    HeaderPanel->setFixedHeight(cHeaderHeight);
    HeaderPanel->setStyleSheet(QStringLiteral("background:#243344;"));
    auto* H = new QHBoxLayout(HeaderPanel);
    H->setContentsMargins(16, 0, 16, 0);
    HeaderDeleteAccountLbl = new QLabel(HeaderPanel);
    HeaderDeleteAccountLbl->setObjectName(QStringLiteral("HeaderDeleteAccountLbl"));
    HeaderDeleteAccountLbl->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    H->addWidget(HeaderDeleteAccountLbl);
    Column->addWidget(HeaderPanel);
    AccountMessagePnl = new QWidget(this);
    AccountMessagePnl->setObjectName(QStringLiteral("AccountMessagePnl"));
    DeleteMessageLbl = WrappedLabel(QStringLiteral("DeleteMessageLbl"), AccountMessagePnl);
    DeleteMessageLbl->setStyleSheet(QStringLiteral("font-weight:bold;color:#25303C;"));
    DeleteAccountDescriptionLbl =
        WrappedLabel(QStringLiteral("DeleteAccountDescriptionLbl"), AccountMessagePnl);
    DeleteAccountRestoredDescriptionLbl =
        WrappedLabel(QStringLiteral("DeleteAccountRestoredDescriptionLbl"), AccountMessagePnl);
    for (QLabel* L : {DeleteAccountDescriptionLbl, DeleteAccountRestoredDescriptionLbl})
        L->setStyleSheet(QStringLiteral("color:#52606D;"));
    Column->addWidget(AccountMessagePnl);
    BottomBtnPanel = new QWidget(this);
    BottomBtnPanel->setObjectName(QStringLiteral("BottomBtnPanel"));
    BottomBtnPanel->setFixedHeight(cBottomHeight);
    BottomBtnPanel->setStyleSheet(QStringLiteral("QWidget#BottomBtnPanel{background:#F2F4F7;}"));
    auto* B = new QHBoxLayout(BottomBtnPanel);
    B->setContentsMargins(16, 10, 16, 10);
    B->addStretch(1);
    DeleteAccountBtn = new QPushButton(cMFdelete, BottomBtnPanel);
    DeleteAccountBtn->setObjectName(QStringLiteral("DeleteAccountBtn"));
    DeleteAccountBtn->setStyleSheet(QStringLiteral(
        "QPushButton{background:#C62828;color:white;border:none;padding:5px 16px;border-radius:3px;}"
        "QPushButton:disabled{background:#D9A3A3;}"));
    CancelBtn = new QPushButton(cCancel, BottomBtnPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* Button : {DeleteAccountBtn, CancelBtn}) {
        Button->setMinimumWidth(90);
        Button->setCursor(Qt::PointingHandCursor);
        B->addWidget(Button);
    }
    Column->addWidget(BottomBtnPanel);
    connect(DeleteAccountBtn, &QPushButton::clicked, this, [this] { DeleteAccountBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // Dragged by its header.
    HeaderPanel->installEventFilter(this);
    // The label covers part of the header and receives the mouse events there, so it needs the
    // filter too.
    HeaderDeleteAccountLbl->installEventFilter(this);
}

// Stacks the labels by hand, because their wrapped heights fix the height of the whole window.
// With heights of 17 and 34, gaps of 8 and 7 and the last label hidden, Top goes from 22 to 39, 47
// and 81. A PanelEnd of 22 then makes the panel 103 high and the window 36 + 103 + 52 + 2 = 193.
void TDeleteAccountMessageForm::LayOut(int QuestionGap, int RestoreGap, int PanelEnd) {
    const int Inner = width() - 2 - 2 * 18;
    int Top = 22;
    auto Place = [&](QLabel* L, int Gap) {
        // isHidden() is true only for a label hidden on purpose. isVisible() would not do here,
        // because before the window is shown it is false for every label. The return also skips
        // the gap, so a missing text leaves no hole.
        if (L->isHidden() || L->text().isEmpty())
            return;
        Top += Gap;
        L->setGeometry(18, Top, Inner, L->heightForWidth(Inner));
        Top += L->height();
    };
    Place(DeleteMessageLbl, 0);
    Place(DeleteAccountDescriptionLbl, QuestionGap);
    Place(DeleteAccountRestoredDescriptionLbl, RestoreGap);
    AccountMessagePnl->setFixedHeight(Top + PanelEnd);
    setFixedHeight(cHeaderHeight + AccountMessagePnl->height() + cBottomHeight + 2);
}

bool TDeleteAccountMessageForm::eventFilter(QObject* Watched, QEvent* Event) {
    const bool Mouse_ = Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseMove;
    if ((Watched == HeaderPanel || Watched == HeaderDeleteAccountLbl) && Mouse_) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Event->type() == QEvent::MouseButtonPress && Mouse->button() == Qt::LeftButton) {
            // The grab point relative to the window's corner. Each move subtracts it from the
            // cursor position, so the window follows without jumping.
            FDragFrom = Mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        if (Event->type() == QEvent::MouseMove && (Mouse->buttons() & Qt::LeftButton)) {
            move(Mouse->globalPosition().toPoint() - FDragFrom);
            return true;
        }
    }
    return TSimpleWindow::eventFilter(Watched, Event);
}

void TDeleteAccountMessageForm::LockForm() {
    for (QWidget* W : {DeleteAccountBtn, CancelBtn})
        W->setEnabled(false);
}

void TDeleteAccountMessageForm::UnLockForm() {
    for (QWidget* W : {DeleteAccountBtn, CancelBtn})
        W->setEnabled(true);
}

// Sends at most one request at a time: Delete is disabled before anything else happens, and it is
// enabled again here only when there is no connection.
void TDeleteAccountMessageForm::DeleteAccountBtnClick() {
    if (FWait->Waiting() || !DeleteAccountBtn->isEnabled())
        return;
    DeleteAccountBtn->setEnabled(false);
    TServerRequests* Server = FMain.Server();
    if (!Server || !FMain.IsOnlineServerStatus()) {
        FMain.ShowNotice(cMCPNoConnectToServer, cNoticeMs, false);
        DeleteAccountBtn->setEnabled(true);
        return;
    }
    if (!FIsGroupOperation) {
        // Looked up again: the account may have gone while the question was open.
        if (!FMain.Data || !FMain.Data->MainFilter()->GetTraderByID(FTraderID)) {
            FMain.ShowNotice(cDAMDeleteAccountNotFound, cNoticeMs, false);
            // Closing is the last step before the return, because there is no longer an account to
            // ask about.
            close();
            return;
        }
        // Cancel stays usable while the window waits. A refusal, or no answer in time, gives Delete
        // back with why.
        const TRequestAnswerHandler Answer = FWait->Begin(1075, FMain.AnswerHandler());
        // Comes after Begin so that Cancel ends up enabled even if starting the wait has locked
        // both buttons.
        CancelBtn->setEnabled(true);
        Server->Broker_DeleteClient(FTraderID, Answer, mptMiddle, 1);
        return;
    }
    // The request gets a copy, so the window's own list stays as it was given.
    QList<int> IDs = FAccountIDsArray;
    // The handler is made while the arguments are evaluated, so the wait has begun before the
    // request goes out.
    Server->Broker_DeleteMultipleAccounts(IDs, FWait->Begin(1164, FMain.AnswerHandler()), mptHigh, 1);
    // Optional like HideBusy: without a callback the deletion runs the same, just with no busy
    // display.
    if (ShowBusy)
        ShowBusy();
}
