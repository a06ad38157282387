// Every notice the console shows goes when its time ends, however it was shown: gone, not hidden (no
// top-level window is left of it), and the next notice stands where one stands on an empty screen.
// The change window's "Position N not found", told when the server closed the position under it,
// once stayed without a time, unseen, and stood every later notice 90 px lower.

#include "mainpositions/PositionsPane_fixture.h"

#include "ClientLayer/Captions.h"
#include "connections/windows/SystemMessage.h"
#include "main/pages/PositionsPane.h"
#include "model/Structure.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <functional>

namespace {

// The notice windows that exist now, shown or not.
QList<TSystemMessageForm*> NoticeWindows() {
    QList<TSystemMessageForm*> Found;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* Notice = qobject_cast<TSystemMessageForm*>(W))
            Found << Notice;
    return Found;
}

TSystemMessageForm* ShownNotice(const QString& Text) {
    for (TSystemMessageForm* Notice : NoticeWindows())
        if (Notice->isVisible() && Notice->Label1()->text() == Text)
            return Notice;
    return nullptr;
}

} // namespace

TEST_P(PositionsPaneTest, EveryNoticeGoesWhenItsTimeEnds) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    ASSERT_GE(T->Positions->Count(), 2);
    const int Changed = T->Positions->Pattern(0)->ID(), Closed = T->Positions->Pattern(1)->ID();
    // The server closes the position: the window open for it tells that it is not found.
    const auto ClosedByTheServer = [&](int PositionID) {
        Peer->WithData([&](TDemoDataSet& D) { D.RemovePosition(*D.FindAccount(AccountID), PositionID); });
        PushPositions(AccountID);
    };
    const auto Flush = [&] {
        Pump();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // Where a notice stands with no other shown.
    const QString Probe = QStringLiteral("The operation was successful");
    const auto ProbeAt = [&] {
        Main->Session().ShowNotice(Probe, 1000, false);
        Flush();
        QPointer<TSystemMessageForm> Notice = ShownNotice(Probe);
        const QPoint At = Notice ? Notice->pos() : QPoint(-1, -1);
        Clock->Advance(1000);
        Flush();
        EXPECT_TRUE(Notice.isNull());
        return At;
    };
    const QPoint FirstSlot = ProbeAt();
    ASSERT_NE(FirstSlot, QPoint(-1, -1));
    ASSERT_TRUE(NoticeWindows().isEmpty());

    struct TCase {
        const char* Name;
        std::function<QString()> Show; // the notice's text
        int Ms;                        // its time
    };
    const TCase Cases[] = {
        {"a notice with its time",
         [&] {
             Main->Session().ShowNotice(cSMSNoConnections, 3000, false);
             return cSMSNoConnections;
         },
         3000},
        {"a notice given no time",
         [&] {
             Main->Session().ShowNotice(cMFInvalidParameter, 0, false);
             return cMFInvalidParameter;
         },
         TSystemMessageForm::cLongestNoticeMs},
        {"a window's own notice",
         [&] {
             ShowSystemMessage(Main.get(), cMCPNoConnectToServer, 2000);
             return cMCPNoConnectToServer;
         },
         2000},
        {"the change window, its position closed by the server",
         [&] {
             Pane().Openers.ChangePositionOrOrder(AccountID, Changed, false);
             EXPECT_FALSE(NewChangePositionForm.isNull());
             ClosedByTheServer(Changed);
             EXPECT_TRUE(PumpUntil([] { return NewChangePositionForm.isNull(); }));
             return QString(cMCPPositionNotFound).replace(QStringLiteral("%s"), QString::number(Changed));
         },
         3000},
        {"the close window, its position closed by the server",
         [&] {
             Pane().Openers.CloseOrder(AccountID, Closed, false);
             EXPECT_FALSE(ClosePositionFrm.isNull());
             ClosedByTheServer(Closed);
             EXPECT_TRUE(PumpUntil([] { return ClosePositionFrm.isNull(); }));
             return QString(cMCPPositionNotFound)
                 .replace(QStringLiteral("%s"), QStringLiteral("#%1").arg(Closed));
         },
         3000},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Text = C.Show();
        ASSERT_TRUE(PumpUntil([&] { return ShownNotice(Text) != nullptr; })) << Text.toStdString();
        QPointer<TSystemMessageForm> Notice = ShownNotice(Text);
        Clock->Advance(C.Ms - 1);
        Flush();
        ASSERT_FALSE(Notice.isNull());
        EXPECT_TRUE(Notice->isVisible());
        Clock->Advance(1);
        Flush();
        EXPECT_TRUE(Notice.isNull()) << "the notice stays";
        EXPECT_TRUE(NoticeWindows().isEmpty());
        EXPECT_EQ(ProbeAt(), FirstSlot);
    }
}
