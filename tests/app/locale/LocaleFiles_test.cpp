// The files the console writes and reads do not change with the desktop's locale: the program is
// started under C, de_DE and fr_FR set in its environment (the application object takes it, as at a
// real start), writes every file kind and reads every input kind. What it writes holds the same
// bytes under each; what it reads gives the same values.

#include "LocaleFiles_fixture.h"
#include "TestPaths.h"

#include "ClientLayer/DateTimeUnit.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <map>

namespace {

struct TLocaleRun {
    QString Name;  // as LC_ALL gives it
    QChar Decimal; // the console's decimal separator there
    // What the run is for: the C library's numeric locale (de_DE's and fr_FR's comma, which the
    // C library must have taken), or only the console's own texts (fi_FI's minus sign and time
    // separator, which Qt takes from the environment alone).
    bool CLibrary;
    QString Folder;
};

// The program started once under each locale (C first: the others are compared with it).
class LocaleFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = new QTemporaryDir;
        const struct {
            const char* Name;
            char Decimal;
            bool CLibrary;
        } Locales[] = {{"C", '.', true},
                       {"de_DE.UTF-8", ',', true},
                       {"fr_FR.UTF-8", ',', true},
                       {"fi_FI.UTF-8", ',', false}};
        for (const auto& [Name, Decimal, CLibrary] : Locales) {
            TLocaleRun Run{QString::fromLatin1(Name), QLatin1Char(Decimal), CLibrary,
                           Dir->filePath(QString::fromLatin1(Name))};
            QDir().mkpath(Run.Folder);
            QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
            for (const char* Variable : {"LANGUAGE", "LC_NUMERIC", "LC_CTYPE", "LC_MESSAGES"})
                Env.remove(QLatin1String(Variable));
            Env.insert(QStringLiteral("LC_ALL"), Run.Name);
            Env.insert(QStringLiteral("LANG"), Run.Name);
            Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            QProcess Program;
            Program.setProcessEnvironment(Env);
            Program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            Program.start(TestPaths::BinaryDir() + QStringLiteral("/tests/test_app_locale_files"),
                          {Run.Folder, TestPaths::Data()});
            const bool Ended = Program.waitForFinished(60000);
            Failures += Ended && Program.exitStatus() == QProcess::NormalExit && Program.exitCode() == 0
                            ? QString()
                            : QStringLiteral("the program under %1 failed (%2)\n")
                                  .arg(Run.Name)
                                  .arg(Program.exitCode());
            Runs.push_back(Run);
        }
    }
    static void TearDownTestSuite() {
        delete Dir;
        Runs.clear();
    }
    void SetUp() override {
        ASSERT_TRUE(Failures.isEmpty()) << Failures.toStdString();
        // A locale the machine lacks leaves the C library in "C" without a word: the comparison
        // would then prove nothing. scripts/setup generates them.
        for (const TLocaleRun& Run : Runs) {
            const QStringList Start = QString::fromUtf8(Read(Run, QStringLiteral("start.txt"))).split(u'\n');
            ASSERT_GE(Start.size(), 3);
            if (Run.CLibrary)
                ASSERT_EQ(Start[0], Run.Name) << "the locale " << Run.Name.toStdString()
                                              << " is missing on this machine (scripts/setup generates it)";
            else if (Start[0] != Run.Name)
                std::printf("note: the C library lacks %s (scripts/setup generates it); the console's own "
                            "texts are compared all the same\n",
                            qPrintable(Run.Name));
            EXPECT_EQ(Start[1], QString(Run.Decimal)) << "the console's own locale follows the desktop's";
            EXPECT_EQ(Start[2], QStringLiteral("C")) << Run.Name.toStdString();
        }
    }

    static QByteArray Read(const TLocaleRun& Run, const QString& Name) {
        QFile F(QDir(Run.Folder).filePath(Name));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

    static QTemporaryDir* Dir;
    static std::vector<TLocaleRun> Runs;
    static QString Failures;
};

QTemporaryDir* LocaleFilesTest::Dir = nullptr;
std::vector<TLocaleRun> LocaleFilesTest::Runs;
QString LocaleFilesTest::Failures;

// Object names of the options tree are new for every save, whatever the locale.
QByteArray WithoutObjectNames(QByteArray Text) {
    static const QRegularExpression Name(QStringLiteral("object C[0-9A-F]{32}"));
    return QString::fromUtf8(Text).replace(Name, QStringLiteral("object C")).toUtf8();
}

// A workbook's members, its creation time left out (the clock's, not the locale's).
QByteArray WorkbookMembers(const QByteArray& Zip) {
    QString Error;
    const QHash<QString, QByteArray> Members = ZipMembers(Zip, Error);
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
    std::map<QString, QByteArray> Sorted(Members.keyValueBegin(), Members.keyValueEnd());
    QByteArray All;
    static const QRegularExpression Time(QStringLiteral("(<dcterms:(created|modified)[^>]*>)[^<]*"));
    for (auto& [Name, Bytes] : Sorted) {
        if (Name == QLatin1String("docProps/core.xml"))
            Bytes = QString::fromUtf8(Bytes).replace(Time, QStringLiteral("\\1")).toUtf8();
        All += Name.toUtf8() + '\n' + Bytes + '\n';
    }
    return All;
}

// The page shows the grid's texts as the manager sees them: with the locale's decimal separator,
// minus sign and time separator.
QByteArray PageInLocale(QByteArray CPage, const QLocale& Locale) {
    for (const TTradeRow& T : TradeRows())
        CPage.replace('>' + GridTime(T, QLocale::c()).toUtf8() + '<',
                      '>' + GridTime(T, Locale).toUtf8() + '<');
    for (const TTradeRow& T : TradeRows())
        for (const auto& [Value, Digits] : {std::pair{T.Volume, 2}, {T.Price, T.PriceDigits}, {T.Profit, 2}})
            CPage.replace('>' + GridNumber(Value, Digits, QLocale::c()).toUtf8() + '<',
                          '>' + GridNumber(Value, Digits, Locale).toUtf8() + '<');
    return CPage;
}

// The profile's logins hold the time of the login (the clock's; written in the manager's locale).
QByteArray ProfileWithoutLoginTimes(const QByteArray& Profile) {
    static const QRegularExpression Time(
        QStringLiteral("(Caption = 'ConnectionDateTime'\\s+Value = )'[^']*'"));
    return QString::fromUtf8(WithoutObjectNames(Profile)).replace(Time, QStringLiteral("\\1''")).toUtf8();
}

// The profile holds the default volumes as the volume box shows them, in the manager's locale.
QByteArray ProfileInLocale(QByteArray CProfile, const QLocale& Locale) {
    const QByteArray Decimal = QString(Locale.decimalPoint()).toUtf8();
    return CProfile.replace("'1.00'", "'1" + Decimal + "00'").replace("'1.0'", "'1" + Decimal + "0'");
}

TEST_F(LocaleFilesTest, EveryFileWrittenHoldsTheSameBytesInEveryLocale) {
    struct TKind {
        const char* File;
        // What the file is compared by, and what of it deliberately follows the manager's locale.
        std::function<QByteArray(const QByteArray&)> Content;
        std::function<QByteArray(const QByteArray&, const QLocale&)> InLocale;
    };
    const auto Same = [](const QByteArray& B) { return B; };
    const auto AsIs = [](const QByteArray& B, const QLocale&) { return B; };
    const TKind Kinds[] = {
        {"trade report.xlsx", WorkbookMembers, AsIs},
        {"trade report.html", Same, PageInLocale},
        {"symbols.csv", Same, AsIs},
        {"settings.dat", WithoutObjectNames, AsIs},
        {"profile.ini", ProfileWithoutLoginTimes, ProfileInLocale},
        {"Autotrading_1001.txt", Same, AsIs},
    };
    static_assert(std::size(Kinds) == std::size(cWrittenFiles));
    for (const TKind& K : Kinds) {
        const QString File = QString::fromUtf8(K.File);
        const QByteArray InC = K.Content(Read(Runs[0], File));
        ASSERT_FALSE(InC.isEmpty()) << K.File;
        for (std::size_t I = 1; I < Runs.size(); ++I)
            EXPECT_EQ(K.Content(Read(Runs[I], File)).toStdString(),
                      K.InLocale(InC, QLocale(Runs[I].Name)).toStdString())
                << K.File << " under " << Runs[I].Name.toStdString();
    }
}

// The sheet's cells by reference ("E5"): their type attribute and value.
std::map<QString, std::pair<QString, QString>> SheetCells(const QByteArray& Xml) {
    std::map<QString, std::pair<QString, QString>> Cells;
    QXmlStreamReader R(Xml);
    QString Ref, Type;
    while (!R.atEnd()) {
        R.readNext();
        if (R.isStartElement() && R.name() == QLatin1String("c")) {
            Ref = R.attributes().value(QLatin1String("r")).toString();
            Type = R.attributes().value(QLatin1String("t")).toString();
        } else if (R.isStartElement() && R.name() == QLatin1String("v")) {
            Cells[Ref] = {Type, R.readElementText()};
        }
    }
    EXPECT_FALSE(R.hasError()) << R.errorString().toStdString();
    return Cells;
}

// Read back, the workbook's numbers are numbers, equal to what the grid showed, in every locale.
TEST_F(LocaleFilesTest, TheWorkbooksNumbersAreNumbersEqualToTheGrids) {
    for (const TLocaleRun& Run : Runs) {
        SCOPED_TRACE(Run.Name.toStdString());
        QString Error;
        const QHash<QString, QByteArray> Members =
            ZipMembers(Read(Run, QStringLiteral("trade report.xlsx")), Error);
        ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
        const auto Cells = SheetCells(Members.value(QStringLiteral("xl/worksheets/sheet1.xml")));
        const QLocale Locale(Run.Name);
        int Row = 5; // below the title rows and the header
        for (const TTradeRow& T : TradeRows()) {
            QDateTime When =
                QDateTime::fromString(QLatin1String(T.Time), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            if (!When.isValid())
                When = QDateTime::fromString(QLatin1String(T.Time), QStringLiteral("dd.MM.yyyy"));
            const struct {
                char Column;
                double Value;
                double Tolerance;
            } Numbers[] = {
                {'A', double(T.Deal), 0},
                {'B', DateTimeUnit::ToDateTime(When), 1e-9},
                // The value of the text the grid showed, read in its own locale.
                {'D', Locale.toDouble(GridNumber(T.Volume, 2, Locale)), 0},
                {'E', Locale.toDouble(GridNumber(T.Price, T.PriceDigits, Locale)), 0},
                {'F', Locale.toDouble(GridNumber(T.Profit, 2, Locale)), 0},
            };
            for (const auto& N : Numbers) {
                const QString Ref = QLatin1Char(N.Column) + QString::number(Row);
                const auto Cell = Cells.find(Ref);
                ASSERT_NE(Cell, Cells.end()) << Ref.toStdString();
                EXPECT_TRUE(Cell->second.first.isEmpty() || Cell->second.first == QLatin1String("n"))
                    << Ref.toStdString() << " is of type " << Cell->second.first.toStdString();
                bool Ok = false;
                const double Value = Cell->second.second.toDouble(&Ok);
                ASSERT_TRUE(Ok) << Ref.toStdString() << " holds \"" << Cell->second.second.toStdString()
                                << "\"";
                EXPECT_NEAR(Value, N.Value, N.Tolerance) << Ref.toStdString();
            }
            ++Row;
        }
    }
}

TEST_F(LocaleFilesTest, EveryFileReadGivesTheSameValuesInEveryLocale) {
    // What each reader must have read in C: the values of the inputs, so that a reader that reads
    // nothing in every locale does not pass.
    const std::map<QString, QStringList> Expected = {
        {QStringLiteral("positions"), {"whole 1", "EURUSD Buy 250 1 -1", "GBPUSD Sell 1500 1 77"}},
        {QStringLiteral("quotes"), {"outcome 0 lines 2", " 108512 108530 108490 108520 "}},
        {QStringLiteral("symbols"),
         {"-0.88698999999999995 0.30000000000000004 2.5 146.75800000000001", "-0.5 0.25 1.5 0.75"}},
        {QStringLiteral("settings"),
         {"read 1", "Price double 0.88698999999999995", "Small double -1.4999999999999999e-07",
          "Large double 10123456789.99", "Count int 42", "When double 45721.524259259262"}},
        {QStringLiteral("profile"),
         {"read 1 copying 1", "account 1001 /tmp/positions.txt x3", "setvolumeval = 1,5"}},
        {QStringLiteral("bindings"), {"read 1", "5000000000 EURUSD 250 Buy 17", "7 GBPUSD 1500 Sell 19"}},
        {QStringLiteral("language"), {"Speichern\n"}},
    };
    static_assert(std::size(cReadKinds) == 7);
    for (const char* Kind : cReadKinds) {
        const QString File = QStringLiteral("read-%1.txt").arg(QLatin1String(Kind));
        const QString InC = QString::fromUtf8(Read(Runs[0], File));
        for (const QString& Part : Expected.at(QLatin1String(Kind)))
            EXPECT_TRUE(InC.contains(Part)) << Kind << ": \"" << Part.toStdString() << "\" not in\n"
                                            << InC.toStdString();
        for (std::size_t I = 1; I < Runs.size(); ++I)
            EXPECT_EQ(QString::fromUtf8(Read(Runs[I], File)), InC)
                << Kind << " under " << Runs[I].Name.toStdString();
    }
}

} // namespace
