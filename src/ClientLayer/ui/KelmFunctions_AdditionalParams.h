#pragma once

// The "Additional parameters" column of the position, order, option and risk-desk grids: the one
// line of extra values the manager chose (margin, take profit, stop loss, ...), the submenus that
// choose them, and the take profit and stop loss read back out of such a line.
//
// Parts are "<caption>: <value> " joined by "/ "; the captions follow the current language. A menu
// item keeps its parameter's index as its data, so a toggle never depends on the item's caption
// (a translated or accelerated caption still toggles the right parameter). Main thread only.

#include "ClientLayer/DateTimeUnit.h"

#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
struct TOptionDeal;
struct TOptionPosition;
namespace Structure {
class TPendingOrder;
class TPosition;
class TSymbol;
} // namespace Structure

// Parameters of the 16-bit set, by bit index.
inline constexpr int cAdditionalParamCount = 10;
// Parameters of the risk-desk deals' 8-bit set: 0 top border, 1 bottom border, 2 interval.
inline constexpr int cRiskDeskParamCount = 3;

// Caption of a parameter index; empty for another index.
QString AdditionalParamName(int Index);
QString RiskDeskParamName(int Index);
// Index of a caption; 0 for an unknown caption.
int AdditionalParamIndex(const QString& Caption);
int RiskDeskParamIndex(const QString& Caption);

// An open position by Flags (margin, or volume for an account trading in money; take profit, stop
// loss, swap, commission).
QString PositionAdditionalParamsText(const Structure::TPosition& Position, std::uint16_t Flags);
// A pending order: its take profit and stop loss only, as Flags choose them.
QString PendingOrderAdditionalParamsText(const Structure::TPendingOrder& Order, std::uint16_t Flags);
// A closed option deal by the risk-desk set (borders and interval, 4 decimals).
QString OptionDealAdditionalParamsText(const TOptionDeal& Deal, std::uint8_t Flags);

// How an option's expiry is written: its date, the time left, or (both off) not at all.
struct TOptionExpirySwitches {
    bool ShowExpiryDate = true;
    bool ShowRemainingTime = false;
};
// An open option position. Symbol: the model symbol of the option's symbol name (its digits place
// the borders; none: 0 digits); ServerTime: the console's server time the time left counts from.
QString OptionPositionAdditionalParamsText(const TOptionPosition& Position, TOptionExpirySwitches Switches,
                                           std::uint16_t Flags, const Structure::TSymbol* Symbol,
                                           TDateTime ServerTime);

// Fills Menu with a checkable item per parameter (6 to 9 only with UseOptions; "Volume" shown only
// when TradingInMoney, "Margin" only when not). A click restores the item's tick as it stood and
// hands the item to OnClick.
void BuildAdditionalParamsMenu(QMenu* Menu, bool TradingInMoney, bool UseOptions,
                               const std::function<void(QAction* Item)>& OnClick);
void BuildRiskDeskParamsMenu(QMenu* Menu, const std::function<void(QAction* Item)>& OnClick);
// Ticks every visible item whose parameter is in Set, unticks the others.
void CheckAdditionalParamsMenu(QMenu* Menu, std::uint16_t Set);
void CheckRiskDeskParamsMenu(QMenu* Menu, std::uint8_t Set);
// Toggles the item's parameter in Set and inverts the item's tick; false, and nothing changed, for
// an item that names no parameter. The caller refreshes the grids.
bool ToggleAdditionalParam(QAction* Item, std::uint16_t& Set);
bool ToggleRiskDeskParam(QAction* Item, std::uint8_t& Set);

// The number after the first Prefix in Text, up to the next blank, in the user's number format; 0
// when the prefix is absent or the value empty; 0 and a log line when it does not convert.
double ExtractValueAfterPrefix(const QString& Text, const QString& Prefix);
double ExtractTakeProfit(const QString& Text);
double ExtractStopLoss(const QString& Text);
