/*
 * Runs a console against a demo peer and reads back both sides: the peer's log file for what
 * arrived, Trace for what was shown. Session() or Restart() comes first, since the account lookups
 * go through Main, and both finish by starting the timer that answers modal windows. That timer
 * stores log positions in YesAt, which Requests() can take as From to count what followed a given
 * "Yes".
 */
#include "WaitsSession_fixture.h"

#include "ClientLayer/Captions.h"
#include "connections/windows/SystemMessage.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "main/parts/MainConnection.h"
#include "model/nlSymbolGroups.h"
#include "windows/HeldRequests.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

void TradeAroundTheClock() {
    const auto Groups = nlSymbolGroups::SymbolGroups();
    if (!Groups)
        return;
    for (int I = 0; I < Groups->Count(); ++I)
        Groups->GetItem(I)->ParseTradeMode(QStringLiteral(
            "1;0;0;23;59;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;6;0;0;23;59;7;0;0;23;59;"));
}

const Structure::TTrader* WaitsSessionTest::Account() {
    return Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
}

int WaitsSessionTest::FirstPosition(const QString& Symbol) {
    const Structure::TTrader* T = Account();
    for (int I = 0; T && I < T->Positions->Count(); ++I)
        if (T->Positions->Pattern(I)->SymbolName() == Symbol)
            return T->Positions->Pattern(I)->ID();
    return -1;
}

int WaitsSessionTest::FirstOrder(const QString& Symbol) {
    int ID = -1;
    // The account is fetched again on each poll, as the pumped events may change it. The result of
    // the wait is not needed: on a timeout ID is still -1.
    PumpUntil([&] {
        const Structure::TTrader* T = Account();
        for (int I = 0; T && I < T->PendingOrders->Count() && ID < 0; ++I)
            if (T->PendingOrders->Pattern(I)->SymbolName() == Symbol)
                ID = T->PendingOrders->Pattern(I)->ID();
        return ID >= 0;
    });
    return ID;
}

bool WaitsSessionTest::Session() {
    // The answering timer is a child of the main window and goes with it, so each new window needs
    // AnswerQuestions() again.
    Main.reset();
    if (Peer)
        Peer->Stop();
    Peer.reset();
    PeerLogFile = Dir.filePath(QStringLiteral("peer-%1.log").arg(++FSession));
    // Its entries are line numbers in the previous peer's log and mean nothing in the new one.
    YesAt.clear();
    if (!LoginToDemo() || !PickAccount(AccountID))
        return false;
    AnswerQuestions();
    return true;
}

bool WaitsSessionTest::Restart() {
    Main.reset();
    // The singleton outlives the main window, so it is emptied by hand. YesAt stays, because the
    // same peer goes on with the same log.
    THeldRequests::Instance().Clear();
    if (!LogInTo(Peer->Port()) || !PickAccount(AccountID))
        return false;
    AnswerQuestions();
    return true;
}

void WaitsSessionTest::AnswerQuestions() {
    // Modal notices (a success of money in or out) are clicked away. The rows are the manager's
    // actions one after another: asked whether to send after a refusal a deferred result alone told
    // (which may have been another request's), he sends; asked whether to send beside a request the
    // server may still hold, he answers SendAtTheGate.
    auto* Poll = new QTimer(Main.get());
    QObject::connect(Poll, &QTimer::timeout, [this] {
        auto* Q = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget());
        if (!Q)
            return;
        // Only the text before the first %s is compared, as the rest varies with what is filled
        // in.
        const QString AfterRefusal = cHRAskAfterRefusal.section(QStringLiteral("%s"), 0, 0);
        const QString AtTheGate = cHRAskSendAgain.section(QStringLiteral("%s"), 0, 0);
        const bool Yes = Q->Label1()->text().startsWith(AfterRefusal) ||
                         (SendAtTheGate && Q->Label1()->text().startsWith(AtTheGate));
        if (Q->OKBtn() && Q->OKBtn()->isVisible() && Yes) {
            // Taken before the click, so that what the click sends lies after it. A log "a\nb\n"
            // splits into three items, the last one empty; 3 - 1 = 2 is the index of the next
            // line.
            YesAt << PeerLog().size() - 1; // (the log ends with its last line's newline)
            QTest::mouseClick(Q->OKBtn(), Qt::LeftButton);
        } else
            Q->close();
    });
    Poll->start(20);
}

bool WaitsSessionTest::NewLogin() {
    // The loss of the link must be seen first, or the old online status could satisfy the last
    // wait at once.
    if (!PumpUntil([&] { return !Main->Session().IsOnlineServerStatus(); }) || !ConnectToPeer(Peer->Port()))
        return false;
    Main->LinkState->OnReconnect();
    return PumpUntil(
        [&] {
            return Main->Session().IsOnlineServerStatus() && Main->Session().IsPaginationLoaded &&
                   !Main->Session().IsGetAllDataForManager;
        },
        std::chrono::seconds(20));
}

int WaitsSessionTest::Requests(int Code, qsizetype From) {
    const QList<QByteArray> Lines = PeerLog();
    // The " [" ends the number, so code 12 does not also count lines of code 123.
    const QByteArray Prefix = QByteArray::number(Code) + " [";
    int Count = 0;
    for (qsizetype I = From; I < Lines.size(); ++I)
        Count += Lines[I].startsWith(Prefix) ? 1 : 0;
    return Count;
}

QList<QByteArray> WaitsSessionTest::PeerLog() {
    QFile Log(PeerLogFile);
    return Log.open(QIODevice::ReadOnly) ? Log.readAll().split('\n') : QList<QByteArray>();
}

QStringList WaitsSessionTest::Told(qsizetype From) const {
    QStringList Notices;
    // mid(8) drops the eight characters of "Notice: ".
    for (qsizetype I = From; I < Trace.size(); ++I)
        if (Trace[I].startsWith(QStringLiteral("Notice: ")))
            Notices << Trace[I].mid(8);
    return Notices;
}

int WaitsSessionTest::Noticed(const QString& Text, qsizetype From) const {
    int Count = 0;
    for (qsizetype I = From; I < Trace.size(); ++I)
        Count += Trace[I].startsWith(QStringLiteral("Notice: ")) && Trace[I].contains(Text) ? 1 : 0;
    return Count;
}
