// The demo peer's request table on its own: for every request code one well-formed request that
// the table lets through, and for every kind of rule one request that breaks it, refused with its
// result and logged as malformed with the value and the rule. Raw requests, not the console's
// builders: the table is checked here against layouts written out by hand.

#include "DemoPeer_fixture.h"

#include "NetworkLayer/Unit_Server.h"
#include "model/Quote.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Values from a layout (I Int32, B Byte, L Int64, D Double, T DateTime, ? Boolean, S text), each
// a plain default unless given.
QVariantList Values(const char* Layout, const std::map<int, QVariant>& Given = {}) {
    QVariantList values;
    // Positions count from 0, so a key in Given is the index of the value in the request:
    // Values("II", {{1, I(7)}}) gives 0, 7. A key at or past the end of the layout is never looked
    // up and has no effect.
    for (int i = 0; Layout[i]; ++i) {
        // A given value wins before the letter is looked at, so its type is not compared with the
        // layout. A letter other than S whose value is given stands for nothing but its place.
        if (auto it = Given.find(i); it != Given.end()) {
            values << it->second;
            continue;
        }
        switch (Layout[i]) {
        case 'I':
            values << QVariant(qint32(0));
            break;
        case 'B':
            // fromValue keeps the value an unsigned char. The plain QVariant constructor would
            // promote it to int, and the request would then carry an Int32 where the layout has a
            // Byte.
            values << QVariant::fromValue(quint8(0));
            break;
        case 'L':
            values << QVariant(qint64(0));
            break;
        case 'D':
            values << QVariant(0.0);
            break;
        case 'T':
            // The clock is read anew for each T, so two dates of one request may differ slightly.
            values << QVariant::fromValue(TVarDateTime{NowAsDateTime()});
            break;
        case '?':
            values << QVariant(false);
            break;
        // S ends here, and so does any letter without a case of its own: a mistyped layout yields
        // text, not an error.
        default:
            values << QVariant(QStringLiteral("x"));
        }
    }
    return values;
}

QVariant I(int V) {
    // The cast fixes the variant's type to Int32, which matters because the table compares types
    // as well as values: a Double in place of an Int32 is refused with 161.
    return QVariant(qint32(V));
}
QVariant B(int V) {
    // The cast keeps the low eight bits, so V has to be within 0..255 to arrive as written.
    return QVariant::fromValue(quint8(V));
}
QVariant S(const char* V) {
    return QVariant(QString::fromUtf8(V));
}
QVariant T(double Days) {
    // Days is a day count with the time of day as its fraction, so adding 1 moves the date by one
    // day.
    return QVariant::fromValue(TVarDateTime{Days});
}

QVariantList Repeat(const QVariant& V, int N) {
    // An N of 0 or less gives an empty list. The counts matter to the callers: 100 zeros are a
    // whole 1056 request, 99 are one value short, and 30 do not divide into the blocks of 27 that
    // 1147 takes.
    QVariantList list;
    for (int i = 0; i < N; ++i)
        list << V;
    return list;
}

constexpr int cNone = 999999; // no such record: refused by the data, not by the table

// One request that has to get past the table. No result is kept, since the data may still refuse
// it, as it can for the records numbered cNone.
struct TWellFormed {
    int Code;
    QVariantList Values;
};

// One request with a broken rule. Name goes into the failure trace and is not sent. Result and
// Rule are both looked for in the log line, so Rule has to be a literal piece of the peer's
// wording.
struct TBroken {
    const char* Name;
    int Code;
    QVariantList Values;
    int Result;        // the result byte
    const char* Rule;  // a part of the logged rule
};

// Each test gets a started peer that logs into a temporary directory, a super manager's login and
// the ID of an account in group 1. Send puts a raw request through that login, and LastLogLine
// then shows what the peer wrote about it.
class DemoPeerRequestRules : public DemoPeerTest {
protected:
    void SetUp() override {
        DemoPeerTest::SetUp();
        Start(20);
        Peer->ExpectMalformed();
        // A temporary directory can fail to be created, so it is checked before the log path is
        // built from it. A failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Peer->SetLogFile(Dir.filePath(QStringLiteral("peer.log"))));
        ASSERT_EQ(Login(TDemoDataSet::cSuperManager, QStringLiteral("demo")).Result, rrSuccess);
        // The account is searched for instead of being written in as a number, so the tests hold
        // as long as group 1 has an account. The 0 stands for "none found" and is caught by the
        // ASSERT below; both returns have to be of one type for the lambda's return type to be
        // deduced.
        Account = Peer->WithData([](TDemoDataSet& D) {
            for (const TDemoAccount& a : D.Accounts)
                if (a.GroupID == 1) // volume step 0.1, EURUSD's too
                    return a.ID;
            return 0;
        });
        ASSERT_GT(Account, 0);
    }

    // Code and Values go into the message as they are, so a request of the wrong length or type
    // can be sent too. AnswerCode is the code of the message expected back with the data, such as
    // 34 for a manager's record; most callers leave it at 0. The message is handed to PushRequest,
    // and nothing here keeps or deletes the pointer.
    TRecordedAnswer Send(int Code, const QVariantList& Values, int AnswerCode = 0) {
        return Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
            L.PushRequest(
                new TCallbackedMessage(std::make_unique<TBaseMessage>(Code, Values), H, mptHigh, 1, AnswerCode));
        });
    }

    QByteArray LastLogLine() {
        // The file is opened anew on each call, so lines added since the last call are seen. The
        // callers rely on the peer having written the line by the time Send returns.
        QFile file(Dir.filePath(QStringLiteral("peer.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Without trimmed() the newline at the end would make the last piece empty. An empty file
        // is no problem: split still returns one empty piece, so last() has something to return.
        return file.readAll().trimmed().split('\n').last();
    }

    // The directory and the log in it are removed together with the fixture, so each test begins
    // with an empty log.
    QTemporaryDir Dir;
    // Stays 0 until SetUp has found an account; the tests use it as the ID of an existing one.
    int Account = 0;
};

// Passing means that the count of malformed requests does not move, whatever result the data then
// gives. The cases run one after another in one session on the same data, so what an earlier
// request changes is still there for the later ones.
TEST_F(DemoPeerRequestRules, AWellFormedRequestOfEveryCodePassesTheTable) {
    const double now = NowAsDateTime();
    const int a = Account;
    // Name and symbol group are read from the data because 1091 and 1035 send an existing record
    // back with its own texts. The results are copies and stay usable after WithData has returned.
    const QString group1 = Peer->WithData([](TDemoDataSet& D) { return D.FindGroup(1)->Name; });
    const TDemoSymbolGroup sg = Peer->WithData([](TDemoDataSet& D) { return D.SymbolGroups.front(); });
    // Some requests carry a count followed by that many rows, and the two have to agree: value 21
    // of 1084 is 1, so one pair of group and byte is appended; value 3 of 1002 is 1, so one row of
    // five numbers follows. 1066 and 1104 stand here twice because each has two accepted forms:
    // 1066 with and without a trailing True, 1104 with and without a -1 between the count and the
    // IDs.
    const std::vector<TWellFormed> cases = {
        {2001, Values("ISSSSSSSS", {{0, I(99)}, {1, S("demo")}})},
        {2095, Values("B")},
        {2097, Values("I")},
        {2012, Values("I")},
        {2025, Values("I")},
        {2023, Values("I")},
        {2036, Values("I")},
        {2038, Values("I")},
        {2026, Values("I")},
        {2064, {}},
        {2061, {}},
        {2067, {}},
        {1112, {}},
        {2093, {}},
        {2073, {}},
        {2074, {}},
        {2062, {}},
        {1117, {}},
        {2070, {}},
        {2029, Values("?", {{0, true}})},
        {2033, Values("B")},
        {2077, {S("EURUSD"), S("GBPUSD")}},
        {1066, Values("IISDBDIDD?II?S", {{0, I(a)}, {2, S("EURUSD")}, {3, 0.1}, {4, B(105)}})},
        {1066, Values("IISDBDIDD?II?S?", {{0, I(a)}, {2, S("EURUSD")}, {3, 0.2}, {4, B(104)}, {5, 1.08512}, {14, true}})},
        {1039, Values("IIDSBDIDD?", {{0, I(a)}, {1, I(cNone)}, {2, 0.1}, {3, S("EURUSD")}, {4, B(105)}, {5, 1.0851}})},
        {1067, Values("IBSDDDDS", {{0, I(a)}, {1, B(100)}, {2, S("EURUSD")}, {3, 0.1}, {4, 1.08}})},
        {2008, Values("IIBSDBDDD", {{0, I(a)}, {1, I(cNone)}, {2, B(103)}, {3, S("EURUSD")}, {4, 0.3}, {5, B(104)}, {6, 1.2}})},
        {2009, Values("II", {{0, I(a)}, {1, I(cNone)}})},
        {1125, Values("DDDDDDTDD?", {{0, double(cNone)}, {1, double(a)}, {4, 0.1}, {5, 1.08}})},
        {2027, Values("DDDD", {{0, double(cNone)}, {1, double(a)}})},
        {2060, Values("IBDIII", {{0, I(a)}, {2, 1.08}, {3, I(10)}, {4, I(cNone)}, {5, I(cNone)}})},
        {2066, Values("II", {{0, I(a)}, {1, I(cNone)}})},
        {2078, Values("II", {{0, I(a)}, {1, I(cNone)}})},
        {1046, Values("TT", {{0, T(now + 1)}, {1, T(now + 2)}})},
        {1058, Values("I", {{0, I(cNone)}})},
        {1078, Values("SSSSSSSSSI?IISIIIIIB?BSSS?ISB", {{12, I(100)}, {18, I(1)}, {22, S("Abcdef12")}, {27, S("")}})},
        {1062, Values("ISSSSSSSSS?IISIIIIBB?I?IB", {{0, I(a)}, {12, I(100)}, {21, I(1)}})},
        {1075, Values("I", {{0, I(cNone)}})},
        {2014, Values("I", {{0, I(a)}})},
        {2015, Values("I", {{0, I(a)}})},
        {2022, Values("I", {{0, I(99)}})},
        {2013, Values("I", {{0, I(a)}})},
        {2030, Values("I", {{0, I(a)}})},
        {1148, Values("I")},
        {1164, {I(1), I(cNone)}},
        {1145, {I(1), I(cNone)}},
        {1149, {I(1), I(cNone)}},
        {1151, {I(1), I(a)}},
        {1152, {I(1), I(a)}},
        {1153, {I(1), I(a)}},
        {1157, {I(1), I(a)}},
        {1163, {I(1), I(a)}},
        {1162, {I(1), I(1), I(cNone)}},
        {1090, {I(cNone), I(1)}},
        {2003, Values("ISS?", {{0, I(cNone)}})},
        {1146, {S("")}},
        {1040, {S("NOSUCH")}},
        {1055, {S("NOSUCH")}},
        {1037, {S("nosuch.ujl")}},
        {2002, Values("SSSSSSSSSDIII", {{11, I(100)}, {12, I(2)}})},
        {1082, Values("SSSB?IIIII???", {{0, S("Rules group")}, {3, B(2)}})},
        {1091, Values("ISSSBIIIII???", {{0, I(1)}, {1, QVariant(group1)}, {4, B(2)}})},
        {1083, Values("I", {{0, I(cNone)}})},
        {1085, Values("I", {{0, I(cNone)}})},
        {1092, Values("I")},
        {1087, Values("I")},
        {1088, Values("I")},
        {1093, Values("I")},
        {1077, Values("I?", {{0, I(1)}, {1, true}})},
        {1076, Values("I", {{0, I(99)}})},
        {1103, Values("B")},
        {1073, Values("B")},
        {1074, Values("B")},
        {1038, Values("B")},
        {1084, Values("S?????????????????S??I", {{0, S("Rules manager")}, {18, S("Abcdef12!x")}, {21, I(1)}}) +
                   QVariantList{I(1), B(0)}},
        {1086, Values("ISS???????????????????", {{0, I(cNone)}, {2, S("")}})},
        {1089, {I(cNone), I(1), I(1), I(2147483647)}},
        {1041, Values("SSSIIIDDIIIIBSIDBIDBSISB",
                      {{0, S("RULESYM")}, {10, I(5)}, {14, I(100000)}, {17, I(sg.ID)}, {21, I(-1)}, {23, B(1)}})},
        {1070, Values("SSSIIIDDIIIIBSIDBIDBSISB", {{0, S("NOSUCH")}, {10, I(5)}, {17, I(sg.ID)}, {21, I(1)}})},
        {1147, {}},
        {1034, Values("SSS", {{0, S("Rules symbol group")}})},
        {1035, {I(sg.ID), QVariant(sg.Name), QVariant(sg.Description), QVariant(sg.TradeTimes)}},
        {1036, Values("I", {{0, I(cNone)}})},
        {1031, Values("I", {{0, I(cNone)}})},
        {1033, Values("STTI", {{3, I(1)}}) + QVariantList{I(sg.ID)}},
        {1032, Values("ISTTI", {{0, I(cNone)}})},
        {1047, {S("NOSUCH"), I(108000), I(108010)}},
        {1099, Values("SSIDD?", {{0, S("NOSUCH")}})},
        {1094, Values("I")},
        {1002, Values("SSBI?", {{0, S("Rules option")}, {1, S("EURUSD")}, {2, B(3)}, {3, I(1)}}) + Values("IIIII")},
        {1001, Values("LSSBI?", {{0, QVariant(qint64(cNone))}})},
        {1000, Values("L", {{0, QVariant(qint64(cNone))}})},
        {1109, Values("L", {{0, QVariant(qint64(cNone))}})},
        {2068, {I(4), S("Express"), S("E"), S("Classic"), S("C"), S("One Touch"), S("O"), S("Range"), S("R")}},
        {1119, Values("ISSBBDTDTIDDD?", {{0, I(a)}, {3, B(2)}, {4, B(5)}, {9, I(10)}})},
        {1110, Values("ISSBBDTDTIDDD?", {{0, I(cNone)}, {3, B(3)}, {4, B(6)}, {9, I(10)}})},
        {1120, Values("ITTISSS")},
        {1121, Values("STT")},
        {1122, Values("TTBBB", {{2, B(2)}, {3, B(0)}, {4, B(1)}})},
        {1111, Values("ITT")},
        {2063, Values("ITT", {{0, I(a)}})},
        {1101, Values("ITT")},
        {1102, Values("ITT")},
        {1019, Values("ITT")},
        {1063, Values("ITDSB", {{0, I(a)}, {2, -1.0}, {4, B(1)}})},
        {1044, Values("IIDBTS", {{0, I(cNone)}, {1, I(a)}, {2, 10.0}, {3, B(3)}})},
        {1043, Values("I", {{0, I(cNone)}})},
        {1042, Values("I", {{0, I(cNone)}})},
        {2016, Values("I", {{0, I(a)}})},
        {1079, Values("I")},
        {1080, Values("I")},
        {1081, Values("I")},
        {1096, Values("I")},
        {1098, Values("I", {{0, I(a)}})},
        {1097, Values("I", {{0, I(a)}})},
        {1071, Values("I")},
        {1095, Values("I")},
        {1118, Values("ISDTTDDDDDISDDDDDD", {{0, I(a)}, {1, S("EURUSD")}, {2, 0.1}, {11, S("Buy")}})},
        {1045, Values("ISDTTDDDDDISDDDDDD", {{0, I(cNone)}, {2, 0.1}})},
        {2011, Values("ITT?", {{0, I(a)}})},
        {2024, Values("I", {{0, I(a)}})},
        {1150, Values("IIIIISBTTIIBIIIIS??????", {{0, I(50)}, {1, I(1)}, {4, I(2)}})},
        {1155, Values("IIIISTTIISI?????", {{0, I(50)}, {1, I(1)}, {2, I(57)}, {3, I(1)}})},
        {1156, Values("IIIIS?", {{0, I(50)}, {1, I(1)}})},
        {1159, Values("IIIIISTTIII", {{0, I(50)}, {1, I(1)}, {4, I(4)}})},
        {1160, Values("IIIIISITTIS??????I", {{0, I(50)}, {1, I(1)}, {4, I(5)}})},
        {1104, {I(1), I(-1), I(a)}},
        {1104, {I(1), I(a)}},
        {1100, Values("TT")},
        {1161, Values("ITTI")},
        {1154, Values("ITTI")},
        {1107, Values("I")},
        {1057, Values("I")},
        {1105, Values("I")},
        {1052, Values("I")},
        {1048, Values("I")},
        {1051, Values("I", {{0, I(cNone)}})},
        {2092, Values("I", {{0, I(cNone)}})},
        {1106, Values("I")},
        {1053, {S("127.0.0.1"), I(9000)}},
        {1054, {S("NOSUCH"), S("127.0.0.1"), I(9000)}},
        {1049, {S("127.0.0.1"), S("127.0.0.2")}},
        {2090, {S("Rules prototype"), S("127.0.0.1:4903")}},
        {1050, {I(cNone), S("127.0.0.1"), S("127.0.0.2")}},
        {2091, {I(cNone), S("x"), S("y")}},
        {1113, {I(1), S("EURUSD")}},
        {1114, Values("SII?TT", {{0, S("EURUSD")}, {1, I(60)}, {2, I(1)}}) + Values("SSSSST")},
        {1116, Values("SSTTIII?", {{4, I(1)}, {5, I(1)}}) + QVariantList{S("EURUSD"), I(60)}},
        {1115, Values("TTII", {{2, I(1)}}) + QVariantList{S("EURUSD")}},
        {1056, Repeat(I(0), 100)},
    };
    for (const TWellFormed& c : cases) {
        // The trace names the code. For 1066 and 1104, which occur twice, it does not tell which
        // of the two entries failed.
        SCOPED_TRACE(c.Code);
        // The counter runs on over the whole session, so it is compared with its value just before
        // this request and not with 0.
        const int before = Peer->MalformedRequests();
        const TRecordedAnswer got = Send(c.Code, c.Values);
        // Shows that an answer to this very request came back; without it an unmoved counter would
        // prove nothing.
        EXPECT_EQ(got.RequestCode, c.Code);
        // Should the table refuse the request after all, the last log line in the failure message
        // names the value and the rule.
        EXPECT_EQ(Peer->MalformedRequests(), before) << LastLogLine().toStdString();
    }
}

// Each case starts from a request that follows the rules and breaks it in one place, so that the
// rule found in the log is the one meant.
TEST_F(DemoPeerRequestRules, ARequestBreakingARuleIsRefusedAndLoggedWithTheValueAndTheRule) {
    const int a = Account;
    // The base order: volume 0.1 at position 3, side 105 at position 4, price at position 5. It
    // has 14 values, so a True appended to it is the manager-price flag at position 14.
    const QVariantList order = Values("IISDBDIDD?II?S", {{0, I(a)}, {2, S("EURUSD")}, {3, 0.1}, {4, B(105)}});
    // List is taken by value, so the base request stays as it was for the next case. K has to be
    // an existing position; a value beyond the end is added with + instead.
    auto with = [](QVariantList List, int K, const QVariant& V) {
        List[K] = V;
        return List;
    };
    // Kind at position 1, volume at 3 and price at 4. Kind 100 is within the accepted 100..103,
    // which is why 104 serves as the broken one.
    const QVariantList pending = Values("IBSDDDDS", {{0, I(a)}, {1, B(100)}, {2, S("EURUSD")}, {3, 0.1}, {4, 1.08}});
    // Kind 100 goes with side 105, so changing the side alone to 104 breaks the pairing although
    // 104 is a valid side by itself. The order number is cNone: the rule has to be reported before
    // the missing order is.
    const QVariantList change =
        Values("IIBSDBDDD", {{0, I(a)}, {1, I(cNone)}, {2, B(100)}, {3, S("EURUSD")}, {4, 0.1}, {5, B(105)}, {6, 1.2}});
    // Position 18 is the group and position 22 the password.
    const QVariantList account = Values("SSSSSSSSSI?IISIIIIIB?BSSS?ISB", {{12, I(100)}, {18, I(1)}, {22, S("Abcdef12")}});
    // The group count at position 21 is 0, so the list is complete as it stands. The case with a
    // missing group sets it to 1 and appends the one pair, which keeps the count right and leaves
    // the group number as the broken part.
    const QVariantList manager =
        Values("S?????????????????S??I", {{0, S("Rules manager")}, {18, S("Abcdef12!x")}, {21, I(0)}});
    // Positions changed by the cases: 10 digits, 12 calculation type, 17 symbol group, 21
    // prototype server, 23 minimum lot. The -1 at 21 is accepted although it is no server's
    // number, while cNone there is refused.
    const QVariantList symbol =
        Values("SSSIIIDDIIIIBSIDBIDBSISB", {{0, S("RULESYM")}, {10, I(5)}, {17, I(1)}, {21, I(-1)}, {23, B(1)}});
    // Position 3 counts the rows and is 0 here, so appending a single row of five is enough to
    // contradict it.
    const QVariantList option = Values("SSBI?", {{0, S("Rules option")}, {1, S("EURUSD")}, {3, I(0)}});
    // Position 3 is the option type and position 4 the direction, which are checked together:
    // direction 4 is within 0..7 but does not belong to type 1.
    const QVariantList deal = Values("ISSBBDTDTIDDD?", {{0, I(a)}, {3, B(1)}, {4, B(2)}, {9, I(10)}});
    // Position 0 is the rows per page, 2 the sort column and 4 the table. The sort column ends at
    // 57, so 58 is the first value outside.
    const QVariantList page = Values("IIIIISBTTIIBIIIIS??????", {{0, I(50)}, {1, I(1)}});
    // Position 2 is the amount and position 4 the type. A negative amount is accepted, as the
    // well-formed 1063 with -1.0 shows; 0 is not.
    const QVariantList money = Values("ITDSB", {{0, I(a)}, {2, 10.0}, {4, B(1)}});
    // The result depends on the kind of rule: 182 for volumes, 181 for prices, 186 for passwords,
    // 170 for missing account groups, and 161 for broken layouts, counts and most ranges. With a
    // volume step of 0.1, 0.05 falls below the step, while 0.15 is above it but has two decimals,
    // so the two reach different rules.
    const std::vector<TBroken> cases = {
        {"a value missing", 1075, {}, 161, "1 values expected, 0 sent"},
        {"a value left over", 1075, {I(1), I(2)}, 161, "1 values expected, 2 sent"},
        {"a value of another kind", 1075, {QVariant(1.0)}, 161, "must be Int32, is Double"},
        {"a trailing value the layout has not", 1066, order + QVariantList{I(1)}, 161, "beyond the request's layout"},
        {"a count that is not the number of IDs", 1164, {I(2), I(1)}, 161, "a count of 2 with 1 values"},
        {"a text among the symbol names", 2077, {S("EURUSD"), I(1)}, 161, "must be text"},
        {"a paging byte beyond automatic", 2095, {B(3)}, 161, "outside 0..2"},
        {"a side that is no side", 1066, with(order, 4, B(103)), 161, "outside 104..105"},
        {"a volume of 0", 1066, with(order, 3, 0.0), 182, "must be above 0"},
        {"a volume below the step", 1066, with(order, 3, 0.05), 182, "below the volume step 0.1"},
        {"a volume off the step", 1066, with(order, 3, 0.15), 182, "more than 1 decimals"},
        {"a manager's price off the digits", 1066, with(order, 5, 1.085123) + QVariantList{true}, 181,
         "not on the symbol's 5 digits"},
        {"a manager-price flag sent as False", 1066, with(order, 5, 1.08) + QVariantList{false}, 161,
         "sent only as True"},
        {"a closing side that is no side", 1039,
         Values("IIDSBDIDD?", {{0, I(a)}, {1, I(cNone)}, {2, 0.1}, {3, S("EURUSD")}, {4, B(100)}}), 161,
         "outside 104..105"},
        {"a stop-limit kind placed", 1067, with(pending, 1, B(104)), 161, "outside 100..103"},
        {"a pending price of 0", 1067, with(pending, 4, 0.0), 181, "must be above 0"},
        {"a stop-limit kind changed to", 2008, with(change, 2, B(105)), 161, "outside 100..103"},
        {"a side against the kind", 2008, with(change, 5, B(104)), 161, "the side of kind 100 is 105"},
        {"a negative take-profit", 2008, with(change, 7, -1.0), 181, "must not be below 0"},
        {"an option direction beyond the eight", 2060,
         Values("IBDIII", {{0, I(a)}, {1, B(8)}, {2, 1.08}, {3, I(10)}}), 161, "outside 0..7"},
        {"an account password against the rule", 1078, with(account, 22, S("short")), 186,
         "account password rule"},
        {"an account without a password", 1078, with(account, 22, S("")), 186, "account password rule"},
        {"an account in a group that does not exist", 1078, with(account, 18, I(cNone)), 170, "no such group"},
        {"an account moved to a group that does not exist", 1062,
         Values("ISSSSSSSSS?IISIIIIBB?I?IB", {{0, I(a)}, {12, I(100)}, {21, I(cNone)}}), 170, "no such group"},
        {"a manager password against the rule", 1084, with(manager, 18, S("Abcdef12")), 186,
         "manager password rule"},
        {"a manager for a group that does not exist", 1084, with(manager, 21, I(1)) + QVariantList{I(cNone), B(0)},
         170, "no such group"},
        {"a changed manager password against the rule", 1086,
         Values("ISS???????????????????", {{0, I(cNone)}, {2, S("abc")}}), 186, "manager password rule"},
        {"a group list without its filler", 1089, {I(cNone), I(1), I(1), I(0)}, 161, "outside 2147483647"},
        {"a position step beyond 1000", 1082, Values("SSSB?IIIII???", {{0, S("Rules group")}, {3, B(7)}}), 213,
         "outside 0..6"},
        {"nine digits", 1041, with(symbol, 10, I(8)), 161, "outside 0..7"},
        {"a minimum lot beyond the steps", 1041, with(symbol, 23, B(7)), 197, "outside 0..6"},
        {"a calculation type beyond stock", 1041, with(symbol, 12, B(5)), 161, "outside 0..4"},
        {"a symbol group that does not exist", 1070, with(symbol, 17, I(cNone)), 161, "no such symbol group"},
        {"a prototype server that does not exist", 1041, with(symbol, 21, I(cNone)), 161,
         "no such prototype server"},
        {"a symbol list of broken blocks", 1147, Repeat(I(0), 30), 161, "no whole blocks of 27"},
        {"a holiday for a symbol group that does not exist", 1033,
         Values("STTI", {{3, I(1)}}) + QVariantList{I(cNone)}, 161, "no such symbol group"},
        {"an ask below the bid", 1047, {S("EURUSD"), I(108010), I(108000)}, 181, "the ask is below the bid"},
        {"an option type beyond range", 1002, with(option, 2, B(4)), 161, "outside 0..3"},
        {"more option rows than counted", 1002, option + Values("IIIII"), 161, "a count of 0 rows"},
        {"an option type key renamed", 2068,
         {I(4), S("Fast"), S("E"), S("Classic"), S("C"), S("One Touch"), S("O"), S("Range"), S("R")}, 161,
         "the key of option type 0"},
        {"a direction of another option type", 1119, with(deal, 4, B(4)), 161, "not a direction of option type 1"},
        {"a grouping level twice", 1122, Values("TTBBB", {{2, B(1)}, {3, B(1)}, {4, B(2)}}), 161,
         "each grouping level once"},
        {"an amount of 0", 1063, with(money, 2, 0.0), 226, "an amount of 0"},
        {"a spent bonus booked by request", 1063, with(money, 4, B(4)), 161, "outside 1..3"},
        {"a deposit changed to type 0", 1044, Values("IIDBTS", {{0, I(cNone)}, {1, I(a)}, {3, B(0)}}), 161,
         "outside 1..3"},
        {"a table beyond the eight", 1159, Values("IIIIISTTIII", {{0, I(50)}, {1, I(1)}, {4, I(8)}}), 161,
         "outside 0..7"},
        {"an account page of the trade report's table", 1150, with(page, 4, I(4)), 161, "outside 0..3"},
        {"a page of no rows", 1150, with(page, 0, I(0)), 161, "rows per page must be above 0"},
        {"a sort column beyond the 58", 1150, with(page, 2, I(58)), 161, "outside 0..57"},
        {"a part of accounts with a wrong count", 1104, {I(3), I(-1), I(a)}, 161, "a count of 3"},
        {"main settings short of one value", 1056, Repeat(I(0), 99), 161, "100 values expected, 99 sent"},
        {"candles short of their count", 1114, Values("SII?TT", {{0, S("EURUSD")}, {1, I(60)}, {2, I(1)}}), 161,
         "a count of 1 candles"},
    };
    for (const TBroken& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = Peer->MalformedRequests();
        const TRecordedAnswer got = Send(c.Code, c.Values);
        EXPECT_EQ(got.RequestCode, c.Code);
        // Exactly one more: a request that breaks a rule is counted once.
        EXPECT_EQ(int(Peer->MalformedRequests()), before + 1);
        const QByteArray line = LastLogLine();
        // A line reads as the code, the values in brackets, an arrow, the result and, for a
        // refused layout, MALFORMED with the rule. For 1075 without values it begins with "1075 ["
        // and contains " -> 161 MALFORMED: ".
        EXPECT_TRUE(line.startsWith(QByteArray::number(c.Code) + " [")) << line.toStdString();
        EXPECT_TRUE(line.contains(" -> " + QByteArray::number(c.Result) + " MALFORMED: ")) << line.toStdString();
        // The rule is matched as a part of the line, so the wording around it may change without
        // breaking the case.
        EXPECT_TRUE(line.contains(c.Rule)) << line.toStdString();
    }
    // A password stays out of the log, also when it is the value that broke the rule.
    QFile file(Dir.filePath(QStringLiteral("peer.log")));
    // This has to be an ASSERT: from a file that did not open, readAll returns nothing, and the
    // two checks for absent passwords would pass on the empty text.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EXPECT_FALSE(log.contains("short"));
    // The account password is also the beginning of the manager password, so this one search
    // covers both.
    EXPECT_FALSE(log.contains("Abcdef12"));
    // Position 22 of 1078 is the password, counted from 0. Its place is logged while its text is
    // replaced; the renamed option key below is the contrast, a plain text that is logged as it
    // came.
    EXPECT_TRUE(log.contains("value 22 (a password)"));
    EXPECT_TRUE(log.contains("value 1 (Fast) the key of option type 0")) << "a text as sent";
}

TEST_F(DemoPeerRequestRules, TheLogShowsDatesAsDatesAndEveryValueAsSent) {
    // 2021-03-04 05:06:07 as a day count from 30 December 1899.
    const double day = 44259 + (5 * 3600 + 6 * 60 + 7) / 86400.0;
    Send(1100, {T(day), T(day + 1)});
    // The whole line is compared, so nothing may follow the result: 162 is a refusal by the data
    // and carries no MALFORMED part.
    EXPECT_EQ(LastLogLine(), QByteArray("1100 [2021-03-04 05:06:07.000, 2021-03-05 05:06:07.000] -> 162"));
    Send(1053, {S("10.0.0.1"), I(9000)});
    // Just the beginning is compared, up to the arrow, which leaves the result open.
    EXPECT_TRUE(LastLogLine().startsWith("1053 [10.0.0.1, 9000] -> ")) << LastLogLine().toStdString();
}

// The flags of a manager login each grant their own right and come back as they were sent.
TEST_F(DemoPeerRequestRules, IPControlShowContactsAndTheEMailFlagEachSetTheirOwnRight) {
    // 1084: name, 17 flags (the e-mail flag ninth, IP control sixteenth), password, show contacts,
    // add quotes, no groups.
    QVariantList v = Values("S?????????????????S??I", {{0, S("Flags manager")}, {18, S("Abcdef12!x")}});
    // The 1 skips the name at position 0: the sixteenth flag has index 15 among the flags and
    // position 16 in the request.
    v[15 + 1] = true; // IP control
    ASSERT_EQ(Send(1084, v).Result, rrSuccess);
    v = Values("S?????????????????S??I", {{0, S("Contacts manager")}, {18, S("Abcdef12!x")}});
    // Position 19 follows the name, the 17 flags and the password, 1 + 17 + 1, so this flag needs
    // no offset of its own.
    v[19] = true;    // show contacts
    v[8 + 1] = true; // e-mail
    ASSERT_EQ(Send(1084, v).Result, rrSuccess);
    Peer->WithData([](TDemoDataSet& D) {
        // New managers are appended to the list, so the two just created are its last two, in the
        // order of sending. Creating another manager in between would shift these positions.
        const TDemoManager& ip = D.Managers[D.Managers.size() - 2];
        const TDemoManager& contacts = D.Managers.back();
        // IP control is a field of its own and must bring neither of the two rights with it. The
        // second login was sent with two flags and has to show both rights, but no IP control.
        EXPECT_TRUE(ip.IPControl);
        EXPECT_FALSE(ip.Has(drRight220));
        EXPECT_FALSE(ip.Has(drRight205));
        EXPECT_FALSE(contacts.IPControl);
        EXPECT_TRUE(contacts.Has(drRight220));
        EXPECT_TRUE(contacts.Has(drRight205));
        return 0;
    });
    // The same two managers are now read back through a request, which checks the record sent to a
    // client and not just the stored data.
    const TRecordedAnswer ip = Send(1076, {I(Peer->WithData([](TDemoDataSet& D) {
                                        return D.Managers[D.Managers.size() - 2].ID;
                                    }))},
                                     34);
    // The record (34): ID, name, password, registry date, then the flags, IP control the eleventh
    // and show contacts the eighteenth.
    ASSERT_TRUE(ip.Answer.has_value());
    // Four values come before the flags, so the eleventh is at 4 + 10 = 14 and the eighteenth at 4
    // + 17 = 21. The order differs from that of 1084, where IP control is the sixteenth flag.
    // value() gives an invalid variant past the end, which reads as false, so a record that is too
    // short fails at the checks for true.
    EXPECT_TRUE(ip.Answer->Values.value(14).toBool()) << "IP control";
    EXPECT_FALSE(ip.Answer->Values.value(21).toBool()) << "show contacts";
    const TRecordedAnswer contacts =
        Send(1076, {I(Peer->WithData([](TDemoDataSet& D) { return D.Managers.back().ID; }))}, 34);
    ASSERT_TRUE(contacts.Answer.has_value());
    EXPECT_FALSE(contacts.Answer->Values.value(14).toBool()) << "IP control";
    EXPECT_TRUE(contacts.Answer->Values.value(21).toBool()) << "show contacts";
}

// The archived accounts (1146, pushed as 131) carry their e-mails masked for a manager without the
// contacts right, as every account message does.
TEST_F(DemoPeerRequestRules, TheArchivedAccountsAreMaskedLikeEveryAccountMessage) {
    // The second round logs in again on the same peer, so the archived accounts are the same and
    // the login is what differs.
    for (const int manager : {TDemoDataSet::cSuperManager, TDemoDataSet::cOrdinaryManager}) {
        SCOPED_TRACE(manager);
        ASSERT_EQ(Login(manager, QStringLiteral("demo")).Result, rrSuccess);
        // Taken before the request, so that the search below starts after the messages of the
        // previous round and cannot find its 131 again.
        const qsizetype mark = MessageCount();
        ASSERT_EQ(Send(1146, {S("")}).Result, rrSuccess);
        // The accounts come as a pushed message apart from the answer, so a successful result does
        // not mean that they have arrived yet.
        ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(131, mark).isEmpty(); }));
        const QVariantList values = MessagesOf(131, mark).first().Values;
        // Guards the access by index below. It also demands that the data hold an archived
        // account, for an empty list would have no e-mail to check.
        ASSERT_GE(values.size(), 10);
        // Count, flag, then per account: ID, name, patronymic, surname, e-mail, ...
        const QString email = values[6].toString();
        // The super manager has to see a real address, recognised by its @, and the ordinary
        // manager exactly the mask. The first account of the message stands for the rest.
        if (manager == TDemoDataSet::cSuperManager)
            EXPECT_TRUE(email.contains(QLatin1Char('@'))) << email.toStdString();
        else
            EXPECT_EQ(email, TDemoDataSet::cMaskedEmail);
    }
}

} // namespace
