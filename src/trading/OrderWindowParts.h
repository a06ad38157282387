#pragma once

// What the order windows share around their body: the caption strip across the top and the
// closing rules (a window waiting for its answer stays open; Escape closes).

#include <QRect>
#include <QString>

#include <functional>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;
class TKELMButton;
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

struct TOrderButtons {
    TKELMButton* Main = nullptr;
    TKELMButton* Cancel = nullptr;
};

// The window's filled main button at MainAt (Click on a click) and its cancel button at CancelAt
// (it closes Form), captions centred.
TOrderButtons AddOrderButtons(QWidget* Form, const QString& MainName, const QRect& MainAt,
                              const QString& CancelName, const QRect& CancelAt, std::function<void()> Click);

// The check of a plain input (combo or spin box) of an order window: the error frame and the reason
// as its hint (tool tip); an empty hint clears both. The input's "error" property tells the state.
void ShowInputCheck(QWidget* Input, const QString& Hint);

// The close request: refused while Locked, else accepted and Form deleted later.
void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked);
// Escape closes Form; true when the key was taken.
bool CloseOnEscape(QWidget* Form, const QKeyEvent* Event);
