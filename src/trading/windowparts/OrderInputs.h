#pragma once

// The price and volume inputs of the order windows that edit an order's own figures (new order,
// change pending order, change position, and the stops box they share): built and given their
// limits in one place, so that a rule of these inputs changed once changes in every window.

#include <QRect>

class QWidget;
class TKELMCombobox;
class TKELMSpinEdit;

// A price input at At on Parent: a number with its error mark. Disabled until the window knows its
// symbol when Enabled is false.
TKELMSpinEdit* AddPriceInput(QWidget* Parent, const char* Name, const QRect& At, bool Enabled = true);

// The price input's limits for a symbol of Digits decimals: DigitBudget digits in all, a price
// below a billion points, one point a step.
void SetPriceInputFormat(TKELMSpinEdit* Edit, int Digits, int DigitBudget);

// A volume (or amount of money) input at X, Y on Parent, Width wide: a number typed or picked from
// its list, with its error mark.
TKELMCombobox* AddVolumeInput(QWidget* Parent, const char* Name, int X, int Y, int Width);
