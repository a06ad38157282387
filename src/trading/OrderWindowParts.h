#pragma once

// What the order windows share around their body: the caption strip across the top and the
// closing rules (a window waiting for its answer stays open; Escape closes).

#include <QString>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;
class TSimpleWindow;

struct TOrderCaption {
    QWidget* Panel = nullptr;
    QLabel* Caption = nullptr;
    QToolButton* Close = nullptr;
};

// A white strip of Height across the top of Form: the bold title from the left, CaptionWidth wide,
// and the close cross centred in a square of the strip's height at its right end. The cross
// closes Form; the strip is Form's caption strip.
TOrderCaption AddOrderCaption(TSimpleWindow* Form, const QString& PanelName, int Height, int CaptionWidth,
                              const QString& CaptionName = QStringLiteral("FormCaption"),
                              const QString& CloseName = QStringLiteral("BtnClose"));

// The close request: refused while Locked, else accepted and Form deleted later.
void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked);
// Escape closes Form; true when the key was taken.
bool CloseOnEscape(QWidget* Form, const QKeyEvent* Event);
