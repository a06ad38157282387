#include "Controls_fixture.h"
#include "TextWaysIn.h"

#include "ClientLayer/Captions.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <memory>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& Text, std::ostream* Out) {
    *Out << '"' << Text.toStdString() << '"';
}
inline void PrintTo(const QDateTime& Value, std::ostream* Out) {
    *Out << Value.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QDate& Value, std::ostream* Out) {
    *Out << Value.toString(Qt::ISODate).toStdString();
}

namespace {

// A window with the picker and a field after it, the picker in focus as the manager clicked it.
template <class TPicker> struct TPickerWindow {
    QWidget Window;
    TPicker* Picker = new TPicker(&Window);
    QLineEdit* Next = new QLineEdit(&Window);

    TPickerWindow(const QString& Format, const QDateTime& Start) {
        auto* Column = new QVBoxLayout(&Window);
        Column->addWidget(Picker);
        Column->addWidget(Next);
        Picker->setDisplayFormat(Format);
        Picker->setDateTime(Start);
        Window.show();
        QApplication::setActiveWindow(&Window);
        Picker->setFocus(Qt::MouseFocusReason);
    }
    // Ctrl+A, then the text, as the manager types it.
    void Type(const QString& Text) {
        QTest::keyClick(Picker, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Picker, Text);
    }
    void Leave() {
        QTest::keyClick(Picker, Qt::Key_Tab);
        if (Picker->hasFocus())
            Next->setFocus(Qt::TabFocusReason);
    }
};

// The current date is never the typed one's year: a dropped year shows.
const QDateTime cStart(QDate(2026, 5, 14), QTime(10, 30, 15));

} // namespace

// The pickers read in the default locale, as a real start sets it from the desktop; two-digit years
// are read around a fixed day.
class DateTimeInputTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        QLocale::setDefault(QLocale::c());
        DateTimeInput::SetToday(QDate(2026, 12, 16));
    }
    void TearDown() override {
        DateTimeInput::SetToday({});
        QLocale::setDefault(FDesktop);
        ControlsTest::TearDown();
    }

private:
    const QLocale FDesktop;
};

// Every display format the windows give their pickers, typed over as a whole: a complete date is
// taken as typed, one that does not exist or cannot be read is refused with its reason on the field
// and the picker keeps its date.
TEST_F(DateTimeInputTest, ATypedDateIsTheDateUsedOrRefusedWithItsReason) {
    struct TCase {
        const char* Format;
        const char* Typed;
        QDateTime Expected; // invalid: refused
        QString Reason;
        bool TakenWhileTyping = false; // complete in the format's own spelling
    };
    const TCase Cases[] = {
        // The archive window (the C locale here: the locales' own forms are read below).
        {"yyyy.MM.dd HH:mm", "2025.03.01 00:00", QDateTime(QDate(2025, 3, 1), QTime(0, 0)), {}, true},
        {"yyyy.MM.dd HH:mm", "2025.3.1 7:05", QDateTime(QDate(2025, 3, 1), QTime(7, 5)), {}},
        {"yyyy.MM.dd HH:mm", "2024.02.29 23:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59)), {}, true},
        {"yyyy.MM.dd HH:mm", "2025.02.30 00:00", {}, cMCPIncorrectDate},
        {"yyyy.MM.dd HH:mm", "2025.02.29 12:00", {}, cMCPIncorrectDate},
        {"yyyy.MM.dd HH:mm", "2025.03.01 24:00", {}, cMFInvalidValue},
        // A year-first date never takes a two-digit year.
        {"yyyy.MM.dd HH:mm", "25.03.01 00:00", {}, cLSWrongFormat},
        {"yyyy.MM.dd HH:mm", "25.03.01 0000", {}, cLSWrongFormat},
        // A date without its time is the day's start.
        {"yyyy.MM.dd HH:mm", "2025.03.01", QDateTime(QDate(2025, 3, 1), QTime(0, 0)), {}},
        {"yyyy.MM.dd HH:mm", "2025.03.01 10:20:30", QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30)), {}},
        // The holiday editor's date, the editors' and recovery's day-first dates.
        {"yyyy.MM.dd", "2025.03.01", QDateTime(QDate(2025, 3, 1), cStart.time()), {}, true},
        {"dd.MM.yyyy", "01.03.2025", QDateTime(QDate(2025, 3, 1), cStart.time()), {}, true},
        {"dd.MM.yyyy", "30.02.2025", {}, cMCPIncorrectDate},
        {"dd.MM.yyyy", "1.3.2025", QDateTime(QDate(2025, 3, 1), cStart.time()), {}},
        {"dd.MM.yyyy", "1.3.202", {}, cLSWrongFormat},
        {"dd.MM.yyyy", "1.3.25", {}, cLSWrongFormat},        // C has no day-first short date
        {"dd.MM.yyyy", "01.03.2025 10", {}, cLSWrongFormat}, // and ":" is not typed
        // The console's year-first date and ISO are read in every date picker.
        {"dd.MM.yyyy", "2025.03.10", QDateTime(QDate(2025, 3, 10), cStart.time()), {}},
        {"dd.MM.yyyy", "2025-03-10", QDateTime(QDate(2025, 3, 10), cStart.time()), {}},
        {"dd.MM.yyyy", "2025.02.29", {}, cMCPIncorrectDate},
        // A field that shows a two-digit year reads it.
        {"dd.MM.yy", "01.03.25", QDateTime(QDate(2025, 3, 1), cStart.time()), {}, true},
        {"M/d/yy", "3/1/25", QDateTime(QDate(2025, 3, 1), cStart.time()), {}, true},
        {"M/d/yy", "2/30/25", {}, cMCPIncorrectDate},
        // Four digits typed where the format shows two: the year as typed, never cut to two.
        {"dd.MM.yy", "05.11.2026", QDateTime(QDate(2026, 11, 5), cStart.time()), {}},
        {"M/d/yy", "11/5/2026", QDateTime(QDate(2026, 11, 5), cStart.time()), {}},
        {"dd.MM.yy", "2025.03.10", QDateTime(QDate(2025, 3, 10), cStart.time()), {}},
        // A month the format names, typed by its name in any case, or the year-first date.
        {"d MMM yyyy", "05 Apr 2025", QDateTime(QDate(2025, 4, 5), cStart.time()), {}},
        {"d MMM yyyy", "5 Apr 2025", QDateTime(QDate(2025, 4, 5), cStart.time()), {}, true},
        {"d MMM yyyy", "10 mar 2025", QDateTime(QDate(2025, 3, 10), cStart.time()), {}},
        {"d MMM yyyy", "2025.03.10", QDateTime(QDate(2025, 3, 10), cStart.time()), {}},
        {"d MMM yyyy", "30 Feb 2025", {}, cMCPIncorrectDate},
        {"d MMM yyyy", "10 Mra 2025", {}, cLSWrongFormat},
        // Time pickers keep their day.
        {"HH:mm:ss", "07:05:09", QDateTime(cStart.date(), QTime(7, 5, 9)), {}, true},
        {"HH:mm", "7:5", QDateTime(cStart.date(), QTime(7, 5)), {}},
        {"HH:mm", "25:00", {}, cMFInvalidValue},
    };
    int Picture = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Format) + " <- " + Case.Typed);
        const QString Typed = QString::fromUtf8(Case.Typed);
        TPickerWindow<TDateTimeInput> W(QString::fromLatin1(Case.Format), cStart);
        W.Type(Typed);
        EXPECT_EQ(W.Picker->text(), Typed) << "what is typed stays as typed";
        if (Case.TakenWhileTyping) {
            EXPECT_EQ(W.Picker->dateTime(), Case.Expected) << "a complete date is taken at once";
        }
        W.Leave();
        if (Case.Expected.isValid()) {
            EXPECT_EQ(W.Picker->dateTime(), Case.Expected);
            EXPECT_TRUE(W.Picker->Error().isEmpty()) << W.Picker->Error().toStdString();
            EXPECT_EQ(W.Picker->text(), QLocale().toString(Case.Expected, QString::fromLatin1(Case.Format)));
        } else {
            EXPECT_EQ(W.Picker->dateTime(), cStart) << "a refused text changes nothing";
            EXPECT_EQ(W.Picker->Error(), Case.Reason + QStringLiteral(": ") + Typed);
            EXPECT_EQ(W.Picker->toolTip(), W.Picker->Error());
            EXPECT_TRUE(W.Picker->property("HasError").toBool());
            EXPECT_EQ(W.Picker->text(), Typed) << "the refused text stays in view to be mended";
            if (Picture++ == 0)
                SavePicture(&W.Window, QStringLiteral("datetime_refused"));
        }
    }
}

// Enter reads the text as leaving the field does. A refused text stays in view over the value it
// left as it was, whatever the field is put through, until the field holds a date again: a mended
// text read whole, Esc, an arrow; the window hears each change of the refusal once.
TEST_F(DateTimeInputTest, ARefusedTextStaysUntilTheFieldHoldsADateAgain) {
    TPickerWindow<TDateTimeInputOf<QDateEdit>> W(QStringLiteral("dd.MM.yyyy"), cStart);
    int Told = 0;
    W.Picker->OnRefusalChanged([&] { ++Told; });
    W.Picker->setStyleSheet(QStringLiteral("QDateEdit{color:#101010;}"));
    const auto ExpectRefused = [&](const char* Text, const char* When) {
        SCOPED_TRACE(When);
        EXPECT_TRUE(W.Picker->Refused());
        EXPECT_EQ(W.Picker->text(), QString::fromLatin1(Text));
        EXPECT_EQ(W.Picker->date(), cStart.date());
        EXPECT_EQ(W.Picker->Error(), cMCPIncorrectDate + QStringLiteral(": ") + QString::fromLatin1(Text));
    };
    W.Type(QStringLiteral("31.04.2025"));
    QTest::keyClick(W.Picker, Qt::Key_Return);
    ExpectRefused("31.04.2025", "Enter");
    EXPECT_EQ(Told, 1);
    QTest::keyClick(W.Picker, Qt::Key_Return);
    ExpectRefused("31.04.2025", "Enter again");
    W.Leave();
    ExpectRefused("31.04.2025", "left");
    W.Picker->setFocus(Qt::MouseFocusReason);
    W.Window.hide();
    W.Window.show();
    ExpectRefused("31.04.2025", "shown again");
    EXPECT_EQ(Told, 1);

    // Mending: the refusal holds until the text reads as a date; a character no date has is not
    // taken.
    W.Picker->setFocus(Qt::MouseFocusReason);
    W.Picker->findChild<QLineEdit*>()->setCursorPosition(1);
    QTest::keyClick(W.Picker, Qt::Key_Delete);
    QTest::keyClick(W.Picker, Qt::Key_X);
    EXPECT_EQ(W.Picker->text(), QStringLiteral("3.04.2025"));
    EXPECT_FALSE(W.Picker->Refused()) << "a day of another form is a date";
    EXPECT_EQ(W.Picker->date(), QDate(2025, 4, 3));
    QTest::keyClick(W.Picker, Qt::Key_Backspace);
    EXPECT_EQ(W.Picker->text(), QStringLiteral(".04.2025"));
    EXPECT_EQ(W.Picker->date(), cStart.date()) << "no date: the one the typing began with";
    QTest::keyClick(W.Picker, Qt::Key_3);
    QTest::keyClick(W.Picker, Qt::Key_0);
    EXPECT_EQ(W.Picker->date(), QDate(2025, 4, 30)) << "complete in the field's own spelling";
    EXPECT_FALSE(W.Picker->Refused());
    EXPECT_EQ(Told, 2);
    QTest::keyClick(W.Picker, Qt::Key_Return);
    EXPECT_EQ(W.Picker->date(), QDate(2025, 4, 30));
    EXPECT_EQ(W.Picker->styleSheet(), QStringLiteral("QDateEdit{color:#101010;}")) << "its own look back";
    EXPECT_TRUE(W.Picker->toolTip().isEmpty());

    // Esc gives the value back in view, and only a second Esc reaches the window.
    W.Type(QStringLiteral("31.04.2026"));
    W.Leave();
    ASSERT_TRUE(W.Picker->Refused());
    EXPECT_EQ(Told, 3);
    W.Picker->setFocus(Qt::MouseFocusReason);
    QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(W.Picker, &Esc);
    EXPECT_TRUE(Esc.isAccepted());
    EXPECT_FALSE(W.Picker->Refused());
    EXPECT_EQ(Told, 4);
    EXPECT_EQ(W.Picker->date(), QDate(2025, 4, 30));
    EXPECT_EQ(W.Picker->text(), QStringLiteral("30.04.2025"));
    QKeyEvent Again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(W.Picker, &Again);
    EXPECT_FALSE(Again.isAccepted());

    // Esc while typing puts the date back as it was.
    W.Type(QStringLiteral("01.01.20"));
    QTest::keyClick(W.Picker, Qt::Key_Escape);
    EXPECT_EQ(W.Picker->date(), QDate(2025, 4, 30));
    EXPECT_EQ(W.Picker->text(), QStringLiteral("30.04.2025"));

    // An arrow steps from the value kept.
    W.Type(QStringLiteral("31.04.2025"));
    W.Leave();
    ASSERT_TRUE(W.Picker->Refused());
    W.Picker->setFocus(Qt::MouseFocusReason);
    W.Picker->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(W.Picker, Qt::Key_Up);
    EXPECT_EQ(W.Picker->date(), QDate(2025, 5, 30));
    EXPECT_FALSE(W.Picker->Refused());
    EXPECT_EQ(W.Picker->text(), QStringLiteral("30.05.2025"));
    EXPECT_EQ(Told, 6);
}

// A date given otherwise takes the refusal away and shows: a day picked in the calendar (the kept
// one too), the wheel, a value the window sets.
TEST_F(DateTimeInputTest, ADatePickedOrSetTakesTheRefusalAway) {
    const QDate Kept = cStart.date();
    struct TCase {
        const char* Name;
        std::function<void(TDateTimeInputOf<QDateEdit>*)> Give;
        QDate Expected;
    };
    const auto Calendar = [](TDateTimeInputOf<QDateEdit>* Picker, int Days) {
        // The popup opens from its arrow; the day is chosen with the keys.
        QTest::mouseClick(Picker, Qt::LeftButton, {}, QPoint(Picker->width() - 6, Picker->height() / 2));
        QCalendarWidget* Calendar = Picker->calendarWidget();
        ASSERT_TRUE(Calendar->isVisible());
        QWidget* Grid = Calendar->focusWidget() ? Calendar->focusWidget() : Calendar;
        for (int I = 0; I < Days; ++I)
            QTest::keyClick(Grid, Qt::Key_Right);
        QTest::keyClick(Grid, Qt::Key_Return);
    };
    const TCase Cases[] = {
        {"the kept day in the calendar", [&](auto* P) { Calendar(P, 0); }, Kept},
        {"another day in the calendar", [&](auto* P) { Calendar(P, 2); }, Kept.addDays(2)},
        {"the wheel",
         [](auto* P) {
             P->setSelectedSection(QDateTimeEdit::DaySection);
             QWheelEvent Wheel(QPointF(5, 5), QPointF(P->mapToGlobal(QPoint(5, 5))), {}, QPoint(0, 120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(P, &Wheel);
         },
         Kept.addDays(1)},
        {"the window", [](auto* P) { P->setDate(QDate(2027, 1, 2)); }, QDate(2027, 1, 2)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPickerWindow<TDateTimeInputOf<QDateEdit>> W(QStringLiteral("dd.MM.yyyy"), cStart);
        W.Picker->setCalendarPopup(true);
        int Told = 0;
        W.Picker->OnRefusalChanged([&] { ++Told; });
        W.Type(QStringLiteral("30.02.2026"));
        W.Leave();
        ASSERT_TRUE(W.Picker->Refused());
        W.Picker->setFocus(Qt::MouseFocusReason);
        Case.Give(W.Picker);
        EXPECT_FALSE(W.Picker->Refused());
        EXPECT_EQ(Told, 2);
        EXPECT_EQ(W.Picker->date(), Case.Expected);
        EXPECT_EQ(W.Picker->text(), Case.Expected.toString(QStringLiteral("dd.MM.yyyy")));
        EXPECT_FALSE(W.Picker->property("HasError").toBool());
    }
}

// Keys as the window system delivers them, to the window the picker is in: each character with its
// key code, letters with and without accents among them, Shift for capitals.
void TypeThroughWindow(QWindow* Window, const QString& Text) {
    for (const QChar C : Text) {
        const QChar Upper = C.toUpper();
        const Qt::Key Code = Upper.unicode() <= 0xff ? Qt::Key(Upper.unicode()) : Qt::Key_unknown;
        const Qt::KeyboardModifiers Shift = C.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Click, Window, Code, QString(C), Shift);
    }
}

// The locales' own forms typed key by key into the pickers the windows build, through the window
// system: what is typed is taken as typed, letters included, and read whole when the field is left,
// or refused on the field with the reason.
TEST_F(DateTimeInputTest, TheLocalesFormsTypedThroughTheWindowSystem) {
    struct TCase {
        const char* Locale;
        const char* Format; // empty: the locale's short date
        const char* Typed;
        QDateTime Expected; // invalid: refused
        const char* Reason = "";
    };
    const QTime Kept = cStart.time();
    const TCase Cases[] = {
        {"de_DE.UTF-8", "", "5. Nov. 2026", QDateTime(QDate(2026, 11, 5), Kept)},
        {"de_DE.UTF-8", "", "5. März 2026", QDateTime(QDate(2026, 3, 5), Kept)},
        {"de_DE.UTF-8", "yyyy.MM.dd HH:mm", "06.11.26 10:00", QDateTime(QDate(2026, 11, 6), QTime(10, 0))},
        {"de_DE.UTF-8", "dd.MM.yyyy", "30.02.2026", {}, "Incorrect date: 30.02.2026"},
        {"en_US.UTF-8", "", "Nov 5, 2026", QDateTime(QDate(2026, 11, 5), Kept)},
        {"en_US.UTF-8", "yyyy.MM.dd HH:mm", "November 5, 2026 10:00",
         QDateTime(QDate(2026, 11, 5), QTime(10, 0))},
        {"en_US.UTF-8", "yyyy.MM.dd", "2026-11-05", QDateTime(QDate(2026, 11, 5), Kept)},
        {"fr_FR.UTF-8", "", "5 nov. 2026", QDateTime(QDate(2026, 11, 5), Kept)},
        {"fr_FR.UTF-8", "yyyy.MM.dd", "15 févr. 2026", QDateTime(QDate(2026, 2, 15), Kept)},
        {"fr_FR.UTF-8", "dd.MM.yyyy", "15 AOÛT 2026", QDateTime(QDate(2026, 8, 15), Kept)},
        {"fr_FR.UTF-8",
         "MM/dd/yyyy",
         "05/11/2026",
         {},
         "The date may be read as 11 mai 2026 or as 5 novembre 2026: 05/11/2026"},
        {"C.UTF-8", "yyyy.MM.dd HH:mm", "5 Nov 2026 10:00", QDateTime(QDate(2026, 11, 5), QTime(10, 0))},
        {"C.UTF-8", "", "5 nov 2026", QDateTime(QDate(2026, 11, 5), Kept)},
    };
    for (const TCase& Case : Cases) {
        const QLocale Locale{QString::fromLatin1(Case.Locale)};
        QLocale::setDefault(Locale);
        const QString Format =
            *Case.Format ? QString::fromLatin1(Case.Format) : DateTimeInput::LocaleDateFormat(Locale);
        const QString Typed = QString::fromUtf8(Case.Typed);
        SCOPED_TRACE(std::string(Case.Locale) + " | " + Format.toStdString() + " <- " + Case.Typed);
        TPickerWindow<TDateTimeInput> W(Format, cStart);
        QWindow* Handle = W.Window.windowHandle();
        ASSERT_TRUE(Handle);
        QTest::sendKeyEvent(QTest::Click, Handle, Qt::Key_A, QString(), Qt::ControlModifier);
        TypeThroughWindow(Handle, Typed);
        EXPECT_EQ(W.Picker->text(), Typed) << "every key taken";
        QTest::sendKeyEvent(QTest::Click, Handle, Qt::Key_Tab, QString(), Qt::NoModifier);
        if (W.Picker->hasFocus())
            W.Next->setFocus(Qt::TabFocusReason);
        if (Case.Expected.isValid()) {
            EXPECT_EQ(W.Picker->dateTime(), Case.Expected);
            EXPECT_FALSE(W.Picker->Refused()) << W.Picker->Error().toStdString();
            EXPECT_EQ(W.Picker->text(), Locale.toString(Case.Expected, Format));
        } else {
            EXPECT_EQ(W.Picker->dateTime(), cStart);
            EXPECT_EQ(W.Picker->Error(), QString::fromUtf8(Case.Reason));
            EXPECT_EQ(W.Picker->text(), Typed);
            if (Format.startsWith(QLatin1String("MM/")))
                SavePicture(&W.Window, QStringLiteral("datetime_ambiguous"));
        }
    }
}

// A date pasted with the keys is read as a typed one, in the locale's forms.
TEST_F(DateTimeInputTest, APastedDateIsReadAsATypedOne) {
    struct TCase {
        const char* Pasted;
        QDateTime Expected; // invalid: refused
        QString Reason = {};
    };
    const TCase Cases[] = {
        {"06.11.26 10:00", QDateTime(QDate(2026, 11, 6), QTime(10, 0))},
        {"5. Nov. 2026", QDateTime(QDate(2026, 11, 5), QTime(0, 0))},
        {"30.02.2026 10:00", {}, cMCPIncorrectDate},
    };
    QLocale::setDefault(QLocale(QStringLiteral("de_DE.UTF-8")));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Pasted);
        TPickerWindow<TDateTimeInput> W(QStringLiteral("yyyy.MM.dd HH:mm"), cStart);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(Case.Pasted));
        QTest::keyClick(W.Picker, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(W.Picker, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(W.Picker->text(), QString::fromUtf8(Case.Pasted));
        W.Leave();
        if (Case.Expected.isValid()) {
            EXPECT_EQ(W.Picker->dateTime(), Case.Expected);
            EXPECT_FALSE(W.Picker->Refused());
        } else {
            EXPECT_EQ(W.Picker->dateTime(), cStart);
            EXPECT_EQ(W.Picker->Error(), Case.Reason + QStringLiteral(": ") + QString::fromUtf8(Case.Pasted));
        }
    }
}

// A date outside the picker's range is refused as the window's own bounds say.
TEST_F(DateTimeInputTest, ADateOutsideThePickersRangeIsRefused) {
    TPickerWindow<TDateTimeInputOf<QDateEdit>> W(QStringLiteral("dd.MM.yyyy"), cStart);
    W.Picker->setMinimumDate(QDate(1900, 1, 1));
    W.Picker->setMaximumDate(QDate(2030, 12, 31));
    const std::pair<const char*, QString> Cases[] = {
        {"31.12.1899", cMFInvalidValue},
        // A day after the range names the last one.
        {"01.01.2031", QStringLiteral("Dates available no later than 31.12.2030")},
    };
    for (const auto& [Typed, Reason] : Cases) {
        SCOPED_TRACE(Typed);
        W.Type(QString::fromLatin1(Typed));
        W.Leave();
        EXPECT_EQ(W.Picker->date(), cStart.date());
        EXPECT_EQ(W.Picker->Error(), Reason + QStringLiteral(": ") + QString::fromLatin1(Typed));
        W.Picker->setFocus(Qt::MouseFocusReason);
    }
    W.Type(QStringLiteral("01.01.1900"));
    W.Leave();
    EXPECT_EQ(W.Picker->date(), QDate(1900, 1, 1));
    EXPECT_FALSE(W.Picker->Refused());
}

// A section typed over its selection is read with the rest of the date: a day the month lacks is
// refused with its reason, never moved to the month's last day.
TEST_F(DateTimeInputTest, ADaySectionTypedIsReadWithTheWholeDate) {
    struct TCase {
        const char* Format;
        const char* Day;
        QDate Expected; // invalid: refused
    };
    const TCase Cases[] = {
        {"dd.MM.yyyy", "30", {}},
        {"d MMM yyyy", "30", {}},
        {"dd.MM.yyyy", "28", QDate(2026, 2, 28)},
        {"d MMM yyyy", "9", QDate(2026, 2, 9)},
    };
    const QDateTime Start(QDate(2026, 2, 17), QTime(9, 0));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Format) + " day " + Case.Day);
        TPickerWindow<TDateTimeInputOf<QDateEdit>> W(QString::fromLatin1(Case.Format), Start);
        W.Picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(W.Picker, QString::fromLatin1(Case.Day));
        W.Leave();
        if (Case.Expected.isValid()) {
            EXPECT_EQ(W.Picker->date(), Case.Expected);
            EXPECT_TRUE(W.Picker->Error().isEmpty());
        } else {
            EXPECT_EQ(W.Picker->date(), Start.date());
            EXPECT_TRUE(W.Picker->Error().startsWith(cMCPIncorrectDate)) << W.Picker->Error().toStdString();
        }
    }
}

// Where a window leaves the locale's own format, a two-digit year is shown with four.
TEST_F(DateTimeInputTest, TheLocalesShortDateShowsTheYearKept) {
    struct TCase {
        const char* Locale;
        const char* Shown;
    };
    const TCase Cases[] = {
        {"de_DE", "05.11.2026"}, {"en_US", "11/5/2026"}, {"fr_FR", "05/11/2026"}, {"C", "5 Nov 2026"}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Locale);
        const QLocale Locale{QLatin1String(Case.Locale)};
        EXPECT_EQ(Locale.toString(QDate(2026, 11, 5), DateTimeInput::LocaleDateFormat(Locale)),
                  QLatin1String(Case.Shown));
        const DateTimeInput::TReading R = DateTimeInput::Read(
            QLatin1String(Case.Shown), DateTimeInput::LocaleDateFormat(Locale), cStart, Locale);
        EXPECT_EQ(R.Value.date(), QDate(2026, 11, 5));
        EXPECT_TRUE(R.Exact);
    }
}

// Text reaches the field every way the desktop brings it, and each goes through the one reader: a
// date in another of the locale's forms is the value at once, before the field is left, its text
// as brought until then; an impossible day is refused with its reason, never moved to a nearby one;
// a text no date can become is refused.
TEST_F(DateTimeInputTest, EveryWayInGoesThroughTheReader) {
    struct TCase {
        const char* Brought;
        QDate Expected; // invalid: refused
        QString Reason = {};
    };
    const TCase Cases[] = {
        // clang-format off
        {"17.11.26", QDate(2026, 11, 17)},
        {"5. Nov. 2026", QDate(2026, 11, 5)},
        {"2026-11-05", QDate(2026, 11, 5)},
        {"30.02.2026", {}, cMCPIncorrectDate},
        {"Mittwoch", {}, cLSWrongFormat},
        // clang-format on
    };
    QLocale::setDefault(QLocale(QStringLiteral("de_DE.UTF-8")));
    int Skipped = 0;
    for (const TWayIn Way : AllWaysIn())
        for (const TCase& Case : Cases) {
            const QString Brought = QString::fromUtf8(Case.Brought);
            SCOPED_TRACE(WayName(Way) + " <- " + Case.Brought);
            TPickerWindow<TDateTimeInputOf<QDateEdit>> W(QStringLiteral("dd.MM.yyyy"), cStart);
            auto* Field = W.Picker->findChild<QLineEdit*>();
            if (!BringIn(Field, Brought, Way)) {
                ++Skipped;
                continue;
            }
            if (Case.Expected.isValid()) {
                EXPECT_EQ(W.Picker->date(), Case.Expected) << "read as it came, before the field is left";
                EXPECT_EQ(W.Picker->text(), Brought);
                W.Leave();
                EXPECT_EQ(W.Picker->date(), Case.Expected);
                EXPECT_FALSE(W.Picker->Refused()) << W.Picker->Error().toStdString();
                EXPECT_EQ(W.Picker->text(), Case.Expected.toString(QStringLiteral("dd.MM.yyyy")));
                continue;
            }
            W.Leave();
            EXPECT_EQ(W.Picker->date(), cStart.date()) << "a refused text changes nothing";
            EXPECT_TRUE(W.Picker->Error().startsWith(Case.Reason)) << W.Picker->Error().toStdString();
            if (Case.Reason == cMCPIncorrectDate) {
                EXPECT_EQ(W.Picker->text(), Brought) << "left in view to be mended";
                EXPECT_EQ(W.Picker->Error(), Case.Reason + QStringLiteral(": ") + Brought);
            }
        }
    // Where the platform keeps no X selection, the middle button brings nothing to read.
    EXPECT_EQ(Skipped, HasXSelection() ? 0 : int(std::size(Cases)));
}

// Esc gives back the last date the field took, however many refusals came after it; a date later
// than the window's latest is refused naming that day.
TEST_F(DateTimeInputTest, EscGivesBackTheLastDateTaken) {
    QLocale::setDefault(QLocale(QStringLiteral("de_DE.UTF-8")));
    TPickerWindow<TDateTimeInputOf<QDateEdit>> W(QStringLiteral("dd.MM.yyyy"), cStart);
    W.Picker->SetLatest(QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    W.Type(QStringLiteral("1.6.26"));
    W.Leave();
    ASSERT_EQ(W.Picker->date(), QDate(2026, 6, 1));
    W.Picker->setFocus(Qt::MouseFocusReason);
    W.Type(QStringLiteral("12.11.46"));
    EXPECT_EQ(W.Picker->date(), QDate(2026, 6, 1)) << "a later day is never the value, not even while typed";
    QTest::keyClick(W.Picker, Qt::Key_Return);
    EXPECT_EQ(W.Picker->Error(), QStringLiteral("Dates available no later than 16.12.2026: 12.11.46"));
    W.Type(QStringLiteral("30.02.2026"));
    QTest::keyClick(W.Picker, Qt::Key_Return);
    EXPECT_EQ(W.Picker->Error(), cMCPIncorrectDate + QStringLiteral(": 30.02.2026"));
    QTest::keyClick(W.Picker, Qt::Key_Escape);
    EXPECT_FALSE(W.Picker->Refused());
    EXPECT_EQ(W.Picker->date(), QDate(2026, 6, 1));
    EXPECT_EQ(W.Picker->text(), QStringLiteral("01.06.2026"));
    EXPECT_FALSE(W.Picker->property("HasError").toBool());
    // The latest day itself is taken.
    W.Type(QStringLiteral("16.12.26"));
    QTest::keyClick(W.Picker, Qt::Key_Return);
    EXPECT_EQ(W.Picker->date(), QDate(2026, 12, 16));
    EXPECT_FALSE(W.Picker->Refused());
}
