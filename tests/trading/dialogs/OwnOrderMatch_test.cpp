// Which of an account's records a new order window takes as its own outcome, and how it tells it:
// the one record of its kind that appeared after its first send once the server took the request (at
// whatever volume it filled), and otherwise only a record matching all the request fixed, told as
// what may be its outcome, never as "opened".

#include "TradingDialogs_fixture.h"

#include "ClientLayer/Captions.h"
#include "trading/rules/TradeFunction.h"
#include "trading/windowparts/OrderWindowParts.h"

#include <vector>

using namespace Structure;

namespace {

struct TRecord {
    int ID;
    bool Order; // a pending order (a buy limit), else a position
    const char* Symbol;
    std::uint8_t Side;
    double Volume;
    int OrderID = 0; // a position filled from that order
};

struct TCase {
    const char* Name;
    bool Pending;
    bool Answered;
    std::vector<TRecord> Before, After;
    // What the notice holds (none of it: no outcome); Lost: the word that the answer was lost.
    QStringList Holds;
    bool Lost = false;
    // The server holds the request (176) without its success told; MayBe: what the window names
    // as what may be its outcome while it stays held (none of it: nothing is named).
    bool Held = false;
    QStringList MayBe = {};
};

class OwnOrderMatchTest : public TradingDialogsTest {
protected:
    void Add(const TRecord& R) {
        TSymbol* S = R.Symbol == QLatin1String("EURUSD") ? Euro : Pound;
        if (R.Order) {
            auto* O = new TPendingOrder(R.ID);
            O->Client = Trader;
            O->Symbol = S;
            O->SetOrderKind(R.Side == TradeFunction::cSideBuy ? 100 : 101);
            O->Volume = R.Volume;
            O->OpenPrice = 1.1;
            Trader->EditPendingOrders().IsPendingOrderAdded(O);
            return;
        }
        auto* P = new TPosition(R.ID);
        P->Client = Trader;
        P->Symbol = S;
        P->PositionType = R.Side;
        P->Volume = R.Volume;
        P->OpenPrice = 1.25;
        P->OrderID = R.OrderID;
        P->OpenContractSize = 100000;
        Trader->Positions->IsPositionAdded(P);
    }
    TSymbol* Pound = AddSymbol(QStringLiteral("GBPUSD"), 1.3, 1.3002, 5, 10);
};

TEST_F(OwnOrderMatchTest, TakesOnlyWhatFirstAppearedAfterTheSendAndTellsWhatItCannotTell) {
    constexpr std::uint8_t Buy = TradeFunction::cSideBuy, Sell = TradeFunction::cSideSell;
    const QString Opened = QStringLiteral("The position has been opened at price 1.25");
    const std::vector<TCase> Cases = {
        {"market, answered", false, true, {}, {{601, false, "EURUSD", Buy, 0.1}}, {Opened}},
        {"market, filled at another volume",
         false,
         true,
         {},
         {{601, false, "EURUSD", Buy, 0.05}},
         {Opened, QStringLiteral("Volume filled: 0.05 of 0.1")}},
        {"market, answer lost: may be another party's",
         false,
         false,
         {},
         {{601, false, "EURUSD", Buy, 0.1}},
         {QStringLiteral("position #601 (EURUSD Buy 0.1 at 1.25)"), cRWAskedOrder},
         true},
        {"market, answer lost, another volume", false, false, {}, {{601, false, "EURUSD", Buy, 0.05}}, {}},
        {"market, held before", false, true, {{601, false, "EURUSD", Buy, 0.1}}, {}, {}},
        {"market, another symbol or side",
         false,
         true,
         {},
         {{601, false, "GBPUSD", Buy, 0.1}, {602, false, "EURUSD", Sell, 0.1}},
         {}},
        {"market, a fill of another window's new order", false, true, {}, {{601, false, "EURUSD", Buy, 0.1, 77}}, {}},
        {"market, answered, two could be its own",
         false,
         true,
         {},
         {{601, false, "EURUSD", Buy, 0.1}, {602, false, "EURUSD", Buy, 0.1}},
         {QStringLiteral("#601"), QStringLiteral("#602")}},
        {"pending, answered, half filled at once",
         true,
         true,
         {},
         {{77, true, "EURUSD", Buy, 0.05}, {601, false, "EURUSD", Buy, 0.05, 77}},
         {cMOFOrderPlacedSuccessfully, QStringLiteral("Volume filled: 0.05 of 0.1")}},
        {"pending, answer lost, half filled at once",
         true,
         false,
         {},
         {{77, true, "EURUSD", Buy, 0.05}, {601, false, "EURUSD", Buy, 0.05, 77}},
         {QStringLiteral("order #77")},
         true},
        {"pending, filled whole at once", true, true, {}, {{601, false, "EURUSD", Buy, 0.1, 77}}, {Opened}},
        {"pending, half filled, its order not listed yet", true, true, {}, {{601, false, "EURUSD", Buy, 0.05, 77}}, {}},
        {"pending, a fill of an order held before",
         true,
         true,
         {{70, true, "EURUSD", Buy, 0.1}},
         {{601, false, "EURUSD", Buy, 0.1, 70}},
         {}},
        {"pending, a market position", true, true, {}, {{601, false, "EURUSD", Buy, 0.1}}, {}},
        // Held on the server: only everything it fixed is its own; another volume may be.
        {"market, held, everything it fixed", false, false, {}, {{601, false, "EURUSD", Buy, 0.1}}, {Opened}, false, true},
        {"market, held, another volume",
         false,
         false,
         {},
         {{601, false, "EURUSD", Buy, 0.05}},
         {},
         false,
         true,
         {QStringLiteral("position #601 (EURUSD Buy 0.05 at 1.25)"), cRWAskedOrder}},
        {"market, held, another symbol", false, false, {}, {{601, false, "GBPUSD", Buy, 0.05}}, {}, false, true, {}},
        {"pending, held, its order at another volume",
         true,
         false,
         {},
         {{77, true, "EURUSD", Buy, 0.2}},
         {},
         false,
         true,
         {QStringLiteral("order #77")}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Trader->Positions->Clear();
        Trader->EditPendingOrders().Clear();
        for (const TRecord& R : Case.Before)
            Add(R);
        TOwnOrderMatch Own;
        Own.Take(Trader, Euro, Buy, 0.1);
        for (const TRecord& R : Case.After)
            Add(R);
        // What appears after the send is never learned as held before.
        Own.Observe(Trader);
        const QString Notice = Own.Outcome(Trader, Case.Pending, Case.Answered, cRWAskedOrder, Case.Held);
        if (Case.Holds.isEmpty()) {
            EXPECT_TRUE(Notice.isEmpty()) << Notice.toStdString();
            if (Case.Held) {
                const QString MayBe = Own.MayBe(Trader, Case.Pending, cRWAskedOrder);
                EXPECT_EQ(MayBe.isEmpty(), Case.MayBe.isEmpty()) << MayBe.toStdString();
                for (const QString& Part : Case.MayBe)
                    EXPECT_TRUE(MayBe.contains(Part)) << MayBe.toStdString() << " lacks " << Part.toStdString();
                EXPECT_FALSE(MayBe.contains(cRWAnswerLost)) << MayBe.toStdString();
            }
            continue;
        }
        for (const QString& Part : Case.Holds)
            EXPECT_TRUE(Notice.contains(Part)) << Notice.toStdString() << " lacks " << Part.toStdString();
        EXPECT_EQ(Notice.contains(cRWAnswerLost), Case.Lost) << Notice.toStdString();
        // Where it cannot tell, it does not say it opened or placed anything.
        if (Notice.contains(QLatin1String("may be"))) {
            EXPECT_FALSE(Notice.contains(Opened) || Notice.contains(cMOFOrderPlacedSuccessfully))
                << Notice.toStdString();
        }
    }
}

} // namespace
