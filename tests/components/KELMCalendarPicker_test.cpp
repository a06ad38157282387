#include "Controls_fixture.h"
#include "TestPaths.h"
#include "TextWaysIn.h"

#include "components/KELMCalendarPicker/CalendarLocale.h"
#include "components/KELMCalendarPicker/KELMCalendarPicker.h"
#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PlatformHooks.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <optional>

using namespace CalendarDates;

namespace {

TDate D(int Y, int M, int Day) {
    return EncodeDate(Y, M, Day);
}

// The small calendar glyph the dialogs give the picker's button.
QImage CalendarGlyph() {
    QImage Image(16, 16, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    const QColor Edge(0x6B, 0x81, 0x94);
    P.setPen(QPen(Edge, 1.2));
    P.setBrush(Qt::white);
    P.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 2, 2);
    P.fillRect(QRectF(2, 3, 12, 3), Edge);
    P.setPen(Qt::NoPen);
    P.setBrush(Edge);
    for (int Row = 0; Row < 2; ++Row)
        for (int Col = 0; Col < 3; ++Col)
            P.drawRect(QRectF(4 + Col * 3, 8 + Row * 3, 2, 2));
    return Image;
}

// A white dialog with one picker, set up as the position dialog sets it up; its pictures show
// the drop-down and the balloon where they stand.
class PickerForm {
public:
    PickerForm() : Images(16, 16) {
        Images.Add(CalendarGlyph());
        Window.resize(300, 340);
        QPalette White = Window.palette();
        White.setColor(QPalette::Window, Qt::white);
        Window.setPalette(White);
        Window.setAutoFillBackground(true);
        auto* Caption = new QLabel(QStringLiteral("Open date"), &Window);
        Caption->move(20, 4);
        Picker = new TKELMCalendarPicker(&Window);
        Picker->move(20, 24);
        Picker->resize(170, 28);
        Picker->SetIconImages(&Images);
        Picker->SetImageButtonIndex(0);
        Picker->OnChange = [this](QObject*) { ++Changes; };
        Picker->OnDropDown = [this](QObject*) { ++DropDowns; };
        Picker->OnCloseUp = [this](QObject*) { ++CloseUps; };
        Window.show();
        QApplication::setActiveWindow(&Window);
        QApplication::processEvents();
    }
    QImage WithDropDown() {
        QImage Image = Window.grab().toImage();
        if (Picker->IsDroppedDown()) {
            QPainter P(&Image);
            P.drawPixmap(Window.mapFromGlobal(Picker->ParentList()->pos()), Picker->ParentList()->grab());
        }
        if (Picker->Balloon()->isVisible()) {
            QPainter P(&Image);
            P.drawPixmap(Window.mapFromGlobal(Picker->Balloon()->pos()), Picker->Balloon()->grab());
        }
        return Image;
    }
    void Save(const QString& Name) {
        const QString Folder = TestPaths::Artifacts() + QStringLiteral("/controls");
        QDir().mkpath(Folder);
        WithDropDown().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png"));
    }
    TKELMCalendarView& Calendar() { return *Picker->Calendar(); }
    QRect DayRect(TDate Date) {
        TCalendarCellItemsViewInfo* Area = Calendar().NeedCurrentViewInfo().CellsInfo();
        for (int I = 0; I < Area->CellCount(); ++I)
            if (Area->Cells(I)->Date() == Date)
                return Area->Cells(I)->GlobalRect();
        return QRect();
    }

    TImageList Images;
    QWidget Window;
    TKELMCalendarPicker* Picker;
    int Changes = 0, DropDowns = 0, CloseUps = 0;
};

} // namespace

class CalendarPickerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Pin(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Clock.emplace();
    }
    void TearDown() override {
        Clock.reset();
        SetCalendarLocale(nullptr);
        ControlsTest::TearDown();
    }
    static void Pin(const QLocale& Locale) {
        SetCalendarLocale(std::make_shared<TQtCalendarLocale>(Locale, QDate(2024, 12, 10)));
    }
    void Type(QWidget* W, const QString& Text) {
        for (QChar C : Text)
            QTest::keyClick(W, C.toLatin1());
    }

    std::optional<TManualClock> Clock;
};

TEST_F(CalendarPickerTest, PickingADayFillsTheFieldAndCloses) {
    PickerForm F;
    F.Save("calendar_picker_empty");
    Click(F.Picker->OpenCalendarButton(), QPoint(10, 10));
    ASSERT_TRUE(F.Picker->IsDroppedDown());
    EXPECT_EQ(F.DropDowns, 1);
    EXPECT_EQ(F.Picker->FooterLabel()->text(), "Today 10/12/2024");
    EXPECT_EQ(F.Calendar().FirstDayOfWeek(), dwMonday);
    EXPECT_EQ(F.Picker->ParentList()->pos(), F.Picker->mapToGlobal(QPoint(0, 32)))
        << "4 pixels under the field";
    EXPECT_TRUE(F.Calendar().hasFocus());
    const QLabel* Footer = F.Picker->FooterLabel();
    EXPECT_NEAR(Footer->x() + Footer->width() / 2, F.Picker->FooterPanel()->width() / 2, 4) << "centred";
    MovePointer(&F.Calendar(), F.DayRect(D(2024, 12, 18)).center());
    F.Save("calendar_picker_open");

    // Navigation and zoom clicks choose no date: the drop-down stays and the field stays empty.
    auto* Buttons = F.Calendar().NeedCurrentViewInfo().Header()->NavigationButtons();
    Click(&F.Calendar(), Buttons->ButtonNext()->GlobalRect().center());
    Clock->Advance(300);
    EXPECT_TRUE(F.Picker->IsDroppedDown());
    EXPECT_EQ(F.Picker->Edit()->text(), "");
    EXPECT_EQ(F.Picker->CalendarDate(), 0);
    EXPECT_EQ(F.Changes, 0);
    Click(&F.Calendar(), Buttons->ButtonPrev()->GlobalRect().center());
    Clock->Advance(300);

    Click(&F.Calendar(), F.DayRect(D(2024, 12, 18)).center());
    EXPECT_FALSE(F.Picker->IsDroppedDown());
    EXPECT_EQ(F.Picker->Edit()->text(), "18/12/2024");
    EXPECT_EQ(F.Picker->CalendarDate(), D(2024, 12, 18));
    EXPECT_GE(F.Changes, 1);
    EXPECT_EQ(F.CloseUps, 0) << "a chosen day is no deactivation";
    F.Save("calendar_picker_chosen");

    // Opened again on the chosen month, with the chosen day selected.
    Click(F.Picker->OpenCalendarButton(), QPoint(10, 10));
    EXPECT_EQ(F.Calendar().Date(), D(2024, 12, 18));
    EXPECT_EQ(F.Calendar().NeedCurrentViewInfo().Header()->HeaderText()->Text(), "December 2024");
}

TEST_F(CalendarPickerTest, ButtonThatDeactivatedTheDropDownDoesNotReopenIt) {
    PickerForm F;
    QWidget* Button = F.Picker->OpenCalendarButton();
    Click(Button, QPoint(10, 10));
    ASSERT_TRUE(F.Picker->IsDroppedDown());
    // The press on the button closes the pop-up first (a deactivation), then the click arrives.
    SetWindowFromPointHook([Button](const QPoint&) { return Button; });
    F.Picker->ParentList()->close();
    EXPECT_EQ(F.CloseUps, 1);
    EXPECT_FALSE(F.Picker->IsHideList());
    Click(Button, QPoint(10, 10));
    EXPECT_FALSE(F.Picker->IsDroppedDown());
    EXPECT_TRUE(F.Picker->IsHideList());
    Click(Button, QPoint(10, 10));
    EXPECT_TRUE(F.Picker->IsDroppedDown());
    // Deactivated elsewhere: the next click opens again; the button closes an open one.
    SetWindowFromPointHook([](const QPoint&) { return nullptr; });
    F.Picker->ParentList()->close();
    EXPECT_EQ(F.CloseUps, 2);
    Click(Button, QPoint(10, 10));
    EXPECT_TRUE(F.Picker->IsDroppedDown());
    F.Picker->ToggleList();
    EXPECT_FALSE(F.Picker->IsDroppedDown());
    EXPECT_EQ(F.CloseUps, 2);

    // The button always opens the month view.
    F.Picker->Calendar()->SetDisplayMode(dmDecade);
    Click(Button, QPoint(10, 10));
    EXPECT_EQ(F.Calendar().DisplayMode(), dmMonth);
}

TEST_F(CalendarPickerTest, TypedDatesMoveTheCalendarWithoutRewritingTheField) {
    Pin(QLocale(QLocale::Russian, QLocale::Russia));
    PickerForm F;
    std::vector<std::pair<QObject*, QChar>> Presses;
    F.Picker->OnKeyPress = [&](QObject* Sender, QChar& Key) { Presses.emplace_back(Sender, Key); };
    struct Case {
        QString Typed;
        TDate Date; // 0: no date taken
    };
    const Case Cases[] = {
        {"29.02.2024", D(2024, 2, 29)},
        {"31.02.2024", 0},
        {"31.01.2025", D(2025, 1, 31)},
        {"1.3.2024", D(2024, 3, 1)},
    };
    for (const Case& C : Cases) {
        const TDate Before = F.Picker->CalendarDate();
        F.Picker->Edit()->clear();
        F.Picker->Edit()->setFocus();
        Type(F.Picker->Edit(), C.Typed);
        EXPECT_EQ(F.Picker->Edit()->text(), C.Typed) << "the field is not rewritten";
        EXPECT_EQ(F.Picker->CalendarDate(), C.Date ? C.Date : Before) << C.Typed.toStdString();
        if (C.Date) {
            EXPECT_EQ(F.Calendar().Date(), C.Date) << C.Typed.toStdString();
        }
    }
    // A letter is dropped: the field keeps its text and hears a #0.
    Presses.clear();
    const QString Before = F.Picker->Edit()->text();
    QTest::keyClick(F.Picker->Edit(), 'a');
    EXPECT_EQ(F.Picker->Edit()->text(), Before);
    ASSERT_EQ(Presses.size(), 1u);
    EXPECT_EQ(Presses[0].first, F.Picker->Edit());
    EXPECT_TRUE(Presses[0].second.isNull());
    // An accepted key is heard by the picker and then by the field.
    Presses.clear();
    QTest::keyClick(F.Picker->Edit(), Qt::Key_Backspace);
    ASSERT_EQ(Presses.size(), 2u);
    EXPECT_EQ(Presses[0].first, F.Picker);
    EXPECT_EQ(Presses[1].first, F.Picker->Edit());
    EXPECT_EQ(F.Picker->Edit()->text(), Before.chopped(1));
}

// Text arriving whole, whatever brings it, passes the key filter as its keys would: a date in the
// field's own form is taken, a text with a character the filter drops changes nothing; an
// impossible day stays in the field without becoming a date.
TEST_F(CalendarPickerTest, TextArrivingWholePassesTheKeyFilter) {
    Pin(QLocale(QLocale::Russian, QLocale::Russia));
    struct TCase {
        const char* Brought;
        const char* Shown;
        TDate Date; // 0: no date taken
    };
    const TCase Cases[] = {
        {"05.11.2026", "05.11.2026", D(2026, 11, 5)},
        {"31.02.2024", "31.02.2024", 0},
        {"5. Nov. 2026", "", 0},
        {"2026-11-05", "", 0},
    };
    for (const TWayIn Way : {wiCtrlV, wiShiftInsert, wiMenuPaste, wiMiddle, wiDrop})
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(WayName(Way) + " <- " + Case.Brought);
            PickerForm F;
            const TDate Before = F.Picker->CalendarDate();
            if (!BringIn(F.Picker->Edit(), QString::fromUtf8(Case.Brought), Way)) {
                EXPECT_TRUE(Way == wiMiddle && !HasXSelection());
                continue;
            }
            EXPECT_EQ(F.Picker->Edit()->text(), QString::fromUtf8(Case.Shown));
            EXPECT_EQ(F.Picker->CalendarDate(), Case.Date ? Case.Date : Before);
        }
}

TEST_F(CalendarPickerTest, TextAndTodayAndCalendarDate) {
    PickerForm F;
    F.Picker->SetText("05/03/2025");
    EXPECT_EQ(F.Picker->CalendarDate(), D(2025, 3, 5));
    F.Picker->SetText("");
    EXPECT_EQ(F.Picker->Edit()->text(), "10/12/2024");
    EXPECT_EQ(F.Picker->CalendarDate(), D(2024, 12, 10));
    F.Picker->SetText("05/03/2025");
    F.Picker->SetText("not a date");
    EXPECT_EQ(F.Picker->Edit()->text(), "05/03/2025") << "an invalid text is not taken";
    // Reading Text sets the calendar back to the field's date.
    F.Calendar().SetDate(D(2025, 6, 1));
    EXPECT_EQ(F.Picker->Text(), "05/03/2025");
    EXPECT_EQ(F.Calendar().Date(), D(2025, 3, 5));

    F.Picker->SetCalendarDate(D(2024, 2, 29));
    EXPECT_EQ(F.Picker->Edit()->text(), "29/02/2024");
    EXPECT_EQ(F.Calendar().Date(), D(2024, 2, 29));

    // Today: from another day it takes today; when both show today it only closes.
    F.Picker->DropDown();
    F.Picker->TodayClick();
    EXPECT_EQ(F.Picker->CalendarDate(), D(2024, 12, 10));
    EXPECT_EQ(F.Picker->Edit()->text(), "10/12/2024");
    EXPECT_FALSE(F.Picker->IsDroppedDown()) << "the calendar's change closes it";
    F.Picker->DropDown();
    Click(F.Picker->FooterLabel(), QPoint(5, 5));
    EXPECT_FALSE(F.Picker->IsDroppedDown());
    EXPECT_EQ(F.Picker->CalendarDate(), D(2024, 12, 10));

    // A date beyond the calendar's years is clamped in the calendar, never a crash.
    F.Picker->SetText("01/01/3500");
    EXPECT_EQ(F.Calendar().Date(), D(3000, 12, 31));
}

TEST_F(CalendarPickerTest, LookHeightStyleAndBalloon) {
    PickerForm F;
    F.Picker->resize(200, 60);
    EXPECT_EQ(F.Picker->height(), 28);
    EXPECT_EQ(F.Picker->width(), 200);

    F.Picker->SetHint("The open date lies in the future");
    F.Picker->SetIsHasError(true);
    F.Picker->repaint();
    EXPECT_EQ(F.Picker->ComponentState(), kcsDefault) << "without ShowError the border stays";
    MovePointer(F.Picker, QPoint(40, 10));
    ASSERT_TRUE(F.Picker->Balloon()->isVisible());
    EXPECT_TRUE(F.Picker->Balloon()->IsError());
    PointerAway(F.Picker);
    EXPECT_FALSE(F.Picker->Balloon()->isVisible());

    F.Picker->SetShowError(true);
    F.Picker->SetText("10/12/2024");
    F.Picker->repaint();
    EXPECT_EQ(F.Picker->ComponentState(), kcsError);
    EXPECT_EQ(F.Picker->Fill().BorderColor(), F.Picker->Appearance().ErrorBorderColor());
    MovePointer(F.Picker, QPoint(40, 10));
    F.Save("calendar_picker_error");
    PointerAway(F.Picker);

    F.Picker->setEnabled(false);
    F.Picker->repaint();
    EXPECT_EQ(F.Picker->ComponentState(), kcsDisabled);
    EXPECT_FALSE(F.Picker->Edit()->isEnabled());
    EXPECT_FALSE(F.Picker->OpenCalendarButton()->isEnabled());
    F.Picker->setEnabled(true);

    // The list style hides the field; a press on the picker opens the drop-down.
    F.Picker->SetStyle(kcsDropDownList);
    EXPECT_FALSE(F.Picker->Edit()->isVisible());
    EXPECT_TRUE(F.Picker->Edit()->isReadOnly());
    Click(F.Picker, QPoint(40, 10));
    EXPECT_TRUE(F.Picker->IsDroppedDown());
    F.Save("calendar_picker_list_open");
    // A press outside reaches the open pop-up first (as the desktop sends it) and closes it as a
    // deactivation; on the field it is not replayed (that would reopen), on the button it is.
    auto PressOutside = [&](QWidget* Target) {
        QWidget* DropDown = F.Picker->ParentList();
        const QPoint Global = Target->mapToGlobal(QPoint(5, 5));
        QMouseEvent Press(QEvent::MouseButtonPress, QPointF(DropDown->mapFromGlobal(Global)), QPointF(Global),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(DropDown, &Press);
        return DropDown->testAttribute(Qt::WA_NoMouseReplay);
    };
    EXPECT_TRUE(PressOutside(F.Picker));
    EXPECT_FALSE(F.Picker->IsDroppedDown());
    EXPECT_EQ(F.CloseUps, 1);
    F.Picker->DropDown();
    EXPECT_FALSE(PressOutside(F.Picker->OpenCalendarButton()));
    EXPECT_FALSE(F.Picker->IsDroppedDown());
}

// The field's text took the appearance's font colour only once its background had changed, so a
// fresh picker, or one given another font colour, wrote in the palette's black.
TEST_F(CalendarPickerTest, FieldTextTakesTheAppearanceFontColours) {
    PickerForm F;
    auto TextColor = [&] { return F.Picker->Edit()->palette().color(QPalette::Text); };
    EXPECT_EQ(TextColor(), ToQColor(F.Picker->Appearance().FontColor()));
    F.Picker->Appearance().SetFontColor(0x203040);
    EXPECT_EQ(TextColor(), ToQColor(0x203040));
    F.Picker->Appearance().SetFontDisableColor(0x909090);
    F.Picker->setEnabled(false);
    F.Picker->repaint();
    EXPECT_EQ(TextColor(), ToQColor(0x909090));
}

TEST_F(CalendarPickerTest, DropDownCloseAndFreeWithItsOwner) {
    auto* F = new PickerForm;
    F->Picker->DropDown();
    QPointer<QWidget> DropDown = F->Picker->ParentList();
    QPointer<QWidget> Calendar = F->Picker->Calendar();
    F->Window.hide();
    EXPECT_FALSE(DropDown->isVisible());
    F->Window.show();
    F->Picker->DropDown();
    ASSERT_TRUE(DropDown->isVisible());
    delete F;
    EXPECT_TRUE(DropDown.isNull());
    EXPECT_TRUE(Calendar.isNull());
}
