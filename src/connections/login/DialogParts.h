#pragma once

// The pieces the login and settings dialogs are built from: labels, fields, check boxes, buttons
// and a right-aligned button bar, in one look.

#include "platform/widgets/Graphics.h" // TColor

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;
class TKELMButton;
class TKELMCombobox;
class TKELMEditButton;
class TKELMRadioButton;

// The dialogs' accent (#4C84E1) as a control colour.
constexpr TColor tcDialogAccent = 0xE1844C;

QLabel* MakeLabel(QWidget* Parent, int X, int Y, QColor Color = QColor(0x47, 0x47, 0x47), int PixelSize = 12,
                  bool Bold = false);
// MakeLabel's label named Name, placed and sized at At.
QLabel* PlaceLabel(QWidget* Parent, const char* Name, const QRect& At,
                   QColor Color = QColor(0x47, 0x47, 0x47), int PixelSize = 12, bool Bold = false);
// A field of the fixed height with the dialogs' colours (fill #FBFBFB, border #D9D9D9, accent
// border while focused); without WithButton its button is hidden (it has no pictures).
TKELMEditButton* MakeEdit(QWidget* Parent, int X, int Y, int Width, bool WithButton = false);
// The radio button in check-box style with its glyphs.
TKELMRadioButton* MakeCheckBox(QWidget* Parent, int X, int Y, const QString& Caption = QString());
// A list field: Enter in it goes on to the window, which presses its main button.
TKELMCombobox* MakeCombo(QWidget* Parent, int X, int Y, int Width, const QStringList& Items = {});
// Primary: filled with the accent and white text; else white with a grey border.
TKELMButton* MakeButton(QWidget* Parent, bool Primary);
// Sizes each button to its caption (at least MinWidth) and lines them up from the bar's right
// edge, the first given rightmost, 5 pixels apart and vertically centred.
void LayoutButtonsRight(QWidget* Bar, const QList<TKELMButton*>& RightToLeft, int MinWidth = 75);
