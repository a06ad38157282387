/*
 * Checks how the values of a server message are converted to numbers, Booleans and text, and how a
 * failed conversion is reported. The first test runs one table through the To functions on bare
 * values, then puts each value into a one-field message and checks that CanRead foretells whether
 * the matching As reader raises. The later tests cover the locale, indexes outside the message,
 * byte fields and DecodeGuard. The default locale and the log sink outlive a single test, so a
 * test that changes one of them has to undo it.
 */
#include "messages/Messages_fixture.h"

#include "ClientLayer/LogUnit.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <functional>
#include <utility>

using namespace MessageValues;

namespace {

// Saved is copied from the current default before the constructor body replaces it, and the
// destructor puts it back on every way out of the test, a thrown exception included.
struct TLocaleScope {
    explicit TLocaleScope(const QLocale& L) : Saved(QLocale()) { QLocale::setDefault(L); }
    ~TLocaleScope() { QLocale::setDefault(Saved); }
    QLocale Saved;
};

// One value as the wire delivers it, read as every kind.
struct TConversionCase {
    const char* Name;
    QVariant Value;
    // Expected results; an empty optional means the conversion raises.
    std::optional<int> Integer;
    std::optional<bool> Boolean;
    std::optional<double> Double;
    // An empty Text leaves the direct result of ToText unasserted, as for the date-time row; such
    // rows are still covered by the comparison with CanRead.
    std::optional<QString> Text;
};

TEST(MessageValuesTest, ConvertsEveryWireKind) {
    // The expected texts use a decimal point, so the locale is pinned and the table does not
    // depend on the machine's settings.
    const TLocaleScope C(QLocale::c());
    // Rows sit at the edges of each kind: 4294967295 has all 32 bits set and reads as -1, while
    // 1LL << 40 raises for Integer. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives
    // 4. Boolean true is -1 as a number, and blanks around "42" do not stop it from being read.
    const std::vector<TConversionCase> Cases = {
        {"int16", QVariant::fromValue<qint16>(-7), -7, true, -7.0, "-7"},
        {"int32", QVariant::fromValue<qint32>(123456), 123456, true, 123456.0, "123456"},
        {"byte", QVariant::fromValue<quint8>(200), 200, true, 200.0, "200"},
        {"uint32 wraps into Integer", QVariant::fromValue<quint32>(4294967295u), -1, true, 4294967295.0,
         "4294967295"},
        {"int64 too big for Integer",
         QVariant::fromValue<qint64>(1LL << 40),
         {},
         true,
         double(1LL << 40),
         "1099511627776"},
        {"double rounds half to even", QVariant::fromValue<double>(2.5), 2, true, 2.5, "2.5"},
        {"double odd half", QVariant::fromValue<double>(3.5), 4, true, 3.5, "3.5"},
        {"double too big for Integer", QVariant::fromValue<double>(1e12), {}, true, 1e12, {}},
        {"zero double is false", QVariant::fromValue<double>(0.0), 0, false, 0.0, "0"},
        {"date-time gives its day count", DateTimeVariant(45000.25), 45000, true, 45000.25, {}},
        {"Boolean true", QVariant::fromValue<bool>(true), -1, true, -1.0, "True"},
        {"numeric text", QVariant::fromValue<QString>(" 42 "), 42, true, 42.0, " 42 "},
        {"decimal text", QVariant::fromValue<QString>("1.5"), {}, true, 1.5, "1.5"},
        {"word text", QVariant::fromValue<QString>("abc"), {}, {}, {}, "abc"},
        {"Boolean text", QVariant::fromValue<QString>("False"), {}, false, {}, "False"},
        {"empty text", QVariant::fromValue<QString>(""), {}, {}, {}, ""},
        {"empty value", QVariant(), {}, {}, {}, {}},
    };
    for (const TConversionCase& Case : Cases) {
        // All rows share the same assertions, so the trace is what names the failing row.
        SCOPED_TRACE(Case.Name);
        if (Case.Integer) {
            EXPECT_EQ(ToInteger(Case.Value), *Case.Integer);
        } else {
            EXPECT_THROW(ToInteger(Case.Value), EDecodeError);
        }
        if (Case.Boolean) {
            EXPECT_EQ(ToBoolean(Case.Value), *Case.Boolean);
        } else {
            EXPECT_THROW(ToBoolean(Case.Value), EDecodeError);
        }
        if (Case.Double) {
            EXPECT_DOUBLE_EQ(ToDouble(Case.Value), *Case.Double);
        } else {
            EXPECT_THROW(ToDouble(Case.Value), EDecodeError);
        }
        if (Case.Text) {
            EXPECT_EQ(ToText(Case.Value), *Case.Text);
        }
        // A record is checked before it is read: the check answers as the reading does.
        const auto Mess = MakeMessage(1, {Case.Value});
        // Int64 has no column of expected results; it is checked here only for agreement between
        // CanRead and the reader.
        const std::pair<TValueKind, std::function<void()>> Reads[] = {
            {vkInteger, [&] { AsInteger(*Mess, 0); }}, {vkInt64, [&] { AsInt64(*Mess, 0); }},
            {vkBoolean, [&] { AsBoolean(*Mess, 0); }}, {vkDouble, [&] { AsDouble(*Mess, 0); }},
            {vkText, [&] { AsText(*Mess, 0); }},
        };
        for (const auto& [Kind, Read] : Reads) {
            bool Reads = true;
            try {
                // Only EDecodeError counts as a refusal. Any other exception leaves the loop and
                // fails the test.
                Read();
            } catch (const EDecodeError&) {
                Reads = false;
            }
            EXPECT_EQ(CanRead(*Mess, 0, Kind), Reads) << "kind " << int(Kind);
        }
    }
}

TEST(MessageValuesTest, TextNumbersFollowTheUsersLocale) {
    const TLocaleScope German(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(ToDouble(QVariant::fromValue<QString>("1,25")), 1.25);
    EXPECT_DOUBLE_EQ(ToDouble(QVariant::fromValue<QString>("1.25")), 1.25); // the C form still reads
    EXPECT_EQ(ToText(QVariant::fromValue<double>(1.25)), "1,25");
}

TEST(MessageValuesTest, NeverReadsPastTheEnd) {
    auto Mess = MakeMessage(1, {qint32(5), QString("x")});
    EXPECT_EQ(AsInteger(*Mess, 0), 5);
    EXPECT_EQ(AsText(*Mess, 1), "x");
    // The message holds indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(AsInteger(*Mess, 2), EDecodeError);
    EXPECT_THROW(AsText(*Mess, -1), EDecodeError);
    EXPECT_FALSE(CanRead(*Mess, 2, vkText));
    // The index exists here, but "x" does not read as a number.
    EXPECT_FALSE(CanRead(*Mess, 1, vkInteger));
    EXPECT_TRUE(CanReadRecord(*Mess, 0, {vkInteger, vkText}));
    EXPECT_FALSE(CanReadRecord(*Mess, 0, {vkInteger, vkText, vkDouble}));
    // The arguments are start index and record size. Two values from index 0 make one record of
    // two; from index 1 a single value is left, which makes none. A start past the end and a size
    // of zero also give 0.
    EXPECT_EQ(WholeRecords(*Mess, 0, 2), 1);
    EXPECT_EQ(WholeRecords(*Mess, 1, 2), 0);
    EXPECT_EQ(WholeRecords(*Mess, 5, 2), 0);
    EXPECT_EQ(WholeRecords(*Mess, 0, 0), 0);
}

TEST(MessageValuesTest, ByteFieldsKeepTheLowBits) {
    // 0x1FF is 511, whose low eight bits are 0xFF; -1 has every bit set and gives the same byte.
    auto Mess = MakeMessage(1, {qint32(0x1FF), qint32(-1)});
    EXPECT_EQ(AsByte(*Mess, 0), 0xFF);
    EXPECT_EQ(AsByte(*Mess, 1), 0xFF);
}

TEST(DecodeGuardTest, LogsWithItsPrefixAndKeepsWhatWasWritten) {
    QStringList Lines;
    // The sink refers to the local Lines, so it is removed before the test ends.
    SetLogSink([&](const QString& Text, const QString& Caption, int Kind, int) {
        Lines << Caption + "|" + QString::number(Kind) + "|" + Text;
    });
    auto Mess = MakeMessage(1, {qint32(5)});
    int Written = 0;
    // The first read stores 5 and the second raises on index 1. Run turns that into false and a
    // log line, but does not undo Written.
    EXPECT_FALSE(DecodeGuard::Run("Error in test decoder: ", [&] {
        Written = AsInteger(*Mess, 0);
        AsInteger(*Mess, 1);
    }));
    // A thrown int is no std::exception, yet Run still stops it and returns false. The size check
    // below shows that this call adds no line.
    EXPECT_FALSE(DecodeGuard::Run("", [] { throw 7; }));
    EXPECT_TRUE(DecodeGuard::Run("never", [] {}));
    SetLogSink(nullptr);
    EXPECT_EQ(Written, 5);
    // ASSERT ends the test here when the count differs, so Lines[0] is not read from an empty
    // list.
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Lines[0].startsWith("Info|0|Error in test decoder: List index out of bounds (1)"))
        << Lines[0].toStdString();
}

} // namespace
