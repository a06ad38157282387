#pragma once

// The date, time and number fields the closed-trade and option deal editors share, and the reading
// of a date-time out of a date and a time picker. Main thread only.

#include "ClientLayer/DateTimeUnit.h"

#include <QString>

class QDateEdit;
class QTimeEdit;
class QWidget;
class TKELMSpinEdit;

QDateEdit* MakeDateEdit(QWidget* Parent);
// Hours, minutes and seconds.
QTimeEdit* MakeTimeEdit(QWidget* Parent);
TKELMSpinEdit* MakeFloatEdit(QWidget* Parent, double Min, double Max, int Precision);
TKELMSpinEdit* MakeIntEdit(QWidget* Parent, int Min, int Max);
void SetDateEdit(QDateEdit* Edit, TDateTime Value);
void SetTimeEdit(QTimeEdit* Edit, TDateTime Value);
// The day of the date picker plus the time of day of the time picker.
TDateTime CombineDateTime(const QDateEdit* Date, const QTimeEdit* Time);
// A number as typed, in the user's locale or with a point; NaN when the text is none.
double ReadNumber(const QString& Text);
