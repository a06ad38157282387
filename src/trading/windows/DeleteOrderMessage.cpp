#include "trading/windows/DeleteOrderMessage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMButton/KELMButton.h"
#include "model/Structure.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeHost.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/HeldRequests.h"
#include "trading/windows/DialogTexts.h"
#include "windows/MainButtonEnter.h"
#include "windows/RequestWait.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

using namespace Structure;

QPointer<TDeleteOrderMessageForm> DeleteOrderMessageForm;

namespace {

constexpr int cClientWidth = 376, cClientHeight = 187;
constexpr int cDeletedMs = 2000, cFilledMs = 3000, cNoConnectionMs = 5000;

struct TKindLook {
    const char* Arrow;
    const char* Colour;
    const QString* Caption;
};

// The four kinds the confirmation names; the stop-limit kinds get neither picture nor caption.
const TKindLook* KindLook(std::uint8_t Kind) {
    static const TKindLook Looks[] = {{"\u25B2", "#1565C0", &cMOFBuyLimit},
                                      {"\u25BC", "#DD3C46", &cMOFSellLimit},
                                      {"\u25B2", "#1565C0", &cMOFBuyStop},
                                      {"\u25BC", "#DD3C46", &cMOFSellStop}};
    return Kind >= 100 && Kind <= 103 ? &Looks[Kind - 100] : nullptr;
}

} // namespace

TDeleteOrderMessageForm::TDeleteOrderMessageForm(QWidget* AOwner, IMainForm& Main,
                                                 std::unique_ptr<ITradeHost> Host, int TraderID, int OrderID,
                                                 int PendingOrderIndex)
    : TServerMessageDependingWindow(AOwner), FMain(Main), FHost(std::move(Host)), FTraderID(TraderID),
      FOrderID(OrderID), FPendingOrderIndex(PendingOrderIndex) {
    setObjectName(QStringLiteral("DeleteOrderMessageForm"));
    FWait = AddOrderWait(
        this,
        [this] {
            return QList<QWidget*>{CloseBtn, CancelBtn};
        },
        [this](const QString& Reason, bool TimedOut) { RequestReleased(Reason, TimedOut); },
        [this] { RequestAccepted(); });
    FWait->SetAsked(cRWAskedOrder);
    FOutcome = new TTradeOutcome(this, *FHost, FTraderID);
    FOutcome->Find = [this](bool Whole) { return ListedOutcome(Whole); };
    FOutcome->Close = [this](const QString& Notice) { Finish(Notice, cDeletedMs); };
    FOutcome->Orphan = [this] {
        return TTradeOutcome::TListedCheck([TraderID = FTraderID, OrderID = FOrderID](const Structure::TData& Data, bool Whole) {
            const TTrader* T = DataTrader(Data, TraderID);
            return Whole && T && !T->PendingOrders->ByID(OrderID) ? GoneOrderOutcome(T, OrderID, cFixOrderDeleted)
                                                                   : QString();
        });
    };
    FOutcome->Request = [this] {
        return std::pair{2009, HeldFixedText({{QStringLiteral("order"), QString::number(FOrderID)}})};
    };
    FOutcome->Hold = [this](bool Held, const QString& Status) {
        SetWholeText(DeleteOrderBtn, Held ? Status : cMFdelete);
        DeleteOrderBtn->setEnabled(!Held);
    };
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TDeleteOrderMessageForm{background:white;}"
                                 "QWidget#HeaderPnl{background:#E9EDF2;}"
                                 "QWidget#BottomBtnPanel{background:#F5F7FA;}"));
    setFixedSize(cClientWidth, cClientHeight);
    if (const TTrader* T = FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(TraderID) : nullptr)
        if (const TPendingOrder* Order = T->PendingOrders->ByID(OrderID)) {
            FSymbolName = Order->SymbolName();
            FKind = Order->OrderKind();
        }

    const TPlainCaption Caption = AddPlainCaption(this, "HeaderPnl", 32, "HeaderDeleteOrderLbl", "CloseBtn");
    HeaderPnl = Caption.Panel;
    HeaderDeleteOrderLbl = Caption.Caption;
    CloseBtn = Caption.Close;

    OrderMessagePnl = new QWidget(this);
    OrderMessagePnl->setObjectName(QStringLiteral("OrderMessagePnl"));
    OrderMessagePnl->setGeometry(0, 32, cClientWidth, 95);
    TypeOrderLbl = new QLabel(OrderMessagePnl);
    TypeOrderLbl->setObjectName(QStringLiteral("TypeOrderLbl"));
    TypeOrderLbl->setTextFormat(Qt::RichText);
    DeleteMessageLbl = new QLabel(OrderMessagePnl);
    DeleteMessageLbl->setObjectName(QStringLiteral("DeleteMessageLbl"));

    BottomBtnPanel = new QWidget(this);
    BottomBtnPanel->setObjectName(QStringLiteral("BottomBtnPanel"));
    BottomBtnPanel->setAttribute(Qt::WA_StyledBackground);
    BottomBtnPanel->setGeometry(0, 127, cClientWidth, 60);
    DeleteOrderBtn =
        AddPlainActionButton(BottomBtnPanel, "DeleteOrderBtn", QRect(40, 13, 140, 34), "#DD3C46", "#E8AEB2");
    CancelBtn = new QPushButton(BottomBtnPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(196, 13, 140, 34);

    connect(DeleteOrderBtn, &QPushButton::clicked, this, [this] { DeleteOrderBtnClick(); });
    PressMainButtonOnEnter(this, DeleteOrderBtn);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    // The order line: the symbol, the kind's picture and its caption.
    QString Line = QStringLiteral("<b style=\"font-family:Arial;font-size:10pt\">%1</b>&nbsp;")
                       .arg(FSymbolName.toHtmlEscaped());
    if (const TKindLook* Look = KindLook(FKind))
        Line += QStringLiteral("<span style=\"color:%1\">%2</span>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>%3</b>")
                    .arg(QLatin1String(Look->Colour), QString::fromUtf8(Look->Arrow),
                         Look->Caption->toHtmlEscaped());
    TypeOrderLbl->setText(Line);
    InitLang();
}

TDeleteOrderMessageForm::~TDeleteOrderMessageForm() = default;

void TDeleteOrderMessageForm::InitLang() {
    HeaderDeleteOrderLbl->setText(NewOrderChecks::FormatS(cDOMDeleteOrder, {QString::number(FOrderID)}));
    setWindowTitle(HeaderDeleteOrderLbl->text());
    DeleteMessageLbl->setText(cDOMDeleteOrderQuestion);
    DeleteOrderBtn->setText(FLocked ? cMOFExecution : cMFdelete);
    CancelBtn->setText(cCancel);
    // Both lines centred in their panel, the order line by its rendered width.
    QTextDocument Rendered;
    Rendered.setDefaultFont(TypeOrderLbl->font());
    Rendered.setHtml(TypeOrderLbl->text());
    const int LineWidth = int(Rendered.idealWidth()) + 2;
    TypeOrderLbl->setGeometry((OrderMessagePnl->width() - LineWidth) / 2, 18, LineWidth, 24);
    const int QuestionWidth =
        QFontMetrics(DeleteMessageLbl->font()).horizontalAdvance(DeleteMessageLbl->text()) + 2;
    DeleteMessageLbl->setGeometry((OrderMessagePnl->width() - QuestionWidth) / 2, 52, QuestionWidth, 24);
}

int TDeleteOrderMessageForm::FilledPositionID() const {
    const TTrader* T = FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(FTraderID) : nullptr;
    if (!T || !T->Positions)
        return -1;
    for (int I = 0; I < T->Positions->Count(); ++I)
        if (const TPosition* P = T->Positions->Pattern(I); P->OrderID == FOrderID)
            return P->ID();
    return -1;
}

void TDeleteOrderMessageForm::DeleteOrderBtnClick() {
    ILockedWindows& Locked = FMain.LockedWindows();
    // One request at a time.
    if (FLocked || FWaiting || FFinished || Locked.IsLocked(ClassName()))
        return;
    if (!FMain.IsOnlineServerStatus()) {
        FMain.ShowNotice(cMCPNoConnectToServer, cNoConnectionMs, false);
        return;
    }
    // An earlier deletion's outcome listed now closes the window; one still to come holds it.
    if (!FOutcome->MaySend())
        return;
    Locked.Lock(ClassName());
    const TTrader* T = FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(FTraderID) : nullptr;
    if (!T || !T->PendingOrders->ByID(FOrderID) || FOrderID < 0) {
        CloseFormDeleteOrderMes();
        return;
    }
    TServerRequests* Server = FHost->Server();
    if (!Server || !FHost->IsServerConnected()) {
        Locked.Unlock(ClassName());
        FMain.ShowNotice(cMCPNoConnectToServer, cNoConnectionMs, false);
        return;
    }
    FWaiting = true;
    FAnswered = false;
    FOrderGone = false;
    FOutcome->Sent();
    Server->DeleteDelayedOrder(T->ID(), FOrderID, FWait->Await(2009, FHost->AnswerHandler()), mptHigh, 1);
}

QString TDeleteOrderMessageForm::ListedOutcome(bool Whole) const {
    const TTrader* T = FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(FTraderID) : nullptr;
    if (!Whole || (T && T->PendingOrders->ByID(FOrderID)))
        return QString();
    // A fill also takes the order away: its position names the order.
    return GoneOrderOutcome(T, FOrderID, cFixOrderDeleted);
}

void TDeleteOrderMessageForm::RequestAccepted() {
    FAnswered = true;
    FOutcome->Answered();
    if (FOrderGone)
        Finish(cFixOrderDeleted, cDeletedMs);
}

void TDeleteOrderMessageForm::RequestReleased(const QString& Reason, bool TimedOut) {
    // Refused, or no word of it in time: back to the question with the reason; nothing is sent again.
    // Without a word, the account's orders tell the outcome (the order gone while the answer was
    // lost is told as seen, with that word), now or once the link is back.
    if (TimedOut)
        FOrderGone = false;
    else
        FOutcome->Forget();
    FMain.LockedWindows().Unlock(ClassName());
    if (FLocked)
        UnLockForm();
    if (FFinished)
        return;
    if (TimedOut && FOutcome->WaitEnded(Reason, FAnswered))
        return;
    TellWaitEnded(FMain, {DeleteOrderBtn}, Reason, TimedOut);
}

void TDeleteOrderMessageForm::Finish(const QString& Text, int HideDelayMs) {
    if (FFinished)
        return;
    FFinished = true;
    FWaiting = false;
    // The order is gone: whatever the server held of its deletion is over.
    FOutcome->Concluded();
    FWait->Finish();
    TRequestWait::SwallowClicks();
    FMain.LockedWindows().Unlock(ClassName());
    FMain.ShowNotice(Text, HideDelayMs, false);
    close();
}

void TDeleteOrderMessageForm::NeedToCloseFormAndShowMessage() {
    // A fill also takes the order away: its position names the order.
    if (const int PositionID = FilledPositionID(); PositionID >= 0) {
        ShowSMFormOrderPositionAndClose(PositionID);
        return;
    }
    // After its wait ended the deletion looks for its outcome in the account's listing.
    if (FOutcome->IsWatching())
        return;
    // Before the answer the order may still turn out filled (its position comes next).
    if (FWaiting && !FAnswered) {
        FOrderGone = true;
        return;
    }
    Finish(cFixOrderDeleted, cDeletedMs);
}

void TDeleteOrderMessageForm::ShowSMFormOrderPositionAndClose(int PositionID) {
    // After its wait ended the deletion looks for its outcome in the account's listing.
    if (FOutcome->IsWatching())
        return;
    Finish(
        NewOrderChecks::FormatS(cMPFOrderPosition, {QString::number(PositionID), QString::number(FOrderID)}),
        cFilledMs);
}

void TDeleteOrderMessageForm::CloseFormDeleteOrderMes() {
    Finish(NewOrderChecks::FormatS(cDOMOrderNotFound, {QString::number(FOrderID)}), cDeletedMs);
}

void TDeleteOrderMessageForm::RefreshOnMessage(int messCode) {
    // The deletion's own answer comes through the window's wait (RequestAccepted): a 2009 of
    // another deletion is not this window's.
    Q_UNUSED(messCode);
}

void TDeleteOrderMessageForm::LockForm() {
    FLocked = true;
    DeleteOrderBtn->setText(cMOFExecution);
    for (QPushButton* B : {DeleteOrderBtn, CloseBtn, CancelBtn})
        B->setEnabled(false);
}

void TDeleteOrderMessageForm::UnLockForm() {
    FLocked = false;
    const bool WasWaiting = FWaiting;
    FWaiting = false;
    DeleteOrderBtn->setText(cMFdelete);
    for (QPushButton* B : {DeleteOrderBtn, CloseBtn, CancelBtn})
        B->setEnabled(true);
    // Refused after the order went: there is nothing left to delete. The link's end is no refusal:
    // the wait's own end tells what was seen.
    if (WasWaiting && FOrderGone && !FFinished && !TRequestWait::IsLinkEndVerdict()) {
        FOrderGone = false;
        CloseFormDeleteOrderMes();
    }
}

QString TDeleteOrderMessageForm::Status() const {
    return DeleteOrderBtn->text();
}

void TDeleteOrderMessageForm::SetStatus(const QString& Status) {
    DeleteOrderBtn->setText(Status);
}

void TDeleteOrderMessageForm::closeEvent(QCloseEvent* Event) {
    // Not while the deletion is outstanding: its answer or the order's news ends the wait.
    CloseUnlessLocked(this, Event, !FFinished && FMain.LockedWindows().IsLocked(ClassName()),
                      [&] { TServerMessageDependingWindow::closeEvent(Event); });
}

TDeleteOrderMessageForm* ShowDeleteOrderMessageForm(QWidget* Owner, IMainForm& Main,
                                                    std::unique_ptr<ITradeHost> Host, int TraderID,
                                                    int OrderID) {
    if (!DropIdleWindow(DeleteOrderMessageForm, Main.LockedWindows()))
        return nullptr;
    const TTrader* T = Main.Data ? Main.Data->MainFilter()->GetTraderByID(TraderID) : nullptr;
    if (!T || !T->PendingOrders->ByID(OrderID))
        return nullptr;
    int Index = -1;
    for (int I = 0; I < T->PendingOrders->Count(); ++I)
        if (T->PendingOrders->Pattern(I)->ID() == OrderID)
            Index = I;
    ShowMadeWindow(
        [&] {
            return DeleteOrderMessageForm =
                       new TDeleteOrderMessageForm(Owner, Main, std::move(Host), TraderID, OrderID, Index);
        },
        true, "ShowDeleteOrderMessageForm");
    return DeleteOrderMessageForm;
}
