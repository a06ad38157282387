// The new order window offscreen over a small model, with the recording connection object: its
// sides, order types, volumes and stops, the checks on each field, and the one request it sends.

#include "TestPaths.h"
#include "trading/Trading_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/all_codes_Unit.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/UserProfile.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "trading/windows/NewOrder.h"
#include "windows/HeldRequests.h"
#include "windows/RequestWait.h"
#include "windows/WindowRegistries.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <cstring>

#include <gtest/gtest.h>

using namespace Structure;

namespace {

class TFakeMain : public IMainWindow {
public:
    TFakeMain() { SetMainWindow(this); }
    ~TFakeMain() override { SetMainWindow(nullptr); }
    QWidget* MainWindowWidget() override { return &Widget; }
    ILockedWindows& LockedWindows() override { return Locked; }
    TOptionsSection* ProFile() override { return &Profile; }
    bool IsServerConnected() override { return true; }
    QWidget Widget;
    TLockedWindows Locked{&Widget};
    TOptionsSection Profile;
};

QApplication& App() {
    static int Argc = 1;
    static char Name[] = "test";
    static char* Argv[] = {Name, nullptr};
    static QApplication* A = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                      : new QApplication(Argc, Argv);
    return *A;
}

void Pump() {
    for (int I = 0; I < 3; ++I) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class NewOrderTest : public ::testing::Test {
protected:
    NewOrderTest() {
        QLocale::setDefault(QLocale::c());
        Symbol = Model.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.1001);
        Symbol->StopLevel = 10;
        Symbol->Description = "Euro vs US Dollar";
        Model.AddSymbol("GBPUSD", ctForex, 100000, 100, 1.25, 1.2502)->Description = "Pound";
        Lots = Model.AddGroup(1, "USD", ps0_01);
        Money = Model.AddGroup(2, "USD", ps0_01, true);
        Model.AddTrader(7, Lots, 100, 100000);
        Model.AddTrader(8, Money, 100, 100000);
    }
    ~NewOrderTest() override {
        delete Form.data();
        Pump();
    }

    TNewOrderForm* Open(int TraderID, const QString& SymbolName = "EURUSD") {
        TOrderParameters P =
            TOrderParameters::Init(Model.Data.Symbols()->GetSymbolByName(SymbolName), TraderID, -1);
        Form = NewOrder::ShowNewOrderForm(&Main.Widget, P, Host, nullptr);
        Pump();
        return Form;
    }

    static void Picture(QWidget* W, const QString& Name) {
        const QString Dir = (TestPaths::Artifacts() + QStringLiteral("/tradingwindows"));
        QDir().mkpath(Dir);
        W->grab().save(Dir + "/" + Name + ".png");
    }

    static void Click(QWidget* W) {
        QTest::mouseClick(W, Qt::LeftButton, {}, QPoint(W->width() / 2, W->height() / 2));
        Pump();
    }

    // Answers the account's listing the window asked for (the requests from From on).
    void AnswerListing(size_t From, TRequestResult Result) {
        TBaseMessage Listing(16);
        for (size_t I = From; I < Host.Requests.Pushed.size(); ++I) {
            TCallbackedMessage& R = *Host.Requests.Pushed[I];
            R.OnAnswer()(R.Request(), &Listing, Result);
        }
        Pump();
    }

    static void Type(TKELMSpinEdit* E, const QString& Text) {
        E->SetText(Text);
        Pump();
    }

    QApplication& FApp = App(); // before any widget
    TTradeModel Model;
    TRecordingTradeHost Host{Model};
    TFakeMain Main;
    TSymbol* Symbol = nullptr;
    TGroup* Lots = nullptr;
    TGroup* Money = nullptr;
    QPointer<TNewOrderForm> Form;
};

TEST_F(NewOrderTest, OpensAsABuyAtTheMarketForItsAccount) {
    TNewOrderForm* F = Open(7);
    EXPECT_EQ(F->ClassName(), WindowClass::TNewOrderForm);
    EXPECT_EQ(F->FormCaption->text(), "New order  -  account 7");
    EXPECT_EQ(F->TraderID(), 7);
    EXPECT_EQ(F->GroupName(), "G1");
    EXPECT_EQ(F->SymbolName(), "EURUSD");
    EXPECT_EQ(F->SymbolCaptions(), (QStringList{"EURUSD (Euro vs US Dollar)", "GBPUSD (Pound)"}));
    EXPECT_EQ(F->OperationTrade(), otBuy);
    EXPECT_EQ(F->Status(), "BUY");
    EXPECT_FALSE(F->PriceOrder->isEnabled());
    EXPECT_EQ(F->findChild<QLabel*>("SmBuyPrice")->text(), "1.10010");
    EXPECT_EQ(F->findChild<QLabel*>("SmSellPrice")->text(), "1.10000");
    EXPECT_EQ(F->VolumeOrder->Text(), "0.01");
    EXPECT_TRUE(F->DescriptionMarginLbl->text().startsWith("Margin: "));
    EXPECT_TRUE(F->OpenOrderBtn->isEnabled());
    EXPECT_FALSE(F->RestrictionsBtn->isEnabled());
    EXPECT_EQ(F->size(), QSize(376, 465));
    // Nothing is clipped: every label fits its own width.
    for (QLabel* L : F->findChildren<QLabel*>()) {
        if (L->isVisibleTo(F) && L->textFormat() != Qt::RichText && !L->text().isEmpty()) {
            EXPECT_LE(L->fontMetrics().horizontalAdvance(L->text()), L->width())
                << L->objectName().toStdString();
        }
    }
    Picture(F, "buy-market");
    Click(F->findChild<QWidget*>("SellTabPnl"));
    EXPECT_EQ(F->OperationTrade(), otSell);
    EXPECT_EQ(F->Status(), "SELL");
    Picture(F, "sell-market");
}

TEST_F(NewOrderTest, PendingAndOwnPriceOrdersTakeTheirDefaultPrice) {
    TNewOrderForm* F = Open(7);
    F->SetOrderType(NewOrderChecks::otPendingOrder);
    EXPECT_TRUE(F->PriceOrder->isEnabled());
    EXPECT_EQ(F->Status(), "PLACE");
    // Three stop levels (30 points) below the Ask for a buy, above the Bid for a sell.
    EXPECT_EQ(F->PriceOrder->Text(), "1.09980");
    EXPECT_EQ(F->PriceDescriptionLbl->text(), "Buy (Limit)");
    Picture(F, "buy-pending");
    F->SetOperationTrade(otSell);
    EXPECT_EQ(F->PriceOrder->Text(), "1.10030");
    EXPECT_EQ(F->PriceDescriptionLbl->text(), "Sell (Limit)");
    Picture(F, "sell-pending");
    // A step of 0.01 allows 999.98 lots for a pending order, 999.99 at the market.
    EXPECT_DOUBLE_EQ(F->VolumeOrder->ValueConstraints().MaxFloat(), 999.98);
    F->SetOrderType(NewOrderChecks::otPositionByPrice);
    EXPECT_DOUBLE_EQ(F->VolumeOrder->ValueConstraints().MaxFloat(), 999.99);
    EXPECT_EQ(F->PriceOrder->Text(), "1.10000");
    EXPECT_EQ(F->Status(), "SELL");
    Picture(F, "sell-own-price");
}

TEST_F(NewOrderTest, AnAccountTradingInMoneyEntersAnAmount) {
    TNewOrderForm* F = Open(8);
    EXPECT_TRUE(F->IsTradingInMoney());
    EXPECT_EQ(F->VolumeLbl->text(), "Amount (USD)");
    EXPECT_EQ(F->VolumeOrder->Precision(), 0);
    EXPECT_DOUBLE_EQ(F->VolumeOrder->ValueConstraints().MaxFloat(), 10000000);
    F->VolumeOrder->SetText("1000");
    Pump();
    EXPECT_TRUE(F->DescriptionMarginLbl->text().startsWith("Volume: "));
    EXPECT_GT(F->VolumeLots(), 0);
    Picture(F, "money-mode");
}

TEST_F(NewOrderTest, EachFieldShowsWhyItFails) {
    TNewOrderForm* F = Open(7);
    struct TCase {
        const char* Name;
        std::function<void()> Do;
        std::function<QString()> Hint;
        QString Expected;
    };
    const TCase Cases[] = {
        {"volume-empty", [&] { F->VolumeOrder->SetText(""); }, [&] { return F->VolumeOrder->Hint(); },
         cMOFSpecifyVolume},
        {"volume-too-big", [&] { F->VolumeOrder->SetText("999.99"); }, [&] { return F->VolumeOrder->Hint(); },
         cMOFAvailableVolume + " " + FormatGeneral(F->VolumeOrder->ValueConstraints().MaxValidFloat())},
        {"stop-loss-inside",
         [&] {
             F->VolumeOrder->SetText("0.01");
             F->SetStopLossOn(true);
             F->StopLossEdit->SetText("1.09995");
         },
         [&] { return F->StopLossEdit->Hint(); }, "Values below 1.0999 are available"},
        {"take-profit-inside",
         [&] {
             F->SetStopLossOn(false);
             F->SetTakeProfitOn(true);
             F->TakeProfitEdit->SetText("1.10005");
         },
         [&] { return F->TakeProfitEdit->Hint(); }, "Values above 1.1001 are available"},
        {"price-inside-band",
         [&] {
             F->SetTakeProfitOn(false);
             F->SetOrderType(NewOrderChecks::otPendingOrder);
             F->PriceOrder->SetText("1.10015");
         },
         [&] { return F->PriceOrder->Hint(); }, "Prices below 1.1 and above 1.1002 are available"},
    };
    for (const TCase& C : Cases) {
        C.Do();
        Pump();
        EXPECT_EQ(C.Hint(), C.Expected) << C.Name;
        EXPECT_FALSE(F->OpenOrderBtn->isEnabled()) << C.Name;
        Picture(F, QStringLiteral("error-") + C.Name);
    }
}

TEST_F(NewOrderTest, StopsSwitchBetweenPriceAndPipsAndBothOffMeansNone) {
    TNewOrderForm* F = Open(7);
    F->SetStopLossOn(true);
    EXPECT_EQ(F->RestrictionsType(), StopsCalculator::rtPrice);
    EXPECT_TRUE(F->RestrictionsBtn->isEnabled());
    // The default: three stop levels below the buy's open (the Ask).
    EXPECT_EQ(F->StopLossEdit->Text(), "1.09980");
    F->StopLossEdit->SetText("1.09910");
    F->SetRestrictionsType(StopsCalculator::rtPips);
    EXPECT_EQ(F->StopLossEdit->Text(), "100");
    F->SetRestrictionsType(StopsCalculator::rtPrice);
    EXPECT_EQ(F->StopLossEdit->Text(), "1.09910");
    F->SetStopLossOn(false);
    EXPECT_EQ(F->RestrictionsType(), StopsCalculator::rtNone);
    EXPECT_FALSE(F->RestrictionsBtn->isEnabled());
    F->SetTakeProfitOn(true);
    EXPECT_EQ(F->RestrictionsType(), StopsCalculator::rtPrice);
    Picture(F, "take-profit-by-price");
}

TEST_F(NewOrderTest, AStopSwitchedOffDropsItsMarkWhileTheOtherStopIsStillWrong) {
    TNewOrderForm* F = Open(7);
    F->SetTakeProfitOn(true);
    F->SetStopLossOn(true);
    F->TakeProfitEdit->SetText("1.10005");
    F->StopLossEdit->SetText("1.09995");
    Pump();
    ASSERT_TRUE(F->TakeProfitEdit->IsHasError());
    ASSERT_TRUE(F->StopLossEdit->IsHasError());
    // The take profit fails first; the stop loss, off and empty, has nothing left to be wrong about.
    F->SetStopLossOn(false);
    Pump();
    EXPECT_FALSE(F->StopLossEdit->isEnabled());
    EXPECT_FALSE(F->StopLossEdit->IsHasError());
    EXPECT_EQ(F->StopLossEdit->Hint(), QString());
    EXPECT_TRUE(F->TakeProfitEdit->IsHasError());
    EXPECT_FALSE(F->OpenOrderBtn->isEnabled());
}

TEST_F(NewOrderTest, ByProfitWaitsForTheRates) {
    // A symbol quoted in another currency whose quote symbol has no price yet.
    TSymbol* Yen = Model.AddSymbol("USDJPY", ctForex, 100000, 100, 150, 150.02, 3);
    TSymbol* Rate = Model.AddSymbol("JPYUSD", ctForex, 100000, 100, 0, 0, 5);
    Yen->QuoteSymbol = Rate;
    Yen->QuoteSymbolLocation = 0;
    TNewOrderForm* F = Open(7, "USDJPY");
    F->SetTakeProfitOn(true);
    EXPECT_FALSE(F->IsProfitAvailable());
    F->SetRestrictionsType(StopsCalculator::rtProfit);
    EXPECT_EQ(F->RestrictionsType(), StopsCalculator::rtPrice);
    Rate->SetBid(0.0066);
    Rate->SetAsk(0.0067);
    EXPECT_TRUE(F->IsProfitAvailable());
    F->SetRestrictionsType(StopsCalculator::rtProfit);
    EXPECT_EQ(F->RestrictionsType(), StopsCalculator::rtProfit);
}

TEST_F(NewOrderTest, AMarketOrderIsSentOnceAndClosesOnItsOwnNewPosition) {
    TNewOrderForm* F = Open(7);
    F->VolumeOrder->SetText("0.50");
    Pump();
    Click(F->OpenOrderBtn);
    ASSERT_EQ(int(Host.Requests.Pushed.size()), 1);
    EXPECT_EQ(Host.LastCode(), 1066);
    EXPECT_EQ(Host.LastValues()[0].Value.toInt(), 7);
    EXPECT_EQ(F->Status(), "EXECUTION");
    EXPECT_TRUE(F->IsExecuting());
    Picture(F, "executing");
    // Nothing more leaves while the answer is awaited.
    Click(F->OpenOrderBtn);
    F->OpenOrderBtnClick();
    EXPECT_EQ(int(Host.Requests.Pushed.size()), 1);
    // Its position listed before the answer: the window stays until the answer says it was this
    // request.
    TTrader* T = Model.Data.MainFilter()->GetTraderByID(7);
    Model.AddPosition(T, 501, Symbol, 105, 0.5, 10)->OpenPrice = 1.10013;
    F->CheckNeedToCloseFormAndShowMessage(0, "EURUSD", 1.10013);
    Pump();
    ASSERT_TRUE(Form);
    Host.AnswerLast(rrSuccess);
    Pump();
    EXPECT_FALSE(Form);
    EXPECT_TRUE(Host.Events.contains("Notice 3000 The position has been opened at price 1.10013"));
}

// The server names no position after a manager's own order, and lists the account's positions in
// its own order: the window finds its position among them, whichever is last, and tells that
// position's price; older positions of its symbol, side and volume never end it.
TEST_F(NewOrderTest, AMarketOrderClosesOnItsPositionWhereverTheListingPutsIt) {
    TTrader* T = Model.Data.MainFilter()->GetTraderByID(7);
    Model.AddPosition(T, 500, Symbol, 105, 0.5, 10)->OpenPrice = 1.0950;
    TNewOrderForm* F = Open(7);
    F->VolumeOrder->SetText("0.50");
    Pump();
    Click(F->OpenOrderBtn);
    ASSERT_EQ(int(Host.Requests.Pushed.size()), 1);
    Host.AnswerLast(rrSuccess);
    Pump();
    ASSERT_TRUE(Form);
    EXPECT_EQ(F->Status(), "EXECUTION");
    // A listing with only the older twin, last or not: the window waits on.
    F->CheckNeedToCloseFormAndShowMessage(0, "EURUSD", 1.0950);
    Model.AddPosition(T, 510, Model.Data.Symbols()->GetSymbolByName("GBPUSD"), 105, 0.5, 10);
    F->CheckNeedToCloseFormAndShowMessage(0, "GBPUSD", 1.25);
    Pump();
    ASSERT_TRUE(Form);
    EXPECT_TRUE(F->IsExecuting());
    // A new position of the other side is not its either.
    Model.AddPosition(T, 511, Symbol, 104, 0.5, 10);
    F->CheckNeedToCloseFormAndShowMessage(0, "EURUSD", 1.1001);
    Pump();
    ASSERT_TRUE(Form);
    // Its own, listed before a position of another symbol.
    Model.AddPosition(T, 512, Symbol, 105, 0.5, 10)->OpenPrice = 1.10007;
    Model.AddPosition(T, 513, Model.Data.Symbols()->GetSymbolByName("GBPUSD"), 104, 1, 10);
    F->CheckNeedToCloseFormAndShowMessage(0, "GBPUSD", 1.25);
    Pump();
    EXPECT_FALSE(Form);
    EXPECT_TRUE(Host.Events.contains("Notice 3000 The position has been opened at price 1.10007"));
    EXPECT_EQ(int(Host.Requests.Pushed.size()), 1);
}

// Quote times, the server's time message and trade times run on clocks of their own: no clock
// decides which position is the window's own, the account's position IDs at the send do. Under
// server paging the console holds only a page of them, so the window first asks for the account's
// own positions and orders and sends only once both are in; an older twin that listing brings is
// then not its own, whenever it was opened.
TEST_F(NewOrderTest, TakesItsOwnPositionByTheIDsHeldAtTheSendWhateverTheClocks) {
    constexpr double cSecond = 1.0 / 86400;
    constexpr double cNow = 46000.5;
    struct TCase {
        const char* Name;
        double QuoteAhead; // seconds
        bool Paged;
        double TwinOpened; // seconds from now, the older twin the listing brings
    };
    const TCase Cases[] = {
        {"quotes 5 s ahead", 5, false, 0},
        {"quotes an hour ahead", 3600, false, 0},
        {"quotes an hour behind", -3600, false, 0},
        {"paged, quotes 5 s ahead, a twin of an hour ago", 5, true, -3600},
        {"paged, quotes an hour behind, a twin opened 'after' the send", -3600, true, 180},
        {"paged, a twin opened this second", 0, true, 0},
    };
    TTrader* T = Model.Data.MainFilter()->GetTraderByID(7);
    int ID = 600;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Host.Events.clear();
        Host.IsLocalPagination = !C.Paged;
        Symbol->SetTime(cNow + C.QuoteAhead * cSecond);
        TNewOrderForm* F = Open(7);
        F->VolumeOrder->SetText("0.50");
        Pump();
        const size_t Sent = Host.Requests.Pushed.size();
        Click(F->OpenOrderBtn);
        if (C.Paged) {
            // Nothing is sent before the account's own listing is in.
            ASSERT_EQ(Host.Requests.Pushed.size(), Sent + 2);
            EXPECT_EQ(Host.Requests.Pushed[Sent]->Request()->MessageCode, 2014);
            EXPECT_EQ(Host.Requests.Pushed[Sent + 1]->Request()->MessageCode, 2015);
            EXPECT_EQ(F->Status(), "EXECUTION");
            Click(F->OpenOrderBtn);
            ASSERT_EQ(Host.Requests.Pushed.size(), Sent + 2);
            // The listing brings an older twin the page did not hold.
            Model.AddPosition(T, ++ID, Symbol, 105, 0.5, 10)->OpenDate = cNow + C.TwinOpened * cSecond;
            AnswerListing(Sent, rrSuccess);
        }
        ASSERT_EQ(Host.Requests.Pushed.size(), Sent + (C.Paged ? 3 : 1));
        EXPECT_EQ(Host.LastCode(), 1066);
        Host.AnswerLast(rrSuccess);
        Pump();
        // A listing of the older positions only: the window waits on.
        F->CheckNeedToCloseFormAndShowMessage(0, "EURUSD", 1.1);
        Pump();
        ASSERT_TRUE(Form);
        EXPECT_TRUE(F->IsExecuting());
        TPosition* Own = Model.AddPosition(T, ++ID, Symbol, 105, 0.5, 10);
        Own->OpenDate = cNow - 3600 * cSecond;
        Own->OpenPrice = 1.10017;
        F->CheckNeedToCloseFormAndShowMessage(0, "EURUSD", Own->OpenPrice);
        Pump();
        EXPECT_FALSE(Form);
        EXPECT_EQ(Host.Events.filter("Notice"),
                  QStringList{"Notice 3000 The position has been opened at price 1.10017"});
    }
}

// Without the account's own listing the window cannot know its own position: it sends nothing and
// says why.
TEST_F(NewOrderTest, UnderServerPagingSendsNothingWithoutTheAccountsListing) {
    Host.IsLocalPagination = false;
    for (const bool Refused : {true, false}) {
        SCOPED_TRACE(Refused ? "refused" : "no answer by the bound");
        Host.Events.clear();
        TRequestWait::SetDefaultTimeoutMs(200);
        TNewOrderForm* F = Open(7);
        const size_t Sent = Host.Requests.Pushed.size();
        Click(F->OpenOrderBtn);
        ASSERT_EQ(Host.Requests.Pushed.size(), Sent + 2);
        if (Refused)
            AnswerListing(Sent, rrOperationForbidden);
        QTRY_VERIFY_WITH_TIMEOUT(Host.Events.contains(QStringLiteral("Notice 4000 ") + cRWAccountNotListed),
                                 5000);
        TRequestWait::SetDefaultTimeoutMs(60000);
        EXPECT_EQ(Host.Requests.Pushed.size(), Sent + 2);
        EXPECT_EQ(F->Status(), "BUY");
        EXPECT_TRUE(F->OpenOrderBtn->isEnabled());
        EXPECT_FALSE(Main.Locked.IsLocked(F->ClassName()));
        // A listing that comes after all sends nothing either.
        AnswerListing(Sent, rrSuccess);
        EXPECT_EQ(Host.Requests.Pushed.size(), Sent + 2);
        delete Form.data();
        Pump();
    }
}

// The answer to its order never comes (the link goes, its read runs out, or the bound passes):
// once a position it may have opened is listed, before or after, the window names it with a word
// that the answer was lost, and never sends the same order again; with nothing listed after a lost
// link it is held until the reload, which tells that the account's lists do not hold its outcome.
TEST_F(NewOrderTest, TellsItsOwnListedOutcomeWhenItsAnswerIsLost) {
    struct TCase {
        const char* Name;
        const char* Steps; // L: its own position listed; X: the link goes; N: the link's verdict on
                           // its read; B: the bound passes; R: the reload after a new login is whole
        bool Told;
    };
    const TCase Cases[] = {
        {"listed, then the link went", "LX", true},
        {"listed, then its read ran out", "LN", true},
        {"listed, then the bound passed", "LB", true},
        {"the link went, then listed", "XL", true},
        {"the link went, nothing listed", "X", false},
        {"the link went, then the reload without it", "XR", false},
    };
    TTrader* T = Model.Data.MainFilter()->GetTraderByID(7);
    // Without its answer the window cannot tell its own position from another party's twin: it
    // names the position that may be its outcome and does not say it opened one.
    auto Told = [&](int ID) {
        return QStringLiteral("Notice 3000 ") +
               MayBeOutcome({ListedRecordText(*T->Positions->ByID(ID))}, cRWAskedOrder, false);
    };
    int ID = 700;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Host.Events.clear();
        // Each case a play of its own: the order before, out without its answer, would keep this
        // one at the gate of held requests.
        THeldRequests::Instance().Clear();
        // A short bound only where the case lets it pass: elsewhere a slow machine would end the
        // wait by it before the case's own step.
        const bool Bound = std::strchr(C.Steps, 'B') != nullptr;
        TRequestWait::SetDefaultTimeoutMs(Bound ? 200 : 60000);
        TNewOrderForm* F = Open(7);
        F->VolumeOrder->SetText("0.50");
        Pump();
        const size_t Sent = Host.Requests.Pushed.size();
        Click(F->OpenOrderBtn);
        ASSERT_EQ(Host.Requests.Pushed.size(), Sent + 1);
        for (const char* Step = C.Steps; *Step; ++Step) {
            // The bound may have passed already when its step comes: that is the step.
            if (*Step != 'B') {
                ASSERT_TRUE(Form) << *Step;
            }
            if (*Step == 'L') {
                TPosition* Own = Model.AddPosition(T, ++ID, Symbol, 105, 0.5, 10);
                Own->OpenPrice = 1.10017;
                // As the dispatcher tells the window and then every trading window.
                F->CheckNeedToCloseFormAndShowMessage(0, "EURUSD", Own->OpenPrice);
                if (Form)
                    TTradeOutcome::ListsChanged(7);
            } else if (*Step == 'R') {
                TTradeOutcome::Reloaded();
            } else if (*Step == 'X') {
                TRequestWait::LinkLost();
            } else if (*Step == 'N') {
                Host.AnswerLast(rrNoConnection);
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(!Form || !TRequestWait::IsWaitingWindow(Form), 5000);
            }
            Pump();
        }
        TRequestWait::SetDefaultTimeoutMs(60000);
        EXPECT_EQ(Host.Requests.Pushed.size(), Sent + 1);
        if (C.Told) {
            EXPECT_FALSE(Form);
            EXPECT_EQ(Host.Events.filter("Notice").last(), Told(ID));
            EXPECT_FALSE(Main.Locked.IsLocked(WindowClassOf<TNewOrderForm>()));
            continue;
        }
        ASSERT_TRUE(Form);
        QStringList Notices{"Notice 15000 " + TTradeOutcome::LinkLostNotice(cRWAskedOrder, false)};
        const bool Reloaded = std::strchr(C.Steps, 'R') != nullptr;
        if (Reloaded)
            Notices << "Notice 15000 " + TTradeOutcome::NotHeldNotice(cRWAskedOrder);
        EXPECT_EQ(Host.Events.filter("Notice"), Notices);
        // Not live until the reload told what the account's lists hold.
        EXPECT_EQ(F->OpenOrderBtn->isEnabled(), Reloaded);
        delete Form.data();
        Pump();
    }
}

TEST_F(NewOrderTest, ARefusedOrderLeavesTheWindowOpenToTryAgain) {
    TNewOrderForm* F = Open(7);
    Click(F->OpenOrderBtn);
    ASSERT_EQ(int(Host.Requests.Pushed.size()), 1);
    Host.AnswerLast(rrMarginLevel);
    Pump();
    ASSERT_TRUE(Form);
    EXPECT_EQ(F->Status(), "BUY");
    // The dispatcher releases the window on a refusal.
    Main.Locked.Unlock(F->ClassName());
    EXPECT_EQ(F->Status(), "BUY");
    EXPECT_TRUE(F->OpenOrderBtn->isEnabled());
    // A position message after the refusal is not this window's.
    Model.AddPosition(Model.Data.MainFilter()->GetTraderByID(7), 502, Symbol, 105, 0.01, 10);
    F->CheckNeedToCloseFormAndShowMessage(0, "EURUSD", 1.1001);
    EXPECT_TRUE(Form);
    Click(F->OpenOrderBtn);
    EXPECT_EQ(int(Host.Requests.Pushed.size()), 2);
    Host.AnswerLast(rrSuccess);
    // Only a position the window did not know when it sent closes it.
    F->CheckNeedToCloseFormAndShowMessage(0, "EURUSD", 1.1001);
    Pump();
    EXPECT_TRUE(Form);
    Model.AddPosition(Model.Data.MainFilter()->GetTraderByID(7), 503, Symbol, 105, 0.01, 10);
    F->CheckNeedToCloseFormAndShowMessage(0, "EURUSD", 1.10012);
    Pump();
    EXPECT_FALSE(Form);
}

TEST_F(NewOrderTest, APendingOrderTakesItsKindFromThePrice) {
    struct TCase {
        TOperationTradeType Side;
        const char* Price;
        int Kind;
    };
    const TCase Cases[] = {
        {otBuy, "1.10100", 102}, {otBuy, "1.09900", 100}, {otSell, "1.10100", 101}, {otSell, "1.09900", 103}};
    int Sent = 0;
    for (const TCase& C : Cases) {
        TNewOrderForm* F = Open(7);
        F->SetOrderType(NewOrderChecks::otPendingOrder);
        F->SetOperationTrade(C.Side);
        F->PriceOrder->SetText(C.Price);
        Pump();
        Click(F->OpenOrderBtn);
        ASSERT_EQ(int(Host.Requests.Pushed.size()), ++Sent) << C.Price;
        EXPECT_EQ(Host.LastCode(), 1067);
        EXPECT_EQ(Host.LastValues()[1].Value.toInt(), C.Kind) << C.Price;
        Host.AnswerLast(rrSuccess);
        Pump();
        // The orders the account held when it sent (the earlier cases') are not its own.
        F->CheckNeedToCloseFormAndShowMessage(1, "EURUSD", 0);
        Pump();
        ASSERT_TRUE(Form) << C.Price;
        // Its order listed, and one of another symbol last: the window closes.
        TTrader* T = Model.Data.MainFilter()->GetTraderByID(7);
        Model.AddPendingOrder(T, 900 + Sent, Symbol, C.Kind, 0.01, 1.1);
        Model.AddPendingOrder(T, 950 + Sent, Model.Data.Symbols()->GetSymbolByName("GBPUSD"), C.Kind, 0.01,
                              1.2);
        F->CheckNeedToCloseFormAndShowMessage(1, "GBPUSD", 0);
        Pump();
        EXPECT_FALSE(Form) << C.Price;
    }
    EXPECT_TRUE(Host.Events.contains("Notice 3000 The order has been placed successfully"))
        << Host.Events.join("|").toStdString();
}

TEST_F(NewOrderTest, OnlyAVolumeThatWasSentIsRemembered) {
    // 500 lots need far more margin than the account has: nothing goes out, nothing is kept.
    TNewOrderForm* F = Open(7);
    F->VolumeOrder->SetText("500");
    Pump();
    Click(F->OpenOrderBtn);
    EXPECT_TRUE(Host.Requests.Pushed.empty());
    F->close();
    Pump();
    ASSERT_FALSE(Form);
    QString Volume, Symbol;
    LoadLastParamsNewOrder(Main.Profile, Volume, Symbol, false);
    EXPECT_TRUE(Volume.isEmpty()) << Volume.toStdString();
    // A volume sent, even one the server refuses, is the one the next window proposes.
    F = Open(7, "GBPUSD");
    EXPECT_EQ(F->VolumeOrder->Text(), "0.01");
    F->VolumeOrder->SetText("0.50");
    Pump();
    Click(F->OpenOrderBtn);
    ASSERT_EQ(int(Host.Requests.Pushed.size()), 1);
    Host.AnswerLast(rrMarginLevel);
    Main.Locked.Unlock(F->ClassName());
    F->VolumeOrder->SetText("7");
    Pump();
    F->close();
    Pump();
    ASSERT_FALSE(Form);
    LoadLastParamsNewOrder(Main.Profile, Volume, Symbol, false);
    EXPECT_EQ(Volume, "0.50");
    EXPECT_EQ(Symbol, "GBPUSD");
}

TEST_F(NewOrderTest, ItsListsOpenWithEnoughRowsToRead) {
    for (const char* Name : {"AUDUSD", "USDCHF", "NZDUSD", "USDCAD", "EURJPY", "EURGBP", "XAUUSD", "XAGUSD"})
        Model.AddSymbol(Name, ctForex, 100000, 100, 1.1, 1.1001);
    TNewOrderForm* F = Open(7);
    struct TCase {
        const char* Name;
        TKELMCombobox* Combo;
    };
    const TCase Cases[] = {{"symbol", F->SymbolCbb}, {"type", F->TypeOrderCbb}, {"volume", F->VolumeOrder}};
    for (const TCase& C : Cases) {
        Click(C.Combo->ButtonOpenList());
        ASSERT_TRUE(C.Combo->IsDroppedDown()) << C.Name;
        const QListView* List = C.Combo->ListBox();
        const int Rows = List->model()->rowCount();
        int Whole = 0;
        for (int R = 0; R < Rows; ++R) {
            const QRect Row = List->visualRect(List->model()->index(R, 0));
            if (Row.height() > 0 && Row.top() >= 0 && Row.bottom() <= List->viewport()->height() - 1)
                ++Whole;
        }
        EXPECT_GE(Rows, C.Combo == F->TypeOrderCbb ? 3 : 6) << C.Name;
        // Five rows at least, or every row of a shorter list, each shown whole.
        EXPECT_GE(Whole, std::min(5, Rows)) << C.Name;
        const QRect Screen = C.Combo->screen()->availableGeometry();
        EXPECT_TRUE(Screen.contains(C.Combo->ParentList()->frameGeometry())) << C.Name;
        QImage Image = F->grab().toImage();
        QImage Shot(F->width(), F->height() + C.Combo->ParentList()->height() + 40, QImage::Format_ARGB32);
        Shot.fill(Qt::white);
        {
            QPainter P(&Shot);
            P.drawImage(0, 0, Image);
            P.drawPixmap(F->mapFromGlobal(C.Combo->ParentList()->pos()), C.Combo->ParentList()->grab());
        }
        const QString Dir = (TestPaths::Artifacts() + QStringLiteral("/tradingwindows"));
        QDir().mkpath(Dir);
        Shot.save(Dir + QStringLiteral("/list-") + C.Name + QStringLiteral(".png"));
        C.Combo->CloseUp();
        Pump();
    }
}

TEST_F(NewOrderTest, HelpButtonAndF1AskForItsHelpTopic) {
    QStringList Asked;
    struct TRestore {
        decltype(TNewOrderForm::ShowHelpTopic) Opener = TNewOrderForm::ShowHelpTopic;
        ~TRestore() { TNewOrderForm::ShowHelpTopic = Opener; }
    } Restore;
    TNewOrderForm::ShowHelpTopic = [&Asked](const QString& Topic) { Asked << Topic; };
    TNewOrderForm* F = Open(7);
    EXPECT_FALSE(F->ShowReferenceBtn->isHidden());
    Click(F->ShowReferenceBtn);
    QTest::keyClick(F, Qt::Key_F1);
    // From inside a field as well: the fields let the key through to the window.
    QTest::keyClick(F->VolumeOrder->Edit(), Qt::Key_F1);
    F->SetTakeProfitOn(true);
    QTest::keyClick(F->TakeProfitEdit->EditText(), Qt::Key_F1);
    Pump();
    EXPECT_EQ(Asked, QStringList(4, QStringLiteral("new_order.htm")));
    EXPECT_TRUE(Form && Form->isVisible());
}

TEST_F(NewOrderTest, ALockedWindowRefusesToClose) {
    TNewOrderForm* F = Open(7);
    Main.Locked.Lock(F->ClassName());
    EXPECT_FALSE(F->CancelFormBtn->isEnabled());
    F->close();
    Pump();
    EXPECT_TRUE(Form && Form->isVisible());
    Main.Locked.Unlock(F->ClassName());
    QTest::keyClick(F, Qt::Key_Escape);
    Pump();
    EXPECT_FALSE(Form);
    // Nothing was sent: nothing is remembered on the way out.
    QString Volume, Symbol;
    LoadLastParamsNewOrder(Main.Profile, Volume, Symbol, false);
    EXPECT_TRUE(Volume.isEmpty());
}

} // namespace
