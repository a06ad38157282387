#pragma once
// The caption strip of the administration's border-less windows: the window's column (a 1-pixel
// frame around it), a strip with the bold title and the close cross at its right end.

#include <QString>

#include <initializer_list>
#include <utility>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

struct TCaptionStrip {
    QVBoxLayout* Column = nullptr; // the window's own layout; the body goes below the strip
    QWidget* Panel = nullptr;
    QHBoxLayout* Row = nullptr; // the title at 0, the cross last: extra buttons go between
    QLabel* Caption = nullptr;
    QToolButton* Close = nullptr;
};

TCaptionStrip AddCaptionStrip(QWidget* Form, const QString& PanelName);

// The bar under a dialog's body, with the dialogs' margins, added to Column; its row for the buttons.
QHBoxLayout* AddButtonBar(QWidget* Form, QVBoxLayout* Column, const QString& PanelName = QString());

// A dialog's named buttons at the right end of Row, each at least MinWidth pixels wide; the first is
// the default button (Enter presses it).
void AddDialogButtons(QWidget* Form, QHBoxLayout* Row,
                      std::initializer_list<std::pair<QPushButton**, const char*>> Buttons, int MinWidth = 75);
