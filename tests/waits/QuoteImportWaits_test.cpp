// The quote import's wait: a quote file the server refuses, or never answers, still ends the import.
// Its window sends one request per file and ends on the test clock's time-out, so it runs beside the
// table of windows that send (WindowWaits_test.cpp) rather than as one of its rows.

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/UpdateArchive.h"
#include "WindowClicks.h"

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
                F->LoadTypeCmb->setCurrentIndex(0);
                F->DirectoryEdt->setText(Dir.path());
                F->StartDateDtp->setDateTime(QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
                F->EndDateDtp->setDateTime(QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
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

// A quote tool appending a line every 500 ms while the import runs, started 1.2 s in: the file
// goes whole, in one request, and the window's result counts every bar of it.
TEST_F(QuoteImportWaitsTest, AFileAToolIsAppendingToIsImportedWhole) {
    ASSERT_TRUE(LoginToDemo());
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("EURUSD60.csv"));
    std::thread Tool([Path] {
        QFile F(Path);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        for (int Hour = 6; Hour < 18; ++Hour) {
            F.write(QStringLiteral("2024.03.06,%1:00,1.08000,1.08100,1.07900,1.08050,120\n")
                        .arg(Hour, 2, 10, QLatin1Char('0'))
                        .toLatin1());
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const int Sent = RequestsOf(1114);
    QString Log;
    EXPECT_TRUE(OnModal(
        "TUpdateArchiveFrm",
        [&] { ShowArchiveWindow(); },
        [&](QWidget* W) {
            auto* F = static_cast<TUpdateArchiveFrm*>(W);
            F->LoadTypeCmb->setCurrentIndex(0);
            F->DirectoryEdt->setText(Dir.path());
            F->StartDateDtp->setDateTime(QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
            F->EndDateDtp->setDateTime(QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
            F->PeriodsOcg[TUpdateArchiveFrm::piH1]->click();
            const QList<QTreeWidgetItem*> Found =
                F->SymbolsCtv->findItems(QStringLiteral("EURUSD"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(Found.size(), 1);
            Found[0]->setCheckState(0, Qt::Checked);
            ASSERT_TRUE(PumpUntil([&] { return F->UpdateBtn->isEnabled(); }));
            ClickThroughWindow(F->UpdateBtn);
            EXPECT_TRUE(PumpUntil([&] { return F->UpdateBtn->isEnabled() && !F->IsFileImportRunning(); },
                                  std::chrono::seconds(20)));
            Log = F->LogMessageMmo->toPlainText();
        },
        QStringLiteral("wait-quote-import-appended")));
    Tool.join();
    EXPECT_EQ(RequestsOf(1114), Sent + 1);
    const QStringList Wire = PeerLog().filter(QRegularExpression(QStringLiteral("^1114 ")));
    ASSERT_FALSE(Wire.isEmpty());
    EXPECT_TRUE(Wire.last().startsWith(QStringLiteral("1114 [EURUSD, 60, 12, ")))
        << Wire.last().toStdString();
    EXPECT_TRUE(
        Log.contains(QStringLiteral("EURUSD H1: ") + cUAFArchiveHasBeenImported + QStringLiteral(" (12)")))
        << Log.toStdString();
}

} // namespace
