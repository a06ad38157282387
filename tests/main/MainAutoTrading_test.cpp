// Copy trading as the main window runs it: the readers wait for the online accounts and a quote per
// symbol, nothing runs before the first start, the threads find their binding files beside the
// profile, and the list of accounts shows each account's status.

#include "main/parts/MainAutoTrading.h"
#include "main/Main_fixture.h"

#include "connections/UserProfile.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "trading/copytrading/AutoTrading.h"
#include "trading/copytrading/AccountAutoTradingThread.h"
#include "trading/copytrading/forms/AccountsWithAutoTradingListForm.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class MainAutoTradingTest : public MainWindowTest {
protected:
    void SetUp() override {
        Create();
        for (const QString& Name : {QStringLiteral("EURUSD"), QStringLiteral("USDJPY")})
            Main->Session().Data->Symbols()->Add(new Structure::TSymbol)->SetSymbolName(Name);
        Trading = std::make_unique<TMainAutoTrading>(
            Main->Session(), State, Main.get(),
            TMainAutoTrading::THooks{
                [] { return 1001; }, [this] { return Quotes; },
                [] { return QStringLiteral("/home/m/KELM Manager/Config/profile.ini"); }});
    }

    TUserProfileState State;
    int Quotes = 0; // symbols quoted since login
    std::unique_ptr<TMainAutoTrading> Trading;
};

} // namespace

TEST_F(MainAutoTradingTest, TheReadersWaitForTheOnlineAccountsAndAQuoteOfEverySymbol) {
    struct TCase {
        bool OrdersLoaded;
        int Quotes;
        bool Ready;
    };
    const TCase Cases[] = {
        {false, 2, false},                                    // the online accounts are not known yet
        {true, 0, false},  {true, 1, false}, {true, 2, true}, // one quote per symbol of the model
        {true, 3, true},
    };
    for (const TCase& C : Cases) {
        Main->Session().OrdersLoaded = C.OrdersLoaded;
        Quotes = C.Quotes;
        EXPECT_EQ(Trading->IsAutoTradingReady(), C.Ready) << C.OrdersLoaded << " " << C.Quotes;
    }
}

TEST_F(MainAutoTradingTest, NothingRunsBeforeTheFirstStartAndTheBindingsLieBesideTheProfile) {
    // A disconnect or saved settings before any start find nothing to stop or refresh.
    Trading->StopAutoTrading();
    Trading->RefreshAutoTrading();
    EXPECT_EQ(Trading->AutoTradingThreads(), nullptr);
    EXPECT_EQ(Trading->FindAccountThread(1001), nullptr);

    QString Folder;
    int Adjusted = 0;
    Trading->AdjustAutoTradingOptions = [&](AutoTrading::TAutoTradingOptions& Options) {
        Folder = Options.BindingsFolder;
        ++Adjusted;
    };
    Trading->StartAutoTrading();
    ASSERT_NE(Trading->AutoTradingThreads(), nullptr);
    EXPECT_EQ(Folder, QStringLiteral("/home/m/KELM Manager/Config"));
    // A second start reuses the threads' owner.
    AutoTrading::TAutoTrading* First = Trading->AutoTradingThreads();
    Trading->StartAutoTrading();
    EXPECT_EQ(Trading->AutoTradingThreads(), First);
    EXPECT_EQ(Adjusted, 1);
    // Shut-down frees the threads.
    Trading->FreeThreads();
    EXPECT_EQ(Trading->AutoTradingThreads(), nullptr);
}

// A file that cannot be read whole is named in the account's row of the list, with the journal's
// text, asked afresh each time the list shows; a later file acted on whole clears it.
TEST_F(MainAutoTradingTest, TheListOfAccountsShowsWhyAFileWasNotActedOn) {
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Positions.txt"));
    auto Write = [&](const QByteArray& Text) {
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Text);
    };
    Main->Session().Data->MainFilter()->AddTrader(1001);
    Main->Session().OrdersLoaded = true;
    Quotes = 2;
    State.AutoTradingAccounts = {{1001, Path, 1}, {1002, Dir.filePath(QStringLiteral("Other.txt")), 1}};
    Trading->AdjustAutoTradingOptions = [](AutoTrading::TAutoTradingOptions& Options) {
        Options.StableMs = 100;
        Options.LocalNow = [] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); }; // a Wednesday
    };
    // The hint of each account's row, with the list open as the common settings open it.
    auto Hints = [&] {
        QStringList Shown;
        QTimer::singleShot(0, [&] {
            auto* List = qobject_cast<TAccountsWithAutoTradingListForm*>(QApplication::activeModalWidget());
            if (!List)
                return;
            for (int Row = 1; Row < List->AutoTradingDataGrd->RowCount(); ++Row)
                Shown << List->AutoTradingDataGrd->HintAt(0, Row);
            SavePicture(List, QStringLiteral("autotrading-accounts-status"));
            List->CloseBtn->click();
        });
        TAccountsAutoTradingSettings Accounts = State.AutoTradingAccounts;
        Trading->EditAutoTradingAccounts(Accounts);
        return Shown;
    };
    Write("1001|EURUSD|0|0.1\ngarbage line here\n");
    Trading->StartAutoTrading();
    AutoTrading::TReaderThread* Reader = Trading->AutoTradingThreads()->FindReaderThread(1001);
    ASSERT_TRUE(Reader);
    ASSERT_TRUE(PumpUntil([&] { return !Reader->Status().isEmpty(); }, std::chrono::seconds(20)));
    QStringList Shown = Hints();
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Error while reading data from Positions.txt file: ") + Path))
        << Shown[0].toStdString();
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("line 2"))) << Shown[0].toStdString();
    EXPECT_EQ(Shown[0], Reader->Status());
    // An account not loaded has no reader, and no status.
    EXPECT_FALSE(Shown[1].contains(QStringLiteral("Positions.txt"))) << Shown[1].toStdString();
    // Read whole (it wants nothing of this account): the status goes.
    Write("1002|EURUSD|0|0.1\n");
    ASSERT_TRUE(PumpUntil([&] { return Reader->Status().isEmpty(); }, std::chrono::seconds(20)));
    Shown = Hints();
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_FALSE(Shown[0].contains(QStringLiteral("Positions.txt"))) << Shown[0].toStdString();
    Trading->FreeThreads();
}
