// The current positions pane against the demo peer, under local and under server paging: the rows
// of the account picked on the trade tab checked against the model, quotes moving the rows in view,
// positions and orders the server opens and closes, the view settings of the right-click menu kept
// in the profile, and the action cells and menu items that open the trading dialogs.

#include "mainpositions/PositionsPane_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_AdditionalParams.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/PositionGridFill.h"
#include "connections/windows/SystemMessage.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainRefresh.h"
#include "main/pages/PositionsPane.h"
#include "model/ModelRefData.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model/nlOptionSettingsList.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Structure;

namespace {

struct TCall {
    int TraderID = 0, ID = 0;
    bool IsPendingOrder = false;
    bool operator==(const TCall&) const = default;
};

QAction* ItemWithData(QMenu* Menu, int Index) {
    for (QAction* A : Menu->actions())
        if (A->data().isValid() && A->data().toInt() == Index)
            return A;
    return nullptr;
}

QAction* ItemWithText(QMenu* Menu, const QString& Text) {
    for (QAction* A : Menu->actions())
        if (A->text() == Text)
            return A;
    return nullptr;
}

int Image(TStringGrid* Grid, int ACol, int ARow) {
    int Index = -1;
    Grid->GetImageIdx(ACol, ARow, Index);
    return Index;
}

} // namespace

TEST_P(PositionsPaneTest, PickingAnAccountShowsExactlyItsPositionsOrdersAndOptions) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    ASSERT_TRUE(T);
    ASSERT_GE(T->Positions->Count(), 3);
    ASSERT_GE(T->PendingOrders->Count(), 2);
    ASSERT_GE(T->OptionPositions->Length(), 1);
    EXPECT_EQ(Grid()->RowCount() - 1,
              T->Positions->Count() + T->PendingOrders->Count() + T->OptionPositions->Length());
    EXPECT_EQ(Pane().CurrentTradeLbl->text(), cMFTrade + QStringLiteral(" - ") + QString::number(AccountID));
    // The title does not cover the fold button's own text.
    auto* Fold = qobject_cast<QPushButton*>(Pane().CurrentTradeLbl->parentWidget());
    ASSERT_TRUE(Fold);
    EXPECT_GT(Pane().CurrentTradeLbl->geometry().left(),
              8 + Fold->fontMetrics().horizontalAdvance(Fold->text()));
    EXPECT_LE(Pane().CurrentTradeLbl->geometry().right(), Fold->width());

    const TCurrentPositionsGridIndexes& I = Fill().Indexes();
    const TSymbols* Symbols = Main->Session().Data->Symbols();
    QSet<int> Positions, Orders, Options;
    int LastSymbol = -1;
    bool InOptions = false;
    for (int R = 1; R < Grid()->RowCount(); ++R) {
        const TPositionRow Row = Fill().RowAt(R);
        EXPECT_EQ(Grid()->Cells(I.Number, R), QString::number(Row.ID)) << R;
        if (Row.Kind == prOptionPosition) {
            InOptions = true;
            Options << Row.ID;
            EXPECT_EQ(Grid()->Objects(I.Symbol, R).toInt(), Row.ID);
            EXPECT_EQ(Grid()->Cells(I.Type, R), QStringLiteral("Express"));
            continue;
        }
        EXPECT_FALSE(InOptions) << "option positions come last";
        const TSimpleOrder* O = Row.Kind == prPosition
                                    ? static_cast<const TSimpleOrder*>(T->Positions->ByID(Row.ID))
                                    : T->PendingOrders->ByID(Row.ID);
        ASSERT_TRUE(O) << R;
        // Grouped by symbol, in the model's order of symbols; the group's first row names it.
        const int SymbolIndex = Symbols->GetIndex(O->SymbolName());
        EXPECT_GE(SymbolIndex, LastSymbol) << R;
        EXPECT_EQ(Grid()->Cells(I.Symbol, R), SymbolIndex != LastSymbol ? O->SymbolName() : QString()) << R;
        LastSymbol = SymbolIndex;
        const TSymbol* S = O->Symbol.get();
        if (Row.Kind == prPosition) {
            Positions << Row.ID;
            const auto* P = static_cast<const TPosition*>(O);
            EXPECT_EQ(Grid()->Cells(I.Type, R), P->PositionType == 105 ? cMOFBuy : cMOFSell);
            EXPECT_EQ(Grid()->Cells(I.Volume, R),
                      MoneyText(std::fabs(P->Volume)) + QStringLiteral(" ") + cOFLot);
            EXPECT_EQ(Grid()->Cells(I.CurrentPrice, R),
                      P->PositionType == 105 ? S->FormattedBid().Value : S->FormattedAsk().Value);
            EXPECT_EQ(Grid()->Cells(I.Profit, R), P->FormattedProfit());
            EXPECT_EQ(Grid()->Cells(I.OpenPrice, R), P->FormattedOpenPrice());
        } else {
            Orders << Row.ID;
            const auto* P = static_cast<const TPendingOrder*>(O);
            EXPECT_EQ(Grid()->Cells(I.OpenPrice, R), P->FormattedOpenPrice());
            EXPECT_EQ(Grid()->Cells(I.Profit, R), QString());
        }
    }
    EXPECT_EQ(Positions.size(), T->Positions->Count());
    EXPECT_EQ(Orders.size(), T->PendingOrders->Count());
    EXPECT_EQ(Options.size(), T->OptionPositions->Length());

    // The position whose take profit lies within the stop level is marked for the trading dialogs.
    const TSymbol* Euro = Symbols->ByName(QStringLiteral("EURUSD"));
    int Near = 0;
    T->Positions->ForEach([&](const TPosition* P) {
        if (P->PointsBeforeOpen() <= Euro->StopLevel && P->Symbol.get() == Euro) {
            ++Near;
            EXPECT_TRUE(IsMarkedNearOpenPrice(P->ID(), P->PositionType));
            EXPECT_EQ(Grid()->Colors(I.Number, Fill().RowOf(prPosition, P->ID())),
                      ColorFromTColor(cStopLevelRowColor));
        }
    });
    EXPECT_EQ(Near, 1);
    SaveShot(Main.get(), QStringLiteral("account"));
}

TEST_P(PositionsPaneTest, QuotesMoveThePricesAndProfitsOfTheRowsInView) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    TSymbol* Euro = Main->Session().Data->Symbols()->ByName(QStringLiteral("EURUSD"));
    const TCurrentPositionsGridIndexes& I = Fill().Indexes();
    // The buy in EURUSD that sits near its take profit.
    const TPosition* Buy = nullptr;
    T->Positions->ForEach([&](const TPosition* P) {
        if (P->Symbol.get() == Euro && P->TP > 0)
            Buy = P;
    });
    ASSERT_TRUE(Buy);
    const int Row = Fill().RowOf(prPosition, Buy->ID());
    const QString Price = Grid()->Cells(I.CurrentPrice, Row), Profit = Grid()->Cells(I.Profit, Row);
    const int Builds = Main->Refresh->RebuildCounts.value(sPositions);

    // Fifty points up: the rows follow in the next batch, without a rebuild.
    Main->Session().RefreshOnQuoteThread()->ProcessQuote(QStringLiteral("EURUSD"), Euro->Bid() + 0.0005,
                                                         Euro->Ask() + 0.0005,
                                                         Main->Session().ServerTime + 1.0 / 86400);
    Main->Refresh->QuoteRefresh();
    EXPECT_EQ(Grid()->Cells(I.CurrentPrice, Row), Euro->FormattedBid().Value);
    EXPECT_NE(Grid()->Cells(I.CurrentPrice, Row), Price);
    EXPECT_EQ(Grid()->Cells(I.Profit, Row), Buy->FormattedProfit());
    EXPECT_NE(Grid()->Cells(I.Profit, Row), Profit);
    EXPECT_EQ(Main->Refresh->RebuildCounts.value(sPositions), Builds);
    // Now far from its take profit: no longer marked.
    EXPECT_FALSE(IsMarkedNearOpenPrice(Buy->ID(), 105));
    EXPECT_EQ(Grid()->Colors(I.Number, Row), PositionBandColor(Row));
    SaveShot(Main.get(), QStringLiteral("quote"));
}

TEST_P(PositionsPaneTest, PositionsAndOrdersTheServerOpensAndClosesAppearAndDisappear) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    QList<TCall> Closed;
    Pane().Openers.CloseOrder = [&](int TraderID, int ID, bool Pending) {
        Closed << TCall{TraderID, ID, Pending};
    };
    const int NewID = Peer->WithData([this](TDemoDataSet& D) {
        TDemoAccount& A = *D.FindAccount(AccountID);
        TDemoPosition P;
        P.Symbol = QStringLiteral("XAUUSD");
        P.Type = 105;
        P.Volume = 0.1;
        P.OpenPrice = D.FindSymbol(P.Symbol)->Ask;
        P.OpenDate = D.StartTime();
        P.OpenContractSize = 100;
        return D.AddPosition(A, P).ID;
    });
    PushPositions(AccountID);
    const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    ASSERT_TRUE(PumpUntil([&] { return T->Positions->ByID(NewID) != nullptr; }));
    ASSERT_TRUE(Rebuild([&] { return Fill().RowOf(prPosition, NewID) > 0; }));
    const int Row = Fill().RowOf(prPosition, NewID);
    const TCurrentPositionsGridIndexes& I = Fill().Indexes();
    EXPECT_EQ(Grid()->Cells(I.Symbol, Row), QStringLiteral("XAUUSD"));
    EXPECT_EQ(Grid()->RowCount() - 1,
              T->Positions->Count() + T->PendingOrders->Count() + T->OptionPositions->Length());

    // Closed by the server while its row is in view: the row names nothing until the next rebuild,
    // and its Close cell does nothing.
    Peer->WithData([&](TDemoDataSet& D) { D.RemovePosition(*D.FindAccount(AccountID), NewID); });
    PushPositions(AccountID);
    ASSERT_TRUE(PumpUntil([&] { return T->Positions->ByID(NewID) == nullptr; }));
    Grid()->RefreshVisibleRows();
    EXPECT_EQ(Grid()->Cells(I.Number, Row), QString());
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(Grid(), I.Close, Row));
    EXPECT_TRUE(Closed.isEmpty());
    ASSERT_TRUE(Rebuild([&] { return Fill().RowOf(prPosition, NewID) == -1; }));
    EXPECT_EQ(Grid()->RowCount() - 1,
              T->Positions->Count() + T->PendingOrders->Count() + T->OptionPositions->Length());

    // A pending order the server adds joins its symbol's group.
    const int OrderID = Peer->WithData([this](TDemoDataSet& D) {
        TDemoOrder O;
        O.Symbol = QStringLiteral("GBPUSD");
        O.Kind = 101;
        O.Volume = 0.2;
        O.Price = D.FindSymbol(O.Symbol)->Bid + 0.01;
        O.OpenDate = D.StartTime();
        return D.AddOrder(*D.FindAccount(AccountID), O).ID;
    });
    PushOrders(AccountID);
    ASSERT_TRUE(PumpUntil([&] { return T->PendingOrders->ByID(OrderID) != nullptr; }));
    ASSERT_TRUE(Rebuild([&] { return Fill().RowOf(prPendingOrder, OrderID) > 0; }));
    const int OrderRow = Fill().RowOf(prPendingOrder, OrderID);
    EXPECT_EQ(Grid()->Cells(I.Type, OrderRow), cMOFSellLimit);
    EXPECT_EQ(Fill().RowAt(OrderRow - 1).Kind, prPosition) << "after the GBPUSD position";
    SaveShot(Main.get(), QStringLiteral("server-changes"));
}

TEST_P(PositionsPaneTest, ProfitAsMoneyOrPointsAndParametersAreKeptInTheProfile) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    const TCurrentPositionsGridIndexes& I = Fill().Indexes();
    const int Row = Fill().RowOf(prPosition, T->Positions->Pattern(0)->ID());
    const TPosition* P = T->Positions->Pattern(0);

    // The menu as the manager opens it with the right mouse button.
    QContextMenuEvent Open(QContextMenuEvent::Mouse, CellCentre(Grid(), 1, Row),
                           Grid()->viewport()->mapToGlobal(CellCentre(Grid(), 1, Row)));
    QApplication::sendEvent(Grid()->viewport(), &Open);
    QMenu* Popup = Pane().CurrentPositionsPopup;
    ASSERT_TRUE(PumpUntil([&] { return Popup->isVisible(); }));
    ASSERT_TRUE(Popup->actions().contains(Pane().ProfitMenu->menuAction()));
    // Nothing offers the new pending order window: no control carries its action.
    for (const QAction* A : Popup->actions())
        EXPECT_NE(A->text(), cMFNewPendingOrder);
    SaveShot(Popup, QStringLiteral("menu"));
    Popup->close();

    // As points: the pips, black; the grids of the positions queued.
    Main->Refresh->ClearQueuedGrids();
    Q_EMIT Pane().ProfitMenu->aboutToShow();
    EXPECT_TRUE(Pane().ProfitInMoneyItem->isChecked());
    Pane().ProfitInPipsItem->trigger();
    EXPECT_TRUE(Main->Filters.Profit.Pips);
    EXPECT_FALSE(Main->Filters.Profit.Currency);
    EXPECT_EQ(Grid()->Cells(I.Profit, Row), P->FormattedPips());
    EXPECT_EQ(Grid()->FontColors(I.Profit, Row), QColor(Qt::black));
    EXPECT_TRUE(Main->Refresh->QueuedGrids().contains(sPositions));
    SaveShot(Main.get(), QStringLiteral("points"));
    // Under "Auto arrange" the profits take the room of the unit shown, there and back.
    for (QAction* Unit : {Pane().ProfitInMoneyItem, Pane().ProfitInPipsItem}) {
        for (int R = 1; R < Grid()->RowCount(); ++R)
            EXPECT_EQ(Grid()->ShownText(I.Profit, R).toStdString(), Grid()->Cells(I.Profit, R).toStdString())
                << "row " << R;
        Unit->trigger();
    }

    // The additional parameters column shown through "Columns", then the swap taken out of it by
    // an item whose caption was translated.
    // One submenu of that name (the saved layouts and the window's column handling know it by
    // it): the pane's, in its popup.
    const QList<QMenu*> Named = Main->findChildren<QMenu*>(QStringLiteral("CurrentPositionsColumsPopup"));
    ASSERT_EQ(Named.size(), 1);
    QMenu* Columns = Named.front();
    EXPECT_EQ(Columns, Pane().CurrentPositionsColumsPopup);
    Pane().CurrentPositionsPopupPopup();
    EXPECT_TRUE(Pane().CurrentPositionsPopup->actions().contains(Columns->menuAction()));
    Q_EMIT Columns->aboutToShow();
    QAction* ParamsColumn = ItemWithText(Columns, cWCTTradePositionsAdditionalParameters);
    ASSERT_TRUE(ParamsColumn);
    ParamsColumn->trigger();
    EXPECT_FALSE(Grid()->IsHiddenColumn(I.AdditionalParameters));
    EXPECT_TRUE(Grid()
                    ->Cells(I.AdditionalParameters, Row)
                    .contains(cWCTTradePositionsFormSwap + QStringLiteral(": ")));
    Q_EMIT Pane().AdditionalParametersMenu->aboutToShow();
    QAction* Swap = ItemWithData(Pane().AdditionalParametersMenu, apSwap);
    ASSERT_TRUE(Swap);
    EXPECT_TRUE(Swap->isChecked());
    Swap->setText(QStringLiteral("&Intercambio"));
    Swap->trigger();
    const std::uint16_t Chosen = Main->Filters.AdditionalParameters0;
    EXPECT_FALSE(Chosen & ApBit(apSwap));
    EXPECT_FALSE(Grid()
                     ->Cells(I.AdditionalParameters, Row)
                     .contains(cWCTTradePositionsFormSwap + QStringLiteral(": ")));
    SaveShot(Main.get(), QStringLiteral("parameters"));

    // Closed and opened again: the choices come back from the profile.
    Main.reset();
    Create();
    Main->StartTimerTimer();
    EXPECT_EQ(Main->Filters.AdditionalParameters0, Chosen);
    EXPECT_TRUE(Main->Filters.Profit.Pips);
    EXPECT_FALSE(Main->Filters.Profit.Currency);
}

TEST_P(PositionsPaneTest, ActionsOpenTheTradingDialogsOnlyOnceTheyExist) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    // Under server paging the account's positions and orders follow its page.
    ASSERT_TRUE(PumpUntil([&] {
        const TTrader* A = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
        return A && A->Positions->Count() > 0 && A->PendingOrders->Count() > 0;
    }));
    const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    const TCurrentPositionsGridIndexes& I = Fill().Indexes();
    const int PositionID = T->Positions->Pattern(0)->ID();
    const int OrderID = T->PendingOrders->Pattern(T->PendingOrders->Count() - 1)->ID();
    const int PositionRow = Fill().RowOf(prPosition, PositionID),
              OrderRow = Fill().RowOf(prPendingOrder, OrderID);
    // The pane as it was before the close and delete windows existed.
    Pane().Openers.CloseOrder = nullptr;
    Main->Session().RefreshOrAddQueueGrid(sPositions);
    ASSERT_TRUE(Rebuild([&] { return Image(Grid(), I.Close, PositionRow) == cImageCloseDisabled; }));

    // No dialog yet: the cells show disabled images, the menu items are there but disabled. The
    // change windows exist: "Modify" is live from the start.
    EXPECT_EQ(Image(Grid(), I.Modify, PositionRow), cImageModify);
    EXPECT_EQ(Image(Grid(), I.Close, PositionRow), cImageCloseDisabled);
    QTest::mouseClick(Grid()->viewport(), Qt::RightButton, {}, CellCentre(Grid(), 1, PositionRow));
    EXPECT_EQ(Grid()->Row(), PositionRow);
    Pane().CurrentPositionsPopupPopup();
    QMenu* Popup = Pane().CurrentPositionsPopup;
    ASSERT_TRUE(Popup->actions().contains(Pane().EditPositionItem));
    EXPECT_TRUE(Pane().EditPositionItem->isVisible());
    EXPECT_TRUE(Pane().EditPositionItem->isEnabled());
    EXPECT_FALSE(Pane().ClosePositionItem->isEnabled());
    // The new order window exists: its item is live from the start.
    EXPECT_TRUE(Pane().NewMarketOrderItem->isEnabled());
    EXPECT_FALSE(Popup->actions().contains(Pane().EditOrderItem));

    // The dialogs arrive.
    QList<TCall> Changed, Closed;
    QList<int> OptionsClosed, NewOrders;
    Pane().Openers.ChangePositionOrOrder = [&](int A, int ID, bool Pending) {
        Changed << TCall{A, ID, Pending};
    };
    Pane().Openers.CloseOrder = [&](int A, int ID, bool Pending) { Closed << TCall{A, ID, Pending}; };
    Pane().Openers.CloseOptionPosition = [&](int A, int ID) { OptionsClosed << A << ID; };
    Pane().Openers.NewMarketOrder = [&](int A) { NewOrders << A; };
    Main->Session().RefreshOrAddQueueGrid(sPositions);
    ASSERT_TRUE(Rebuild([&] { return Image(Grid(), I.Close, PositionRow) == cImageClose; }));
    // Hot under the mouse, with the column's caption as hint; over a pending order's Close: "Delete".
    QTest::mouseMove(Grid()->viewport(), CellCentre(Grid(), I.Close, PositionRow));
    EXPECT_EQ(Image(Grid(), I.Close, PositionRow), cImageCloseHot);
    EXPECT_EQ(Grid()->Hint, cWCTTradePositionsFormClose);
    QTest::mouseMove(Grid()->viewport(), CellCentre(Grid(), I.Close, OrderRow));
    EXPECT_EQ(Image(Grid(), I.Close, PositionRow), cImageClose);
    EXPECT_EQ(Grid()->Hint, cATDelete);
    QTest::mouseMove(Grid()->viewport(), CellCentre(Grid(), I.Number, PositionRow));
    EXPECT_EQ(Grid()->Hint, Grid()->Cells(I.AdditionalParameters, PositionRow));

    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(Grid(), I.Close, PositionRow));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(Grid(), I.Modify, OrderRow));
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(Grid(), 1, PositionRow));
    EXPECT_EQ(Closed, (QList<TCall>{{AccountID, PositionID, false}}));
    ASSERT_FALSE(Changed.isEmpty());
    EXPECT_EQ(Changed.front(), (TCall{AccountID, OrderID, true}));
    EXPECT_EQ(Changed.back(), (TCall{AccountID, PositionID, false}));

    // The menu of an order row: modify and delete the order.
    QTest::mouseClick(Grid()->viewport(), Qt::RightButton, {}, CellCentre(Grid(), 1, OrderRow));
    Pane().CurrentPositionsPopupPopup();
    ASSERT_TRUE(Popup->actions().contains(Pane().DeleteOrderItem));
    EXPECT_FALSE(Popup->actions().contains(Pane().EditPositionItem));
    EXPECT_TRUE(Pane().DeleteOrderItem->isEnabled());
    Pane().DeleteOrderItem->trigger();
    EXPECT_EQ(Closed.back(), (TCall{AccountID, OrderID, true}));
    Pane().NewMarketOrderItem->trigger();
    EXPECT_EQ(NewOrders, QList<int>{AccountID});

    // The option row: its menu closes the option.
    const int OptionRow = Grid()->RowCount() - 1;
    ASSERT_EQ(Fill().RowAt(OptionRow).Kind, prOptionPosition);
    QTest::mouseClick(Grid()->viewport(), Qt::RightButton, {}, CellCentre(Grid(), 1, OptionRow));
    Pane().CurrentPositionsPopupPopup();
    EXPECT_TRUE(Popup->actions().contains(Pane().CloseOptionItem));
    // The item runs the main window's deletion of the option position, which asks first: "No".
    QSignalSpy Deleting(Main->Menus->CloseOptionAct, &QAction::triggered);
    QTimer Answer;
    QObject::connect(&Answer, &QTimer::timeout, [] {
        if (QWidget* Question = QApplication::activeModalWidget())
            Question->close();
    });
    Answer.start(10);
    Pane().CloseOptionItem->trigger();
    EXPECT_EQ(Deleting.count(), 1);
    QTest::qWait(200);
    Answer.stop();
    EXPECT_TRUE(OptionsClosed.isEmpty()) << "the early close is the Close cell's";
    EXPECT_EQ(Image(Grid(), I.Modify, OptionRow), cImageModifyDisabled);

    // A server of options only: no market order, no profit.
    Main->Session().UseOnlyOptions = true;
    Pane().CurrentPositionsPopupPopup();
    EXPECT_FALSE(Popup->actions().contains(Pane().NewMarketOrderItem));
    EXPECT_FALSE(Popup->actions().contains(Pane().ProfitMenu->menuAction()));
    Main->Session().UseOnlyOptions = false;
    SaveShot(Main.get(), QStringLiteral("actions"));

    // The link lost after the menu opened: the change item says so and opens nothing.
    QTest::mouseClick(Grid()->viewport(), Qt::RightButton, {}, CellCentre(Grid(), 1, PositionRow));
    Pane().CurrentPositionsPopupPopup();
    ASSERT_TRUE(Pane().EditPositionItem->isEnabled());
    const qsizetype ChangedBefore = Changed.size();
    Main->LinkState->Link()->Disconnect();
    Pane().EditPositionItem->trigger();
    EXPECT_EQ(Changed.size(), ChangedBefore);
    bool Told = false;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* F = qobject_cast<TSystemMessageForm*>(W); F && F->isVisible())
            Told = Told || F->Label1()->text() == cMCPNoConnectToServer;
    EXPECT_TRUE(Told);
}

TEST_P(PositionsPaneTest, OptionRowsFollowTheGroupsPayoutRuleAndTheServerClock) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    ASSERT_TRUE(T && T->Group.get());
    ASSERT_EQ(T->OptionPositions->Length(), 1);
    const TSymbol* Euro = Main->Session().Data->Symbols()->ByName(QStringLiteral("EURUSD"));
    ASSERT_TRUE(Euro && Euro->Bid() > 0);
    TOptionPosition O = T->OptionPositions->ByID(T->OptionPositions->GetItem(0)->ID);
    const int Row = Fill().RowOf(prOptionPosition, O.ID);
    ASSERT_GT(Row, 0);
    const TCurrentPositionsGridIndexes& I = Fill().Indexes();
    ASSERT_GE(I.Profit, 0);
    ASSERT_GE(I.AdditionalParameters, 0);
    ASSERT_GE(I.Close, 0);

    // The price stands at the open price: whether that pays the investment back is the group's rule.
    int Digits = 0;
    double LastBid = 0;
    ASSERT_TRUE(ServerSymbolQuote(QStringLiteral("EURUSD"), Digits, LastBid));
    O.OpenPrice = LastBid;
    T->EditOptionPositions().Update(O.ID, O);
    struct TCase {
        bool EqualityPrices;
        double Profit;
    };
    const TCase Cases[] = {{false, 0.0}, {true, -double(O.InvestmentSum)}};
    for (const TCase& C : Cases) {
        T->Group->OptionEqualityPrices = C.EqualityPrices;
        EXPECT_EQ(Pane().UpdateOptionPositions(QStringLiteral("EURUSD")), 1);
        EXPECT_EQ(Grid()->Cells(I.Profit, Row), MoneyText(C.Profit)) << C.EqualityPrices;
    }
    EXPECT_EQ(Pane().UpdateOptionPositions(QStringLiteral("GBPUSD")), 0);

    // The remaining time: a quote of a symbol the account does not trade moves the server clock,
    // and the option row counts down with it.
    Main->Filters.OptionExpirationCloseDate = false;
    Main->Filters.OptionExpirationRemainedTime = true;
    // An early close allowed until ten seconds before expiry, which is five minutes away.
    O.EarlyClosing = 5;
    O.StopLine = 10;
    O.ExpiryDate = Main->Session().ServerTime + 300.0 / 86400;
    T->EditOptionPositions().Update(O.ID, O);
    Pane().RefreshOptionsTime();
    const QString Before = Grid()->Cells(I.AdditionalParameters, Row);
    EXPECT_NE(Grid()->Objects(I.Close, Row).toInt(), cOptionCloseAfterStopTime);
    TSymbol* Gold = Main->Session().Data->Symbols()->ByName(QStringLiteral("XAUUSD"));
    ASSERT_TRUE(Gold);
    auto QuoteGoldAt = [&](TDateTime Time) {
        Main->Session().RefreshOnQuoteThread()->ProcessQuote(QStringLiteral("XAUUSD"), Gold->Bid(),
                                                             Gold->Ask(), Time);
        Main->Refresh->QuoteRefresh();
    };
    QuoteGoldAt(Main->Session().ServerTime + 60.0 / 86400);
    const QString After = Grid()->Cells(I.AdditionalParameters, Row);
    EXPECT_NE(After, Before);
    O.OptionEqualityPrices = T->Group->OptionEqualityPrices;
    EXPECT_EQ(After,
              OptionPositionAdditionalParamsText(O, {false, true}, Pane().CurrentPositionsAdditionalParams(),
                                                 Euro, Main->Session().ServerTime));
    // The picture shows the count-down, which the default layout keeps hidden.
    Grid()->UnHideColumn(I.AdditionalParameters);
    AutoSizeGridColumns(Grid(), sPositions);
    SaveShot(Main.get(), QStringLiteral("option-countdown"));
    // Past the stop time the Close cell refuses with its own reason.
    QuoteGoldAt(O.ExpiryDate - 5.0 / 86400);
    EXPECT_EQ(Grid()->Objects(I.Close, Row).toInt(), cOptionCloseAfterStopTime);
    EXPECT_EQ(Image(Grid(), I.Close, Row), cImageCloseDisabled);

    // The expiry submenu ticks the view in force when it opens.
    Pane().CurrentPositionsPopupPopup();
    Q_EMIT Pane().OptionExpirationMenu->aboutToShow();
    EXPECT_FALSE(Pane().CloseDateItem->isChecked());
    EXPECT_TRUE(Pane().RemainedTimeItem->isChecked());
    Pane().CloseDateItem->trigger();
    Q_EMIT Pane().OptionExpirationMenu->aboutToShow();
    EXPECT_TRUE(Pane().CloseDateItem->isChecked());
    EXPECT_FALSE(Pane().RemainedTimeItem->isChecked());
}

// A click on a head sorts the pane's rows by that column (again: the other way); the next rebuild
// keeps the order, and each sorted row names its symbol.
TEST_P(PositionsPaneTest, TheHeadSortsTheRowsAndARebuildKeepsTheOrder) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const TCurrentPositionsGridIndexes& I = Fill().Indexes();
    ASSERT_GE(Grid()->RowCount(), 4);
    auto Numbers = [&] {
        QList<int> R;
        for (int Row = 1; Row < Grid()->RowCount(); ++Row)
            R << Grid()->Cells(I.Number, Row).toInt();
        return R;
    };
    auto ClickHead = [&](int ACol) {
        QTest::mouseClick(Grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          Grid()->CellRect(ACol, 0).center());
    };
    ClickHead(I.Number);
    QList<int> Shown = Numbers();
    QList<int> Sorted = Shown;
    std::sort(Sorted.begin(), Sorted.end());
    if (Grid()->SortSettings.Direction == sdDescending)
        std::reverse(Sorted.begin(), Sorted.end());
    EXPECT_EQ(Shown, Sorted);
    ClickHead(I.Number);
    QList<int> Reversed = Sorted;
    std::reverse(Reversed.begin(), Reversed.end());
    EXPECT_EQ(Numbers(), Reversed);
    for (int Row = 1; Row < Grid()->RowCount(); ++Row) {
        const TPositionRow Item = Fill().RowAt(Row);
        EXPECT_EQ(Fill().RowOf(Item.Kind, Item.ID), Row) << "the row index follows the order";
        EXPECT_FALSE(Grid()->Cells(I.Symbol, Row).isEmpty()) << Row;
    }
    SaveShot(Main.get(), QStringLiteral("positions-sorted-by-number"));
    // The refresh engine's rebuild keeps it.
    Main->Session().RefreshGrid(sPositions);
    EXPECT_EQ(Numbers(), Reversed);
}

INSTANTIATE_TEST_SUITE_P(Paging, PositionsPaneTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? "LocalPaging" : "ServerPaging";
                         });
