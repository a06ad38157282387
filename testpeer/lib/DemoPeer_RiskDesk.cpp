// The demo's closed option deals and the risk desk's answers over them: every deal (121), one row
// per account (122) and one row per option type, symbol, period and account group in the grouping
// order asked for (123).

#include "DemoPeer.h"

#include "NetworkLayer/unit_Messaging.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Values a short request leaves out read as 0, or as an empty text, which the filters below take
// as no restriction.
int Int(const TBaseMessage& R, int K) {
    return K < R.ListParameters.size() ? R.ListParameters[K].Value.toInt() : 0;
}
double RealValue(const TBaseMessage& R, int K) {
    return K < R.ListParameters.size() ? R.ListParameters[K].Value.toDouble() : 0;
}
QString Text(const TBaseMessage& R, int K) {
    return K < R.ListParameters.size() ? R.ListParameters[K].Value.toString() : QString();
}

// "All", or "(a,b)": the numbers listed; nullopt-like empty list with All set.
bool ParseList(const QString& T, std::vector<int>& Out) {
    // False means no filter, and Out stays as it was. "(1,3)" gives true with 1 and 3, while "()"
    // gives true with nothing added, a filter that no deal passes.
    if (T.isEmpty() || T == QLatin1String("All"))
        return false;
    QString Body = T;
    Body.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    for (const QString& Part : Body.split(QLatin1Char(','), Qt::SkipEmptyParts))
        Out.push_back(Part.trimmed().toInt());
    return true;
}

// Both ends are included. An End of 0 or less leaves the period open, so Start 0 and End 0 let in
// every date from 0 on.
bool InPeriod(double Date, double Start, double End) {
    return Date >= Start && (End <= 0 || Date <= End);
}

} // namespace

// Derives the deals from the data set at each call and stores nothing. The varying fields follow
// from the running number N, so the same data set contents give the same IDs, sums and outcomes.
std::vector<TDemoOptionDeal> DemoRiskDeskDeals(const TDemoDataSet& Data) {
    std::vector<TDemoOptionDeal> Deals;
    if (Data.OptionSettings.empty())
        return Deals;
    int N = 0;
    // Takes every fourth account. The limit is tested between accounts only, so an account's deals
    // are completed even past 150: with four usable settings, 8 deals each, the 19th account taken
    // ends the list at 152.
    for (std::size_t A = 0; A < Data.Accounts.size() && Deals.size() < 150; A += 4) {
        const TDemoAccount& Account = Data.Accounts[A];
        for (const TDemoOptionSetting& S : Data.OptionSettings) {
            // A setting without period rows (one a test just made) gives no deals.
            if (S.Rows.isEmpty())
                continue;
            // N is not reset between settings or accounts; the IDs stay unique because of that.
            for (int J = 0; J < 2; ++J, ++N) {
                // The modulo lets a setting with a single row serve both deals.
                const TDemoOptionSetting::TRow& Row = S.Rows[qsizetype(J % S.Rows.size())];
                TDemoOptionDeal D;
                D.ID = 700001 + N;
                D.AccountID = Account.ID;
                D.GroupID = Account.GroupID;
                D.SettingName = S.Name;
                D.Symbol = S.Symbol;
                D.OptionType = S.OptionType;
                // Each option type has two directions: type 1 gives 2 and 3. The request rules
                // test the same relation by halving the direction.
                D.Direction = S.OptionType * 2 + J % 2;
                D.Period = Row.Period;
                // Runs from 50 to 200 in steps of 25 and starts over after seven deals.
                D.InvestmentSum = 50 + 25 * (N % 7);
                // One in three wins, one loses, one returns the investment.
                D.Payout = N % 3 == 0 ? D.InvestmentSum * (1 + Row.Payout / 100.0) : N % 3 == 1 ? 0 : D.InvestmentSum;
                // Stays null when the setting's symbol is not in the list; the open price is then
                // 1.
                const TDemoSymbol* Symbol = nullptr;
                for (const TDemoSymbol& Y : Data.Symbols)
                    if (Y.Name == S.Symbol)
                        Symbol = &Y;
                D.OpenPrice = Symbol ? Symbol->Bid : 1;
                // Odd deals close 0.1% above the open price and even ones 0.1% below, both inside
                // the borders set 0.2% away.
                D.ClosePrice = D.OpenPrice * (N % 2 ? 1.001 : 0.999);
                D.TopBorder = D.OpenPrice * 1.002;
                D.BottomBorder = D.OpenPrice * 0.998;
                // Each further deal opened 0.01 of a day, 14.4 minutes, before the previous one,
                // counting back from two days before the start time.
                D.OpenDate = Data.StartTime() - 2 - N * 0.01;
                // The period is in seconds and dates are in days: 60 adds 60 / 86400.
                D.CloseDate = D.OpenDate + Row.Period / 86400.0;
                Deals.push_back(D);
            }
        }
    }
    return Deals;
}

std::optional<TDemoMessage> DemoRiskDeskAnswer(const TDemoDataSet& Data, const TDemoManager& Manager,
                                               const TBaseMessage& R) {
    const int Code = R.MessageCode;
    // An empty result tells the caller that the request is not one of these three; a served
    // request without matching deals still gets its message, with no rows.
    if (Code != 1120 && Code != 1121 && Code != 1122)
        return std::nullopt;
    std::vector<TDemoOptionDeal> Deals = DemoRiskDeskDeals(Data);
    // All three answers leave out deals of account groups the manager may not see, whatever filter
    // was sent.
    auto Seen = [&](const TDemoOptionDeal& D) { return Data.Sees(Manager, D.GroupID); };
    TValueBlock V;
    if (Code == 1120) {
        const int GroupID = Int(R, 0), TraderID = Int(R, 3);
        const double Start = RealValue(R, 1), End = RealValue(R, 2);
        const QString Symbol = Text(R, 4);
        std::vector<int> Periods, Types;
        const bool ByPeriod = ParseList(Text(R, 5), Periods), ByType = ParseList(Text(R, 6), Types);
        for (const TDemoOptionDeal& D : Deals) {
            // A group or trader of 0 and an empty symbol switch their filters off. The type list
            // counts from 1 while deals count from 0, so "(1)" selects OptionType 0.
            if (!Seen(D) || (GroupID > 0 && D.GroupID != GroupID) || (TraderID > 0 && D.AccountID != TraderID) ||
                (!Symbol.isEmpty() && D.Symbol != Symbol) || !InPeriod(D.CloseDate, Start, End) ||
                (ByPeriod && std::find(Periods.begin(), Periods.end(), D.Period) == Periods.end()) ||
                (ByType && std::find(Types.begin(), Types.end(), D.OptionType + 1) == Types.end()))
                continue;
            V.Int32(D.ID);
            V.Text(D.SettingName);
            V.Text(D.Symbol);
            V.Int32(D.OptionType);
            V.Int32(D.Direction);
            V.Double(D.OpenPrice);
            V.DateTime(D.OpenDate);
            V.Double(D.ClosePrice);
            V.DateTime(D.CloseDate);
            V.Int32(D.InvestmentSum);
            V.Double(D.Payout);
            V.Int32(D.AccountID);
            V.Double(0);
            V.Double(D.TopBorder);
            V.Double(D.BottomBorder);
            V.Boolean(false);
            V.Double(0);
        }
        return MakeMessage(121, V);
    }
    // The totals of one row, used for both the accounts of 122 and the groupings of 123.
    struct TSums {
        double Volume = 0, Wins = 0, Losses = 0, Profit = 0;
        int Deals = 0, WinsCount = 0, LossesCount = 0;
        std::set<int> Traders;
        // 100 invested and 180 paid out is a win of 80. Losses add up as negative numbers, so Wins
        // plus Losses equals Profit. A deal that returns its investment counts in Deals and Volume
        // but is neither a win nor a loss.
        void Add(const TDemoOptionDeal& D) {
            const double P = D.Payout - D.InvestmentSum;
            Volume += D.InvestmentSum;
            ++Deals;
            Profit += P;
            if (P > 0) {
                Wins += P;
                ++WinsCount;
            } else if (P < 0) {
                Losses += P;
                ++LossesCount;
            }
            Traders.insert(D.AccountID);
        }
    };
    // Request 1121 starts with a group name, which moves its dates one place on from where 1122
    // has them.
    const double Start = RealValue(R, Code == 1121 ? 1 : 0), End = RealValue(R, Code == 1121 ? 2 : 1);
    if (Code == 1121) {
        const QString GroupName = Text(R, 0);
        // The map keeps the rows in ascending order of account ID.
        std::map<int, TSums> ByAccount;
        for (const TDemoOptionDeal& D : Deals) {
            const TDemoGroup* G = nullptr;
            for (const TDemoGroup& Y : Data.Groups)
                if (Y.ID == D.GroupID)
                    G = &Y;
            if (!Seen(D) || !InPeriod(D.CloseDate, Start, End) || (!GroupName.isEmpty() && (!G || G->Name != GroupName)))
                continue;
            ByAccount[D.AccountID].Add(D);
        }
        for (const auto& [ID, S] : ByAccount) {
            const TDemoAccount* A = Data.FindAccount(ID);
            V.Int32(ID);
            V.Double(A ? A->SumInput : 0);
            V.Double(A ? A->SumOutput : 0);
            V.Double(S.Volume);
            V.Int32(S.Deals);
            V.Double(S.Wins);
            V.Int32(S.WinsCount);
            V.Double(S.Losses);
            V.Int32(S.LossesCount);
            V.Double(S.Profit);
        }
        return MakeMessage(122, V);
    }
    // The rows come ordered by the three grouping keys asked for, then by account group.
    const int Keys[3] = {Int(R, 2), Int(R, 3), Int(R, 4)};
    using TKey = std::tuple<QString, QString, QString, int>;
    // Numbers are padded with zeros because the keys compare as text: without the padding a period
    // of 3600 would sort before 60. A key other than 0 or 1 means the period.
    auto KeyOf = [&](const TDemoOptionDeal& D, int K) {
        return K == 0 ? QStringLiteral("%1").arg(D.OptionType, 3, 10, QLatin1Char('0'))
               : K == 1 ? D.Symbol
                        : QStringLiteral("%1").arg(D.Period, 10, 10, QLatin1Char('0'));
    };
    struct TRow {
        TDemoOptionDeal First;
        TSums Sums;
    };
    std::map<TKey, TRow> Rows;
    for (const TDemoOptionDeal& D : Deals) {
        if (!Seen(D) || !InPeriod(D.CloseDate, Start, End))
            continue;
        // With three different keys, the deals of a row share type, symbol, period and group, so
        // the first deal can supply those columns. The account group closes the key, which keeps
        // groups in separate rows even when all else is equal.
        const TKey Key{KeyOf(D, Keys[0]), KeyOf(D, Keys[1]), KeyOf(D, Keys[2]), D.GroupID};
        auto [It, New] = Rows.try_emplace(Key);
        if (New)
            It->second.First = D;
        It->second.Sums.Add(D);
    }
    for (const auto& [Key, Row] : Rows) {
        V.Int32(Row.First.OptionType);
        V.Text(Row.First.Symbol);
        V.Int32(Row.First.Period);
        // Traders is a set, so an account with several deals in the row counts once.
        V.Int32(int(Row.Sums.Traders.size()));
        V.Double(Row.Sums.Volume);
        V.Int32(Row.Sums.Deals);
        V.Double(Row.Sums.Wins);
        V.Int32(Row.Sums.WinsCount);
        V.Double(Row.Sums.Losses);
        V.Int32(Row.Sums.LossesCount);
        V.Double(Row.Sums.Profit);
        V.Int32(Row.First.GroupID);
    }
    return MakeMessage(123, V);
}
