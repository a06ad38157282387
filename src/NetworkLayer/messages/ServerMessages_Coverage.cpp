// Coverage: the coverage positions of accounts and the server's coverage state.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include <QSet>

#include <algorithm>

using namespace MessageValues;
using DecodeRecords::CheckRecord;
using DecodeRecords::LogBadMessage;

namespace {

// A coverage position from its ID on: message 49 carries the account once for many positions;
// 50 and 144 carry it after each position's ID.
#define POSITION_KINDS vkText, vkDouble, vkDouble, vkDouble, vkText, vkInteger, vkText
// Eight values a record, with the position's shared part starting one after the ID.
constexpr TValueKind cPositionKinds[] = {vkInteger, POSITION_KINDS};
// Nine values a record: the account ID sits second, so the shared part starts two after the
// position ID.
constexpr TValueKind cAccountPositionKinds[] = {vkInteger, vkInteger, POSITION_KINDS};
#undef POSITION_KINDS

// P is the index of the symbol name, not of the position ID. The caller has already checked the
// kinds of the seven values from P on and has built Position with its ID, so nothing is tested
// here.
void ReadPosition(const TBaseMessage& Mess, int P, Structure::TData& Data, Structure::TTrader* Trader,
                  Structure::TCoveragePosition& Position) {
    Position.Symbol = Data.Symbols()->GetSymbolByName(AsText(Mess, P));
    Position.Client = Trader;
    Position.Volume = AsDouble(Mess, P + 1);
    Position.OpenPrice = AsDouble(Mess, P + 2);
    Position.OpenDate = AsDouble(Mess, P + 3);
    // The comparison is exact and case-sensitive: "Buy" gives 105, and other text, such as "buy"
    // or an empty string, gives 104.
    Position.PositionType = AsText(Mess, P + 4) == QLatin1String("Buy") ? 105 : 104;
    Position.IDInKELM = AsInteger(Mess, P + 5);
    Position.IDInMT = AsText(Mess, P + 6);
}

} // namespace

// Replaces the coverage positions of all accounts: it counts readable records, empties the lists
// held, then fills them from the message. The count comes first because clearing cannot be undone.
void TServerMessages::messAllHedgedAssets(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("messAllHedgedAssets");
    // From position 1: position ID, account ID, then the position.
    constexpr int Values = int(std::size(cAccountPositionKinds));
    // With nine values a record, a message of 19 values holds two, starting at 1 and 10.
    const int Count = WholeRecords(Mess, 1, Values);
    int Good = 0;
    for (int R = 0; R < Count; ++R) {
        Good += CanReadRecord(Mess, 1 + R * Values, cAccountPositionKinds) ? 1 : 0;
    }
    // Values without one readable record mean a bad message, and the held positions stay. A
    // message with nothing after value 0 is a valid empty list and goes on to clear the accounts.
    if (Good == 0 && ValueCount(Mess) > 1) {
        LogBadMessage(Decoder, Mess, QStringLiteral("no position could be read"));
        return;
    }
    Structure::TMainFilter* Main = Data().MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        Structure::TTrader* Trader = Main->GetTrader(I);
        // IfMade gives null where no list has been made, so accounts without positions are passed
        // over.
        if (Structure::THedgePositions* Held = Trader ? Trader->HedgePositions.IfMade() : nullptr) {
            Held->Clear();
        }
    }
    DecodeRecords::ForEachRecord(
        Decoder, QStringLiteral("position"), Mess, 1, cAccountPositionKinds, [&](int P) {
            Structure::TTrader* Trader = Main->AddTrader(AsInteger(Mess, P + 1));
            auto Position = std::make_unique<Structure::TCoveragePosition>(AsInteger(Mess, P));
            ReadPosition(Mess, P + 2, Data(), Trader, *Position);
            // On true the list owns the object and the unique_ptr must let go, or it would be
            // deleted twice. On false the unique_ptr still owns it, so the log can read its ID
            // before it is destroyed.
            if (Trader->EditHedgePositions().IsCoveragePositionAdded(Position.get())) {
                Position.release();
            } else {
                // A repeated ID loses only its own record.
                DecodeRecords::Log(Decoder, QStringLiteral("position %1 of account %2 repeated")
                                                .arg(Position->ID())
                                                .arg(Trader->ID()));
            }
        });
    // The page keeps the entries whose positions came again.
    std::erase_if(FMain.PaginationHedgePositions,
                  [&](const TPageItem& Item) { return !ResolvePageItem(Data(), Item); });
}

// Updates only the accounts named in the message. A first pass finds where each account starts and
// changes nothing; the second replaces the listed positions and drops those no longer listed.
void TServerMessages::messHedgedAssets(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("messHedgedAssets");
    constexpr int Values = int(std::size(cPositionKinds));
    // Account ID, the sum for SumHedgeHistory and the number of positions that follow.
    constexpr TValueKind AccountKinds[] = {vkInteger, vkDouble, vkInteger};
    // The accounts must line up with the message before anything changes.
    if (!CanRead(Mess, 0, vkInteger) || AsInteger(Mess, 0) < 0) {
        LogBadMessage(Decoder, Mess, QStringLiteral("no account count"));
        return;
    }
    const int Accounts = AsInteger(Mess, 0);
    std::vector<int> Starts;
    // P is 64-bit because a large announced count times eight could overflow an int. An account at
    // 1 with two positions puts the next one at 1 + 3 + 2 * 8 = 20.
    for (qint64 A = 0, P = 1; A < Accounts; ++A) {
        // The order matters: the count is read only once its kind is checked, and a negative one
        // is refused because it would move P backwards. In the example above, 20 values are just
        // enough and 19 are refused.
        if (!CanReadRecord(Mess, int(P), AccountKinds) || AsInteger(Mess, int(P) + 2) < 0 ||
            P + 3 + qint64(AsInteger(Mess, int(P) + 2)) * Values > ValueCount(Mess)) {
            LogBadMessage(Decoder, Mess, QStringLiteral("account %1 cut short").arg(A));
            return;
        }
        Starts.push_back(int(P));
        P += 3 + qint64(AsInteger(Mess, int(P) + 2)) * Values;
    }

    const bool ServerPaging = !FMain.LocalPagination;
    auto& Page = FMain.PaginationHedgePositions;
    QSet<int> IDs; // of every account decoded so far
    for (const int Start : Starts) {
        Structure::TTrader* Trader = Data().MainFilter()->AddTrader(AsInteger(Mess, Start));
        Trader->CurrentSums.SumHedgeHistory = AsDouble(Mess, Start + 1);
        const int Count = AsInteger(Mess, Start + 2);
        // Testing IsMade avoids creating an empty list. An account that has a list goes on even
        // with a count of 0, so that its old positions are taken away below.
        if (Count == 0 && !Trader->HedgePositions.IsMade()) {
            continue; // nothing held, nothing to take away
        }
        Structure::THedgePositions& Held = Trader->EditHedgePositions();
        for (int R = 0; R < Count; ++R) {
            const int P = Start + 3 + R * Values;
            // An unreadable record is skipped alone; the fixed record size keeps the following
            // ones in step.
            if (!CheckRecord(Decoder, QStringLiteral("position"), Mess, P, cPositionKinds)) {
                continue;
            }
            const int ID = AsInteger(Mess, P);
            IDs.insert(ID);
            // The old object with this ID must leave first, or the fresh record would be turned
            // down as repeated.
            Held.DeleteFromObjectListByID(QString::number(ID));
            auto Position = std::make_unique<Structure::TCoveragePosition>(ID);
            ReadPosition(Mess, P + 1, Data(), Trader, *Position);
            Structure::TCoveragePosition* Added = Position.get();
            if (!Held.IsCoveragePositionAdded(Added)) {
                DecodeRecords::Log(
                    Decoder, QStringLiteral("position %1 of account %2 repeated").arg(ID).arg(Trader->ID()));
                continue;
            }
            Position.release();
        }
        // Positions the server no longer lists leave the account and the page; a position listed
        // again keeps its place on the page (the page holds IDs).
        std::vector<Structure::TCoveragePosition*> Gone;
        // The positions are collected first and deleted afterwards, since deleting here would
        // change the list while it is being indexed.
        for (int I = Held.Count() - 1; I >= 0; --I) {
            if (!IDs.contains(Held.At(I)->ID())) {
                Gone.push_back(Held.At(I));
            }
        }
        bool PageShrank = false;
        for (Structure::TCoveragePosition* Position : Gone) {
            // The page entry is built from IDs while the position still exists; the deletion two
            // steps on ends its life.
            const TPageItem Item{Trader->ID(), Position->ID(), TPageItem::pkCoveragePosition};
            // The erase stands left of the || on purpose: the other way round, it would be skipped
            // once PageShrank is true, and later entries would stay on the page.
            PageShrank = std::erase(Page, Item) > 0 || PageShrank;
            Held.DeleteFromObjectListByID(QString::number(Position->ID()));
        }
        // A new page is requested only when this account's removals emptied it; a page that was
        // already empty does not trigger a request.
        if (ServerPaging && PageShrank && Page.empty()) {
            IServerPaginator* Paginator = FMain.ServerPaginator();
            // The paginator may be null or be serving another grid, and then it is left alone.
            if (Paginator && Paginator->CurrentGridType() == sCoverageHedgePositions) {
                Paginator->BeginPage({sCoverageHedgePositions});
            }
        }
    }
}

void TServerMessages::ProcessCoverageState(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkBoolean};
    if (!CheckRecord(QStringLiteral("ProcessCoverageState"), QStringLiteral("state"), Mess, 0, Kinds)) {
        return;
    }
    // The state is stored before the forms are refreshed, so that they can show the new value.
    Data().ServerMonitorInfo.CoverageState = AsBoolean(Mess, 0);
    RefreshFormsOnMessage(138);
}
