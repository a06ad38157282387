// The buy option window: the tabs, names, periods, prices and payout it shows from the option
// settings and the account's group, the rules that keep its direction buttons disabled, the one
// purchase it sends with the bid itself, and the answers and messages that end its wait (only its
// own account's option positions close it).

#include "trading/dialogs/TradingDialogs_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "components/KELMHint/FieldReason.h"
#include "NetworkLayer/messages/MessageValues.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model/nlSymbolGroups.h"
#include "trading/windows/clBuyOption.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace Structure;

namespace {

// Drives the buy option window against the fixture's account, prices and option settings. A test
// changes that data, tells the window through its refresh methods, then reads its labels, tooltips
// and button states; purchases show up in Codes() and Last(), and Main.Answer() and Main.Push()
// carry replies back. The window is deleted through the event queue, so Settle() has to run the
// deferred deletes before BuyOptionFrm can be trusted to be null. From then on the W of a test
// dangles, which is why tests whose window goes by itself do not call Close().
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Period is in seconds and Interval in points of the symbol. Payout is the profit in percent on
// top of the sum, so 83 on a sum of 100 shows as 183.00.
TOptionSettingParams Row(int ID, int Period, int Payout, int Interval = 0) {
    TOptionSettingParams R;
    R.ID = ID;
    R.Period = Period;
    R.PayoutPercentage = Payout;
    R.Interval = Interval;
    R.StopLine = 5;
    R.EarlyClosing = 10;
    return R;
}

// Starts each test with two express settings, one one touch and one range, but no classic. A row's
// ID is its setting's ID with a digit appended (setting 11 has rows 111 and 112), so a wrong ID in
// a failed check shows which setting it came from.
class BuyOptionTest : public TradingDialogsTest {
protected:
    BuyOptionTest() {
        AddSetting(11, QStringLiteral("Express EURUSD"), QStringLiteral("EURUSD"), otExpress,
                   {Row(111, 60, 83), Row(112, 300, 85)});
        // Added second but sorted first by name, so the tests can tell the sorted list from the
        // order of adding, and the preset setting from the first line of the list.
        AddSetting(12, QStringLiteral("Another express"), QStringLiteral("EURUSD"), otExpress,
                   {Row(121, 120, 70)});
        AddSetting(31, QStringLiteral("Touch EURUSD"), QStringLiteral("EURUSD"), otOneTouch,
                   {Row(311, 900, 150, 50)});
        AddSetting(41, QStringLiteral("Range EURUSD"), QStringLiteral("EURUSD"), otRange,
                   {Row(411, 600, 120, 50)});
    }
    // Gives nullptr when the window refuses the account, and the same window again when it is
    // already open.
    TBuyOptionFrm* Open(int TraderID = cAccount) {
        return CallBuyOptionForm(&Main.Owner, Main, Host(), TraderID);
    }
    // Locks are dropped first so that one left by an execution does not stand in the way of
    // closing. The assertion ends only this helper on failure, not the calling test.
    void Close(TBuyOptionFrm* W) {
        Main.Registry.UnlockAll();
        W->close();
        Settle();
        ASSERT_TRUE(BuyOptionFrm.isNull());
    }
    // Sets the text directly, without key events, so the filtering of typed characters is not
    // exercised here.
    static void SetSum(TBuyOptionFrm* W, const QString& Text) { W->SumCmb->setEditText(Text); }
};

} // namespace

// One window is taken through the tabs in turn. The sum stays at the preset 100 throughout, and
// the payouts expected on the later tabs rest on it.
TEST_F(BuyOptionTest, ShowsTheOfferedTypesTheirSettingsPeriodsPricesAndPayout) {
    TBuyOptionFrm* W = Open();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->windowTitle(), QStringLiteral("Buy option - %1").arg(cAccount));
    // Classic has no setting: no tab.
    EXPECT_TRUE(W->TypeTab->isTabVisible(otExpress));
    EXPECT_FALSE(W->TypeTab->isTabVisible(otClassic));
    EXPECT_TRUE(W->TypeTab->isTabVisible(otOneTouch));
    EXPECT_TRUE(W->TypeTab->isTabVisible(otRange));
    EXPECT_EQ(W->SumLbl->text(), QStringLiteral("Sum (10 - 1000):"));
    // Sorted names; the first used setting and its first period are preset.
    ASSERT_EQ(W->OptionNameCmb->count(), 2);
    EXPECT_EQ(W->OptionNameCmb->itemText(0), QStringLiteral("Another express"));
    EXPECT_EQ(W->OptionNameCmb->currentText(), QStringLiteral("Express EURUSD"));
    ASSERT_EQ(W->PeriodCmb->count(), 2);
    EXPECT_EQ(W->PeriodCmb->itemText(1), PeriodToText(300));
    EXPECT_EQ(W->OptionSettingsParamsID(), 111);
    EXPECT_EQ(W->SumCmb->currentText(), QStringLiteral("100"));
    // The sum plus its profit: 100 + 100 * 83 / 100 = 183.00.
    EXPECT_EQ(W->PayoutValueLbl->text(), QStringLiteral("183.00 (83%)"));
    EXPECT_EQ(W->PriceValueLbl->text(), QStringLiteral("1.20000"));
    // A widget counts as visible only when its parents are shown too, so this also proves that
    // opening shows the window.
    EXPECT_TRUE(W->PriceValueLbl->isVisible());
    EXPECT_FALSE(W->RangeDelimiterLbl->isVisible());
    EXPECT_TRUE(W->HighBtn->isEnabled());
    EXPECT_EQ(W->HighBtn->text(), QStringLiteral("High"));
    SavePicture(W, QStringLiteral("buy-option-express"));

    // Another period of the same setting changes both the row to be bought and the payout: row 112
    // pays 85%.
    W->PeriodCmb->setCurrentIndex(1);
    EXPECT_EQ(W->OptionSettingsParamsID(), 112);
    EXPECT_EQ(W->PayoutValueLbl->text(), QStringLiteral("185.00 (85%)"));

    // One Touch: the borders at the interval's distance from the bid.
    W->TypeTab->setCurrentIndex(otOneTouch);
    EXPECT_EQ(W->OptionType(), otOneTouch);
    EXPECT_EQ(W->PriceCaptionLbl->text(), QStringLiteral("Borders:"));
    // 50 points of a five-digit price are 0.00050, taken from and added to the bid of 1.20000.
    EXPECT_EQ(W->BottomBorderPriceValueLbl->text(), QStringLiteral("1.19950"));
    EXPECT_EQ(W->TopBorderPriceValueLbl->text(), QStringLiteral("1.20050"));
    EXPECT_TRUE(W->BottomBorderPriceValueLbl->isVisible());
    EXPECT_FALSE(W->PriceValueLbl->isVisible());
    EXPECT_FALSE(W->RangeDelimiterLbl->isVisible());
    EXPECT_EQ(W->LowBtn->text(), QStringLiteral("Bottom"));
    SavePicture(W, QStringLiteral("buy-option-one-touch"));
    // Range: the borders joined by "/".
    W->TypeTab->setCurrentIndex(otRange);
    EXPECT_TRUE(W->RangeDelimiterLbl->isVisible());
    EXPECT_EQ(W->HighBtn->text(), QStringLiteral("Inside"));
    EXPECT_EQ(W->PayoutValueLbl->text(), QStringLiteral("220.00 (120%)"));
    SavePicture(W, QStringLiteral("buy-option-range"));

    // A classic setting arriving shows its tab.
    AddSetting(21, QStringLiteral("Classic EURUSD"), QStringLiteral("EURUSD"), otClassic,
               {Row(211, 3600, 90)});
    Main.Messages.OnServerMessage(nullptr, MakeMessage(77, {QStringLiteral("NONE")}).get());
    // Refills the window that is already open; once this returns, the new type must have its tab
    // without a reopening.
    W->UpdateSymbolsCmb();
    EXPECT_TRUE(W->TypeTab->isTabVisible(otClassic));
    W->TypeTab->setCurrentIndex(otClassic);
    EXPECT_EQ(W->OptionNameCmb->currentText(), QStringLiteral("Classic EURUSD"));
    EXPECT_EQ(W->PriceCaptionLbl->text(), QStringLiteral("Price:"));
    SavePicture(W, QStringLiteral("buy-option-classic"));
    Close(W);
}

// Each case sets the account and the sum together and expects one reason, or none. After the table
// the same window is checked offline and through refills.
TEST_F(BuyOptionTest, TheDirectionButtonsNeedASumWithinTheGroupsLimitsAndEnoughFunds) {
    TBuyOptionFrm* W = Open();
    // Held off, the buttons and the sum say why.
    struct TCase {
        QString Sum;
        double Balance;
        int MinDeposit;
        QString Reason; // none: the buttons buy
    };
    const QString Funds = cMOFNotEnoughFreeFunds;
    const QString Equity = QStringLiteral("Equity in account %1 is less than minimum deposit").arg(cAccount);
    // Both limits are inclusive: 10 and 1000 pass, 9 and 1001 do not. Funds that just cover the
    // sum are enough, 100 for 100, while 99 is short. In the last case the funds would cover the
    // sum, but 5000 is below the minimum deposit of 5001.
    const TCase Cases[] = {
        {"10", 5000, 0, {}},
        {"9", 5000, 0, QStringLiteral("Minimum amount 10")},
        {"1000", 5000, 0, {}},
        {"1001", 5000, 0, QStringLiteral("Available amount 1000")},
        {"", 5000, 0, QStringLiteral("Specify amount")},
        {"100", 99, 0, Funds}, // not enough free equity
        {"100", 100, 0, {}},
        {"100", 5000, 5001, Equity}, // below the minimum deposit
    };
    for (const TCase& C : Cases) {
        // These writes go straight into the account's data, so the refresh after them is what
        // makes the window judge the new balance and deposit.
        Trader->CurrentSums.SumInput = C.Balance;
        Trader->MinDeposit = C.MinDeposit;
        SetSum(W, C.Sum);
        W->RefreshOnMessage(19); // the account's data changed
        EXPECT_EQ(W->HighBtn->isEnabled(), C.Reason.isEmpty()) << C.Sum.toStdString() << " " << C.Balance;
        EXPECT_EQ(W->LowBtn->isEnabled(), C.Reason.isEmpty()) << C.Sum.toStdString();
        // Both buttons and the sum field must give the same reason, and all three must be silent
        // when the purchase is possible.
        for (QWidget* Told : {static_cast<QWidget*>(W->HighBtn), static_cast<QWidget*>(W->LowBtn),
                              static_cast<QWidget*>(W->SumCmb)})
            EXPECT_EQ(ToldReason(Told), C.Reason) << C.Sum.toStdString() << " " << C.Balance;
    }
    // An empty sum empties the payout.
    SetSum(W, QString());
    EXPECT_TRUE(W->PayoutValueLbl->text().isEmpty());
    // The last case left a minimum deposit of 5001. Sum, balance and deposit are put back so that
    // the missing link is the only thing holding the buttons.
    SetSum(W, QStringLiteral("100"));
    Trader->CurrentSums.SumInput = 5000;
    Trader->MinDeposit = 0;
    // Offline, the buttons wait for the link.
    W->SetTerminalOffline(true);
    EXPECT_FALSE(W->HighBtn->isEnabled());
    EXPECT_EQ(ToldReason(W->HighBtn), cMOFNoConnectionServer);
    W->SetTerminalOffline(false);
    EXPECT_TRUE(W->HighBtn->isEnabled());
    EXPECT_TRUE(ToldReason(W->HighBtn).isEmpty());
    // A reconnect refills the window: the sum in view stays, also while the group is not yet back.
    SetSum(W, QStringLiteral("250"));
    // 250 differs from the preset 100, so a refill that put the preset back would show.
    W->UpdateSymbolsCmb();
    EXPECT_EQ(W->SumCmb->currentText(), QStringLiteral("250"));
    // Without a group there are no limits to judge the sum by: the buttons go off, but the text
    // must survive.
    Trader->Group = nullptr;
    W->UpdateSymbolsCmb();
    EXPECT_EQ(W->SumCmb->currentText(), QStringLiteral("250"));
    EXPECT_FALSE(W->HighBtn->isEnabled());
    Trader->Group = Group;
    W->UpdateSymbolsCmb();
    EXPECT_EQ(W->SumCmb->currentText(), QStringLiteral("250"));
    Close(W);
}

// Sends real key events to the combo box's line edit, so the filtering of input takes part. The
// field is cleared between most steps because what is accepted depends on the text already there.
TEST_F(BuyOptionTest, TheSumKeepsWhatIsTypedOrPastedWithoutALeadingZeroNineDigitsAtMost) {
    TBuyOptionFrm* W = Open();
    W->show();
    QLineEdit* Edit = W->SumCmb->lineEdit();
    Edit->setFocus();
    Edit->clear();
    // A leading zero is not typed; letters, signs and separators are, and the field says why the
    // sum is refused.
    QTest::keyClicks(Edit, QStringLiteral("0a1-2.3"));
    EXPECT_EQ(Edit->text(), QStringLiteral("a1-2.3"));
    EXPECT_EQ(W->SumCmb->toolTip(), QStringLiteral("Not an amount"));
    EXPECT_FALSE(W->HighBtn->isEnabled());
    Edit->clear();
    QTest::keyClicks(Edit, QStringLiteral("12.3"));
    // 12.3 is readable as a number, so it gets a reason of its own and not the one for text that
    // is no amount.
    EXPECT_EQ(W->SumCmb->toolTip(), QStringLiteral("Whole amounts only"));
    EXPECT_FALSE(W->HighBtn->isEnabled());
    Edit->clear();
    QTest::keyClicks(Edit, QStringLiteral("123"));
    EXPECT_TRUE(W->SumCmb->toolTip().isEmpty());
    // The zero is refused by its place, not only in an empty field: typed in front of 123 it would
    // lead the sum.
    Edit->setCursorPosition(0);
    QTest::keyClick(Edit, Qt::Key_0);
    EXPECT_EQ(Edit->text(), QStringLiteral("123"));
    // Three digits are already there and eight more are typed; of these eleven only nine may stay.
    QTest::keyClicks(Edit, QStringLiteral("45678912"));
    EXPECT_EQ(Edit->text().size(), 9);
    // A paste goes in as it came, and is read as a typed sum.
    QApplication::clipboard()->setText(QStringLiteral("-7"));
    Edit->clear();
    // The paste comes through the keyboard shortcut, so the key handling must let it pass as well.
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), QStringLiteral("-7"));
    EXPECT_EQ(W->SumCmb->toolTip(), QStringLiteral("No negative amounts"));
    Edit->clear();
    // A typed "5" stays 5 (below the group's minimum 10): the list's 500 never completes it.
    QTest::keyClick(Edit, Qt::Key_5);
    EXPECT_EQ(Edit->text(), QStringLiteral("5"));
    EXPECT_EQ(W->SumCmb->currentText(), QStringLiteral("5"));
    EXPECT_FALSE(W->HighBtn->isEnabled());
    EXPECT_FALSE(W->LowBtn->isEnabled());
    Close(W);
}

// The classic setting is added before opening so that all four types have a tab to switch to.
TEST_F(BuyOptionTest, EachDirectionButtonCarriesItsPicture) {
    AddSetting(21, QStringLiteral("Classic EURUSD"), QStringLiteral("EURUSD"), otClassic,
               {Row(211, 3600, 90)});
    TBuyOptionFrm* W = Open();
    // Up and down, to a bar, apart and together: one picture per direction.
    struct TCase {
        TOptionType Type;
        int Low, High;
    };
    // Express and classic share their pictures. For range the low button has the smaller number,
    // the reverse of the other types.
    const TCase Cases[] = {{otExpress, 1, 0}, {otClassic, 1, 0}, {otOneTouch, 3, 2}, {otRange, 4, 5}};
    for (const TCase& C : Cases) {
        W->TypeTab->setCurrentIndex(C.Type);
        // Stops if the tab did not switch. Express and classic expect the same pictures, so the
        // checks below would not notice that the old type is still shown.
        ASSERT_EQ(W->OptionType(), C.Type);
        for (auto [Button, Picture] : {std::pair{W->LowBtn, C.Low}, std::pair{W->HighBtn, C.High}}) {
            EXPECT_FALSE(Button->icon().isNull()) << int(C.Type);
            // Icons cannot be compared with each other, so the button's property tells which
            // picture it carries.
            EXPECT_EQ(Button->property("picture").toInt(), Picture) << int(C.Type);
            // The picture and the text both fit on the button.
            EXPECT_LE(Button->iconSize().width() + Button->fontMetrics().horizontalAdvance(Button->text()),
                      Button->width())
                << int(C.Type);
        }
        SavePicture(W, QStringLiteral("buy-option-pictures-%1").arg(int(C.Type)));
    }
    Close(W);
}

// The group, the symbol's link to it and the settings must all be in place before the window
// opens, since its period list is marked from them.
TEST_F(BuyOptionTest, APeriodEndingOnAClosedMarketIsMarkedAndCannotBeBought) {
    // Monday's session of this symbol ends at 12:03; the server is at 12:00.
    auto Short = std::make_shared<TSymbolGroup>();
    Short->ID = 2;
    Short->Name = QStringLiteral("Short");
    Short->ParseTradeMode(QStringLiteral("2;0;0;12;3;"));
    nlSymbolGroups::SymbolGroups()->Add(Short);
    AddSymbol(QStringLiteral("GBPUSD"), 1.3, 1.3002, 5, 10);
    // Ties the symbol to the short session; the number must equal the ID of the group added above.
    ServerSymbols->GetFI(QStringLiteral("GBPUSD"))->SymbolGroupID = 2;
    // Removes the settings of the fixture's constructor, so the GBPUSD setting is the only one and
    // gets preset.
    Settings->Clear();
    // From 12:00, 60 seconds end at 12:01, inside the session, and 300 seconds at 12:05, after its
    // end at 12:03.
    AddSetting(51, QStringLiteral("Express GBPUSD"), QStringLiteral("GBPUSD"), otExpress,
               {Row(511, 60, 80), Row(512, 300, 80)});
    TBuyOptionFrm* W = Open();
    EXPECT_EQ(W->PeriodCmb->itemText(0), PeriodToText(60));
    EXPECT_EQ(W->PeriodCmb->itemText(1),
              PeriodToText(300) + QStringLiteral(" (") + cOPClosed + QLatin1Char(')'));
    EXPECT_TRUE(W->HighBtn->isEnabled());
    W->PeriodCmb->setCurrentIndex(1);
    EXPECT_FALSE(W->HighBtn->isEnabled());
    // The period and the buttons say why.
    EXPECT_EQ(ToldReason(W->PeriodCmb), cSMSMarketIsClosed);
    EXPECT_EQ(ToldReason(W->HighBtn), cSMSMarketIsClosed);
    // Calls the handler directly, past the disabled button: it has to refuse a closed period by
    // itself and send nothing.
    W->HighBtnClick();
    EXPECT_TRUE(Codes().isEmpty());
    SavePicture(W, QStringLiteral("buy-option-closed-period"));
    // Choosing the closed period in the list opens the list again for another choice; an open one
    // closes it.
    W->show();
    for (auto [Row, OpensAgain] : {std::pair{1, true}, std::pair{0, false}}) {
        W->PeriodCmb->showPopup();
        QAbstractItemView* List = W->PeriodCmb->view();
        ASSERT_TRUE(List->isVisible());
        // Item rectangles are in the viewport's coordinates, so the click goes to the viewport and
        // not to the list itself.
        const QRect Item = List->visualRect(List->model()->index(Row, 0));
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Item.center());
        EXPECT_EQ(W->PeriodCmb->currentIndex(), Row);
        EXPECT_TRUE(QTest::qWaitFor([&] { return List->isVisible() == OpensAgain; }, 2000)) << Row;
        // Nothing queued opens it later.
        QCoreApplication::processEvents();
        // A second pass, because an event handled in the first may have queued another.
        QCoreApplication::processEvents();
        EXPECT_EQ(List->isVisible(), OpensAgain) << Row;
        W->PeriodCmb->hidePopup();
    }
    Close(W);
}

// Follows one purchase from click to close: request sent, request accepted, a foreign listing,
// then the account's own. Acceptance alone changes only the status text; the window keeps waiting
// for the positions.
TEST_F(BuyOptionTest, APurchaseGoesOnceWithTheBidAndOnlyTheAccountsOwnOptionPositionsCloseTheWindow) {
    TBuyOptionFrm* W = Open();
    W->show();
    // A bid whose text the label rounds: the request carries the bid itself.
    Euro->SetBid(1.2000049);
    // SetBid() changes only the symbol; this call tells the window about the quote.
    W->RefreshOnQuote(QStringLiteral("EURUSD"));
    QTest::mouseClick(W->HighBtn, Qt::LeftButton);
    ASSERT_EQ(Codes(), QList<int>{2060});
    const TBaseMessage& R = *Last()->Request();
    // The fields are the account, the direction, the bid, the sum, the row with the period (111)
    // and its setting (11).
    EXPECT_EQ(MessageValues::AsInteger(R, 0), cAccount);
    EXPECT_EQ(MessageValues::AsInteger(R, 1), int(odHighExpress));
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(R, 2), 1.2000049);
    EXPECT_EQ(MessageValues::AsInteger(R, 3), 100);
    EXPECT_EQ(MessageValues::AsInteger(R, 4), 111);
    EXPECT_EQ(MessageValues::AsInteger(R, 5), 11);
    EXPECT_EQ(Last()->RepeatCount(), 1);
    EXPECT_TRUE(W->IsOptionOpening());
    EXPECT_FALSE(W->HighBtn->isEnabled());
    EXPECT_TRUE(W->QueryStatusLbl->isVisible());
    EXPECT_EQ(W->QueryStatusLbl->text(), cWCMQuerySent);
    EXPECT_FALSE(W->PriceValueLbl->isVisible());
    // Direct calls get past the disabled buttons, so the handlers themselves must hold back a
    // second purchase while the first is open.
    W->HighBtnClick();
    W->LowBtnClick();
    EXPECT_EQ(Codes().size(), 1);

    Main.Answer(*Last(), rrSuccess);
    EXPECT_EQ(W->QueryStatusLbl->text(), cWCMQueryReceived);
    SavePicture(W, QStringLiteral("buy-option-executing"));
    // Another account's option positions leave the window waiting.
    Main.Push(112, {cAccount + 1, 0.0, 0.0, 0.0});
    // Lets a deletion queued by mistake take place now, so the check after it can catch it.
    Settle();
    ASSERT_FALSE(BuyOptionFrm.isNull());
    EXPECT_TRUE(W->isVisible());
    // Its own account's listing with the option bought closes it.
    Main.Push(112, {cAccount, 100.0, 0.0, 0.0, qint32(501), qint32(int(otClassic)), qint32(int(odHighExpress)),
                    QStringLiteral("Express"), QStringLiteral("EURUSD"), qint32(100), qint32(80), qint32(11),
                    qint32(0), 1.2000049, 0.0, 0.0, qint32(0), false});
    Settle();
    EXPECT_TRUE(BuyOptionFrm.isNull());
}

// Covers two ways back to a usable window: a request that never left and one the server refused.
// After each the buttons must work again in the same window.
TEST_F(BuyOptionTest, RefusalsAndAMissingLinkReleaseTheWindow) {
    TBuyOptionFrm* W = Open();
    W->show();
    // The link drops without the window being told, so its buttons stay enabled and the click
    // itself has to find out.
    Main.LinkUp = false;
    W->HighBtnClick();
    EXPECT_TRUE(Codes().isEmpty());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 5000: ") + cMOFNoConnectionServer));
    EXPECT_FALSE(W->IsOptionOpening());
    EXPECT_TRUE(W->HighBtn->isEnabled());

    Main.LinkUp = true;
    W->LowBtnClick();
    ASSERT_EQ(Codes().size(), 1);
    EXPECT_EQ(MessageValues::AsInteger(*Last()->Request(), 1), int(odLowExpress));
    // A refusal ends the wait: the price takes the place of the status text again.
    Main.Answer(*Last(), rrInvalidPrice);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 2000: ") + cSMTServerError));
    EXPECT_FALSE(W->IsOptionOpening());
    EXPECT_TRUE(W->PriceValueLbl->isVisible());
    EXPECT_FALSE(W->QueryStatusLbl->isVisible());
    EXPECT_TRUE(W->LowBtn->isEnabled());
    Close(W);
}

// Checks the two refusals first, then the preset, and last the account's deletion under an open
// window.
TEST_F(BuyOptionTest, OpensOnlyForAnAccountWithAGroupPresetFromItsLastOptionPosition) {
    EXPECT_EQ(Open(cAccount + 7), nullptr);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cMFAccountNotfound));
    // This account exists but gets no group, so it is refused with a different notice from the
    // unknown one.
    TTrader* Lonely = Data.MainFilter()->AddTrader(cAccount + 8);
    EXPECT_EQ(Open(Lonely->ID()), nullptr);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cMFAccountGroupNoRight));

    TOptionPosition Older, Newer;
    Older.ID = 1;
    Older.OpenDate = 100;
    Older.OptionType = otExpress;
    Older.SettingName = QStringLiteral("Express EURUSD");
    Newer = Older;
    Newer.ID = 2;
    Newer.OpenDate = 200;
    Newer.OptionType = otOneTouch;
    Newer.SettingName = QStringLiteral("Touch EURUSD");
    Newer.Period = 900;
    Newer.InvestmentSum = 250;
    // The newer position is added first, so taking simply the last one added would preset the
    // express option and fail.
    Trader->EditOptionPositions().IsOptionPositionAdded(Newer);
    Trader->EditOptionPositions().IsOptionPositionAdded(Older);
    TBuyOptionParams Params;
    // Checks the choice apart from the window. The setting's name leads to setting 31, the period
    // of 900 to its row 311.
    ASSERT_TRUE(GetOptionParameters(Data, cAccount, Params));
    EXPECT_EQ(Params.OptionType, otOneTouch);
    EXPECT_EQ(Params.OptionSettings.ID, 31);
    EXPECT_EQ(Params.OptionSettingsParamsID, 311);
    EXPECT_EQ(Params.InvestmentSum, 250);
    TBuyOptionFrm* W = Open();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->TypeTab->currentIndex(), int(otOneTouch));
    EXPECT_EQ(W->SumCmb->currentText(), QStringLiteral("250"));
    // A second opening only focuses the open window.
    EXPECT_EQ(Open(), W);

    // The account deleted: the window goes with a notice.
    Data.MainFilter()->Delete(cAccount);
    // The account object is gone, so the fixture's pointer to it must not be used any more.
    Trader = nullptr;
    // The window learns of the deletion only through this refresh; it then gives the notice and
    // closes itself.
    W->RefreshOnMessage(33);
    Settle();
    EXPECT_TRUE(BuyOptionFrm.isNull());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 4000: ") + cSMAccountDeletedAnother));
}
