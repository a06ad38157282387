// The pending order deletion confirmation: what it names, the one request 2009 it sends, and how
// its own account's orders, a fill into a position (whichever message comes first) or a refusal end
// the wait, while another account's orders do not.

#include "trading/dialogs/TradingDialogs_fixture.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "windows/RequestWait.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/MessageValues.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/windows/DeleteOrderMessage.h"
#include "trading/windows/DialogTexts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Structure;

namespace {

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QVariantList OrderRecord(int ID, int Kind) {
    return {ID, Kind, QStringLiteral("EURUSD"), 1.0, QString(), 1.1, 45000.0, 0.0, 0.0, QString(), 0.0};
}
QVariantList PositionsHeader(int TraderID) {
    return {TraderID, 1000.0, 100.0, 50.0, 10.0, 5.0, 20.0, QStringLiteral("unread"), -1};
}
QVariantList PositionRecord(int ID, int OrderID) {
    return {
        ID,     QStringLiteral("EURUSD"), 1.0, 1.1, 0.0, 45000.0, 0.0, 0.0, 120.0, 105, 0.0, 100000, "", 0,
        OrderID};
}

class DeleteOrderMessageTest : public TradingDialogsTest {
protected:
    DeleteOrderMessageTest() {
        AddOrder(700, 100);
        AddOrder(701, 104);
    }
    void AddOrder(int ID, std::uint8_t Kind) {
        auto* Order = new TPendingOrder(ID);
        Order->Client = Trader;
        TSymbol* S = Euro;
        Order->Symbol = S;
        Order->SetOrderKind(Kind);
        Order->Volume = 1;
        Order->OpenPrice = 1.1;
        Trader->EditPendingOrders().IsPendingOrderAdded(Order);
    }
    TDeleteOrderMessageForm* Open(int OrderID = 700) {
        return ShowDeleteOrderMessageForm(&Main.Owner, Main, Host(), cAccount, OrderID);
    }
    // Delete pressed and request 2009 sent.
    TDeleteOrderMessageForm* OpenAndDelete(int OrderID = 700) {
        TDeleteOrderMessageForm* W = Open(OrderID);
        QTest::mouseClick(W->DeleteOrderBtn, Qt::LeftButton);
        return W;
    }
    QString Notice(int Ms, const QString& Text) const {
        return QStringLiteral("Notice %1: %2").arg(Ms).arg(Text);
    }
};

} // namespace

TEST_F(DeleteOrderMessageTest, NamesTheOrderAndSendsOneDeletion) {
    TDeleteOrderMessageForm* W = Open();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->HeaderDeleteOrderLbl->text(), QStringLiteral("Delete order #700"));
    EXPECT_TRUE(W->TypeOrderLbl->text().contains(QStringLiteral("EURUSD")));
    EXPECT_TRUE(W->TypeOrderLbl->text().contains(cMOFBuyLimit));
    EXPECT_EQ(W->DeleteMessageLbl->text(), cDOMDeleteOrderQuestion);
    // Both lines centred and inside the window.
    for (QLabel* L : {W->TypeOrderLbl, W->DeleteMessageLbl}) {
        EXPECT_GE(L->x(), 0);
        EXPECT_LE(std::abs(L->x() - (W->width() - L->geometry().right() - 1)), 2);
    }
    SavePicture(W, QStringLiteral("delete-order"));
    QTest::mouseClick(W->DeleteOrderBtn, Qt::LeftButton);
    ASSERT_EQ(Codes(), QList<int>{2009});
    const TBaseMessage& R = *Last()->Request();
    EXPECT_EQ(MessageValues::AsInteger(R, 0), cAccount);
    EXPECT_EQ(MessageValues::AsInteger(R, 1), 700);
    EXPECT_EQ(Last()->RepeatCount(), 1);
    EXPECT_EQ(W->DeleteOrderBtn->text(), cMOFExecution);
    for (QPushButton* B : {W->DeleteOrderBtn, W->CancelBtn, W->CloseBtn})
        EXPECT_FALSE(B->isEnabled());
    SavePicture(W, QStringLiteral("delete-order-executing"));
    W->close();
    W->DeleteOrderBtnClick();
    EXPECT_TRUE(W->isVisible());
    EXPECT_EQ(Codes().size(), 1);

    // Answered; another account's orders leave it waiting; its own account without the order ends it.
    Main.Answer(*Last(), rrSuccess);
    Main.Push(18, {cAccount + 1, 0});
    Settle();
    ASSERT_FALSE(DeleteOrderMessageForm.isNull());
    Main.Push(18, QVariantList{cAccount, 0} + OrderRecord(701, 104));
    Settle();
    EXPECT_TRUE(DeleteOrderMessageForm.isNull());
    EXPECT_TRUE(Main.Called(Notice(2000, cFixOrderDeleted)));
}

TEST_F(DeleteOrderMessageTest, AFillIsNotTakenForADeletion) {
    struct TCase {
        const char* Name;
        bool Delete;      // Delete pressed before the fill
        bool OrdersFirst; // the orders message comes before the positions message
    };
    const TCase Cases[] = {{"filled while the confirmation is open", false, false},
                           {"filled while the deletion is outstanding", true, false},
                           {"the orders lose it before the position arrives", true, true}};
    int PositionID = 80, OrderID = 710;
    for (const TCase& C : Cases) {
        Main.Calls.clear();
        // A new order each time: the positions of the cases before stay with the account.
        AddOrder(++OrderID, 100);
        TDeleteOrderMessageForm* W = C.Delete ? OpenAndDelete(OrderID) : Open(OrderID);
        ASSERT_NE(W, nullptr) << C.Name;
        ++PositionID;
        if (C.OrdersFirst) {
            Main.Push(18, QVariantList{cAccount, 0} + OrderRecord(701, 104));
            Settle();
            EXPECT_FALSE(DeleteOrderMessageForm.isNull()) << C.Name;
        }
        Main.Push(16, PositionsHeader(cAccount) + PositionRecord(PositionID, OrderID));
        if (!C.OrdersFirst)
            Main.Push(18, QVariantList{cAccount, 0} + OrderRecord(701, 104));
        Settle();
        EXPECT_TRUE(DeleteOrderMessageForm.isNull()) << C.Name;
        const QString Opened =
            QString(cMPFOrderPosition)
                .replace(cMPFOrderPosition.indexOf(QStringLiteral("%s")), 2, QString::number(PositionID))
                .replace(QStringLiteral("%s"), QString::number(OrderID));
        EXPECT_EQ(Main.CallsOf(QStringLiteral("Notice")), QStringList{Notice(3000, Opened)}) << C.Name;
        EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TDeleteOrderMessageForm)) << C.Name;
        // The deletion's late refusal finds nothing left to do.
        if (C.Delete)
            Main.Answer(*Last(), rrOperationForbidden);
    }
}

TEST_F(DeleteOrderMessageTest, RefusalsAndMissingOrdersLeaveNothingWaiting) {
    // Offline: a notice, and the window stays usable.
    Main.OnlineServerStatus = false;
    TDeleteOrderMessageForm* W = OpenAndDelete();
    EXPECT_TRUE(Codes().isEmpty());
    EXPECT_TRUE(Main.Called(Notice(5000, cMCPNoConnectToServer)));
    EXPECT_TRUE(W->DeleteOrderBtn->isEnabled());
    Main.OnlineServerStatus = true;

    // Refused: editable again with "Delete".
    QTest::mouseClick(W->DeleteOrderBtn, Qt::LeftButton);
    ASSERT_EQ(Codes(), QList<int>{2009});
    Main.Answer(*Last(), rrOperationForbidden);
    EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TDeleteOrderMessageForm));
    EXPECT_EQ(W->DeleteOrderBtn->text(), cMFdelete);
    EXPECT_TRUE(W->CancelBtn->isEnabled());
    // Refused after the account's orders lost it: nothing left to delete.
    QTest::mouseClick(W->DeleteOrderBtn, Qt::LeftButton);
    Main.Push(18, {cAccount, 0});
    Settle();
    ASSERT_FALSE(DeleteOrderMessageForm.isNull());
    Main.Answer(*Last(), rrOperationForbidden);
    Settle();
    EXPECT_TRUE(DeleteOrderMessageForm.isNull());
    EXPECT_TRUE(Main.Called(Notice(2000, QStringLiteral("Order #700 not found"))));

    // Deleted by someone else a moment ago: "not found", and nothing is sent.
    AddOrder(700, 100);
    W = Open();
    Trader->EditPendingOrders().DeleteFromObjectListByID(QStringLiteral("700"));
    const int Sent = Codes().size();
    QTest::mouseClick(W->DeleteOrderBtn, Qt::LeftButton);
    Settle();
    EXPECT_EQ(Codes().size(), Sent);
    EXPECT_TRUE(DeleteOrderMessageForm.isNull());
    EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TDeleteOrderMessageForm));

    // A stop-limit kind has neither picture nor caption.
    AddOrder(701, 104);
    W = Open(701);
    EXPECT_FALSE(W->TypeOrderLbl->text().contains(QStringLiteral("<b>(")));
    EXPECT_TRUE(W->TypeOrderLbl->text().contains(QStringLiteral("EURUSD")));
    W->close();
}

// The deletion's answer, the account's orders without the order and a position filled from it come
// in any order. Before the success answer and the order's going are both in, a position from the
// order tells the fill; once both are in, the server's success answer stands: the order was
// deleted, and a position named by it after that tells the window nothing more.
TEST_F(DeleteOrderMessageTest, TellsTheDeletionOrTheFillWhicheverNewsComesFirst) {
    struct TCase {
        const char* Name;
        const char* Order; // A: the success answer, D: the orders without it, F: its fill's position,
                           // N: the link's verdict on its read (the answer lost), X: the link goes
        bool Filled;
    };
    const TCase Cases[] = {
        {"deleted, listed before the answer", "DA", false},
        {"deleted, answered before the listing", "AD", false},
        {"filled, its position before the answer", "DFA", true},
        {"filled, its position first", "FDA", true},
        {"answered success, its position after both", "DAF", false},
        {"deleted, listed, then its read ran out", "DN", false},
        {"deleted, listed, then the link went", "DX", false},
        {"filled, its position, then its read ran out", "DFN", true},
    };
    int OrderID = 720, PositionID = 820;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Main.Calls.clear();
        AddOrder(++OrderID, 100);
        TDeleteOrderMessageForm* W = OpenAndDelete(OrderID);
        ASSERT_NE(W, nullptr);
        const TCallbackedMessage& Deletion = *Last();
        ++PositionID;
        for (const char* Step = C.Order; *Step; ++Step) {
            if (*Step == 'A')
                Main.Answer(Deletion, rrSuccess);
            else if (*Step == 'N')
                Main.Answer(Deletion, rrNoConnection);
            else if (*Step == 'X')
                TRequestWait::LinkLost();
            else if (*Step == 'D')
                Main.Push(18, QVariantList{cAccount, 0} + OrderRecord(701, 104));
            else
                Main.Push(16, PositionsHeader(cAccount) + PositionRecord(PositionID, OrderID));
            Settle();
        }
        EXPECT_TRUE(DeleteOrderMessageForm.isNull());
        EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TDeleteOrderMessageForm));
        // An answer lost after the listing showed the order gone: the deletion seen is told, with
        // that word; a fill was told at once.
        const bool Lost =
            !C.Filled && (QByteArray(C.Order).contains('N') || QByteArray(C.Order).contains('X'));
        const QString Told =
            C.Filled ? Notice(3000, NewOrderChecks::FormatS(cMPFOrderPosition, {QString::number(PositionID),
                                                                                QString::number(OrderID)}))
                     : Notice(2000, Lost ? WithAnswerLost(cFixOrderDeleted) : QString(cFixOrderDeleted));
        // The link's own notices aside (the main window drops them while the link ends a request).
        QStringList Notices = Main.CallsOf(QStringLiteral("Notice"));
        Notices.removeAll(Notice(1000, cSMSNoConnections));
        Notices.removeAll(Notice(5000, cMCPNoConnectToServer));
        EXPECT_EQ(Notices, QStringList{Told});
    }
}
