/*
 * Ties a window to its date and time pickers, so that a refused text holds back what the window
 * would send. Calls reach a picker through WithPicker, which finds its concrete type by casts.
 * Watch keeps guarded pointers to the fields and hands each the window's callback; Refused and
 * Commit then go over that list, and the destructor takes the callbacks back. The static methods
 * work on a field directly, watched or not.
 */
#include "components/KELMCalendarPicker/DateFieldHold.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"

#include <QDateEdit>
#include <QTimeEdit>
#include <QtGlobal>

#include <type_traits>
#include <utility>

namespace {

// Do on the picker behind Field; false for a field that is no picker of the program.
template <class TField, class TDo> bool WithPicker(TField* Field, TDo&& Do) {
    using TDateInput = TDateTimeInputOf<QDateEdit>;
    using TTimeInput = TDateTimeInputOf<QTimeEdit>;
    using TBothInput = TDateTimeInputOf<QDateTimeEdit>;
    // Carries the field's constness into the casts, since dynamic_cast cannot drop it; a null
    // Field fails all three and gives false.
    constexpr bool Const = std::is_const_v<TField>;
    if (auto* D = dynamic_cast<std::conditional_t<Const, const TDateInput, TDateInput>*>(Field))
        Do(*D);
    else if (auto* T = dynamic_cast<std::conditional_t<Const, const TTimeInput, TTimeInput>*>(Field))
        Do(*T);
    else if (auto* B = dynamic_cast<std::conditional_t<Const, const TBothInput, TBothInput>*>(Field))
        Do(*B);
    else
        return false;
    return true;
}

} // namespace

TDateFieldHold::~TDateFieldHold() {
    // A picker destroyed before this object has left a null pointer here and is passed over.
    for (const QPointer<QDateTimeEdit>& F : std::as_const(FFields))
        if (F)
            WithPicker(F.data(), [](auto& Picker) { Picker.OnRefusalChanged({}); });
}

void TDateFieldHold::Watch(std::initializer_list<QDateTimeEdit*> Fields, std::function<void()> Changed) {
    for (QDateTimeEdit* F : Fields) {
        FFields << F;
        // Changed is passed as a copy, not moved: the next field needs it too.
        const bool Picker = WithPicker(F, [&](auto& P) { P.OnRefusalChanged(Changed); });
        Q_ASSERT(Picker);
        Q_UNUSED(Picker);
    }
}

bool TDateFieldHold::Refused(const QDateTimeEdit* Field) {
    bool Refused = false;
    // A field that is no picker leaves the answer false.
    WithPicker(Field, [&](const auto& Picker) { Refused = Picker.Refused(); });
    return Refused;
}

bool TDateFieldHold::Refused() const {
    for (const QPointer<QDateTimeEdit>& F : FFields)
        if (F && Refused(F.data()))
            return true;
    return false;
}

bool TDateFieldHold::Commit() const {
    // No stop at the first refusal: every picker reads its text, so each wrong one shows its own
    // reason.
    for (const QPointer<QDateTimeEdit>& F : FFields)
        if (F)
            WithPicker(F.data(), [](auto& Picker) { Picker.Commit(); });
    return !Refused();
}

void TDateFieldHold::SetLatest(QDateTimeEdit* Field, const QDateTime& Latest) {
    WithPicker(Field, [&](auto& Picker) { Picker.SetLatest(Latest); });
}

QDate TDateFieldHold::ServerDay(double ServerNow) {
    return ServerNow > 0 ? DateTimeUnit::DateOfDateTime(ServerNow) : QDate();
}

void TDateFieldHold::SetLatestServerDay(std::initializer_list<QDateTimeEdit*> Fields, double ServerNow) {
    const QDate Day = ServerDay(ServerNow);
    // Midnight is enough where a field shows only a date, as days alone are compared there. An
    // invalid bound leaves just the picker's own maximum.
    for (QDateTimeEdit* Field : Fields)
        SetLatest(Field, Day.isValid() ? QDateTime(Day, QTime(0, 0)) : QDateTime());
}

void TDateFieldHold::FollowServerDay(QDateTimeEdit* Field, std::function<double()> ServerClock) {
    WithPicker(Field, [&](auto& Picker) {
        // ServerClock is captured by value, because the picker calls it long after this method
        // returned.
        Picker.SetLatestClock([ServerClock] {
            const QDate Day = ServerDay(ServerClock());
            return Day.isValid() ? QDateTime(Day, QTime(0, 0)) : QDateTime();
        });
    });
}

void TDateFieldHold::SetRefusalTexts(QDateTimeEdit* Field, const DateTimeInput::TRefusalTexts& Texts) {
    WithPicker(Field, [&](auto& Picker) { Picker.SetRefusalTexts(Texts); });
}

// Field is used directly here, so it must not be null.
QString TDateFieldHold::TimeAvailableUpTo(const QDateTimeEdit* Field, const QTime& Latest) {
    // In the field's own form, so the time named can be typed back as it reads.
    return cMCPTimeAvailableUpTo + QLatin1Char(' ') + Field->locale().toString(Latest, Field->displayFormat());
}
