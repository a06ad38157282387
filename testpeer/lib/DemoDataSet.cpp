/*
 * Builds an in-memory trading back office from a seed and turns parts of it into binary messages.
 * The constructor fills symbols, groups, managers, accounts and trades in a fixed order, drawing
 * from one random generator, so that each step finds what it depends on. Later changes go through
 * the Add, Remove and Close methods, which keep the records inside each account in step with hash
 * maps from record ID to account ID. The message methods only read this state: they append tagged
 * values to a block, whose order of writes is the wire format, and wrap it with a code.
 */
#include "DemoDataSet.h"

#include "ClientLayer/all_codes_Unit.h"
#include "model/Quote.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// Value blocks

void TValueBlock::Tag(uint16_t T) {
    // Starts a value and counts it, so each writer calls this exactly once and before its payload.
    // The tag goes out low byte first: 258 becomes the bytes 02 01, and 3 becomes 03 00.
    char b[2];
    qToLittleEndian<quint16>(T, b);
    FBytes.append(b, 2);
    ++FCount;
}

// Six bytes in all, two of tag and four of value; AccountIDs sizes its buffer from this.
void TValueBlock::Int32(int32_t V) {
    Tag(3);
    char b[4];
    qToLittleEndian<qint32>(V, b);
    FBytes.append(b, 4);
}

void TValueBlock::Byte(uint8_t V) {
    Tag(17);
    FBytes.append(char(V));
}

void TValueBlock::Int64(int64_t V) {
    Tag(20);
    char b[8];
    qToLittleEndian<qint64>(V, b);
    FBytes.append(b, 8);
}

void TValueBlock::Double(double V) {
    Tag(5);
    char b[8];
    qToLittleEndian<double>(V, b);
    FBytes.append(b, 8);
}

// Has the same eight-byte payload as Double, so the tag alone tells a date from a plain number.
// Dates are day counts with the time of day as the fraction: 0.5 is noon.
void TValueBlock::DateTime(double V) {
    Tag(7);
    char b[8];
    qToLittleEndian<double>(V, b);
    FBytes.append(b, 8);
}

void TValueBlock::Boolean(bool V) {
    Tag(11);
    FBytes.append(char(V ? 1 : 0));
}

// The length counts UTF-16 units, not bytes or visible characters, so a character outside the
// basic plane counts as two. "USD" takes 12 bytes: 2 of tag, 4 holding the length 3, and 6 of
// text. An empty string still writes its tag and a zero length, and so keeps its place in the
// message.
void TValueBlock::Text(const QString& V) {
    Tag(258);
    char b[4];
    qToLittleEndian<qint32>(qint32(V.size()), b);
    FBytes.append(b, 4);
    // The old end must be taken before the resize, because it is where the characters go. The data
    // pointer is fetched after the resize, which may move the buffer.
    const qsizetype at = FBytes.size();
    FBytes.resize(at + V.size() * 2);
    qToLittleEndian<quint16>(V.utf16(), V.size(), FBytes.data() + at);
}

// Puts a 12-byte header before the values: the code, the block's length in bytes (not its number
// of values), and four bytes that stay zero from the initialiser. A block of 24 bytes thus gives a
// body of 36.
QByteArray TDemoMessage::Body() const {
    char header[12] = {};
    qToLittleEndian<qint32>(Code, header);
    qToLittleEndian<qint32>(qint32(Block.size()), header + 4);
    return QByteArray(header, 12) + Block;
}

// Captures the bytes and the value count together, so call it after the last value has been
// written to the block.
TDemoMessage MakeMessage(int Code, const TValueBlock& Values) {
    return {Code, Values.Bytes(), Values.Count()};
}

// ---------------------------------------------------------------------------------------------
// Generation

namespace {

// The reference day of the generated history (1 March 2025): dates do not depend on the clock, so
// one seed always gives the same data.
constexpr double cBaseDay = 45717.0;

// One row of the fixed symbol table. Digits is the number of decimals of a price, and SpreadPoints
// counts units of the last decimal, so the two must be changed together: 12 points at 5 digits are
// 0.00012, while 10 points at 0 digits are 10.
struct TSymbolSeed {
    const char* Name;
    const char* Description;
    int Group; // 1 forex, 2 CFD, 3 metals
    int Digits;
    int ContractSize;
    double Price;
    int SpreadPoints;
    const char* Quote;
    const char* Margin;
};

// The order of rows matters. The first row must stay EURUSD, because the generated option
// positions take their price from the symbol at index 0, and inserting or moving a row also shifts
// which random numbers the later data gets. The dollar pairs serve as conversion rates too, so a
// currency used here as quote or margin currency needs a pair with USD for margins and profits in
// it to convert.
const TSymbolSeed cSymbols[] = {
    {"EURUSD", "Euro vs US Dollar", 1, 5, 100000, 1.08512, 12, "USD", "EUR"},
    {"GBPUSD", "Great Britain Pound vs US Dollar", 1, 5, 100000, 1.26340, 15, "USD", "GBP"},
    {"USDJPY", "US Dollar vs Japanese Yen", 1, 3, 100000, 149.820, 14, "JPY", "USD"},
    {"USDCHF", "US Dollar vs Swiss Franc", 1, 5, 100000, 0.88310, 16, "CHF", "USD"},
    {"AUDUSD", "Australian Dollar vs US Dollar", 1, 5, 100000, 0.65520, 14, "USD", "AUD"},
    {"USDCAD", "US Dollar vs Canadian Dollar", 1, 5, 100000, 1.35410, 18, "CAD", "USD"},
    {"NZDUSD", "New Zealand Dollar vs US Dollar", 1, 5, 100000, 0.61050, 20, "USD", "NZD"},
    {"EURGBP", "Euro vs Great Britain Pound", 1, 5, 100000, 0.85890, 17, "GBP", "EUR"},
    {"EURJPY", "Euro vs Japanese Yen", 1, 3, 100000, 162.550, 20, "JPY", "EUR"},
    {"GBPJPY", "Great Britain Pound vs Japanese Yen", 1, 3, 100000, 189.270, 28, "JPY", "GBP"},
    {"EURCHF", "Euro vs Swiss Franc", 1, 5, 100000, 0.95820, 20, "CHF", "EUR"},
    {"XAUUSD", "Gold vs US Dollar", 3, 2, 100, 2035.40, 35, "USD", "XAU"},
    {"XAGUSD", "Silver vs US Dollar", 3, 3, 5000, 22.870, 30, "USD", "XAG"},
    {"XPTUSD", "Platinum vs US Dollar", 3, 2, 50, 905.30, 250, "USD", "XPT"},
    {"US500", "US 500 Index", 2, 1, 10, 4985.5, 6, "USD", "USD"},
    {"DE40", "Germany 40 Index", 2, 1, 10, 17020.0, 15, "EUR", "EUR"},
    {"UK100", "UK 100 Index", 2, 1, 10, 7640.0, 12, "GBP", "GBP"},
    {"JP225", "Japan 225 Index", 2, 0, 10, 36250, 10, "JPY", "JPY"},
    {"USOIL", "US Crude Oil", 2, 2, 1000, 76.45, 5, "USD", "USD"},
    {"UKOIL", "Brent Crude Oil", 2, 2, 1000, 81.20, 5, "USD", "USD"},
};

const char* const cFirstNames[] = {"Anna",  "Boris",   "Clara", "David", "Elena", "Felix",
                                   "Greta", "Henrik",  "Irina", "Jonas", "Katja", "Lukas",
                                   "Maria", "Nikolai", "Olga",  "Pavel", "Rosa",  "Stefan",
                                   "Tanja", "Viktor",  "Wanda", "Yuri",  "Zoe",   "Milan"};
const char* const cSurnames[] = {"Adler",  "Baumann", "Carver", "Dorn",   "Eckert", "Falk",
                                 "Gruber", "Hahn",    "Ivanov", "Jansen", "Keller", "Lorenz",
                                 "Moser",  "Novak",   "Orlov",  "Petrov", "Quast",  "Richter",
                                 "Sokol",  "Tomasz",  "Ulrich", "Vogel",  "Weber",  "Zeman"};
// Runs parallel to the list of cities: one random index picks from both, so that Berlin goes with
// Germany. Both lists must keep the same order and six entries, since the index is drawn from 0 to
// 5.
const char* const cCountries[] = {"Germany", "Austria", "Poland", "Czechia", "Estonia", "Cyprus"};
const char* const cCities[] = {"Berlin", "Vienna", "Warsaw", "Prague", "Tallinn", "Limassol"};

// Rounds halves away from zero at the given decimal. With 5 digits, 1.085126 becomes 108512.6,
// then 108513, then 1.08513. Prices pass through here so that two quotes equal at the symbol's
// precision also compare equal as doubles, which MoveQuotes relies on.
double Round(double V, int Digits) {
    const double f = std::pow(10.0, Digits);
    return std::round(V * f) / f;
}

// The array size N comes from the argument's type, so a list can grow without a change here. The
// bounds of the draw are inclusive, hence N - 1.
template <class T, size_t N> const T& Pick(std::mt19937& R, const T (&Items)[N]) {
    return Items[std::uniform_int_distribution<size_t>(0, N - 1)(R)];
}

// Both bounds are inclusive: 0 to 9 gives ten outcomes, so a test for 0 holds one time in ten.
int Uniform(std::mt19937& R, int Low, int High) {
    return std::uniform_int_distribution<int>(Low, High)(R);
}

double Real(std::mt19937& R, double Low, double High) {
    return std::uniform_real_distribution<double>(Low, High)(R);
}

} // namespace

// Zero accounts are accepted and give a set with symbols, groups and managers but no trades; only
// negative sizes throw, before anything is generated.
TDemoDataSet::TDemoDataSet(const TDemoOptions& Options) : FOptions(Options) {
    if (FOptions.Accounts < 0 || FOptions.PositionsPerAccount < 0)
        throw std::invalid_argument("negative demo size");
    // The start time is the reference day rather than the clock, and Monitor reports it.
    FStartTime = cBaseDay;
    Generate();
}

void TDemoDataSet::Generate() {
    // One generator serves the whole generation, so the data depends on the number and order of
    // draws. Adding, removing or moving a single draw changes everything generated after it for
    // the same seed.
    std::mt19937 R(FOptions.Seed);

    // Dates are offsets from the reference day: 306 days after 1 March 2025 is 1 January 2026. A
    // symbol group refers to holidays by ID, so these IDs must match the lists given to the groups
    // below.
    Holidays.push_back({1, QStringLiteral("New Year"), cBaseDay + 306, cBaseDay + 307});
    Holidays.push_back({2, QStringLiteral("Spring Holiday"), cBaseDay + 45, cBaseDay + 46});
    // Day 1 is Sunday. Forex and metals (the options' symbols) trade around the clock on every day,
    // so that the demo trades, and its tests run, at whatever hour and weekday they are started;
    // CFDs trade by day on working days.
    const QString AroundTheClock =
        QStringLiteral("1;0;0;23;59;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;6;0;0;23;59;7;0;0;23;59;");
    SymbolGroups.push_back({1, QStringLiteral("Forex"), QStringLiteral("Currency pairs"), AroundTheClock, {1}});
    SymbolGroups.push_back({2,
                            QStringLiteral("CFD"),
                            QStringLiteral("Indices and energies"),
                            QStringLiteral("2;8;0;21;0;3;8;0;21;0;4;8;0;21;0;5;8;0;21;0;6;8;0;20;0;"),
                            {1, 2}});
    SymbolGroups.push_back({3,
                            QStringLiteral("Metals"),
                            QStringLiteral("Precious metals"),
                            AroundTheClock,
                            {1}});

    // The symbols come before the accounts and trades because each position takes its price, and
    // its margin, from them.
    for (const TSymbolSeed& s : cSymbols) {
        TDemoSymbol y;
        y.Name = QString::fromLatin1(s.Name);
        y.Description = QString::fromLatin1(s.Description);
        y.SymbolGroupID = s.Group;
        y.Digits = s.Digits;
        y.ContractSize = s.ContractSize;
        // Type 1 makes MarginOf charge the full price with no leverage; it goes to group 2 and
        // type 0 to the others.
        y.CalculationType = s.Group == 2 ? 1 : 0;
        y.QuoteCurrency = QString::fromLatin1(s.Quote);
        y.MarginCurrency = QString::fromLatin1(s.Margin);
        y.Asset = s.Group == 1   ? QStringLiteral("Currency")
                  : s.Group == 2 ? QStringLiteral("Index")
                                 : QStringLiteral("Metal");
        // The spread is kept as a price difference, so the ask can always be rebuilt as bid plus
        // spread. EURUSD has 12 / 100000 = 0.00012, and a bid of 1.08512 gives an ask of 1.08524.
        y.Spread = s.SpreadPoints / std::pow(10.0, s.Digits);
        y.Bid = Round(s.Price * (1 + Real(R, -0.002, 0.002)), s.Digits);
        y.Ask = Round(y.Bid + y.Spread, s.Digits);
        y.SwapLong = Round(Real(R, -8, 2), 2);
        y.SwapShort = Round(Real(R, -4, 4), 2);
        y.Commission = s.Group == 2 ? 2.5 : 0;
        y.QuoteTime = cBaseDay;
        Symbols.push_back(y);
    }

    // Fills the fields the groups have in common. The registry date grows with the ID, so group 1
    // is dated 399 days before the reference day and group 2 one day later.
    auto group = [&](int ID, const char* Name, const char* Description, const char* Currency) {
        TDemoGroup g;
        g.ID = ID;
        g.Name = QString::fromLatin1(Name);
        g.Description = QString::fromLatin1(Description);
        g.DepositCurrency = QString::fromLatin1(Currency);
        g.RegistryDate = cBaseDay - 400 + ID;
        return g;
    };
    Groups.push_back(group(1, "Real USD", "Live accounts in US dollars", "USD"));
    Groups.push_back(group(2, "Demo USD", "Demo accounts", "USD"));
    // Acts on the group pushed just before it, so this line must stay directly after that push;
    // the same holds for the other uses of back() here.
    Groups.back().IsDemo = true;
    Groups.push_back(group(3, "Real EUR", "Live accounts in euros", "EUR"));
    Groups.push_back(group(4, "Money USD", "Accounts trading in money", "USD"));
    Groups.back().TradingInMoney = true;
    // The last ID given to a live group. The archived group below already holds 5, so the first
    // call of NextGroupID steps over it and returns 6.
    FLastGroupID = 4;
    ArchivedGroups.push_back(group(5, "Old Promo", "Closed promotion", "USD"));
    ArchivedGroups.back().RegistryDate = cBaseDay - 30;

    TDemoManager super;
    super.ID = cSuperManager;
    super.Name = QStringLiteral("Super Manager");
    super.Password = cPassword;
    super.RegistryDate = cBaseDay - 500;
    // Every right is switched on for this manager, while the next one gets five chosen rights.
    std::fill(std::begin(super.Rights), std::end(super.Rights), true);
    super.GroupIDs = {1, 2, 3, 4};
    TDemoManager desk;
    desk.ID = cOrdinaryManager;
    desk.Name = QStringLiteral("Desk Manager");
    desk.Password = cPassword;
    desk.RegistryDate = cBaseDay - 200;
    for (TDemoRight r : {drObserve, drCreateAccounts, drInOutMoney, drTrade, drExport})
        desk.Rights[r] = true;
    // Group IDs decide what a manager sees: this one is shown groups 1 and 2, so accounts in
    // groups 3 and 4 are left out of its group sums.
    desk.GroupIDs = {1, 2};
    Managers = {desk, super};
    FLastManagerID = cSuperManager;

    // Reserves the space up front so that the vector does not move its accounts again and again
    // while they are generated.
    Accounts.reserve(size_t(FOptions.Accounts));
    for (int i = 0; i < FOptions.Accounts; ++i)
        GenerateAccount(R, 100001 + i);
    // Must follow the accounts, groups and symbols: trades are dealt out to existing accounts, and
    // the margin of a position would be 0 without its symbol and group.
    GenerateTrades(R);

    // The name of this setting is repeated in the option positions made by GenerateTrades, so
    // rename both together.
    OptionSettings.push_back({1,
                              QStringLiteral("Express EURUSD"),
                              QStringLiteral("EURUSD"),
                              0,
                              true,
                              {{1, 60, 0, 80, 0, 60}, {2, 300, 0, 82, 0, 60}}});
    OptionSettings.push_back({2,
                              QStringLiteral("Classic XAUUSD"),
                              QStringLiteral("XAUUSD"),
                              1,
                              true,
                              {{3, 900, 10, 75, 30, 300}}});
    for (const QString& key : OptionTypeKeys)
        OptionTypeNames << key;
    DataFeeds.push_back(
        {QStringLiteral("Feed-A"), QStringLiteral("127.0.0.1"), QStringLiteral("Main feed"), 7001});
    DataFeeds.push_back(
        {QStringLiteral("Feed-B"), QStringLiteral("127.0.0.1"), QStringLiteral("Backup feed"), 7002});
    IPRanges.push_back({1, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.255")});
    PrototypeServers.push_back({1, QStringLiteral("Prototype"), QStringLiteral("127.0.0.1:4902")});
    ArchivedAccounts.push_back({90001, QStringLiteral("Petra"), QStringLiteral(""), QStringLiteral("Lind"),
                                QStringLiteral("petra.lind@example.com"), QStringLiteral("Old Promo"),
                                cBaseDay - 20});
    ArchivedAccounts.push_back({90002, QStringLiteral("Oskar"), QStringLiteral(""), QStringLiteral("Berg"),
                                QStringLiteral("oskar.berg@example.com"), QStringLiteral("Real USD"),
                                cBaseDay - 10});
    JournalFiles << qMakePair(QStringLiteral("journal01.03.25.log"), qint64(4096))
                 << qMakePair(QStringLiteral("journal02.03.25.log"), qint64(8192));
    BuildMainSettings();
}

// Draws one account, stores it and books its opening money. The ID is given by the caller and must
// be new, since the index entry is simply overwritten.
void TDemoDataSet::GenerateAccount(std::mt19937& R, int ID) {
    TDemoAccount a;
    a.ID = ID;
    const int g = Uniform(R, 0, 99);
    // One draw from 0 to 99 is cut into shares: 60 percent go to group 1, 15 percent each to
    // groups 2 and 3, and the last 10 percent to group 4. A draw of 74 gives group 2, and 75 gives
    // group 3.
    a.GroupID = g < 60 ? 1 : g < 75 ? 2 : g < 90 ? 3 : 4;
    a.Name = QString::fromLatin1(Pick(R, cFirstNames));
    a.Surname = QString::fromLatin1(Pick(R, cSurnames));
    a.Patronymic = QString();
    const int place = Uniform(R, 0, 5);
    a.Country = QString::fromLatin1(cCountries[place]);
    a.City = QString::fromLatin1(cCities[place]);
    a.Region = a.City;
    a.Index = QString::number(10000 + Uniform(R, 0, 89999));
    a.Address = QStringLiteral("Street %1").arg(Uniform(R, 1, 200));
    a.Email = QStringLiteral("%1.%2@example.com").arg(a.Name.toLower(), QString::number(ID));
    a.RegistrationDate = cBaseDay - Uniform(R, 1, 360) + Real(R, 0, 1);
    a.Password = QStringLiteral("pw%1").arg(ID);
    a.InvestorPassword = QStringLiteral("inv%1").arg(ID);
    a.Leverage = std::array<int, 4>{50, 100, 200, 500}[size_t(Uniform(R, 0, 3))];
    a.Comment = Uniform(R, 0, 9) == 0 ? QStringLiteral("VIP") : QString();
    a.RegistrationIP = QStringLiteral("127.0.%1.%2").arg(Uniform(R, 0, 255)).arg(Uniform(R, 1, 254));
    a.Online = Uniform(R, 0, 9) == 0;
    // An account online has an address and a login within the day before the reference day. One
    // offline logged in at least two days before it and left within a day, so its logout always
    // lies after its login and before the reference day.
    if (a.Online) {
        a.IP = a.RegistrationIP;
        a.AuthorizationDate = cBaseDay - Real(R, 0, 1);
    } else {
        a.AuthorizationDate = cBaseDay - Uniform(R, 2, 30);
        a.LogoutDate = a.AuthorizationDate + Real(R, 0, 1);
    }
    // The index must be taken before the push, when the size is still the position the new account
    // will get. FLastAccountID follows the highest number so that AddAccount continues after it.
    FAccountIndex[ID] = Accounts.size();
    FLastAccountID = std::max(FLastAccountID, ID);
    Accounts.push_back(std::move(a));
    // The local account has been moved from, so all further work goes through the stored one. The
    // reference holds until Accounts grows or shrinks.
    TDemoAccount& added = Accounts.back();
    TDemoDeposit first;
    first.Date = added.RegistrationDate + 0.01;
    first.Amount = Uniform(R, 10, 500) * 100.0;
    first.Comment = QStringLiteral("Initial deposit");
    first.Manager = QStringLiteral("Super Manager");
    // AddDeposit stores a copy and leaves the account's sums alone, so the caller adjusts them; a
    // deposit without the matching sum would make period sums and whole-time sums disagree.
    AddDeposit(added, first);
    added.SumInput = first.Amount;
    // One account in five also withdraws. The amount is negative in the record but positive in
    // SumOutput: a draw of 3 gives -150 and 150. At most 500 goes out and at least 1000 came in,
    // so the deposits still add up to a positive amount.
    if (Uniform(R, 0, 4) == 0) {
        TDemoDeposit out;
        out.Date = added.RegistrationDate + 10;
        out.Amount = -Uniform(R, 1, 10) * 50.0;
        out.Comment = QStringLiteral("Withdrawal");
        out.Manager = first.Manager;
        AddDeposit(added, out);
        added.SumOutput = -out.Amount;
    }
}

// Deals out positions, orders, closed deals, coverage and options to random accounts. The early
// return for an empty set is needed because anyAccount would otherwise draw from 0 to -1, which is
// not a valid range.
void TDemoDataSet::GenerateTrades(std::mt19937& R) {
    if (Accounts.empty())
        return;
    const int symbolCount = int(Symbols.size());
    auto anyAccount = [&]() -> TDemoAccount& {
        return Accounts[size_t(Uniform(R, 0, int(Accounts.size()) - 1))];
    };
    // Widened before the multiplication, since the product of two ints could overflow. It is a
    // total for the whole set: accounts are picked at random, so one may get several times the
    // average and another none.
    const long long positions = (long long)FOptions.Accounts * FOptions.PositionsPerAccount;
    for (long long i = 0; i < positions; ++i) {
        TDemoAccount& a = anyAccount();
        const TDemoSymbol& s = Symbols[size_t(Uniform(R, 0, symbolCount - 1))];
        TDemoPosition p;
        p.Symbol = s.Name;
        // Type 105 is a buy and 104 a sell throughout this code: a buy opens at the ask, a sell at
        // the bid.
        p.Type = Uniform(R, 0, 1) ? 105 : 104;
        p.Volume = Uniform(R, 1, 50) / 10.0;
        const double mid = p.Type == 105 ? s.Ask : s.Bid;
        p.OpenPrice = Round(mid * (1 + Real(R, -0.01, 0.01)), s.Digits);
        p.OpenDate = cBaseDay - Real(R, 0, 20);
        p.Swap = Round(Real(R, -5, 1), 2);
        p.OpenContractSize = s.ContractSize;
        // Charges are negative. At 2.5 per lot, 2.0 lots cost -5; the symbols outside group 2 have
        // no commission, so the charge is zero.
        p.Commission = -s.Commission * p.Volume;
        AddPosition(a, p);
    }
    // Integer division: a set of fewer than four accounts gets no pending orders, and ten accounts
    // get two.
    for (int i = 0; i < FOptions.Accounts / 4; ++i) {
        TDemoAccount& a = anyAccount();
        const TDemoSymbol& s = Symbols[size_t(Uniform(R, 0, symbolCount - 1))];
        TDemoOrder o;
        o.Symbol = s.Name;
        // The kinds run from 100 to 103: FillOf turns 100 and 102 into buys and 101 and 103 into
        // sells.
        o.Kind = 100 + Uniform(R, 0, 3);
        o.Volume = Uniform(R, 1, 20) / 10.0;
        const bool below = o.Kind == 100 || o.Kind == 103; // buy limit and sell stop wait below
        // Sets the order 2 percent away from the bid, so it is not already due at the generated
        // price. A bid of 100 gives 98 or 102.
        o.Price = Round(s.Bid * (below ? 0.98 : 1.02), s.Digits);
        o.OpenDate = cBaseDay - Real(R, 0, 5);
        AddOrder(a, o);
    }
    for (TDemoAccount& a : Accounts) {
        const int deals = Uniform(R, 0, 2);
        for (int d = 0; d < deals; ++d) {
            const TDemoSymbol& s = Symbols[size_t(Uniform(R, 0, symbolCount - 1))];
            TDemoDeal deal;
            deal.Symbol = s.Name;
            deal.OperationType = Uniform(R, 0, 1) ? QStringLiteral("Buy") : QStringLiteral("Sell");
            deal.Volume = Uniform(R, 1, 30) / 10.0;
            // Opened 20 to 60 days before the reference day and closed at most 10 days later, so
            // each of these deals is over at least 10 days before that day.
            deal.OpenDate = cBaseDay - Real(R, 20, 60);
            deal.CloseDate = deal.OpenDate + Real(R, 0.1, 10);
            deal.OpenPrice = Round(s.Bid * (1 + Real(R, -0.01, 0.01)), s.Digits);
            deal.ClosePrice = Round(s.Bid * (1 + Real(R, -0.01, 0.01)), s.Digits);
            // Drawn by itself and not worked out from the prices, so these deals do not show how
            // CloseProfit would value them.
            deal.Profit = Round(Real(R, -300, 400), 2);
            // The profit goes into the account first so that the balance noted in the deal already
            // includes it. The other order would store the balance from before the deal.
            a.SumHistory += deal.Profit;
            deal.Balance = a.Balance();
            deal.OpeningOrder = QStringLiteral("-1");
            // The ID exists only after AddDeal has assigned it, so the values that depend on it
            // are set on the stored deal. The reference ends with the next deal added to this
            // account.
            TDemoDeal& added = AddDeal(a, deal);
            // Every fourth deal came from a pending order; deals were closed in every way there is.
            if (added.ID % 4 == 0)
                added.OpeningOrder = QStringLiteral("%1 %2").arg(100 + added.ID / 4 % 4).arg(5000 + added.ID);
            // Cycles through 210 to 219 by the last digit of the ID. Deal 8 gets 218 and, as a
            // multiple of four, the opening order "102 5008": 8 / 4 % 4 is 2, and 5000 + 8 is
            // 5008.
            added.TypeOfClosure = 210 + added.ID % 10;
        }
    }
    // At least one is made even in a small set, so that the coverage messages have something to
    // carry; a hundred accounts give two.
    for (int i = 0; i < std::max(1, FOptions.Accounts / 50); ++i) {
        TDemoAccount& a = anyAccount();
        const TDemoSymbol& s = Symbols[size_t(Uniform(R, 0, symbolCount - 1))];
        TDemoCoverage c;
        c.ID = NextID();
        c.AccountID = a.ID;
        c.Symbol = s.Name;
        c.Side = Uniform(R, 0, 1) ? QStringLiteral("Buy") : QStringLiteral("Sell");
        c.Volume = Uniform(R, 1, 10) / 10.0;
        c.OpenPrice = s.Bid;
        c.OpenDate = cBaseDay - Real(R, 0, 5);
        c.IDInMT = QStringLiteral("MT%1").arg(c.ID);
        c.IDInKELM = c.ID;
        a.Coverage.push_back(c);
        a.SumHedgeHistory += Round(Real(R, -50, 50), 2);
    }
    for (int i = 0; i < std::max(1, FOptions.Accounts / 100); ++i) {
        TDemoAccount& a = anyAccount();
        TDemoOptionPosition o;
        o.ID = NextID();
        o.AccountID = a.ID;
        o.OptionType = 0;
        o.Direction = Uniform(R, 0, 1);
        o.SettingName = QStringLiteral("Express EURUSD");
        o.Symbol = QStringLiteral("EURUSD");
        // Index 0 is EURUSD because the symbol table starts with it.
        o.OpenPrice = Symbols[0].Bid;
        o.OpenDate = cBaseDay - Real(R, 0, 0.01);
        // A 24th of a day is one hour. The opening lies within 0.01 day, about 14 minutes, before
        // the reference day, so on the generated timeline the option is still running at that day.
        o.ExpiryDate = o.OpenDate + 1.0 / 24;
        o.InvestmentSum = Uniform(R, 1, 10) * 10;
        a.OptionPositions.push_back(o);
        // The account's sum has to follow its list of positions, since the option message sends
        // the sum as stored.
        a.SumOptionPositions += o.InvestmentSum;
    }
}

// Appends to the MainSettings member, so it must run once per object; a second call would add
// another 100 values after the first. The position in the string of kinds is the position of the
// value in the message.
void TDemoDataSet::BuildMainSettings() {
    // The kind of each of the 100 values: Text, Int32, Double, Boolean, J Int64, W date-time.
    static const char cKinds[] =
        "TIIIITTTTIIIIIITIIDIBITIBIJBIITITTIITBIWTITTITBTTTTIBBTITTIBIITIBTTTTTTTBBIIIBBIIITBB"
        "IIBBITTIITTTIBI";
    // The literal has a closing zero byte, so 100 kinds take 101 bytes. A letter lost or added
    // stops the build instead of shifting every setting after it.
    static_assert(sizeof(cKinds) == 101, "one kind per main setting");
    TValueBlock& v = MainSettings;
    for (int i = 0; i < 100; ++i) {
        // The letter picks the writer first, and only then is the index compared. A special value
        // for an index therefore works only in the branch of that index's own letter. Each letter
        // in use writes exactly one value, which keeps value number and index equal.
        switch (cKinds[i]) {
        case 'T':
            // 95 and 96: a chat bot for feedback (a made-up one: sending fails, the window works).
            v.Text(i == 0    ? ServerName()
                   : i == 82 ? QStringLiteral("KELM Exchange")
                   : i == 95 ? QStringLiteral("0:demo-bot-token")
                   : i == 96 ? QStringLiteral("-1000")
                             : QString());
            break;
        case 'I':
            v.Int32(i == 1 ? 4901 : i == 58 ? 1 : i == 99 ? 3600 : 0);
            break;
        case 'D':
            v.Double(0.5);
            break;
        case 'B':
            v.Boolean(i == 27 || i == 24);
            break;
        case 'J':
            v.Int64(0);
            break;
        case 'W':
            v.DateTime(cBaseDay);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lookups and changes

TDemoAccount* TDemoDataSet::FindAccount(int ID) {
    const auto it = FAccountIndex.find(ID);
    return it == FAccountIndex.end() ? nullptr : &Accounts[it->second];
}

const TDemoAccount* TDemoDataSet::FindAccount(int ID) const {
    const auto it = FAccountIndex.find(ID);
    return it == FAccountIndex.end() ? nullptr : &Accounts[it->second];
}

// A linear search, which is enough for single lookups. Code that converts the currencies of every
// symbol uses SymbolNames instead, so as not to scan the list once more per symbol.
TDemoSymbol* TDemoDataSet::FindSymbol(const QString& Name) {
    for (TDemoSymbol& s : Symbols)
        if (s.Name == Name)
            return &s;
    return nullptr;
}

TDemoGroup* TDemoDataSet::FindGroup(int ID) {
    for (TDemoGroup& g : Groups)
        if (g.ID == ID)
            return &g;
    return nullptr;
}

// Gives ConversionSymbol and ConversionLocation a set to test names against. It is a snapshot, so
// it has to be taken again after symbols are added or renamed.
QSet<QString> TDemoDataSet::SymbolNames() const {
    QSet<QString> Names;
    Names.reserve(qsizetype(Symbols.size()));
    for (const TDemoSymbol& s : Symbols)
        Names.insert(s.Name);
    return Names;
}

const TDemoSymbol* TDemoDataSet::FindSymbol(const QString& Name) const {
    // Casting const away is sound here because the called search changes nothing; the result is
    // const again for the caller.
    return const_cast<TDemoDataSet*>(this)->FindSymbol(Name);
}

const TDemoGroup* TDemoDataSet::FindGroup(int ID) const {
    return const_cast<TDemoDataSet*>(this)->FindGroup(ID);
}

TDemoGroup* TDemoDataSet::FindGroupByName(const QString& Name) {
    for (TDemoGroup& g : Groups)
        if (g.Name == Name)
            return &g;
    return nullptr;
}

TDemoManager* TDemoDataSet::FindManager(int ID) {
    for (TDemoManager& m : Managers)
        if (m.ID == ID)
            return &m;
    return nullptr;
}

namespace {
// Resolves in two steps: record ID to account ID, then account ID to account. With position 7
// owned by 100003, the second step looks up where 100003 stands now. Storing the account ID and
// not a pointer keeps the maps valid when accounts move. An unknown record gives null.
TDemoAccount* Owner(TDemoDataSet& Set, const std::unordered_map<int, int>& Index, int ID) {
    const auto it = Index.find(ID);
    return it == Index.end() ? nullptr : Set.FindAccount(it->second);
}
} // namespace

TDemoAccount* TDemoDataSet::AccountOfPosition(int PositionID) {
    return Owner(*this, FPositionOwner, PositionID);
}
TDemoAccount* TDemoDataSet::AccountOfOrder(int OrderID) {
    return Owner(*this, FOrderOwner, OrderID);
}
TDemoAccount* TDemoDataSet::AccountOfDeposit(int DepositID) {
    return Owner(*this, FDepositOwner, DepositID);
}
TDemoAccount* TDemoDataSet::AccountOfDeal(int DealID) {
    return Owner(*this, FDealOwner, DealID);
}

// Counts map entries instead of walking all accounts. This is the number of open positions as long
// as every one is added and removed through AddPosition, RemovePosition and RemoveAccount.
int TDemoDataSet::PositionCount() const {
    return int(FPositionOwner.size());
}

int TDemoDataSet::OrderCount() const {
    return int(FOrderOwner.size());
}

bool TDemoDataSet::Sees(const TDemoManager& Manager, int GroupID) const {
    return Manager.GroupIDs.contains(GroupID);
}

// IDs of archived groups count as taken, so a new group can never share a number with one in the
// archive. The counter only moves forward: the ID of a removed group behind it is not given out
// again.
int TDemoDataSet::NextGroupID() {
    auto Held = [this](int ID) {
        auto Has = [ID](const TDemoGroup& G) { return G.ID == ID; };
        return std::any_of(Groups.begin(), Groups.end(), Has) ||
               std::any_of(ArchivedGroups.begin(), ArchivedGroups.end(), Has);
    };
    do
        ++FLastGroupID;
    while (Held(FLastGroupID));
    return FLastGroupID;
}

TDemoAccount& TDemoDataSet::AddAccount(TDemoAccount Account) {
    // A restored account keeps its number; a new one takes the next that no live or archived
    // account holds.
    auto Archived = [this](int ID) {
        return std::any_of(ArchivedAccounts.begin(), ArchivedAccounts.end(),
                           [ID](const TDemoArchivedAccount& A) { return A.ID == ID; });
    };
    // A positive number that no live account holds is kept even if the archive has it, which is
    // the case of a restored account. Otherwise the counter runs on: after 100010 the next is
    // 100011, unless that number is taken. The test after each step is needed because a restored
    // account does not move the counter.
    if (Account.ID <= 0 || FAccountIndex.count(Account.ID)) {
        do
            Account.ID = ++FLastAccountID;
        while (FAccountIndex.count(Account.ID) || Archived(Account.ID));
    }
    // Taken before the push, when the size equals the position the account will have. The returned
    // reference is good until accounts are added or removed again.
    FAccountIndex[Account.ID] = Accounts.size();
    Accounts.push_back(std::move(Account));
    return Accounts.back();
}

// Also drops the account's positions, orders, deposits and deals from the owner maps; otherwise
// lookups would find entries of an account that is gone and PositionCount would be too high. An
// unknown ID does nothing.
void TDemoDataSet::RemoveAccount(int ID) {
    const auto it = FAccountIndex.find(ID);
    if (it == FAccountIndex.end())
        return;
    const size_t at = it->second;
    // This reference ends with the erase below, so the owner maps have to be cleared first.
    const TDemoAccount& a = Accounts[at];
    for (const TDemoPosition& p : a.Positions)
        FPositionOwner.erase(p.ID);
    for (const TDemoOrder& o : a.Orders)
        FOrderOwner.erase(o.ID);
    for (const TDemoDeposit& d : a.Deposits)
        FDepositOwner.erase(d.ID);
    for (const TDemoDeal& d : a.Deals)
        FDealOwner.erase(d.ID);
    Accounts.erase(Accounts.begin() + qsizetype(at));
    FAccountIndex.erase(it);
    // Erasing closes the gap, so every account behind it moves down by one and its index must
    // follow. With five accounts and position 2 removed, those at 3 and 4 are now at 2 and 3. The
    // cost grows with the number of accounts behind the gap.
    for (size_t i = at; i < Accounts.size(); ++i)
        FAccountIndex[Accounts[i].ID] = i;
}

// Overwrites ID, account and margin, whatever the caller put there. Symbol, type and volume must
// be set already because MarginOf reads them, and the margin is fixed at the quotes of this
// moment. The returned reference ends with the next change to the account's list of positions.
TDemoPosition& TDemoDataSet::AddPosition(TDemoAccount& Account, TDemoPosition Position) {
    Position.ID = ++FLastPositionID;
    Position.AccountID = Account.ID;
    Position.Margin = MarginOf(Position, Account);
    FPositionOwner[Position.ID] = Account.ID;
    Account.Positions.push_back(std::move(Position));
    return Account.Positions.back();
}

// Account must be the one that owns the position: the owner entry is erased by ID alone, whether
// or not the position was found in this account. An ID that exists nowhere is harmless.
void TDemoDataSet::RemovePosition(TDemoAccount& Account, int PositionID) {
    std::erase_if(Account.Positions, [&](const TDemoPosition& P) { return P.ID == PositionID; });
    FPositionOwner.erase(PositionID);
}

// Unlike a position, an order gets no margin here; that is worked out when it is filled and the
// position is added.
TDemoOrder& TDemoDataSet::AddOrder(TDemoAccount& Account, TDemoOrder Order) {
    Order.ID = ++FLastOrderID;
    Order.AccountID = Account.ID;
    FOrderOwner[Order.ID] = Account.ID;
    Account.Orders.push_back(std::move(Order));
    return Account.Orders.back();
}

void TDemoDataSet::RemoveOrder(TDemoAccount& Account, int OrderID) {
    std::erase_if(Account.Orders, [&](const TDemoOrder& O) { return O.ID == OrderID; });
    FOrderOwner.erase(OrderID);
}

TDemoDeal& TDemoDataSet::AddDeal(TDemoAccount& Account, TDemoDeal Deal) {
    Deal.ID = ++FLastDealID;
    Deal.AccountID = Account.ID;
    // A deal that names no position points to itself, so the field is never left at 0.
    // ClosePosition sets the real position ID beforehand.
    if (Deal.ClosedPositionID == 0)
        Deal.ClosedPositionID = Deal.ID;
    FDealOwner[Deal.ID] = Account.ID;
    Account.Deals.push_back(std::move(Deal));
    return Account.Deals.back();
}

// Closes all or part of a position and books the result in the account. The position must exist in
// this account, since the search result is used without a test. The deal is filled completely
// before the position is touched, because removing it ends the iterator.
TDemoDeal& TDemoDataSet::ClosePosition(TDemoAccount& Account, int PositionID, double Volume, double Price) {
    auto it = std::find_if(Account.Positions.begin(), Account.Positions.end(),
                           [&](const TDemoPosition& P) { return P.ID == PositionID; });
    TDemoDeal deal;
    deal.Symbol = it->Symbol;
    deal.Volume = Volume;
    deal.OpenDate = it->OpenDate;
    deal.CloseDate = NowAsDateTime();
    deal.OpenPrice = it->OpenPrice;
    deal.ClosePrice = Price;
    deal.ClosedPositionID = it->ID;
    deal.OperationType = it->Type == 105 ? QStringLiteral("Buy") : QStringLiteral("Sell");
    // In the account's currency, at the conversion prices of the close, which the deal keeps.
    const TCloseProfit booked =
        CloseProfit(it->Symbol, it->Type, Volume, it->OpenPrice, Price, Account, it->OpenContractSize);
    deal.Profit = booked.Profit;
    deal.QuoteClosePrice = booked.QuotePrice;
    deal.DepositClosePrice = booked.DepositPrice;
    deal.Swap = it->Swap;
    // First the history, then the balance, so that the deal's balance includes its own profit.
    Account.SumHistory += deal.Profit;
    deal.Balance = Account.Balance();
    deal.OpeningOrder = QStringLiteral("-1"); // opened at the market
    // The tolerance lets a full close succeed when arithmetic left a tiny remainder: 0.1 + 0.2 is
    // slightly more than 0.3, and closing 0.3 of it must not leave an open position of almost
    // nothing.
    if (Volume >= it->Volume - 1e-9) {
        RemovePosition(Account, PositionID);
    } else {
        // The margin left is the part of the volume left.
        it->Margin = std::round(it->Margin * (it->Volume - Volume) / it->Volume * 100) / 100;
        it->Volume = std::round((it->Volume - Volume) * 100) / 100;
    }
    return AddDeal(Account, deal);
}

// Serves for deposits and withdrawals alike, told apart by the sign of the amount. SumInput and
// SumOutput are left to the caller.
TDemoDeposit& TDemoDataSet::AddDeposit(TDemoAccount& Account, TDemoDeposit Deposit) {
    Deposit.ID = ++FLastDepositID;
    Deposit.AccountID = Account.ID;
    FDepositOwner[Deposit.ID] = Account.ID;
    Account.Deposits.push_back(std::move(Deposit));
    return Account.Deposits.back();
}

void TDemoDataSet::MoveQuotes(std::mt19937& Random, double Now) {
    // A typical step is 0.03 percent of the price, up or down: about 0.0003 for EURUSD near 1.085.
    std::normal_distribution<double> step(0, 0.0003);
    for (TDemoSymbol& s : Symbols) {
        // The comparison below is exact, which works because both prices were rounded to the same
        // digits. If the step was too small to show, a second draw decides the direction of a move
        // by one point: 1.08512 becomes 1.08511 or 1.08513.
        double bid = Round(s.Bid * (1 + step(Random)), s.Digits);
        if (bid == s.Bid) // a tick always moves the price
            bid = Round(s.Bid + (step(Random) < 0 ? -1 : 1) * std::pow(10.0, -s.Digits), s.Digits);
        s.Bid = bid;
        // Rebuilt from the bid, so the distance between the two prices stays the symbol's spread
        // on every tick. Margins of open positions are not touched.
        s.Ask = Round(bid + s.Spread, s.Digits);
        s.QuoteTime = Now;
    }
}

// How many dollars one unit of the currency is worth, at the ask for side 105 and the bid
// otherwise. A pair with the dollar first is inverted: USDJPY at 150 gives 1 / 150 = 0.00667. One
// with the dollar last is used as it is: EURUSD at 1.085 gives 1.085. The result is 0 if there is
// no pair, and callers must test for that before dividing.
double TDemoDataSet::DollarRate(const QString& Currency, int Side) const {
    if (Currency == QStringLiteral("USD"))
        return 1;
    auto Price = [Side](const TDemoSymbol& s) { return Side == 105 ? s.Ask : s.Bid; };
    if (const TDemoSymbol* s = FindSymbol(QStringLiteral("USD") + Currency))
        return Price(*s) > 0 ? 1 / Price(*s) : 0;
    if (const TDemoSymbol* s = FindSymbol(Currency + QStringLiteral("USD")))
        return Price(*s);
    return 0;
}

// Tries the names in the same order as DollarRate, so the pair named to the client is the one used
// for the calculation. Dollars need no pair and give an empty text, just like a currency without
// one.
QString TDemoDataSet::ConversionSymbol(const QString& Currency, const QSet<QString>& Names) {
    if (Currency == QStringLiteral("USD"))
        return QString();
    for (const QString& Name : {QStringLiteral("USD") + Currency, Currency + QStringLiteral("USD")})
        if (Names.contains(Name))
            return Name;
    return QString();
}

// 0 means the dollar comes first in the pair and 1 that it does not: JPY gives 0 through USDJPY,
// and EUR gives 1 through EURUSD. Dollars and currencies without a pair also give 1.
int TDemoDataSet::ConversionLocation(const QString& Currency, const QSet<QString>& Names) {
    return Currency != QStringLiteral("USD") && Names.contains(QStringLiteral("USD") + Currency) ? 0 : 1;
}

// The money tied up by a position, in the account's deposit currency. An unknown symbol or group
// gives 0, as does a currency with no dollar rate.
double TDemoDataSet::MarginOf(const TDemoPosition& P, const TDemoAccount& Account) const {
    const TDemoSymbol* s = FindSymbol(P.Symbol);
    const TDemoGroup* g = FindGroup(Account.GroupID);
    if (!s || !g)
        return 0;
    const double Deposit = DollarRate(g->DepositCurrency, P.Type);
    // Goes through the dollar: margin currency to dollars, divided by the dollars in one unit of
    // the deposit currency. For gold in a euro account that is the XAUUSD price over the EURUSD
    // price.
    const double Rate = Deposit > 0 ? DollarRate(s->MarginCurrency, P.Type) / Deposit : 0;
    const double Units = P.Volume * s->ContractSize;
    // Calculation type 1 is a CFD: its price times the units, with no leverage.
    const double Value = s->CalculationType == 1 ? Units * (P.Type == 105 ? s->Ask : s->Bid)
                                                 : Units / std::max(1, Account.Leverage);
    // One lot of EURUSD bought with leverage 100 in a dollar account: 100000 / 100 = 1000 euros,
    // times 1.08524 gives 1085.24 at a Percentage of 100. One lot of US500 at 4985.5 takes 10 *
    // 4985.5 = 49855 whatever the leverage. The lower limit of 1 on leverage prevents a division
    // by zero.
    return Round(Value * Rate * s->Percentage / 100.0, 2);
}

TDemoDataSet::TCloseProfit TDemoDataSet::CloseProfit(const QString& Symbol, int Type, double Volume,
                                                     double OpenPrice, double ClosePrice,
                                                     const TDemoAccount& Account, int ContractSize) const {
    // If the symbol or the group is unknown, this goes back to the caller with its initial values.
    TCloseProfit R;
    const TDemoSymbol* s = FindSymbol(Symbol);
    const TDemoGroup* g = FindGroup(Account.GroupID);
    if (!s || !g)
        return R;
    // A currency's dollar pair, with the dollar first (location 0) or last (1), and its price on the
    // closing side.
    const auto pair = [&](const QString& Currency, double& Price) {
        // Closing trades the other way round, so a buy (105) takes the bid here, where DollarRate
        // takes the ask.
        const auto side = [&](const TDemoSymbol& c) { return Type == 105 ? c.Bid : c.Ask; };
        if (Currency == QStringLiteral("USD"))
            return 1;
        if (const TDemoSymbol* c = FindSymbol(QStringLiteral("USD") + Currency)) {
            Price = side(*c);
            return 0;
        }
        if (const TDemoSymbol* c = FindSymbol(Currency + QStringLiteral("USD")))
            Price = side(*c);
        return 1;
    };
    const int quoteAt = pair(s->QuoteCurrency, R.QuotePrice);
    const int depositAt = pair(g->DepositCurrency, R.DepositPrice);
    // Quote currency to dollars, then dollars to the deposit currency; a price of 0 converts nothing.
    const double toDollars = quoteAt == 1 ? R.QuotePrice : R.QuotePrice != 0 ? 1 / R.QuotePrice : 0;
    const double fromDollars = depositAt == 0 ? R.DepositPrice : R.DepositPrice != 0 ? 1 / R.DepositPrice : 0;
    // A position keeps the contract size it was opened with, so a later change to the symbol does
    // not revalue it. Pass 0 to use the symbol's present size.
    const double units = Volume * (ContractSize > 0 ? ContractSize : s->ContractSize);
    // A buy of one USDJPY lot from 149.000 to 149.500 in a euro account earns 0.5 * 100000 = 50000
    // yen. Divided by a USDJPY bid of 149.5 and then by a EURUSD bid of 1.085, that is 308.25
    // euros. For a sell the sign turns, and only the final amount is rounded.
    R.Profit = Round((ClosePrice - OpenPrice) * (Type == 105 ? 1 : -1) * units * toDollars * fromDollars, 2);
    return R;
}

// ---------------------------------------------------------------------------------------------
// Messages

TDemoMessage TDemoDataSet::ServerInfo(int Code) const {
    // 0 name, 2 options in use, 3 options only, 5 bonuses, 14 the quote-proxy REST port.
    TValueBlock v;
    v.Text(ServerName());
    v.Text(QStringLiteral("1.0.0"));
    v.Boolean(true);
    v.Boolean(false);
    v.Text(QStringLiteral("KELM Exchange"));
    v.Boolean(false);
    // Eight zeros fill positions 6 to 13, so that the port lands on position 14.
    for (int i = 6; i < 14; ++i)
        v.Int32(0);
    v.Int32(QBXRESTPort);
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::ServerTime(double Now, int Code) const {
    TValueBlock v;
    v.DateTime(Now);
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::Rights(const TDemoManager& Manager, int Code) const {
    TValueBlock v;
    v.Int32(Manager.ID);
    // One flag per right, in the order of the array, so the enum values of the rights are part of
    // the message format.
    for (bool r : Manager.Rights)
        v.Boolean(r);
    return MakeMessage(Code, v);
}

// The 16 values of a group, shared by the messages that carry a full group so that they cannot
// drift apart.
void TDemoDataSet::WriteGroupRecord(TValueBlock& V, const TDemoGroup& G, bool NewGroupOrder) const {
    V.Int32(G.ID);
    V.Text(G.Name);
    V.Text(G.Description);
    V.DateTime(G.RegistryDate);
    V.Text(G.DepositCurrency);
    V.Int32(G.PositionStep);
    V.Boolean(G.IsDemo);
    V.Int32(G.MinOptionSum);
    V.Int32(G.MaxOptionSum);
    V.Int32(G.OptionLevel1);
    V.Int32(G.OptionLevel2);
    V.Int32(G.OptionLevel3);
    // Message 13 swaps these two.
    V.Boolean(NewGroupOrder ? G.OptionEqualityPrices : G.IsTrust);
    V.Boolean(NewGroupOrder ? G.IsTrust : G.OptionEqualityPrices);
    V.Boolean(G.TradeWithRobots);
    V.Boolean(G.TradingInMoney);
}

namespace {
// The permission flags of a manager record in wire order: observe, create accounts, money, trade,
// change accounts, mail, hedge, change operations, administration, symbols, IP control, delete
// accounts, change and delete deposits, add and delete operations, export, show contacts.
constexpr int cIPControl = -1, cShowContacts = -2;
// The show-contacts flag has to stay last, because ManagerList sends just the first 17 entries.
constexpr int cManagerFlags[18] = {drObserve,        drCreateAccounts, drInOutMoney,    drTrade,
                                   drChangeAccounts, drRight205,       drCoverage,      drChangeOperations,
                                   drAdministration, drChangeSymbols,  cIPControl,        drDeleteAccounts,
                                   drChangeDeposits, drDeleteDeposits, drAddOperations, drDeleteOperations,
                                   drExport,         cShowContacts};
} // namespace

// OwnGroups chooses how each group is sent: as the full 16-value record, or as its ID followed by
// a 0. The values before the groups are the same in both forms.
TDemoMessage TDemoDataSet::ManagerData(const TDemoManager& M, bool OwnGroups, int Code) const {
    TValueBlock v;
    v.Int32(M.ID);
    v.Text(M.Name);
    v.Text(M.Password);
    v.DateTime(M.RegistryDate);
    // Positions 4 to 21: the permission flags; 22 to 26 the login state.
    for (int r : cManagerFlags)
        v.Boolean(r == cShowContacts ? M.Has(drRight220) : r == cIPControl ? M.IPControl : M.Has(TDemoRight(r)));
    v.DateTime(M.AuthorizationDate);
    v.DateTime(M.LogoutDate);
    v.Boolean(M.IsOnline);
    v.Text(M.IP);
    v.Boolean(M.Has(drAddQuotes));
    v.Int32(int(M.GroupIDs.size()));
    for (int id : M.GroupIDs) {
        for (const TDemoGroup& g : Groups)
            if (g.ID == id) {
                if (OwnGroups)
                    WriteGroupRecord(v, g, false);
                else {
                    v.Int32(g.ID);
                    v.Int32(0);
                }
            }
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::ManagerList(int Code) const {
    TValueBlock v;
    v.Int32(int(Managers.size()));
    for (const TDemoManager& m : Managers) {
        v.Int32(m.ID);
        v.Text(m.Name);
        v.Text(m.Password);
        // This loop handles the IP control marker but not the show-contacts one, so its bound must
        // stay short of the last entry.
        for (int i = 0; i < 17; ++i) // without the trailing show-contacts flag
            v.Boolean(cManagerFlags[i] == cIPControl ? m.IPControl : m.Has(TDemoRight(cManagerFlags[i])));
        v.DateTime(m.RegistryDate);
        v.Boolean(true);
        v.DateTime(m.AuthorizationDate);
        v.DateTime(m.LogoutDate);
        v.Boolean(m.IsOnline);
        v.Text(m.IP);
        v.Boolean(m.Has(drAddQuotes));
    }
    return MakeMessage(Code, v);
}

// A flat list of pairs, group first and manager second, after a leading 0 that is not a count. A
// group appears once for each manager who sees it: the two generated managers with two and four
// groups give six pairs.
TDemoMessage TDemoDataSet::ManagersGroups(int Code) const {
    TValueBlock v;
    v.Int32(0);
    for (const TDemoManager& m : Managers)
        for (int g : m.GroupIDs) {
            v.Int32(g);
            v.Int32(m.ID);
        }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::GroupList(const TDemoManager& Manager, int Code) const {
    TValueBlock v;
    v.Int32(int(Manager.GroupIDs.size()));
    for (const TDemoGroup& g : Groups)
        if (Sees(Manager, g.ID)) {
            v.Int32(g.ID);
            v.Text(g.Name);
            v.Text(g.Description);
            v.DateTime(g.RegistryDate);
        }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::GroupData(const TDemoGroup& Group, int Code) const {
    TValueBlock v;
    WriteGroupRecord(v, Group, false);
    return MakeMessage(Code, v);
}

// Differs from GroupData only in the flag that selects the swapped order of two values.
TDemoMessage TDemoDataSet::NewGroup(const TDemoGroup& Group, int Code) const {
    TValueBlock v;
    WriteGroupRecord(v, Group, true);
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::SymbolList(int Code) const {
    // The 28-value layout (with the prototype server) of every symbol.
    // The names gathered once: a list of tens of thousands of symbols is sent in one pass.
    const QSet<QString> Names = SymbolNames();
    TValueBlock v;
    v.Int32(int(Symbols.size()));
    for (const TDemoSymbol& s : Symbols) {
        v.Text(s.Name);
        // For the quote currency the pair's name comes before its location, while for the margin
        // currency further down it is the other way round. EURUSD sends an empty name, 1 and USD
        // for its quote side, then 1, EURUSD and EUR for its margin side.
        v.Text(ConversionSymbol(s.QuoteCurrency, Names));
        v.Int32(ConversionLocation(s.QuoteCurrency, Names));
        v.Text(s.QuoteCurrency);
        v.Text(s.Description);
        v.Int32(s.SpreadBid);
        v.Int32(s.SpreadAsk);
        v.Int32(s.SpreadType);
        v.Double(s.SwapLong);
        v.Double(s.SwapShort);
        v.Int32(s.Delay);
        v.Int32(s.StopLevel);
        v.Int32(s.Digits);
        v.Int32(s.GapLevel);
        v.Int32(s.CalculationType);
        v.Int32(ConversionLocation(s.MarginCurrency, Names));
        v.Text(ConversionSymbol(s.MarginCurrency, Names));
        v.Text(s.MarginCurrency);
        v.Int32(s.ContractSize);
        v.Double(s.Percentage);
        v.Int32(s.CoverageMarginStrategy);
        v.Int32(s.SymbolGroupID);
        v.Double(s.Commission);
        v.Boolean(s.TradeForbidden);
        v.Text(s.QuotesFeed);
        v.Text(s.Asset);
        v.Int32(s.MinimumLot);
        v.Text(QString::number(s.PrototypeServerID)); // the prototype server, as a text that reads as a number
    }
    return MakeMessage(Code, v);
}

// Also 28 values, but not the layout of the list: there is no count in front, no conversion pairs
// are sent, and the prototype server is a number placed before the minimum lot.
TDemoMessage TDemoDataSet::SymbolData(const TDemoSymbol& s, int Code) const {
    TValueBlock v;
    v.Text(s.Name);
    v.Text(s.QuoteCurrency);
    v.Text(s.Description);
    v.Int32(s.SpreadBid);
    v.Int32(s.SpreadAsk);
    v.Int32(s.SpreadType);
    v.Double(s.SwapLong);
    v.Double(s.SwapShort);
    v.Int32(s.Delay);
    v.Int32(s.StopLevel);
    v.Int32(s.Digits);
    v.Int32(s.GapLevel);
    v.Int32(s.CalculationType);
    v.Text(s.MarginCurrency);
    v.Int32(s.ContractSize);
    v.Double(s.Percentage);
    v.Int32(s.CoverageMarginStrategy);
    v.Int32(s.SymbolGroupID);
    v.Double(s.Commission);
    v.Boolean(s.TradeForbidden);
    // Four blank values hold their places here, so that the feed and the values after it stay at
    // their positions.
    v.Text(QString());
    v.Int32(0);
    v.Int32(0);
    v.Text(QString());
    v.Text(s.QuotesFeed);
    v.Text(s.Asset);
    v.Int32(s.PrototypeServerID);
    v.Int32(s.MinimumLot);
    return MakeMessage(Code, v);
}

// No number of groups is sent. Each record ends with its own count of holidays and that many IDs,
// so records differ in length: a group with holidays 1 and 2 ends in 2, 1, 2.
TDemoMessage TDemoDataSet::SymbolGroupList(int Code) const {
    TValueBlock v;
    for (const TDemoSymbolGroup& g : SymbolGroups) {
        v.Int32(g.ID);
        v.Text(g.Name);
        v.Text(g.Description);
        v.Text(g.TradeTimes);
        v.Int32(int(g.HolidayIDs.size()));
        for (int h : g.HolidayIDs)
            v.Int32(h);
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::HolidayList(int Code) const {
    TValueBlock v;
    // The header counts values, not holidays: two holidays of four values each give 8. A new field
    // in the record means changing this factor.
    v.Int32(int(Holidays.size()) * 4);
    for (const TDemoHoliday& h : Holidays) {
        v.Int32(h.ID);
        v.Text(h.Name);
        v.DateTime(h.StartDate);
        v.DateTime(h.EndDate);
    }
    return MakeMessage(Code, v);
}

// Sends six values for every symbol, whether or not a hedge setting was stored for it. Without
// one, the symbol hedges under its own name with its own swaps, and is allowed unless it belongs
// to group 2, the CFDs.
TDemoMessage TDemoDataSet::HedgeParams(int Code) const {
    TValueBlock v;
    v.Int32(int(Symbols.size()));
    for (const TDemoSymbol& s : Symbols) {
        v.Text(s.Name);
        if (const auto h = Hedges.find(s.Name); h != Hedges.end()) {
            v.Text(h->second.HedgeName);
            v.Int32(h->second.Points);
            v.Double(h->second.SwapLong);
            v.Double(h->second.SwapShort);
            v.Boolean(h->second.Allowed);
            continue;
        }
        v.Text(s.Name);
        v.Int32(0);
        v.Double(s.SwapLong);
        v.Double(s.SwapShort);
        v.Boolean(s.SymbolGroupID != 2);
    }
    return MakeMessage(Code, v);
}

namespace {
// The ID is written as 64 bits although the row IDs take 32. The number of rows stands before the
// in-use flag, not directly before the rows.
void WriteOptionSetting(TValueBlock& V, const TDemoOptionSetting& S) {
    V.Int64(S.ID);
    V.Text(S.Name);
    V.Text(S.Symbol);
    V.Int32(S.OptionType);
    V.Int32(int(S.Rows.size()));
    V.Boolean(S.IsUse);
    for (const TDemoOptionSetting::TRow& r : S.Rows) {
        V.Int32(r.ID);
        V.Int32(r.Period);
        V.Int32(r.StopLine);
        V.Int32(r.Payout);
        V.Int32(r.EarlyClosing);
        V.Int32(r.Interval);
    }
}
} // namespace

TDemoMessage TDemoDataSet::OptionSettingsList(int Code) const {
    TValueBlock v;
    v.Int32(int(OptionSettings.size()));
    for (const TDemoOptionSetting& s : OptionSettings)
        WriteOptionSetting(v, s);
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::OptionSetting(const TDemoOptionSetting& Setting, int Code) const {
    TValueBlock v;
    WriteOptionSetting(v, Setting);
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::OptionNames(int Code) const {
    TValueBlock v;
    v.Int32(int(OptionTypeKeys.size()));
    for (size_t i = 0; i < OptionTypeKeys.size(); ++i) {
        v.Text(OptionTypeKeys[i]);
        // value() gives an empty text for an index past the end, so a list of names shorter than
        // the list of keys still yields complete pairs.
        v.Text(OptionTypeNames.value(qsizetype(i)));
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::MainSettingsMessage(int Code) const {
    return MakeMessage(Code, MainSettings);
}

// Status figures for the client to show. Apart from the start time and the number of online
// accounts they are made up: the second figure is the online count plus 3, and 1000 accounts give
// 7000 for the third.
TDemoMessage TDemoDataSet::Monitor(int Code) const {
    int online = 0;
    for (const TDemoAccount& a : Accounts)
        online += a.Online;
    TValueBlock v;
    v.DateTime(FStartTime);
    v.Int32(online);
    v.Int32(online + 3);
    v.Int64(qint64(Accounts.size()) * 7);
    v.Text(QStringLiteral("Open"));
    v.Text(QStringLiteral("True"));
    v.Boolean(true);
    v.Text(QStringLiteral("1.0.0"));
    v.Text(QStringLiteral("3.0"));
    v.Text(QStringLiteral("3.0"));
    v.Boolean(true);
    return MakeMessage(Code, v);
}

// The wire order is not the order in which the feeds are initialised: the port goes before the
// description.
TDemoMessage TDemoDataSet::DataFeedList(int Code) const {
    TValueBlock v;
    v.Int32(int(DataFeeds.size()));
    for (const TDemoDataFeed& f : DataFeeds) {
        v.Text(f.BlockName);
        v.Text(f.IP);
        v.Int32(f.Port);
        v.Text(f.Description);
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::IPRangeList(int Code) const {
    TValueBlock v;
    v.Int32(int(IPRanges.size()));
    for (const TDemoIPRange& r : IPRanges) {
        // The ID comes last in this record, unlike in most of the other lists.
        v.Text(r.FirstIP);
        v.Text(r.LastIP);
        v.Int32(r.ID);
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::PrototypeServerList(int Code) const {
    TValueBlock v;
    v.Int32(int(PrototypeServers.size()));
    for (const TDemoPrototypeServer& p : PrototypeServers) {
        v.Int32(p.ID);
        v.Text(p.Name);
        v.Text(p.Address);
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::JournalList(int Code) const {
    TValueBlock v;
    v.Int32(int(JournalFiles.size()));
    for (const auto& f : JournalFiles) {
        v.Text(f.first);
        // File sizes go out as 64 bits, so a large journal does not overflow.
        v.Int64(f.second);
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::AccountIDs(const std::vector<int>& IDs, int Code) const {
    TValueBlock v;
    // The exact size, since each number takes 6 bytes with its tag: three IDs and their count need
    // 24. This saves growing the buffer when a list is long.
    v.Reserve(qsizetype(IDs.size()) * 6 + 6);
    v.Int32(int(IDs.size()));
    for (int id : IDs)
        v.Int32(id);
    return MakeMessage(Code, v);
}

// The 39-value form of an account, with its running sums. AccountData has a shorter form in
// another order, so a new field has to be placed in each separately.
void TDemoDataSet::WriteAccountRecord(TValueBlock& V, const TDemoAccount& A, bool MaskContacts) const {
    V.Int32(A.ID);
    V.Text(A.Name);
    V.Text(A.Patronymic);
    V.Text(A.Surname);
    V.Text(A.Country);
    V.Text(A.Region);
    V.Text(A.City);
    V.Text(A.Index);
    V.Text(A.Address);
    // Masking puts a fixed text in place of the address rather than leaving the value out, so the
    // positions after it do not shift.
    V.Text(MaskContacts ? cMaskedEmail : A.Email);
    V.Boolean(A.TradePermission);
    V.DateTime(A.RegistrationDate);
    V.Text(A.Password);
    V.Int32(A.Delay);
    V.Int32(A.Leverage);
    V.Text(A.Comment);
    V.Int32(A.StopOut);
    V.Int32(A.PercentOnFreeDeposit);
    V.Int32(A.MinDeposit);
    V.Int32(A.OrderLevel);
    V.Text(A.RegistrationIP);
    V.Int32(A.PriceStrategy);
    V.Int32(A.HedgeStrategyID);
    V.Boolean(A.SpendBonuses);
    V.Double(A.SumInput);
    V.Double(A.SumOutput);
    V.Double(A.SumInputBonus);
    V.Double(A.SumOutputBonus);
    V.Double(A.SumSpendBonus);
    V.Double(A.SumHistory);
    V.Double(A.SumHedgeHistory);
    V.Double(A.SumOptionDeals);
    V.Double(A.SumOptionPositions);
    V.DateTime(A.AuthorizationDate);
    V.Boolean(A.ShowBonuses);
    V.DateTime(A.LogoutDate);
    V.Int32(A.TradeWithRobots);
    V.Int32(A.GroupID);
    V.Int32(A.AllowAuthorizationMobileApp);
}

TDemoMessage TDemoDataSet::AccountRecords(const std::vector<const TDemoAccount*>& List, int Code,
                                          bool MaskContacts) const {
    TValueBlock v;
    // 500 bytes per account is an estimate and not a limit, since the texts vary in length.
    v.Reserve(qsizetype(List.size()) * 500 + 8);
    v.Int32(int(List.size()));
    for (const TDemoAccount* a : List)
        WriteAccountRecord(v, *a, MaskContacts);
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::AccountData(const TDemoAccount& A, int Code, bool MaskContacts) const {
    // One 29-value record after a header value; field 28 is not read.
    TValueBlock v;
    v.Int32(1);
    v.Int32(A.ID);
    v.Text(A.Name);
    v.Text(A.Patronymic);
    v.Text(A.Surname);
    v.Text(A.Country);
    v.Text(A.Region);
    v.Text(A.City);
    v.Text(A.Index);
    v.Text(A.Address);
    v.Text(MaskContacts ? cMaskedEmail : A.Email);
    v.Boolean(A.TradePermission);
    v.DateTime(A.RegistrationDate);
    v.Text(A.Password);
    v.Int32(A.Delay);
    v.Int32(A.Leverage);
    v.Text(A.Comment);
    v.Int32(A.StopOut);
    v.Int32(A.PercentOnFreeDeposit);
    v.Int32(A.MinDeposit);
    v.Int32(A.OrderLevel);
    v.Text(A.RegistrationIP);
    v.Int32(A.PriceStrategy);
    v.Int32(A.HedgeStrategyID);
    v.Boolean(A.SpendBonuses);
    v.DateTime(A.AuthorizationDate);
    v.Boolean(A.ShowBonuses);
    v.Int32(A.TradeWithRobots);
    v.Int32(A.AllowAuthorizationMobileApp);
    // The group comes last here, but before the mobile flag in the list form.
    v.Int32(A.GroupID);
    return MakeMessage(Code, v);
}

namespace {
// An account's records in the order its listings carry them.
template <class T> std::vector<const T*> InListingOrder(const std::vector<T>& Records, bool Reversed) {
    std::vector<const T*> list;
    list.reserve(Records.size());
    for (const T& r : Records)
        list.push_back(&r);
    if (Reversed)
        std::reverse(list.begin(), list.end());
    return list;
}
// An order's values from its price on, alike in messages 18 and 32.
void WriteOrderFromPrice(TValueBlock& V, const TDemoOrder& O) {
    V.Double(O.Price);
    V.DateTime(O.OpenDate);
    V.Double(O.TP);
    V.Double(O.SL);
    V.Text(O.Label);
    V.Double(O.Amount);
}
} // namespace

// Leaves out the account ID, because the message around it names the account once. PositionRecords
// mixes accounts and therefore writes the ID in each record, but no hedge strategy.
void TDemoDataSet::WritePositionOfAccount(TValueBlock& V, const TDemoPosition& P) const {
    V.Int32(P.ID);
    V.Text(P.Symbol);
    V.Double(P.Volume);
    V.Double(P.OpenPrice);
    V.Double(P.Swap);
    V.DateTime(P.OpenDate);
    V.Double(P.TP);
    V.Double(P.SL);
    V.Double(P.Margin);
    V.Int32(P.Type);
    V.Double(P.Commission);
    V.Int32(P.OpenContractSize);
    V.Text(P.Label);
    V.Int32(P.HedgeStrategyID);
    V.Int32(P.OrderID);
}

// Sends the account's money sums along with its positions, so a client can bring both up to date
// from one message. NewPositionID is passed through as given and is not checked against the list.
TDemoMessage TDemoDataSet::AccountPositions(const TDemoAccount& A, int NewPositionID, int Code) const {
    TValueBlock v;
    v.Int32(A.ID);
    v.Double(A.SumInput);
    v.Double(A.SumOutput);
    v.Double(A.SumInputBonus);
    v.Double(A.SumOutputBonus);
    v.Double(A.SumSpendBonus);
    v.Double(A.SumHistory);
    v.Int32(int(A.Positions.size()));
    v.Int32(NewPositionID);
    for (const TDemoPosition* p : InListingOrder(A.Positions, ReversedListings))
        WritePositionOfAccount(v, *p);
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::PositionRecords(const std::vector<const TDemoPosition*>& List, int Code) const {
    TValueBlock v;
    // About 130 bytes per position: 15 tags, 5 integers and 8 eight-byte numbers make 114, and the
    // symbol and label make up the rest.
    v.Reserve(qsizetype(List.size()) * 130 + 8);
    v.Int32(int(List.size()));
    for (const TDemoPosition* p : List) {
        v.Int32(p->ID);
        v.Int32(p->AccountID);
        v.Text(p->Symbol);
        v.Double(p->Volume);
        v.Double(p->OpenPrice);
        v.Double(p->Swap);
        v.DateTime(p->OpenDate);
        v.Double(p->TP);
        v.Double(p->SL);
        v.Double(p->Margin);
        v.Int32(p->Type);
        v.Double(p->Commission);
        v.Int32(p->OpenContractSize);
        v.Text(p->Label);
        v.Int32(p->OrderID);
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::AccountOrders(const TDemoAccount& A, int Code) const {
    TValueBlock v;
    v.Int32(A.ID);
    v.Int32(int(A.Orders.size()));
    for (const TDemoOrder* o : InListingOrder(A.Orders, ReversedListings)) {
        v.Int32(o->ID);
        v.Int32(o->Kind);
        v.Text(o->Symbol);
        v.Double(o->Volume);
        v.Int32(o->Kind < 102 ? 105 : 104);
        WriteOrderFromPrice(v, *o);
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::OrderRecords(const std::vector<const TDemoOrder*>& List, int Code) const {
    TValueBlock v;
    v.Int32(int(List.size()));
    for (const TDemoOrder* o : List) {
        // The account comes before the order ID here, while PositionRecords puts it after the
        // position ID.
        v.Int32(o->AccountID);
        v.Int32(o->ID);
        v.Int32(o->Kind);
        v.Text(o->Symbol);
        v.Double(o->Volume);
        WriteOrderFromPrice(v, *o);
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::OnlineAccounts(const std::vector<const TDemoAccount*>& List, int Code) const {
    TValueBlock v;
    // A fixed 0 and not a count: accounts that are offline are skipped, so the length of the list
    // would not be the number of records.
    v.Int32(0);
    for (const TDemoAccount* a : List)
        if (a->Online) {
            v.Int32(a->ID);
            v.Text(a->IP);
            v.DateTime(a->AuthorizationDate);
        }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::AccountDeposits(const TDemoAccount& A, int Code) const {
    TValueBlock v;
    v.Int32(A.ID);
    v.Int32(int(A.Deposits.size()));
    for (const TDemoDeposit& d : A.Deposits) {
        v.Int32(d.ID);
        v.DateTime(d.Date);
        v.Double(d.Amount);
        v.Text(d.Comment);
        v.Int32(d.Status);
        v.Text(d.Manager);
    }
    return MakeMessage(Code, v);
}

// Both bounds are inclusive and apply to the closing date. A bound of 0 is an ordinary date here
// and not "no limit" as in PeriodSums, so To = 0 would leave out every deal closed on a later day.
TDemoMessage TDemoDataSet::AccountDeals(const TDemoAccount& A, double From, double To, int Code) const {
    TValueBlock v;
    v.Int32(A.ID);
    v.Int32(0);
    for (const TDemoDeal& d : A.Deals) {
        if (d.CloseDate < From || d.CloseDate > To)
            continue;
        v.Int32(d.ID);
        v.Text(d.Symbol);
        v.Double(d.Volume);
        v.Double(d.OpenPrice);
        v.Double(d.ClosePrice);
        v.Double(d.Swap);
        v.DateTime(d.OpenDate);
        v.DateTime(d.CloseDate);
        v.Int32(d.TypeOfClosure);
        v.Int32(d.ClosedPositionID);
        v.Double(d.TP);
        v.Double(d.SL);
        v.Text(d.OperationType);
        v.Double(d.Profit);
        v.Double(d.Commission);
        v.Double(d.Balance);
        v.Double(d.DepositClosePrice);
        v.Double(d.QuoteClosePrice);
        v.Double(d.SpendBonus);
        v.Text(d.Label);
        v.Double(d.Margin);
        v.Text(d.OpeningOrder);
    }
    return MakeMessage(Code, v);
}

// This order differs from the one in AccountDeals: the dates come before the prices, and the
// account is part of the record.
void TDemoDataSet::WriteDeal(TValueBlock& V, const TDemoDeal& D, bool Part) const {
    V.Int32(D.ID);
    V.Int32(D.AccountID);
    V.Text(D.Symbol);
    V.Double(D.Volume);
    V.DateTime(D.OpenDate);
    V.DateTime(D.CloseDate);
    V.Double(D.OpenPrice);
    V.Double(D.ClosePrice);
    V.Double(D.Swap);
    V.Int32(D.TypeOfClosure);
    V.Int32(D.ClosedPositionID);
    V.Double(D.TP);
    V.Double(D.SL);
    V.Text(D.OperationType);
    V.Double(D.Profit);
    V.Double(D.Commission);
    V.Double(D.Balance);
    V.Double(D.DepositClosePrice);
    V.Double(D.QuoteClosePrice);
    V.Text(D.Label);
    V.Text(D.OpeningOrder);
    if (Part)
        V.Double(D.Margin);
}

TDemoMessage TDemoDataSet::DealRecords(const std::vector<const TDemoDeal*>& Deals, bool Part,
                                       int Code) const {
    TValueBlock v;
    // A part carries only records, without a count in front, but with the margin at the end of
    // each. Both differences hang on the same flag, so the two must change together.
    if (!Part)
        v.Int32(int(Deals.size()));
    for (const TDemoDeal* d : Deals)
        WriteDeal(v, *d, Part);
    return MakeMessage(Code, v);
}

namespace {
// WithAccount is set for the list across accounts; for a single account the ID stands once in the
// header instead.
void WriteCoverage(TValueBlock& V, const TDemoCoverage& C, bool WithAccount) {
    V.Int32(C.ID);
    if (WithAccount)
        V.Int32(C.AccountID);
    V.Text(C.Symbol);
    V.Double(C.Volume);
    V.Double(C.OpenPrice);
    V.DateTime(C.OpenDate);
    V.Text(C.Side);
    V.Int32(C.IDInKELM);
    V.Text(C.IDInMT);
}
} // namespace

TDemoMessage TDemoDataSet::AllCoverage(const std::vector<const TDemoAccount*>& List, int Code) const {
    TValueBlock v;
    v.Int32(0);
    for (const TDemoAccount* a : List)
        for (const TDemoCoverage& c : a->Coverage)
            WriteCoverage(v, c, true);
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::AccountCoverage(const TDemoAccount& A, int Code) const {
    TValueBlock v;
    v.Int32(1);
    v.Int32(A.ID);
    // The hedge total precedes the count, so it is sent even for an account with no coverage.
    v.Double(A.SumHedgeHistory);
    v.Int32(int(A.Coverage.size()));
    for (const TDemoCoverage& c : A.Coverage)
        WriteCoverage(v, c, false);
    return MakeMessage(Code, v);
}

namespace {
void WriteOptionPosition(TValueBlock& V, const TDemoOptionPosition& O, bool WithAccount) {
    if (WithAccount)
        V.Int32(O.AccountID);
    V.Int32(O.ID);
    V.Int32(O.OptionType);
    V.Int32(O.Direction);
    V.Text(O.SettingName);
    V.Text(O.Symbol);
    V.Int32(O.StopLine);
    V.Int32(O.Payout);
    V.Int32(O.EarlyClosing);
    V.Int32(O.Interval);
    V.Double(O.OpenPrice);
    V.DateTime(O.OpenDate);
    V.DateTime(O.ExpiryDate);
    V.Int32(O.InvestmentSum);
    V.Boolean(false);
}
} // namespace

TDemoMessage TDemoDataSet::AllOptionPositions(const std::vector<const TDemoAccount*>& List, int Code) const {
    TValueBlock v;
    v.Int32(0);
    for (const TDemoAccount* a : List)
        for (const TDemoOptionPosition& o : a->OptionPositions)
            WriteOptionPosition(v, o, true);
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::AccountOptionPositions(const TDemoAccount& A, int Code) const {
    // The position records of this message carry no account and put the type before the ID.
    TValueBlock v;
    v.Int32(A.ID);
    v.Double(A.SumOptionPositions);
    v.Double(A.SumOptionDeals);
    v.Double(A.SumSpendBonus);
    // Follows the same listing order as the positions and orders of an account, while coverage and
    // deposits are sent in stored order.
    for (const TDemoOptionPosition* o : InListingOrder(A.OptionPositions, ReversedListings)) {
        v.Int32(o->ID);
        v.Int32(o->OptionType);
        v.Int32(o->Direction);
        v.Text(o->SettingName);
        v.Text(o->Symbol);
        v.Int32(o->StopLine);
        v.Int32(o->Payout);
        v.Int32(o->EarlyClosing);
        v.Int32(o->Interval);
        v.Double(o->OpenPrice);
        v.DateTime(o->OpenDate);
        v.DateTime(o->ExpiryDate);
        v.Int32(o->InvestmentSum);
        v.Boolean(false);
    }
    return MakeMessage(Code, v);
}

// Sums up one account for its whole life or for a period. Bonuses and the hedge result have no
// dated records here, so they are whole-time figures in both cases, while the volume is always
// added up from the deals.
TDemoDataSet::TPeriodSums TDemoDataSet::PeriodSums(const TDemoAccount& A, bool WholeTime, double From,
                                                    double To) const {
    TPeriodSums s;
    s.InputBonus = A.SumInputBonus;
    s.OutputBonus = A.SumOutputBonus;
    s.SpendBonus = A.SumSpendBonus;
    s.HedgeHistory = A.SumHedgeHistory;
    // Both ends are inclusive, and To = 0 leaves the end open: From = 45700 with To = 0 takes
    // everything from that day on.
    auto within = [&](double Date) { return WholeTime || (Date >= From && (To == 0 || Date <= To)); };
    for (const TDemoDeal& d : A.Deals)
        if (within(d.CloseDate))
            s.DealsVolume += d.Volume;
    // For the whole time the stored sums are used, not the records. They are what the account's
    // balance is kept with, so a change that adds a record must update its sum as well.
    if (WholeTime) {
        s.Input = A.SumInput;
        s.Output = A.SumOutput;
        s.History = A.SumHistory;
        return s;
    }
    for (const TDemoDeposit& d : A.Deposits)
        if (within(d.Date))
            (d.Amount >= 0 ? s.Input : s.Output) += std::fabs(d.Amount);
    for (const TDemoDeal& d : A.Deals)
        if (within(d.CloseDate))
            s.History += d.Profit;
    return s;
}

TDemoMessage TDemoDataSet::AccountSums(const std::vector<const TDemoAccount*>& List, int Code) const {
    return AccountSums(List, Code, 0, 0);
}

TDemoMessage TDemoDataSet::AccountSums(const std::vector<const TDemoAccount*>& List, int Code, double From,
                                       double To) const {
    // Two zeros together mean no period at all. If only From is 0, the period runs from the
    // beginning up to To.
    const bool whole = From == 0 && To == 0;
    TValueBlock v;
    v.Int32(int(List.size()));
    for (const TDemoAccount* a : List) {
        const TPeriodSums s = PeriodSums(*a, whole, From, To);
        v.Int32(a->ID);
        v.Double(s.Input);
        v.Double(s.Output);
        v.Double(s.InputBonus);
        v.Double(s.OutputBonus);
        v.Double(s.SpendBonus);
        v.Double(s.History);
        v.Double(s.DealsVolume);
    }
    return MakeMessage(Code, v);
}

TDemoMessage TDemoDataSet::GroupSums(const TDemoManager& Manager, int Code) const {
    return GroupSums(Manager, Code, 0, 0);
}

TDemoMessage TDemoDataSet::GroupSums(const TDemoManager& Manager, int Code, double From, double To) const {
    const bool whole = From == 0 && To == 0;
    // A sorted map, so the groups go out in rising order of ID. An entry starts with eight zeros
    // when its first account arrives, and a group without accounts is therefore missing rather
    // than sent as zeros.
    std::map<int, std::array<double, 8>> sums;
    for (const TDemoAccount& a : Accounts) {
        // Accounts of groups the manager may not see are left out before anything is added, so the
        // totals reveal nothing about them.
        if (!Sees(Manager, a.GroupID))
            continue;
        const TPeriodSums p = PeriodSums(a, whole, From, To);
        auto& s = sums[a.GroupID];
        s[0] += p.Input;
        s[1] += p.Output;
        s[2] += p.InputBonus;
        s[3] += p.OutputBonus;
        s[4] += p.SpendBonus;
        s[5] += p.History;
        s[6] += p.HedgeHistory;
        // The balance is always the present one, even if the other sums are cut to a period.
        // Adding it up is meaningful because all accounts of a group share one deposit currency.
        s[7] += a.Balance();
    }
    TValueBlock v;
    v.Int32(int(sums.size()));
    for (const auto& [id, s] : sums) {
        v.Int32(id);
        for (double x : s)
            v.Double(x);
    }
    return MakeMessage(Code, v);
}

// The flag after the count belongs to the header and is sent once, not per account.
TDemoMessage TDemoDataSet::ArchivedAccountList(bool MaskContacts, int Code) const {
    TValueBlock v;
    v.Int32(int(ArchivedAccounts.size()));
    v.Boolean(true);
    for (const TDemoArchivedAccount& a : ArchivedAccounts) {
        v.Int32(a.ID);
        v.Text(a.Name);
        v.Text(a.Patronymic);
        v.Text(a.Surname);
        v.Text(MaskContacts ? cMaskedEmail : a.Email);
        v.DateTime(a.DelDate);
        v.Text(a.GroupName);
        v.Int32(0);
    }
    return MakeMessage(Code, v);
}

// Sends no count in front, unlike the list of archived accounts.
TDemoMessage TDemoDataSet::ArchivedGroupList(int Code) const {
    TValueBlock v;
    for (const TDemoGroup& g : ArchivedGroups) {
        v.Int32(g.ID);
        v.Text(g.Name);
        v.Boolean(true);
        v.DateTime(g.RegistryDate);
        v.Text(g.DepositCurrency);
        v.Boolean(g.TradingInMoney);
    }
    return MakeMessage(Code, v);
}

// Makes the position that a filled pending order turns into. ID, account and margin are left for
// AddPosition, and removing the order is up to the caller.
TDemoPosition FillOf(const TDemoOrder& O, const TDemoSymbol& S, double Volume) {
    TDemoPosition P;
    P.Symbol = O.Symbol;
    P.Type = O.Kind == 100 || O.Kind == 102 ? 105 : 104;
    // Taken from the argument and not from the order, so the two may differ; the commission
    // follows the volume that was filled. 2.0 lots at 2.5 per lot cost -5.
    P.Volume = Volume;
    // The order's own price is used, even if the market has moved past it by now.
    P.OpenPrice = O.Price;
    P.OpenDate = NowAsDateTime();
    P.TP = O.TP;
    P.SL = O.SL;
    P.Label = O.Label;
    // Keeps the link back to the order, which stays in the position after the order is gone.
    P.OrderID = O.ID;
    P.OpenContractSize = S.ContractSize;
    P.Commission = -S.Commission * Volume;
    return P;
}
