// The senders that send from outside the windows library (the decoders' trade-permission question,
// the coverage page's menu) ask the record of held requests as every window does: while the server
// holds a change of the account (1062), a new one goes only on the manager's "Yes".

#include "WaitsSession_fixture.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "connections/windows/SystemMessage.h"
#include "main/pages/CoveragePage.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "windows/HeldRequests.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

class HeldSendersTest : public WaitsSessionTest {
protected:
    // Logged in with the account chosen. The console's questions are answered in turn from
    // Answers (text it starts with, Yes); modal notices are clicked away.
    bool Start() {
        Main.reset();
        if (Peer)
            Peer->Stop();
        Peer.reset();
        PeerLogFile = Dir.filePath(QStringLiteral("peer-held-senders-%1.log").arg(++FSession));
        Answers.clear();
        Asked.clear();
        if (!LoginToDemo() || !PickAccount(AccountID))
            return false;
        // What an earlier case left held comes back with the login: forgotten.
        THeldRequests::Instance().Clear();
        auto* Poll = new QTimer(Main.get());
        QObject::connect(Poll, &QTimer::timeout, [this] {
            auto* Q = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget());
            if (!Q)
                return;
            if (!Q->OKBtn() || !Q->OKBtn()->isVisible() || Answers.isEmpty()) {
                Q->close();
                return;
            }
            const auto [Text, Yes] = Answers.takeFirst();
            Asked << Q->Label1()->text();
            EXPECT_TRUE(Asked.last().startsWith(Text)) << Asked.last().toStdString();
            QTest::mouseClick(Yes ? Q->OKBtn() : Q->CancelBtn(), Qt::LeftButton);
        });
        Poll->start(20);
        return true;
    }
    // Send brings up the questions answered as Given; true once every one was asked.
    bool Answered(QList<std::pair<QString, bool>> Given, const std::function<void()>& Send) {
        Answers = std::move(Given);
        Send();
        return PumpUntil([&] { return Answers.isEmpty(); });
    }
    void AskTradePermission() {
        Main->Session().Data->MainFilter()->GetTraderByID(AccountID)->TradePermission = false;
        TServerMessages::AskTradePermission(Main->Session(), AccountID, 100);
    }

    QList<std::pair<QString, bool>> Answers;
    QStringList Asked;
};

TEST_P(HeldSendersTest, AChangeOfTheAccountWhileOneIsHeldGoesOnlyOnYes) {
    struct TCase {
        const char* Sender;
        bool Yes;
    } const Cases[] = {
        {"trade permission", false},
        {"trade permission", true},
        {"coverage menu", false},
        {"coverage menu", true},
    };
    const QString AskedAgain = cHRAskSendAgain.section(QStringLiteral("%s"), 0, 0);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Sender) + (C.Yes ? ", yes" : ", no"));
        ASSERT_TRUE(Start());
        // The first change is held by the server: the record holds it for the account.
        Peer->RefuseRequests(1062, ResultCodeToWire(rrQueryProcessing), 1);
        ASSERT_TRUE(Answered({{cSMAllowTrade, true}}, [&] { AskTradePermission(); }));
        ASSERT_TRUE(PumpUntil([&] { return THeldRequests::Instance().IsHeld(1062, AccountID); }));
        ASSERT_EQ(Requests(1062), 1);

        // The same change asked again, or the coverage menu's change: the record's question comes.
        if (std::string(C.Sender) == "coverage menu") {
            ASSERT_TRUE(Answered({{AskedAgain, C.Yes}}, [&] { Main->CoveragePage->NoCoverageMI->trigger(); }))
                << Asked.join('\n').toStdString();
        } else {
            ASSERT_TRUE(Answered({{cSMAllowTrade, true}, {AskedAgain, C.Yes}}, [&] { AskTradePermission(); }))
                << Asked.join('\n').toStdString();
        }
        if (C.Yes) {
            EXPECT_TRUE(PumpUntil([&] { return Requests(1062) == 2; })) << PeerLog().join('\n').toStdString();
        } else {
            // Past the round trip a send would take.
            Pump(500);
            EXPECT_EQ(Requests(1062), 1) << PeerLog().join('\n').toStdString();
        }
        EXPECT_TRUE(THeldRequests::Instance().IsHeld(1062, AccountID));
    }
    THeldRequests::Instance().Clear();
}

// What is asked does not depend on the paging: local paging alone.
INSTANTIATE_TEST_SUITE_P(Local, HeldSendersTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Paging"); });

} // namespace
