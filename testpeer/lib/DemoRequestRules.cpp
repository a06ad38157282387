/*
 * Checks the values of a request against a table of rules found by message code. DemoCheckRequest
 * runs the rule on a fresh TCheck, which keeps the first failure: the value's position, the result
 * code and a text. A rule tests the layout before it reads values, because the readers do not
 * check their positions, and most later checks do nothing once something has failed. The table is
 * built once and holds no request data; rules get the request, data set and manager through
 * TCheck. The functions at the end format a value, tell which positions hold secrets and test
 * passwords, the last also for the rules.
 */
#include "DemoRequestRules.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Wire kinds, as letters of a layout: I Int32, B Byte, L Int64, D Double, T DateTime, ? Boolean,
// S text.
char KindOf(const TParameter& P) {
    // Bits above the low twelve are dropped, so 4099 (4096 + 3) is Int32 just as 3 is. An unlisted
    // type gives x, a letter no layout uses, so it fails at any position whose kind is tested.
    switch (P.ParameterType & 0xFFF) {
    case 3:
        return 'I';
    case 17:
        return 'B';
    case 20:
        return 'L';
    case 5:
        return 'D';
    case 7:
        return 'T';
    case 11:
        return '?';
    case 258:
        return 'S';
    default:
        return 'x';
    }
}

QString KindName(char Kind) {
    switch (Kind) {
    case 'I':
        return QStringLiteral("Int32");
    case 'B':
        return QStringLiteral("Byte");
    case 'L':
        return QStringLiteral("Int64");
    case 'D':
        return QStringLiteral("Double");
    case 'T':
        return QStringLiteral("DateTime");
    case '?':
        return QStringLiteral("Boolean");
    case 'S':
        return QStringLiteral("text");
    default:
        return QStringLiteral("unknown kind");
    }
}

// The keys by which the server names the option types, in the order of the types.
const char* const cOptionTypeKeys[4] = {"Express", "Classic", "One Touch", "Range"};

// Position steps by ordinal: 0.001 to 1000.
constexpr double cSteps[7] = {0.001, 0.01, 0.1, 1, 10, 100, 1000};
// Goes with cSteps index by index: ordinal 1 is the step 0.01 with 2 decimals. Both arrays must
// change together.
constexpr int cStepDecimals[7] = {3, 2, 1, 0, 0, 0, 0};

// The checks of one request, reading its values; the first broken rule wins.
class TCheck {
public:
    // Only references to the request and the data set are kept, so a TCheck must not outlive
    // either.
    TCheck(const TBaseMessage& R, const TDemoDataSet& Data, int ManagerID) : R(R), Data(Data), ManagerID(ManagerID) {}

    const TBaseMessage& R;
    const TDemoDataSet& Data;
    const int ManagerID;
    std::optional<TDemoMalformed> Broken;

    int Count() const { return int(R.ListParameters.size()); }
    // This reader and the four after it index the list directly. Call them only for a position
    // that a layout or count check has already covered.
    int I(int K) const { return R.ListParameters[K].Value.toInt(); }
    qint64 L(int K) const { return R.ListParameters[K].Value.toLongLong(); }
    double D(int K) const { return R.ListParameters[K].Value.toDouble(); }
    bool B(int K) const { return R.ListParameters[K].Value.toBool(); }
    QString S(int K) const { return R.ListParameters[K].Value.toString(); }
    bool Ok() const { return !Broken; }

    // Later failures do not replace the first. It returns false so that a check can report and
    // leave in one statement; an Index of -1 blames the list as a whole rather than one value.
    bool Fail(int Index, uint8_t Result, const QString& Rule) {
        if (!Broken)
            Broken = TDemoMalformed{Index, Result, Rule};
        return false;
    }
    // Values From.. of the given kinds.
    bool Kinds(int From, const char* Layout) {
        // Values beyond the layout are accepted here, as callers often go on to check them. From 1
        // with "II" and only two values sent, position 2 is missing and the text says 3 expected,
        // 2 sent.
        for (int i = 0; Layout[i] && Ok(); ++i) {
            const int k = From + i;
            if (k >= Count())
                return Fail(-1, 161, QStringLiteral("%1 values expected, %2 sent").arg(From + int(strlen(Layout))).arg(Count()));
            const char kind = KindOf(R.ListParameters[k]);
            if (kind != Layout[i])
                return Fail(k, 161, QStringLiteral("must be %1, is %2").arg(KindName(Layout[i]), KindName(kind)));
        }
        return Ok();
    }
    // Exactly the layout.
    bool Exactly(const char* Layout) {
        if (!Kinds(0, Layout))
            return false;
        // Too few values already failed in Kinds, so this catches extra ones.
        if (Count() != int(strlen(Layout)))
            return Fail(-1, 161, QStringLiteral("%1 values expected, %2 sent").arg(strlen(Layout)).arg(Count()));
        return true;
    }
    // The layout, then optional trailing values of the kinds given, each at most once, in order.
    bool WithOptional(const char* Layout, const char* Optional) {
        if (!Kinds(0, Layout))
            return false;
        // An optional kind that does not match is passed over without using up the value. With ten
        // fixed values and "?S" after them, a lone text at 10 is accepted; a text followed by a
        // flag leaves the flag at 11 over and fails there.
        int at = int(strlen(Layout));
        for (int i = 0; Optional[i] && at < Count(); ++i)
            if (KindOf(R.ListParameters[at]) == Optional[i])
                ++at;
        if (at != Count())
            return Fail(at, 161, QStringLiteral("a value beyond the request's layout"));
        return true;
    }
    // From K: a count and then that many groups of the layout, nothing after them.
    bool Counted(int K, const char* Each) {
        if (!Kinds(K, "I"))
            return false;
        const int n = I(K), size = int(strlen(Each));
        if (n < 0)
            return Fail(K, 161, QStringLiteral("a count below 0"));
        // Worked out in 64 bits, since a large count times the group size could overflow an int. A
        // count of 2 at position 1 with groups "II" needs 1 + 1 + 4 = 6 values. Once this holds,
        // the loop below cannot run past the list.
        if (qint64(Count()) != qint64(K) + 1 + qint64(n) * size)
            return Fail(K, 161, QStringLiteral("a count of %1 with %2 values after it").arg(n).arg(Count() - K - 1));
        for (int i = 0; i < n && Ok(); ++i)
            Kinds(K + 1 + i * size, Each);
        return Ok();
    }
    // Every value of one kind (any number).
    bool AllOf(char Kind) {
        // An empty list passes, so a rule that needs a first value has to check the count itself.
        for (int k = 0; k < Count() && Ok(); ++k)
            if (KindOf(R.ListParameters[k]) != Kind)
                Fail(k, 161, QStringLiteral("must be %1, is %2").arg(KindName(Kind), KindName(KindOf(R.ListParameters[k]))));
        return Ok();
    }

    bool InRange(int K, qint64 Low, qint64 High, uint8_t Result = 161) {
        // The value is read only while nothing has failed; after a broken layout the position
        // might not exist.
        if (Ok() && (L(K) < Low || L(K) > High))
            Fail(K, Result, QStringLiteral("outside %1..%2").arg(Low).arg(High));
        return Ok();
    }
    bool Positive(int K, uint8_t Result) {
        // Written as a negated condition so that NaN fails too: its comparisons are false.
        // Infinity is refused by the second half.
        if (Ok() && !(D(K) > 0 && std::isfinite(D(K))))
            Fail(K, Result, QStringLiteral("must be above 0"));
        return Ok();
    }
    bool NotNegative(int K, uint8_t Result) {
        if (Ok() && !(D(K) >= 0 && std::isfinite(D(K))))
            Fail(K, Result, QStringLiteral("must not be below 0"));
        return Ok();
    }
    bool GroupExists(int K) {
        if (Ok() && !Data.FindGroup(I(K)))
            Fail(K, 170, QStringLiteral("no such group"));
        return Ok();
    }
    bool SymbolGroupExists(int K) {
        // Unlike the checks above, this one reads its value without asking Ok() first, so callers
        // must do that. The same goes for PrototypeServerExists.
        for (const TDemoSymbolGroup& g : Data.SymbolGroups)
            if (g.ID == I(K))
                return Ok();
        return Fail(K, 161, QStringLiteral("no such symbol group"));
    }
    bool PrototypeServerExists(int K) {
        if (I(K) == -1) // "Off"
            return Ok();
        for (const TDemoPrototypeServer& p : Data.PrototypeServers)
            if (p.ID == I(K))
                return Ok();
        return Fail(K, 161, QStringLiteral("no such prototype server (-1: none)"));
    }
    bool Password(int K, bool Strict) {
        // Strict selects the rule for manager passwords, otherwise the one for accounts applies;
        // both give result 186.
        if (Ok() && !DemoPasswordAllowed(S(K), Strict))
            Fail(K, 186, Strict ? QStringLiteral("breaks the manager password rule")
                                : QStringLiteral("breaks the account password rule"));
        return Ok();
    }
    // A price on the symbol's digits (0 allowed where Zero).
    bool Price(int K, const TDemoSymbol* Symbol, bool Zero) {
        if (!Ok())
            return false;
        if (Zero ? !NotNegative(K, 181) : !Positive(K, 181))
            return false;
        // An unknown symbol has no digits to compare with, and 0 stands for no price, so both skip
        // this test.
        if (Symbol && D(K) != 0) {
            // The price must be a whole number of points: with 4 digits 1.2345 gives 12345 and
            // passes, 1.23456 gives 12345.6 and fails. The tolerance grows with the value and
            // absorbs the rounding of doubles.
            const double points = D(K) * std::pow(10.0, Symbol->Digits);
            if (std::fabs(points - std::round(points)) > 1e-6 * std::max(1.0, std::fabs(points)))
                Fail(K, 181, QStringLiteral("not on the symbol's %1 digits").arg(Symbol->Digits));
        }
        return Ok();
    }
    // A volume on the larger of the account group's and the symbol's steps; a group trading in
    // money sends an amount, in cents.
    bool Volume(int K, int AccountID, const TDemoSymbol* Symbol) {
        if (!Positive(K, 182))
            return false;
        const TDemoAccount* a = Data.FindAccount(AccountID);
        const TDemoGroup* g = a ? Data.FindGroup(a->GroupID) : nullptr;
        if (!g)
            return Ok(); // the account's own refusal follows
        double value = D(K);
        if (g->TradingInMoney)
            return OnDecimals(K, value, 2);
        // Both steps were checked on their way in; a data set outside them has no step to check against.
        const int step = std::max(g->PositionStep, Symbol ? Symbol->MinimumLot : 0);
        // The larger ordinal decides: group step 1 (0.01) with symbol step 3 (1) asks for at least
        // 1 and no decimals. The bounds test also keeps the index inside the two step arrays.
        if (step < 0 || step > 6)
            return Fail(K, 182, QStringLiteral("the volume step %1 is unknown").arg(step));
        // The tiny allowance accepts a volume equal to the step that arrives a rounding error
        // lower.
        if (value < cSteps[step] * (1 - 1e-12))
            return Fail(K, 182, QStringLiteral("below the volume step %1").arg(cSteps[step]));
        return OnDecimals(K, value, cStepDecimals[step]);
    }
    bool OnDecimals(int K, double Value, int Decimals) {
        // With 2 decimals 0.12 becomes 12 and passes, while 0.125 becomes 12.5 and fails. The
        // tolerance is the one used for prices.
        const double scaled = Value * std::pow(10.0, Decimals);
        if (std::fabs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, std::fabs(scaled)))
            Fail(K, 182, QStringLiteral("more than %1 decimals").arg(Decimals));
        return Ok();
    }
    // Account, symbol group and prototype server fields of a symbol, by their positions.
    bool SymbolFields(int Name, int Digits, int Calculation, int SymbolGroup, int Prototype, int MinimumLot,
                      int Coverage) {
        // The arguments are positions in the request, not values, because the single symbol
        // requests and the blocks of 1147 order these fields differently.
        if (Ok() && S(Name).trimmed().isEmpty())
            Fail(Name, 161, QStringLiteral("an empty symbol name"));
        InRange(Digits, 0, 7);
        InRange(Calculation, 0, 4);
        InRange(Coverage, 0, 255);
        // The same ordinals that index cSteps, so a symbol accepted here has a step Volume can
        // use.
        InRange(MinimumLot, 0, 6, 197);
        if (Ok())
            SymbolGroupExists(SymbolGroup);
        // A negative position means that the request carries no prototype server, as in the blocks
        // of an ordinary manager.
        if (Ok() && Prototype >= 0)
            PrototypeServerExists(Prototype);
        return Ok();
    }
    // The sort of a page: column 0..57, direction 0..1, rows above 0, pages from 1.
    // TableAt < 0: the request names no table; LastTable: the highest table the request serves.
    bool Page(int TableAt, int LastTable = 7) {
        if (Ok() && I(0) <= 0)
            Fail(0, 161, QStringLiteral("rows per page must be above 0"));
        if (Ok() && I(1) < 1)
            Fail(1, 161, QStringLiteral("pages count from 1"));
        InRange(2, 0, 57);
        InRange(3, 0, 1);
        // The position of the table number differs between requests, while rows, page, column and
        // direction are in the first four values of each.
        if (TableAt >= 0)
            InRange(TableAt, 0, LastTable);
        return Ok();
    }
};

using TRule = std::function<void(TCheck&)>;

// Layouts with the value rules beside them.
const std::map<int, TRule>& Table() {
    // Built at the first call and then shared by later ones; a function's static is initialised
    // once even if several threads arrive together.
    static const std::map<int, TRule> table = [] {
        std::map<int, TRule> t;
        // The stored rule copies only the Layout pointer. That outlives this helper because the
        // layouts passed are string literals; a temporary text would leave the rule with a
        // dangling pointer.
        auto exactly = [&t](std::initializer_list<int> Codes, const char* Layout) {
            for (int code : Codes)
                t[code] = [Layout](TCheck& C) { C.Exactly(Layout); };
        };
        // For requests that are a count followed by that many Int32 values: 2, 15, 16 is valid, 3,
        // 15, 16 is not.
        auto countedIDs = [&t](std::initializer_list<int> Codes) {
            for (int code : Codes)
                t[code] = [](TCheck& C) { C.Counted(0, "I"); };
        };
        // Login and the link's upkeep.
        exactly({2001}, "ISSSSSSSS");
        t[2095] = [](TCheck& C) {
            if (C.Exactly("B"))
                C.InRange(0, 0, 2);
        };
        exactly({2097, 2012, 2025, 2023, 2036, 2038, 2026}, "I");
        exactly({2064, 2061, 2067, 1112, 2093, 2073, 2074, 2062, 1117, 2070}, "");
        exactly({2029}, "?");
        exactly({2033}, "B");
        t[2077] = [](TCheck& C) { C.AllOf('S'); };

        // Trading.
        t[1066] = [](TCheck& C) {
            // Fourteen fixed values, 0 to 13; a flag and a text may follow, so position 14 can be
            // either of them.
            if (!C.WithOptional("IISDBDIDD?II?S", "?S"))
                return;
            C.InRange(4, 104, 105);
            // A closing order needs only its position and a positive volume; the volume step and
            // price rules below are for opening.
            if (C.B(9)) { // closing a position of the account
                if (C.Ok() && C.I(1) <= 0)
                    C.Fail(1, 161, QStringLiteral("a closing order names its position"));
                C.Positive(3, 182);
                return;
            }
            const TDemoSymbol* s = C.Data.FindSymbol(C.S(2));
            // The kind is tested as well as the count, because without the flag the optional text
            // takes position 14.
            const bool managerPrice = C.Count() > 14 && KindOf(C.R.ListParameters[14]) == '?';
            if (managerPrice && C.Ok() && !C.B(14))
                C.Fail(14, 161, QStringLiteral("the manager-price flag is sent only as True"));
            C.Volume(3, C.I(0), s);
            // The price may be 0 unless the manager sets it; with the flag it must be above 0.
            // Values 7 and 8 may be 0 in either case.
            C.Price(5, s, !managerPrice);
            C.Price(7, s, true);
            C.Price(8, s, true);
        };
        t[1039] = [](TCheck& C) {
            if (!C.WithOptional("IIDSBDIDD?", "?S"))
                return;
            C.InRange(4, 104, 105);
            C.Positive(2, 182);
            // Only the sign is tested here; this rule looks up neither the symbol nor the group,
            // so digits and volume steps do not take part.
            C.NotNegative(5, 181);
            if (C.Count() > 10 && KindOf(C.R.ListParameters[10]) == '?' && C.Ok() && !C.B(10))
                C.Fail(10, 161, QStringLiteral("the manager-price flag is sent only as True"));
        };
        t[1067] = [](TCheck& C) {
            if (!C.WithOptional("IBSDDDDS", "S"))
                return;
            // Limit and stop kinds only: a stop-limit order is not placed through this request.
            C.InRange(1, 100, 103);
            // An unknown symbol does not fail here: Volume then uses the group's step alone and
            // Price leaves out the digits.
            const TDemoSymbol* s = C.Data.FindSymbol(C.S(2));
            C.Volume(3, C.I(0), s);
            C.Price(4, s, false);
            C.Price(5, s, true);
            C.Price(6, s, true);
        };
        t[2008] = [](TCheck& C) {
            if (!C.WithOptional("IIBSDBDDD", "S"))
                return;
            C.InRange(2, 100, 103);
            C.InRange(5, 104, 105);
            // The kind carries the side: 100 and 102 buy, 101 and 103 sell.
            const int side = C.I(2) == 100 || C.I(2) == 102 ? 105 : 104;
            // The request states the side twice, in the kind and in value 5, and the two must
            // agree: kind 101 goes with 104 only.
            if (C.Ok() && C.I(5) != side)
                C.Fail(5, 161, QStringLiteral("the side of kind %1 is %2").arg(C.I(2)).arg(side));
            const TDemoSymbol* s = C.Data.FindSymbol(C.S(3));
            C.Volume(4, C.I(0), s);
            C.Price(6, s, false);
            C.Price(7, s, true);
            C.Price(8, s, true);
        };
        t[2009] = [](TCheck& C) { C.WithOptional("II", "S"); };
        t[1125] = [](TCheck& C) {
            // The fixed layout makes every position below present; values 2 and 3 may be 0, values
            // 4 and 5 may not.
            if (!C.Exactly("DDDDDDTDD?"))
                return;
            C.NotNegative(2, 181);
            C.NotNegative(3, 181);
            C.Positive(4, 182);
            C.Positive(5, 181);
        };
        t[2027] = [](TCheck& C) {
            if (C.WithOptional("DDDD", "S")) {
                C.NotNegative(2, 181);
                C.NotNegative(3, 181);
            }
        };
        t[2060] = [](TCheck& C) {
            if (!C.Exactly("IBDIII"))
                return;
            C.InRange(1, 0, 7);
            C.Positive(2, 181);
            C.InRange(3, 1, 2147483647, 226);
        };
        exactly({2066, 2078}, "II");
        exactly({1046}, "TT");
        exactly({1058}, "I");

        // Accounts.
        t[1078] = [](TCheck& C) {
            if (!C.Exactly("SSSSSSSSSI?IISIIIIIB?BSSS?ISB"))
                return;
            C.InRange(9, 0, 2147483647, 226);
            C.GroupExists(18);
            C.Password(22, false);
            // The second password is optional: an empty text skips the rule, while the one at 22
            // is always tested.
            if (C.Ok() && !C.S(27).isEmpty())
                C.Password(27, false);
        };
        t[1062] = [](TCheck& C) {
            // Group 0 leaves the account in its group: the coverage settings send no group.
            if (C.Exactly("ISSSSSSSSS?IISIIIIBB?I?IB") && C.I(21) != 0)
                C.GroupExists(21);
        };
        exactly({1075, 2014, 2015, 2022, 2013, 2030, 1148}, "I");
        countedIDs({1164, 1145, 1149, 1151, 1152, 1153, 1157, 1163});
        t[1162] = [](TCheck& C) {
            // The group is looked up last, so a wrong count is reported before an unknown group.
            if (C.Kinds(0, "I") && C.Counted(1, "I"))
                C.GroupExists(0);
        };
        t[1090] = [](TCheck& C) {
            if (C.Exactly("II"))
                C.GroupExists(1);
        };
        exactly({2003}, "ISS?");
        exactly({1146, 1040, 1055, 1037}, "S");
        t[2002] = [](TCheck& C) {
            if (C.Exactly("SSSSSSSSSDIII")) {
                C.NotNegative(9, 226);
                C.GroupExists(12);
            }
        };

        // Groups and manager logins.
        t[1082] = [](TCheck& C) {
            if (C.Exactly("SSSB?IIIII???"))
                C.InRange(3, 0, 6, 213);
        };
        t[1091] = [](TCheck& C) {
            if (C.Exactly("ISSSBIIIII???")) {
                C.GroupExists(0);
                C.InRange(4, 0, 6, 213);
            }
        };
        exactly({1083, 1085, 1092, 1087, 1088, 1093}, "I");
        t[1077] = [](TCheck& C) { C.WithOptional("I", "?"); };
        t[1076] = [](TCheck& C) { C.WithOptional("I", "?"); };
        exactly({1103, 1073, 1074, 1038}, "B");
        t[1084] = [](TCheck& C) {
            // Values 0 to 20 are fixed, 21 is the count, and pairs of a group and a byte follow:
            // the second pair is at 24 and 25.
            if (!C.Kinds(0, "S?????????????????S??") || !C.Counted(21, "IB"))
                return;
            C.Password(18, true);
            for (int i = 0; i < C.I(21) && C.Ok(); ++i) {
                C.GroupExists(22 + 2 * i);
                // Both bounds are 0, so this is the one value accepted beside a group.
                C.InRange(23 + 2 * i, 0, 0);
            }
        };
        t[1086] = [](TCheck& C) {
            if (!C.Exactly("ISS???????????????????"))
                return;
            if (C.S(2).isEmpty()) // the password stays
                return;
            C.Password(2, true);
        };
        t[1089] = [](TCheck& C) {
            if (!C.Kinds(0, "I") || !C.Counted(1, "II"))
                return;
            for (int i = 0; i < C.I(1) && C.Ok(); ++i) {
                C.GroupExists(2 + 2 * i);
                // Equal bounds again: the number beside each group must be exactly the largest
                // Int32.
                C.InRange(3 + 2 * i, 2147483647, 2147483647);
            }
        };

        // Symbols, symbol groups, holidays, quotes.
        for (int code : {1041, 1070})
            t[code] = [](TCheck& C) {
                // The positions are name, digits, calculation type, symbol group, prototype
                // server, minimum lot and coverage, in the order SymbolFields takes them.
                if (C.Exactly("SSSIIIDDIIIIBSIDBIDBSISB"))
                    C.SymbolFields(0, 10, 12, 17, 21, 23, 16);
            };
        t[1147] = [](TCheck& C) {
            // The super manager's blocks have one more value at the end, the prototype server.
            // Both layouts must keep the positions and the block sizes, 26 and 27, that
            // DemoApplySymbolList reads by.
            const bool super = C.ManagerID == TDemoDataSet::cSuperManager;
            const char* block = super ? "BSSSSSIIIDDIIIIBSSIDBIDBSBI" : "BSSSSSIIIDDIIIIBSSIDBIDBSB";
            const int size = int(strlen(block));
            // An ordinary manager's 52 values are two blocks; from the super manager two blocks
            // are 54. An empty list passes this test, and DemoApplySymbolList answers it with an
            // error.
            if (C.Count() % size != 0) {
                C.Fail(-1, 161, QStringLiteral("%1 values are no whole blocks of %2").arg(C.Count()).arg(size));
                return;
            }
            for (int at = 0; at < C.Count() && C.Ok(); at += size) {
                if (!C.Kinds(at, block))
                    return;
                C.InRange(at, 0, 3);
                if (C.I(at) != 0) // a deletion names the symbol only
                    C.SymbolFields(at + 1, at + 13, at + 15, at + 21, super ? at + 26 : -1, at + 25, at + 20);
            }
        };
        t[1034] = [](TCheck& C) { C.Exactly("SSS"); };
        t[1035] = [](TCheck& C) {
            if (C.Exactly("ISSS"))
                C.SymbolGroupExists(0);
        };
        exactly({1036, 1031, 1094}, "I");
        for (int code : {1033, 1032})
            t[code] = [code](TCheck& C) {
                // Request 1032 has an ID in front of the same layout, which moves each later
                // position by one.
                const int k = code == 1032 ? 1 : 0;
                if (code == 1032 && !C.Kinds(0, "I"))
                    return;
                // A text and two dates, the count at k + 3, then the symbol groups: for 1032 the
                // count is at 4 and the first group at 5.
                if (!C.Kinds(k, "STT") || !C.Counted(k + 3, "I"))
                    return;
                for (int i = 0; i < C.I(k + 3) && C.Ok(); ++i)
                    C.SymbolGroupExists(k + 4 + i);
            };
        t[1047] = [](TCheck& C) {
            if (!C.Exactly("SII"))
                return;
            C.InRange(1, 1, 2147483647, 181);
            // The bid is checked first, so a spread of 0 passes but an ask below the bid does not.
            if (C.Ok() && C.I(2) < C.I(1))
                C.Fail(2, 181, QStringLiteral("the ask is below the bid"));
        };
        exactly({1099}, "SSIDD?");

        // Options.
        for (int code : {1002, 1001})
            t[code] = [code](TCheck& C) {
                // Request 1001 starts with a 64-bit value that 1002 lacks; the rest is the same,
                // shifted by k.
                const int k = code == 1001 ? 1 : 0;
                if (code == 1001 && !C.Kinds(0, "L"))
                    return;
                if (!C.Kinds(k, "SSBI?"))
                    return;
                // The rows follow the flag, not the count.
                const int n = C.I(k + 3);
                // Five values stand before the rows, counted from k, and each row has five:
                // request 1001 with 2 rows needs 1 + 5 + 10 = 16.
                if (n < 0 || qint64(C.Count()) != k + 5 + 5 * qint64(n)) {
                    C.Fail(k + 3, 161, QStringLiteral("a count of %1 rows with %2 values after the flag").arg(n).arg(C.Count() - k - 5));
                    return;
                }
                for (int i = 0; i < n && C.Ok(); ++i)
                    C.Kinds(k + 5 + 5 * i, "IIIII");
                C.InRange(k + 2, 0, 3);
            };
        exactly({1000, 1109}, "L");
        t[2068] = [](TCheck& C) {
            if (!C.Exactly("ISSSSSSSS"))
                return;
            // The count must be 4, as the layout has room for exactly four pairs of key and text.
            C.InRange(0, 4, 4);
            // Keys stand at 1, 3, 5 and 7, each followed by its text, and must come in the order
            // of cOptionTypeKeys.
            for (int i = 0; i < 4 && C.Ok(); ++i)
                if (C.S(1 + 2 * i) != QLatin1String(cOptionTypeKeys[i]))
                    C.Fail(1 + 2 * i, 161,
                           QStringLiteral("the key of option type %1 is \"%2\"").arg(i).arg(QLatin1String(cOptionTypeKeys[i])));
        };
        for (int code : {1119, 1110})
            t[code] = [](TCheck& C) {
                // Both requests share the layout; value 0 is the account in 1119 and the deal in
                // 1110. The order is the one ReadTail uses, so the two must change together.
                if (!C.Exactly("ISSBBDTDTIDDD?"))
                    return;
                // The type is checked before the direction is compared with it: type 2 takes
                // directions 4 and 5.
                C.InRange(3, 0, 3);
                // Two directions per option type, in the order of the types.
                if (C.Ok() && C.I(4) / 2 != C.I(3))
                    C.Fail(4, 161, QStringLiteral("not a direction of option type %1").arg(C.I(3)));
                C.InRange(9, 1, 2147483647, 226);
            };
        exactly({1120}, "ITTISSS");
        exactly({1121}, "STT");
        t[1122] = [](TCheck& C) {
            if (!C.Exactly("TTBBB"))
                return;
            // With the range 0 to 2 and no repeats, the levels are some order of 0, 1 and 2.
            // DemoRiskDeskAnswer relies on this: with a repeated level, deals differing in the
            // missing one would share a row.
            for (int k = 2; k < 5; ++k)
                C.InRange(k, 0, 2);
            if (C.Ok() && (C.I(2) == C.I(3) || C.I(2) == C.I(4) || C.I(3) == C.I(4)))
                C.Fail(4, 161, QStringLiteral("each grouping level once"));
        };
        exactly({1111, 2063, 1101, 1102, 1019}, "ITT");

        // Money and closed operations.
        t[1063] = [](TCheck& C) {
            if (!C.Exactly("ITDSB"))
                return;
            // A negative amount is allowed; 0, NaN and infinity are refused.
            if (C.Ok() && (C.D(2) == 0 || !std::isfinite(C.D(2))))
                C.Fail(2, 226, QStringLiteral("an amount of 0"));
            C.InRange(4, 1, 3); // deposit, transfer, bonus
        };
        t[1044] = [](TCheck& C) {
            if (C.Exactly("IIDBTS"))
                C.InRange(3, 1, 3);
        };
        exactly({1043, 1042, 2016, 1079, 1080, 1081, 1096, 1098, 1097, 1071, 1095}, "I");
        for (int code : {1118, 1045})
            t[code] = [](TCheck& C) {
                if (C.Exactly("ISDTTDDDDDISDDDDDD"))
                    C.Positive(2, 182);
            };
        t[2011] = [](TCheck& C) { C.WithOptional("ITT", "?"); };
        t[2024] = [](TCheck& C) { C.WithOptional("I", "?"); };

        // Pages and bulk loads.
        t[1150] = [](TCheck& C) {
            // The account grids only: registrations, online, trade and coverage.
            if (C.Exactly("IIIIISBTTIIBIIIIS??????"))
                C.Page(4, 3);
        };
        t[1155] = [](TCheck& C) {
            // This page request names no table, so its fifth value is not tested as one.
            if (C.Exactly("IIIISTTIISI?????"))
                C.Page(-1);
        };
        t[1156] = [](TCheck& C) {
            if (C.Exactly("IIIIS?"))
                C.Page(-1);
        };
        t[1159] = [](TCheck& C) {
            if (C.Exactly("IIIIISTTIII"))
                C.Page(4);
        };
        t[1160] = [](TCheck& C) {
            if (C.Exactly("IIIIISITTIS??????I"))
                C.Page(4);
        };
        t[1104] = [](TCheck& C) {
            // AllOf lets an empty list pass, so this must come before value 0 is read as the
            // count.
            if (C.Count() < 1) {
                C.Fail(-1, 161, QStringLiteral("no count"));
                return;
            }
            if (!C.AllOf('I'))
                return;
            const int n = C.I(0);
            // The count may be followed by -1, which it does not include: 3, -1 and three values
            // make 5 in all, while the plain form of 3 has 4.
            const bool manager = C.Count() > 1 && C.I(1) == -1 && C.Count() == n + 2;
            if (n < 0 || (!manager && C.Count() != n + 1))
                C.Fail(0, 161, QStringLiteral("a count of %1 with %2 values after it").arg(n).arg(C.Count() - 1));
        };

        // Reports.
        exactly({1100}, "TT");
        exactly({1161, 1154}, "ITTI");

        // Server administration and the quote archive.
        exactly({1107, 1057, 1105, 1052, 1048, 1051, 2092, 1106}, "I");
        t[1056] = [](TCheck& C) {
            // Only the number of values is checked; their kinds are left open.
            if (C.Count() != 100)
                C.Fail(-1, 161, QStringLiteral("100 values expected, %1 sent").arg(C.Count()));
        };
        exactly({1053}, "SI");
        exactly({1054}, "SSI");
        exactly({1049, 2090}, "SS");
        exactly({1050, 2091}, "ISS");
        t[1113] = [](TCheck& C) { C.Counted(0, "S"); };
        t[1114] = [](TCheck& C) {
            // Checked in two steps, but together they ask for a text and two Int32 values, the
            // second being the count of candles.
            if (!C.Kinds(0, "SI") || !C.Kinds(2, "I"))
                return;
            const int n = C.I(2);
            // Six values stand before the candles and each candle has six, so 2 candles need 18.
            // The count is tested before the flag and dates at 3 to 5.
            if (n < 0 || qint64(C.Count()) != 6 + 6 * qint64(n)) {
                C.Fail(2, 161, QStringLiteral("a count of %1 candles with %2 values").arg(n).arg(C.Count() - 6));
                return;
            }
            if (C.Kinds(3, "?TT"))
                for (int i = 0; i < n && C.Ok(); ++i)
                    C.Kinds(6 + 6 * i, "SSSSST");
        };
        t[1116] = [](TCheck& C) {
            if (!C.Kinds(0, "SSTTIII?"))
                return;
            // Symbols come first, then periods, after eight fixed values: 2 symbols and 3 periods
            // make 13 values, with symbols at 8 and 9 and periods at 10 to 12.
            const int s = C.I(4), p = C.I(5);
            // Negative counts are refused one by one, as otherwise a negative and a positive one
            // could still add up to the right total.
            if (s < 0 || p < 0 || qint64(C.Count()) != 8 + qint64(s) + p) {
                C.Fail(4, 161, QStringLiteral("%1 symbols and %2 periods with %3 values").arg(s).arg(p).arg(C.Count() - 8));
                return;
            }
            for (int i = 0; i < s && C.Ok(); ++i)
                C.Kinds(8 + i, "S");
            for (int i = 0; i < p && C.Ok(); ++i)
                C.Kinds(8 + s + i, "I");
        };
        t[1115] = [](TCheck& C) {
            // The same scheme as 1116 with four fixed values: symbols start at 4 and periods right
            // after the last symbol.
            if (!C.Kinds(0, "TTII"))
                return;
            const int s = C.I(2), p = C.I(3);
            if (s < 0 || p < 0 || qint64(C.Count()) != 4 + qint64(s) + p) {
                C.Fail(2, 161, QStringLiteral("%1 symbols and %2 periods with %3 values").arg(s).arg(p).arg(C.Count() - 4));
                return;
            }
            for (int i = 0; i < s && C.Ok(); ++i)
                C.Kinds(4 + i, "S");
            for (int i = 0; i < p && C.Ok(); ++i)
                C.Kinds(4 + s + i, "I");
        };
        return t;
    }();
    return table;
}

} // namespace

std::optional<TDemoMalformed> DemoCheckRequest(const TBaseMessage& Request, const TDemoDataSet& Data, int ManagerID) {
    // A reference, so the table is not copied for each request.
    const auto& table = Table();
    const auto it = table.find(Request.MessageCode);
    if (it == table.end())
        return std::nullopt; // not served: the peer's own refusal
    TCheck check(Request, Data, ManagerID);
    it->second(check);
    // Empty when the request kept every rule; otherwise the first one it broke.
    return check.Broken;
}

QString DemoValueText(const TParameter& Value) {
    switch (KindOf(Value)) {
    case 'T': {
        // A day count from 30 December 1899, the time as its fraction.
        const double days = Value.Value.toDouble();
        // UTC has no daylight saving shifts, so a day is always 86400000 ms. 2.25 gives 1900-01-01
        // 06:00:00.000, and rounding to whole milliseconds removes the noise of the fraction.
        const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        return epoch.addMSecs(qint64(std::llround(days * 86400000.0))).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }
    default:
        return Value.Value.toString();
    }
}

bool DemoIsSecretValue(int Code, int Index) {
    // The positions repeat those of the layouts in the table, including each one checked by
    // Password. If a layout changes so that a password moves, its position has to change here too.
    switch (Code) {
    case 2001:
        return Index == 1;
    case 2003:
        return Index == 1 || Index == 2;
    case 1078:
        return Index == 22 || Index == 27;
    case 1084:
        return Index == 18;
    case 1086:
        return Index == 2;
    default:
        return false;
    }
}

bool DemoPasswordAllowed(const QString& Password, bool Strict) {
    // Compiled once and reused. The whole text must match: 8 to 15 characters with a digit, a
    // small and a capital letter; signs are allowed but not needed.
    static const QRegularExpression normal(
        QStringLiteral(R"(\A(?=.*[0-9])(?=.*[a-z])(?=.*[A-Z])[0-9a-zA-Z!@#$%={};:\(-\/\[-\_]{8,15}\z)"));
    // Asks for 10 to 20 characters and at least one sign as well. It also accepts fewer signs: +
    // and * pass the normal rule, where they fall in the range from ( to /, but not this one.
    static const QRegularExpression strict(QStringLiteral(
        R"(\A(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])(?=.*[\!@#$%\={};:()\-/\[_\]\\])[A-Za-z0-9\!@#$%\={};:()\-/\[_\]\\]{10,20}\z)"));
    return (Strict ? strict : normal).match(Password).hasMatch();
}
