// The period date dialog, offscreen.

#include "ClientLayer/Captions.h"
#include "TestPaths.h"
#include "admin/PeriodDate.h"
#include "components/KELMCalendarPicker/KELMCalendarView.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "windows/WindowFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens the period dialog offscreen, presses it with synthetic clicks and checks its calendars,
// layout, result code and returned dates. Tests mostly start with Open, which builds a fresh form
// from a start, an end and a server time; ClickDay then finds a day's cell and Click presses it
// and drains the event queue, so the checks that follow see settled state. Dates are compared as
// ISO days through Day, or exactly against At where the time of day matters. The last test reaches
// the dialog through the report combo instead, acting from a timer inside the modal loop.
TDateTime At(int Y, int M, int D, int H = 0, int Mi = 0) {
    return DateTimeUnit::ToDateTime(QDateTime(QDate(Y, M, D), QTime(H, Mi)));
}

// Drops the time of day, so 20 March 23:59 and 20 March 00:00 both read 2024-03-20. Checks that
// depend on the time must compare the TDateTime itself.
QString Day(TDateTime V) {
    return V == NullDate ? QStringLiteral("none") : DateTimeUnit::DateOfDateTime(V).toString(Qt::ISODate);
}

void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/admin");
    QDir().mkpath(Folder);
    // A fatal assertion in a helper returns from the helper only: the test is marked failed, but
    // the caller carries on.
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

void Click(QWidget* Widget, QPoint Pos = QPoint(5, 5)) {
    QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, Pos);
    QApplication::processEvents();
}

// Clicks a day shown in the calendar's month.
void ClickDay(TKELMCalendarView* View, TDateTime Date) {
    TCalendarCellItemsViewInfo& Area = *View->NeedCurrentViewInfo().CellsInfo();
    // Cells are compared with the start of the day, so a Date with a time still finds its cell.
    // The first match is clicked and ends the search.
    for (int I = 0; I < Area.CellCount(); ++I)
        if (Area.Cells(I)->Date() == StartOfTheDay(Date)) {
            Click(View, Area.Cells(I)->GlobalRect().center());
            return;
        }
    // Records a failure without stopping, so a day outside the shown month is named here before
    // the caller's own checks fail.
    ADD_FAILURE() << "not shown: " << Day(Date).toStdString();
}

// The application object before any member widget.
struct TApplicationFirst {
    TApplicationFirst() {
        if (!QApplication::instance()) {
            // QApplication keeps referring to argc and argv for as long as it lives, so they have
            // to be static and outlive this constructor.
            static int Argc = 1;
            static char Name[] = "test_admin";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
    }
};

// Base classes are constructed before members, which is why the application comes in as a base:
// Owner is a QWidget and cannot be created without it.
class PeriodDate : public ::testing::Test, public TApplicationFirst {
protected:
    // The dialog shown for a period, the server's clock at ServerTime.
    TPeriodDateForm& Open(TDateTime Start, TDateTime End, TDateTime ServerTime) {
        // A second Open in the same test deletes the previous form, so a reference from the
        // earlier call must not be used afterwards.
        Form = std::make_unique<TPeriodDateForm>(&Owner, ServerTime);
        Form->StartDate = Start;
        Form->EndDate = End;
        Form->show();
        QApplication::processEvents();
        return *Form;
    }
    QWidget Owner;
    // Declared after Owner so that it is destroyed first, while its owner still exists.
    std::unique_ptr<TPeriodDateForm> Form;
};

TEST_F(PeriodDate, WithoutAPeriodItProposesTheLastMonthUpToTheServerDay) {
    // "All operations" hands over no start; the server's day is 31 March of a leap year.
    TPeriodDateForm& F = Open(0, At(2024, 3, 31, 23, 59), At(2024, 3, 31, 15, 30));
    EXPECT_EQ(Day(F.Clndrend->Date()), QStringLiteral("2024-03-31"));
    // One month before 31 March would be 31 February, so the day is cut to the month's last one,
    // the 29th in 2024.
    EXPECT_EQ(Day(F.Clndrstart->Date()), QStringLiteral("2024-02-29"));
    EXPECT_EQ(Day(F.Clndrend->MaxSelectableDate()), QStringLiteral("2024-03-31"));
    EXPECT_EQ(Day(F.Clndrstart->MaxSelectableDate()), QStringLiteral("2024-03-31"));
    EXPECT_EQ(F.windowTitle(), cPDFcaption);
    SavePng(&F, QStringLiteral("period-date-proposed"));
}

TEST_F(PeriodDate, LayoutOfTheWindow) {
    TPeriodDateForm& F = Open(At(2024, 3, 1), At(2024, 3, 20), At(2024, 3, 25));
    // Border-less: its own line round it and a caption strip with the title above the content.
    EXPECT_TRUE(F.windowFlags() & Qt::FramelessWindowHint);
    const TWindowFrame* Frame = TWindowFrame::Of(&F);
    ASSERT_TRUE(Frame);
    EXPECT_EQ(F.size(), QSize(390, 252 + TWindowFrame::CaptionHeight));
    EXPECT_EQ(Frame->Border()->geometry(), F.rect());
    EXPECT_EQ(Frame->CaptionLabel()->text(), cPDFcaption);
    EXPECT_EQ(F.Lblstart->y(), 8 + TWindowFrame::CaptionHeight);
    EXPECT_EQ(F.Clndrstart->size(), QSize(180, 180));
    EXPECT_EQ(F.Clndrend->size(), QSize(180, 180));
    // QRect::right() is the last column inside the rectangle, so a strict comparison means the
    // calendars share no pixel column.
    EXPECT_LT(F.Clndrstart->geometry().right(), F.Clndrend->geometry().left());
    EXPECT_EQ(F.Lblstart->text(), QStringLiteral("Start:"));
    EXPECT_EQ(F.Lblend->text(), QStringLiteral("End of period:"));
    // Cancel at the right edge, OK before it, each at least 75 wide, inside the window.
    const QRect Ok = F.OKBtn->geometry(), Cancel = F.CancelBtn->geometry();
    EXPECT_EQ(F.OKBtn->Caption(), QStringLiteral("OK"));
    EXPECT_EQ(F.CancelBtn->Caption(), CNMRcansel);
    EXPECT_GE(Ok.width(), 75);
    EXPECT_GE(Cancel.width(), 75);
    EXPECT_LT(Ok.right(), Cancel.left());
    EXPECT_LE(Cancel.right(), F.ButtonsPnl->width());
    // With the check above this pins Cancel to the last 20 pixels of the panel.
    EXPECT_GT(Cancel.right(), F.ButtonsPnl->width() - 20);
    EXPECT_LE(F.ButtonsPnl->geometry().bottom(), F.height());
    EXPECT_GE(F.ButtonsPnl->y(), F.Clndrend->geometry().bottom());
}

TEST_F(PeriodDate, AnEndDayBeforeTheStartMovesTheStart) {
    TPeriodDateForm& F = Open(At(2024, 3, 10), At(2024, 3, 20), At(2024, 3, 25));
    EXPECT_EQ(Day(F.Clndrstart->MaxSelectableDate()), QStringLiteral("2024-03-20"));
    // The 5th lies before the start of the 10th, so the start has to follow to the 5th, and its
    // limit drops from the 20th to the 5th.
    ClickDay(F.Clndrend, At(2024, 3, 5));
    EXPECT_EQ(Day(F.Clndrend->Date()), QStringLiteral("2024-03-05"));
    EXPECT_EQ(Day(F.Clndrstart->Date()), QStringLiteral("2024-03-05"));
    EXPECT_EQ(Day(F.Clndrstart->MaxSelectableDate()), QStringLiteral("2024-03-05"));
    SavePng(&F, QStringLiteral("period-date-start-moved"));
    // A later end day leaves the start where it is and only widens its limit.
    ClickDay(F.Clndrend, At(2024, 3, 15));
    EXPECT_EQ(Day(F.Clndrstart->Date()), QStringLiteral("2024-03-05"));
    EXPECT_EQ(Day(F.Clndrstart->MaxSelectableDate()), QStringLiteral("2024-03-15"));
    // The start cannot pass the end day.
    ClickDay(F.Clndrstart, At(2024, 3, 16));
    EXPECT_EQ(Day(F.Clndrstart->Date()), QStringLiteral("2024-03-05"));
    ClickDay(F.Clndrstart, At(2024, 3, 12));
    EXPECT_EQ(Day(F.Clndrstart->Date()), QStringLiteral("2024-03-12"));
}

TEST_F(PeriodDate, ADayAfterTheServerDayCannotBeTheEnd) {
    TPeriodDateForm& F = Open(At(2024, 3, 10), At(2024, 3, 20), At(2024, 3, 25, 8));
    ClickDay(F.Clndrend, At(2024, 3, 26));
    // The refused click must leave both the end day and the start's limit, which follows it,
    // untouched.
    EXPECT_EQ(Day(F.Clndrend->Date()), QStringLiteral("2024-03-20"));
    EXPECT_EQ(Day(F.Clndrstart->MaxSelectableDate()), QStringLiteral("2024-03-20"));
    // The server's clock stands at 08:00, yet the whole of the 25th is selectable: the limit goes
    // by day.
    ClickDay(F.Clndrend, At(2024, 3, 25));
    EXPECT_EQ(Day(F.Clndrend->Date()), QStringLiteral("2024-03-25"));
    SavePng(&F, QStringLiteral("period-date-server-day"));
}

TEST_F(PeriodDate, OkGivesTheCalendarsDaysAndCancelNothing) {
    TPeriodDateForm& F = Open(At(2024, 3, 10, 6), At(2024, 3, 20, 23, 59), At(2024, 3, 25));
    ClickDay(F.Clndrend, At(2024, 3, 22));
    Click(F.OKBtn, F.OKBtn->rect().center());
    EXPECT_EQ(F.result(), QDialog::Accepted);
    // The period was opened with 06:00 and 23:59; OK hands back plain midnights, which the exact
    // comparison with At shows.
    EXPECT_EQ(F.StartDate, At(2024, 3, 10));
    EXPECT_EQ(F.EndDate, At(2024, 3, 22));
    EXPECT_FALSE(F.isVisible());

    TPeriodDateForm& G = Open(At(2024, 3, 10), At(2024, 3, 20), At(2024, 3, 25));
    ClickDay(G.Clndrend, At(2024, 3, 22));
    Click(G.CancelBtn, G.CancelBtn->rect().center());
    EXPECT_EQ(G.result(), QDialog::Rejected);
    EXPECT_FALSE(G.isVisible());
}

// The dialog as a report period combo's "Choose" opens it.
TEST_F(PeriodDate, ChooseInTheReportComboAsksTheDialog) {
    for (bool Ok : {true, false}) {
        SCOPED_TRACE(Ok);
        QComboBox Combo;
        TDateFilter Filter{0, 0, cPeriodWeek};
        FillReportPeriodComboFromFilter(&Combo, Filter, At(2024, 3, 25));
        Combo.setCurrentIndex(cPeriodChoose);
        // Has to be queued before ApplyReportPeriod, which does not return until the modal dialog
        // closes. The timer fires once that dialog's event loop runs.
        QTimer::singleShot(0, [Ok] {
            auto* Dialog = qobject_cast<TPeriodDateForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(Dialog);
            ClickDay(Dialog->Clndrstart, At(2024, 3, 3));
            Click(Ok ? Dialog->OKBtn : Dialog->CancelBtn, QPoint(10, 10));
        });
        TDateTime Start = At(2024, 3, 1), End = At(2024, 3, 20, 23, 59);
        ApplyReportPeriod(&Combo, End, Start, At(2024, 3, 25, 9),
                          PeriodDateDialog(&Owner, [] { return At(2024, 3, 25, 9); }));
        if (Ok) {
            EXPECT_EQ(Start, At(2024, 3, 3));
            EXPECT_EQ(Day(End), QStringLiteral("2024-03-20"));
            EXPECT_GT(End, At(2024, 3, 20, 23, 59)); // the end of the end day
        } else {
            // Cancel leaves both variables exactly as passed in, including the 23:59.
            EXPECT_EQ(Start, At(2024, 3, 1));
            EXPECT_EQ(End, At(2024, 3, 20, 23, 59));
        }
        EXPECT_EQ(Combo.currentText(), RangeText(Start, End));
    }
}

} // namespace
