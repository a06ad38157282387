#pragma once

// The price and volume inputs of the order windows: built and given their limits and key rules in
// one place, so that a rule of these inputs changed once changes in every window. Two looks: the
// filled inputs of the windows that edit an order's own figures (new order, change pending order,
// change position, and the stops box they share), and the plain system spin boxes and combos of the
// pending, close and option windows.

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QWidget;
class TKELMCombobox;
class TKELMSpinEdit;

// A price input at At on Parent: a number with its error mark. Disabled until the window knows its
// symbol when Enabled is false.
TKELMSpinEdit* AddPriceInput(QWidget* Parent, const char* Name, const QRect& At, bool Enabled = true);

// The price input's limits for a symbol of Digits decimals: DigitBudget digits in all, a price
// below a billion points, one point a step.
void SetPriceInputFormat(TKELMSpinEdit* Edit, int Digits, int DigitBudget);

// Why a money input (a typed amount, see TKELMSpinEdit::SetTypedAmount) takes not its text: Missing
// while no digit is typed (an empty text, a lone minus), the typed amount's own reason, or "Invalid
// value" beyond the input's limits; empty when it reads.
QString AmountInputHint(const TKELMSpinEdit* Edit, const QString& Missing);

// A volume (or amount of money) input at X, Y on Parent, Width wide: a number typed or picked from
// its list, with its error mark.
TKELMCombobox* AddVolumeInput(QWidget* Parent, const char* Name, int X, int Y, int Width);

// The ready-made volumes of the volume lists, ascending: in lots 1, 2 and 5 times the powers of ten
// from the step's Decimals down to 100, and 999; in money 1, 2 and 5 up to 50000, 8000 and 100000.
QList<double> ReadyVolumes(bool InMoney, int Decimals);

// --- The plain look ---

// A price input of the plain look at At on Parent. A paste passes only when it is a price.
QDoubleSpinBox* AddPlainPriceInput(QWidget* Parent, const char* Name, const QRect& At);
// Its format for a symbol of Digits decimals: one point a step.
void SetPriceInputFormat(QDoubleSpinBox* Edit, int Digits);
// The largest price an input of a symbol of Digits decimals takes: below a billion points.
double MaxInputPrice(int Digits);

// The keys a plain volume input takes, asked at each key, typed as they are; a separator is kept and
// the window says what is wrong with the text. In money (InMoney) any key, and a text pasted, dropped
// or brought by the middle button, as every money field takes them, with at most AmountDigits digits
// typed and no leading zero; in lots the keys amounts are written with, a volume of at most three
// whole digits, and nothing pasted. Delete right before the separator takes the first decimal.
struct TVolumeKeys {
    std::function<bool()> InMoney;
    int AmountDigits = 8;
};

// A volume (or amount) input of the plain look at At on Parent: an editable combo whose list is
// never added to. With Keys (InMoney set) its keys follow them; without, any key is typed.
QComboBox* AddPlainVolumeInput(QWidget* Parent, const char* Name, const QRect& At, TVolumeKeys Keys = {});
// The same over a combo made by the window (one that fills its list when it drops down).
QComboBox* MakePlainVolumeInput(QComboBox* Combo, const char* Name, const QRect& At, TVolumeKeys Keys = {});
