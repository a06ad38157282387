#pragma once

// Typed-character filters of the editors' edits: the filter sees the edit's text and caret and may
// turn the character into #0, which drops the key. Control keys and shortcuts pass untouched.

#include "ClientLayer/KelmTypes.h"

#include <functional>

class QLineEdit;
class QWidget;
class TKELMSpinEdit;

using TCharFilter = std::function<void(const TEditState& Edit, QChar& Key)>;

// The filter lives as long as the edit.
void InstallCharFilter(QLineEdit* Edit, TCharFilter Filter);

// A filter that may change the text itself (and then drops the key). Ctrl+C and Ctrl+V reach it
// as #3 and #22; a text or caret it changed is written back before the key goes on.
using TEditFilter = std::function<void(TEditState& Edit, QChar& Key)>;
void InstallEditFilter(QLineEdit* Edit, TEditFilter Filter);

// The spin edit as the numeric filters see it: text, caret, selection, limits, decimals, value.
TNumericEditState SpinEditState(const TKELMSpinEdit* Edit);
// The spin edit's key-press filter; what the filter changed is written back through the edit.
using TSpinCharFilter = std::function<void(TNumericEditState& Edit, QChar& Key)>;
void InstallSpinCharFilter(TKELMSpinEdit* Edit, TSpinCharFilter Filter);
// Puts a text into the spin edit as typed (its change handler runs), the caret at Caret.
void PutSpinText(TKELMSpinEdit* Edit, const QString& Text, int Caret);

// Before runs ahead of every key pressed in Widget (paste shortcuts included), After once the key
// is released.
void InstallKeyWatch(QWidget* Widget, std::function<void()> Before, std::function<void()> After);

// The system clipboard as the paste guards of the filters see it.
TClipboardAccess SystemClipboard();
