// The amount inputs of the order windows for a group that trades in money, typed key by key in the
// console's locales: an amount reaches the server as typed (asserted from the peer's request log), or
// the field says why it takes it not and nothing is sent. No separator is dropped, so nothing goes out
// a hundred times too large.

#include "mainpositions/PositionsPane_fixture.h"

#include "ClientLayer/MoneyFormat.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "grids/PositionGridFill.h"
#include "main/parts/MainControls.h"
#include "main/pages/PositionsPane.h"
#include "main/parts/MainMenus.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/NewPendingOrder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The first test asserts that ReadTyped refuses each of these texts in each locale below. A text
// that one locale takes as a whole amount, such as 1,000 in en_US, would stop it there and belongs
// in Thousand instead.
const char* const cTyped[] = {"25.50", "25,50", "1,000.25", "1.000,25", "0.01", "2500,50"};

struct TLocaleCase {
    const char* Name;
    const char* Thousand; // a whole amount with the locale's own group separator
};
// Each Thousand must read as 1000 in its own locale: the first test compares the amount the peer
// logged with that number.
const TLocaleCase cLocales[] = {{"en_US", "1,000"}, {"de_DE", "1.000"}, {"fr_FR", "1 000"}, {"C", "1,000"}};

// Runs the fixture with an account whose group trades in money and a peer that logs its requests,
// so a test can tell what was sent from what a window merely shows.
class MoneyInputsTest : public PositionsPaneTest {
protected:
    // LoginToDemo reads both settings while it prepares the peer, so they have to be in place
    // before a test calls it.
    void SetUp() override {
        PositionsPaneTest::SetUp();
        MoneyGroup = true;
        PeerLog = Folder.filePath(QStringLiteral("peer.log"));
    }
    // The default locale belongs to the whole process: without this the last locale of a loop
    // would reach the tests that run afterwards.
    void TearDown() override {
        QLocale::setDefault(FWas);
        PositionsPaneTest::TearDown();
    }

    // The values of the peer's logged requests of one code, oldest first.
    QList<QStringList> Logged(int Code) { return LoggedRequests(PeerLog, Code); }
    // Sends real key events instead of setting the text, so whatever the field does with a single
    // key, such as dropping a separator, shows in the result. The field is emptied first, so an
    // amount already in it does not mix with the typed one.
    static void TypeInto(QLineEdit* Edit, const char* Text) {
        Edit->clear();
        Edit->setFocus();
        QTest::keyClicks(Edit, QString::fromUtf8(Text));
    }
    // A fresh folder for each test object, so Logged counts the requests of the running test
    // alone.
    QTemporaryDir Folder;
    // Takes the default locale at construction, before a test body changes it.
    QLocale FWas;
};

} // namespace

// Works in two passes. The first types the refused texts and ends each locale with no request
// logged; the second types whole amounts and expects one market and one pending order per locale.
// The log is never emptied, so the refusals have to come first.
TEST_P(MoneyInputsTest, TheNewOrderAndPendingWindowsSendTheAmountTypedOrSayWhyNot) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    for (const TLocaleCase& L : cLocales) {
        QLocale::setDefault(QLocale(QLatin1String(L.Name)));
        // The window's amounts are whole: every text with cents is refused, with its reason.
        for (const char* Text : cTyped) {
            SCOPED_TRACE(std::string(Text) + " in " + L.Name);
            // Reads by the default locale, so it must follow setDefault. The window is held to the
            // same reason this call gives, not to a wording written here.
            const MoneyFormat::TTypedAmount Read = MoneyFormat::ReadTyped(QString::fromUtf8(Text), 0);
            ASSERT_FALSE(Read.Ok);

            Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
            Pump();
            TNewOrderForm* F = NewOrder::Instance();
            ASSERT_NE(F, nullptr);
            ASSERT_TRUE(F->IsTradingInMoney());
            TypeInto(F->VolumeOrder->Edit(), Text);
            Pump();
            EXPECT_EQ(F->VolumeOrder->Text(), QString::fromUtf8(Text)) << "every key kept";
            EXPECT_FALSE(F->OpenOrderBtn->isEnabled());
            EXPECT_EQ(F->VolumeOrder->Hint(), Read.Reason);
            F->close();
            ASSERT_TRUE(PumpUntil([] { return !NewOrder::Instance(); }));

            Main->Menus->ANewPendingOrder->trigger();
            ASSERT_FALSE(NewPendingOrderForm.isNull());
            TNewPendingOrderForm* W = NewPendingOrderForm;
            W->TypeTab->setCurrentIndex(3);
            TypeInto(W->VolumeCmb->lineEdit(), Text);
            Pump();
            // The window takes no leading zero (a digit, not a separator): the rest is kept.
            QString Kept = QString::fromUtf8(Text);
            // 0.01 is kept as .01, which is why the expected tooltip below is read from Kept and
            // not taken from Read.
            if (Kept.startsWith(QLatin1Char('0')))
                Kept.remove(0, 1);
            EXPECT_EQ(W->VolumeCmb->currentText(), Kept) << "every separator kept";
            EXPECT_FALSE(W->SetButton->isEnabled());
            EXPECT_EQ(W->VolumeCmb->toolTip(), MoneyFormat::ReadTyped(Kept, 0).Reason);
            // The button is disabled, so the click must do nothing; the empty log after the loop
            // proves it.
            QTest::mouseClick(W->SetButton, Qt::LeftButton);
            W->close();
            ASSERT_TRUE(PumpUntil([] { return NewPendingOrderForm.isNull(); }));
        }
        EXPECT_TRUE(Logged(1066).isEmpty());
        EXPECT_TRUE(Logged(1067).isEmpty());
    }
    // A whole amount written with the locale's group separator goes out as that amount.
    int Orders = 0;
    for (const TLocaleCase& L : cLocales) {
        SCOPED_TRACE(L.Name);
        QLocale::setDefault(QLocale(QLatin1String(L.Name)));
        Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
        Pump();
        TNewOrderForm* F = NewOrder::Instance();
        ASSERT_NE(F, nullptr);
        TypeInto(F->VolumeOrder->Edit(), L.Thousand);
        ASSERT_TRUE(PumpUntil([&] { return F->OpenOrderBtn->isEnabled(); })) << F->VolumeOrder->Hint().toStdString();
        QTest::mouseClick(F->OpenOrderBtn, Qt::LeftButton, {}, F->OpenOrderBtn->rect().center());
        ASSERT_TRUE(PumpUntil([] { return !NewOrder::Instance(); }));
        // The log grows over the locales: one market order after en_US, two after de_DE. The
        // pending orders below are compared with the same, already raised count.
        ASSERT_EQ(Logged(1066).size(), ++Orders);
        // A group separator taken for a decimal one would show here: 1.000 in de_DE would arrive
        // as 1.
        EXPECT_DOUBLE_EQ(Logged(1066).last().value(3).toDouble(), 1000);

        // Outlasts the double-click interval, so the next click is not joined with the last one
        // into a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        Main->Menus->ANewPendingOrder->trigger();
        ASSERT_FALSE(NewPendingOrderForm.isNull());
        TNewPendingOrderForm* W = NewPendingOrderForm;
        W->TypeTab->setCurrentIndex(3);
        TypeInto(W->VolumeCmb->lineEdit(), L.Thousand);
        ASSERT_TRUE(PumpUntil([&] { return W->SetButton->isEnabled(); })) << W->VolumeCmb->toolTip().toStdString();
        QTest::mouseClick(W->SetButton, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([] { return NewPendingOrderForm.isNull(); }));
        ASSERT_EQ(Logged(1067).size(), Orders);
        EXPECT_DOUBLE_EQ(Logged(1067).last().value(3).toDouble(), 1000);
    }
}

// No pass closes anything, so the position picked once serves for all locales and texts; a request
// that got through would show in the log check at the end.
TEST_P(MoneyInputsTest, TheCloseWindowSaysWhyItTakesNoAmountWithCents) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PickAccount(AccountID));
    const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(AccountID);
    ASSERT_NE(T, nullptr);
    ASSERT_GT(T->Positions->Count(), 0);
    const int PositionID = T->Positions->Pattern(0)->ID();
    for (const TLocaleCase& L : cLocales) {
        QLocale::setDefault(QLocale(QLatin1String(L.Name)));
        for (const char* Text : cTyped) {
            SCOPED_TRACE(std::string(Text) + " in " + L.Name);
            const MoneyFormat::TTypedAmount Read = MoneyFormat::ReadTyped(QString::fromUtf8(Text), 0);
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            ASSERT_TRUE(Rebuild([&] { return Fill().RowOf(prPosition, PositionID) > 0; }));
            const int Row = Fill().RowOf(prPosition, PositionID);
            // Grid rows count the header as row 0 and model rows do not: grid row 3 is model row
            // 2. The row must be in view before the click aims at its cell.
            Grid()->scrollTo(Grid()->model()->index(Row - 1, 0));
            QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(Grid(), Fill().Indexes().Close, Row));
            ASSERT_FALSE(ClosePositionFrm.isNull());
            TClosePositionFrm* W = ClosePositionFrm;
            QTest::mouseClick(W->PartCloseRb, Qt::LeftButton);
            TypeInto(W->VolumeOrder->lineEdit(), Text);
            Pump();
            EXPECT_EQ(W->VolumeOrder->currentText(), QString::fromUtf8(Text)) << "every key kept";
            EXPECT_EQ(W->VolumeHint(), Read.Reason);
            EXPECT_FALSE(W->ClosePositionBtn->isEnabled());
            QTest::mouseClick(W->ClosePositionBtn, Qt::LeftButton);
            W->close();
            ASSERT_TRUE(PumpUntil([] { return ClosePositionFrm.isNull(); }));
        }
    }
    EXPECT_TRUE(Logged(1039).isEmpty());
}

// The parameter picks the paging mode, and the function turns it into the test's suffix, Local or
// Server.
INSTANTIATE_TEST_SUITE_P(Paging, MoneyInputsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "Local" : "Server");
                         });
