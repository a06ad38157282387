// The new pending order window: the open price it proposes per kind, the stop-level rules that keep
// "Place" disabled, the volume in the account's step, the one request it sends, and how its own
// account's refusal or new order ends the wait while other accounts' answers and orders do not.

#include "trading/dialogs/TradingDialogs_fixture.h"
#include "windows/RequestWait.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "NetworkLayer/messages/MessageValues.h"
#include "connections/UserProfile.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windows/NewPendingOrder.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

using namespace Structure;

namespace {

// Qt holds back deleteLater() deletions when processEvents() runs without an event loop, so those
// events are sent by hand first. Without that, a window that has closed itself would still exist
// and the isNull() checks on the global form pointer would fail. A deletion requested during
// processEvents() waits for the next call.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// One record of message 18 (an account's pending orders).
QVariantList OrderRecord(int ID, int Kind, const QString& Symbol, double Volume, double Price) {
    // The five arguments land at positions 0 to 3 and 5 of an eleven-value record; the rest are
    // fixed filler. A push puts the two values {account, 0} in front and appends whole records, so
    // a listing of two orders carries 2 + 11 + 11 = 24 values.
    return {ID, Kind, Symbol, Volume, QString(), Price, 45000.0, 0.0, 0.0, QString(), 0.0};
}

// Tests work on one window at a time, reached through the pointer that Open returns and through
// the global NewPendingOrderForm. A test that does not let the window end itself finishes with
// Close, so that the next Open starts without an old form or lock.
class NewPendingOrderTest : public TradingDialogsTest {
protected:
    // A null from ShowNewPendingOrderForm is passed on instead of being shown, so a test can
    // assert on it.
    TNewPendingOrderForm* Open(const QString& Symbol = QStringLiteral("EURUSD")) {
        TNewPendingOrderForm* W = ShowNewPendingOrderForm(&Main.Owner, Main, Host(), cAccount, Symbol);
        if (W)
            W->show();
        return W;
    }
    // W is deleted by the time this returns and must not be used afterwards. The wait has to end
    // before close(), because a window with an outstanding request refuses to close. The assertion
    // leaves only this helper on failure; the calling test goes on.
    void Close(TNewPendingOrderForm* W) {
        // The test ends the window's wait as a lost link would.
        if (TRequestWait* Wait = TRequestWait::Of(W))
            Wait->Cancel();
        Main.Registry.UnlockAll();
        W->close();
        Settle();
        ASSERT_TRUE(NewPendingOrderForm.isNull());
    }
};

} // namespace

TEST_F(NewPendingOrderTest, ProposesAPriceThreeStopLevelsFromTheMarketOnEveryTab) {
    // Bid 1.20000, ask 1.20020, stop level 10 points: 30 points from the market.
    TNewPendingOrderForm* W = Open();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->windowTitle(), QStringLiteral("New pending order - %1").arg(cAccount));
    EXPECT_EQ(W->StopLevelMultiplier(), 3);
    EXPECT_EQ(W->VolumeCmb->currentText(),
              QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("00"));
    struct TCase {
        int Tab;
        std::uint8_t Kind, Side;
        double Price;
        const char* Picture;
    };
    // The distance is 3 x 10 = 30 points, or 0.00030. Buy kinds (side 105) count from the ask:
    // 1.20020 - 0.00030 = 1.19990 for the limit and 1.20020 + 0.00030 = 1.20050 for the stop. Sell
    // kinds (side 104) count from the bid: 1.20030 for the limit and 1.19970 for the stop.
    const TCase Cases[] = {{0, 100, 105, 1.19990, "buy-limit"},
                           {1, 101, 104, 1.20030, "sell-limit"},
                           {2, 102, 105, 1.20050, "buy-stop"},
                           {3, 103, 104, 1.19970, "sell-stop"}};
    for (const TCase& C : Cases) {
        W->TypeTab->setCurrentIndex(C.Tab);
        EXPECT_EQ(W->TypeOrder(), C.Kind);
        EXPECT_EQ(W->OrderOperation(), C.Side);
        EXPECT_NEAR(W->OpenPriceSEdt->value(), C.Price, 1e-9) << C.Picture;
        EXPECT_TRUE(W->SetButton->isEnabled()) << C.Picture;
        SavePicture(W, QStringLiteral("pending-order-") + QLatin1String(C.Picture));
    }
    // The order price sits on its side of the market in the picture.
    W->TypeTab->setCurrentIndex(0);
    // Widget y grows downwards, so a smaller y means the label stands higher in the picture.
    EXPECT_LT(W->LblbuylimR->y(), W->LblbuylimO->y());
    W->TypeTab->setCurrentIndex(3);
    EXPECT_LT(W->LblSellLimR->y(), W->LblSellLimO->y());
    // Changing the tab must also hide the labels of the kind left behind, or two pictures would
    // overlap.
    EXPECT_FALSE(W->LblbuylimR->isVisible());
    Close(W);

    // Without a stop level the proposal is three points away, and no distance is asked.
    Euro->StopLevel = 0;
    W = Open();
    // The window opens on buy limit, so the proposal counts from the ask: 1.20020 - 0.00003 =
    // 1.20017. The price set next is a single point below the ask and is still accepted, which
    // shows that the three points are only a proposal and not a limit.
    EXPECT_NEAR(W->OpenPriceSEdt->value(), 1.20017, 1e-9);
    W->OpenPriceSEdt->setValue(1.20019);
    EXPECT_TRUE(W->SetButton->isEnabled());
    Close(W);
}

// The three stop modes read "No", "By pips" and "By price", each box whole beside the one before it
// and inside the window.
TEST_F(NewPendingOrderTest, TheStopModesReadNoByPipsAndByPriceWhole) {
    TNewPendingOrderForm* W = Open();
    ASSERT_NE(W, nullptr);
    Settle();
    const std::pair<QCheckBox*, const char*> Modes[] = {
        {W->AdvChckBxNo, "No"}, {W->AdvChckBxPips, "By pips"}, {W->AdvChckBxPrice, "By price"}};
    // Positions are mapped to the window because x() is relative to a widget's own parent, and the
    // label and boxes need not share one.
    auto InWindow = [W](QWidget* Part) { return QRect(Part->mapTo(W, QPoint(0, 0)), Part->size()); };
    // Right is the last pixel column taken so far, starting with the label and moving on to each
    // box in turn. QRect::right() is left + width - 1, so a box that directly touches its
    // neighbour still passes the strict comparison, while one shared column fails.
    int Right = InWindow(W->ConfinesLbl).right();
    for (const auto& [Box, Text] : Modes) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(Box->text(), QLatin1String(Text));
        EXPECT_GE(Box->width(), Box->sizeHint().width()) << "the caption is cut";
        EXPECT_GT(InWindow(Box).left(), Right) << "over the box or label before it";
        EXPECT_TRUE(W->rect().contains(InWindow(Box)));
        Right = InWindow(Box).right();
    }
    SavePicture(W, QStringLiteral("pending-order-stop-modes"));
    Close(W);
}

// The manager's stop-level multiplier ("LevelStop" + 1) holds in lots and in money mode alike, for
// the proposed price and the default stops.
TEST_F(NewPendingOrderTest, TheManagersStopLevelMultiplierHoldsInEveryMode) {
    TUserProfileState State;
    State.CommonSettings = std::make_unique<TOptionsSection>();
    State.CommonSettings->AddOption(QStringLiteral("LevelStop"), 4);
    // Main keeps a plain pointer to this local object, so it is set back to null at the end,
    // before State goes out of scope. It must be in place before Open for the window to see the
    // option.
    Main.State = &State;
    for (const bool InMoney : {false, true}) {
        SCOPED_TRACE(InMoney ? "money" : "lots");
        Group->TradingInMoney = InMoney;
        TNewPendingOrderForm* W = Open();
        ASSERT_NE(W, nullptr);
        EXPECT_EQ(W->StopLevelMultiplier(), 5);
        W->TypeTab->setCurrentIndex(3);
        // Sell stop: five stop levels (50 points) below the bid.
        EXPECT_NEAR(W->OpenPriceSEdt->value(), 1.19950, 1e-9);
        // The default take profit comes from the same product as the price, 5 x 10 = 50 points;
        // without the manager's option it is 30.
        QTest::mouseClick(W->AdvChckBxPips, Qt::LeftButton);
        EXPECT_EQ(W->TakeProfitByPipsSEdt->value(), 50);
        Close(W);
    }
    Main.State = nullptr;
}

TEST_F(NewPendingOrderTest, PlaceStaysDisabledWhileThePriceOrAStopBreaksTheStopLevel) {
    TNewPendingOrderForm* W = Open();
    struct TCase {
        int Tab;
        double Price;
        bool Enabled;
    };
    // With d at 10 points, a buy limit must lie below 1.20020 - 0.00010 = 1.20010, a sell limit
    // above 1.20000 + 0.00010 = 1.20010, a buy stop above 1.20030 and a sell stop below 1.19990.
    // The rows take the bound itself, which is refused, and the next point beyond it, which is
    // accepted. The last row shows that a price of zero is refused too.
    const TCase Prices[] = {
        {0, 1.20010, false}, // buy limit exactly at ask - d
        {0, 1.20009, true},  {1, 1.20010, false}, {1, 1.20011, true}, {2, 1.20030, false},
        {2, 1.20031, true},  {3, 1.19990, false}, {3, 1.19989, true}, {0, 0, false},
    };
    for (const TCase& C : Prices) {
        // The tab goes first: changing it puts a fresh proposal into the price field, which would
        // overwrite a price set earlier.
        W->TypeTab->setCurrentIndex(C.Tab);
        W->OpenPriceSEdt->setValue(C.Price);
        EXPECT_EQ(W->SetButton->isEnabled(), C.Enabled) << C.Tab << " " << C.Price;
    }

    // Stops by price on a buy limit at 1.19900: strictly farther than 10 points.
    W->TypeTab->setCurrentIndex(0);
    W->OpenPriceSEdt->setValue(1.19900);
    QTest::mouseClick(W->AdvChckBxPrice, Qt::LeftButton);
    ASSERT_EQ(W->RestrictionState(), rsPrice);
    struct TStops {
        double TakeProfit, StopLoss;
        bool Enabled;
    };
    // Around the order price of 1.19900 the take profit must be above 1.19910 and the stop loss
    // below 1.19890. Zero means no stop. The take profit of 1.19800 is far enough away but on the
    // losing side of a buy, so it is refused as well.
    const TStops ByPrice[] = {{1.19910, 0, false}, {1.19911, 0, true},  {0, 1.19890, false},
                              {0, 1.19889, true},  {1.19800, 0, false}, {0, 0, true}};
    for (const TStops& C : ByPrice) {
        // Both fields are written in each row, zeros included, so that a stop from the row before
        // cannot decide the result.
        W->TakeProfitByPriceSEdt->setValue(C.TakeProfit);
        W->StopLossByPriceSEdt->setValue(C.StopLoss);
        EXPECT_EQ(W->SetButton->isEnabled(), C.Enabled) << C.TakeProfit << " " << C.StopLoss;
    }
    SavePicture(W, QStringLiteral("pending-order-stops-by-price"));

    // Stops in points: 0 is no stop, the stop level itself is refused.
    QTest::mouseClick(W->AdvChckBxPips, Qt::LeftButton);
    ASSERT_EQ(W->RestrictionState(), rsPips);
    // Choosing points fills in a default take profit of three stop levels, 3 x 10 = 30. Tests that
    // need another value must therefore set it after the mode.
    EXPECT_EQ(W->TakeProfitByPipsSEdt->value(), 30);
    const TStops ByPips[] = {{10, 0, false}, {11, 0, true}, {0, 10, false}, {0, 11, true}, {0, 0, true}};
    for (const TStops& C : ByPips) {
        W->TakeProfitByPipsSEdt->setValue(int(C.TakeProfit));
        W->StopLossByPipsSEdt->setValue(int(C.StopLoss));
        EXPECT_EQ(W->SetButton->isEnabled(), C.Enabled) << C.TakeProfit << " " << C.StopLoss;
    }
    SavePicture(W, QStringLiteral("pending-order-stops-by-pips"));
    // A stop loss that would lie below zero is refused, not dropped.
    W->OpenPriceSEdt->setValue(0.00050);
    W->StopLossByPipsSEdt->setValue(100);
    EXPECT_FALSE(W->SetButton->isEnabled());
    // The handler is called directly because a click on a disabled button does nothing. This
    // proves that the handler checks the input itself and does not rely on the button's state.
    W->SetButtonClick();
    EXPECT_TRUE(Codes().isEmpty());

    // "No" clears the stops and makes them read-only.
    QTest::mouseClick(W->AdvChckBxNo, Qt::LeftButton);
    EXPECT_EQ(W->RestrictionState(), rsNoRestriction);
    EXPECT_TRUE(W->StopLossByPipsSEdt->isReadOnly());
    EXPECT_EQ(W->StopLossByPipsSEdt->value(), 0);
    Close(W);
}

TEST_F(NewPendingOrderTest, ChangingTheSymbolResetsTheStopsAndTheProposal) {
    // Three decimals make a point 0.001, so three stop levels of 20 points are 0.060. The buy
    // limit is then proposed at 150.020 - 0.060 = 149.960.
    AddSymbol(QStringLiteral("USDJPY"), 150.0, 150.02, 3, 20);
    TNewPendingOrderForm* W = Open();
    QTest::mouseClick(W->AdvChckBxPrice, Qt::LeftButton);
    // A price entered for EURUSD means nothing next to a quote of 150, so it has to be gone after
    // the change of symbol.
    W->TakeProfitByPriceSEdt->setValue(1.3);
    W->SymbolCmb->setCurrentIndex(W->SymbolCmb->findText(QStringLiteral("USDJPY")));
    EXPECT_EQ(W->SymbolName(), QStringLiteral("USDJPY"));
    EXPECT_EQ(W->TakeProfitByPriceSEdt->value(), 0);
    EXPECT_EQ(W->OpenPriceSEdt->decimals(), 3);
    EXPECT_NEAR(W->OpenPriceSEdt->value(), 150.02 - 0.060, 1e-9);
    EXPECT_EQ(W->Lblfullnamequotes->text(), QStringLiteral("USDJPY description"));
    Close(W);
}

TEST_F(NewPendingOrderTest, ItsListsOpenWithEnoughRowsToRead) {
    // These seven, together with the fixture's EURUSD, give the symbol list at least eight rows,
    // enough for the row counts asked below.
    for (const char* Name : {"AUDUSD", "USDCHF", "NZDUSD", "USDCAD", "EURJPY", "EURGBP", "XAUUSD"})
        AddSymbol(QLatin1String(Name), 1.1, 1.1002, 5, 10);
    TNewPendingOrderForm* W = Open();
    // The volume list is filled as it opens.
    for (QComboBox* Combo : {W->SymbolCmb, W->VolumeCmb}) {
        Combo->showPopup();
        const QAbstractItemView* List = Combo->view();
        ASSERT_TRUE(List->isVisible()) << Combo->objectName().toStdString();
        const int Rows = List->model()->rowCount();
        // Whole counts the rows that lie entirely inside the viewport; a row cut at the top or
        // bottom edge, or one without height, does not count.
        int Whole = 0;
        for (int R = 0; R < Rows; ++R) {
            const QRect Row = List->visualRect(List->model()->index(R, 0));
            if (Row.height() > 0 && Row.top() >= 0 && Row.bottom() < List->viewport()->height())
                ++Whole;
        }
        EXPECT_GE(Rows, 6) << Combo->objectName().toStdString();
        // The lower bound follows Rows because the check before it does not stop the test: a list
        // that is too short is reported once as short, not again as cut off.
        EXPECT_GE(Whole, std::min(5, Rows)) << Combo->objectName().toStdString();
        // The open list lives in a popup window of its own, so the picture is taken of that window
        // and not of W.
        SavePicture(List->window(), QStringLiteral("pending-order-list-") + Combo->objectName());
        Combo->hidePopup();
    }
    Close(W);
}

TEST_F(NewPendingOrderTest, EachKindsTabAndPictureShowItsKind) {
    TNewPendingOrderForm* W = Open();
    for (int Tab = 0; Tab < 4; ++Tab) {
        W->TypeTab->setCurrentIndex(Tab);
        EXPECT_FALSE(W->TypeTab->tabIcon(Tab).isNull()) << Tab;
        // The picture's "kind" property holds the tab index, 0 to 3, not the order kind of 100 to
        // 103 that TypeOrder returns.
        EXPECT_EQ(W->PicturePnl->property("kind").toInt(), Tab);
        // The tab's caption and picture fit on it.
        const QRect Room = W->TypeTab->tabRect(Tab);
        // Icon and text widths are added without the style's padding, so this is the least room
        // the tab needs.
        EXPECT_LE(W->TypeTab->iconSize().width() +
                      W->TypeTab->fontMetrics().horizontalAdvance(W->TypeTab->tabText(Tab)),
                  Room.width())
            << Tab;
        // A tab pushed out of the bar, as happens when the bar starts to scroll, would fail here.
        EXPECT_TRUE(W->TypeTab->rect().contains(Room)) << Tab;
        EXPECT_TRUE(W->rect().contains(W->TypeTab->geometry()));
        SavePicture(W, QStringLiteral("pending-order-kind-%1").arg(Tab));
    }
    Close(W);
}

TEST_F(NewPendingOrderTest, EachRefusalNamesItsFieldAndWhy) {
    // Bid 1.20000, ask 1.20020, stop level 10 points.
    TNewPendingOrderForm* W = Open();
    const QString Sep = QLocale().decimalPoint();
    QWidget* Inputs[] = {W->SymbolCmb,          W->VolumeCmb,
                         W->OpenPriceSEdt,      W->TakeProfitByPipsSEdt,
                         W->StopLossByPipsSEdt, W->TakeProfitByPriceSEdt,
                         W->StopLossByPriceSEdt};
    // A widget that never had the property set gives an invalid QVariant, which reads as false, so
    // unmarked inputs need no preparation.
    auto Marked = [](const QWidget* Input) { return Input->property("error").toBool(); };
    struct TCase {
        const char* Name;
        int Tab;
        double Price;
        TRestrictionState Stops;
        double TakeProfit, StopLoss; // prices or points by the mode
        QString Volume;
        QWidget* Field;
        QString Hint;
    };
    const QString Lot = QStringLiteral("1") + Sep + QStringLiteral("00");
    // The bound in a hint is the first refused value, printed without trailing zeros: 1.20020 -
    // 0.00010 = 1.20010 reads "1.2001". For the sell limit at 1.20100 the take profit must be
    // below 1.20100 - 0.00010 = 1.20090, so 1.20095 is too near. In points mode the hint gives the
    // stop level itself, 10.
    const TCase Cases[] = {
        {"price-inside", 0, 1.20010, rsNoRestriction, 0, 0, Lot, W->OpenPriceSEdt,
         QStringLiteral("Prices below 1.2001 are available")},
        {"price-stop-inside", 2, 1.20030, rsNoRestriction, 0, 0, Lot, W->OpenPriceSEdt,
         QStringLiteral("Prices above 1.2003 are available")},
        {"price-none", 3, 0, rsNoRestriction, 0, 0, Lot, W->OpenPriceSEdt, cMOFSpecifyPrice},
        {"volume-none", 0, 1.19900, rsNoRestriction, 0, 0, QStringLiteral("0") + Sep + QStringLiteral("00"),
         W->VolumeCmb, cMOFSpecifyVolume},
        {"take-profit-inside", 0, 1.19900, rsPrice, 1.19910, 0, Lot, W->TakeProfitByPriceSEdt,
         QStringLiteral("Values above 1.1991 are available")},
        {"stop-loss-inside", 0, 1.19900, rsPrice, 0, 1.19890, Lot, W->StopLossByPriceSEdt,
         QStringLiteral("Values below 1.1989 are available")},
        {"sell-take-profit-inside", 1, 1.20100, rsPrice, 1.20095, 0, Lot, W->TakeProfitByPriceSEdt,
         QStringLiteral("Values below 1.2009 are available")},
        {"take-profit-points-at-level", 0, 1.19900, rsPips, 10, 0, Lot, W->TakeProfitByPipsSEdt,
         QStringLiteral("Values above 10 are available")},
        {"stop-loss-points-at-level", 1, 1.20100, rsPips, 0, 10, Lot, W->StopLossByPipsSEdt,
         QStringLiteral("Values above 10 are available")},
        {"stop-loss-below-zero", 0, 0.00050, rsPips, 0, 100, Lot, W->StopLossByPipsSEdt, cMOFInvalidValue},
    };
    for (const TCase& C : Cases) {
        W->TypeTab->setCurrentIndex(C.Tab);
        W->VolumeCmb->setEditText(C.Volume);
        // The mode is set before the stop values because entering points mode writes its default
        // take profit over what is there.
        W->SetCheckBox(C.Stops);
        W->OpenPriceSEdt->setValue(C.Price);
        if (C.Stops == rsPips) {
            W->TakeProfitByPipsSEdt->setValue(int(C.TakeProfit));
            W->StopLossByPipsSEdt->setValue(int(C.StopLoss));
        } else if (C.Stops == rsPrice) {
            W->TakeProfitByPriceSEdt->setValue(C.TakeProfit);
            W->StopLossByPriceSEdt->setValue(C.StopLoss);
        }
        EXPECT_FALSE(W->SetButton->isEnabled()) << C.Name;
        EXPECT_EQ(C.Field->toolTip(), C.Hint) << C.Name;
        // Only the field at fault is marked.
        for (QWidget* Other : Inputs)
            EXPECT_EQ(Marked(Other), Other == C.Field) << C.Name << " " << Other->objectName().toStdString();
        SavePicture(W, QStringLiteral("pending-order-refused-") + QLatin1String(C.Name));
    }
    // Mended, every mark goes and "Place" comes back.
    W->SetCheckBox(rsNoRestriction);
    W->TypeTab->setCurrentIndex(0);
    W->OpenPriceSEdt->setValue(1.19900);
    EXPECT_TRUE(W->SetButton->isEnabled());
    for (QWidget* Input : Inputs) {
        EXPECT_FALSE(Marked(Input)) << Input->objectName().toStdString();
        EXPECT_TRUE(Input->toolTip().isEmpty()) << Input->objectName().toStdString();
    }
    Close(W);
}

TEST_F(NewPendingOrderTest, AnAmountOutsideItsRangeNamesWhy) {
    Group->TradingInMoney = true;
    TNewPendingOrderForm* W = Open();
    // The price is made valid first, so that from here on only the amount decides whether the
    // button is enabled.
    W->OpenPriceSEdt->setValue(1.19900);
    struct TCase {
        QString Amount;
        QString Hint;
    };
    // In money mode the volume box takes an amount. The upper bound is inclusive: 10000000 passes
    // and 10000001 is refused. An empty hint in a row stands for an accepted amount, and all three
    // checks below are derived from it.
    const TCase Cases[] = {
        {QString(), cMOFSpecifyAmount},
        {QStringLiteral("10000001"), cMOFAvailableAmount + QStringLiteral(" 10000000")},
        {QStringLiteral("10000000"), QString()},
        {QStringLiteral("1"), QString()},
    };
    for (const TCase& C : Cases) {
        W->VolumeCmb->setEditText(C.Amount);
        EXPECT_EQ(W->VolumeCmb->toolTip(), C.Hint) << C.Amount.toStdString();
        EXPECT_EQ(W->VolumeCmb->property("error").toBool(), !C.Hint.isEmpty()) << C.Amount.toStdString();
        EXPECT_EQ(W->SetButton->isEnabled(), C.Hint.isEmpty()) << C.Amount.toStdString();
    }
    Close(W);
}

TEST_F(NewPendingOrderTest, AVolumeOutsideTheAccountsStepIsRefused) {
    // With a step of 0.1 the volume 0.15 falls between two steps, while 0.20 is exactly two of
    // them.
    Group->PositionStep = ps0_1;
    TNewPendingOrderForm* W = Open();
    // The volume is typed as text, so it has to use the decimal separator of the locale the test
    // runs under.
    const QString Sep = QLocale().decimalPoint();
    W->VolumeCmb->setEditText(QStringLiteral("0") + Sep + QStringLiteral("15"));
    // The field says why as it is typed, through quotes too, and Place stays off: a press sends
    // nothing.
    W->RefreshOnQuote(QStringLiteral("EURUSD"));
    EXPECT_TRUE(W->VolumeCmb->property("error").toBool());
    EXPECT_EQ(W->VolumeCmb->toolTip(), cSMSInvalidVolume);
    EXPECT_FALSE(W->SetButton->isEnabled());
    SavePicture(W, QStringLiteral("pending-order-refused-volume-step"));
    W->SetButtonClick();
    EXPECT_TRUE(Codes().isEmpty());
    // A refused press must not leave the lock behind, since a locked window takes no further
    // input.
    EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TNewPendingOrderForm));
    W->VolumeCmb->setEditText(QStringLiteral("0") + Sep + QStringLiteral("20"));
    EXPECT_FALSE(W->VolumeCmb->property("error").toBool());
    EXPECT_TRUE(W->SetButton->isEnabled());
    W->SetButtonClick();
    EXPECT_EQ(Codes(), QList<int>{1067});
    Close(W);
}

TEST_F(NewPendingOrderTest, PlacesOnceAndOnlyItsOwnAccountsRefusalOrNewOrderEndsTheWait) {
    TNewPendingOrderForm* W = Open();
    W->TypeTab->setCurrentIndex(1);
    QTest::mouseClick(W->AdvChckBxPips, Qt::LeftButton);
    // Zero means no stop loss, and the request must then carry 0.0 at position 6 instead of a
    // price worked out from the points.
    W->StopLossByPipsSEdt->setValue(0);
    QTest::mouseClick(W->SetButton, Qt::LeftButton);
    ASSERT_EQ(Codes(), QList<int>{1067});
    const TBaseMessage& R = *Last()->Request();
    EXPECT_EQ(MessageValues::AsInteger(R, 0), cAccount);
    EXPECT_EQ(MessageValues::AsInteger(R, 1), 101);
    EXPECT_EQ(MessageValues::AsText(R, 2), QStringLiteral("EURUSD"));
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(R, 3), 1.0);
    EXPECT_NEAR(MessageValues::AsDouble(R, 4), 1.20030, 1e-9);
    EXPECT_NEAR(MessageValues::AsDouble(R, 5), 1.20030 - 0.00030, 1e-9); // take profit 30 points below
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(R, 6), 0.0);
    EXPECT_EQ(Last()->RepeatCount(), 1);
    // Waiting: locked, not closable, a second press sends nothing.
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TNewPendingOrderForm));
    EXPECT_FALSE(W->SetButton->isEnabled());
    EXPECT_FALSE(W->OpenPriceSEdt->isEnabled());
    SavePicture(W, QStringLiteral("pending-order-waiting"));
    W->close();
    EXPECT_TRUE(W->isVisible());
    // The button is disabled by now, so the direct call tests the handler's own guard against
    // sending a second order.
    W->SetButtonClick();
    EXPECT_EQ(Codes().size(), 1);

    // Another account's refusal leaves the window waiting; its own releases it.
    auto Other =
        MakeMessage(1067, {cAccount + 1, 101, QStringLiteral("EURUSD"), 1.0, 1.2003, 0.0, 0.0, QString()});
    Main.Messages.OnServerAnswer(Other.get(), nullptr, rrInvalidPrice);
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TNewPendingOrderForm));
    Main.Answer(*Last(), rrInvalidPrice);
    EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TNewPendingOrderForm));
    EXPECT_TRUE(W->SetButton->isEnabled());

    // Placed: the answer keeps it waiting, another account's orders too; its own new order closes it.
    Euro->StopLevel = 10;
    TSymbol* Symbol = Euro;
    // Order 900 is put into the account before the second press, so a later listing that holds
    // only 900 brings nothing new. Only an order the account did not have at the press may end the
    // wait.
    auto* Existing = new TPendingOrder(900);
    Existing->Client = Trader;
    Existing->Symbol = Symbol;
    Existing->SetOrderKind(100);
    Trader->EditPendingOrders().IsPendingOrderAdded(Existing);
    W->SetButtonClick();
    ASSERT_EQ(Codes().size(), 2);
    Main.Answer(*Last(), rrSuccess);
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TNewPendingOrderForm));
    // Order 950 matches the awaited one in kind, symbol, volume and price, so the account number
    // is what keeps the window waiting.
    Main.Push(18, QVariantList{cAccount + 1, 0} + OrderRecord(950, 101, QStringLiteral("EURUSD"), 1, 1.2003));
    Main.Push(18, QVariantList{cAccount, 0} + OrderRecord(900, 100, QStringLiteral("EURUSD"), 1, 1.1));
    Settle();
    ASSERT_FALSE(NewPendingOrderForm.isNull());
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TNewPendingOrderForm));
    // A listing gives the account's whole set of orders, so the known 900 is sent again together
    // with the new 901.
    Main.Push(18, QVariantList{cAccount, 0} + OrderRecord(900, 100, QStringLiteral("EURUSD"), 1, 1.1) +
                      OrderRecord(901, 101, QStringLiteral("EURUSD"), 1, 1.2003));
    Settle();
    EXPECT_TRUE(NewPendingOrderForm.isNull());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cMOFOrderPlacedSuccessfully));
}

// The answer and the account's listing travel apart: the window tells its own notice, once,
// whichever comes first and however many listings come before a late answer; its order filled at
// once (the account's new position from an order it did not have) is told at its price.
TEST_F(NewPendingOrderTest, TellsItsNoticeWhicheverOfItsAnswerAndItsListingComesFirst) {
    // These nine values are the header of message 16, beginning with the account. A fill appends
    // one position record of fifteen values, the last being the ID of the order it came from.
    const QVariantList Positions = {cAccount, 1000.0, 100.0, 50.0, 10.0, 5.0, 20.0, QString(), -1};
    struct TCase {
        const char* Name;
        const char* Order; // A: the answer, L: the listing of the new order (or its fill), O: another
                           // account's orders, X: the link goes, N: the link's verdict on its read
        bool Filled;
    };
    // The steps of a case run from left to right and the window must live until the last one. In
    // "LOLA" two own listings and a foreign one pass without a notice, and the late answer then
    // brings exactly one.
    const TCase Cases[] = {
        {"listed before the answer", "LA", false},
        {"answered before the listing", "AL", false},
        {"listed twice and another account's before a late answer", "LOLA", false},
        {"filled at once, before the answer", "LA", true},
        {"filled at once, after the answer", "AL", true},
        {"listed, then the link went", "LX", false},
        {"the link went, then listed", "XL", false},
        {"filled at once, then its read ran out", "LN", true},
    };
    // Orders run from 901 upwards, one per case, because an ID the account already holds would not
    // count as new. Positions use the order's ID + 500 and the foreign order uses ID + 50, which
    // keeps the three ranges apart.
    int ID = 900;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Main.Calls.clear();
        TNewPendingOrderForm* W = Open();
        ASSERT_NE(W, nullptr);
        // Clearing Main.Calls does not clear the sent requests, so they are counted from this
        // mark.
        const qsizetype Sent = Codes().size();
        // The window opens as a buy limit of 1.00 at 1.19990; the listings pushed below carry the
        // same kind, volume and price.
        QTest::mouseClick(W->SetButton, Qt::LeftButton);
        ASSERT_EQ(Codes().size(), Sent + 1);
        const TCallbackedMessage& Place = *Last();
        const int Order = ++ID;
        // The order asks for 1.19990 but the position opens at 1.19, and the notice must name the
        // position's price.
        const QString Told =
            C.Filled ? NewOrderChecks::FormatS(cMOFPositionOpenedByPrice, {QStringLiteral("1.19")})
                     : QString(cMOFOrderPlacedSuccessfully);
        // Its answer lost: what is seen listed is told with that word.
        const bool Lost = QByteArray(C.Order).contains('X') || QByteArray(C.Order).contains('N');
        // Until the link is lost, neither half of the news may be told by itself, so no notice may
        // exist before a step. Afterwards the check is dropped, because losing the link can bring
        // notices of its own, as in "XL" before the listing arrives.
        bool Released = false;
        for (const char* Step = C.Order; *Step; ++Step) {
            ASSERT_FALSE(NewPendingOrderForm.isNull()) << *Step;
            if (!Released) {
                EXPECT_TRUE(Main.CallsOf(QStringLiteral("Notice")).isEmpty()) << *Step;
            }
            if (*Step == 'X' || *Step == 'N')
                Released = true;
            if (*Step == 'A')
                Main.Answer(Place, rrSuccess);
            else if (*Step == 'X')
                TRequestWait::LinkLost();
            else if (*Step == 'N')
                Main.Answer(Place, rrNoConnection);
            else if (*Step == 'O')
                Main.Push(18, QVariantList{cAccount + 1, 0} +
                                  OrderRecord(Order + 50, 100, QStringLiteral("EURUSD"), 1, 1.1999));
            else if (C.Filled)
                Main.Push(16, Positions + QVariantList{Order + 500, QStringLiteral("EURUSD"), 1.0, 1.19, 0.0,
                                                       45000.0, 0.0, 0.0, 240.0, 105, 0.0, 100000, QString(),
                                                       0, Order});
            else
                Main.Push(18, QVariantList{cAccount, 0} +
                                  OrderRecord(Order, 100, QStringLiteral("EURUSD"), 1, 1.1999));
            Settle();
        }
        EXPECT_TRUE(NewPendingOrderForm.isNull());
        EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TNewPendingOrderForm));
        const QStringList Notices = Main.CallsOf(QStringLiteral("Notice"));
        if (Lost) {
            // Without its answer it cannot tell its own order from another party's twin: it names
            // the record that may be its outcome.
            ASSERT_FALSE(Notices.isEmpty());
            const QString Listed = C.Filled ? ListedRecordText(*Trader->Positions->ByID(Order + 500))
                                            : ListedRecordText(*Trader->PendingOrders->ByID(Order));
            // Only the last notice is compared, since notices about the link itself may come
            // before it.
            EXPECT_EQ(Notices.last(), QStringLiteral("Notice 3000: ") + MayBeOutcome({Listed}, cRWAskedOrder, false));
        } else {
            // Comparing the whole list also catches a notice told twice.
            EXPECT_EQ(Notices, QStringList{QStringLiteral("Notice 3000: ") + Told});
        }
        // Whatever the order of events, including a lost link, the window must not send its
        // request again, as that could place a second order.
        EXPECT_EQ(Codes().size(), Sent + 1);
    }
}
