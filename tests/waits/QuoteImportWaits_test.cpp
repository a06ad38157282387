// The quote import's wait: a quote file the server refuses, or never answers, still ends the import.
// Its window sends one request per file and ends on the test clock's time-out, so it runs beside the
// table of windows that send (WindowWaits_test.cpp) rather than as one of its rows.

#include "mainaccounts/MainAccounts_fixture.h"

#include "WindowClicks.h"
#include "admin/UpdateArchive.h"

#include "ClientLayer/Captions.h"
#include "windows/RequestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <optional>
#include <thread>

namespace {

class QuoteImportWaitsTest : public MainAccountsTest {};

// A quote file the server refuses, or never answers, still ends the import: the reason in the
// log, Update and Clear usable again, and the reload of the symbols sent.
TEST_F(QuoteImportWaitsTest, ARefusedOrUnansweredFileEndsTheImport) {
    struct TCase {
        const char* Name;
        bool Refused;
        QString Reason;
    };
    const TCase Cases[] = {{"refused", true, ErrorCodeText(170)}, {"no-answer", false, cNoAnswerFromServer}};
    ASSERT_TRUE(LoginToDemo());
    QTemporaryDir Dir;
    {
        QFile F(Dir.filePath(QStringLiteral("EURUSD60.csv")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("2024.03.06,10:00,1.08000,1.08100,1.07900,1.08050,120\n");
    }
    {
        QFile F(Dir.filePath(QStringLiteral("EURUSD1.CSV")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("2024.03.06,10:01,1.08000,1.08100,1.07900,1.08050,12\n");
    }
    {
        QFile F(Dir.filePath(QStringLiteral("EURUSD15.csv")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("not a bar\n");
    }
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (Case.Refused)
            Peer->RefuseRequests(1114, TDemoPeer::cForbidden);
        else
            Peer->DropRequests(1114);
        const int Sent = RequestsOf(1114);
        const int Reloads = RequestsOf(1113);
        bool Done = false;
        EXPECT_TRUE(OnModal(
            "TUpdateArchiveFrm",
            [&] { ShowArchiveWindow(); },
            [&](QWidget* W) {
                auto* F = static_cast<TUpdateArchiveFrm*>(W);
                ImportFromFolder(F, Dir.path());
                F->TimeDifferenceChb->click();
                F->TimeDifferenceSEdt->setValue(1);
                F->UpdateD1ByH1Chb->click();
                for (int Item : {TUpdateArchiveFrm::piM1, TUpdateArchiveFrm::piM15})
                    F->PeriodsOcg[Item]->click();
                const QList<QTreeWidgetItem*> Found =
                    F->SymbolsCtv->findItems(QStringLiteral("EURUSD"), Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(Found.size(), 1);
                Found[0]->setCheckState(0, Qt::Checked);
                // The server's archive is usable again after the reload of the case before.
                ASSERT_TRUE(PumpUntil([&] { return F->UpdateBtn->isEnabled(); }));
                ClickThroughWindow(F->UpdateBtn);
                EXPECT_FALSE(F->UpdateBtn->isEnabled());
                ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1114) == Sent + 2; }))
                    << F->LogMessageMmo->toPlainText().toStdString()
                    << Trace.join(QLatin1Char('\n')).toStdString();
                // Silence ends once every file went out and the time-out passed.
                QElapsedTimer Since;
                Since.start();
                Done = PumpUntil(
                    [&] {
                        if (!Case.Refused && Since.elapsed() > 200) {
                            Clock->Advance(TUpdateArchiveFrm::cAnswerTimeoutMs);
                            Since.restart();
                        }
                        return F->UpdateBtn->isEnabled() && F->ClearBtn->isEnabled() &&
                               !F->IsFileImportRunning();
                    },
                    std::chrono::seconds(20));
                SavePicture(F, QStringLiteral("wait-quote-import-") + QString::fromLatin1(Case.Name));
                const QString Log = F->LogMessageMmo->toPlainText();
                EXPECT_TRUE(Log.contains(cUAFFailToImportArchive)) << Log.toStdString();
                EXPECT_TRUE(Log.contains(Case.Reason)) << Log.toStdString();
            },
            QStringLiteral("wait-quote-import")));
        EXPECT_TRUE(Done);
        EXPECT_TRUE(PumpUntil([&] { return RequestsOf(1113) == Reloads + 1; }));
        EXPECT_EQ(RequestsOf(1114), Sent + 2);
        EXPECT_FALSE(Main->IsReloadArchiveFromFile);
        Peer->ServeRequests(1114);
    }
}

// Quote tools writing their file while the import runs, against the demo peer, with the program's
// timings: a bar every 500 ms with the import started 1.2 s in; a bar every 4 s with the import
// started after the first; a file at rest appended to the moment its request went out. Read back
// from the window: the file's result line is all its bars imported, in one request that carried
// them all, or says the file changed with the bars that request carried; never "imported" with
// fewer bars than the file ends with.
TEST_F(QuoteImportWaitsTest, AFileAToolIsWritingIsImportedWholeOrToldAsChanged) {
    struct TRow {
        const char* Name;
        int Bars;                    // the tool writes
        int EveryMs;                 // between two bars; 0: the file is written whole, long before
        int ImportAfterMs;           // from the tool's start
        bool AppendOnSend;           // a bar more the moment the request goes out
        std::optional<bool> Changed; // the result expected; none: either, as the tool's pace allows
    };
    const TRow Rows[] = {
        {"a bar every 500 ms, the import started 1.2 s in", 12, 500, 1200, false, false},
        {"a bar every 4 s, the import started after the first", 3, 4000, 300, false, std::nullopt},
        {"at rest, appended to the moment its request went out", 12, 0, 0, true, true},
    };
    ASSERT_TRUE(LoginToDemo());
    auto Bar = [](int Hour) {
        return QStringLiteral("2024.03.06,%1:00,1.08000,1.08100,1.07900,1.08050,120\n")
            .arg(Hour, 2, 10, QLatin1Char('0'))
            .toLatin1();
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("EURUSD60.csv"));
        std::thread Tool;
        if (Row.EveryMs == 0) {
            QFile F(Path);
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            for (int Hour = 0; Hour < Row.Bars; ++Hour)
                F.write(Bar(Hour));
            // Untouched for a minute: taken at once.
            ASSERT_TRUE(
                F.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        } else {
            Tool = std::thread([Path, Row, Bar] {
                QFile F(Path);
                if (!F.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                    return;
                for (int Hour = 0; Hour < Row.Bars; ++Hour) {
                    if (Hour > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(Row.EveryMs));
                    F.write(Bar(Hour));
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(Row.ImportAfterMs));
        }
        const int Sent = RequestsOf(1114);
        QString Log;
        EXPECT_TRUE(OnModal(
            "TUpdateArchiveFrm", [&] { ShowArchiveWindow(); },
            [&](QWidget* W) {
                auto* F = static_cast<TUpdateArchiveFrm*>(W);
                ImportFromFolder(F, Dir.path());
                F->PeriodsOcg[TUpdateArchiveFrm::piH1]->click();
                const QList<QTreeWidgetItem*> Found =
                    F->SymbolsCtv->findItems(QStringLiteral("EURUSD"), Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(Found.size(), 1);
                Found[0]->setCheckState(0, Qt::Checked);
                ASSERT_TRUE(PumpUntil([&] { return F->UpdateBtn->isEnabled(); }));
                ClickThroughWindow(F->UpdateBtn);
                bool Appended = false;
                EXPECT_TRUE(PumpUntil(
                    [&] {
                        if (Row.AppendOnSend && !Appended && RequestsOf(1114) > Sent) {
                            QFile File(Path);
                            Appended = File.open(QIODevice::Append) && File.write(Bar(Row.Bars)) > 0;
                        }
                        return F->UpdateBtn->isEnabled() && !F->IsFileImportRunning();
                    },
                    std::chrono::seconds(40)));
                EXPECT_EQ(Appended, Row.AppendOnSend);
                Log = F->LogMessageMmo->toPlainText();
                SavePicture(F, QStringLiteral("wait-quote-import-written-%1").arg(int(&Row - Rows)));
            }));
        if (Tool.joinable())
            Tool.join();
        EXPECT_EQ(RequestsOf(1114), Sent + 1);
        const QStringList Wire = PeerLog().filter(QRegularExpression(QStringLiteral("^1114 ")));
        ASSERT_FALSE(Wire.isEmpty());
        const QRegularExpressionMatch OnWire =
            QRegularExpression(QStringLiteral("^1114 \\[EURUSD, 60, (\\d+), ")).match(Wire.last());
        ASSERT_TRUE(OnWire.hasMatch()) << Wire.last().toStdString();
        const int Carried = OnWire.captured(1).toInt();
        const QString Imported = QStringLiteral("EURUSD H1: ") + cUAFArchiveHasBeenImported;
        const QString Changed = QStringLiteral("EURUSD H1: ") + cUAFFileChangedAfterSent;
        const QStringList Results =
            Log.split(QLatin1Char('\n'))
                .filter(QRegularExpression(QStringLiteral("^EURUSD H1: (%1|%2) \\(")
                                               .arg(QRegularExpression::escape(cUAFArchiveHasBeenImported),
                                                    QRegularExpression::escape(cUAFFileChangedAfterSent))));
        ASSERT_EQ(Results.size(), 1) << Log.toStdString();
        const bool ToldChanged = Results[0].startsWith(Changed);
        if (Row.Changed) {
            EXPECT_EQ(ToldChanged, *Row.Changed) << Results[0].toStdString();
        }
        if (ToldChanged) {
            EXPECT_EQ(Results[0], Changed + QStringLiteral(" (%1)").arg(Carried));
        } else {
            // Imported: the request carried every bar the file ends with.
            EXPECT_EQ(Carried, Row.Bars + (Row.AppendOnSend ? 1 : 0));
            EXPECT_EQ(Results[0], Imported + QStringLiteral(" (%1)").arg(Carried));
        }
    }
}

} // namespace
