#pragma once

// The pieces the stops box of the order windows (TChangeStops: new order, change pending order and
// change position) is made of: the entry mode button with its menu, the panel of conversions under a
// stop input, and a stop input's rules in each mode.

#include "trading/rules/StopsCalculator.h"

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QObject;
class QRect;
class QToolButton;
class QWidget;
class TKELMSpinEdit;

struct TRestrictionsMenu {
    QToolButton* Button = nullptr;
    QMenu* Menu = nullptr;
    QAction *ByPrice = nullptr, *ByPips = nullptr, *ByProfit = nullptr;
};

// The mode button at Geometry on Parent with its menu (by price, by points, by money). Pick gets the
// mode chosen, in Receiver's lifetime; the money item is enabled only while ProfitAvailable says so
// as the menu opens.
TRestrictionsMenu AddRestrictionsMenu(QWidget* Parent, QObject* Receiver, const QRect& Geometry,
                                      std::function<void(StopsCalculator::TRestrictionsType)> Pick,
                                      std::function<bool()> ProfitAvailable);

// The panel at Geometry under a stop input: two lines of conversions in small rich text.
QWidget* AddConversionPanel(QWidget* Parent, const char* Name, const QRect& Geometry, QLabel*& Upper,
                            QLabel*& Lower, const char* UpperName, const char* LowerName);

// A stop input's rules in mode Type: points and money signed, a price unsigned with the symbol's
// Digits; DigitBudget digits in all, money within MaxMoney either way and read as a typed amount.
// Whether an empty input counts as 0 stays the window's.
void SetStopInputFormat(TKELMSpinEdit* Edit, StopsCalculator::TRestrictionsType Type, int Digits,
                        int DigitBudget, double MaxMoney);
