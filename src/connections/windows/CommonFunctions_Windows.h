#pragma once

// The shared routines of the windows that need a window: label widths, empty-field and connection
// checks with their notices, and the decimal key filter of the spin edit. Main thread only.

#include <QChar>
#include <QLocale>

class QWidget;
class TKELMSpinEdit;

// The largest width among the labels of Window; 0 when it has none.
int GetMaxLabelWidth(const QWidget* Window);
// False after the notice "Empty field" (1000 ms) when a visible edit directly on Panel holds only
// blanks (the edit named "AssetEdt" excepted); that edit takes the focus. True otherwise.
bool CheckEditsNotEmpty(QWidget* Panel);
// True when the main window's connection is up; otherwise the notice "Connection to the server is
// missing" (3000 ms) and false.
bool CheckServerConnected();
// Key-press filter of a spin edit holding a number with N decimals; a dropped key becomes
// character 0. Ctrl+C (3) and Backspace (8) pass; Ctrl+V (22) passes for a number on the
// clipboard, cut to N decimals there, and empties the edit first; one decimal separator (the
// locale's) after at least one character; one "-", typed at the start; digits up to N decimals.
void FilterSpinEditDecimalKey(TKELMSpinEdit* SpinEdit, int N, QChar& Key, const QLocale& Locale = QLocale());
