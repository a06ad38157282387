#include "Controls_fixture.h"

#include "ClientLayer/Captions.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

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

class DateTimeInputTest : public ControlsTest {};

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
        // The archive window.
        {"yyyy.MM.dd HH:mm", "2025.03.01 00:00", QDateTime(QDate(2025, 3, 1), QTime(0, 0)), {}, true},
        {"yyyy.MM.dd HH:mm", "2025.3.1 7:05", QDateTime(QDate(2025, 3, 1), QTime(7, 5)), {}},
        {"yyyy.MM.dd HH:mm", "2024.02.29 23:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59)), {}, true},
        {"yyyy.MM.dd HH:mm", "2025.02.30 00:00", {}, cMCPIncorrectDate},
        {"yyyy.MM.dd HH:mm", "2025.02.29 12:00", {}, cMCPIncorrectDate},
        {"yyyy.MM.dd HH:mm", "2025.03.01 24:00", {}, cMFInvalidValue},
        {"yyyy.MM.dd HH:mm", "25.03.01 00:00", {}, cLSWrongFormat},
        {"yyyy.MM.dd HH:mm", "2025.03.01", {}, cLSWrongFormat},
        // The holiday editor's date, the editors' and recovery's day-first dates.
        {"yyyy.MM.dd", "2025.03.01", QDateTime(QDate(2025, 3, 1), cStart.time()), {}, true},
        {"dd.MM.yyyy", "01.03.2025", QDateTime(QDate(2025, 3, 1), cStart.time()), {}, true},
        {"dd.MM.yyyy", "30.02.2025", {}, cMCPIncorrectDate},
        {"dd.MM.yyyy", "1.3.25", {}, cLSWrongFormat},
        // A locale's short date with a two-digit year (the position's opening date).
        {"dd.MM.yy", "01.03.25", QDateTime(QDate(2025, 3, 1), cStart.time()), {}, true},
        {"M/d/yy", "3/1/25", QDateTime(QDate(2025, 3, 1), cStart.time()), {}, true},
        {"M/d/yy", "2/30/25", {}, cMCPIncorrectDate},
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
            EXPECT_EQ(W.Picker->text(), Case.Expected.toString(QString::fromLatin1(Case.Format)));
        } else {
            EXPECT_EQ(W.Picker->dateTime(), cStart) << "a refused text changes nothing";
            EXPECT_EQ(W.Picker->Error(), Case.Reason + QStringLiteral(": ") + Typed);
            EXPECT_EQ(W.Picker->toolTip(), W.Picker->Error());
            EXPECT_TRUE(W.Picker->property("HasError").toBool());
            EXPECT_EQ(W.Picker->text(), cStart.toString(QString::fromLatin1(Case.Format)));
            if (Picture++ == 0)
                SavePicture(&W.Window, QStringLiteral("datetime_refused"));
        }
    }
}

// Enter reads the text as leaving the field does; typing again, or a date picked otherwise, takes
// the error away; letters are not typed at all.
TEST_F(DateTimeInputTest, EnterReadsTheTextAndTheErrorGoesWithTheNextDate) {
    TPickerWindow<TDateTimeInputOf<QDateEdit>> W(QStringLiteral("dd.MM.yyyy"), cStart);
    W.Picker->setStyleSheet(QStringLiteral("QDateEdit{color:#101010;}"));
    W.Type(QStringLiteral("31.04.2025"));
    QTest::keyClick(W.Picker, Qt::Key_Return);
    EXPECT_EQ(W.Picker->date(), cStart.date());
    EXPECT_EQ(W.Picker->Error(), cMCPIncorrectDate + QStringLiteral(": 31.04.2025"));
    W.Type(QStringLiteral("3"));
    EXPECT_TRUE(W.Picker->Error().isEmpty());
    EXPECT_EQ(W.Picker->styleSheet(), QStringLiteral("QDateEdit{color:#101010;}")) << "its own look back";
    QTest::keyClicks(W.Picker, QStringLiteral("0x.04.2025"));
    EXPECT_EQ(W.Picker->text(), QStringLiteral("30.04.2025"));
    EXPECT_EQ(W.Picker->date(), QDate(2025, 4, 30));

    W.Type(QStringLiteral("31.04.2025"));
    W.Leave();
    ASSERT_FALSE(W.Picker->Error().isEmpty());
    W.Picker->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(W.Picker, Qt::Key_Up);
    EXPECT_NE(W.Picker->date(), QDate(2025, 4, 30));
    EXPECT_TRUE(W.Picker->Error().isEmpty());

    // Esc while typing puts the date back as it was.
    const QDate Before = W.Picker->date();
    W.Type(QStringLiteral("01.01.20"));
    QTest::keyClick(W.Picker, Qt::Key_Escape);
    EXPECT_EQ(W.Picker->date(), Before);
    EXPECT_EQ(W.Picker->text(), Before.toString(QStringLiteral("dd.MM.yyyy")));
}
