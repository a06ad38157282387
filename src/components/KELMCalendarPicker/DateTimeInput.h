#pragma once

// The date, time and date-and-time pickers of the windows. Qt's own picker edits one section at a
// time: a separator typed jumps to the next section and digits typed over a selected whole are
// spread over the sections, so "2025.03.01 00:00" typed after Ctrl+A kept the current year. Here
// what the manager types (whole, or a section over its selection) is read as a whole date in the
// picker's display format, or the documents' year-first date, once it is complete, or when he
// presses Enter or leaves the field: a date that exists is the picker's value, anything else is
// refused with its reason on the field itself (red border, the reason as hint) and the value stays
// as it was before the typing: never another day, year or the month's last day. Arrows, the wheel
// and the calendar work as before. Main thread only.

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QString>

#include <functional>

class QFocusEvent;
class QShowEvent;
class QKeyEvent;

namespace DateTimeInput {

// What a typed text reads as in a display format ("yyyy.MM.dd HH:mm", "dd.MM.yyyy", "HH:mm:ss",
// "M/d/yy", "d MMM yyyy"...) or, for a date, in the documents' "yyyy.MM.dd" in place of the format's
// date. Two-digit days, months, hours, minutes and seconds may be typed with one digit; a year
// with two digits (one of this century) or four, whatever the format shows; a month the format
// names by the locale's name, in any case. Base gives the parts the format lacks (the day of a
// time picker).
struct TReading {
    QDateTime Value;    // valid when read
    QString Refusal;    // empty when read
    bool Exact = false; // the text is exactly the format's own spelling of Value
};
TReading Read(const QString& Text, const QString& Format, const QDateTime& Base,
              const QLocale& Locale = QLocale());
// The format has only parts Read knows (no day names, no AM/PM).
bool CanRead(const QString& Format);
// The characters a text of Format may hold while being typed.
bool MayBecome(const QString& Text, const QString& Format, const QLocale& Locale = QLocale());
// A display format with its year in four digits: a typed year is shown as it is kept.
QString WithFourDigitYear(QString Format);
// The locale's short date, its year in four digits.
QString LocaleDateFormat(const QLocale& Locale = QLocale());

// The shared part of the pickers below.
class TTypedText {
public:
    explicit TTypedText(QDateTimeEdit* Edit) : FEdit(Edit) {}
    bool IsTyping() const { return FTyping; }
    // Takes a typing key into the field; false for a key the picker handles itself.
    bool Key(QKeyEvent* Event, QWidget* Field);
    // Reads what was typed: the value, or the refusal shown on the field.
    void Commit();
    QValidator::State Validate(const QString& Text) const;
    QDateTime FromText(const QString& Text) const;
    // The refusal shown on the field, empty when none.
    QString Error() const { return FError; }
    void ClearError();
    // A date picked otherwise takes the error away.
    void ValueChanged();
    // Told whenever a refusal shows or goes: a window holds back what depends on the field.
    void SetOnRefusalChanged(std::function<void()> Handler) { FOnRefusalChanged = std::move(Handler); }

private:
    void ShowError(const QString& Reason);

    QDateTimeEdit* FEdit;
    bool FTyping = false;
    QString FError;
    QDateTime FKept;   // the value the refused text left as it was
    QDateTime FBefore; // the value when the typing began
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
    }
    QString Error() const { return FTyped.Error(); }
    bool Refused() const { return !FTyped.Error().isEmpty(); }
    void OnRefusalChanged(std::function<void()> Handler) { FTyped.SetOnRefusalChanged(std::move(Handler)); }
    // Reads what is being typed now, as leaving the field would: a press that sends reads it first.
    void Commit() { FTyped.Commit(); }

protected:
    QValidator::State validate(QString& Text, int& Pos) const override {
        return FTyped.IsTyping() ? FTyped.Validate(Text) : TBase::validate(Text, Pos);
    }
    QDateTime dateTimeFromText(const QString& Text) const override {
        return FTyped.IsTyping() ? FTyped.FromText(Text) : TBase::dateTimeFromText(Text);
    }
    void keyPressEvent(QKeyEvent* Event) override {
        if (!FTyped.Key(Event, this->lineEdit()))
            TBase::keyPressEvent(Event);
    }
    bool focusNextPrevChild(bool Next) override {
        // Tab goes on from the date typed, not from a section the picker jumps to.
        FTyped.Commit();
        return TBase::focusNextPrevChild(Next);
    }
    void focusOutEvent(QFocusEvent* Event) override {
        FTyped.Commit();
        TBase::focusOutEvent(Event);
    }
    void showEvent(QShowEvent* Event) override {
        // A day picked in the calendar is a date, the one the field kept included.
        if (QCalendarWidget* Calendar = this->calendarPopup() ? this->calendarWidget() : nullptr;
            Calendar && !FCalendar) {
            FCalendar = Calendar;
            QObject::connect(Calendar, &QCalendarWidget::clicked, this, [this] { FTyped.ClearError(); });
        }
        TBase::showEvent(Event);
    }

private:
    DateTimeInput::TTypedText FTyped{this};
    QPointer<QCalendarWidget> FCalendar;
};

using TDateTimeInput = TDateTimeInputOf<QDateTimeEdit>;
