#pragma once

// The date, time and date-and-time pickers of the windows. Qt's own picker edits one section at a
// time: a separator typed jumps to the next section and digits typed over a selected whole are
// spread over the sections, so "2025.03.01 00:00" typed after Ctrl+A kept the current year. Here
// what the manager types (whole, or a section over its selection) is read as a whole date once it
// is complete in the picker's own spelling, or when he presses Enter or leaves the field. It is read
// in the forms a manager of the desktop's locale writes, whatever the picker shows (see Read): a
// date that exists and that no two forms read differently is the picker's value; anything else is
// refused (a day after the window's latest as soon as it reads), the value stays as it was and the
// text stays in view with the reason on the field itself (red border, the reason in a balloon
// beside it and as hint) until the field holds a date again: a mended text read whole, a
// day picked (calendar, arrows, wheel), Esc (in the field, or anywhere in its window, which then
// stays open), or a value the window sets. Text is read as it changes:
// a date typed in another form is the value at once (its text stays as typed until it is read
// whole), so a window sees it before the field is left. Text arriving whole (Ctrl+V, Shift+Insert,
// the menu's Paste, the middle button's X selection, a drop) is typed text too: the same reader,
// the same refusals, never a nearby date. Main thread only.

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QFocusEvent;
class QMenu;
class QMouseEvent;
class QShowEvent;
class QKeyEvent;

namespace DateTimeInput {

// What a typed text reads as in a picker showing Format ("yyyy.MM.dd HH:mm", "dd.MM.yyyy",
// "HH:mm:ss", "M/d/yyyy", "d MMM yyyy"...) under Locale. A date is read in each of these forms:
// - Format's own date, its year in four digits (or two where it shows two, last);
// - the locale's short date, its year in four digits or two;
// - the locale's long date without its weekday ("d. MMMM yyyy", "MMMM d, yyyy", "d MMMM yyyy"), its
//   month by the locale's full or abbreviated name in any letter case, the names' and the form's
//   dots and commas typed or not, its year in four digits or two;
// - ISO "yyyy-MM-dd" and the console's own year-first "yyyy.MM.dd".
// Days, months, hours, minutes and seconds may be typed with one digit. A two-digit year is read
// only where a form puts the year last, as the year that puts the date within 80 years back (in)
// and 20 years ahead (out) of today. Where Format has a time, "H:mm" or "H:mm:ss" may follow the
// date after a blank; a date typed without it is the day's start. A time picker reads "H:mm" or
// "H:mm:ss". Base gives the parts Format lacks (the day of a time picker, the time of a date
// picker). Refused: a text no form reads (cLSWrongFormat), a day that does not exist
// (cMCPIncorrectDate), a time that does not exist (cMFInvalidValue), and a text two forms read as
// different dates (cMCPAmbiguousDate naming both, as the locale writes them with the month's name).
struct TReading {
    QDateTime Value;        // valid when read
    QString Refusal;        // empty when read
    bool Exact = false;     // the text is exactly the format's own spelling of Value
    bool Ambiguous = false; // refused as two forms read it as different dates
};
TReading Read(const QString& Text, const QString& Format, const QDateTime& Base,
              const QLocale& Locale = QLocale());
// The format has only parts Read knows (no day names, no AM/PM).
bool CanRead(const QString& Format);
// The text may still become one Read takes: its characters are those of the forms (the locale's
// month names' letters included) and it is not longer than the longest of them.
bool MayBecome(const QString& Text, const QString& Format, const QLocale& Locale = QLocale());
// A display format with its year in four digits: a typed year is shown as it is kept.
QString WithFourDigitYear(QString Format);
// The locale's short date, its year in four digits.
QString LocaleDateFormat(const QLocale& Locale = QLocale());
// The day two-digit years are read around: the current date unless a test sets one (an invalid date
// returns to the current date).
void SetToday(const QDate& Day);

// Every picker of Window that refuses a text given back the last date it took, as Esc in it does.
void GiveBackRefused(QWidget* Window);

// The right-click menu of a one-line field: Undo, Redo, Cut, Copy, Paste, Delete and Select All,
// each connected to the field's own slot and named ("edit-paste", ...) so that a field can send one
// through its own reader.
QMenu* FieldMenu(QLineEdit* Field);

// The texts a window's own rules give its date field's refusals, used as they stand, nothing of the
// typed text added (it stays in view in the field): NoDate for a text that is no day the field
// takes (emptied, no date, a day that does not exist or before the earliest), AfterLatest for a
// day after the latest, its %s that day as the field writes it. A text two forms read as different
// dates is still refused naming both. Without them a refusal is its reason, ": " and the text
// refused; the reason alone for an emptied field.
struct TRefusalTexts {
    QString NoDate;
    QString AfterLatest;
};

// The shared part of the pickers below.
class TTypedText {
public:
    explicit TTypedText(QDateTimeEdit* Edit) : FEdit(Edit) {}
    // The picker's text is read here, not by the picker: while it is typed, and while a refused
    // text stays in view.
    bool Owns() const { return FTyping || !FError.isEmpty(); }
    // Takes a typing key into the field; false for a key the picker handles itself.
    bool Key(QKeyEvent* Event, QLineEdit* Field);
    // Text arriving whole into the field in place of its selection, or at the caret: a paste, the X
    // selection, a drop. Read as typed; a text no date can become is refused at once.
    void Insert(const QString& Text, QLineEdit* Field);
    // The field's mouse, drop and menu events that bring text: true when taken here.
    bool FieldEvent(QEvent* Event, QLineEdit* Field);
    // The field's right-click menu, its edits going through the reader; Step steps the picker.
    void ContextMenu(QContextMenuEvent* Event, QLineEdit* Field, QAbstractSpinBox::StepEnabled Steps,
                     const std::function<void(int)>& Step);
    // The field's right-click menu is open.
    bool InMenu() const { return FInMenu; }
    // The latest value the window takes: a later one is refused naming it (none: the picker's
    // maximum alone).
    void SetLatest(const QDateTime& Latest) {
        FLatest = [Latest] { return Latest; };
    }
    // The same read off the window's clock whenever the field reads a date.
    void SetLatestClock(std::function<QDateTime()> Latest) { FLatest = std::move(Latest); }
    void SetRefusalTexts(const TRefusalTexts& Texts) { FTexts = Texts; }
    // Reads what was typed: the value, or the refusal shown on the field.
    void Commit();
    QValidator::State Validate(const QString& Text) const;
    QDateTime FromText(const QString& Text) const;
    // The refused text, for the value it left as it was: it stays in view whatever redraws the field.
    std::optional<QString> TextFor(const QDateTime& Value) const;
    // The refusal shown on the field, empty when none.
    QString Error() const { return FError; }
    // A day picked in the calendar: the refusal goes and the value shows.
    void GiveBack();
    // Before the picker steps its value (arrows, wheel): what is typed is read first, a refusal goes.
    void BeforeStep();
    // The value changed otherwise (a step, the calendar, the window): a refusal goes.
    void ValueChanged();
    // Told whenever a refusal shows or goes: a window holds back what depends on the field.
    void SetOnRefusalChanged(std::function<void()> Handler) { FOnRefusalChanged = std::move(Handler); }

private:
    void Begin();
    // What the text reads now becomes the value, the text left as typed; a text that does not read
    // (yet) leaves the value the typing began with.
    void Reread();
    enum TRange { rgInside, rgAfterLatest, rgBeforeEarliest };
    // Where a date read lies against the picker's range and the window's latest.
    TRange Range(const QDateTime& Value) const;
    QDateTime Latest() const;
    // What the field says of Text, read as R; empty when it takes it.
    QString RefusalOf(const TReading& R, const QString& Text) const;
    void ShowError(const QString& Reason, const QString& Text);
    void ClearError();

    QDateTimeEdit* FEdit;
    bool FTyping = false;
    QString FError;
    QString FRefusedText;
    QDateTime FKept;   // the value the refused text left as it was
    QDateTime FBefore; // the value when the typing began
    std::function<QDateTime()> FLatest;
    TRefusalTexts FTexts;
    bool FInMenu = false;
    // The field's own look and hint, put back when the error goes.
    QString FSavedStyle;
    QString FSavedHint;
    std::function<void()> FOnRefusalChanged;
};

} // namespace DateTimeInput

// The picker: TDateTimeInputOf<QDateEdit>, <QTimeEdit> or <QDateTimeEdit>, used as its base.
template <class TBase> class TDateTimeInputOf : public TBase {
public:
    explicit TDateTimeInputOf(QWidget* Parent = nullptr) : TBase(Parent) {
        // The locale's own format, where a window sets none, shows the year as it is kept.
        this->setDisplayFormat(DateTimeInput::WithFourDigitYear(this->displayFormat()));
        QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { FTyped.ValueChanged(); });
        // Drops and the X selection reach the text only through the reader.
        this->lineEdit()->setAcceptDrops(true);
        this->lineEdit()->installEventFilter(this);
    }
    QString Error() const { return FTyped.Error(); }
    bool Refused() const { return !FTyped.Error().isEmpty(); }
    void OnRefusalChanged(std::function<void()> Handler) { FTyped.SetOnRefusalChanged(std::move(Handler)); }
    // Reads what is being typed now, as leaving the field would: a press that sends reads it first.
    void Commit() { FTyped.Commit(); }
    // The latest value the window takes (its server's day, say): a later one typed is refused on
    // the field, naming it. An invalid one: the picker's maximum alone.
    void SetLatest(const QDateTime& Latest) { FTyped.SetLatest(Latest); }
    // The same read off the window's clock whenever the field reads a date: the latest moves on
    // with it, and the field never refuses what the window's own checks take.
    void SetLatestClock(std::function<QDateTime()> Latest) { FTyped.SetLatestClock(std::move(Latest)); }
    // The window's own texts for the field's refusals.
    void SetRefusalTexts(const DateTimeInput::TRefusalTexts& Texts) { FTyped.SetRefusalTexts(Texts); }

    void stepBy(int Steps) override {
        FTyped.BeforeStep();
        TBase::stepBy(Steps);
    }

protected:
    QValidator::State validate(QString& Text, int& Pos) const override {
        return FTyped.Owns() ? FTyped.Validate(Text) : TBase::validate(Text, Pos);
    }
    void fixup(QString& Text) const override {
        // A text being typed or refused is never made into some other date.
        if (!FTyped.Owns())
            TBase::fixup(Text);
    }
    QDateTime dateTimeFromText(const QString& Text) const override {
        return FTyped.Owns() ? FTyped.FromText(Text) : TBase::dateTimeFromText(Text);
    }
    QString textFromDateTime(const QDateTime& Value) const override {
        if (std::optional<QString> Refused = FTyped.TextFor(Value))
            return *Refused;
        return TBase::textFromDateTime(Value);
    }
    void keyPressEvent(QKeyEvent* Event) override {
        WatchCalendar();
        if (!FTyped.Key(Event, this->lineEdit()))
            TBase::keyPressEvent(Event);
    }
    void mousePressEvent(QMouseEvent* Event) override {
        WatchCalendar();
        TBase::mousePressEvent(Event);
    }
    bool focusNextPrevChild(bool Next) override {
        // Tab goes on from the date typed, not from a section the picker jumps to.
        FTyped.Commit();
        return TBase::focusNextPrevChild(Next);
    }
    void focusOutEvent(QFocusEvent* Event) override {
        // The field's own menu takes the focus a moment: its Paste goes on with the typing.
        if (!FTyped.InMenu())
            FTyped.Commit();
        TBase::focusOutEvent(Event);
    }
    void showEvent(QShowEvent* Event) override {
        WatchCalendar();
        TBase::showEvent(Event);
    }
    void contextMenuEvent(QContextMenuEvent* Event) override {
        FTyped.ContextMenu(Event, this->lineEdit(), this->stepEnabled(),
                           [this](int Steps) { stepBy(Steps); });
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == this->window() && Watched != this) {
            // Watched only while this field refuses a text: an Esc that reached the window gives
            // back every date its fields refused, and closes nothing.
            if (Event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(Event)->key() != Qt::Key_Escape ||
                !Refused())
                return TBase::eventFilter(Watched, Event);
            DateTimeInput::GiveBackRefused(this->window());
            return true;
        }
        if (Watched != this->lineEdit())
            return TBase::eventFilter(Watched, Event);
        if (Event->type() == QEvent::ContextMenu) {
            // The field's own menu would paste past the reader: the picker's menu instead.
            contextMenuEvent(static_cast<QContextMenuEvent*>(Event));
            return true;
        }
        return FTyped.FieldEvent(Event, this->lineEdit()) || TBase::eventFilter(Watched, Event);
    }

private:
    // A day picked in the calendar is a date, the one the field kept included. Looked for before
    // the calendar can open: it exists only once the window asks for a popup.
    void WatchCalendar() {
        if (QCalendarWidget* Calendar = this->calendarPopup() ? this->calendarWidget() : nullptr;
            Calendar && Calendar != FCalendar) {
            FCalendar = Calendar;
            QObject::connect(Calendar, &QCalendarWidget::clicked, this, [this] { FTyped.GiveBack(); });
            QObject::connect(Calendar, &QCalendarWidget::activated, this, [this] { FTyped.GiveBack(); });
        }
    }

    DateTimeInput::TTypedText FTyped{this};
    QPointer<QCalendarWidget> FCalendar;
};

using TDateTimeInput = TDateTimeInputOf<QDateTimeEdit>;
