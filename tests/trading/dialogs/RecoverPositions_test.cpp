// The position recovery window: the range it proposes, the one request it sends (recovery is not
// idempotent), the range it refuses, and how the answer ends or releases it.

#include "trading/dialogs/TradingDialogs_fixture.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/MessageValues.h"
#include "trading/windows/RecoverPositions.h"
#include "windows/RequestWait.h"
#include "WindowClicks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace {

TDateTime Day(int Y, int M, int D) {
    return double(QDate(Y, M, D).toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(TradingDialogsTest, RecoveryProposesTheServerDayAndSendsTheRangeOnceThenClosesOnSuccess) {
    Main.ServerTime = Day(2024, 3, 5) + 14.5 / 24;
    TRecoverPositionsForm* W = ShowRecoverPositionsForm(&Main.Owner, Main);
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->windowTitle(), QStringLiteral("Recover positions by date"));
    EXPECT_EQ(W->StartDateDtp->date(), QDate(2024, 3, 5));
    EXPECT_EQ(W->FinishDateDtp->date(), QDate(2024, 3, 6));
    EXPECT_EQ(W->StartTimeDtp->time(), QTime(0, 0));
    EXPECT_EQ(W->FinishTimeDtp->time(), QTime(0, 0));
    EXPECT_TRUE(W->RecoverBtn->isEnabled());
    SavePicture(W, QStringLiteral("recover-positions"));

    QTest::mouseClick(W->RecoverBtn, Qt::LeftButton);
    ASSERT_EQ(Codes(), QList<int>{1046});
    const TCallbackedMessage& Sent = *Last();
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(*Sent.Request(), 0), Day(2024, 3, 5));
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(*Sent.Request(), 1), Day(2024, 3, 6));
    EXPECT_EQ(Sent.Priority, mptMiddle);
    EXPECT_EQ(Sent.RepeatCount(), 1); // never retried: a second recovery would recover twice

    // Waiting: nothing can be used, the window does not close, a second click sends nothing.
    EXPECT_TRUE(Main.Registry.IsLocked(WindowClass::TRecoverPositionsForm));
    for (QWidget* Control :
         std::initializer_list<QWidget*>{W->RecoverBtn, W->CloseBtn, W->StartDateDtp, W->FinishTimeDtp})
        EXPECT_FALSE(Control->isEnabled()) << Control->objectName().toStdString();
    SavePicture(W, QStringLiteral("recover-positions-waiting"));
    W->close();
    EXPECT_TRUE(W->isVisible());
    W->RecoverBtnClick();
    EXPECT_EQ(Codes().size(), 1);

    Main.Answer(Sent, rrSuccess);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cSMSSuccess));
    Settle();
    EXPECT_TRUE(RecoverPositionsForm.isNull());
}

TEST_F(TradingDialogsTest, RecoveryOfARangeEndingBeforeItStartsIsNeverSent) {
    Main.ServerTime = Day(2024, 3, 5);
    struct TCase {
        int FinishDayOffset;
        QTime StartTime, FinishTime;
        bool Sent;
    };
    const TCase Cases[] = {
        {-1, QTime(0, 0), QTime(0, 0), false},  // the day before
        {0, QTime(10, 0), QTime(9, 59), false}, // the same day, a minute earlier
        {0, QTime(10, 0), QTime(10, 0), true},  // the same instant
        {0, QTime(9, 0), QTime(10, 0), true},
    };
    for (const TCase& C : Cases) {
        Main.Requests.Pushed.clear();
        TRecoverPositionsForm* W = ShowRecoverPositionsForm(&Main.Owner, Main);
        W->FinishDateDtp->setDate(W->StartDateDtp->date().addDays(C.FinishDayOffset));
        W->StartTimeDtp->setTime(C.StartTime);
        W->FinishTimeDtp->setTime(C.FinishTime);
        EXPECT_EQ(W->RecoverBtn->isEnabled(), C.Sent)
            << C.FinishDayOffset << " " << C.FinishTime.toString().toStdString();
        W->RecoverBtnClick();
        EXPECT_EQ(Codes().size(), C.Sent ? 1 : 0) << C.FinishDayOffset;
        if (C.Sent) {
            // The test ends the window's wait as a lost link would.
            TRequestWait::Of(W)->Cancel();
            Main.Registry.Unlock(WindowClass::TRecoverPositionsForm);
        }
        W->close();
        Settle();
        ASSERT_TRUE(RecoverPositionsForm.isNull());
    }
}

// The range as the manager types it over the proposed one (Ctrl+A, then the text): the typed year
// is the one sent, and a day that does not exist is refused on its field, not moved to another.
TEST_F(TradingDialogsTest, RecoverySendsTheRangeTypedIntoItsPickers) {
    Main.ServerTime = Day(2026, 5, 14);
    TRecoverPositionsForm* W = ShowRecoverPositionsForm(&Main.Owner, Main);
    ASSERT_NE(W, nullptr);
    W->show();
    QApplication::setActiveWindow(W);
    auto Type = [](QWidget* Picker, const QString& Text) {
        Picker->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(Picker, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Picker, Text);
        QTest::keyClick(Picker, Qt::Key_Tab);
    };
    Type(W->StartDateDtp, QStringLiteral("01.03.2025"));
    Type(W->StartTimeDtp, QStringLiteral("7:05"));
    Type(W->FinishDateDtp, QStringLiteral("30.02.2025"));
    EXPECT_EQ(W->FinishDateDtp->date(), QDate(2026, 5, 15));
    EXPECT_EQ(W->FinishDateDtp->toolTip(), cMCPIncorrectDate + QStringLiteral(": 30.02.2025"));
    SavePicture(W, QStringLiteral("recover-positions-typed-refused"));
    Type(W->FinishDateDtp, QStringLiteral("02.03.2025"));
    EXPECT_TRUE(W->FinishDateDtp->toolTip().isEmpty());
    Type(W->FinishTimeDtp, QStringLiteral("12:30"));
    ASSERT_TRUE(W->RecoverBtn->isEnabled());
    // A double click as the window system delivers it: the range goes once.
    TClickSequence Clicks(W->RecoverBtn->mapToGlobal(W->RecoverBtn->rect().center()));
    Clicks.Click(0, W);
    Clicks.Click(150, W);
    ASSERT_EQ(Codes(), QList<int>{1046});
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(*Last()->Request(), 0), Day(2025, 3, 1) + (7 * 60 + 5) / 1440.0);
    EXPECT_DOUBLE_EQ(MessageValues::AsDouble(*Last()->Request(), 1), Day(2025, 3, 2) + 12.5 / 24);
    TRequestWait::Of(W)->Cancel();
    Main.Registry.Unlock(WindowClass::TRecoverPositionsForm);
    W->close();
    Settle();
}

TEST_F(TradingDialogsTest, ARefusedRecoveryReleasesTheWindowWithoutSendingAgain) {
    TRecoverPositionsForm* W = ShowRecoverPositionsForm(&Main.Owner, Main);
    W->RecoverBtnClick();
    ASSERT_EQ(Codes().size(), 1);
    Main.Answer(*Last(), rrNotEnaughRigths);
    EXPECT_FALSE(Main.Registry.IsLocked(WindowClass::TRecoverPositionsForm));
    EXPECT_TRUE(W->isVisible());
    EXPECT_TRUE(W->RecoverBtn->isEnabled());
    EXPECT_EQ(Codes().size(), 1);
    W->close();
    Settle();
    EXPECT_TRUE(RecoverPositionsForm.isNull());
}
