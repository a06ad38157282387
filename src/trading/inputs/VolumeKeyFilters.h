#pragma once

// The key filters of the trading dialogs' volume, price and integer inputs. They work on the state of
// the edit (text, caret, selection), like the foundation's filters: a key set to character 0 is not
// typed; a filter that edits the text itself writes the new text and caret into the state and drops
// the key. "," and "." both stand for the locale's decimal separator.

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/all_codes_Unit.h"

#include <QChar>
#include <QLocale>
#include <QString>

namespace VolumeKeyFilters {

inline constexpr char16_t KeyEnter = 13;
// The largest amount a volume input of a group that trades in money takes.
inline constexpr double cMaxMoneyVolume = 10000000;
// The Delete key's virtual-key code, as the key-down handlers see it.
inline constexpr int VirtualKeyDelete = 46;

// Digits and backspace.
void FilterIntegerKey(QChar& Key);
// Digits, one separator, a minus sign at the start, backspace and Enter; MaxDecimals (0: no limit)
// decimals after the separator.
void FilterDecimalKey(const QString& Text, int CaretPos, QChar& Key, int MaxDecimals,
                      const QLocale& Locale = QLocale());
// Volume edits: the step decides the decimals; typing the separator fills the decimals with zeros,
// decimals are typed over, the whole part stays below 1000 (an amount of money: up to
// cMaxMoneyVolume). A paste passes only when the whole
// clipboard text is a volume of the step.
void FilterVolumeEditKey(TEditState& Edit, QChar& Key, TPositionStep StepCode, bool IsTradingInMoney,
                         const TClipboardAccess& Clipboard, const QLocale& Locale = QLocale());
// Delete right before the separator removes the first decimal instead of the separator.
void SkipDecimalSeparatorOnDelete(TEditState& Combo, int VirtualKey, const QLocale& Locale = QLocale());

} // namespace VolumeKeyFilters
