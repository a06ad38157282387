// Copy trading as the main window runs it: the readers wait for the online accounts and a quote per
// symbol, nothing runs before the first start, and the threads find their binding files beside the
// profile.

#include "main/parts/MainAutoTrading.h"
#include "main/Main_fixture.h"

#include "connections/UserProfile.h"
#include "model/Structure.h"
#include "trading/AutoTrading.h"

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
