// The symbol list import in the real kelm-manager against the demo peer, driven by the walker
// (walk/Walker.cpp) with tables of its own: the list is exported, edited here while the walk waits
// for the file, imported with one option at a time, and exported again once the peer has restarted
// and the console is back online, so that each import is checked against what the server then
// holds. A peer that refuses the list leaves the console online and usable and the list as it was.

#include "e2e/Program_fixture.h"
#include "TestPaths.h"

#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TWalkRun {
    bool Ended = false;
    int ExitCode = -1;
    QString Errors;
    QStringList Lines; // walk.txt
    QString Report;    // the walk's folder
};

QStringList ReadLines(const QString& FileName) {
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs the walker over Rows in the real program logged in at the peer on Port. Between is called
// every 200 ms with the walk's lines so far: the test answers the walk's waits for its files there.
TWalkRun RunWalk(const QString& Name, int Port, const QStringList& Rows,
                 const std::function<void(const TWalkRun&)>& Between, int TimeoutMs) {
    TWalkRun Run;
    QTemporaryDir Home;
    if (const QString E = WriteDemoProfile(Home.path(), Port); !E.isEmpty()) {
        Run.Errors = E;
        return Run;
    }
    Run.Report = (TestPaths::Artifacts() + QStringLiteral("/e2e/")) + Name;
    QDir(Run.Report).removeRecursively();
    QDir().mkpath(Run.Report + QStringLiteral("/saved"));
    const QString Table = QDir(Run.Report).filePath(QStringLiteral("table.txt"));
    {
        QFile F(Table);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Text))
            return Run;
        F.write(Rows.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    QProcessEnvironment Extra;
    Extra.insert(QStringLiteral("KELM_E2E_WALK"), Table);
    Extra.insert(QStringLiteral("KELM_E2E_WALK_REPORT"), Run.Report);
    Extra.insert(QStringLiteral("KELM_E2E_SAVE_FOLDER"), Run.Report + QStringLiteral("/saved"));
    const QString Runtime = QStringLiteral(KELM_SANITIZER_RUNTIME);
    QProcess Console;
    StartConsole(Console, Home.path(), Extra,
                 (Runtime.isEmpty() ? QString() : Runtime + QLatin1Char(':')) + TestPaths::Walker());
    if (!Console.waitForStarted(10000))
        return Run;
    QElapsedTimer Clock;
    Clock.start();
    // Once more after the end: the last rows may come through just before it.
    for (;;) {
        Run.Ended = WaitForEnd(Console, 200);
        Run.Lines = ReadLines(QDir(Run.Report).filePath(QStringLiteral("walk.txt")));
        if (Between)
            Between(Run);
        if (Run.Ended || Clock.elapsed() > TimeoutMs)
            break;
    }
    if (!Run.Ended) {
        KillConsole(Console);
    }
    Run.Errors = QString::fromUtf8(Console.readAllStandardError());
    Run.ExitCode = Console.exitCode();
    return Run;
}

// A symbol list as the export writes it: its head and its rows by symbol name, in file order.
struct TSymbolCsv {
    QStringList Head;
    QStringList Names;
    QMap<QString, QStringList> Rows;

    static TSymbolCsv Read(const QString& FileName) {
        TSymbolCsv Csv;
        QFile F(FileName);
        if (!F.open(QIODevice::ReadOnly))
            return Csv;
        QString Text = QString::fromUtf8(F.readAll());
        if (Text.startsWith(QChar(0xFEFF)))
            Text.remove(0, 1);
        // The demo list has no ";" or quote in its texts: a plain split reads it.
        for (const QString& Line : Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QStringList Fields = Line.split(QLatin1Char(';'));
            if (Csv.Head.isEmpty()) {
                Csv.Head = Fields;
                continue;
            }
            Csv.Names << Fields.value(0);
            Csv.Rows.insert(Fields.value(0), Fields);
        }
        return Csv;
    }
    // Written whole under a temporary name first: the walk takes the file as soon as it is there.
    bool Write(const QString& FileName) const {
        QStringList Lines = {Head.join(QLatin1Char(';'))};
        for (const QString& Name : Names)
            Lines << Rows.value(Name).join(QLatin1Char(';'));
        QFile F(FileName + QStringLiteral(".part"));
        if (!F.open(QIODevice::WriteOnly))
            return false;
        F.write(QByteArray("\xEF\xBB\xBF") + Lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        F.close();
        return F.rename(FileName);
    }
    QString Field(const QString& Name, const char* Column) const {
        return Rows.value(Name).value(int(Head.indexOf(QLatin1String(Column))));
    }
    void Set(const QString& Name, const char* Column, const QString& Value) {
        const int At = int(Head.indexOf(QLatin1String(Column)));
        if (Rows.contains(Name) && At >= 0)
            Rows[Name][At] = Value;
    }
    void Add(const QString& Name, QStringList Fields) {
        Fields[0] = Name;
        Names << Name;
        Rows.insert(Name, Fields);
    }
    void Remove(const QString& Name) {
        Names.removeAll(Name);
        Rows.remove(Name);
    }
};

// The rows that differ between two lists, by name ("+" only in After, "-" only in Before).
QStringList Differences(const TSymbolCsv& Before, const TSymbolCsv& After) {
    QStringList Result;
    for (const QString& Name : Before.Names)
        if (!After.Rows.contains(Name))
            Result << QStringLiteral("-") + Name;
        else if (After.Rows.value(Name) != Before.Rows.value(Name))
            Result << QStringLiteral("~") + Name;
    for (const QString& Name : After.Names)
        if (!Before.Rows.contains(Name))
            Result << QStringLiteral("+") + Name;
    return Result;
}

// The walk's rows for one import: wait for the file, choose it, tick the options (objects of the
// import window), update, read the result, wait until online, export the list again.
// An import that deletes or forbids asks first, naming what goes: Yes is answered in a row of its own.
QStringList ImportRows(const QString& Name, const QStringList& Options, bool Asks = false) {
    QString Ticks;
    for (const QString& Option : Options)
        Ticks += QStringLiteral(";click:UpdateSymbolsListFrm/") + Option + QStringLiteral("@8,8");
    const QString Export = QStringLiteral("click:AdminSymbolsButtonPnl;click:ExportToCSVBtn");
    if (Asks)
        return {
            Name + QStringLiteral("-file | -1 | await:saved/") + Name + QStringLiteral(".csv"),
            Name +
                QStringLiteral(
                    " | 6 | click:AdminSymbolsButtonPnl;click:ImportFromCSVBtn | | QFileDialog | accept:saved/") +
                Name + QStringLiteral(".csv"),
            Name + QStringLiteral("-options | -1 | shown:TUpdateSymbolsListFrm") + Ticks +
                QStringLiteral(" | | TUpdateSymbolsListFrm | keep"),
            Name + QStringLiteral("-question | -1 | click:UpdateSymbolsListFrm/UpdateBtn | | TSystemMessageForm | "
                                  "click:OKBtn | 60"),
            Name + QStringLiteral("-result | -1 | shown:TResultSymbolsList | | TResultSymbolsList | close | 150"),
            Name + QStringLiteral("-online | -1 | online"),
            Name + QStringLiteral("-export | 6 | ") + Export + QStringLiteral(" | | file:.csv |"),
        };
    return {
        Name + QStringLiteral("-file | -1 | await:saved/") + Name + QStringLiteral(".csv"),
        Name +
            QStringLiteral(
                " | 6 | click:AdminSymbolsButtonPnl;click:ImportFromCSVBtn | | QFileDialog | accept:saved/") +
            Name + QStringLiteral(".csv"),
        // The window closes when the console is back online after the restart.
        Name + QStringLiteral("-options | -1 | shown:TUpdateSymbolsListFrm") + Ticks +
            QStringLiteral(" | | TUpdateSymbolsListFrm | click:UpdateBtn | 150"),
        Name + QStringLiteral("-result | -1 | shown:TResultSymbolsList | | TResultSymbolsList | close"),
        Name + QStringLiteral("-online | -1 | online"),
        Name + QStringLiteral("-export | 6 | ") + Export + QStringLiteral(" | | file:.csv |"),
    };
}

const QString cExported = QStringLiteral("Symbol List – KELM Demo.csv");

// One stage of a walk: once the row Export is through, its file is kept as Keep and the next file
// to import is made from it (none for the last).
struct TStage {
    QString Export;
    QString Keep;
    std::function<TSymbolCsv(TSymbolCsv)> Next;
    QString NextFile;
};

// Runs the stages as their rows come through: the walk waits for each import's file meanwhile.
std::function<void(const TWalkRun&)> Stages(QList<TStage>& List, QMap<QString, TSymbolCsv>& Kept) {
    return [&List, &Kept](const TWalkRun& Run) {
        for (TStage& S : List) {
            if (Kept.contains(S.Keep) || !Run.Lines.contains(S.Export + QStringLiteral(" ok")))
                continue;
            const QDir Saved(Run.Report + QStringLiteral("/saved"));
            QFile::rename(Saved.filePath(cExported), Saved.filePath(S.Keep));
            Kept.insert(S.Keep, TSymbolCsv::Read(Saved.filePath(S.Keep)));
            if (S.Next)
                S.Next(Kept.value(S.Keep)).Write(Saved.filePath(S.NextFile));
        }
    };
}

// What texts.txt says of a row.
QString TextsOf(const TWalkRun& Run, const QString& Row) {
    for (const QString& Line : ReadLines(QDir(Run.Report).filePath(QStringLiteral("texts.txt"))))
        if (Line.startsWith(Row + QStringLiteral(": ")))
            return Line.mid(Row.size() + 2);
    return QString();
}

void ExpectCleanRun(const TWalkRun& Run, const QStringList& Rows) {
    const std::string Walk = Run.Lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Run.Ended) << "the program did not end; the walk so far:\n" << Walk;
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors.toStdString();
    EXPECT_FALSE(HasSanitizerReport(Run.Errors)) << Run.Errors.toStdString();
    for (const QString& Row : Rows) {
        const QString Name = Row.section(QLatin1Char('|'), 0, 0).trimmed();
        EXPECT_TRUE(Run.Lines.contains(Name + QStringLiteral(" ok"))) << Name.toStdString() << "\n" << Walk;
    }
}

const QString cSuccess = QStringLiteral("The operation was successful");
const QString cFailed = QStringLiteral("Import failed. The changes have been cancelled.");
const QString cChange = QStringLiteral("Change settings of coinciding symbols");
const QString cAdd = QStringLiteral("Add new symbols with settings");
const QString cRemove = QStringLiteral("Remove unnecessary:");

} // namespace

TEST(SymbolImportTest, EachOptionChangesTheServersListAndTheConsoleComesBackWithIt) {
    ProgramTestApp();
    if (XvfbRun().isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    QTemporaryDir Logs;
    const QString PeerLog = Logs.filePath(QStringLiteral("peer.log"));
    TPeerProcess Peer(20, {QStringLiteral("--log"), PeerLog});
    ASSERT_GT(Peer.Port, 0) << "the demo peer did not start";
    const QString Changed = QStringLiteral("EURCHF");
    const QString Added = QStringLiteral("NZDCHF");
    // One symbol changed; one added (a copy of the changed one, margined in NZD); that one then
    // missing from the file, first forbidden, then deleted.
    QList<TStage> List = {
        {QStringLiteral("export-0"), QStringLiteral("export-0.csv"),
         [&](TSymbolCsv L) {
             L.Set(Changed, "DESCRIPTION", QStringLiteral("Euro vs Swiss Franc, imported"));
             L.Set(Changed, "SWAP_LONG", QStringLiteral("-1.5"));
             return L;
         },
         QStringLiteral("change.csv")},
        {QStringLiteral("change-export"), QStringLiteral("export-change.csv"),
         [&](TSymbolCsv L) {
             L.Add(Added, L.Rows.value(Changed));
             L.Set(Added, "DESCRIPTION", QStringLiteral("New Zealand Dollar vs Swiss Franc"));
             L.Set(Added, "MARGIN_CURRENCY", QStringLiteral("NZD"));
             return L;
         },
         QStringLiteral("add.csv")},
        {QStringLiteral("add-export"), QStringLiteral("export-add.csv"),
         [&](TSymbolCsv L) {
             L.Remove(Added);
             return L;
         },
         QStringLiteral("forbid.csv")},
        {QStringLiteral("forbid-export"), QStringLiteral("export-forbid.csv"),
         [&](TSymbolCsv L) {
             L.Remove(Added);
             return L;
         },
         QStringLiteral("delete.csv")},
        {QStringLiteral("delete-export"), QStringLiteral("export-delete.csv"), nullptr, QString()},
    };
    QStringList Rows = {
        QStringLiteral("export-0 | 6 | click:AdminSymbolsButtonPnl;click:ExportToCSVBtn | | file:.csv |")};
    Rows << ImportRows(QStringLiteral("change"), {QStringLiteral("ChangeSettingsChkBx")})
         << ImportRows(QStringLiteral("add"), {QStringLiteral("AddNewSymbolChk")})
         << ImportRows(QStringLiteral("forbid"), {QStringLiteral("RemoveUnnecessaryChk")}, true)
         << ImportRows(QStringLiteral("delete"),
                       {QStringLiteral("RemoveUnnecessaryChk"), QStringLiteral("DeleteRadioChk")}, true);
    QMap<QString, TSymbolCsv> Kept;
    const TWalkRun Run =
        RunWalk(QStringLiteral("symbol-import"), Peer.Port, Rows, Stages(List, Kept), 400000);
    ExpectCleanRun(Run, Rows);

    // The options each file called for, as ticked.
    struct TWindow {
        const char* Row;
        QStringList Shows;
        QStringList Hides;
    };
    const TWindow Windows[] = {
        {"change-options", {QStringLiteral("[x] ") + cChange}, {cAdd, cRemove}},
        {"add-options", {QStringLiteral("[x] ") + cAdd, QStringLiteral("[ ] ") + cChange}, {cRemove}},
        {"forbid-options",
         {QStringLiteral("[x] ") + cRemove, QStringLiteral("[x] Forbid to trade"),
          QStringLiteral("[ ] Delete"), QStringLiteral("[ ] ") + cChange},
         {cAdd}},
        {"delete-options",
         {QStringLiteral("[x] ") + cRemove, QStringLiteral("[ ] Forbid to trade"),
          QStringLiteral("[x] Delete")},
         {cAdd}},
    };
    for (const TWindow& W : Windows) {
        const QString Texts = TextsOf(Run, QLatin1String(W.Row));
        for (const QString& T : W.Shows)
            EXPECT_TRUE(Texts.contains(T)) << W.Row << ": " << Texts.toStdString();
        for (const QString& T : W.Hides)
            EXPECT_FALSE(Texts.contains(T)) << W.Row << ": " << Texts.toStdString();
    }
    for (const char* Row : {"change-result", "add-result", "forbid-result", "delete-result"})
        EXPECT_TRUE(TextsOf(Run, QLatin1String(Row)).contains(cSuccess)) << Row << ": " << TextsOf(Run, QLatin1String(Row)).toStdString();
    EXPECT_TRUE(TextsOf(Run, QStringLiteral("forbid-question")).contains(QStringLiteral("forbids trading in 1 symbols")))
        << TextsOf(Run, QStringLiteral("forbid-question")).toStdString();
    EXPECT_TRUE(TextsOf(Run, QStringLiteral("delete-question")).contains(QStringLiteral("deletes 1 symbols")))
        << TextsOf(Run, QStringLiteral("delete-question")).toStdString();

    // What the server holds after each import, as the console exports it once back online.
    ASSERT_EQ(Kept.size(), List.size()) << Kept.keys().join(QLatin1Char(',')).toStdString();
    const TSymbolCsv& Start = Kept[QStringLiteral("export-0.csv")];
    const TSymbolCsv& AfterChange = Kept[QStringLiteral("export-change.csv")];
    const TSymbolCsv& AfterAdd = Kept[QStringLiteral("export-add.csv")];
    const TSymbolCsv& AfterForbid = Kept[QStringLiteral("export-forbid.csv")];
    const TSymbolCsv& AfterDelete = Kept[QStringLiteral("export-delete.csv")];
    ASSERT_TRUE(Start.Rows.contains(Changed) && !Start.Rows.contains(Added));
    EXPECT_EQ(Differences(Start, AfterChange), QStringList{QStringLiteral("~") + Changed});
    EXPECT_EQ(AfterChange.Field(Changed, "DESCRIPTION"), QStringLiteral("Euro vs Swiss Franc, imported"));
    EXPECT_EQ(AfterChange.Field(Changed, "SWAP_LONG"), QStringLiteral("-1.5"));
    EXPECT_EQ(Differences(AfterChange, AfterAdd), QStringList{QStringLiteral("+") + Added});
    EXPECT_EQ(AfterAdd.Field(Added, "DESCRIPTION"), QStringLiteral("New Zealand Dollar vs Swiss Franc"));
    EXPECT_EQ(AfterAdd.Field(Added, "MARGIN_CURRENCY"), QStringLiteral("NZD"));
    EXPECT_EQ(AfterAdd.Field(Added, "SWAP_LONG"), QStringLiteral("-1.5"));
    EXPECT_EQ(Differences(AfterAdd, AfterForbid), QStringList{QStringLiteral("~") + Added});
    EXPECT_EQ(AfterForbid.Field(Added, "TRADE_FORBIDDEN"), QStringLiteral("1"));
    EXPECT_EQ(Differences(AfterChange, AfterDelete), QStringList());
    // Each list was sent once and taken; the console logged in again after each restart.
    const QStringList Requests = ReadLines(PeerLog);
    EXPECT_EQ(Requests.filter(QRegularExpression(QStringLiteral("^1147 .* -> 162$"))).size(), 4);
    EXPECT_EQ(Requests.filter(QRegularExpression(QStringLiteral("^1147 "))).size(), 4);
    EXPECT_GE(Requests.filter(QRegularExpression(QStringLiteral("^2001 "))).size(), 5);
}

TEST(SymbolImportTest, ARefusedListLeavesTheConsoleOnlineAndUsableAndTheListAsItWas) {
    ProgramTestApp();
    if (XvfbRun().isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    QTemporaryDir Logs;
    const QString PeerLog = Logs.filePath(QStringLiteral("peer.log"));
    TPeerProcess Peer(
        20, {QStringLiteral("--refuse"), QStringLiteral("1147=172"), QStringLiteral("--log"), PeerLog});
    ASSERT_GT(Peer.Port, 0) << "the demo peer did not start";
    QList<TStage> List = {
        {QStringLiteral("export-0"), QStringLiteral("export-0.csv"),
         [](TSymbolCsv L) {
             L.Set(QStringLiteral("EURCHF"), "DESCRIPTION", QStringLiteral("Euro vs Swiss Franc, refused"));
             return L;
         },
         QStringLiteral("refused.csv")},
        {QStringLiteral("refused-export"), QStringLiteral("export-refused.csv"), nullptr, QString()},
    };
    QStringList Rows = {
        QStringLiteral("export-0 | 6 | click:AdminSymbolsButtonPnl;click:ExportToCSVBtn | | file:.csv |")};
    // A refusal gives the window back with its reason: nothing is applied and no restart follows.
    const QStringList Import = ImportRows(QStringLiteral("refused"), {QStringLiteral("ChangeSettingsChkBx")});
    Rows << Import[0] << Import[1]
         << QStringLiteral("refused-options | -1 | shown:TUpdateSymbolsListFrm;"
                           "click:UpdateSymbolsListFrm/ChangeSettingsChkBx@8,8;click:UpdateSymbolsListFrm/UpdateBtn | | "
                           "visible:UpdateSymbolsListFrm/StatusLbl | | 60000")
         << QStringLiteral("refused-result | -1 | shown:TUpdateSymbolsListFrm | | TUpdateSymbolsListFrm | "
                           "click:CloseBtn")
         << Import.last();
    // After the refusal the administrator page still answers the manager.
    Rows << QStringLiteral("new-symbol | 6 | click:AdminSymbolsButtonPnl;click:NewSymbolBtn | | TAddSymbol | "
                           "click:CancelFormBtn");
    QMap<QString, TSymbolCsv> Kept;
    const TWalkRun Run =
        RunWalk(QStringLiteral("symbol-import-refused"), Peer.Port, Rows, Stages(List, Kept), 200000);
    ExpectCleanRun(Run, Rows);

    const QString Result = TextsOf(Run, QStringLiteral("refused-result"));
    EXPECT_TRUE(Result.contains(cFailed)) << Result.toStdString();
    ASSERT_EQ(Kept.size(), List.size());
    EXPECT_EQ(Differences(Kept[QStringLiteral("export-0.csv")], Kept[QStringLiteral("export-refused.csv")]),
              QStringList());
    // Sent once; no restart, so no second login.
    const QStringList Requests = ReadLines(PeerLog);
    EXPECT_EQ(Requests.filter(QRegularExpression(QStringLiteral("^1147 "))).size(), 1);
    EXPECT_EQ(Requests.filter(QRegularExpression(QStringLiteral("^2001 "))).size(), 1);
}
