/*
 * Builds date, time and number fields with common formats and limits, and converts between them
 * and TDateTime, whose whole part is the day and whose fraction is the time of day. SetDateEdit
 * and SetTimeEdit split such a value over two pickers, and CombineDateTime joins it again.
 */
#include "admin/EditorFields.h"

#include "components/KELMCalendarPicker/DateTimeInput.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"

#include <QDateEdit>
#include <QLocale>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>
#include <limits>

QDateEdit* MakeDateEdit(QWidget* Parent) {
    auto* E = new TDateTimeInputOf<QDateEdit>(Parent);
    E->setCalendarPopup(true);
    E->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    E->setMinimumWidth(110);
    return E;
}

QTimeEdit* MakeTimeEdit(QWidget* Parent) {
    auto* E = new TDateTimeInputOf<QTimeEdit>(Parent);
    E->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return E;
}

TKELMSpinEdit* MakeFloatEdit(QWidget* Parent, double Min, double Max, int Precision) {
    auto* E = new TKELMSpinEdit(Parent);
    E->SetSpinType(kstFloat);
    E->SetPrecision(Precision);
    // A minus sign is accepted only when the range reaches below zero.
    E->SetSigned(Min < 0);
    E->ValueConstraints().SetMinFloat(Min);
    E->ValueConstraints().SetMaxFloat(Max);
    E->SetIsCheckMinValue(true);
    E->SetIsCheckMaxValue(true);
    E->setFixedHeight(TKELMSpinEdit::FixedHeight);
    E->setMinimumWidth(140);
    return E;
}

TKELMSpinEdit* MakeIntEdit(QWidget* Parent, int Min, int Max) {
    auto* E = new TKELMSpinEdit(Parent);
    E->SetSpinType(kstInteger);
    E->ValueConstraints().SetMinInteger(Min);
    E->ValueConstraints().SetMaxInteger(Max);
    E->SetIsCheckMinValue(true);
    E->SetIsCheckMaxValue(true);
    E->setFixedHeight(TKELMSpinEdit::FixedHeight);
    E->setMinimumWidth(140);
    return E;
}

void SetDateEdit(QDateEdit* Edit, TDateTime Value) {
    const QDate Day = DateTimeUnit::DateOfDateTime(Value);
    // A value with no valid day falls back to day zero of TDateTime.
    Edit->setDate(Day.isValid() ? Day : QDate(1899, 12, 30));
}

void SetTimeEdit(QTimeEdit* Edit, TDateTime Value) {
    // Capped at the day's last millisecond, since a full day's count would make an invalid QTime.
    Edit->setTime(QTime::fromMSecsSinceStartOfDay(
        int(std::min<qint64>(DateTimeUnit::MSecsOfDay(Value), DateTimeUnit::cMSecsPerDay - 1))));
}

TDateTime CombineDateTime(const QDateEdit* Date, const QTimeEdit* Time) {
    const double Days = std::floor(DateTimeUnit::ToDateTime(QDateTime(Date->date(), QTime(0, 0))));
    // For day 45000 and 06:00:00 this is 45000 + 21600000 / 86400000 = 45000.25.
    return Days + Time->time().msecsSinceStartOfDay() / double(DateTimeUnit::cMSecsPerDay);
}

double ReadNumber(const QString& Text) {
    const QString T = Text.trimmed();
    bool Ok = false;
    double Value = QLocale().toDouble(T, &Ok);
    // Under a locale with a decimal comma and spaces between groups, "2.5" fails the first reading
    // and gives 2.5 here. Callers must test the result with isnan, as NaN compares unequal even to
    // itself.
    if (!Ok)
        Value = QLocale::c().toDouble(QString(T).replace(QLatin1Char(','), QLatin1Char('.')), &Ok);
    return Ok ? Value : std::numeric_limits<double>::quiet_NaN();
}
