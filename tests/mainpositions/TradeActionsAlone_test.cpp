// The trade actions built alone over the pages' context and actions of their own, with no main
// window behind them: what each refuses before any window opens or any request goes out, and the
// recovery of a closed trade to a position, asked about and sent once for the trade in the
// action's Tag.

#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ManagerRights.h"
#include "main/pages/PageContext.h"
#include "main/pages/TradeActions.h"
#include "model/Structure.h"
#include "trading/rules/NewOrderChecks.h"
#include "windows/WindowRegistries.h"

#include <QAction>

using namespace Structure;

namespace {

using TShell = TPageAloneShell;
using TWindow = TPageAloneWindow;

class TradeActionsAloneTest : public MainWindowTest {
protected:
    TradeActionsAloneTest()
        : Window(Session), Context(Session, Window, Shell), Opened(&Window.Widget),
          Trade(Context, Opened, nullptr) {
        for (const char* Name : {"EURUSD", "DE40"}) {
            TSymbol* Symbol = Session.OwnData.Symbols()->Add(new TSymbol);
            Symbol->SetSymbolName(QLatin1String(Name));
        }
        Session.OwnData.Symbols()->GetSymbolByName(QStringLiteral("DE40"))->TradeForbidden = true;
        const struct {
            int ID;
            const char* Symbol;
        } Deals[] = {{501, "EURUSD"}, {502, "GONE"}, {503, "DE40"}};
        for (const auto& D : Deals) {
            TDeal* Deal = Session.OwnData.Deals()->Add(new TDeal(D.ID));
            Deal->SymbolName = QLatin1String(D.Symbol);
        }
        Session.OwnData.MainFilter()->AddTrader(1);
        Session.Access.AddRight(MakeRights({204}));
        Session.OnlineServerStatus = true;
        TTradeActions::TActions A;
        A.ANewMarketOrder = &NewMarketOrder;
        A.ARecoverToPosition = &RecoverToPosition;
        A.DeleteDepositAct = &DeleteDeposit;
        Trade.Create(A, [this](const TTrader&, int& OrderIndex) -> TSymbol* {
            ++RowsAsked;
            OrderIndex = -1;
            return nullptr;
        });
    }

    QStringList Notices() const { return Session.CallsOf(QStringLiteral("Notice")); }
    static QString Notice(const QString& Text) { return QStringLiteral("Notice 3000: ") + Text; }

    TRecordingMainForm Session;
    TWindow Window;
    TShell Shell;
    TPageContext Context;
    TOpenedWindows Opened;
    TTradeActions Trade;
    QAction NewMarketOrder, RecoverToPosition, DeleteDeposit;
    int RowsAsked = 0;
};

TEST_F(TradeActionsAloneTest, ModifyAndCloseRefuseOfflineOrWithoutTheTradeRight) {
    const struct {
        bool Online, Right;
        int TraderID;
        bool Close;
        QString Notice; // empty: none
    } Cases[] = {
        {false, true, 1, false, cMOFNoConnectionServer},
        {false, true, 1, true, cMCPNoConnectToServer},
        // A row without IDs is left before the link is looked at; the close looks at the link first.
        {false, true, -1, false, {}},
        {false, true, -1, true, cMCPNoConnectToServer},
        {true, false, 1, false, {}},
        {true, false, 1, true, {}},
    };
    for (const auto& C : Cases) {
        Session.Calls.clear();
        Session.OnlineServerStatus = C.Online;
        Session.Access = TAccess{};
        if (C.Right)
            Session.Access.AddRight(MakeRights({204}));
        if (C.Close)
            Trade.CloseOrder(C.TraderID, 7, false);
        else
            Trade.ChangePositionOrOrder(C.TraderID, 7, false);
        const QStringList Expected = C.Notice.isEmpty() ? QStringList() : QStringList{Notice(C.Notice)};
        EXPECT_EQ(Notices(), Expected) << C.Online << C.Right << C.TraderID << C.Close;
        EXPECT_TRUE(Opened.OpenedWindows().isEmpty());
        EXPECT_TRUE(Session.Requests.Codes().isEmpty());
    }
}

TEST_F(TradeActionsAloneTest, ANewMarketOrderNeedsAnAccountAndTheLink) {
    // No account chosen: nothing at all.
    NewMarketOrder.trigger();
    EXPECT_TRUE(Session.Calls.isEmpty());
    // The account chosen, the link down: the notice, before the pane's row is looked at.
    Context.SetCurrentTraderID(1);
    Session.OnlineServerStatus = false;
    NewMarketOrder.trigger();
    EXPECT_EQ(Notices(), QStringList{Notice(cMOFNoConnectionServer)});
    EXPECT_EQ(RowsAsked, 0);
    EXPECT_TRUE(Opened.OpenedWindows().isEmpty());
}

TEST_F(TradeActionsAloneTest, ARecoveryIsAskedAboutAndSentOnceForTheTaggedTradeOnly) {
    const QString Question = QStringLiteral("Question: ") + cSMRecoverToPosition + QStringLiteral(" #501?");
    const struct {
        int Tag;
        bool Yes;
        QStringList Calls;
        QList<int> Sent;
    } Cases[] = {
        {0, true, {}, {}},   // no trade chosen
        {999, true, {}, {}}, // a trade the model no longer has
        {502, true, {Notice(NewOrderChecks::FormatS(cThisSymbolNotFound, {QStringLiteral("GONE")}))}, {}},
        {503,
         true,
         {Notice(NewOrderChecks::FormatS(cMOFTradingSymbolForbidden, {QStringLiteral("DE40")}))},
         {}},
        {501, false, {Question}, {}},
        {501, true, {Question}, {1058}},
    };
    for (const auto& C : Cases) {
        Session.Calls.clear();
        Session.Requests.Pushed.clear();
        Session.QuestionAnswer = C.Yes;
        RecoverToPosition.setProperty("Tag", C.Tag);
        RecoverToPosition.trigger();
        EXPECT_EQ(Session.Calls, C.Calls) << C.Tag << C.Yes;
        EXPECT_EQ(Session.Requests.Codes(), C.Sent) << C.Tag << C.Yes;
    }
    // The request carries the trade's number.
    TCallbackedMessage* Sent = Session.Requests.Find(1058);
    ASSERT_TRUE(Sent);
    std::unique_ptr<TBaseMessage> Copy = Sent->Request()->CopyMessage();
    Copy->AddParametersInList();
    ASSERT_FALSE(Copy->ListParameters.empty());
    EXPECT_EQ(Copy->ListParameters.front().Value.toInt(), 501);

    // Deleting a deposit with no deposit window open does nothing.
    Session.Calls.clear();
    DeleteDeposit.trigger();
    EXPECT_TRUE(Session.Calls.isEmpty());
}

} // namespace
