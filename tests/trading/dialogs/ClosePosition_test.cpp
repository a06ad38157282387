// The close position window: the preview of a close's result, the volumes it offers, the checks
// that keep "Close position" disabled, the one request it sends (lots, or the volume in money mode),
// and which answers and messages end the wait: its own position's close result or removal, never
// another account's positions; a refusal returns it to editing.

#include "trading/dialogs/TradingDialogs_fixture.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/MessageValues.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/DialogTexts.h"
#include "windows/RequestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>
#include <functional>

using namespace Structure;

namespace {

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Events run until Done, for at most Ms.
bool SettleUntil(const std::function<bool()>& Done, int Ms) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Done()) {
        if (Clock.elapsed() > Ms)
            return false;
        QTest::qWait(10);
        Settle();
    }
    return true;
}

// Message 16 of an account and its position records.
QVariantList PositionsHeader(int TraderID) {
    return {TraderID, 1000.0, 100.0, 50.0, 10.0, 5.0, 20.0, QStringLiteral("unread"), -1};
}
QVariantList PositionRecord(int ID, double Volume, int OrderID = 0) {
    return {ID,     QStringLiteral("EURUSD"),
            Volume, 1.19,
            -10.0,  45000.0,
            0.0,    0.0,
            240.0,  105,
            6.0,    100000,
            "lbl",  0,
            OrderID};
}

class ClosePositionTest : public TradingDialogsTest {
protected:
    ClosePositionTest() {
        Main.Access.Rights.set(204);
        // Money with group separators, numbers with a point.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~ClosePositionTest() override { QLocale::setDefault(QLocale::system()); }

    TPosition* AddPosition(int ID, double Volume, std::uint8_t Type = 105, double OpenPrice = 1.19) {
        auto* P = new TPosition(ID);
        P->Client = Trader;
        TSymbol* S = Euro;
        P->Symbol = S;
        P->Volume = Volume;
        P->OpenPrice = OpenPrice;
        P->PositionType = Type;
        P->OpenContractSize = 100000;
        P->Swap = -10;
        P->Commission = 6;
        P->Margin = 240;
        Trader->Positions->IsPositionAdded(P);
        return P;
    }
    TClosePositionFrm* Open(int PositionID) {
        return ShowClosePositionForm(&Main.Owner, Main, Host(), cAccount, PositionID);
    }
    void TypeVolume(TClosePositionFrm* W, const QString& Text) {
        W->VolumeOrder->lineEdit()->selectAll();
        W->VolumeOrder->setEditText(Text);
    }
    const TBaseMessage& Request() const { return *Last()->Request(); }
};

} // namespace

TEST(ClosePositionCalc, CloseProfitTakesItsShareOfSwapAndCommission) {
    TGroup Group;
    Group.DepositCurrency = QStringLiteral("USD");
    Group.DepositLocation = 1;
    TTrader Account(1);
    Account.Group = &Group;
    TSymbol Symbol(QStringLiteral("EURUSD"));
    Symbol.SetSymbolName(QStringLiteral("EURUSD"));
    struct TCase {
        const char* Name;
        std::uint8_t Type;
        double Volume, OpenPrice, Swap, Commission;
        int ContractSize;
        double CloseVolume, ClosePrice, Expected;
    };
    const TCase Cases[] = {
        {"a buy in full", 105, 1, 1.19, -10, 6, 100000, 1, 1.2, 984},
        {"half a buy", 105, 1, 1.19, -10, 6, 100000, 0.5, 1.2, 492},
        {"a sell at its own price", 104, 2, 1.2102, 0, 0, 100000, 2, 1.2002, 2000},
        {"half a cent rounds to even, down", 105, 1, 1, 0, 0, 1, 1, 1.125, 0.12},
        {"half a cent rounds to even, up", 105, 1, 1, 0, 0, 1, 1, 1.375, 0.38},
        {"a position without volume", 105, 0, 1.19, -10, 6, 100000, 1, 1.2, 0},
    };
    for (const TCase& C : Cases) {
        TPosition P(1);
        P.Client = &Account;
        P.Symbol = &Symbol;
        P.PositionType = C.Type;
        P.Volume = C.Volume;
        P.OpenPrice = C.OpenPrice;
        P.Swap = C.Swap;
        P.Commission = C.Commission;
        P.OpenContractSize = C.ContractSize;
        EXPECT_DOUBLE_EQ(ClosePosition::CalcCloseProfit(P, C.CloseVolume, C.ClosePrice), C.Expected)
            << C.Name;
    }
}

TEST(ClosePositionCalc, VolumeListOffersWhatTheTotalAllows) {
    struct TCase {
        bool InMoney;
        int Precision;
        double Total;
        const char* Expected;
    };
    const TCase Cases[] = {
        {false, 2, 1.5, "0.01 0.02 0.05 0.10 0.20 0.50 1.00 1.5"},
        {false, 0, 3, "1 2 3"},
        {false, 1, 0.5, "0.1 0.2 0.5"},
        {true, 0, 120, "1 2 5 10 20 50 100 120"},
        {true, 0, 10000, "1 2 5 10 20 50 100 200 500 1000 2000 5000 8000 10000"},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(
            ClosePosition::VolumeList(C.InMoney, C.Precision, C.Total, QLocale::c()).join(QLatin1Char(' ')),
            QLatin1String(C.Expected))
            << C.Total;
}

TEST_F(ClosePositionTest, ShowsTheFullCloseAndChecksAPartialOne) {
    AddPosition(70, 1.5);
    TClosePositionFrm* W = Open(70);
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->FormCaption->text(), cClPFcaption);
    EXPECT_EQ(W->SymbolNameLbl->text(), QStringLiteral("EURUSD"));
    EXPECT_EQ(W->CaptionTypeLbl->text(), cMOFBuy);
    EXPECT_EQ(W->VolumeLbl->text(), cMCPVolumeLot);
    EXPECT_TRUE(W->FullCloseRb->isChecked());
    EXPECT_FALSE(W->VolumeOrder->isEnabled());
    EXPECT_EQ(W->VolumeOrder->currentText(), QStringLiteral("1.50"));
    EXPECT_EQ(W->CarrentPriceValueLbl->text(), QStringLiteral("1.20000"));
    // 1.5 lots bought at 1.19, now 1.2: 1500 less swap and commission.
    EXPECT_EQ(W->ProfitValueLbl->text(), QStringLiteral("1,484.00 USD"));
    EXPECT_FALSE(W->CalcProfitValue->isVisible());
    EXPECT_TRUE(W->ClosePositionBtn->isEnabled());
    EXPECT_EQ(W->VolumeOrder->count(), 8);
    SavePicture(W, QStringLiteral("close-position-lots"));

    QTest::mouseClick(W->PartCloseRb, Qt::LeftButton);
    EXPECT_TRUE(W->VolumeOrder->isEnabled());
    EXPECT_TRUE(W->ResidualPositionLbl->isVisible());
    // Typing the whole volume previews nothing more.
    EXPECT_FALSE(W->CalcProfitValue->isVisible());
    TypeVolume(W, QStringLiteral("0.5"));
    EXPECT_EQ(W->ResidualPositionLbl->text(), cMCPRemain + QStringLiteral(": 1.00"));
    EXPECT_TRUE(W->CalcProfitValue->isVisible());
    EXPECT_EQ(W->CalcProfitValue->text(), QStringLiteral("494.67 USD"));
    EXPECT_EQ(W->CalcProfitValue->palette().color(QPalette::WindowText), QColor(29, 201, 100));
    // The row stays centred with the expected result in it.
    const int Left = W->ProfitLbl->x(), Right = W->CalcProfitValue->geometry().right();
    EXPECT_LE(std::abs(Left - (W->ProfitPnl->width() - 1 - Right)), 2);
    SavePicture(W, QStringLiteral("close-position-partial"));

    struct TCase {
        const char* Text;
        bool Valid;
        QString Hint;
    };
    const TCase Cases[] = {
        {"2", false, cMOFAvailableVolume + QStringLiteral(" 1.50")},
        {"0", false, cFixSpecifyVolume},
        {"", false, cFixSpecifyVolume},
        {"0.001", false,
         QString(cMOFValuesAboveAvailable).replace(QStringLiteral("%s"), QStringLiteral("0.01"))},
        {"1.5", true, QString()},
        {"0.01", true, QString()},
    };
    for (const TCase& C : Cases) {
        TypeVolume(W, QLatin1String(C.Text));
        EXPECT_EQ(W->ClosePositionBtn->isEnabled(), C.Valid) << C.Text;
        EXPECT_EQ(W->VolumeHasError(), !C.Valid) << C.Text;
        EXPECT_EQ(W->VolumeHint(), C.Hint) << C.Text;
    }

    // At a price: the bid of a buy comes in; emptied, it blocks the close until unchecked.
    QTest::mouseClick(W->CloseByPriceCheck, Qt::LeftButton);
    EXPECT_TRUE(W->PriceOrder->isEnabled());
    EXPECT_NEAR(W->PriceOrder->value(), 1.2, 1e-9);
    EXPECT_TRUE(W->CalcProfitValue->isVisible());
    TypeVolume(W, QStringLiteral("1.5"));
    EXPECT_TRUE(W->CalcProfitValue->isVisible());
    W->PriceOrder->setValue(1.18);
    EXPECT_EQ(W->CalcProfitValue->palette().color(QPalette::WindowText), QColor(221, 60, 70));
    SavePicture(W, QStringLiteral("close-position-at-price"));
    W->PriceOrder->setValue(0);
    EXPECT_FALSE(W->ClosePositionBtn->isEnabled());
    EXPECT_EQ(W->PriceHint(), cFixSpecifyPrice);
    EXPECT_TRUE(W->PriceOrder->property("error").toBool());
    EXPECT_EQ(W->PriceOrder->toolTip(), cFixSpecifyPrice);
    SavePicture(W, QStringLiteral("close-position-price-refused"));
    QTest::mouseClick(W->CloseByPriceCheck, Qt::LeftButton);
    EXPECT_FALSE(W->PriceOrder->isEnabled());
    EXPECT_TRUE(W->ClosePositionBtn->isEnabled());
    W->close();
}

// A price box without a price (emptied, or 0 typed or set) previews no result of the close, never
// the result at a price of 0; a price typed again brings the preview back.
TEST_F(ClosePositionTest, APriceBoxWithoutAPricePreviewsNoResult) {
    AddPosition(71, 1.5);
    TClosePositionFrm* W = Open(71);
    ASSERT_NE(W, nullptr);
    QTest::mouseClick(W->CloseByPriceCheck, Qt::LeftButton);
    QLineEdit* Edit = W->PriceOrder->findChild<QLineEdit*>();
    ASSERT_TRUE(Edit);
    auto TypePrice = [&](const QString& Text) {
        QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Edit, Qt::Key_Backspace);
        QTest::keyClicks(Edit, Text);
    };
    struct TCase {
        const char* Name;
        std::function<void()> Empty;
    };
    const TCase Cases[] = {
        {"emptied", [&] { TypePrice(QString()); }},
        {"0 typed", [&] { TypePrice(QStringLiteral("0")); }},
        {"0 set", [&] { W->PriceOrder->setValue(0); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // 1.5 lots bought at 1.19, closed at 1.21: 3000 less swap and commission.
        TypePrice(QStringLiteral("1.21"));
        EXPECT_TRUE(W->CalcProfitValue->isVisible());
        EXPECT_EQ(W->CalcProfitValue->text(), QStringLiteral("2,984.00 USD"));
        C.Empty();
        EXPECT_FALSE(W->CalcProfitValue->isVisible());
        EXPECT_FALSE(W->IconProfit->isVisible());
        EXPECT_EQ(W->ProfitValueLbl->text(), QStringLiteral("1,484.00 USD"));
        EXPECT_FALSE(W->ClosePositionBtn->isEnabled());
        // A quote meanwhile previews nothing either.
        W->RefreshOnQuote(QStringLiteral("EURUSD"));
        EXPECT_FALSE(W->CalcProfitValue->isVisible());
    }
    SavePicture(W, QStringLiteral("close-position-no-price"));
    TypePrice(QStringLiteral("1.18"));
    EXPECT_TRUE(W->CalcProfitValue->isVisible());
    EXPECT_EQ(W->CalcProfitValue->text(), QStringLiteral("-1,516.00 USD"));
    EXPECT_TRUE(W->ClosePositionBtn->isEnabled());
    W->close();
}

TEST_F(ClosePositionTest, AVolumeFinerThanTheAccountsStepClosesOnlyWhole) {
    Group->PositionStep = ps0_1;
    AddPosition(70, 1.25);
    TClosePositionFrm* W = Open(70);
    EXPECT_FALSE(W->PartCloseRb->isEnabled());
    EXPECT_EQ(W->Precision(), 2);
    EXPECT_DOUBLE_EQ(W->MaxFloat(), 1.25);
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    ASSERT_EQ(Codes(), QList<int>{1039});
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(Request(), 2), 1.25);
    // A refusal gives back every control but the one set-up disabled... and "Partially" with them.
    Main.Answer(*Last(), rrInvalidVolume);
    EXPECT_TRUE(W->PartCloseRb->isEnabled());
    // The final check still refuses a volume the step does not allow.
    QTest::mouseClick(W->PartCloseRb, Qt::LeftButton);
    TypeVolume(W, QStringLiteral("0.25"));
    W->ClosePositionBtnClick();
    EXPECT_EQ(Codes().size(), 1);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 2000 modal: ") + cMOFInvalidValue));
    W->close();
}

TEST_F(ClosePositionTest, MoneyModeClosesByAmountWholeOrInPart) {
    Group->TradingInMoney = true;
    AddPosition(70, 0.2);
    TClosePositionFrm* W = Open(70);
    EXPECT_TRUE(W->IsTradingInMoney());
    EXPECT_EQ(W->VolumeLbl->text(), QStringLiteral("Amount (USD)"));
    EXPECT_EQ(W->VolumeOrder->currentText(), QStringLiteral("240"));
    QStringList Items;
    for (int I = 0; I < W->VolumeOrder->count(); ++I)
        Items << W->VolumeOrder->itemText(I);
    EXPECT_EQ(Items.join(QLatin1Char(' ')), QStringLiteral("1 2 5 10 20 50 100 200 240"));
    SavePicture(W, QStringLiteral("close-position-money"));
    QTest::mouseClick(W->PartCloseRb, Qt::LeftButton);
    for (const char* Empty : {"0", ""}) {
        TypeVolume(W, QLatin1String(Empty));
        EXPECT_EQ(W->VolumeHint(), cFixSpecifyAmount);
        EXPECT_FALSE(W->ClosePositionBtn->isEnabled());
    }
    TypeVolume(W, QStringLiteral("300"));
    EXPECT_EQ(W->VolumeHint(), cMOFAvailableAmount + QStringLiteral(" 240"));
    // Half the margin is half the volume in the preview; the request carries the amount.
    TypeVolume(W, QStringLiteral("120"));
    EXPECT_DOUBLE_EQ(W->GetCloseVolume(), 0.1);
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    ASSERT_EQ(Codes(), QList<int>{1039});
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(Request(), 2), 120);
    Main.Answer(*Last(), rrInvalidVolume);

    // The margin moved since the window opened: the full close takes the whole amount as it stands.
    Trader->Positions->ByID(70)->Margin = 250;
    QTest::mouseClick(W->FullCloseRb, Qt::LeftButton);
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    ASSERT_EQ(Codes().size(), 2);
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(Request(), 2), 250);
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(Request(), 5), 1.2); // at the market: the bid
    Main.Registry.UnlockAll();
    W->close();
}

TEST_F(ClosePositionTest, WaitsForItsOwnPositionsNewsOnly) {
    AddPosition(70, 1.5);
    AddPosition(71, 1);
    TClosePositionFrm* W = Open(70);
    // Another window's wait is none of this window's business.
    Main.Registry.Lock(WindowClass::TNewOrderForm);
    QTest::mouseClick(W->PartCloseRb, Qt::LeftButton);
    TypeVolume(W, QStringLiteral("0.5"));
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    ASSERT_EQ(Codes(), QList<int>{1039});
    EXPECT_EQ(MessageValues::AsInteger(Request(), 0), cAccount);
    EXPECT_EQ(MessageValues::AsInteger(Request(), 1), 70);
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(Request(), 2), 0.5);
    EXPECT_EQ(W->ClosePositionBtn->text(), cMOFExecution.toUpper());
    EXPECT_FALSE(W->ClosePositionBtn->isEnabled());
    EXPECT_FALSE(W->CancelFormBtn->isEnabled());
    SavePicture(W, QStringLiteral("close-position-executing"));
    // Not closable, no second request, no quotes.
    W->close();
    W->ClosePositionBtnClick();
    const QString Price = W->CarrentPriceValueLbl->text();
    Euro->SetBid(1.3);
    W->RefreshOnQuote(QStringLiteral("EURUSD"));
    EXPECT_EQ(W->CarrentPriceValueLbl->text(), Price);
    Euro->SetBid(1.2);
    EXPECT_EQ(Codes().size(), 1);
    Main.Answer(*Last(), rrSuccess);
    EXPECT_EQ(W->ClosePositionBtn->text(), cMOFExecution.toUpper());

    // Another account's positions, the other position's removal (the account's positions are made
    // anew) and its own position reduced: still waiting.
    Main.Push(16, PositionsHeader(cAccount + 1));
    Main.Push(16, PositionsHeader(cAccount) + PositionRecord(70, 1.0));
    Main.Push(78, {71, 1.2});
    Settle();
    ASSERT_FALSE(ClosePositionFrm.isNull());
    EXPECT_TRUE(W->isVisible());
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TClosePositionFrm));
    EXPECT_TRUE(Main.CallsOf(QStringLiteral("Notice")).isEmpty());
    // Its own close result ends it, and leaves the other window's wait alone.
    Main.Push(78, {70, 1.2});
    Settle();
    EXPECT_TRUE(ClosePositionFrm.isNull());
    EXPECT_TRUE(Main.Called(
        QStringLiteral("Notice 3000: ") +
        QString(cMCPartClosePositionMessage).replace(QStringLiteral("%s"), QStringLiteral("1.20000")) +
        QStringLiteral(". ") + cMCPRemain + QStringLiteral(": 1.00")));
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TNewOrderForm));
    Main.Registry.UnlockAll();
}

TEST_F(ClosePositionTest, GoesWhenItsPositionIsRemovedAndReadsPositionsByID) {
    AddPosition(70, 1.5);
    AddPosition(71, 1);
    TClosePositionFrm* W = Open(70);
    // The account's positions are made anew and the other one is gone: quotes read the new one.
    Main.Push(16, PositionsHeader(cAccount) + PositionRecord(70, 1.5));
    ASSERT_TRUE(W->isVisible());
    Euro->SetBid(1.21);
    W->RefreshOnQuote(QStringLiteral("EURUSD"));
    EXPECT_EQ(W->CarrentPriceValueLbl->text(), QStringLiteral("1.21000"));
    EXPECT_EQ(W->ProfitValueLbl->text(), QStringLiteral("2,984.00 USD"));
    // Its own position removed: "not found".
    Main.Push(16, PositionsHeader(cAccount));
    Settle();
    EXPECT_TRUE(ClosePositionFrm.isNull());
    EXPECT_TRUE(
        Main.Called(QStringLiteral("Notice 3000: ") +
                    QString(cMCPPositionNotFound).replace(QStringLiteral("%s"), QStringLiteral("#70"))));
}

TEST_F(ClosePositionTest, RefusalsAndClientChecksLeaveItEditable) {
    AddPosition(70, 1.5, 104, 1.21);
    TClosePositionFrm* W = Open(70);
    EXPECT_EQ(W->CaptionTypeLbl->text(), cMOFSell);
    EXPECT_EQ(W->CarrentPriceValueLbl->text(), QStringLiteral("1.20020"));
    struct TCase {
        const char* Name;
        bool Right, Online;
        QString Notice;
    };
    const TCase Cases[] = {
        {"without the trade right", false, true, QStringLiteral("Notice 3000: ") + cMOFNotRightTrade},
        {"offline", true, false, QStringLiteral("Notice 3000: ") + cMCPNoConnectToServer},
    };
    for (const TCase& C : Cases) {
        Main.Calls.clear();
        Main.Access.Rights.set(204, C.Right);
        Main.OnlineServerStatus = C.Online;
        W->ClosePositionBtnClick();
        EXPECT_TRUE(Codes().isEmpty()) << C.Name;
        EXPECT_TRUE(Main.Called(C.Notice)) << C.Name;
        EXPECT_TRUE(W->ClosePositionBtn->isEnabled()) << C.Name;
    }
    Main.Access.Rights.set(204);
    Main.OnlineServerStatus = true;
    // At a price: the ask of a sell, sent as the manager's price.
    QTest::mouseClick(W->CloseByPriceCheck, Qt::LeftButton);
    EXPECT_NEAR(W->PriceOrder->value(), 1.2002, 1e-9);
    W->PriceOrder->setValue(1.2);
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    ASSERT_EQ(Codes(), QList<int>{1039});
    EXPECT_NEAR(MessageValues::AsDouble(Request(), 5), 1.2, 1e-9);
    Main.Answer(*Last(), rrOperationForbidden);
    EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TClosePositionFrm));
    EXPECT_EQ(W->ClosePositionBtn->text(), cClPFClose);
    EXPECT_TRUE(W->ClosePositionBtn->isEnabled());
    EXPECT_TRUE(W->PriceOrder->isEnabled());
    EXPECT_FALSE(W->VolumeOrder->isEnabled());

    // The position went meanwhile: "not found", and the window goes.
    Trader->Positions->DeleteFromObjectListByID(QStringLiteral("70"));
    W->ClosePositionBtnClick();
    Settle();
    EXPECT_EQ(Codes().size(), 1);
    EXPECT_TRUE(ClosePositionFrm.isNull());
}

TEST_F(ClosePositionTest, AGroupDeletedWhileTheCloseWaitsClosesItWithoutANotice) {
    AddPosition(70, 1.5);
    TClosePositionFrm* W = Open(70);
    QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
    ASSERT_TRUE(Main.Registry.IsLocked(WindowClass::TClosePositionFrm));
    Main.Push(12, {Group->ID});
    Settle();
    EXPECT_TRUE(ClosePositionFrm.isNull());
    EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TClosePositionFrm));
    EXPECT_TRUE(Main.CallsOf(QStringLiteral("Notice")).isEmpty());
}

// The account's listing (its position gone, or reduced by a part close), the close result and the
// close's answer come in any order: a close that succeeds ends with its own price, told once, as a
// part close with what is left wherever the position is still listed, whatever was asked.
TEST_F(ClosePositionTest, ASuccessfulCloseTellsItsPriceWhicheverNewsComesFirst) {
    struct TCase {
        const char* Name;
        bool Part;
        const char* Order; // A: the answer, L: the account's listing, R: the close result
        double Left = 0;   // what the listing keeps of the position (0: it goes)
    };
    const TCase Cases[] = {
        {"full, listed first, result before the answer", false, "LRA"},
        {"full, listed first, answer before the result", false, "LAR"},
        {"full, answered, listed, then the result", false, "ALR"},
        {"full, result first", false, "RLA"},
        {"part, listed first", true, "LAR", 1.0},
        {"part, result first, listed last", true, "RAL", 1.0},
        {"full carried out in part, result first", false, "RAL", 0.75},
        {"full carried out in part, listed first", false, "LRA", 0.75},
        {"part carried out in less, result first", true, "ARL", 1.25},
    };
    int ID = 80;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Main.Calls.clear();
        AddPosition(++ID, 1.5);
        TClosePositionFrm* W = Open(ID);
        ASSERT_NE(W, nullptr);
        if (C.Part) {
            QTest::mouseClick(W->PartCloseRb, Qt::LeftButton);
            TypeVolume(W, QStringLiteral("0.5"));
        }
        const qsizetype Sent = Codes().size();
        QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
        ASSERT_EQ(Codes().size(), Sent + 1);
        const TCallbackedMessage& Close = *Last();
        for (const char* Step = C.Order; *Step; ++Step) {
            if (*Step == 'A')
                Main.Answer(Close, rrSuccess);
            else if (*Step == 'L')
                Main.Push(16, PositionsHeader(cAccount) +
                                  (C.Left > 0 ? PositionRecord(ID, C.Left) : QVariantList()));
            else
                Main.Push(78, {ID, 1.2});
            Settle();
            // Until its result and the listing after it are in, the window waits as it stands.
            if (std::strchr(Step + 1, 'R') || std::strchr(Step + 1, 'L')) {
                ASSERT_FALSE(ClosePositionFrm.isNull()) << *Step;
                EXPECT_EQ(W->ClosePositionBtn->text(), cMOFExecution.toUpper()) << *Step;
                EXPECT_TRUE(Main.CallsOf(QStringLiteral("Notice")).isEmpty()) << *Step;
            }
        }
        EXPECT_TRUE(ClosePositionFrm.isNull());
        EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TClosePositionFrm));
        QString Told = QString(C.Left > 0 ? cMCPartClosePositionMessage : cMCFullClosePositionMessage)
                           .replace(QStringLiteral("%s"), QStringLiteral("1.20000"));
        if (C.Left > 0)
            Told +=
                QStringLiteral(". ") + cMCPRemain + QStringLiteral(": ") + QString::number(C.Left, 'f', 2);
        EXPECT_EQ(Main.CallsOf(QStringLiteral("Notice")), QStringList{QStringLiteral("Notice 3000: ") + Told});
        EXPECT_EQ(Codes().size(), Sent + 1);
    }
}

// Its position listed gone while the close waits, and no close result for it: told not found when
// the close is refused; by the bound the position went by this close, told as closed (without a
// price, and with the word that the answer was lost where its success never came). Either way the
// window goes.
TEST_F(ClosePositionTest, APositionGoneWithoutItsCloseResultIsNotFoundOnlyWhenRefused) {
    const QString NotFound = QStringLiteral("Notice 3000: ") + cMCPPositionNotFound;
    struct TCase {
        const char* Name;
        bool Answered;
        TRequestResult Result;
        bool NotFound;
    };
    const TCase Cases[] = {
        {"refused", true, rrOperationForbidden, true},
        {"no answer by the bound", false, rrSuccess, false},
        {"succeeded, no result by the bound", true, rrSuccess, false},
    };
    int ID = 90;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Main.Calls.clear();
        AddPosition(++ID, 1.5);
        TClosePositionFrm* W = Open(ID);
        ASSERT_NE(W, nullptr);
        TRequestWait::Of(W)->SetTimeoutMs(300);
        QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
        const TCallbackedMessage& Close = *Last();
        Main.Push(16, PositionsHeader(cAccount));
        Settle();
        ASSERT_FALSE(ClosePositionFrm.isNull());
        EXPECT_TRUE(Main.CallsOf(QStringLiteral("Notice")).isEmpty());
        if (C.Answered)
            Main.Answer(Close, C.Result);
        const QString Gone = QString(NotFound).replace(QStringLiteral("%s"), QStringLiteral("#%1").arg(ID));
        EXPECT_TRUE(SettleUntil([&] { return ClosePositionFrm.isNull(); }, 10000));
        EXPECT_EQ(Main.Called(Gone), C.NotFound) << Main.Calls.join(QLatin1Char('|')).toStdString();
        if (!C.NotFound) {
            const QString Closed =
                C.Answered ? QString(cMCFullClosePositionDone) : WithAnswerLost(cMCFullClosePositionDone);
            EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + Closed))
                << Main.Calls.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(
                Main.Called(QStringLiteral("Notice 15000: ") + TradeWaitNotice(cNoAnswerFromServer, true)));
        }
        EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TClosePositionFrm));
    }
}
