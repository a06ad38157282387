// The symbol list as a CSV file from the main window, logged in at the demo peer: the export from
// both buttons, the import of the exported list giving back no difference, an import adding a
// symbol and forbidding one the file lacks, a refused list leaving the console online and usable,
// and files the import refuses before its window opens.

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/SymbolListCsv.h"
#include "admin/UpdateSymbolsList.h"

#include "ClientLayer/Captions.h"
#include "model/Structure.h"
#include "platform/Desktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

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

    TUpdateSymbolsListFrm* OpenImport(const QString& Path) {
        Shell.Open = Path;
        Click("ImportFromCSVBtn");
        return UpdateSymbolsListFrm.data();
    }

    // Waits for the result window and returns its text.
    QString Result(const QString& Picture) {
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
            std::chrono::seconds(30));
        if (!R)
            return QString();
        SavePicture(R, QStringLiteral("admin-symbol-import-") + Picture);
        const QString Text =
            R->MessageLbl->isHidden() ? R->MesssageREdt->toPlainText() : R->MessageLbl->text();
        R->close();
        return Text;
    }

    bool Visible(QWidget* W) { return W && !W->isHidden(); }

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
    EXPECT_EQ(Bytes.count("\r\n"), Main->Data->Symbols()->Count() + 1);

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
    EXPECT_EQ(Result(QStringLiteral("same-list")), cSMSSuccess);
    EXPECT_EQ(RequestsOf(1147), 1);
    EXPECT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; }));
    EXPECT_TRUE(Main->centralWidget()->isEnabled());
    EXPECT_TRUE(Main->IsOnlineServerStatus());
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
    F->UpdateBtn->click();
    EXPECT_EQ(Result(QStringLiteral("added")), cSMSSuccess);
    Peer->WithData([&](TDemoDataSet& D) {
        EXPECT_TRUE(D.FindSymbol(QStringLiteral("NEWUSD")));
        const TDemoSymbol* S = D.FindSymbol(QString::fromLatin1(Dropped));
        ASSERT_TRUE(S);
        EXPECT_TRUE(S->TradeForbidden);
    });
    EXPECT_TRUE(PumpUntil(
        [&] { return Main->Data->Symbols()->GetSymbolByName(QStringLiteral("NEWUSD")) != nullptr; }));
}

TEST_F(SymbolListCsvDemoTest, ARefusedListLeavesTheConsoleOnlineAndUsable) {
    ASSERT_TRUE(LoginToDemo());
    const QString Path = Export(QStringLiteral("list.csv"));
    Peer->RefuseRequests(1147, TDemoPeer::cNoRight);
    TUpdateSymbolsListFrm* F = OpenImport(Path);
    ASSERT_TRUE(F);
    ASSERT_TRUE(PumpUntil([&] { return F->isVisible(); }));
    F->ChangeSettingsChkBx->click();
    F->UpdateBtn->click();
    const QString Text = Result(QStringLiteral("refused"));
    EXPECT_TRUE(Text.startsWith(QStringLiteral("Error:"))) << Text.toStdString();
    EXPECT_TRUE(Text.endsWith(cUSFFailedImportResult)) << Text.toStdString();
    EXPECT_TRUE(PumpUntil([&] { return !UpdateSymbolsListFrm; }));
    EXPECT_TRUE(Main->IsOnlineServerStatus());
    EXPECT_TRUE(Main->centralWidget()->isEnabled());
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
    const TCase Cases[] = {
        {"no header", "NAME;DESCRIPTION\r\nEURUSD;x\r\n", cSBInvalidFileFormat},
        {"empty name on line 3", (Header + "\r\nEURUSD\r\nGBPUSD\r\n;x\r\n").toUtf8(),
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
