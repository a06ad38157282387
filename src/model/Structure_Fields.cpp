// The grids sort arrays of accounts, orders and deals by the name of a field or property (and one
// inner member of a record or object field). Integers come back as int, floating values and dates as
// double, texts as QString, Booleans and other enumerations as bool (an enumeration is False for its
// first value only); an object or record without an inner name, a plain field with one, an unknown
// name or a missing inner object give an invalid value. A property ignores an inner name.

#include "model/Structure.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <exception>

namespace Structure {
namespace {

// One table per type maps upper-case names to ways of reading them. Resolve turns a name into a
// reader, Get resolves and reads in one step, and FloatMember gives direct access to a double
// member. The tables below fill the maps by position, so the order of these members matters; the
// default of the last one lets a table leave it out. A name in Nested hides the same name in
// Values, and one in Values hides the same name in Properties.
template <class T> struct TFieldTable {
    using TValue = QVariant (*)(const T&);
    using TNested = QVariant (*)(const T&, const QString&);
    QHash<QString, TValue> Values;  // plain fields
    QHash<QString, TNested> Nested; // fields holding a record or an object
    QHash<QString, TValue> Properties;
    // The plain fields among Values that are floating members, by the same names.
    QHash<QString, double T::*> FloatMembers = {};

    QVariant Get(const T& Object, const QString& Name, const QString& InnerName) const {
        // The name is split and looked up again on every call, so code that reads one field of
        // many objects should keep the reader from Resolve instead. An empty reader and a reader
        // that yields an invalid value look the same to the caller of Get.
        const TFieldReader<T> Read = Resolve(Name, InnerName);
        return Read ? Read(Object) : QVariant();
    }

    // An explicit InnerName wins, and Name is then used whole, dot included. Otherwise the first
    // dot divides Name: "Client.Group.Name" gives the key "CLIENT" and the inner name
    // "Group.Name", which the account's own lookup divides again. This is how a path of several
    // steps works although each table handles one step.
    static void Split(const QString& Name, const QString& InnerName, QString& Key, QString& Inner) {
        QString Outer = Name;
        Inner = InnerName;
        if (Inner.isEmpty()) {
            const qsizetype Dot = Name.indexOf(QLatin1Char('.'));
            // indexOf gives -1 without a dot, and a dot at position 0 would leave no outer name;
            // both cases keep Name whole. "Group." has nothing after its dot and so acts like
            // "Group".
            if (Dot > 0) {
                Outer = Name.left(Dot);
                Inner = Name.mid(Dot + 1);
            }
        }
        // The outer part alone is upper-cased, to match the keys of the maps. The inner part keeps
        // its case until the table of the inner object splits it in turn.
        Key = Outer.toUpper();
    }

    // Exactly where Resolve finds a plain field that is a floating member.
    double T::*FloatMember(const QString& Name, const QString& InnerName) const {
        QString Key, Inner;
        Split(Name, InnerName, Key, Inner);
        // These tests mirror the order in Resolve. If they differ, a sort that reads the member
        // directly could order objects by another value than the one the reader gives, so change
        // both together.
        if (!Inner.isEmpty() || Nested.contains(Key) || !Values.contains(Key)) {
            return nullptr;
        }
        // Integers, texts and Booleans are in Values but not in FloatMembers, so they end here
        // with a null member pointer. Null means that the value has to be read through a reader,
        // not that the name is unknown.
        return FloatMembers.value(Key, nullptr);
    }

    // Does all the name work once and returns a callable that holds just a function pointer and,
    // for nested fields, a copy of the inner name. An empty result means that no object could give
    // a value for this name. Callers must test for it, as Get does, before calling the reader.
    TFieldReader<T> Resolve(const QString& Name, const QString& InnerName) const {
        QString Key, Inner;
        Split(Name, InnerName, Key, Inner);
        // Fields before properties; only a field that holds a record or an object reads an inner
        // member, a property ignores the inner name.
        if (auto It = Nested.constFind(Key); It != Nested.constEnd()) {
            // The record or object itself has no representation as a value, so asking for "Client"
            // alone ends in an empty reader.
            if (Inner.isEmpty()) {
                return {};
            }
            // The inner name is not checked here, since the inner object is known only when the
            // reader runs. A non-empty reader is therefore no proof that the inner name exists:
            // "Client.NoSuchName" resolves, then yields an invalid value for each object. No try
            // block is needed at this level for failing getters, because the nested entries go
            // through the Get of another table, whose value readers catch exceptions.
            return [Read = It.value(), Inner](const T& Object) -> QVariant { return Read(Object, Inner); };
        }
        TValue Read = nullptr;
        if (auto It = Values.constFind(Key); It != Values.constEnd()) {
            // A plain field with an inner name stops here and does not go on to Properties. For a
            // deal, whose ID is a field, "ID.x" gives no reader; for an account, whose ID is a
            // property, "ID.x" reads the ID.
            if (!Inner.isEmpty()) {
                return {};
            }
            Read = It.value();
        } else if (auto P = Properties.constFind(Key); P != Properties.constEnd()) {
            Read = P.value();
        }
        if (!Read) {
            return {};
        }
        return [Read](const T& Object) -> QVariant {
            // Many entries call getters that compute their result. A getter that throws gives an
            // invalid value for that one object, so the exception does not escape into a sort
            // halfway through its work. Exceptions not derived from std::exception still pass
            // through.
            try {
                return Read(Object);
            } catch (const std::exception&) {
                return QVariant();
            }
        };
    }
};

// These small helpers fix the type stored in the QVariant. Smaller integers, such as a uint8_t,
// are widened to int on the way in, so one column holds one type for all objects.
QVariant I(int V) {
    return QVariant(V);
}
// Dates take this path too, since TDateTime is a floating value; they come back as plain numbers,
// not as a QDateTime.
QVariant D(double V) {
    return QVariant(V);
}
QVariant S(const QString& V) {
    return QVariant(V);
}
QVariant B(bool V) {
    return QVariant(V);
}
// The number of the enumeration is reduced to zero or not zero. Values 1 and 2 both become true,
// so sorting by such a field separates 0 from the rest and leaves the others tied.
template <class E> QVariant En(E V) {
    return QVariant(int(V) != 0);
}

// Builds one map entry: the key is the text of Name in upper case, as Split produces it, and Expr
// reads the object O. Name and Expr are independent, so FID can read O.ID(). Callers pass these
// names as text, so renaming an entry compiles without complaint but makes the old name unknown to
// them.
#define KELM_V(Type, Name, Expr)                                                                             \
    {                                                                                                        \
        QStringLiteral(#Name).toUpper(), [](const Type& O) -> QVariant { return Expr; }                      \
    }
// Name must be a real data member of type double, which the compiler checks. Members inherited
// from a base work as well, because a pointer to a base member converts to a pointer to a member
// of the derived type.
#define KELM_F(Type, Name)                                                                                   \
    { QStringLiteral(#Name).toUpper(), &Type::Name }
// Like the value entry, but Expr also sees Inner, the rest of the path. Expr has to handle a
// missing inner object itself by giving an invalid QVariant.
#define KELM_N(Type, Name, Expr)                                                                             \
    {                                                                                                        \
        QStringLiteral(#Name).toUpper(),                                                                     \
            [](const Type& O, const QString& Inner) -> QVariant { return Expr; }                             \
    }

const TFieldTable<TAccountSums>& AccountSumsTable() {
    // Built on the first call, which C++ makes thread-safe for a local static, and kept until the
    // process ends. It is allocated and not freed, so no destructor runs at exit and lookups made
    // by other late destructors still find the table. The other table functions here work the same
    // way.
    static const auto& T = *new const TFieldTable<TAccountSums>{
        {KELM_V(TAccountSums, SumInput, D(O.SumInput)), KELM_V(TAccountSums, SumOutput, D(O.SumOutput)),
         KELM_V(TAccountSums, SumInputBonus, D(O.SumInputBonus)),
         KELM_V(TAccountSums, SumOutputBonus, D(O.SumOutputBonus)),
         KELM_V(TAccountSums, SumHistory, D(O.SumHistory)),
         KELM_V(TAccountSums, SumHedgeHistory, D(O.SumHedgeHistory)),
         KELM_V(TAccountSums, SumOptionPositions, D(O.SumOptionPositions)),
         KELM_V(TAccountSums, SumOptionDeals, D(O.SumOptionDeals)),
         KELM_V(TAccountSums, SumSpendBonus, D(O.SumSpendBonus))},
        {},
        {}};
    return T;
}

// Reached through the ReportSums field of an account, as in "ReportSums.SumHistory". OrderID is
// the one integer among floating sums and comes back as int.
const TFieldTable<TReportSums>& ReportSumsTable() {
    static const auto& T = *new const TFieldTable<TReportSums>{
        {KELM_V(TReportSums, SumInput, D(O.SumInput)), KELM_V(TReportSums, SumOutput, D(O.SumOutput)),
         KELM_V(TReportSums, SumInputBonus, D(O.SumInputBonus)),
         KELM_V(TReportSums, SumOutputBonus, D(O.SumOutputBonus)),
         KELM_V(TReportSums, SumSpendBonus, D(O.SumSpendBonus)),
         KELM_V(TReportSums, SumHistory, D(O.SumHistory)),
         KELM_V(TReportSums, SumDealsVolume, D(O.SumDealsVolume)),
         KELM_V(TReportSums, OrderID, I(O.OrderID))},
        {},
        {}};
    return T;
}

// Nested is empty, so a path ends at a symbol. The calculation type appears twice:
// CalculationTypeID as an enumeration reduced to a Boolean, and CalculationType as text, which is
// the one that tells all the types apart when sorting.
const TFieldTable<TSymbol>& SymbolTable() {
    static const auto& T = *new const TFieldTable<TSymbol>{
        {KELM_V(TSymbol, Use, B(O.Use)),
         KELM_V(TSymbol, QuoteSymbolName, S(O.QuoteSymbolName)),
         KELM_V(TSymbol, QuoteSymbolLocation, I(O.QuoteSymbolLocation)),
         KELM_V(TSymbol, QuoteSymbolCurrency, S(O.QuoteSymbolCurrency)),
         KELM_V(TSymbol, Description, S(O.Description)),
         KELM_V(TSymbol, SpreadBid, I(O.SpreadBid)),
         KELM_V(TSymbol, SpreadAsk, I(O.SpreadAsk)),
         KELM_V(TSymbol, SpreadType, I(O.SpreadType)),
         KELM_V(TSymbol, SwapLong, D(O.SwapLong)),
         KELM_V(TSymbol, SwapShort, D(O.SwapShort)),
         KELM_V(TSymbol, Delay, I(O.Delay)),
         KELM_V(TSymbol, StopLevel, I(O.StopLevel)),
         KELM_V(TSymbol, GapLevel, I(O.GapLevel)),
         KELM_V(TSymbol, CalculationTypeID, En(O.CalculationTypeID)),
         KELM_V(TSymbol, MarginSymbolLocation, I(O.MarginSymbolLocation)),
         KELM_V(TSymbol, MarginSymbolName, S(O.MarginSymbolName)),
         KELM_V(TSymbol, MarginCurrency, S(O.MarginCurrency)),
         KELM_V(TSymbol, Percentage, D(O.Percentage)),
         KELM_V(TSymbol, CoverageMarginStrategy, En(O.CoverageMarginStrategy)),
         KELM_V(TSymbol, TradeForbidden, B(O.TradeForbidden)),
         KELM_V(TSymbol, Commission, D(O.Commission)),
         KELM_V(TSymbol, PriceStep, D(O.PriceStep)),
         KELM_V(TSymbol, SymbolCode, S(O.SymbolCode)),
         KELM_V(TSymbol, SymbolGroupID, I(O.SymbolGroupID)),
         KELM_V(TSymbol, LastPrice, D(O.LastPrice)),
         KELM_V(TSymbol, MaxPrice, D(O.MaxPrice)),
         KELM_V(TSymbol, MinPrice, D(O.MinPrice)),
         KELM_V(TSymbol, OpenPrice, D(O.OpenPrice)),
         KELM_V(TSymbol, PreviousClosePrice, D(O.PreviousClosePrice)),
         KELM_V(TSymbol, PrototypeServerID, I(O.PrototypeServerID)),
         KELM_V(TSymbol, NeedToRefreshGrids, B(O.NeedToRefreshGrids)),
         KELM_V(TSymbol, QuotesFeed, S(O.QuotesFeed)),
         KELM_V(TSymbol, Asset, S(O.Asset)),
         KELM_V(TSymbol, MinimumLot, En(O.MinimumLot))},
        {},
        // Properties: an inner name is ignored.
        {KELM_V(TSymbol, Ask, D(O.Ask())), KELM_V(TSymbol, Bid, D(O.Bid())),
         KELM_V(TSymbol, CalculationType, S(O.CalculationType())),
         KELM_V(TSymbol, Precision, I(O.Precision())),
         KELM_V(TSymbol, FormattedPrecision, D(O.FormattedPrecision())),
         KELM_V(TSymbol, Change, B(O.Change())), KELM_V(TSymbol, SymbolName, S(O.SymbolName())),
         KELM_V(TSymbol, Time, D(O.Time())), KELM_V(TSymbol, Spread, I(O.Spread())),
         KELM_V(TSymbol, Digits, I(O.Digits())), KELM_V(TSymbol, ContractSize, I(O.ContractSize())),
         KELM_V(TSymbol, FormattedLastTradeQuote, S(O.FormattedLastTradeQuote())),
         KELM_V(TSymbol, DayPercentage, D(O.DayPercentage()))}};
    return T;
}

// A group leads on to its deposit symbol, which may be absent. From an account,
// "Group.DepositSymbol.Digits" is split to "GROUP" and "DepositSymbol.Digits", here to
// "DEPOSITSYMBOL" and "Digits", and ends as an int from the symbol table.
const TFieldTable<TGroup>& GroupTable() {
    static const auto& T = *new const TFieldTable<TGroup>{
        {KELM_V(TGroup, ID, I(O.ID)),
         KELM_V(TGroup, Name, S(O.Name)),
         KELM_V(TGroup, Description, S(O.Description)),
         KELM_V(TGroup, DepositCurrency, S(O.DepositCurrency)),
         KELM_V(TGroup, PositionStep, En(O.PositionStep)),
         KELM_V(TGroup, GroupIsDemo, B(O.GroupIsDemo)),
         KELM_V(TGroup, RegistryDate, D(O.RegistryDate)),
         KELM_V(TGroup, SumInput, D(O.SumInput)),
         KELM_V(TGroup, SumOutput, D(O.SumOutput)),
         KELM_V(TGroup, InOut, D(O.InOut)),
         KELM_V(TGroup, SumInputBonus, D(O.SumInputBonus)),
         KELM_V(TGroup, SumOutputBonus, D(O.SumOutputBonus)),
         KELM_V(TGroup, SumSpendBonus, D(O.SumSpendBonus)),
         KELM_V(TGroup, SumHistory, D(O.SumHistory)),
         KELM_V(TGroup, SumHedgeHistory, D(O.SumHedgeHistory)),
         KELM_V(TGroup, SumBalanceStar, D(O.SumBalanceStar)),
         KELM_V(TGroup, DepositLocation, I(O.DepositLocation)),
         KELM_V(TGroup, MaxOptionSumm, I(O.MaxOptionSumm)),
         KELM_V(TGroup, MinOptionSumm, I(O.MinOptionSumm)),
         KELM_V(TGroup, OptionSummLevel1, I(O.OptionSummLevel1)),
         KELM_V(TGroup, OptionSummLevel2, I(O.OptionSummLevel2)),
         KELM_V(TGroup, OptionSummLevel3, I(O.OptionSummLevel3)),
         KELM_V(TGroup, GroupIsTrust, B(O.GroupIsTrust)),
         KELM_V(TGroup, OptionEqualityPrices, B(O.OptionEqualityPrices)),
         KELM_V(TGroup, TradeWithRobots, B(O.TradeWithRobots)),
         KELM_V(TGroup, TradingInMoney, B(O.TradingInMoney)),
         KELM_V(TGroup, Deleted, B(O.Deleted)),
         KELM_V(TGroup, DelDate, D(O.DelDate))},
        {KELM_N(TGroup, DepositSymbol,
                O.DepositSymbol.get() ? O.DepositSymbol->GetFieldValue(Inner) : QVariant())},
        // Properties: an inner name is ignored.
        {KELM_V(TGroup, MainCharactersDescription, S(O.MainCharactersDescription()))}};
    return T;
}

// Apart from the two stored fields, the entries call getters of the account's positions when they
// are read. Unusual spellings such as FormattedPladge are part of the key and must be passed as
// they stand, though in any letter case.
const TFieldTable<TPositions>& PositionsTable() {
    static const auto& T = *new const TFieldTable<TPositions>{
        {KELM_V(TPositions, CurrentBalance, D(O.CurrentBalance)), KELM_V(TPositions, Locked, D(O.Locked))},
        {},
        // Properties: an inner name is ignored.
        {KELM_V(TPositions, Count, I(O.Count())), KELM_V(TPositions, Profit, D(O.Profit())),
         KELM_V(TPositions, Pips, D(O.Pips())), KELM_V(TPositions, Margin, D(O.Margin())),
         KELM_V(TPositions, Equity, D(O.Equity())), KELM_V(TPositions, FreeEquity, D(O.FreeEquity())),
         KELM_V(TPositions, levelEquity, D(O.levelEquity())),
         KELM_V(TPositions, GetLevelEquity, D(O.GetLevelEquity())),
         KELM_V(TPositions, FormattedProfit, S(O.FormattedProfit())),
         KELM_V(TPositions, FormattedPips, S(O.FormattedPips())),
         KELM_V(TPositions, FormattedEquity, S(O.FormattedEquity())),
         KELM_V(TPositions, FormattedfreeEquity, S(O.FormattedfreeEquity())),
         KELM_V(TPositions, FormattedlevelEquity, S(O.FormattedlevelEquity())),
         KELM_V(TPositions, FormattedPladge, S(O.FormattedPladge()))}};
    return T;
}

// CurrentSums and ReportSums are records held inside the account, so they need no null test,
// unlike Group, Positions and ToolOfDeposit. FID and ID read the same number, but the first counts
// as a field and the second as a property, which decides whether an inner name is refused or
// ignored. HedgeResult is converted to double before it is stored. The last list has just the four
// dates, because amounts such as Equity and Profit come from getters and have no member to point
// at.
const TFieldTable<TTrader>& TraderTable() {
    static const auto& T = *new const TFieldTable<TTrader>{
        {// Fields (those of TSimpleTrader included).
         KELM_V(TTrader, Password, S(O.Password)),
         KELM_V(TTrader, Surname, S(O.Surname)),
         KELM_V(TTrader, FID, I(O.ID())),
         KELM_V(TTrader, FOnlineStatus, B(O.OnlineStatus())),
         KELM_V(TTrader, Name, S(O.Name)),
         KELM_V(TTrader, Patronymic, S(O.Patronymic)),
         KELM_V(TTrader, Address, S(O.Address)),
         KELM_V(TTrader, Index, S(O.Index)),
         KELM_V(TTrader, Email, S(O.Email)),
         KELM_V(TTrader, Country, S(O.Country)),
         KELM_V(TTrader, Region, S(O.Region)),
         KELM_V(TTrader, City, S(O.City)),
         KELM_V(TTrader, IP, S(O.IP)),
         KELM_V(TTrader, Leverage, I(O.Leverage)),
         KELM_V(TTrader, TradePermission, B(O.TradePermission)),
         KELM_V(TTrader, Delay, I(O.Delay)),
         KELM_V(TTrader, RegistrationDate, D(O.RegistrationDate)),
         KELM_V(TTrader, RegistrationIP, S(O.RegistrationIP)),
         KELM_V(TTrader, StopOut, I(O.StopOut)),
         KELM_V(TTrader, MinDeposit, I(O.MinDeposit)),
         KELM_V(TTrader, PercentOnFreeDeposit, I(O.PercentOnFreeDeposit)),
         KELM_V(TTrader, OrderLevel, I(O.OrderLevel)),
         KELM_V(TTrader, Comment, S(O.Comment)),
         KELM_V(TTrader, PriceStrategyID, I(O.PriceStrategyID)),
         KELM_V(TTrader, HedgeStrategyID, I(O.HedgeStrategyID)),
         KELM_V(TTrader, SpendBonuses, B(O.SpendBonuses)),
         KELM_V(TTrader, ShowBonuses, B(O.ShowBonuses)),
         KELM_V(TTrader, ClientCode, S(O.ClientCode)),
         KELM_V(TTrader, AuthorizationDate, D(O.AuthorizationDate)),
         KELM_V(TTrader, IsLoggedInByInvestorPassword, B(O.IsLoggedInByInvestorPassword)),
         KELM_V(TTrader, InvestorPassword, S(O.InvestorPassword)),
         KELM_V(TTrader, IsLoggedInFundAccount, B(O.IsLoggedInFundAccount)),
         KELM_V(TTrader, IsOptionDealDeleted, B(O.IsOptionDealDeleted)),
         KELM_V(TTrader, LogoutDate, D(O.LogoutDate)),
         KELM_V(TTrader, GroupID, I(O.GroupID)),
         KELM_V(TTrader, DelDate, D(O.DelDate)),
         KELM_V(TTrader, TradeWithRobots, I(O.TradeWithRobots)),
         KELM_V(TTrader, AllowAuthorizationMobileApp, En(O.AllowAuthorizationMobileApp))},
        {KELM_N(TTrader, CurrentSums, AccountSumsTable().Get(O.CurrentSums, Inner, QString())),
         KELM_N(TTrader, ReportSums, ReportSumsTable().Get(O.ReportSums, Inner, QString())),
         KELM_N(TTrader, Group, O.Group.get() ? O.Group->GetFieldValue(Inner) : QVariant()),
         KELM_N(TTrader, Positions, O.Positions ? O.Positions->GetFieldValue(Inner) : QVariant()),
         KELM_N(TTrader, ToolOfDeposit,
                O.ToolOfDeposit.get() ? O.ToolOfDeposit->GetFieldValue(Inner) : QVariant())},
        // Properties: an inner name is ignored.
        {KELM_V(TTrader, Margin, D(O.Margin())),
         KELM_V(TTrader, PersonalEquity, D(O.PersonalEquity())),
         KELM_V(TTrader, Equity, D(O.Equity())),
         KELM_V(TTrader, FreeEquity, D(O.FreeEquity())),
         KELM_V(TTrader, Profit, D(O.Profit())),
         KELM_V(TTrader, ID, I(O.ID())),
         KELM_V(TTrader, OnlineStatus, B(O.OnlineStatus())),
         KELM_V(TTrader, InputEquity, D(O.InputEquity())),
         KELM_V(TTrader, BonusBalance, D(O.BonusBalance())),
         KELM_V(TTrader, FIO, S(O.FIO())),
         KELM_V(TTrader, InOut, D(O.InOut())),
         KELM_V(TTrader, ReportInOut, D(O.ReportInOut())),
         KELM_V(TTrader, BalanceStar, D(O.BalanceStar())),
         KELM_V(TTrader, PositionStep, En(O.PositionStep())),
         KELM_V(TTrader, FormattedProfit, S(O.FormattedProfit())),
         KELM_V(TTrader, FormattedMargin, S(O.FormattedMargin())),
         KELM_V(TTrader, FormattedFreeEquity, S(O.FormattedFreeEquity())),
         KELM_V(TTrader, FormattedEquity, S(O.FormattedEquity())),
         KELM_V(TTrader, FormattedPersonalEquity, S(O.FormattedPersonalEquity())),
         KELM_V(TTrader, FormattedBalance, S(O.FormattedBalance())),
         KELM_V(TTrader, HedgeProfit, D(O.HedgeProfit())),
         KELM_V(TTrader, HedgeResult, D(double(O.HedgeResult()))),
         KELM_V(TTrader, PriceStrategy, En(O.PriceStrategy())),
         KELM_V(TTrader, FormattedPriceStrategy, S(O.FormattedPriceStrategy())),
         KELM_V(TTrader, Pips, D(O.Pips()))},
        // Plain floating fields, read in place by the sorts.
        {KELM_F(TTrader, RegistrationDate), KELM_F(TTrader, AuthorizationDate), KELM_F(TTrader, LogoutDate),
         KELM_F(TTrader, DelDate)}};
    return T;
}

// TraderID and SymbolName are getters here, while a deal stores them as fields; "SymbolName.x"
// thus reads the name for an order and gives no reader for a deal. HedgeStrategyID is a text for
// an order but an integer for an account, so values of the two types should not be compared with
// each other. Current price, profit and pips are computed at each read and have no entry in the
// last list.
const TFieldTable<TSimpleOrder>& OrderTable() {
    static const auto& T = *new const TFieldTable<TSimpleOrder>{
        {KELM_V(TSimpleOrder, FID, I(O.ID())), KELM_V(TSimpleOrder, Volume, D(O.Volume)),
         KELM_V(TSimpleOrder, Amount, D(O.Amount)), KELM_V(TSimpleOrder, OpenDate, D(O.OpenDate)),
         KELM_V(TSimpleOrder, OpenPrice, D(O.OpenPrice)), KELM_V(TSimpleOrder, Swap, D(O.Swap)),
         KELM_V(TSimpleOrder, TP, D(O.TP)), KELM_V(TSimpleOrder, SL, D(O.SL)),
         KELM_V(TSimpleOrder, PriceDigits, I(O.PriceDigits)), KELM_V(TSimpleOrder, Margin, D(O.Margin)),
         KELM_V(TSimpleOrder, PositionType, I(O.PositionType)),
         KELM_V(TSimpleOrder, Commission, D(O.Commission)),
         KELM_V(TSimpleOrder, TrailingStop, I(O.TrailingStop)),
         KELM_V(TSimpleOrder, LabelField, S(O.LabelField))},
        {KELM_N(TSimpleOrder, Client, O.Client ? O.Client->GetFieldValue(Inner) : QVariant()),
         KELM_N(TSimpleOrder, Symbol, O.Symbol.get() ? O.Symbol->GetFieldValue(Inner) : QVariant())},
        // Properties: an inner name is ignored.
        {KELM_V(TSimpleOrder, ID, I(O.ID())),
         KELM_V(TSimpleOrder, FormattedOpenPrice, S(O.FormattedOpenPrice())),
         KELM_V(TSimpleOrder, FormattedTP, S(O.FormattedTP())),
         KELM_V(TSimpleOrder, FormattedSL, S(O.FormattedSL())),
         KELM_V(TSimpleOrder, FormattedPositionType, S(O.FormattedPositionType())),
         KELM_V(TSimpleOrder, TraderID, I(O.TraderID())), KELM_V(TSimpleOrder, FIO, S(O.FIO())),
         KELM_V(TSimpleOrder, Group, S(O.Group())), KELM_V(TSimpleOrder, SymbolName, S(O.SymbolName())),
         KELM_V(TSimpleOrder, CurrentPrice, D(O.CurrentPrice())), KELM_V(TSimpleOrder, Profit, D(O.Profit())),
         KELM_V(TSimpleOrder, Pips, D(O.Pips())), KELM_V(TSimpleOrder, HedgedID, I(O.HedgedID())),
         KELM_V(TSimpleOrder, KelmID, I(O.KelmID())),
         KELM_V(TSimpleOrder, HedgeStrategyID, S(O.GetHedgeStrategyID())),
         KELM_V(TSimpleOrder, AdditionalParameters, S(O.AdditionalParameters()))},
        // Plain floating fields, read in place by the sorts.
        {KELM_F(TSimpleOrder, Volume), KELM_F(TSimpleOrder, Amount), KELM_F(TSimpleOrder, OpenDate),
         KELM_F(TSimpleOrder, OpenPrice), KELM_F(TSimpleOrder, Swap), KELM_F(TSimpleOrder, TP),
         KELM_F(TSimpleOrder, SL), KELM_F(TSimpleOrder, Margin), KELM_F(TSimpleOrder, Commission)}};
    return T;
}

// The members of the common base are listed with the deal's own. GroupName and ClientFIO read the
// stored texts, while the properties Group and FIO prefer the linked account and may differ from
// them. "Client.Surname" has no such fallback and is invalid for a deal whose account is not
// loaded. Each floating field stands in both the first and the last list; a new one left out of
// the last list still sorts through its reader, but FloatMember gives null for it.
const TFieldTable<TDeal>& DealTable() {
    static const auto& T = *new const TFieldTable<TDeal>{
        {KELM_V(TDeal, TraderID, I(O.TraderID)),
         KELM_V(TDeal, ID, I(O.ID)),
         KELM_V(TDeal, SymbolName, S(O.SymbolName)),
         KELM_V(TDeal, Volume, D(O.Volume)),
         KELM_V(TDeal, OpenDate, D(O.OpenDate)),
         KELM_V(TDeal, CloseDate, D(O.CloseDate)),
         KELM_V(TDeal, OpenPrice, D(O.OpenPrice)),
         KELM_V(TDeal, ClosePrice, D(O.ClosePrice)),
         KELM_V(TDeal, TakeProfit, D(O.TakeProfit)),
         KELM_V(TDeal, StopLoss, D(O.StopLoss)),
         KELM_V(TDeal, LabelField, S(O.LabelField)),
         KELM_V(TDeal, GroupName, S(O.GroupName)),
         KELM_V(TDeal, ClientFIO, S(O.ClientFIO)),
         KELM_V(TDeal, Swap, D(O.Swap)),
         KELM_V(TDeal, Margin, D(O.Margin)),
         KELM_V(TDeal, OperationType, S(O.OperationType)),
         KELM_V(TDeal, Profit, D(O.Profit)),
         KELM_V(TDeal, SpendBonus, D(O.SpendBonus)),
         KELM_V(TDeal, PositionID, I(O.PositionID)),
         KELM_V(TDeal, Commission, D(O.Commission)),
         KELM_V(TDeal, QuoteClosePrice, D(O.QuoteClosePrice)),
         KELM_V(TDeal, DepositClosePrice, D(O.DepositClosePrice)),
         KELM_V(TDeal, Balance, D(O.Balance)),
         KELM_V(TDeal, ClosedPositionID, I(O.ClosedPositionID)),
         KELM_V(TDeal, TypeOfClosure, I(O.TypeOfClosure)),
         KELM_V(TDeal, OpeningOrder, S(O.OpeningOrder))},
        {KELM_N(TDeal, Client, O.Client.get() ? O.Client->GetFieldValue(Inner) : QVariant()),
         KELM_N(TDeal, Symbol, O.Symbol.get() ? O.Symbol->GetFieldValue(Inner) : QVariant())},
        // Properties: an inner name is ignored.
        {KELM_V(TDeal, FormattedOpenPrice, S(O.FormattedOpenPrice())),
         KELM_V(TDeal, FormattedClosePrice, S(O.FormattedClosePrice())),
         KELM_V(TDeal, FormattedTP, S(O.FormattedTP())), KELM_V(TDeal, FormattedSL, S(O.FormattedSL())),
         KELM_V(TDeal, FormattedProfit, S(O.FormattedProfit())),
         KELM_V(TDeal, FormattedPips, S(O.FormattedPips())),
         KELM_V(TDeal, FormattedSpendBonus, S(O.FormattedSpendBonus())), KELM_V(TDeal, Group, S(O.Group())),
         KELM_V(TDeal, FIO, S(O.FIO())), KELM_V(TDeal, FormattedPositionType, S(O.FormattedPositionType())),
         KELM_V(TDeal, FormattedOpeningType, S(O.FormattedOpeningType())), KELM_V(TDeal, Pips, D(O.Pips()))},
        // Plain floating fields, read in place by the sorts.
        {KELM_F(TDeal, Volume), KELM_F(TDeal, OpenDate), KELM_F(TDeal, CloseDate), KELM_F(TDeal, OpenPrice),
         KELM_F(TDeal, ClosePrice), KELM_F(TDeal, TakeProfit), KELM_F(TDeal, StopLoss), KELM_F(TDeal, Swap),
         KELM_F(TDeal, Margin), KELM_F(TDeal, Profit), KELM_F(TDeal, SpendBonus), KELM_F(TDeal, Commission),
         KELM_F(TDeal, QuoteClosePrice), KELM_F(TDeal, DepositClosePrice), KELM_F(TDeal, Balance)}};
    return T;
}

#undef KELM_V
#undef KELM_F
#undef KELM_N

} // namespace

// Takes one name, since the nested entries of the other tables pass the rest of the path in a
// single text. Any further step is found by its dot.
QVariant TSymbol::GetFieldValue(const QString& Name) const {
    return SymbolTable().Get(*this, Name, QString());
}

QVariant TGroup::GetFieldValue(const QString& Name) const {
    return GroupTable().Get(*this, Name, QString());
}

// Serves the path from an account: "Positions.Profit" arrives here as "Profit".
QVariant TPositions::GetFieldValue(const QString& Name) const {
    return PositionsTable().Get(*this, Name, QString());
}

// "Group.Name" alone and "Group" with the inner name "Name" lead to the same entry, so callers may
// use either form.
QVariant TTrader::GetFieldValue(const QString& Name, const QString& InnerName) const {
    return TraderTable().Get(*this, Name, InnerName);
}

QVariant TSimpleOrder::GetFieldValue(const QString& Name, const QString& InnerName) const {
    return OrderTable().Get(*this, Name, InnerName);
}

QVariant TDeal::GetFieldValue(const QString& Name, const QString& InnerName) const {
    return DealTable().Get(*this, Name, InnerName);
}

// The reader refers to no particular account, just to the one passed at each call, so it can be
// kept and used for a whole array. It may be empty when the name cannot be resolved.
TFieldReader<TTrader> TTrader::FieldReader(const QString& Name, const QString& InnerName) {
    return TraderTable().Resolve(Name, InnerName);
}

TFieldReader<TSimpleOrder> TSimpleOrder::FieldReader(const QString& Name, const QString& InnerName) {
    return OrderTable().Resolve(Name, InnerName);
}

// For "Client.Surname" the outer name is looked up once, but the account's table is searched again
// for each deal, so a nested column costs more per object than a plain one.
TFieldReader<TDeal> TDeal::FieldReader(const QString& Name, const QString& InnerName) {
    return DealTable().Resolve(Name, InnerName);
}

namespace {
// The pointer serves just to choose the overload by type and is not read, which is why FloatMember
// can pass null.
const TFieldTable<TTrader>& TableOf(const TTrader*) {
    return TraderTable();
}
const TFieldTable<TSimpleOrder>& TableOf(const TSimpleOrder*) {
    return OrderTable();
}
const TFieldTable<TDeal>& TableOf(const TDeal*) {
    return DealTable();
}
} // namespace

// T cannot be deduced from the two texts, so callers must name it. FloatMember<TDeal> with
// "profit" gives a pointer to TDeal::Profit; with "Pips", a property, or
// "Client.RegistrationDate", a nested path, it gives null.
template <class T> double T::*FloatMember(const QString& Name, const QString& InnerName) {
    return TableOf(static_cast<const T*>(nullptr)).FloatMember(Name, InnerName);
}
// The template body is in this source file, so the linker finds just the types instantiated here.
// Another type needs its own table, a TableOf overload and a line like these.
template double TTrader::*FloatMember<TTrader>(const QString&, const QString&);
template double TSimpleOrder::*FloatMember<TSimpleOrder>(const QString&, const QString&);
template double TDeal::*FloatMember<TDeal>(const QString&, const QString&);

} // namespace Structure
