// The symbol list as a CSV file from the main window, logged in at the demo peer: the export from
// both buttons, the import of the exported list giving back no difference, an import adding a
// symbol and forbidding one the file lacks, a refused list leaving the console online and usable,
// and files the import refuses before its window opens.

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/SymbolListCsv.h"
#include "admin/UpdateSymbolsList.h"

#include "ClientLayer/Captions.h"
#include "model/Structure.h"
#include "platform/CodePage.h"
#include "platform/Desktop.h"
#include "connections/windows/SystemMessage.h"
#include "windows/RequestWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the file dialogs with the names the test chose.
class TFileShell : public Desktop::TDesktopShell {
public:
    QString SaveFileName(QWidget*, const QString&, const QString& FileName, const QString&) override {
        Proposed = FileName;
        return SaveAs;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return Open; }
    QString SaveAs, Open, Proposed;
};

class SymbolListCsvDemoTest : public MainAccountsTest {
protected:
    SymbolListCsvDemoTest() {
        Desktop::SetShell(&Shell);
        TUpdateSymbolsListFrm::WaitTimeoutMs() = 20000;
    }
    ~SymbolListCsvDemoTest() override {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (qobject_cast<TResultSymbolsList*>(W) || qobject_cast<TUpdateSymbolsListFrm*>(W))
                delete W;
        Desktop::SetShell(nullptr);
    }

    void Click(const char* Button) {
        auto* B = Main->findChild<QPushButton*>(QLatin1String(Button));
        ASSERT_TRUE(B) << Button;
        B->click();
    }

    // Exports the list from the administrator page into Name and returns the file's path.
    QString Export(const QString& Name) {
        Shell.SaveAs = Dir.filePath(Name);
        Click("ExportToCSVBtn");
        return Shell.SaveAs;
    }

    int Notices() const { return int(Trace.filter(QStringLiteral("Notice: ")).size()); }

    // Chooses the file in the import's dialog. The file is read off the main thread: the window
    // opens, or the refusal is told, after; true once either happened.
    bool StartImport(const QString& Path, int Seconds = 20) {
        Shell.Open = Path;
        const int Before = Notices();
        Click("ImportFromCSVBtn");
        return PumpUntil([&] { return UpdateSymbolsListFrm || Notices() > Before; },
                         std::chrono::seconds(Seconds));
    }

    // Imports a file written long before: taken at once, without waiting for it to hold still.
    TUpdateSymbolsListFrm* OpenImport(const QString& Path) {
        if (QFileInfo(Path).isFile()) {
            QFile F(Path);
            if (F.open(QIODevice::ReadOnly))
                F.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
        }
        StartImport(Path);
        return UpdateSymbolsListFrm.data();
    }

    // Waits for the result window and returns its text.
    QString Result(const QString& Picture, int Seconds = 30) {
        TResultSymbolsList* R = nullptr;
        PumpUntil(
            [&] {
                // The peer restarts after it applied the list and drops the link; the window is
                // linked again as its reconnection would.
                Clock->Advance(100);
                if (!LinkUp())
                    Relink();
                for (QWidget* W : QApplication::topLevelWidgets())
                    if (auto* F = qobject_cast<TResultSymbolsList*>(W); F && F->isVisible())
                        R = F;
                return R != nullptr;
            },
            std::chrono::seconds(Seconds));
        if (!R)
            return QString();
        SavePicture(R, QStringLiteral("admin-symbol-import-") + Picture);
        const QString Text =
            R->MessageLbl->isHidden() ? R->MesssageREdt->toPlainText() : R->MessageLbl->text();
        R->close();
        return Text;
    }

    bool Visible(QWidget* W) { return W && !W->isHidden(); }

    // Exports the list and appends New symbols to the file, copies of its first one named N0, N1,
    // ...; the file's path, empty when it could not be written.
    QString ExportWithNewSymbols(int New) {
        QFile File(Export(QStringLiteral("list.csv")));
        if (!File.open(QIODevice::ReadOnly))
            return QString();
        QList<QByteArray> Lines = File.readAll().split('\n');
        File.close();
        while (!Lines.isEmpty() && Lines.last().trimmed().isEmpty())
            Lines.removeLast();
        if (Lines.size() < 2)
            return QString();
        const QByteArray First = Lines.at(1).trimmed();
        for (int I = 0; I < New; ++I)
            Lines << "N" + QByteArray::number(I) + First.mid(First.indexOf(';'));
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        File.write(Lines.join('\n'));
        File.close();
        return File.fileName();
    }
    static constexpr int cLargeImport = 50000;

    // Answers the next question with Yes or No and keeps its text.
    void AnswerNextQuestion(bool Yes) {
        auto* Poll = new QTimer(Main.get());
        QObject::connect(Poll, &QTimer::timeout, Poll, [this, Poll, Yes] {
            if (auto* Q = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget())) {
                Poll->deleteLater();
                Question = Q->Label1()->text();
                Q->done(Yes ? TSystemMessageForm::mrOk : TSystemMessageForm::mrCancel);
            }
        });
        Poll->start(20);
    }

    // What went out in the last list: the entries of request 1147 in the peer's log, by action.
    QString SentInLog() {
        QString Line;
        for (const QString& L : PeerLog())
            if (L.startsWith(QStringLiteral("1147 [")))
                Line = L;
        const QString Values = Line.section(QLatin1Char('['), 1).section(QStringLiteral("] -> "), 0, 0);
        const QStringList All = Values.split(QStringLiteral(", "));
        const int PerEntry = Main->IsSuperManager() ? 27 : 26;
        int Count[4] = {0, 0, 0, 0}; // del, add, upd, dis
        for (qsizetype I = 0; I + PerEntry <= All.size(); I += PerEntry) {
            // The action is a byte: the log shows it as its character.
            const QString& Action = All.at(I);
            const int Code = Action.size() == 1 && Action.at(0).unicode() < 10 ? Action.at(0).unicode() : Action.toInt();
            ++Count[std::clamp(Code, 0, 3)];
        }
        return QStringLiteral("Sent: added %1, changed %2, deleted %3, forbidden %4.")
            .arg(Count[1])
            .arg(Count[2])
            .arg(Count[0])
            .arg(Count[3]);
    }
    QString Question;

    TFileShell Shell;
};

} // namespace

TEST_F(SymbolListCsvDemoTest, TheExportedListImportsBackWithoutADifference) {
    ASSERT_TRUE(LoginToDemo());
    const QString Path = Export(QStringLiteral("list"));
    EXPECT_EQ(Shell.Proposed, cWCTSymbolList + QStringLiteral(" – KELM Demo.csv"));
    QFile File(Path + QStringLiteral(".csv"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    EXPECT_FALSE(Bytes.contains(";BID;"));
    EXPECT_EQ(Bytes.count("\r\n"), Main->Session().Data->Symbols()->Count() + 1);

    TUpdateSymbolsListFrm* F = OpenImport(Path + QStringLiteral(".csv"));
    ASSERT_TRUE(F);
    ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); }));
    SavePicture(F, QStringLiteral("admin-symbol-import-same-list"));
    // Every symbol on both sides: only the change option, and Update waits for it.
    EXPECT_TRUE(Visible(F->ChangeSettingsChkBx));
    for (QWidget* W :
         std::initializer_list<QWidget*>{F->AddNewSymbolChk, F->RemoveUnnecessaryChk, F->InformUpdateLbl})
        EXPECT_FALSE(Visible(W));
    EXPECT_FALSE(F->UpdateBtn->isEnabled());
    EXPECT_FALSE(Main->centralWidget()->isEnabled());
    QTest::mouseClick(F->ChangeSettingsChkBx, Qt::LeftButton, {},
                      QPoint(8, F->ChangeSettingsChkBx->height() / 2));
    ASSERT_TRUE(F->UpdateBtn->isEnabled());
    QTest::mouseClick(F->UpdateBtn, Qt::LeftButton);
    const QString Text = Result(QStringLiteral("same-list"));
    EXPECT_TRUE(Text.startsWith(cSMSSuccess)) << Text.toStdString();
    EXPECT_TRUE(Text.endsWith(SentInLog())) << Text.toStdString() << " / " << SentInLog().toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("added 0, changed %1, deleted 0, forbidden 0")
                                  .arg(Main->Session().Data->Symbols()->Count())));
    EXPECT_EQ(RequestsOf(1147), 1);
    EXPECT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; }));
    EXPECT_TRUE(Main->centralWidget()->isEnabled());
    EXPECT_TRUE(Main->Session().IsOnlineServerStatus());
}

TEST_F(SymbolListCsvDemoTest, AnImportAddsASymbolAndForbidsTradingInOneTheFileLacks) {
    ASSERT_TRUE(LoginToDemo());
    const QString Path = Export(QStringLiteral("list.csv"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    QList<QByteArray> Lines = File.readAll().split('\n');
    File.close();
    // Drop the last symbol; add a copy of the first under a new name.
    while (!Lines.isEmpty() && Lines.last().trimmed().isEmpty())
        Lines.removeLast();
    const QByteArray Dropped = Lines.takeLast().split(';').first();
    const QByteArray First = Lines.at(1);
    Lines << QByteArray("NEWUSD") + First.mid(First.indexOf(';'));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Lines.join('\n'));
    File.close();

    TUpdateSymbolsListFrm* F = OpenImport(Path);
    ASSERT_TRUE(F);
    ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); }));
    for (QWidget* W : std::initializer_list<QWidget*>{F->InformUpdateLbl, F->AddNewSymbolChk,
                                                      F->RemoveUnnecessaryChk, F->ForbiddenTradeRadioChk,
                                                      F->DeleteRadioChk, F->ChangeSettingsChkBx})
        EXPECT_TRUE(Visible(W)) << W->objectName().toStdString();
    EXPECT_FALSE(F->ForbiddenTradeRadioChk->isEnabled());
    EXPECT_TRUE(F->ForbiddenTradeRadioChk->isChecked());
    SavePicture(F, QStringLiteral("admin-symbol-import-options"));
    F->AddNewSymbolChk->click();
    F->RemoveUnnecessaryChk->click();
    EXPECT_TRUE(F->ForbiddenTradeRadioChk->isEnabled());
    EXPECT_TRUE(F->Options().IsAddNewSymbols);
    EXPECT_TRUE(F->Options().IsDisableSymbols);
    EXPECT_FALSE(F->Options().IsDeleteSymbols);
    // What the file lacks is named before anything goes.
    AnswerNextQuestion(true);
    F->UpdateBtn->click();
    const QString Text = Result(QStringLiteral("added"));
    EXPECT_TRUE(Text.startsWith(cSMSSuccess)) << Text.toStdString();
    EXPECT_TRUE(Question.contains(QStringLiteral("forbids trading in 1 symbols the file lacks: ") +
                                  QString::fromLatin1(Dropped)))
        << Question.toStdString();
    EXPECT_TRUE(Text.endsWith(SentInLog())) << Text.toStdString() << " / " << SentInLog().toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("added 1, changed 0, deleted 0, forbidden 1"))) << Text.toStdString();
    Peer->WithData([&](TDemoDataSet& D) {
        EXPECT_TRUE(D.FindSymbol(QStringLiteral("NEWUSD")));
        const TDemoSymbol* S = D.FindSymbol(QString::fromLatin1(Dropped));
        ASSERT_TRUE(S);
        EXPECT_TRUE(S->TradeForbidden);
    });
    EXPECT_TRUE(PumpUntil([&] {
        return Main->Session().Data->Symbols()->GetSymbolByName(QStringLiteral("NEWUSD")) != nullptr;
    }));
}

// The wait for the server's verdict: refused with a text of the result check's own, refused with
// the result's text, or never answered. Each time a double click sends one list, the window is given
// back editable with the reason (what is known after no answer), and the console stays online.
TEST_F(SymbolListCsvDemoTest, ARefusedOrUnansweredListGivesTheWindowBackWithItsReason) {
    TUpdateSymbolsListFrm::WaitTimeoutMs() = 3000;
    ASSERT_TRUE(LoginToDemo());
    const QString Path = Export(QStringLiteral("list.csv"));
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        QString Reason; // in the window
        QString Notice; // told besides
    };
    const TCase Cases[] = {
        {"refused-with-text", [&] { Peer->RefuseRequests(1147, TDemoPeer::cNoRight, 1); },
         cUSFFailedImportResult, cSMTOperationForbidden},
        {"refused-without-text", [&] { Peer->RefuseRequests(1147, 192, 1); },
         ErrorCodeText(192) + QStringLiteral(". ") + cUSFFailedImportResult, QString()},
        {"unanswered", [&] { Peer->DropRequests(1147, 1); },
         QStringLiteral("The changes were sent to the server"), QString()},
    };
    int Sent = 0;
    for (const TCase& C : Cases) {
        TUpdateSymbolsListFrm* F = OpenImport(Path);
        ASSERT_TRUE(F) << C.Name;
        ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); })) << C.Name;
        F->ChangeSettingsChkBx->click();
        C.Arrange();
        Trace.clear();
        // A double click: the first click, then the second press as a double click.
        QTest::mouseClick(F->UpdateBtn, Qt::LeftButton);
        QTest::mouseDClick(F->UpdateBtn, Qt::LeftButton);
        EXPECT_FALSE(F->UpdateBtn->isEnabled()) << C.Name;
        EXPECT_TRUE(PumpUntil([&] { return F->UpdateBtn->isEnabled(); }, std::chrono::seconds(20))) << C.Name;
        EXPECT_EQ(RequestsOf(1147), ++Sent) << C.Name;
        EXPECT_TRUE(F->isVisible()) << C.Name;
        EXPECT_FALSE(F->IsWaiting()) << C.Name;
        EXPECT_TRUE(F->CloseBtn->isEnabled()) << C.Name;
        EXPECT_TRUE(Visible(F->StatusLbl)) << C.Name;
        EXPECT_TRUE(F->StatusLbl->text().contains(C.Reason))
            << C.Name << ": " << F->StatusLbl->text().toStdString();
        if (!C.Notice.isEmpty()) {
            EXPECT_TRUE(Trace.filter(QStringLiteral("Notice: ")).join(QLatin1Char('\n')).contains(C.Notice))
                << C.Name << Trace.join(QLatin1Char('\n')).toStdString();
        }
        SavePicture(F, QStringLiteral("admin-symbol-import-") + QString::fromLatin1(C.Name));
        EXPECT_TRUE(Main->Session().IsOnlineServerStatus()) << C.Name;
        Peer->ServeRequests(1147);
        F->CloseBtn->click();
        EXPECT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; })) << C.Name;
        EXPECT_TRUE(Main->centralWidget()->isEnabled()) << C.Name;
    }
    // Nothing the peer got later: a given-back window sends nothing by itself.
    Pump(500);
    EXPECT_EQ(RequestsOf(1147), Sent);
}

// A large file is checked off the main thread with its progress shown; Cancel stops it before
// anything is sent and gives the window back.
TEST_F(SymbolListCsvDemoTest, ALargeFileShowsItsProgressAndCancelSendsNothing) {
    ASSERT_TRUE(LoginToDemo());
    const QString Path = ExportWithNewSymbols(cLargeImport);
    ASSERT_FALSE(Path.isEmpty());
    TUpdateSymbolsListFrm* F = OpenImport(Path);
    ASSERT_TRUE(F);
    ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); }));
    F->AddNewSymbolChk->click();
    F->UpdateBtn->click();
    EXPECT_TRUE(F->IsPreparing());
    EXPECT_TRUE(Visible(F->PrepareProgressPbr));
    EXPECT_TRUE(F->PrepareProgressPbr->format().contains(QStringLiteral(" of ")))
        << F->PrepareProgressPbr->format().toStdString();
    EXPECT_FALSE(F->UpdateBtn->isEnabled());
    EXPECT_TRUE(F->CloseBtn->isEnabled());
    SavePicture(F, QStringLiteral("admin-symbol-import-preparing"));
    // Cancel before the result can come: it never does, and nothing goes out.
    F->CloseBtn->click();
    EXPECT_FALSE(F->IsPreparing());
    EXPECT_FALSE(Visible(F->PrepareProgressPbr));
    Pump(300);
    EXPECT_TRUE(F->isVisible());
    EXPECT_TRUE(F->UpdateBtn->isEnabled());
    EXPECT_TRUE(Visible(F->StatusLbl));
    SavePicture(F, QStringLiteral("admin-symbol-import-cancelled"));
    EXPECT_EQ(RequestsOf(1147), 0);

    F->CloseBtn->click();
    EXPECT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; }));
    EXPECT_TRUE(Main->centralWidget()->isEnabled());
}

// 50,000 new symbols go out in one list: the result tells what went on the wire, whether the
// server's verdict or its restart comes first, and the server's list holds them. The test runs
// alone (RUN_SERIAL in tests/CMakeLists.txt): beside the rest of the suite it would take minutes.
TEST_F(SymbolListCsvDemoTest, FiftyThousandNewSymbolsGoOutInOneListAndTheResultMatchesThePeersLog) {
    // The verdict and the list of a 50,000-symbol import take far longer than the usual bound on a
    // loaded machine; so does the reload after the restart.
    TUpdateSymbolsListFrm::WaitTimeoutMs() = 240000;
    // The quote ticks of 50,000 symbols each second are not what this test is about.
    BeforePeerStart = [](TDemoPeer& P) { P.SetQuoteInterval(600000); };
    ASSERT_TRUE(LoginToDemo());
    const QString Path = ExportWithNewSymbols(cLargeImport);
    ASSERT_FALSE(Path.isEmpty());
    int Before = 0;
    Peer->WithData([&](TDemoDataSet& D) { Before = int(D.Symbols.size()); });
    TUpdateSymbolsListFrm* F = OpenImport(Path);
    ASSERT_TRUE(F);
    ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); }));
    F->AddNewSymbolChk->click();
    QElapsedTimer Took;
    Took.start();
    F->UpdateBtn->click();
    const QString Text = Result(QStringLiteral("sent"), 600);
    std::cerr << cLargeImport << " symbols: " << Took.elapsed() << " ms\n";
    const QString Sent =
        QStringLiteral("Sent: added %1, changed 0, deleted 0, forbidden 0.").arg(cLargeImport);
    EXPECT_EQ(RequestsOf(1147), 1);
    EXPECT_TRUE(Text.startsWith(cSMSSuccess)) << Text.left(500).toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("cancelled")));
    EXPECT_TRUE(Text.endsWith(Sent)) << Text.right(300).toStdString();
    EXPECT_EQ(SentInLog(), Sent);
    Peer->WithData([&](TDemoDataSet& D) { EXPECT_EQ(int(D.Symbols.size()), Before + cLargeImport); });
    EXPECT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; }));
    EXPECT_TRUE(Main->centralWidget()->isEnabled());
}

// The server restarts once it has applied a list, and here its verdict comes only after the
// restart has ended the link (and after the window's bound): the window waits on for the server's
// list and tells the import from it, never "no answer".
TEST_F(SymbolListCsvDemoTest, AVerdictTheRestartCutsOffLeavesTheResultToTheServersList) {
    TUpdateSymbolsListFrm::WaitTimeoutMs() = 4000;
    ASSERT_TRUE(LoginToDemo());
    const QString Path = Export(QStringLiteral("list.csv"));
    TUpdateSymbolsListFrm* F = OpenImport(Path);
    ASSERT_TRUE(F);
    ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); }));
    F->ChangeSettingsChkBx->click();
    Peer->DelayAnswers(1147, 6000, 1);
    F->UpdateBtn->click();
    const QString Text = Result(QStringLiteral("verdict-cut-off"));
    EXPECT_TRUE(Text.startsWith(cSMSSuccess)) << Text.toStdString();
    EXPECT_FALSE(Text.contains(cNoAnswerFromServer, Qt::CaseInsensitive)) << Text.toStdString();
    EXPECT_TRUE(Text.endsWith(SentInLog())) << Text.toStdString() << " / " << SentInLog().toStdString();
    EXPECT_EQ(RequestsOf(1147), 1);
    EXPECT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; }));
    EXPECT_TRUE(Main->Session().IsOnlineServerStatus());
}

// The server restarts before its verdict and the console is linked again only later: the verdict is
// lost and the list does not come in time. The wait ends at the bound counted from the send (the
// list gets what is left of it, no bound of its own), and the main window is had back at once.
TEST_F(SymbolListCsvDemoTest, ALostVerdictKeepsTheMainWindowNoLongerThanTheBound) {
    constexpr int cBoundMs = 3000;
    TUpdateSymbolsListFrm::WaitTimeoutMs() = cBoundMs;
    ASSERT_TRUE(LoginToDemo());
    const QString Path = Export(QStringLiteral("list.csv"));
    TUpdateSymbolsListFrm* F = OpenImport(Path);
    ASSERT_TRUE(F);
    ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); }));
    EXPECT_FALSE(Main->centralWidget()->isEnabled());
    F->ChangeSettingsChkBx->click();
    // Carried out at once; the verdict would come only after the restart ended the link.
    Peer->DelayAnswers(1147, 2 * cBoundMs, 1);
    F->UpdateBtn->click();
    // The list is checked off the main thread, then sent: the wait starts there.
    ASSERT_TRUE(PumpUntil([&] { return F->IsWaiting(); }));
    QElapsedTimer Took;
    Took.start();
    ASSERT_TRUE(PumpUntil([&] { return !F->IsWaiting(); }, std::chrono::milliseconds(4 * cBoundMs)));
    const qint64 Waited = Took.elapsed();
    EXPECT_LE(Waited, cBoundMs + 500);
    // The wait's bound and the list's end together: either may tell it first.
    EXPECT_TRUE(F->StatusLbl->text().contains(QStringLiteral("did not come back")))
        << F->StatusLbl->text().toStdString();
    SavePicture(F, QStringLiteral("admin-symbol-import-verdict-lost"));
    ASSERT_TRUE(F->CloseBtn->isEnabled());
    F->CloseBtn->click();
    ASSERT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; }));
    EXPECT_TRUE(Main->centralWidget()->isEnabled());
    EXPECT_TRUE(Main->menuBar()->isEnabled());
    // Linked again, the console is online with the server's list; the list went out once.
    ASSERT_TRUE(Relink());
    EXPECT_TRUE(PumpUntil([&] { return Main->Session().IsOnlineServerStatus(); }));
    EXPECT_EQ(RequestsOf(1147), 1);
}

// With Remove on and Add off, a mistyped name makes its real symbol count as missing: the import
// names it before sending (every demo symbol is traded, so it is forbidden rather than deleted), and
// No sends nothing and gives the window back.
TEST_F(SymbolListCsvDemoTest, WhatTheImportWouldRemoveIsNamedAndNoSendsNothing) {
    ASSERT_TRUE(LoginToDemo());
    const QString Path = Export(QStringLiteral("list.csv"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    QList<QByteArray> Lines = File.readAll().split('\n');
    File.close();
    const int Row = 2;
    const QByteArray Real = Lines.at(Row).split(';').first();
    Lines[Row] = Real + "X" + Lines.at(Row).mid(Lines.at(Row).indexOf(';'));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Lines.join('\n'));
    File.close();
    TUpdateSymbolsListFrm* F = OpenImport(Path);
    ASSERT_TRUE(F);
    ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); }));
    F->ChangeSettingsChkBx->click();
    F->RemoveUnnecessaryChk->click();
    ASSERT_TRUE(F->Options().IsDisableSymbols);
    ASSERT_FALSE(F->Options().IsAddNewSymbols);
    AnswerNextQuestion(false);
    QPointer<TUpdateSymbolsListFrm> Window(F);
    F->UpdateBtn->click();
    ASSERT_TRUE(PumpUntil([&] { return !Window || Window->UpdateBtn->isEnabled(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(Window);
    EXPECT_TRUE(Question.contains(QStringLiteral("forbids trading in 1 symbols the file lacks: ") + QString::fromLatin1(Real) + "."))
        << Question.toStdString();
    EXPECT_EQ(F->StatusLbl->text(), QStringLiteral("Nothing was sent."));
    Pump(300);
    EXPECT_EQ(RequestsOf(1147), 0);
    F->CloseBtn->click();
    EXPECT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; }));
}

TEST_F(SymbolListCsvDemoTest, TheSymbolsTabExportsTheQuotesAndBadFilesOpenNoWindow) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(4));
    Shell.SaveAs = Dir.filePath(QStringLiteral("quotes.CSV"));
    Click("ExportToCSVSymbolsBtn");
    EXPECT_EQ(Shell.Proposed, cWCTSymbolsListWithQuotes + QStringLiteral(" – KELM Demo.csv"));
    QFile File(Shell.SaveAs);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly)); // ".CSV" is kept as it is
    EXPECT_TRUE(File.readLine().contains(";BID;ASK;SPREAD;TIME;"));

    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Notice;
    };
    const QString Header = SymbolListCsv::RequiredSymbolCsvColumnNames().join(QLatin1Char(';'));
    const QString Empty21(21, QLatin1Char(';')); // the other columns of a line, empty
    const TCase Cases[] = {
        {"no header", "NAME;DESCRIPTION\r\nEURUSD;x\r\n", cSBInvalidFileFormat},
        {"empty name on line 3",
         (Header + "\r\nEURUSD" + Empty21 + "\r\nGBPUSD" + Empty21 + "\r\n;x" + Empty21.mid(1) + "\r\n")
             .toUtf8(),
         cMFInvalidValue + QStringLiteral(" NAME, ") + cOPGNumber + QStringLiteral(": 3")},
        {"missing file", QByteArray(), QStringLiteral("missing.csv")},
    };
    for (const TCase& C : Cases) {
        const QString Path =
            Dir.filePath(C.Bytes.isEmpty() ? QStringLiteral("missing.csv") : QStringLiteral("bad.csv"));
        if (!C.Bytes.isEmpty()) {
            QFile Bad(Path);
            ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
            Bad.write(C.Bytes);
        }
        Trace.clear();
        OpenImport(Path);
        EXPECT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; })) << C.Name;
        EXPECT_TRUE(Trace.filter(QStringLiteral("Notice: ")).join(QLatin1Char('\n')).contains(C.Notice))
            << C.Name << Trace.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Main->centralWidget()->isEnabled()) << C.Name;
    }
}

// Files whose read does not end: a named pipe, with or without a writer that never writes, is told
// as one at once; the kernel's message file, when this user may read it, is told once the read's
// bound passed. Either way the console's timers run on meanwhile, no window opens and the main
// window stays usable.
TEST_F(SymbolListCsvDemoTest, AFileWhoseReadDoesNotEndIsToldAndTheConsoleLivesOn) {
    ASSERT_TRUE(LoginToDemo());
    const QString Pipe = Dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    const int KernelLog = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (KernelLog >= 0)
        ::close(KernelLog);
    int Writer = -1;
    const int Bound = 1500;
    const int KeptBound = SymbolListCsv::SymbolCsvReadBoundMs();
    SymbolListCsv::SymbolCsvReadBoundMs() = Bound;
    struct TCase {
        const char* Name;
        QString Path;
        std::function<void()> Before;
        QString Told;
        bool AtBound;
    };
    const TCase Cases[] = {
        {"a pipe without a writer",
         Pipe,
         {},
         Pipe + QStringLiteral(": it is a named pipe, not a file"),
         false},
        {"a pipe whose writer never writes", Pipe,
         [&] { Writer = ::open(QFile::encodeName(Pipe).constData(), O_RDWR | O_NONBLOCK); },
         Pipe + QStringLiteral(": it is a named pipe, not a file"), false},
        {"the kernel's message file",
         QStringLiteral("/proc/kmsg"),
         {},
         QStringLiteral("/proc/kmsg: nothing more came from it within 2 s"),
         true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.AtBound && KernelLog < 0)
            continue; // not readable by this user
        if (C.Before)
            C.Before();
        Trace.clear();
        int Ticks = 0;
        QTimer Tick;
        QObject::connect(&Tick, &QTimer::timeout, [&] { ++Ticks; });
        Tick.start(20);
        QElapsedTimer Clock;
        Clock.start();
        Shell.Open = C.Path;
        const int Before = Notices();
        Click("ImportFromCSVBtn");
        EXPECT_LT(Clock.elapsed(), 1000) << "the click waited for the read";
        ASSERT_TRUE(PumpUntil([&] { return UpdateSymbolsListFrm || Notices() > Before; }));
        const qint64 Took = Clock.elapsed();
        Tick.stop();
        const QString Notices = Trace.filter(QStringLiteral("Notice: ")).join(QLatin1Char('\n'));
        EXPECT_TRUE(Notices.contains(C.Told)) << Notices.toStdString();
        EXPECT_FALSE(UpdateSymbolsListFrm);
        EXPECT_TRUE(Main->centralWidget()->isEnabled());
        if (C.AtBound) {
            EXPECT_GE(Took, Bound);
            // Twenty milliseconds apart all along: a main thread held by the read would have none.
            EXPECT_GE(Ticks, Bound / 20 / 2);
        }
    }
    if (Writer >= 0)
        ::close(Writer);
    SymbolListCsv::SymbolCsvReadBoundMs() = KeptBound;
    EXPECT_EQ(RequestsOf(1147), 0);
}

// A symbol list another program is writing while the import starts, the way programs write files:
// line by line (finished within the wait, and not), paused inside a line, emptied and written again,
// and rewritten whole time after time, each time with more new symbols. The import takes the file
// only once its content held still: the list it sends carries every new symbol the file ends with,
// or the file is refused as still being written and nothing is sent.
TEST_F(SymbolListCsvDemoTest, AFileAnotherProgramIsWritingIsNeverHalfSent) {
    enum TWriter { wLines, wMidLine, wEmptied, wRewrites };
    struct TRow {
        const char* Name;
        TWriter Writer;
        int New;      // new symbols the file ends with
        int EveryMs;  // the writer's pause between two writes
        int WaitMs;   // how long the import waits for the file to hold still
        bool Refused; // still being written when that wait ends
    };
    const TRow Rows[] = {
        {"a line every 0.5 s, never at rest within the wait", wLines, 30, 500, 4000, true},
        {"a line every 0.5 s, done within the wait", wLines, 6, 500, 20000, false},
        {"paused for a second inside its last line", wMidLine, 4, 1000, 20000, false},
        {"emptied, then written again line by line", wEmptied, 5, 200, 20000, false},
        {"rewritten whole, one more symbol each time", wRewrites, 4, 700, 20000, false},
    };
    ASSERT_TRUE(LoginToDemo());
    QFile Exported(Export(QStringLiteral("exported.csv")));
    ASSERT_TRUE(Exported.open(QIODevice::ReadOnly));
    QList<QByteArray> Lines = Exported.readAll().split('\n');
    Exported.close();
    while (!Lines.isEmpty() && Lines.last().trimmed().isEmpty())
        Lines.removeLast();
    ASSERT_GE(Lines.size(), 2);
    QByteArray Whole; // the header and every symbol the server has
    for (const QByteArray& L : Lines)
        Whole += L + '\n';
    const QByteArray Rest = Lines.at(1).mid(Lines.at(1).indexOf(';'));
    const int KeptWaitMs = TUpdateSymbolsListFrm::FileWaitMs();
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const int Index = int(&Row - Rows);
        TUpdateSymbolsListFrm::FileWaitMs() = Row.WaitMs;
        QStringList Names;
        for (int I = 0; I < Row.New; ++I)
            Names << QStringLiteral("W%1%2").arg(QChar(u'A' + Index)).arg(I, 3, 10, QLatin1Char('0'));
        auto Line = [&](int I) { return Names.at(I).toLatin1() + Rest + '\n'; };
        const QString Path = Dir.filePath(QStringLiteral("written%1.csv").arg(Index));
        {
            QFile F(Path);
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            // Emptied before the import starts: its first read finds nothing.
            if (Row.Writer != wEmptied)
                F.write(Whole);
            if (Row.Writer == wMidLine) {
                for (int I = 0; I + 1 < Row.New; ++I)
                    F.write(Line(I));
                F.write(Line(Row.New - 1).left(10));
            }
        }
        std::atomic<bool> Started{false}, Stop{false};
        std::thread Writer([&] {
            for (int Ms = 0; !Started && !Stop && Ms < 20000; Ms += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            auto Pause = [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(Row.EveryMs));
                return !Stop;
            };
            QFile F(Path);
            switch (Row.Writer) {
            case wLines:
                if (F.open(QIODevice::Append | QIODevice::Unbuffered))
                    for (int I = 0; I < Row.New && Pause(); ++I)
                        F.write(Line(I));
                break;
            case wMidLine:
                if (Pause() && F.open(QIODevice::Append | QIODevice::Unbuffered))
                    F.write(Line(Row.New - 1).mid(10));
                break;
            case wEmptied:
                if (Pause() && F.open(QIODevice::Append | QIODevice::Unbuffered)) {
                    F.write(Whole);
                    for (int I = 0; I < Row.New && Pause(); ++I)
                        F.write(Line(I));
                }
                break;
            case wRewrites:
                for (int K = 1; K <= Row.New && Pause(); ++K) {
                    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                        break;
                    QByteArray Text = Whole;
                    for (int I = 0; I < K; ++I)
                        Text += Line(I);
                    F.write(Text);
                    F.close();
                }
                break;
            }
        });
        const int Sent = RequestsOf(1147);
        const int Before = Notices();
        Shell.Open = Path;
        Click("ImportFromCSVBtn");
        Started = true;
        const bool Ended =
            PumpUntil([&] { return UpdateSymbolsListFrm || Notices() > Before; }, std::chrono::seconds(40));
        if (Row.Refused) {
            Stop = true;
            Writer.join();
            ASSERT_TRUE(Ended);
            EXPECT_FALSE(UpdateSymbolsListFrm);
            const QString Told = Trace.filter(QStringLiteral("Notice: ")).join(QLatin1Char('\n'));
            EXPECT_TRUE(Told.contains(cUAFFileStillWritten + QLatin1Char(' ') + Path +
                                      QStringLiteral(": it kept changing for %1 s").arg(Row.WaitMs / 1000)))
                << Told.toStdString();
            EXPECT_TRUE(Main->centralWidget()->isEnabled());
            EXPECT_EQ(RequestsOf(1147), Sent);
            continue;
        }
        Writer.join();
        ASSERT_TRUE(Ended);
        TUpdateSymbolsListFrm* F = UpdateSymbolsListFrm.data();
        ASSERT_TRUE(F) << Trace.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); }));
        ASSERT_TRUE(Visible(F->AddNewSymbolChk));
        F->AddNewSymbolChk->click();
        F->UpdateBtn->click();
        EXPECT_TRUE(Result(QStringLiteral("written-%1").arg(Index)).startsWith(cSMSSuccess));
        ASSERT_EQ(RequestsOf(1147), Sent + 1);
        QStringList Added;
        for (const QString& Value : LoggedRequests(PeerLogPath, 1147).value(Sent))
            if (Value.startsWith(QStringLiteral("W%1").arg(QChar(u'A' + Index))))
                Added << Value;
        EXPECT_EQ(Added, Names);
    }
    TUpdateSymbolsListFrm::FileWaitMs() = KeptWaitMs;
}

// Damaged symbol files through the whole import against the demo peer: each is refused before any
// option applies, with its line and column named, and no request reaches the peer. A file in the
// legacy code page still imports; a good file with Delete deletes exactly the symbols it leaves out.
TEST_F(SymbolListCsvDemoTest, DamagedFilesAreRefusedWholeAndDeleteTakesOnlyWhatTheFileLeavesOut) {
    ASSERT_TRUE(LoginToDemo());
    const QString Path = Export(QStringLiteral("list.csv"));
    QFile Exported(Path);
    ASSERT_TRUE(Exported.open(QIODevice::ReadOnly));
    QByteArray Bytes = Exported.readAll();
    Exported.close();
    ASSERT_TRUE(Bytes.startsWith("\xEF\xBB\xBF"));
    Bytes.remove(0, 3);
    QList<QByteArray> Lines = Bytes.split('\n');
    while (!Lines.isEmpty() && Lines.last().trimmed().isEmpty())
        Lines.removeLast();
    for (QByteArray& L : Lines)
        L = L.trimmed();
    ASSERT_GE(Lines.size(), 6);
    const QByteArray Head = Lines.at(0);
    auto Join = [](const QList<QByteArray>& Rows) {
        QByteArray Out;
        for (const QByteArray& R : Rows)
            Out += R + "\r\n";
        return Out;
    };
    // Row 2 of the file (the second symbol) with one field changed.
    auto WithField = [&](int Row, int Column, const QByteArray& Value) {
        QList<QByteArray> Rows = Lines;
        QList<QByteArray> Fields = Rows[Row].split(';');
        Fields[Column] = Value;
        Rows[Row] = Fields.join(';');
        return Join(Rows);
    };
    QList<QByteArray> Many = Lines;
    const QByteArray First = Lines.at(1);
    for (int I = 0; I < 50000; ++I)
        Many << "N" + QByteArray::number(I) + First.mid(First.indexOf(';'));
    Many << "BROKEN" + First.mid(First.indexOf(';')).replace(";0;", ";zero;");

    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Notice;
    };
    const TCase Cases[] = {
        {"unclosed quote", WithField(3, 3, "\"Euro"),
         QStringLiteral("Line 4, column 4: a quote is opened and never closed")},
        {"header only", Join({Head}), QStringLiteral("no symbol after its header")},
        {"empty", QByteArray(), QStringLiteral("The file is empty")},
        {"a field short", Join(Lines.mid(0, 2) << Lines.at(2).left(Lines.at(2).lastIndexOf(';'))),
         QStringLiteral("Line 3, column 24 (MINIMUM_LOT)")},
        {"text in a number column", WithField(2, 4, "two"),
         QStringLiteral("Line 3, column 5 (SPREAD_BID): \"two\" is not a whole number")},
        {"an invalid UTF-8 byte", WithField(5, 3, QString::fromUtf8("Евро").toUtf8() + "\xFF"),
         QStringLiteral("Line 6: the text is not valid UTF-8")},
        {"50,000 lines, the last broken", Join(Many), QStringLiteral("Line %1, column ").arg(Many.size())},
    };
    for (const TCase& C : Cases) {
        const QString Bad = Dir.filePath(QStringLiteral("bad.csv"));
        QFile F(Bad);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(C.Bytes);
        F.close();
        Trace.clear();
        OpenImport(Bad);
        EXPECT_FALSE(UpdateSymbolsListFrm) << C.Name;
        const QString Notices = Trace.filter(QStringLiteral("Notice: ")).join(QLatin1Char('\n'));
        EXPECT_TRUE(Notices.contains(C.Notice)) << C.Name << ": " << Notices.toStdString();
        EXPECT_TRUE(Main->centralWidget()->isEnabled()) << C.Name;
    }
    EXPECT_EQ(RequestsOf(1147), 0);

    // The legacy code page: read as such, the window opens and the list imports, with two new
    // symbols that nothing holds or needs.
    const QStringList Gone = {QStringLiteral("ZZNEWA"), QStringLiteral("ZZNEWB")};
    {
        QByteArray Text = WithField(1, 3, QString::fromUtf8("Евро").toUtf8());
        for (const QString& Name : Gone)
            Text += Name.toLatin1() + First.mid(First.indexOf(';')) + "\r\n";
        const QString Legacy = Dir.filePath(QStringLiteral("legacy.csv"));
        QFile F(Legacy);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(UnicodeToAnsi(QString::fromUtf8(Text), 1251));
        F.close();
        TUpdateSymbolsListFrm* W = OpenImport(Legacy);
        ASSERT_TRUE(W);
        ASSERT_TRUE(PumpUntil([&] { return W->isVisible(); }));
        W->ChangeSettingsChkBx->click();
        W->AddNewSymbolChk->click();
        W->UpdateBtn->click();
        EXPECT_TRUE(Result(QStringLiteral("legacy")).startsWith(cSMSSuccess));
        const QString Name = QString::fromLatin1(Lines.at(1).split(';').first());
        Peer->WithData([&](TDemoDataSet& D) {
            const TDemoSymbol* S = D.FindSymbol(Name);
            ASSERT_TRUE(S);
            EXPECT_EQ(S->Description, QString::fromUtf8("Евро"));
        });
        ASSERT_TRUE(PumpUntil([&] {
            return !UpdateSymbolsListFrm && Main->Session().IsOnlineServerStatus() &&
                   Main->Session().Data->Symbols()->GetSymbolByName(Gone.at(1)) != nullptr;
        }));
    }

    // Delete: the file leaves out the two new symbols; they go, every other stays.
    QStringList Before;
    Peer->WithData([&](TDemoDataSet& D) {
        for (const TDemoSymbol& S : D.Symbols)
            Before << S.Name;
    });
    QList<QByteArray> Kept;
    for (const QByteArray& L : Lines)
        if (!Gone.contains(QString::fromUtf8(L.split(';').first())))
            Kept << L;
    const QString Delete = Dir.filePath(QStringLiteral("delete.csv"));
    {
        QFile F(Delete);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Join(Kept));
    }
    TUpdateSymbolsListFrm* W = OpenImport(Delete);
    ASSERT_TRUE(W);
    ASSERT_TRUE(PumpUntil([&] { return W->isVisible(); }));
    W->RemoveUnnecessaryChk->click();
    W->DeleteRadioChk->click();
    ASSERT_TRUE(W->Options().IsDeleteSymbols);
    AnswerNextQuestion(true);
    W->UpdateBtn->click();
    const QString Text = Result(QStringLiteral("deleted"));
    EXPECT_TRUE(Text.startsWith(cSMSSuccess)) << Text.toStdString();
    EXPECT_TRUE(Question.contains(QStringLiteral("deletes 2 symbols the file lacks: ZZNEWA, ZZNEWB.")))
        << Question.toStdString();
    EXPECT_TRUE(Text.endsWith(SentInLog())) << Text.toStdString() << " / " << SentInLog().toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("deleted 2"))) << Text.toStdString();
    QStringList After;
    Peer->WithData([&](TDemoDataSet& D) {
        for (const TDemoSymbol& S : D.Symbols)
            After << S.Name;
    });
    QStringList Expected = Before;
    for (const QString& Name : Gone)
        Expected.removeAll(Name);
    After.sort();
    Expected.sort();
    EXPECT_EQ(After, Expected);
    EXPECT_EQ(RequestsOf(1147), 2);
}
