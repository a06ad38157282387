// The "Additional parameters" texts of positions, orders and options, their submenus and the take
// profit and stop loss read back out of a text.

#include "Combos_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/KelmFunctions_AdditionalParams.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Structure;

namespace {

// Folds the parameters into one mask with a bit for each, the form in which the text and menu
// functions take a choice. The order or repetition of the arguments makes no difference, because
// OR sets a bit once.
constexpr std::uint16_t Bits(std::initializer_list<TAdditionalParameter> Parameters) {
    std::uint16_t Set = 0;
    for (TAdditionalParameter P : Parameters)
        Set |= ApBit(P);
    return Set;
}

// One account of a lots or a money group with one position on a 5-digit symbol.
struct TParamsModel {
    TData Data;
    TGroup* Group = nullptr;
    TSymbol* Symbol = nullptr;
    TPosition* Position = nullptr;
    TPendingOrder* Order = nullptr;
    // TradingInMoney is a constructor argument because the group's mode decides whether a
    // position's text can show margin or volume. The mode is set before the trader and its
    // position are linked to the group.
    explicit TParamsModel(bool TradingInMoney) {
        Group = new TGroup(1);
        Group->Name = QStringLiteral("Live");
        Group->TradingInMoney = TradingInMoney;
        Data.Groups()->Add(Group);
        Symbol = new TSymbol;
        Symbol->SetSymbolName(QStringLiteral("EURUSD"));
        Data.Symbols()->Add(Symbol);
        Symbol->SetDigits(5);
        // With the position's volume of 0.25 this gives 0.25 * 100000 = 25000.00, the amount that
        // the money account's text shows in the symbol's asset.
        Symbol->SetContractSize(100000);
        Symbol->Asset = QStringLiteral("EUR");
        TTrader* T = Data.MainFilter()->AddTrader(7);
        T->Group = Group;
        Position = new TPosition(11);
        Position->Client = T;
        Position->Symbol = Symbol;
        Position->Volume = 0.25;
        Position->Margin = 270.5;
        Position->TP = 1.1;
        Position->SL = 1.05;
        Position->Swap = -1.5;
        Position->Commission = -0.75;
        // -1 stands for no trailing stop. A positive value such as 20 puts "TS: " in front of the
        // stop loss price.
        Position->TrailingStop = -1;
        T->Positions->IsPositionAdded(Position);
        Order = new TPendingOrder(12);
        Order->Client = T;
        Order->Symbol = Symbol;
        Order->TrailingStop = -1;
        T->EditPendingOrders().IsPendingOrderAdded(Order);
    }
};

} // namespace

// Texts are compared exactly, so the space after a stop loss or swap that ends the text counts,
// while a closing commission has none. The lots account asks for volume as well and gets margin
// only; the money account gets volume only, and margin asked alone leaves its text empty.
TEST(AdditionalParamsTest, PositionTextHasThePartsChosenInOrder) {
    struct TCase {
        const char* Name;
        bool Money;
        std::uint16_t Flags;
        double TP;
        int TrailingStop;
        const char* Text;
    };
    const TCase Cases[] = {
        {"all parts of a lots account", false,
         Bits({apMargin, apVolume, apTakeProfit, apStopLoss, apSwap, apCommission}), 1.1, -1,
         "Margin: 270.50 / Take Profit: 1.10000 / Stop Loss: 1.05000 / Swap: -1.50 / Commission: -0.75"},
        {"no take profit: the next part has no separator before it", false, Bits({apTakeProfit, apStopLoss}),
         0, -1, "Stop Loss: 1.05000 "},
        {"a trailing stop marks the stop loss", false, Bits({apStopLoss}), 1.1, 20,
         "Stop Loss: TS: 1.05000 "},
        {"money account: volume in the asset", true, Bits({apMargin, apVolume, apSwap}), 1.1, -1,
         "Volume: 25000.00 EUR / Swap: -1.50 "},
        {"money account with margin asked and volume not: neither", true, Bits({apMargin}), 1.1, -1, ""},
    };
    for (const TCase& C : Cases) {
        TParamsModel M(C.Money);
        // A take profit of 0 means that none is set, so its part is dropped even when its flag is
        // on.
        M.Position->TP = C.TP;
        M.Position->TrailingStop = C.TrailingStop;
        EXPECT_EQ(PositionAdditionalParamsText(*M.Position, C.Flags), QString::fromUtf8(C.Text)) << C.Name;
    }
}

// Money to the cent and prices to the symbol's digits whatever their size.
TEST(AdditionalParamsTest, LargeAmountsAndPricesKeepEveryDigit) {
    struct TCase {
        double Swap, Commission, TP;
        const char* Text;
    };
    // The values have up to 13 significant digits, so a number format limited to six would turn
    // 123456789.99 into 1.23457e+08. No thousands separators are expected either. A commission of
    // 0 is still written, as 0.00, unlike a take profit of 0, which is left out.
    const TCase Cases[] = {
        {999.99, -1000, 1.1, "Take Profit: 1.10000 / Swap: 999.99 / Commission: -1000.00"},
        {123456789.99, -10000000000.01, 12345678.12345,
         "Take Profit: 12345678.12345 / Swap: 123456789.99 / Commission: -10000000000.01"},
        {10000000000.01, 0, 99999999.99999,
         "Take Profit: 99999999.99999 / Swap: 10000000000.01 / Commission: 0.00"},
    };
    for (const TCase& C : Cases) {
        TParamsModel M(false);
        M.Position->Swap = C.Swap;
        M.Position->Commission = C.Commission;
        M.Position->TP = C.TP;
        EXPECT_EQ(PositionAdditionalParamsText(*M.Position, Bits({apTakeProfit, apSwap, apCommission})),
                  QString::fromUtf8(C.Text))
            << C.Text;
    }
}

TEST(AdditionalParamsTest, PendingOrderTextShowsTakeProfitAndStopLossOnly) {
    TParamsModel M(false);
    TPendingOrder& O = *M.Order;
    // Bits 0 to 9 are all set, so the two parts that appear are limited by the order text itself
    // and not by the choice of flags.
    const std::uint16_t All = 0x3FF;
    O.TP = 1.2;
    O.SL = 1.1;
    EXPECT_EQ(PendingOrderAdditionalParamsText(O, All),
              QStringLiteral("Take Profit: 1.20000 / Stop Loss: 1.10000"));
    O.TrailingStop = 15;
    EXPECT_EQ(PendingOrderAdditionalParamsText(O, All),
              QStringLiteral("Take Profit: 1.20000 / Stop Loss: TS: 1.10000"));
    O.TP = 0;
    EXPECT_EQ(PendingOrderAdditionalParamsText(O, All), QStringLiteral("Stop Loss: TS: 1.10000"));
    // The only part asked for has no value, so nothing is left to write. QString equality treats
    // null and empty strings alike, so either result passes.
    EXPECT_EQ(PendingOrderAdditionalParamsText(O, Bits({apTakeProfit})), QString());
}

TEST(AdditionalParamsTest, OptionTextsShowBordersIntervalPayoutAndExpiry) {
    TOptionDeal Touch;
    Touch.OptionType = otOneTouch;
    Touch.OpenPrice = 1.2;
    Touch.TopBorderPrice = 1.2015;
    // The deal text is given no symbol, so prices appear without padding to a number of digits.
    // The interval is the distance from the open price to the border: 1.2015 - 1.2 = 0.0015.
    EXPECT_EQ(OptionDealAdditionalParamsText(Touch, 7),
              QStringLiteral("Top border: 1.2015 / Interval: 0.0015 "));
    // The copy keeps the top border of 1.2015, yet the flags 6 leave out bit 0 and with it the top
    // border. The interval then comes from the other side: 1.2 - 1.1985 = 0.0015.
    TOptionDeal Range = Touch;
    Range.OptionType = otRange;
    Range.BottomBorderPrice = 1.1985;
    EXPECT_EQ(OptionDealAdditionalParamsText(Range, 6),
              QStringLiteral("Bottom border: 1.1985 / Interval: 0.0015 "));

    TParamsModel M(false);
    TOptionPosition P;
    P.OptionType = otRange;
    P.OpenPrice = 1.2;
    P.Interval = 150; // points of the 5-digit symbol
    P.InvestmentSum = 100;
    // The whole part is the day, 15.03.2023, and the fraction .5 is half of it, 12:00.
    P.ExpiryDate = 45000.5;
    const std::uint16_t Borders = Bits({apMargin, apTopBorder, apBottomBorder, apOptionExpiration});
    // A position has no stored border prices here; they are worked out from the interval. 150
    // points of 0.00001 are 0.0015, which gives 1.2 + 0.0015 = 1.20150 and 1.2 - 0.0015 = 1.19850.
    // The first of the two bools asks for the expiry time, the second for the time left, and the
    // margin flag writes the invested sum.
    EXPECT_EQ(
        OptionPositionAdditionalParamsText(P, {true, false}, Borders, M.Symbol, 45000),
        QStringLiteral("Margin: 100 / Top border: 1.20150 / Bottom border: 1.19850 / Exp: 15.03.2023 12:00"));
    // The time left counts from the server time; a border at or below zero is written as 0.
    P.OptionType = otOneTouch;
    P.Direction = odBottom;
    P.OpenPrice = 0.001;
    // A one-touch option towards the bottom has just the lower border, although both are asked
    // for. It would be 0.001 - 0.0015 = -0.0005, hence the 0. The time left is 45000.5 - 45000.25
    // = 0.25 of a day, or 6 hours.
    EXPECT_EQ(OptionPositionAdditionalParamsText(P, {false, true}, Borders, M.Symbol, 45000.25),
              QStringLiteral("Margin: 100 / Bottom border: 0 / Rem: 0 ") + cOPDay +
                  QStringLiteral(" 06:00:00"));
    // The server time is half a day past the expiry; the time left stops at zero instead of
    // turning negative.
    EXPECT_EQ(
        OptionPositionAdditionalParamsText(P, {false, true}, Bits({apOptionExpiration}), M.Symbol, 45001),
        QStringLiteral("Rem: 0 ") + cOPDay + QStringLiteral(" 00:00:00"));
    // With both bools off, the expiry flag alone writes nothing.
    EXPECT_EQ(
        OptionPositionAdditionalParamsText(P, {false, false}, Bits({apOptionExpiration}), M.Symbol, 45000),
        QString());
}

TEST(AdditionalParamsTest, MenuItemsToggleByTheirIndexWhateverTheirCaption) {
    EnsureApplication();
    QMenu Menu;
    QList<QAction*> Clicked;
    BuildAdditionalParamsMenu(&Menu, false, false, [&](QAction* A) { Clicked << A; });
    // Without options the borders, payout and expiry are left out; a lots account sees no volume.
    ASSERT_EQ(Menu.actions().size(), 6);
    // Items are looked up by the value of their parameter. One that does not suit the account is
    // hidden and not removed, because removing it would shift the positions of those after it;
    // hidden items therefore count among the six.
    EXPECT_TRUE(Menu.actions()[apMargin]->isVisible());
    EXPECT_FALSE(Menu.actions()[apVolume]->isVisible());

    std::uint16_t Set = Bits({apTakeProfit});
    // Takes the ticks from the mask, so the menu has to be built first.
    CheckAdditionalParamsMenu(&Menu, Set);
    QAction* Swap = Menu.actions()[apSwap];
    EXPECT_FALSE(Swap->isChecked());
    // A translated caption with an accelerator still names the swap.
    Swap->setText(QStringLiteral("&Intercambio"));
    Swap->trigger();
    ASSERT_EQ(Clicked.size(), 1);
    // QAction::trigger flips the tick of a checkable item before its handlers run. The item is
    // unticked again here, which leaves it to ToggleAdditionalParam to change the tick and the bit
    // together; otherwise the two flips would cancel out.
    EXPECT_FALSE(Swap->isChecked()) << "the click hands over the tick as it stood";
    EXPECT_TRUE(ToggleAdditionalParam(Swap, Set));
    EXPECT_EQ(Set, Bits({apTakeProfit, apSwap}));
    EXPECT_TRUE(Swap->isChecked());
    // A second toggle clears just the swap bit and leaves take profit as it was.
    EXPECT_TRUE(ToggleAdditionalParam(Swap, Set));
    EXPECT_EQ(Set, Bits({apTakeProfit}));

    // An item that names no parameter toggles nothing, whatever its caption says.
    QAction Stranger(cWCTTradePositionsFormTP);
    Stranger.setCheckable(true);
    EXPECT_FALSE(ToggleAdditionalParam(&Stranger, Set));
    EXPECT_EQ(Set, Bits({apTakeProfit}));

    QMenu Money;
    BuildAdditionalParamsMenu(&Money, true, true, {});
    ASSERT_EQ(Money.actions().size(), cAdditionalParamCount);
    EXPECT_FALSE(Money.actions()[apMargin]->isVisible());
    EXPECT_TRUE(Money.actions()[apVolume]->isVisible());

    QMenu Desk;
    BuildRiskDeskParamsMenu(&Desk, {});
    // Bits 0 and 2 are set, so item 2 starts ticked. Toggling it clears 0b100 and leaves 0b001.
    std::uint8_t DeskSet = 0b101;
    CheckRiskDeskParamsMenu(&Desk, DeskSet);
    EXPECT_TRUE(Desk.actions()[2]->isChecked());
    EXPECT_TRUE(ToggleRiskDeskParam(Desk.actions()[2], DeskSet));
    EXPECT_EQ(DeskSet, 0b001);
}

TEST(AdditionalParamsTest, CaptionsAndIndexesMatch) {
    for (int I = 0; I < cAdditionalParamCount; ++I)
        EXPECT_EQ(AdditionalParamIndex(AdditionalParamName(I)), I);
    // An unknown caption gives 0, which is also the index of the first parameter, so the result
    // alone does not tell the two apart. In the other direction an index past the end gives an
    // empty name.
    EXPECT_EQ(AdditionalParamIndex(QStringLiteral("no such")), 0);
    EXPECT_EQ(AdditionalParamName(10), QString());
    EXPECT_EQ(RiskDeskParamIndex(cOPSInterval), 2);
    EXPECT_EQ(RiskDeskParamName(3), QString());
}

TEST(AdditionalParamsTest, TakeProfitAndStopLossAreReadBack) {
    QStringList Logged;
    // The sink collects log texts for the whole test, so that the silent cases can be told from
    // the one that reports an error.
    SetLogSink([&](const QString& Text, const QString&, int, int) { Logged << Text; });
    struct TCase {
        const char* Text;
        double TakeProfit, StopLoss;
    };
    // The "TS: " mark is skipped when the stop loss is read. A missing prefix and a prefix with
    // nothing after it both give 0, and neither is logged.
    const TCase Cases[] = {
        {"Margin: 1.00 / Take Profit: 1.10000 / Stop Loss: 1.05000 / Swap: 0.00 ", 1.1, 1.05},
        {"Stop Loss: TS: 1.04000 ", 0, 1.04},
        {"Swap: 0.00 ", 0, 0},
        {"Take Profit: ", 0, 0},
    };
    for (const TCase& C : Cases) {
        EXPECT_DOUBLE_EQ(ExtractTakeProfit(QString::fromUtf8(C.Text)), C.TakeProfit) << C.Text;
        EXPECT_DOUBLE_EQ(ExtractStopLoss(QString::fromUtf8(C.Text)), C.StopLoss) << C.Text;
    }
    EXPECT_TRUE(Logged.isEmpty()) << Logged.join(QLatin1Char('\n')).toStdString();
    // A value that is no number gives 0 and says so.
    EXPECT_DOUBLE_EQ(ExtractTakeProfit(QStringLiteral("Take Profit: abc ")), 0);
    ASSERT_EQ(Logged.size(), 1);
    EXPECT_TRUE(Logged[0].startsWith(QStringLiteral("Error in ExtractValueAfterPrefix: ")));
    // The sink holds a reference to the local list, so it is replaced before that list goes out of
    // scope.
    SetLogSink({});
}
