// Every trading window ends with its own notice whatever the server plays within what it may do:
// one table of windows (New order market, own price, pending and in money; New pending order of each
// kind; Buy option; Close in full and in part, at the market and at a typed price; Modify position;
// Modify order; Delete order, also when the order was filled as the deletion came) against one set
// of the demo peer's plays (the records of a listing last first, the listing ahead of the request's
// result or behind it, a late result, a close's positions before its result, quote times ahead of
// or behind the trade clock, the server's time ahead of it or behind it or never sent, a result
// that comes after the link gave up reading while the listing came at once), under local and under
// server paging; and plays that drop the link after the peer carried the request out, before its
// result or after it and before its listing, or that answer the account's listing (asked for under
// server paging before a new order goes) as it stood before another party's position, pushed
// first; that answer "Query processing" and give the result later; that fill a market order in
// half or a pending order half at once; that drop the link on a market order without carrying
// it out while another party opens its twin; that carry out a close in part (the close rows); or
// that refuse the first login after the link dropped (a market order held across it: its notice
// stays its own, the login dialog tells the refusal and the console stays offline until the next
// login). Each row checks that the window closed within a few seconds (after the reconnect and its
// reload where the link dropped), that the notices it showed are exactly its own, told at the price
// the peer applied (and, when the result never came in time, with the word that the server's answer
// was lost), and that it sent one request, pressed again where it was live after its first notice.
// The plays that hold requests ("Query processing", its deferred result later, before the 176 or
// refused in it; the link lost after the 176 and the request carried out after the reload; a
// sign-out while held; the same code held first for another account, the row's own sent beside it
// at the gate by the manager's "Yes" and the two told last first, or the other's window cancelled and
// the first or the second of the two refused; a 43 that tells the contrary of what the peer did; a held
// close whose position another party closes first; every 43 to the manager's sessions, the link
// lost after the 176) also run the
// deposit, withdrawal and credit windows, the account and closed-trade editors and the copy
// trading: every window is pressed again while held, and one request per intended order, deposit
// or change is asserted from the peer's log, the last notice against what the peer applied.
//
// One session of the demo peer serves every row of a play; each row makes the position or order it
// acts on, so the rows do not depend on one another. The rows of a group that trades in money get a
// session of their own.

#include "WaitsSession_fixture.h"
#include "WindowClicks.h"

#include "admin/ChangeOperation.h"
#include "admin/DepositOperations.h"
#include "admin/NewAccount.h"
#include "connections/Connections.h"
#include "main/parts/MainAutoTrading.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainMenus.h"
#include "trading/copytrading/AccountAutoTradingThread.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_RequestExchange.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/Connections.h"
#include "main/pages/PositionsPane.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainStatusBar.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/windowparts/ChangeStops.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/DeleteOrderMessage.h"
#include "trading/windows/DialogTexts.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/clBuyOption.h"
#include "windows/HeldRequests.h"
#include "windows/RequestWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class TradingPlaysTest;

// What a row acts on and what the account held at the send, read from the peer.
struct TRowObject {
    int ID = -1; // the position or order the window is opened for
    QString Symbol;
    double Typed = 0; // the price or volume the manager typed (0: none)
    int Precision = 2; // the decimals of the window's volume input
    QSet<int> Positions, Orders, Options;
};

struct TPlayRow {
    const char* Name;
    int Code;
    // What another party opens for the account when the peer answers its listing stale: the
    // symbol the window trades, this side and volume (a twin of the window's own order).
    int TwinType = 105;
    double TwinVolume = 0.1;
    // The account's group trades in money.
    bool Money = false;
    // Makes what the window acts on (none for a window that opens something new) and shows the
    // window ready to send; none when it did not open.
    std::function<QWidget*(TradingPlaysTest&, TRowObject&)> Open;
    std::function<QWidget*(QWidget*)> Button;
    std::function<bool()> IsOpen;
    // The notice the window ends with (one of these; an empty text: it ends without one), told from
    // what the peer applied, with the checks of what the peer applied.
    std::function<QStringList(TradingPlaysTest&, const TRowObject&)> Notice;
    // The peer's request log does not see the request: a script of the test served it.
    bool Scripted = false;
    // A money or record window: it joins only the plays that hold requests, and after its outcome
    // it may stay open for the next operation (StaysOpen), live again.
    bool HeldOnly = false;
    bool StaysOpen = false;
    // The copy trading: no window; Run plays the whole row.
    std::function<void(TradingPlaysTest&)> Run;
};

class TradingPlaysTest : public WaitsSessionTest {
public:
    const TDemoSymbol Symbol(const QString& Name) {
        return Peer->WithData([&](TDemoDataSet& D) { return *D.FindSymbol(Name); });
    }
    static QString Price(double Value, int Digits) { return QLocale().toString(Value, 'f', Digits); }

    // A position of the account made at the peer, opened a day ago (the console's clock is the test's),
    // and listed to the console.
    int OwnPosition(const QString& Name, int Type, double Volume) {
        const int ID = Peer->WithData([&](TDemoDataSet& D) {
            const TDemoSymbol& S = *D.FindSymbol(Name);
            TDemoPosition P;
            P.Symbol = S.Name;
            P.Type = Type;
            P.Volume = Volume;
            P.OpenPrice = Type == 105 ? S.Ask : S.Bid;
            P.OpenDate = D.StartTime() - 1;
            P.OpenContractSize = S.ContractSize;
            return D.AddPosition(*D.FindAccount(AccountID), P).ID;
        });
        PushPositions(AccountID);
        EXPECT_TRUE(PumpUntil([&] { return Account()->Positions->ByID(ID) != nullptr; }));
        return ID;
    }
    // A buy limit of the account, far below the market, made at the peer and listed to the console.
    int OwnOrder(const QString& Name) {
        const int ID = Peer->WithData([&](TDemoDataSet& D) {
            const TDemoSymbol& S = *D.FindSymbol(Name);
            TDemoOrder O;
            O.Symbol = S.Name;
            O.Kind = 100;
            O.Volume = 0.4;
            O.Price = S.Ask - 300 * std::pow(10.0, -S.Digits);
            O.OpenDate = D.StartTime() - 1;
            return D.AddOrder(*D.FindAccount(AccountID), O).ID;
        });
        PushOrders(AccountID);
        EXPECT_TRUE(PumpUntil([&] { return Account()->PendingOrders->ByID(ID) != nullptr; }));
        return ID;
    }
    // The account at the peer: what it holds now.
    TDemoAccount Held() {
        return Peer->WithData([this](TDemoDataSet& D) { return *D.FindAccount(AccountID); });
    }
    void Snapshot(TRowObject& O) {
        const TDemoAccount A = Held();
        for (const TDemoPosition& P : A.Positions)
            O.Positions.insert(P.ID);
        for (const TDemoOrder& X : A.Orders)
            O.Orders.insert(X.ID);
        for (const TDemoOptionPosition& X : A.OptionPositions)
            O.Options.insert(X.ID);
    }
    // The one position, order or option position the account holds now and did not at the send.
    template <class T> static const T* New(const std::vector<T>& Now, const QSet<int>& Before) {
        const T* Found = nullptr;
        int Count = 0;
        for (const T& X : Now)
            if (!Before.contains(X.ID)) {
                Found = &X;
                ++Count;
            }
        EXPECT_EQ(Count, 1) << "new records at the peer";
        return Count == 1 ? Found : nullptr;
    }

    // The last quotes asked again, so the symbols' quote times are those the peer's clock gives now.
    void FreshQuotes() {
        bool Answered = false;
        Main->Session().Server()->GetLastQuotes([Inner = Main->Session().AnswerHandler(), &Answered](
                                                    TBaseMessage* R, TBaseMessage* A, TRequestResult Result) {
            Inner(R, A, Result);
            Answered = true;
        });
        const double Expected = NowAsDateTime() + Play.QuoteClockOffsetS / 86400.0;
        EXPECT_TRUE(PumpUntil([&] {
            const Structure::TSymbols* All = Main->Session().Data->Symbols();
            for (int S = 0; S < All->Count(); ++S)
                if (std::fabs(All->At(S)->Time() - Expected) > 3.0 / 86400)
                    return false;
            return Answered;
        })) << "the quotes did not come on the peer's quote clock";
    }

    // The rows against the play set in Play (those Only takes, where set).
    void RunPlay();
    std::function<bool(const TPlayRow&)> Only;
    // The first login after the link dropped, the console's own after its reconnect, is refused
    // (Play.RefuseRelogin): the login dialog tells it and the console stays offline.
    void ExpectReloginRefused(qsizetype From);
    // What the test does while a window's request is in the server's hands (after its 176): press
    // the window's button again (every play that holds), and also sign out and in again, or first
    // send the same from the window for another account and cancel that window, or send the same
    // code for another account from the row's partner window (BesideRows) and keep it held while
    // the row's own waits at the gate and the manager sends it beside ("Yes").
    enum TWhileHeld { whPressAgain, whSignOut, whOtherAccountFirst, whCancel, whOtherAccountBeside };
    TWhileHeld WhileHeld = whPressAgain;
    // whOtherAccountBeside: the window of another kind, sending the same code, each row is played
    // beside (two windows of one kind are never open at once).
    std::map<std::string, std::string> BesideRows;
    // A play too long for one test runs its trading windows and its other rows (the money windows,
    // the record editors, the copy trading) as two.
    enum TRowSet { rsAll, rsTradingWindows, rsHeldOnly };
    TRowSet RowSet = rsAll;
    // The play answers the row's request "Query processing".
    // Whether the peer takes requests of the code into its hands, and whether the console learns it
    // (the 176 may go with the link).
    bool TakesIntoItsHands(int Code) const {
        return Play.QueryProcessingCodes.count(Code) > 0 ||
               (Play.QueryProcessing && (Code == 1066 || Code == 1067 || Code == 1039 || Code == 1125 ||
                                         Code == 2008 || Code == 2009 || Code == 2060));
    }
    bool Holds(int Code) const { return TakesIntoItsHands(Code) && !Play.QueryProcessingLost; }
    // The 176 lost with the link: the request carried out later, its 43 to the manager's new session.
    bool LostWithTheLink(int Code) const { return TakesIntoItsHands(Code) && Play.QueryProcessingLost && !RowScripted; }
    bool HoldsAny() const { return Play.QueryProcessing || !Play.QueryProcessingCodes.empty(); }
    // How long the peer holds a request of the code before it deals with it.
    int HeldMs(int Code) const {
        const auto It = Play.QueryProcessingCodes.find(Code);
        return It != Play.QueryProcessingCodes.end() ? It->second : Play.QueryProcessingMs;
    }
    // The play refuses every request it holds (of every account, or of the other account only).
    bool RefusedInTheResult() const { return Play.DeferredRefusal != 0 && Play.DeferredRefusalAccount == 0; }
    // The play refuses the row's own request in its 43 (OtherFirst: the other account's request was
    // taken into the server's hands first), and the other account's.
    bool OwnRefused(bool OtherFirst) const {
        return RefusedInTheResult() || (Play.DeferredRefusedNth != 0 && Play.DeferredRefusedNth == (OtherFirst ? 2 : 1));
    }
    bool OtherRefused() const {
        return (Play.DeferredRefusal != 0 && Play.DeferredRefusalAccount != 0) || Play.DeferredRefusedNth == 1;
    }
    // The refusal the play tells the row's own request.
    TRequestResult RefusalTold() const {
        return WireToResultCode(Play.DeferredRefusal != 0 ? Play.DeferredRefusal : Play.DeferredRefusedNthResult);
    }
    // The 43 of the row's request tells the contrary of what the peer did: a refusal of what it carried
    // out, or a success of what it did not.
    bool BeliedRefusal() const {
        return ((Play.ContraryDeferredResult != 0 && Play.ContraryDeferredResult != TDemoPeer::cSuccess) ||
                ToldAnothersRefusal) &&
               Holds(RowCode) && !RowScripted;
    }
    // The row's window may have been told another request's refusal (told again late) for its own,
    // carried out: it too learns its outcome from the listing.
    bool ToldAnothersRefusal = false;
    bool BeliedSuccess() const {
        return Play.ContraryDeferredResult == TDemoPeer::cSuccess && Holds(RowCode) && !RowScripted;
    }
    // The record's last entry of the code for the account (none: it has none).
    static const THeldRequest* LastEntry(int Code, int TraderID) {
        const THeldRequest* Last = nullptr;
        for (quint64 ID = 1; ID < 5000; ++ID)
            if (const THeldRequest* E = THeldRequests::Instance().Find(ID); E && E->RequestCode == Code && E->TraderID == TraderID)
                Last = E;
        return Last;
    }
    // What the account holds at the peer, as a text: what a request carried out changes.
    QString Fingerprint() {
        const TDemoAccount A = Held();
        QStringList Out;
        for (const TDemoPosition& P : A.Positions)
            Out << QStringLiteral("p%1 %2 %3").arg(P.ID).arg(P.Volume).arg(P.TP);
        for (const TDemoOrder& O : A.Orders)
            Out << QStringLiteral("o%1 %2 %3").arg(O.ID).arg(O.Volume).arg(O.Price);
        for (const TDemoOptionPosition& O : A.OptionPositions)
            Out << QStringLiteral("x%1").arg(O.ID);
        for (const TDemoDeposit& D : A.Deposits)
            Out << QStringLiteral("d%1 %2").arg(D.ID).arg(D.Amount);
        for (const TDemoDeal& D : A.Deals)
            Out << QStringLiteral("c%1").arg(D.ID);
        Out << A.Country;
        return Out.join(u';');
    }
    // Signs out, and in again as the same manager to the same server; false when the new login did
    // not load whole.
    bool SignOutAndIn();
    // Another account the console holds, trading as the session's account does (in lots or in
    // money), for the plays of two accounts.
    int OtherAccount();
    // Above 0: the link reads a trading request's result this long only (the play's result comes
    // later).
    int ReadTimeoutMs = 0;
    // The request code of the row running.
    int RowCode = 0;
    // The row is served by its own script: the peer holds nothing of it.
    bool RowScripted = false;
    // The row is a money window or a record editor.
    bool RowHeldOnly = false;
    // The play ends the link while the window waits: the window tells its outcome after the
    // reconnect's reload, its notice that the link went first.
    bool LinkDrops() const {
        return ReadTimeoutMs > 0 || Play.DropBeforeResult || Play.DropBeforeListing || TwinRow() ||
               (Play.DropAfterQueryProcessingMs > 0 && Holds(RowCode)) || LostWithTheLink(RowCode);
    }
    // The play drops the link on the row's market order and opens another party's twin instead.
    bool TwinRow() const { return Play.TwinWhileDown && RowCode == 1066; }
    // Whether the window's last notice says that the server's answer was lost: it must (the result
    // never came), must not (it came), or may (the listing may have come before the result).
    enum TLostWord { lwMay, lwMust, lwMustNot };
    TLostWord LostWord() const {
        // Told a refusal, the window learns its outcome from the listing alone.
        if (BeliedRefusal())
            return lwMust;
        // The 176 came; its deferred result went with the link: told from the reload's listing.
        if (Play.DropAfterQueryProcessingMs > 0 && Holds(RowCode))
            return lwMay;
        // A money window or record editor tells its success from its listing as the server's own.
        if (LostWithTheLink(RowCode) && RowHeldOnly)
            return lwMay;
        if (Play.DropBeforeListing)
            return lwMustNot;
        if (Play.DropBeforeResult || TwinRow() || LostWithTheLink(RowCode) ||
            (ReadTimeoutMs > 0 && Play.Listing != TDemoPlay::lsFirst))
            return lwMust;
        return ReadTimeoutMs > 0 ? lwMay : lwMustNot;
    }

    // What a window that makes something new tells of the record the peer made (Listed: the
    // console's description of it): its own notice where its answer came; where the answer was
    // lost it cannot tell its own record from another party's twin, and names the record that may
    // be its outcome.
    QStringList NewRecord(const QString& Own, const QString& Listed, const QString& Asked) const {
        const QString MayBe = MayBeOutcome({Listed}, Asked, false);
        switch (LostWord()) {
        case lwMust:
            return {MayBe};
        case lwMay:
            return {Own, MayBe};
        default:
            return {Own};
        }
    }
    QString ListedPosition(int ID) {
        const Structure::TPosition* P = Account() ? Account()->Positions->ByID(ID) : nullptr;
        return P ? ListedRecordText(*P) : QStringLiteral("(position %1 not listed)").arg(ID);
    }
    QString ListedOrder(int ID) {
        const Structure::TPendingOrder* O = Account() ? Account()->PendingOrders->ByID(ID) : nullptr;
        return O ? ListedRecordText(*O) : QStringLiteral("(order %1 not listed)").arg(ID);
    }
    QString ListedOption(int ID) {
        if (Account() && Account()->OptionPositions.IsMade()) {
            const auto& Listed = *Account()->OptionPositions;
            for (int I = 0; I < Listed.Length(); ++I)
                if (Listed.GetItem(I)->ID == ID)
                    return ListedRecordText(*Listed.GetItem(I));
        }
        return QStringLiteral("(option %1 not listed)").arg(ID);
    }
    // Where the peer filled another volume than Asked (0: an amount of money, not compared), the
    // notice tells it.
    static QString VolumeNote(double Filled, double Asked) {
        if (Asked <= 0 || std::fabs(Filled - Asked) < 1e-9)
            return QString();
        return QStringLiteral(". ") +
               NewOrderChecks::FormatS(cMOFVolumeFilled, {FormatGeneral(Filled), FormatGeneral(Asked)});
    }
    // A pending order the peer placed: what it filled of it at once is told against the whole.
    static QString PlacedNote(const TDemoAccount& A, const TDemoOrder& Placed) {
        double Filled = 0;
        for (const TDemoPosition& P : A.Positions)
            if (P.OrderID == Placed.ID)
                Filled += P.Volume;
        return Filled > 0 ? VolumeNote(Filled, Filled + Placed.Volume) : QString();
    }

    void RunCopyTrading();
    // The row's request, refused (or carried out) by its 43, then a second of its kind for the same
    // account; the first's 43 told once more after the second's 176 (Play.DeferredAgainAfterNextMs).
    void RunToldAgainRow(const TPlayRow& Row, bool FirstRefused);

protected:
    void RunRow(const TPlayRow& Row);
    void RunRowBeside(const TPlayRow& Row, const TPlayRow& Other);
};

// A window's end: the failures it must not tell.
const QString& Failed(int I) {
    static const QString Texts[] = {cTradeOutcomeUnknown, cNoAnswerFromServer, cLinkLostDuringWait};
    return Texts[I];
}

std::vector<TPlayRow> PlayRows() {
    using T = TradingPlaysTest;
    std::vector<TPlayRow> Rows;
    auto NewOrderOpen = [] { return NewOrder::Instance() && NewOrder::Instance()->isVisible(); };
    auto NewOrderButton = [](QWidget* W) -> QWidget* { return static_cast<TNewOrderForm*>(W)->OpenOrderBtn; };
    // New order: the side, the kind of order, a volume (an amount in money) and the price typed
    // (points from the proposed one; own price and pending only).
    auto NewOrderRow = [&](const char* Name, TOperationTradeType Side, NewOrderChecks::TNewOrderType Kind,
                           const char* Volume, int PricePoints, bool Money) {
        TPlayRow R;
        R.Name = Name;
        R.Code = Kind == NewOrderChecks::otPendingOrder ? 1067 : 1066;
        R.Money = Money;
        R.TwinType = Side == otBuy ? 105 : 104;
        R.TwinVolume = Money ? 0.1 : QString::fromLatin1(Volume).toDouble();
        const double AskedLots = Money ? 0 : R.TwinVolume;
        R.Open = [=](T& F, TRowObject& O) -> QWidget* {
            F.Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
            TNewOrderForm* W = NewOrder::Instance();
            if (!W)
                return nullptr;
            W->SetOperationTrade(Side);
            W->SetOrderType(Kind);
            W->VolumeOrder->SetText(QLatin1String(Volume));
            O.Symbol = W->SymbolName();
            if (Kind != NewOrderChecks::otPosition) {
                const int Digits = F.Symbol(O.Symbol).Digits;
                O.Typed = QLocale().toDouble(W->PriceOrder->Text()) + PricePoints * std::pow(10.0, -Digits);
                W->PriceOrder->SetText(T::Price(O.Typed, Digits));
            }
            return F.WaitEnabled(W->OpenOrderBtn) ? W : nullptr;
        };
        R.Button = NewOrderButton;
        R.IsOpen = NewOrderOpen;
        R.Notice = [=](T& F, const TRowObject& O) -> QStringList {
            const TDemoAccount A = F.Held();
            if (Kind == NewOrderChecks::otPendingOrder) {
                const TDemoOrder* Placed = T::New(A.Orders, O.Orders);
                if (!Placed)
                    return {QStringLiteral("(no order placed)")};
                EXPECT_DOUBLE_EQ(Placed->Price, O.Typed);
                return F.NewRecord(cMOFOrderPlacedSuccessfully + T::PlacedNote(A, *Placed),
                                   F.ListedOrder(Placed->ID), cRWAskedOrder);
            }
            const TDemoPosition* Opened = nullptr;
            for (const TDemoPosition& P : A.Positions)
                if (!O.Positions.contains(P.ID) && P.OrderID <= 0) {
                    EXPECT_FALSE(Opened) << "two new positions at the peer";
                    Opened = &P;
                }
            if (!Opened)
                return {QStringLiteral("(no position opened)")};
            EXPECT_EQ(Opened->Type, Side == otBuy ? 105 : 104);
            // (Another party's twin opens at the market.)
            if (Kind == NewOrderChecks::otPositionByPrice && !F.TwinRow()) {
                EXPECT_DOUBLE_EQ(Opened->OpenPrice, O.Typed) << "not at the manager's price";
            }
            return F.NewRecord(
                NewOrderChecks::FormatS(cMOFPositionOpenedByPrice, {FormatGeneral(Opened->OpenPrice)}) +
                    T::VolumeNote(Opened->Volume, AskedLots),
                F.ListedPosition(Opened->ID), cRWAskedOrder);
        };
        Rows.push_back(R);
    };
    NewOrderRow("new-order-market-buy", otBuy, NewOrderChecks::otPosition, "0.10", 0, false);
    NewOrderRow("new-order-market-sell", otSell, NewOrderChecks::otPosition, "0.20", 0, false);
    NewOrderRow("new-order-own-price", otBuy, NewOrderChecks::otPositionByPrice, "0.30", -2, false);
    NewOrderRow("new-order-pending-limit", otBuy, NewOrderChecks::otPendingOrder, "0.40", -20, false);
    NewOrderRow("new-order-in-money", otBuy, NewOrderChecks::otPosition, "2000", 0, true);

    // New pending order, each kind on its tab, at the price it proposes.
    for (int Tab = 0; Tab < 4; ++Tab) {
        static const char* Names[] = {"new-pending-order-0", "new-pending-order-1", "new-pending-order-2",
                                      "new-pending-order-3"};
        TPlayRow R;
        R.Name = Names[Tab];
        R.Code = 1067;
        R.Open = [Tab](T& F, TRowObject& O) -> QWidget* {
            F.Main->Menus->ANewPendingOrder->trigger();
            TNewPendingOrderForm* W = NewPendingOrderForm;
            if (!W)
                return nullptr;
            W->TypeTab->setCurrentIndex(Tab);
            if (!F.WaitEnabled(W->SetButton))
                return nullptr;
            O.Symbol = W->SymbolName();
            O.Typed = W->OpenPriceSEdt->value();
            return W;
        };
        R.Button = [](QWidget* W) -> QWidget* { return static_cast<TNewPendingOrderForm*>(W)->SetButton; };
        R.IsOpen = [] { return !NewPendingOrderForm.isNull() && NewPendingOrderForm->isVisible(); };
        R.Notice = [](T& F, const TRowObject& O) -> QStringList {
            const TDemoAccount A = F.Held();
            const TDemoOrder* Placed = T::New(A.Orders, O.Orders);
            if (!Placed)
                return {QStringLiteral("(no order placed)")};
            EXPECT_EQ(Placed->Symbol, O.Symbol);
            EXPECT_NEAR(Placed->Price, O.Typed, 1e-9);
            return F.NewRecord(cMOFOrderPlacedSuccessfully + T::PlacedNote(A, *Placed), F.ListedOrder(Placed->ID),
                               cRWAskedOrder);
        };
        Rows.push_back(R);
    }

    {
        // Buy option: it closes when its account's option positions list the new one, without a
        // notice of its own.
        TPlayRow R;
        R.Name = "buy-option";
        R.Code = 2060;
        R.Open = [](T& F, TRowObject&) -> QWidget* {
            TradeAroundTheClock();
            F.Pane().BuyOptionItem->trigger();
            TBuyOptionFrm* W = BuyOptionFrm;
            return W && F.WaitEnabled(W->HighBtn) ? W : nullptr;
        };
        R.Button = [](QWidget* W) -> QWidget* { return static_cast<TBuyOptionFrm*>(W)->HighBtn; };
        R.IsOpen = [] { return !BuyOptionFrm.isNull() && BuyOptionFrm->isVisible(); };
        R.Notice = [](T& F, const TRowObject& O) -> QStringList {
            const TDemoAccount A = F.Held();
            const TDemoOptionPosition* Bought = T::New(A.OptionPositions, O.Options);
            if (!Bought)
                return {QStringLiteral("(no option bought)")};
            EXPECT_TRUE(F.PumpUntil([&] {
                const auto& Listed = *F.Account()->OptionPositions;
                for (int I = 0; I < Listed.Length(); ++I)
                    if (Listed.GetItem(I)->ID == Bought->ID)
                        return true;
                return false;
            })) << "the console does not list the option bought";
            // Told only when the window learnt of it after its wait ended (else the listing closes
            // it without a notice of its own).
            QStringList Told = F.NewRecord(cBOOptionBought, F.ListedOption(Bought->ID), cRWAskedOption);
            if (F.LostWord() != T::lwMust)
                Told << QString();
            return Told;
        };
        Rows.push_back(R);
    }

    // Close: a sell position of its own, in full or 0.5 of it, at the market or at a price typed
    // three points above the ask it closes at.
    auto CloseRow = [&](const char* Name, bool Part, bool AtPrice) {
        TPlayRow R;
        R.Name = Name;
        R.Code = 1039;
        R.Open = [=](T& F, TRowObject& O) -> QWidget* {
            O.Symbol = QStringLiteral("GBPUSD");
            O.ID = F.OwnPosition(O.Symbol, 104, 2);
            F.Pane().Openers.CloseOrder(F.AccountID, O.ID, false);
            TClosePositionFrm* W = ClosePositionFrm;
            if (!W)
                return nullptr;
            O.Precision = W->Precision();
            if (Part) {
                ClickThroughWindow(W->PartCloseRb);
                W->VolumeOrder->setEditText(QLocale().toString(0.5, 'f', 2));
            }
            if (AtPrice) {
                const TDemoSymbol S = F.Symbol(O.Symbol);
                QTest::mouseClick(W->CloseByPriceCheck, Qt::LeftButton);
                O.Typed = std::round((S.Ask + 3 * std::pow(10.0, -S.Digits)) * std::pow(10.0, S.Digits)) /
                          std::pow(10.0, S.Digits);
                W->PriceOrder->setValue(O.Typed);
            }
            return F.WaitEnabled(W->ClosePositionBtn) ? W : nullptr;
        };
        R.Button = [](QWidget* W) -> QWidget* {
            return static_cast<TClosePositionFrm*>(W)->ClosePositionBtn;
        };
        R.IsOpen = [] { return !ClosePositionFrm.isNull() && ClosePositionFrm->isVisible(); };
        R.Notice = [=](T& F, const TRowObject& O) -> QStringList {
            const TDemoAccount A = F.Held();
            const TDemoDeal* Deal = nullptr;
            for (const TDemoDeal& D : A.Deals)
                if (D.ClosedPositionID == O.ID)
                    Deal = &D;
            if (!Deal)
                return {QStringLiteral("(the peer closed nothing)")};
            if (F.Play.ClosedFirstByAnother) {
                // Closed whole by another party first; the window tells the position closed, by its
                // listing, never its own close at a price.
                EXPECT_NEAR(Deal->Volume, 2, 1e-9);
                EXPECT_EQ(F.Peer->ClosedByAnother().back(), O.ID);
                return {Part ? NewOrderChecks::FormatS(cMCPPositionNotFound, {QStringLiteral("#") + QString::number(O.ID)})
                             : cMCFullClosePositionDone};
            }
            const double Asked = Part ? 0.5 : 2;
            const double Share = F.Play.PartClose;
            EXPECT_NEAR(Deal->Volume,
                        Share > 0 && Share < 1 ? std::floor(Asked * Share * 100 + 1e-6) / 100 : Asked, 1e-9);
            if (AtPrice) {
                EXPECT_DOUBLE_EQ(Deal->ClosePrice, O.Typed) << "not at the manager's price";
            }
            // What the account holds after the close tells it, whatever was asked.
            QString Remain;
            for (const TDemoPosition& P : A.Positions)
                if (P.ID == O.ID) {
                    // As the window's volume input writes it (in full where its decimals would round it).
                    const QString Fixed = QLocale().toString(P.Volume, 'f', O.Precision);
                    Remain =
                        QStringLiteral(". ") + cMCPRemain + QStringLiteral(": ") +
                        (std::fabs(QLocale().toDouble(Fixed) - P.Volume) < 1e-9 ? Fixed
                                                                                : FormatGeneral(P.Volume));
                }
            const bool Left = !Remain.isEmpty();
            const QString AtPrice =
                NewOrderChecks::FormatS(Left ? cMCPartClosePositionMessage : cMCFullClosePositionMessage,
                                        {FormatFixed(Deal->ClosePrice, F.Symbol(O.Symbol).Digits)}) +
                Remain;
            // Its close result lost with the link (or with a sign-out while the server held it): told
            // from the account's positions, without a price.
            if (F.LinkDrops() || (F.WhileHeld == T::whSignOut && F.Holds(1039)) || F.BeliedRefusal())
                return {AtPrice, Left ? cMCPartClosePositionDone + Remain : cMCFullClosePositionDone};
            return {AtPrice};
        };
        Rows.push_back(R);
    };
    CloseRow("close-full-market", false, false);
    CloseRow("close-full-price", false, true);
    CloseRow("close-part-market", true, false);
    CloseRow("close-part-price", true, true);

    {
        // Modify position: a position of its own, its volume raised by a half.
        TPlayRow R;
        R.Name = "modify-position";
        R.Code = 1125;
        R.Open = [](T& F, TRowObject& O) -> QWidget* {
            O.ID = F.OwnPosition(QStringLiteral("EURUSD"), 105, 1);
            F.Pane().Openers.ChangePositionOrOrder(F.AccountID, O.ID, false);
            TNewChangePositionForm* W = NewChangePositionForm;
            if (!W)
                return nullptr;
            O.Typed = 1.5;
            W->VolumeCmbBox->SetText(QLocale().toString(O.Typed, 'f', 2));
            return F.WaitEnabled(W->ChangePositionBtn) ? W : nullptr;
        };
        R.Button = [](QWidget* W) -> QWidget* {
            return static_cast<TNewChangePositionForm*>(W)->ChangePositionBtn;
        };
        R.IsOpen = [] { return !NewChangePositionForm.isNull() && NewChangePositionForm->isVisible(); };
        R.Notice = [](T& F, const TRowObject& O) -> QStringList {
            const TDemoAccount A = F.Held();
            for (const TDemoPosition& P : A.Positions)
                if (P.ID == O.ID) {
                    EXPECT_DOUBLE_EQ(P.Volume, O.Typed);
                }
            return {cMCPPositionChangedSuccsess};
        };
        Rows.push_back(R);
    }
    {
        // Modify order: an order of its own, its price ten points lower.
        TPlayRow R;
        R.Name = "modify-order";
        R.Code = 2008;
        R.Open = [](T& F, TRowObject& O) -> QWidget* {
            O.Symbol = QStringLiteral("EURUSD");
            O.ID = F.OwnOrder(O.Symbol);
            const TDemoSymbol S = F.Symbol(O.Symbol);
            const double Was = F.Account()->PendingOrders->ByID(O.ID)->OpenPrice;
            F.Pane().Openers.ChangePositionOrOrder(F.AccountID, O.ID, true);
            TChangePendingOrderForm* W = ChangePendingOrderForm;
            if (!W)
                return nullptr;
            O.Typed = std::round((Was - 10 * std::pow(10.0, -S.Digits)) * std::pow(10.0, S.Digits)) /
                      std::pow(10.0, S.Digits);
            W->PriceOrder->SetText(T::Price(O.Typed, S.Digits));
            return F.WaitEnabled(W->ChangeOrderBtn) ? W : nullptr;
        };
        R.Button = [](QWidget* W) -> QWidget* {
            return static_cast<TChangePendingOrderForm*>(W)->ChangeOrderBtn;
        };
        R.IsOpen = [] { return !ChangePendingOrderForm.isNull() && ChangePendingOrderForm->isVisible(); };
        R.Notice = [](T& F, const TRowObject& O) -> QStringList {
            const TDemoAccount A = F.Held();
            for (const TDemoOrder& X : A.Orders)
                if (X.ID == O.ID) {
                    EXPECT_DOUBLE_EQ(X.Price, O.Typed);
                }
            return {cMPFOrderChangedSuccessfully};
        };
        Rows.push_back(R);
    }
    auto DeleteRow = [&](const char* Name, bool FilledMeanwhile) {
        TPlayRow R;
        R.Name = Name;
        R.Code = 2009;
        R.Scripted = FilledMeanwhile;
        R.Open = [=](T& F, TRowObject& O) -> QWidget* {
            O.Symbol = QStringLiteral("EURUSD");
            O.ID = F.OwnOrder(O.Symbol);
            if (FilledMeanwhile) {
                // The order is filled as its deletion comes: the server answers the deletion with
                // success, and lists the orders without it before the positions with its fill, the
                // two against the answer as the play has them.
                const int Account = F.AccountID;
                TDemoPeer* Peer = F.Peer.get();
                F.Peer->Server().SetScript(
                    2009, [Peer, Account](TPeerSession& Session, const TBaseMessage& R) {
                        const int OrderID = R.ListParameters.value(1).Value.toInt();
                        const auto [Orders, Positions] = Peer->WithData([&](TDemoDataSet& D) {
                            TDemoAccount& A = *D.FindAccount(Account);
                            for (const TDemoOrder& X : A.Orders)
                                if (X.ID == OrderID) {
                                    TDemoPosition P;
                                    P.Symbol = X.Symbol;
                                    P.Type = 105;
                                    P.Volume = X.Volume;
                                    P.OpenPrice = X.Price;
                                    P.OpenDate = NowAsDateTime();
                                    P.OrderID = X.ID;
                                    P.OpenContractSize = D.FindSymbol(X.Symbol)->ContractSize;
                                    D.RemoveOrder(A, OrderID);
                                    D.AddPosition(A, P);
                                    break;
                                }
                            return std::pair{D.AccountOrders(A), D.AccountPositions(A)};
                        });
                        TPeerReply Reply;
                        Reply.Pushes << Session.BlockFrame(Orders.Code, Orders.Block)
                                     << Session.BlockFrame(Positions.Code, Positions.Block);
                        TDemoPeer::Arrange(Reply, Peer->Play());
                        return Reply;
                    });
            }
            F.Pane().Openers.CloseOrder(F.AccountID, O.ID, true);
            TDeleteOrderMessageForm* W = DeleteOrderMessageForm;
            return W && F.WaitEnabled(W->DeleteOrderBtn) ? W : nullptr;
        };
        R.Button = [](QWidget* W) -> QWidget* {
            return static_cast<TDeleteOrderMessageForm*>(W)->DeleteOrderBtn;
        };
        R.IsOpen = [] { return !DeleteOrderMessageForm.isNull() && DeleteOrderMessageForm->isVisible(); };
        R.Notice = [=](T& F, const TRowObject& O) -> QStringList {
            const TDemoAccount A = F.Held();
            for (const TDemoOrder& X : A.Orders) {
                EXPECT_NE(X.ID, O.ID) << "the order is still held";
            }
            if (!FilledMeanwhile)
                return {cFixOrderDeleted};
            const TDemoPosition* Filled = T::New(A.Positions, O.Positions);
            if (!Filled)
                return {QStringLiteral("(no fill)")};
            // The fill is told when the window learns of it before both the answer and the order's
            // going are in; after them the server's success stands for a deletion. Right after the
            // answer, on the other socket, either may come first.
            const QString Fill = NewOrderChecks::FormatS(
                cMPFOrderPosition, {QString::number(Filled->ID), QString::number(O.ID)});
            switch (F.Play.Listing) {
            case TDemoPlay::lsFirst:
                return {Fill};
            case TDemoPlay::lsLast:
                return {cFixOrderDeleted};
            default:
                return {cFixOrderDeleted, Fill};
            }
        };
        Rows.push_back(R);
    };
    // The money windows and the record editors: held on 176 as the trading windows are, their
    // success told with the window's own notice.
    auto MoneyRow = [&](const char* Name, bool Out, bool Credit) {
        TPlayRow R;
        R.Name = Name;
        R.Code = 1063;
        R.HeldOnly = true;
        R.StaysOpen = true;
        R.Open = [=](T& F, TRowObject& O) -> QWidget* {
            if (Credit)
                F.Main->Session().Data->ServerMainSettingsInfo.UseBonuses = 1;
            F.Main->PageContext().SetCurrentTraderID(F.AccountID);
            F.Main->Menus->AInoutDeposit->trigger();
            TDepositOperationsForm* W = DepositOperationsForm;
            if (!W)
                return nullptr;
            if (Credit)
                W->StatusCmb->setCurrentIndex(2);
            O.Typed = 100;
            W->SumEdt->SetText(QStringLiteral("100"));
            W->CommentMem->setPlainText(QLatin1String(Name));
            return F.WaitEnabled(Out ? W->OutputBtn : W->AddBtn) ? W : nullptr;
        };
        R.Button = [Out](QWidget* W) -> QWidget* {
            return Out ? static_cast<TDepositOperationsForm*>(W)->OutputBtn
                       : static_cast<TDepositOperationsForm*>(W)->AddBtn;
        };
        R.IsOpen = [] { return !DepositOperationsForm.isNull() && DepositOperationsForm->isVisible(); };
        R.Notice = [=](T& F, const TRowObject& O) -> QStringList {
            const TDemoAccount A = F.Held();
            int Made = 0;
            for (const TDemoDeposit& D : A.Deposits)
                if (D.Comment == QLatin1String(Name)) {
                    ++Made;
                    EXPECT_DOUBLE_EQ(D.Amount, Out ? -O.Typed : O.Typed);
                    EXPECT_EQ(D.Status, Credit ? 2 : 0);
                }
            EXPECT_EQ(Made, 1) << "deposits made at the peer";
            return {cSMSSuccess};
        };
        Rows.push_back(R);
    };
    MoneyRow("deposit", false, false);
    MoneyRow("withdrawal", true, false);
    MoneyRow("credit", false, true);
    {
        TPlayRow R;
        R.Name = "account-editor";
        R.Code = 1062;
        R.HeldOnly = true;
        R.Open = [](T& F, TRowObject&) -> QWidget* {
            TNewAccountForm* W = ShowNewAccountForm(F.Main.get(), F.Main->Session(), F.AccountID);
            if (!W)
                return nullptr;
            W->CountryEdit->SetText(QStringLiteral("Gozo held"));
            return F.WaitEnabled(W->MainBtn) ? W : nullptr;
        };
        R.Button = [](QWidget* W) -> QWidget* { return static_cast<TNewAccountForm*>(W)->MainBtn; };
        R.IsOpen = [] { return !NewAccountForm.isNull() && NewAccountForm->isVisible(); };
        R.Notice = [](T& F, const TRowObject&) -> QStringList {
            EXPECT_EQ(F.Held().Country, QStringLiteral("Gozo held"));
            return {cSMSSuccess};
        };
        Rows.push_back(R);
    }
    {
        TPlayRow R;
        R.Name = "closed-trade-editor";
        R.Code = 1118;
        R.HeldOnly = true;
        R.Open = [](T& F, TRowObject& O) -> QWidget* {
            TChangeOperationForm* W = ShowChangeOperationForm(
                F.Main.get(), F.Main->Session(), NewOperationParams(F.AccountID, F.Main->Session().ServerTime));
            if (!W)
                return nullptr;
            W->SymbolCmb->setCurrentIndex(std::max(0, W->SymbolCmb->findText(QStringLiteral("EURUSD"))));
            O.Typed = 0.3;
            W->VolumeEdt->setText(QLocale().toString(O.Typed, 'f', 1));
            W->MarginEdt->SetFloatValue(100);
            const QDate Today = DateTimeUnit::DateOfDateTime(F.Main->Session().ServerTime);
            W->OpenDateDtp->setDate(Today.addDays(-2));
            W->ClosingDateDtp->setDate(Today.addDays(-1));
            return F.WaitEnabled(W->ChangeBtn) ? W : nullptr;
        };
        R.Button = [](QWidget* W) -> QWidget* { return static_cast<TChangeOperationForm*>(W)->ChangeBtn; };
        R.IsOpen = [] { return !ChangeOperationForm.isNull() && ChangeOperationForm->isVisible(); };
        R.Notice = [](T& F, const TRowObject& O) -> QStringList {
            int Made = 0;
            for (const TDemoDeal& D : F.Held().Deals)
                if (D.Symbol == QStringLiteral("EURUSD") && std::fabs(D.Volume - O.Typed) < 1e-9)
                    ++Made;
            EXPECT_EQ(Made, 1) << "deals made at the peer";
            return {cSMSSuccess};
        };
        Rows.push_back(R);
    }
    {
        // The copy trading: a positions file that wants one buy of the account; the copy trading
        // opens it once, whatever the server plays, and holds one copy.
        TPlayRow R;
        R.Name = "copy-trading";
        R.Code = 1066;
        R.HeldOnly = true;
        R.Run = [](T& F) { F.RunCopyTrading(); };
        Rows.push_back(R);
    }

    DeleteRow("delete-order", false);
    // Last: its script serves every later deletion of the session.
    DeleteRow("delete-order-filled-meanwhile", true);
    return Rows;
}

void TradingPlaysTest::RunRow(const TPlayRow& Row) {
    SCOPED_TRACE(Row.Name);
    RowCode = Row.Code;
    RowScripted = Row.Scripted;
    RowHeldOnly = Row.HeldOnly;
    auto Sent = [&] {
        if (!Row.Scripted)
            return Requests(Row.Code);
        int Count = 0;
        for (const TPeerSessionPtr& S : Peer->Server().Sessions())
            Count += int(S->RequestCodes().count(Row.Code));
        return Count;
    };
    if (Row.Run) {
        Row.Run(*this);
        return;
    }
    if (WhileHeld == whOtherAccountBeside) {
        const std::vector<TPlayRow> Rows = PlayRows();
        const auto Other = std::find_if(Rows.begin(), Rows.end(), [&](const TPlayRow& R) {
            const auto It = BesideRows.find(Row.Name);
            return It != BesideRows.end() && It->second == R.Name;
        });
        ASSERT_NE(Other, Rows.end()) << "no window to play beside";
        RunRowBeside(Row, *Other);
        return;
    }
    const int OwnAccount = AccountID;
    const int SentAtStart = Sent();
    const qsizetype DealtAtStart = LoggedDeferredResults(PeerLogFile, Row.Code).size();
    const qsizetype FromStart = Trace.size();
    QString OtherBefore;
    int Other = 0;
    if (WhileHeld == whOtherAccountFirst && Holds(Row.Code) && !Row.Scripted) {
        // The same from the window for another account first, held on its 176 and cancelled: the
        // server still holds it, and tells it last, refused.
        Other = OtherAccount();
        ASSERT_GT(Other, 0);
        Play.DeferredRefusalAccount = Other;
        Peer->SetPlay(Play);
        // (Picked before it is the row's account: the fixture's own trades are only its account's.)
        ASSERT_TRUE(PickAccount(Other));
        AccountID = Other;
        TRowObject First;
        QPointer<QWidget> W = Row.Open(*this, First);
        ASSERT_TRUE(W) << "did not open for the other account";
        OtherBefore = Fingerprint();
        QWidget* Button = Row.Button(W);
        QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center());
        EXPECT_TRUE(PumpUntil([&] { return Told(FromStart).contains(cSMTQueryProcessing); }))
            << "the other account's request was not held";
        if (W)
            W->close();
        EXPECT_TRUE(PumpUntil([&] { return !Row.IsOpen(); }));
        AccountID = OwnAccount;
        ASSERT_TRUE(PickAccount(OwnAccount));
    }
    TRowObject Object;
    QPointer<QWidget> W = Row.Open(*this, Object);
    ASSERT_TRUE(W) << "did not open ready to send";
    const QString HeldBefore = Fingerprint();
    if (Play.StaleListing.On) {
        // The twin of the window's own order, opened by another party as the listing is asked for.
        TDemoPlay Twin = Play;
        Twin.StaleListing.Symbol = Object.Symbol.isEmpty() ? QStringLiteral("EURUSD") : Object.Symbol;
        Twin.StaleListing.Type = Row.TwinType;
        Twin.StaleListing.Volume = Row.TwinVolume;
        Peer->SetPlay(Twin);
    }
    if (Play.RefuseRelogin) {
        // The console reconnects by itself after the lost link, as after its dialog's login.
        Main->Session().Reconnect = true;
        Main->Session().ServerAddressList = QStringList{QStringLiteral("127.0.0.1:%1").arg(Peer->Port())};
    }
    FreshQuotes();
    Snapshot(Object);
    const int Before = Sent();
    const qsizetype From = Trace.size();
    QWidget* Button = Row.Button(W);
    QElapsedTimer Clock;
    Clock.start();
    // A double click as the window system gives it (press, release, press, double click,
    // release): the window sends once.
    TClickSequence Clicks(Button->mapToGlobal(Button->rect().center()));
    TRequestExchange::SetQueryReadTimeoutMs(ReadTimeoutMs);
    Clicks.Click(0, Button);
    Clicks.Click(120, Button);
    if (ReadTimeoutMs > 0) {
        // Only the window's own request is read so briefly: what is queued behind it gets the
        // link's own time-out.
        EXPECT_TRUE(PumpUntil([&] { return Sent() > Before; })) << "nothing sent";
        TRequestExchange::SetQueryReadTimeoutMs(0);
    }
    // Well past what the peer holds back (two requests' times where they come last first): the
    // waits end on the state they wait for, so a machine busy with other tests still fits.
    const auto Bound = std::chrono::milliseconds(
        15000 + Play.AnswerLateMs + (Play.Listing == TDemoPlay::lsAtOnce ? 0 : Play.ListingGapMs) +
        (TakesIntoItsHands(Row.Code) ? (Play.DeferredLastFirst ? 2 : 1) * (HeldMs(Row.Code) + Play.DeferredListingGapMs) : 0));
    auto WentOffline = [&] { return Trace.indexOf(QStringLiteral("Offline"), From) >= 0; };
    // A row its own script serves is never held.
    if (Holds(Row.Code) && !Row.Scripted && !Play.DeferredResultFirst) {
        // In the server's hands: a press on the held window sends nothing, and neither does a
        // sign-out and the next login.
        EXPECT_TRUE(PumpUntil([&] { return Told(From).contains(cSMTQueryProcessing); }, Bound))
            << "no \"" << cSMTQueryProcessing.toStdString() << "\"";
        if (Row.IsOpen() && W) {
            TClickSequence Again(Button->mapToGlobal(Button->rect().center()));
            Again.Click(0, Button);
            Pump(200);
        }
        if (WhileHeld == whCancel && W) {
            // Cancelled while held: the record judges the request by its account's lists and tells
            // its outcome once, naming the account; nothing is sent again.
            W->close();
            ASSERT_TRUE(PumpUntil([&] { return !Row.IsOpen(); }));
            if (LinkDrops()) {
                EXPECT_TRUE(PumpUntil(WentOffline, Bound)) << "the link did not go";
                EXPECT_TRUE(NewLogin()) << "no new login";
            }
            const QString Listed = cHRListed.section(QStringLiteral("%s"), 0, 0);
            const QString Account = QString::number(AccountID);
            auto Count = [&] {
                const QStringList All = Told(From);
                return std::count_if(All.begin(), All.end(),
                                     [&](const QString& N) { return N.startsWith(Listed) && N.contains(Account); });
            };
            EXPECT_TRUE(PumpUntil([&] { return Count() > 0; }, Bound))
                << "the cancelled request's outcome was not told: " << Told(From).join(QLatin1Char('|')).toStdString();
            Pump(300);
            EXPECT_EQ(Count(), 1) << "told more than once";
            EXPECT_EQ(Sent() - Before, 1) << "requests sent";
            EXPECT_FALSE(THeldRequests::Instance().IsHeld(Row.Code, AccountID)) << "still held";
            return;
        }
        if (WhileHeld == whSignOut) {
            EXPECT_TRUE(SignOutAndIn()) << "no new login";
            // The same manager on the same server: the window stays held through the sign-out and
            // tells its own outcome after the login; the record keeps its entry.
            const QString SignedOut = cRWSignedOutWhileHeld.section(QStringLiteral("%s"), 0, 0);
            const QStringList AtLogin = Told(From);
            EXPECT_TRUE(std::none_of(AtLogin.begin(), AtLogin.end(),
                                     [&](const QString& N) { return N.startsWith(SignedOut); }))
                << "closed at the sign-out: " << AtLogin.join(QLatin1Char('|')).toStdString();
            const THeldRequest* Kept = nullptr;
            for (quint64 ID = 1; ID < 5000; ++ID)
                if (const THeldRequest* E = THeldRequests::Instance().Find(ID); E && E->RequestCode == Row.Code)
                    Kept = E;
            EXPECT_TRUE(Kept && Kept->State != THeldRequest::hsAbandoned) << "the entry was abandoned at the login";
            EXPECT_TRUE(Row.IsOpen() || !Told(From).isEmpty()) << "closed without a word";
            if (Row.IsOpen() && W) {
                EXPECT_FALSE(Button->isEnabled()) << "live again after the next login";
                TClickSequence Again(Button->mapToGlobal(Button->rect().center()));
                Again.Click(0, Button);
                Pump(200);
            }
        }
    }
    if (BeliedSuccess()) {
        // Told a success the peer did not carry out: the window stays held past the bound, saying
        // that the server told it carried out and the lists do not show it; nothing is sent again.
        const QString NotListed = cRWSuccessNotListed.section(QStringLiteral("%s"), 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return Noticed(NotListed, From) > 0; },
                              Bound + std::chrono::milliseconds(TRequestWait::DefaultTimeoutMs())))
            << Told(From).join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Row.IsOpen() && W && !Button->isEnabled()) << "given back live";
        if (W) {
            TClickSequence Again(Button->mapToGlobal(Button->rect().center()));
            Again.Click(0, Button);
            Pump(300);
        }
        EXPECT_EQ(Sent() - Before, 1) << "requests sent";
        EXPECT_EQ(Fingerprint().toStdString(), HeldBefore.toStdString()) << "carried out";
        EXPECT_EQ(Noticed(cMOFOrderNotExecuted, From) + Noticed(cTradeOutcomeUnknown, From), 0);
        if (W)
            W->close();
        EXPECT_TRUE(PumpUntil([&] { return !Row.IsOpen(); }));
        return;
    }
    if (LinkDrops() && PumpUntil([&] { return !Row.IsOpen() || WentOffline(); }, Bound) && Row.IsOpen()) {
        if (Play.RefuseRelogin)
            ExpectReloginRefused(From);
        // The link went with the window's outcome untold: it is told after the new login's reload.
        EXPECT_TRUE(NewLogin()) << "no new login after " << Clock.elapsed() << " ms";
    }
    // A window refused in its deferred result, or one that stays for the next operation, is given
    // back live with its notice; any other closes.
    const bool Refused = OwnRefused(Other > 0) && Holds(Row.Code) && !Row.Scripted;
    const bool GivenBack = Refused || Row.StaysOpen;
    // (Given back with the link's notice, it still waits for its outcome.)
    const bool Closed = GivenBack ? PumpUntil([&] { return !Row.IsOpen() || (Button->isEnabled() && !Told(From).isEmpty() && Told(From).last() != cSMTQueryProcessing && !IsLinkLostWaitNotice(Told(From).last())); }, Bound) && !Row.IsOpen()
                                  : PumpUntil([&] { return !Row.IsOpen(); }, Bound);
    const QString Dump = Trace.mid(From).join(QLatin1Char('\n'));
    if (GivenBack) {
        EXPECT_TRUE(Closed || (W && Button->isEnabled())) << "not given back after " << Clock.elapsed() << " ms\n" << Dump.toStdString();
    } else {
        EXPECT_TRUE(Closed) << "still open after " << Clock.elapsed() << " ms\n" << Dump.toStdString();
    }
    if (!GivenBack && !Closed && W && Button->isEnabled()) {
        // Live again after its notice: a press must not send what may already be carried out.
        TClickSequence Again(Button->mapToGlobal(Button->rect().center()));
        Again.Click(0, Button);
        PumpUntil([&] { return !Row.IsOpen(); }, std::chrono::milliseconds(3000));
    }
    // Nothing is sent again by itself, and the listing that may follow the close is in. (The next
    // row's quotes, asked for before it sends, come after a result the link gave up on.)
    Pump(Play.Listing == TDemoPlay::lsLast ? Play.ListingGapMs + 300 : 300);
    EXPECT_EQ(Sent() - Before, 1) << "requests sent";
    if (Holds(Row.Code) && !Row.Scripted) {
        // What the peer applied is what it did once it dealt with the requests it held (a window
        // closed at sign-out ends before that).
        EXPECT_TRUE(PumpUntil(
            [&] {
                return LoggedDeferredResults(PeerLogFile, Row.Code).size() >= DealtAtStart + (Other > 0 ? 2 : 1);
            },
            Bound))
            << "the peer did not deal with what it held";
    }
    // The other account's request, its window cancelled while held, is told by the record once its
    // result came (carried out: or once its lists showed it), naming that account; never as this
    // window's.
    const QStringList OthersTold = OtherRefused() ? QStringList{cHRRefused} : QStringList{cHRCarriedOut, cHRListed};
    auto OthersNotice = [&](const QString& N) {
        return N.contains(QString::number(Other)) && std::any_of(OthersTold.begin(), OthersTold.end(), [&](const QString& T) {
                   return N.startsWith(T.section(QStringLiteral("%s"), 0, 0));
               });
    };
    if (Other > 0) {
        EXPECT_EQ(Sent() - SentAtStart, 2) << "requests sent for the two accounts";
        // Refused in its result, nothing changed there; carried out, it changed.
        AccountID = Other;
        if (OtherRefused()) {
            EXPECT_EQ(Fingerprint().toStdString(), OtherBefore.toStdString()) << "carried out for the other account";
        } else {
            EXPECT_NE(Fingerprint().toStdString(), OtherBefore.toStdString()) << "not carried out for the other account";
        }
        AccountID = OwnAccount;
        auto Count = [&] {
            const QStringList All = Told(FromStart);
            return std::count_if(All.begin(), All.end(), OthersNotice);
        };
        EXPECT_TRUE(PumpUntil([&] { return Count() > 0; }, Bound))
            << "the cancelled request's outcome was not told: " << Told(FromStart).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Count(), 1) << "told more than once";
    }
    if (Refused) {
        // Refused in its deferred result: nothing carried out, told with the refusal's reason, and
        // never as a success.
        EXPECT_EQ(Fingerprint().toStdString(), HeldBefore.toStdString()) << "carried out";
        const QStringList Notices = Told(From);
        // The words every sender tells the refusal in.
        const QString Reason = DeferredRefusalReason(RefusalTold());
        EXPECT_TRUE(!Notices.isEmpty() && Notices.last().contains(Reason))
            << "told \"" << Notices.join(QLatin1Char('|')).toStdString() << "\", not \"" << Reason.toStdString() << "\"";
        if (W) {
            W->close();
            PumpUntil([&] { return !Row.IsOpen(); });
        }
        return;
    }
    if (Play.StaleListing.On) {
        // The other party's positions are not the window's.
        for (const int Twin : Peer->StaleListingTwins())
            Object.Positions.insert(Twin);
    }
    const QStringList Expected = Row.Notice(*this, Object);
    QStringList Notices = Told(From);
    if (Other > 0) {
        Notices.removeIf(OthersNotice);
        // Sent while the other's was held, the window first told once that it waits behind it.
        const QString Behind = cHRWaitsBehind.section(QStringLiteral("%s"), 1, 1);
        EXPECT_LE(Notices.removeIf([&](const QString& N) { return N.contains(Behind); }), 1)
            << Notices.join(QLatin1Char('|')).toStdString();
    }
    if (BeliedRefusal()) {
        // Told the refusal once; then the outcome its listing shows.
        EXPECT_EQ(Notices.removeAll(DeferredRefusalReason(WireToResultCode(Play.ContraryDeferredResult))), 1)
            << Notices.join(QLatin1Char('|')).toStdString();
    }
    if (Play.ClosedFirstByAnother && Holds(Row.Code) && !Row.Scripted) {
        // Its own refusal, coming after the lists showed the position closed, is told at most once
        // beside it (it may come after this look).
        const QString Refused = cHRRefused.section(QStringLiteral("%s"), 0, 0);
        EXPECT_LE(Notices.removeIf([&](const QString& N) { return N.startsWith(Refused); }), 1)
            << Notices.join(QLatin1Char('|')).toStdString();
    }
    if (Play.DeferredTwice && Holds(Row.Code) && !Row.Scripted) {
        // The result pushed again, with nothing of its code held any more, is told as one this
        // console does not hold, once, and ends nothing.
        const QString Unplaced = cHRUnplaced.section(QStringLiteral("%s"), 0, 0);
        EXPECT_LE(Notices.removeIf([&](const QString& N) { return N.startsWith(Unplaced); }), 1)
            << Notices.join(QLatin1Char('|')).toStdString();
    }
    if (Holds(Row.Code) && !Row.Scripted) {
        // The server's "in progress" is told once, by the result check; then the window's outcome.
        // (Its result before it: the 176 may find the request ended already.)
        const qsizetype InProgress = Notices.removeAll(cSMTQueryProcessing);
        if (Play.DeferredResultFirst) {
            EXPECT_LE(InProgress, 1) << Notices.join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_EQ(InProgress, 1) << Notices.join(QLatin1Char('|')).toStdString();
        }
    }
    const QString Shown = Notices.join(QLatin1Char('|'));
    // Where the link went, the window told that first; its last notice is its outcome.
    const QString Last = Notices.isEmpty() ? QString() : Notices.last();
    auto Matches = [&](const QString& Own) {
        // (Told a refusal, the window tells what the lists or its own message show.)
        if (Shown == Own)
            return LostWord() != lwMust || Own.isEmpty() || Own.contains(cRWAnswerLost) || BeliedRefusal();
        // (Signed out and in, the window may have told that it waits for the link first.)
        if ((!LinkDrops() && !BeliedRefusal() && WhileHeld != whSignOut) || Own.isEmpty() || !Last.startsWith(Own))
            return false;
        // A window that closed on its own listing before the link went told its outcome already.
        const bool Lost = Last.contains(cRWAnswerLost);
        return LostWord() == lwMay || Lost == (LostWord() == lwMust);
    };
    EXPECT_TRUE(std::any_of(Expected.begin(), Expected.end(), Matches))
        << "told \"" << Shown.toStdString() << "\", not \""
        << Expected.join(QStringLiteral("\" or \"")).toStdString() << "\""
        << (LostWord() == lwMust ? " with \"" + cRWAnswerLost.toStdString() + "\"" : std::string()) << "\n"
        << Dump.toStdString();
    for (int I = 0; I < 3; ++I) {
        // Where the link went the window tells that first (and then its outcome).
        if (I == 2 && (LinkDrops() || WhileHeld == whSignOut))
            continue;
        EXPECT_EQ(Noticed(Failed(I), From), 0) << Dump.toStdString();
    }
    // No refusal of another request (a login's) is told as the window's order's.
    EXPECT_EQ(Noticed(cMOFOrderNotExecuted, From), 0) << Dump.toStdString();
    if (Play.DeferredToManagerSessions && Holds(Row.Code) && !Row.Scripted) {
        // The 43 of the request the lost session sent reached the new session: the record gave it to
        // the entry it kept across the lost link.
        EXPECT_TRUE(PumpUntil(
            [&] {
                const THeldRequest* E = LastEntry(Row.Code, OwnAccount);
                return E && !E->IsHeld() && !E->AwaitsResult;
            },
            Bound))
            << "its deferred result was not given to the entry";
    }
    if (!Closed && W && GivenBack) {
        W->close();
        PumpUntil([&] { return !Row.IsOpen(); });
    }
    if (!Closed && W) {
        // Left to its own bound: the next row must find no window waiting.
        W->close();
        PumpUntil([&] { return !Row.IsOpen(); }, std::chrono::seconds(70));
    }
}

void TradingPlaysTest::ExpectReloginRefused(qsizetype From) {
    // The console's own reconnect, its timer's tick given at once.
    ASSERT_TRUE(PumpUntil([&] { return !Main->Session().IsOnlineServerStatus(); }));
    ASSERT_TRUE(Main->LinkState->ReconnectTimerEnabled()) << "no reconnect after the lost link";
    Main->LinkState->ReconnectTimerTimer();
    const bool Told = PumpUntil([&] { return AuthorizationForm() && AuthorizationForm()->isVisible(); },
                                std::chrono::seconds(30));
    const QString Dump = Trace.mid(From).join(QLatin1Char('\n'));
    ASSERT_TRUE(Told) << "no login dialog with the refusal\n" << Dump.toStdString();
    TAuthorizationForm* Login = AuthorizationForm();
    SaveShot(Login, QStringLiteral("relogin-refused"));
    // In the dialog's own words, "Sign in" live to try again; the console offline, trying no more.
    EXPECT_EQ(Login->LastError(), cseNoResponseFromServer);
    EXPECT_TRUE(Login->ErrorLbl->text() == cMAFNoResponseFromServer ||
                Login->ServerList->Hint() == cMAFNoResponseFromServer);
    EXPECT_TRUE(Login->AuthorizationBtn->isEnabled());
    EXPECT_TRUE(PumpUntil([&] { return Main->StatusBar->StatusPanelText(2) == TMainStatusBar::sOffline; }))
        << Main->StatusBar->StatusPanelText(2).toStdString() << "\n"
        << Trace.mid(From).join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(Trace.lastIndexOf(QStringLiteral("Connecting")), From) << "the reconnect did not start";
    EXPECT_GT(Trace.lastIndexOf(QStringLiteral("Offline")), Trace.lastIndexOf(QStringLiteral("Connecting")));
    const QList<QByteArray> Log = PeerLog();
    EXPECT_TRUE(std::any_of(Log.begin(), Log.end(), [](const QByteArray& Line) {
        return Line.startsWith("2001 [") && Line.contains("] -> 160");
    })) << "the peer refused no login";
    EXPECT_FALSE(Main->LinkState->ReconnectTimerEnabled());
    EXPECT_FALSE(Main->Session().Reconnect);
}

bool TradingPlaysTest::SignOutAndIn() {
    // The manager signs in again with the same name and password (the sign-out forgets the
    // password typed).
    TConnections* Saved = Main->LinkState->Connections();
    const TConnectingSettings Login = Saved ? Saved->CurrentConnectingSettings : TConnectingSettings{};
    Main->ADisconnectExecute();
    Main->Session().CloseAuthorizationForm();
    Pump(300);
    if (Saved)
        Saved->CurrentConnectingSettings = Login;
    Main->Session().SetConnectingStatus();
    if (!ConnectToPeer(Peer->Port()))
        return false;
    Main->LinkState->OnConnectToServer();
    const bool Loaded = PumpUntil(
        [&] {
            return Main->Session().IsOnlineServerStatus() && Main->Session().IsPaginationLoaded &&
                   !Main->Session().IsGetAllDataForManager;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(Loaded) << "online " << Main->Session().IsOnlineServerStatus() << ", pages "
                        << Main->Session().IsPaginationLoaded << ", loading "
                        << Main->Session().IsGetAllDataForManager;
    return Loaded && PickAccount(AccountID);
}

int TradingPlaysTest::OtherAccount() {
    const auto* All = Main->Session().Data->MainFilter();
    for (int I = 0; I < All->Count(); ++I) {
        const int ID = All->GetTrader(I)->ID();
        const bool Alike = Peer->WithData([&](TDemoDataSet& D) {
            const TDemoAccount* A = D.FindAccount(ID);
            return A && A->TradePermission && D.FindGroup(A->GroupID)->TradingInMoney == MoneyGroup;
        });
        if (ID != AccountID && Alike)
            return ID;
    }
    return 0;
}

void TradingPlaysTest::RunCopyTrading() {
    SCOPED_TRACE("copy-trading");
    RowCode = 1066;
    const TDemoSymbol S = Symbol(QStringLiteral("EURUSD"));
    const QString File = Dir.filePath(QStringLiteral("copy-%1.txt").arg(FSession));
    {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(QStringLiteral("%1|%2|0|0.1|7001\r\n").arg(AccountID).arg(S.Name).toUtf8());
    }
    TRowObject Before;
    Snapshot(Before);
    const int Sent = Requests(1066);
    // Short waits, and a clock the row moves on past the wait after which a request that got no
    // success is sent again.
    auto Ahead = std::make_shared<std::atomic<std::int64_t>>(0);
    Main->AutoTradingPart().AdjustAutoTradingOptions = [Ahead](AutoTrading::TAutoTradingOptions& O) {
        O.PassMs = 20;
        O.ReplyTimeoutMs = 3000;
        O.ResendMs = 300;
        O.ErrorPauseMs = 300;
        O.StableMs = 1000;
        // Copying rests at weekends: the row copies on a working day whenever it runs.
        O.LocalNow = [] { return QDateTime(QDate(2026, 12, 9), QTime(12, 0)); }; // a Wednesday
        O.NowMs = [Ahead] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count() +
                   Ahead->load();
        };
    };
    Main->FProfileState.AutoTradingAccounts = {{AccountID, File, 1}};
    // The rows before may leave an order held whose outcome the play does not wait for: the copy
    // trading would wait behind it at the gate of held requests.
    THeldRequests::Instance().Clear();
    Main->Session().StartAutoTrading();
    if (LinkDrops()) {
        // The closes of the positions the file does not want go first, one at a time (one of a code
        // in the server's hands), and the link with each: the open waits until they are decided, by
        // the lists of the next sessions.
        QElapsedTimer Clock;
        Clock.start();
        while (Requests(1066) == Sent && Clock.elapsed() < 180000) {
            PumpUntil([&] { return Requests(1066) > Sent || !Main->Session().IsOnlineServerStatus(); },
                      std::chrono::seconds(30));
            if (Requests(1066) == Sent && !Main->Session().IsOnlineServerStatus()) {
                EXPECT_TRUE(NewLogin()) << "no new login";
            }
        }
    }
    EXPECT_TRUE(PumpUntil([&] { return Requests(1066) > Sent; }, std::chrono::seconds(30))) << "nothing sent" << [&] {
        std::string T;
        const QList<QByteArray> L = PeerLog();
        for (qsizetype I = std::max<qsizetype>(0, L.size() - 15); I < L.size(); ++I)
            T += "\n  " + L[I].left(160).toStdString();
        return T + "\n online " + std::to_string(Main->Session().IsOnlineServerStatus()) + " gated " +
               std::to_string(THeldRequests::Instance().GatedCount()) + " held " +
               std::to_string(THeldRequests::Instance().HeldEntries().size());
    }();
    // Its 176 in, the copy trading's clock runs a minute and more ahead while the server holds it.
    const QString Log = PeerLogFile;
    Pump(300);
    Ahead->fetch_add(61000);
    // The copy the peer holds for the wanted position.
    auto Copies = [&] {
        int N = 0;
        for (const TDemoPosition& P : Held().Positions)
            N += !Before.Positions.contains(P.ID) && P.Symbol == S.Name ? 1 : 0;
        return N;
    };
    if (LinkDrops()) {
        EXPECT_TRUE(PumpUntil([&] { return !Main->Session().IsOnlineServerStatus(); })) << "the link stayed";
        EXPECT_TRUE(NewLogin()) << "no new login";
        Ahead->fetch_add(61000);
    }
    const auto Bound = std::chrono::milliseconds(6000 + HeldMs(1066) + Play.DeferredListingGapMs);
    if (RefusedInTheResult()) {
        // Refused in its result: sent again only once the refusal came.
        EXPECT_TRUE(PumpUntil([&] { return LoggedDeferredResults(Log, 1066).size() > 0; }, Bound));
        PumpUntil([&] { return Requests(1066) > Sent + 1; }, std::chrono::seconds(5));
        const QList<QByteArray> Lines = PeerLog();
        qsizetype Refused = -1, Second = -1;
        int Seen = 0;
        for (qsizetype I = 0; I < Lines.size(); ++I) {
            if (Refused < 0 && Lines[I].startsWith("deferred 1066 ["))
                Refused = I;
            if (Lines[I].startsWith("1066 [") && ++Seen == Sent + 2)
                Second = I;
        }
        if (Second >= 0) {
            EXPECT_GT(Second, Refused) << "sent again while the server held the first";
        }
        EXPECT_EQ(Copies(), 0);
    } else {
        EXPECT_TRUE(PumpUntil([&] { return Copies() == 1; }, Bound)) << "no copy";
        // Past the waits after which a request the server held would go again.
        Ahead->fetch_add(61000);
        Pump(2000);
        EXPECT_EQ(Requests(1066) - Sent, 1) << "opens sent";
        EXPECT_EQ(Copies(), 1) << "copies held";
    }
    Main->Session().StopAutoTrading();
    Main->FProfileState.AutoTradingAccounts.clear();
}

// Two accounts' requests of one code in the server's hands at once: the other account's held, the
// row's own waits at the gate behind it until the manager sends it beside ("Yes"). A deferred result
// of two candidates ends neither; each window tells it as one that may be its own, and its
// account's listing then tells each its outcome.
void TradingPlaysTest::RunRowBeside(const TPlayRow& Row, const TPlayRow& OtherRow) {
    const int OwnAccount = AccountID;
    const int SentAtStart = Requests(Row.Code);
    const qsizetype DealtAtStart = LoggedDeferredResults(PeerLogFile, Row.Code).size();
    const qsizetype FromStart = Trace.size();
    const auto Bound = std::chrono::milliseconds(15000 + 2 * (HeldMs(Row.Code) + Play.DeferredListingGapMs));
    auto Press = [](QWidget* Button) {
        TClickSequence Clicks(Button->mapToGlobal(Button->rect().center()));
        Clicks.Click(0, Button);
    };
    const int Other = OtherAccount();
    ASSERT_GT(Other, 0);
    // (Picked before it is the row's account: the fixture's own trades are only its account's.)
    ASSERT_TRUE(PickAccount(Other));
    AccountID = Other;
    TRowObject First;
    QPointer<QWidget> OtherWindow = OtherRow.Open(*this, First);
    ASSERT_TRUE(OtherWindow) << OtherRow.Name << " did not open for the other account";
    FreshQuotes();
    Snapshot(First);
    Press(OtherRow.Button(OtherWindow));
    EXPECT_TRUE(PumpUntil([&] { return Told(FromStart).contains(cSMTQueryProcessing); }, Bound))
        << "the other account's request was not held";
    AccountID = OwnAccount;
    ASSERT_TRUE(PickAccount(OwnAccount));

    TRowObject Object;
    QPointer<QWidget> W = Row.Open(*this, Object);
    ASSERT_TRUE(W) << "did not open ready to send";
    FreshQuotes();
    Snapshot(Object);
    const qsizetype From = Trace.size();
    SendAtTheGate = true;
    Press(Row.Button(W));
    // At the gate: its window says what it waits behind, the manager is asked and sends it.
    const QString Behind = cHRWaitsBehind.section(QStringLiteral("%s"), 1, 1);
    EXPECT_TRUE(PumpUntil([&] { return Noticed(Behind, From) > 0; })) << Trace.mid(From).join('\n').toStdString();
    const QString Asked = QStringLiteral("Question: ") + cHRAskSendAgain.section(QStringLiteral("%s"), 0, 0);
    EXPECT_TRUE(PumpUntil([&] {
        return std::any_of(Trace.begin() + From, Trace.end(), [&](const QString& L) { return L.startsWith(Asked); });
    })) << "the gate asked nothing";
    EXPECT_TRUE(PumpUntil([&] { return Told(From).contains(cSMTQueryProcessing); }, Bound))
        << "the row's request was not held beside the other";
    SendAtTheGate = false;

    // The peer deals with both, the later first; each window ends on its account's listing.
    EXPECT_TRUE(PumpUntil([&] { return LoggedDeferredResults(PeerLogFile, Row.Code).size() >= DealtAtStart + 2; },
                          Bound))
        << "the peer did not deal with what it held";
    const bool Closed = PumpUntil(
        [&] { return (!OtherWindow || !OtherWindow->isVisible()) && (!W || !W->isVisible()); }, Bound);
    const QString Dump = Trace.mid(FromStart).join(QLatin1Char('\n'));
    EXPECT_TRUE(Closed) << "a window is still open\n" << Dump.toStdString();
    Pump(300);
    EXPECT_EQ(Requests(Row.Code) - SentAtStart, 2) << "requests sent for the two orders";
    // Two candidates: the first deferred result is told to each window as one that may be its own.
    const QString MayBe = cRWMayBeOwnResult.section(QStringLiteral("%s"), 1, 1);
    EXPECT_GE(Noticed(MayBe, From), 2) << Dump.toStdString();
    AccountID = Other;
    const QStringList OthersOwn = OtherRow.Notice(*this, First);
    AccountID = OwnAccount;
    const QStringList Own = Row.Notice(*this, Object);
    const QStringList All = Told(FromStart);
    for (const QStringList* Expected : {&OthersOwn, &Own})
        EXPECT_TRUE(std::any_of(Expected->begin(), Expected->end(), [&](const QString& N) { return All.contains(N); }))
            << "not told \"" << Expected->join(QStringLiteral("\" or \"")).toStdString() << "\"\n" << Dump.toStdString();
    for (const QString& Failed : {cMOFOrderNotExecuted, cTradeOutcomeUnknown, cNoAnswerFromServer, cLinkLostDuringWait})
        EXPECT_EQ(Noticed(Failed, FromStart), 0) << Dump.toStdString();
    for (QPointer<QWidget>* Left : {&OtherWindow, &W})
        if (*Left && (*Left)->isVisible())
            (*Left)->close();
    EXPECT_TRUE(PumpUntil([&] { return !Row.IsOpen() && !OtherRow.IsOpen(); }));
}

void TradingPlaysTest::RunToldAgainRow(const TPlayRow& Row, bool FirstRefused) {
    SCOPED_TRACE(std::string(Row.Name) + (FirstRefused ? ", the first refused" : ", the first carried out"));
    RowCode = Row.Code;
    RowScripted = false;
    RowHeldOnly = Row.HeldOnly;
    // The other of the two refused; counted from here, the 43s an earlier row left to tell again
    // forgotten.
    Play.DeferredRefusedNth = FirstRefused ? 1 : 2;
    Peer->SetPlay(Play);
    const auto Bound = std::chrono::milliseconds(15000 + 2 * (HeldMs(Row.Code) + Play.DeferredListingGapMs));
    const int SentAtStart = Requests(Row.Code);
    const qsizetype DealtAtStart = LoggedDeferredResults(PeerLogFile, Row.Code).size();
    const QString Reason = DeferredRefusalReason(RefusalTold());
    // The line of the peer's log with the Nth request of the row's code since the row started.
    auto SentLine = [&](int N) -> qsizetype {
        const QList<QByteArray> Lines = PeerLog();
        const QByteArray Head = QByteArray::number(Row.Code) + " [";
        for (qsizetype I = 0, Seen = 0; I < Lines.size(); ++I)
            if (Lines[I].startsWith(Head) && ++Seen == SentAtStart + N)
                return I;
        return -1;
    };
    auto Last = [&](qsizetype From) {
        const QStringList All = Told(From);
        return All.isEmpty() ? QString() : All.last();
    };
    auto Press = [](QWidget* Button) {
        TClickSequence Click(Button->mapToGlobal(Button->rect().center()));
        Click.Click(0, Button);
    };

    TRowObject First;
    QPointer<QWidget> W = Row.Open(*this, First);
    ASSERT_TRUE(W) << "did not open ready to send";
    FreshQuotes();
    Snapshot(First);
    const QString BeforeFirst = Fingerprint();
    qsizetype From = Trace.size();
    QWidget* Button = Row.Button(W);
    // The window ends with what the peer carried out for Object (told anew as the listing comes):
    // closed with it, or live again with it.
    auto ToldOwn = [&](const TRowObject& Object) {
        QStringList Expected;
        const bool Ended = PumpUntil(
            [&] {
                Expected = Row.Notice(*this, Object);
                return !Row.IsOpen() || (W && Button->isEnabled() && Expected.contains(Last(From)));
            },
            Bound);
        EXPECT_TRUE(Ended && Expected.contains(Last(From)))
            << "told \"" << Told(From).join(QLatin1Char('|')).toStdString() << "\", not \""
            << Expected.join(QStringLiteral("\" or \"")).toStdString() << "\"";
    };
    Press(Button);
    ASSERT_TRUE(PumpUntil([&] { return Told(From).contains(cSMTQueryProcessing); }, Bound))
        << Told(From).join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(PumpUntil([&] { return LoggedDeferredResults(PeerLogFile, Row.Code).size() > DealtAtStart; }, Bound))
        << "the peer did not deal with the first";
    if (FirstRefused) {
        // Told the refusal, live again.
        EXPECT_TRUE(PumpUntil([&] { return W && Button->isEnabled() && Last(From).contains(Reason); }, Bound))
            << Told(From).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Fingerprint().toStdString(), BeforeFirst.toStdString()) << "the first carried out";
    } else {
        // Told a success by its 43 alone: a trading window is held until its listing shows it, a
        // press meanwhile sends nothing (a money window tells the success at once).
        Pump(200);
        if (W && Row.IsOpen() && !Button->isEnabled())
            Press(Button);
        ToldOwn(First);
    }
    EXPECT_EQ(Requests(Row.Code) - SentAtStart, 1) << "sent again before the first was told";

    // The second of the same kind for the same account: from the same window where it is live again,
    // else from a new one.
    TRowObject Second = First;
    if (!(W && Row.IsOpen() && Button->isEnabled())) {
        if (W)
            W->close();
        ASSERT_TRUE(PumpUntil([&] { return !Row.IsOpen(); }));
        Second = TRowObject();
        W = Row.Open(*this, Second);
        ASSERT_TRUE(W) << "did not open ready to send the second";
        Button = Row.Button(W);
    }
    FreshQuotes();
    Snapshot(Second);
    const QString BeforeSecond = Fingerprint();
    const qsizetype YesBefore = YesAt.size();
    From = Trace.size();
    Press(Button);
    ASSERT_TRUE(PumpUntil([&] { return Requests(Row.Code) - SentAtStart == 2; }, Bound)) << "the second was not sent";
    const qsizetype SecondAt = SentLine(2);
    if (FirstRefused) {
        // A refusal told by a 43 alone may have been another request's: the second goes on the
        // manager's "Yes" only.
        ASSERT_GT(YesAt.size(), YesBefore) << "sent without the manager's Yes";
        EXPECT_GE(SecondAt, YesAt[YesBefore]) << "sent before the manager's Yes";
    } else {
        EXPECT_EQ(YesAt.size(), YesBefore) << "asked to send beside a request ended";
    }
    // The first's 43 told again after the second's 176 (in the log after the second's line), then the
    // second's own.
    EXPECT_TRUE(PumpUntil(
        [&] {
            const QList<QByteArray> Lines = PeerLog();
            const QByteArray Head = "again " + QByteArray::number(Row.Code) + " [";
            for (qsizetype I = SecondAt + 1; I < Lines.size(); ++I)
                if (Lines[I].startsWith(Head))
                    return true;
            return false;
        },
        Bound))
        << "the first's 43 was not told again";
    EXPECT_TRUE(PumpUntil([&] { return LoggedDeferredResults(PeerLogFile, Row.Code).size() >= DealtAtStart + 2; }, Bound))
        << "the peer did not deal with the second";
    if (FirstRefused) {
        // Carried out: the window tells what its listing shows. (The first's refusal told again may be
        // taken for its own: that cannot be told, and the next of its kind asks first.)
        ToldAnothersRefusal = true;
        ToldOwn(Second);
        ToldAnothersRefusal = false;
        EXPECT_LE(Noticed(Reason, From), 1) << Told(From).join(QLatin1Char('|')).toStdString();
    } else {
        // Refused: told its refusal; no success its listing does not show, from the window or the
        // record.
        EXPECT_TRUE(PumpUntil([&] { return !Row.IsOpen() || (W && Button->isEnabled() && Last(From).contains(Reason)); },
                              Bound))
            << Told(From).join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Last(From).contains(Reason)) << Told(From).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Fingerprint().toStdString(), BeforeSecond.toStdString()) << "the second carried out";
        EXPECT_EQ(Noticed(cRWCarriedOut, From), 0) << Told(From).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Noticed(cHRCarriedOut.section(QStringLiteral("%s"), 0, 0), From), 0)
            << Told(From).join(QLatin1Char('|')).toStdString();
        for (const QString& Success : Row.Notice(*this, Second)) {
            EXPECT_TRUE(Success.isEmpty() || Noticed(Success, From) == 0) << Told(From).join(QLatin1Char('|')).toStdString();
        }
    }
    // Nothing sent by itself.
    Pump(300);
    EXPECT_EQ(Requests(Row.Code) - SentAtStart, 2) << "requests sent";
    if (W)
        W->close();
    EXPECT_TRUE(PumpUntil([&] { return !Row.IsOpen(); }));
}

void TradingPlaysTest::RunPlay() {
    const std::vector<TPlayRow> Rows = PlayRows();
    int Ran = 0;
    for (const bool Money : {false, true}) {
        MoneyGroup = Money;
        if (Only && std::none_of(Rows.begin(), Rows.end(),
                                 [&](const TPlayRow& R) { return R.Money == Money && Only(R); }))
            continue;
        ASSERT_TRUE(Session());
        bool Fresh = true;
        for (const TPlayRow& Row : Rows)
            if (Row.Money == Money && (!Only || Only(Row)) && (!Row.HeldOnly || HoldsAny()) &&
                (RowSet == rsAll || (RowSet == rsHeldOnly) == Row.HeldOnly) &&
                (WhileHeld != whOtherAccountFirst || (!Row.Run && !Row.Scripted && Holds(Row.Code)))) {
                // A play that ends the link (the console reconnects): each row then starts on a
                // session of its own.
                if (LinkDrops() && !std::exchange(Fresh, false)) {
                    ASSERT_TRUE(Session());
                }
                RunRow(Row);
                ++Ran;
                ASSERT_FALSE(HasFatalFailure());
            }
    }
    EXPECT_GT(Ran, 0) << "no row of the play ran";
}

class TradingPlays : public TradingPlaysTest {
protected:
    void SetUp() override {
        TradingPlaysTest::SetUp();
        // Short enough that a window waiting for nothing ends while its row runs.
        TRequestWait::SetDefaultTimeoutMs(20000);
    }
    void TearDown() override {
        TRequestExchange::SetQueryReadTimeoutMs(0);
        TRequestWait::SetDefaultTimeoutMs(60000);
        TradingPlaysTest::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(Paging, TradingPlays, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "Local" : "Server");
                         });

// Requests held of every window that sends: the money windows and the record editors too.
std::map<int, int> HeldMoneyAndRecords(int Ms = 1000) {
    return {{1063, Ms}, {1062, Ms}, {1118, Ms}};
}

// Only the rows of these names.
std::function<bool(const TPlayRow&)> RowsNamed(std::vector<std::string> Names) {
    return [Names = std::move(Names)](const TPlayRow& R) {
        return std::find(Names.begin(), Names.end(), R.Name) != Names.end();
    };
}

// One test per play: the play set before the sessions start.
#define KELM_PLAY(Test, ...)                                                                                 \
    TEST_P(TradingPlays, Test) {                                                                             \
        auto Set = [](TDemoPlay& P) { __VA_ARGS__; };                                                        \
        Set(Play);                                                                                           \
        RunPlay();                                                                                           \
    }

KELM_PLAY(PlainServer, (void)P)
KELM_PLAY(RecordsLastFirst, P.ReversedRecords = true)
KELM_PLAY(ListingBeforeTheAnswer, P.Listing = TDemoPlay::lsFirst)
KELM_PLAY(ListingAfterTheAnswer, P.Listing = TDemoPlay::lsLast; P.ListingGapMs = 1000)
KELM_PLAY(AnswerTwoSecondsLate, P.AnswerLateMs = 2000)
KELM_PLAY(ListingBeforeAnAnswerTwoSecondsLate, P.Listing = TDemoPlay::lsFirst; P.AnswerLateMs = 2000)
KELM_PLAY(PositionsBeforeTheCloseResult, P.PositionsBeforeCloseResult = true)
KELM_PLAY(QuotesFiveSecondsAhead, P.QuoteClockOffsetS = 5)
KELM_PLAY(QuotesAnHourAhead, P.QuoteClockOffsetS = 3600)
KELM_PLAY(QuotesAnHourBehind, P.QuoteClockOffsetS = -3600)
KELM_PLAY(ServerTimeThreeMinutesAhead, P.TimeClockOffsetS = 180)
KELM_PLAY(ServerTimeThreeMinutesBehind, P.TimeClockOffsetS = -180)
KELM_PLAY(NoServerTime, P.NoTimeMessage = true)
KELM_PLAY(LinkDropsBeforeTheResult, P.DropBeforeResult = true)
KELM_PLAY(LinkDropsAfterTheResultBeforeTheListing, P.DropBeforeListing = true)
// The symbol, side and volume of the other party's position are set per row.
KELM_PLAY(ListingOlderThanAPushedPosition, P.StaleListing.On = true)
// "Query processing" (176), the deferred result (43) a second later and the listing after it.
KELM_PLAY(QueryProcessingThenTheDeferredResult, P.QueryProcessing = true;
          P.QueryProcessingCodes = HeldMoneyAndRecords())
KELM_PLAY(MarketOrdersFilledInHalf, P.FillVolume = 0.5)
KELM_PLAY(PendingOrdersHalfFilledAtOnce, P.HalfFillPending = true)
// A market order never carried out, its link dropped, and another party's twin opened meanwhile:
// the window cannot tell the twin from its own.
KELM_PLAY(TwinOpenedWhileTheLinkIsDown, P.TwinWhileDown = true)

// Closes in full or in part carried out at half the volume asked: told as part closes with what is
// left.
TEST_P(TradingPlays, ClosesCarriedOutInPart) {
    Play.PartClose = 0.5;
    Only = [](const TPlayRow& R) { return R.Code == 1039; };
    RunPlay();
}

// A market order carried out as its link drops, and the console's login after its reconnect
// refused with "Error on server" (160).
TEST_P(TradingPlays, TheLoginAfterTheReconnectRefused) {
    Play.DropBeforeResult = true;
    Play.RefuseRelogin = 160;
    Only = [](const TPlayRow& R) { return std::strcmp(R.Name, "new-order-market-buy") == 0; };
    RunPlay();
}
// One test per play that holds requests, with what the test does while a window is held.
#define KELM_HELD_PLAY(Test, While, ...)                                                                     \
    TEST_P(TradingPlays, Test) {                                                                             \
        auto Set = [&](TDemoPlay& P) {                                                                       \
            P.QueryProcessing = true;                                                                        \
            P.QueryProcessingCodes = HeldMoneyAndRecords();                                                  \
            __VA_ARGS__;                                                                                     \
        };                                                                                                   \
        Set(Play);                                                                                           \
        WhileHeld = While;                                                                                   \
        RunPlay();                                                                                           \
    }

// Every deferred result pushed twice: the repeat ends nothing, neither the next request's wait.
KELM_HELD_PLAY(DeferredResultPushedTwice, whPressAgain, P.DeferredTwice = true)
// The 176 lost with the link; the request carried out after the reconnect, its 43 pushed to the
// manager's new session, where no request of its code is held or out: told from the listings alone.
KELM_HELD_PLAY(QueryProcessingLostWithTheLink, whPressAgain, P.QueryProcessingMs = 6000; P.QueryProcessingLost = true;
               RowSet = rsTradingWindows)
// The money windows and record editors (not the copy trading: its close of a position the file does
// not want goes first and its link with it, and the row reconnects only after the open that close
// holds back).
KELM_HELD_PLAY(QueryProcessingLostWithTheLinkOfMoneyAndRecords, whPressAgain, P.QueryProcessingMs = 6000;
               P.QueryProcessingCodes = HeldMoneyAndRecords(6000); P.QueryProcessingLost = true; RowSet = rsHeldOnly;
               Only = [](const TPlayRow& R) { return !R.Run; })
// Every request in the server's hands refused in its deferred result ("Not enough money").
KELM_HELD_PLAY(QueryProcessingRefusedInTheDeferredResult, whPressAgain, P.DeferredRefusal = 166)
// The deferred result on the receive socket before the 176 on the query socket.
KELM_HELD_PLAY(DeferredResultBeforeItsQueryProcessing, whPressAgain, P.DeferredResultFirst = true)
// The link lost a second after the 176; the request carried out after the reconnect's reload.
KELM_HELD_PLAY(QueryProcessingThenTheLinkLost, whPressAgain, P.QueryProcessingMs = 6000;
               P.QueryProcessingCodes = HeldMoneyAndRecords(6000); P.DropAfterQueryProcessingMs = 1000;
               RowSet = rsTradingWindows)
KELM_HELD_PLAY(QueryProcessingThenTheLinkLostOfMoneyAndCopyTrading, whPressAgain, P.QueryProcessingMs = 6000;
               P.QueryProcessingCodes = HeldMoneyAndRecords(6000); P.DropAfterQueryProcessingMs = 1000;
               RowSet = rsHeldOnly)
// Cancelled while held, the link lost after the 176 and the request carried out after the
// reconnect: its 43 goes to no session, so the account's lists alone tell its outcome.
KELM_HELD_PLAY(QueryProcessingCancelledThenTheLinkLost, whCancel, P.QueryProcessingMs = 6000;
               P.QueryProcessingCodes = HeldMoneyAndRecords(6000); P.DropAfterQueryProcessingMs = 1000;
               Only = [](const TPlayRow& R) { return !R.Scripted && R.Code != 1062; })
// Signed out and in again while the server holds the request, carried out meanwhile.
KELM_HELD_PLAY(QueryProcessingThenASignOut, whSignOut, P.QueryProcessingMs = 3000;
               P.QueryProcessingCodes = HeldMoneyAndRecords(3000))
// An order of another account held, the row's own for its account sent beside it by the manager's
// "Yes" at the gate; the results come last first and end neither: each window is told that the
// result may be its own, and its listing tells its outcome.
KELM_HELD_PLAY(DeferredResultsOfTwoAccountsLastFirst, whOtherAccountBeside, P.DeferredLastFirst = true;
               BesideRows = {{"new-order-pending-limit", "new-pending-order-0"}};
               Only = [this](const TPlayRow& R) { return BesideRows.count(R.Name) > 0; })

// Two accounts' requests of one code in the server's hands at once (the other account's first, its
// window cancelled while held), one of them refused in its deferred result and the other carried
// out: the refused one is told its refusal, the other its outcome, whichever is refused.
KELM_HELD_PLAY(TheFirstOfTwoHeldRefusedInItsResult, whOtherAccountFirst, P.QueryProcessingMs = 8000;
               P.QueryProcessingCodes = HeldMoneyAndRecords(8000); P.DeferredRefusedNth = 1;
               Only = RowsNamed({"new-order-market-buy", "close-full-market", "deposit"}))
// The window's own, the second, refused: told once the cancelled window's request, carried out, is
// judged by its account's listings.
KELM_HELD_PLAY(TheSecondOfTwoHeldRefusedInItsResult, whOtherAccountFirst, P.QueryProcessingMs = 8000;
               P.QueryProcessingCodes = HeldMoneyAndRecords(8000); P.DeferredRefusedNth = 2;
               Only = RowsNamed({"new-order-market-buy", "close-full-market", "deposit"}))
// Carried out, its deferred result a refusal ("Not enough money"): the window is told the refusal,
// live again but still watching, and its listing tells what the account's lists show (a trading
// window closes with it; a money window or editor tells its success).
KELM_HELD_PLAY(CarriedOutButRefusedInItsResult, whPressAgain, P.ContraryDeferredResult = 166;
               Only = RowsNamed({"new-order-market-buy", "new-order-pending-limit", "buy-option", "close-full-market",
                                 "modify-order", "deposit", "closed-trade-editor"}))
// Not carried out, its deferred result a success: held, saying that it was carried out and its
// listing has not come.
KELM_HELD_PLAY(NotCarriedOutButASuccessInItsResult, whPressAgain, P.ContraryDeferredResult = 162;
               Only = RowsNamed({"new-order-market-buy", "close-full-market"}))
// A held close whose position another party closes first, its own deferred result then a refusal:
// the window tells the position closed by its listing, and its refusal is told once beside it.
KELM_HELD_PLAY(AHeldCloseWhosePositionAnotherClosesFirst, whPressAgain, P.ClosedFirstByAnother = true;
               Only = RowsNamed({"close-full-market", "close-full-price"}))
// Every deferred result to the manager's sessions logged in then; the link lost a second after the
// 176: the new session gets the 43 of the request the old one sent.
KELM_HELD_PLAY(DeferredResultToTheNewSessionAfterTheLinkLost, whPressAgain, P.QueryProcessingMs = 6000;
               P.QueryProcessingCodes = HeldMoneyAndRecords(6000); P.DropAfterQueryProcessingMs = 1000;
               P.DeferredToManagerSessions = true;
               Only = RowsNamed({"new-order-market-buy", "close-full-market", "deposit", "account-editor"}))

// A deferred result may come twice and late: the first request's 43 told once more 400 ms after the
// 176 of the manager's next request of its kind for the same account, the first refused by its 43
// (the second carried out) or carried out (the second refused).
TEST_P(TradingPlays, ADeferredResultToldAgainAfterTheNextRequestsQueryProcessing) {
    struct TCase {
        const char* Row;
        bool FirstRefused;
    } const Cases[] = {
        {"new-order-market-buy", true}, {"new-order-market-buy", false}, {"close-full-market", true},
        {"close-full-market", false},   {"deposit", true},               {"deposit", false},
    };
    Play.QueryProcessing = true;
    Play.QueryProcessingCodes = HeldMoneyAndRecords();
    Play.DeferredAgainAfterNextMs = 400;
    const std::vector<TPlayRow> Rows = PlayRows();
    for (const TCase& C : Cases) {
        // A session of its own: nothing an earlier case refused or made is this one's.
        ASSERT_TRUE(Session());
        THeldRequests::Instance().Clear();
        const auto Row = std::find_if(Rows.begin(), Rows.end(), [&](const TPlayRow& R) { return std::strcmp(R.Name, C.Row) == 0; });
        ASSERT_NE(Row, Rows.end()) << C.Row;
        RunToldAgainRow(*Row, C.FirstRefused);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// The listing at once, the result after the link stopped reading: shorter than the link's own 20 s,
// so that the play runs in the time of the others.
TEST_P(TradingPlays, AnswerPastTheReadTimeOut) {
    ReadTimeoutMs = 3000;
    Play.Listing = TDemoPlay::lsFirst;
    Play.AnswerLateMs = ReadTimeoutMs + 1500;
    RunPlay();
}

// The result and the listing both after the link stopped reading: the window learns its outcome from
// the reload after the reconnect.
TEST_P(TradingPlays, AnswerAndListingPastTheReadTimeOut) {
    ReadTimeoutMs = 3000;
    Play.AnswerLateMs = ReadTimeoutMs + 1500;
    RunPlay();
}

} // namespace
