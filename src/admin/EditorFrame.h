#pragma once

// The set-up every administration editor shares, in one place: the window's frame and column, the
// caption, the body's field grid, the button row (the default button first, Cancel last) and the
// hand-over to the editor's wait: Cancel and the close cross close the window and are off while the
// wait is on. Each editor keeps its own fields, request and answer. Main thread only.

#include "components/KELMCalendarPicker/DateFieldHold.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <utility>

class QDateTimeEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TEditorWait;
class TSimpleWindow;

class TEditorFrame {
public:
    using TButtons = std::initializer_list<std::pair<QPushButton**, const char*>>;

    // A border-less white editor with the caption strip on top: its title and close cross; it drags
    // the window. Wait: the editor's wait; none for an editor that sends nothing.
    static TEditorFrame Framed(TSimpleWindow* Form, TEditorWait* Wait,
                               const QString& CaptionPanelName = QStringLiteral("CaptionPnl"));
    // An editor in the window manager's frame, its column within Margins.
    static TEditorFrame Plain(QWidget* Form, TEditorWait* Wait, const QMargins& Margins);

    // The body below the caption strip, with its field grid (labels in column 0, fields in 1).
    QGridLayout* AddFieldBody(const QMargins& Margins = QMargins(16, 12, 16, 8), int VerticalSpacing = 8);
    // The buttons at the right end of the row below the body, each at least MinWidth wide: the first
    // is the default (Enter presses it), the last is Cancel. A framed editor's row lies in a bar with
    // the dialogs' margins, named BarName when given. Returns the row: extra buttons go at its left.
    QHBoxLayout* AddButtons(TButtons Buttons, const QString& BarName = QString(), int MinWidth = 75);
    // The Cancel of an editor that lays its buttons out itself.
    void SetCancel(QPushButton* Cancel);
    // The title of the caption strip (when framed) and of the window.
    void SetCaption(const QString& Text) const;

    QWidget* Form = nullptr;
    QVBoxLayout* Column = nullptr;
    QWidget* CaptionPanel = nullptr;
    QLabel* Caption = nullptr;
    QToolButton* Close = nullptr;
    QWidget* Body = nullptr;

private:
    TEditorFrame(QWidget* AForm, TEditorWait* Wait) : Form(AForm), FWait(Wait) {}

    TEditorWait* FWait;
};

// An editor's controls on or off at once, as its lock and unlock do.
void SetControlsEnabled(const QList<QWidget*>& Controls, bool Enabled);
// A line field framed in red while it holds a value the editor refuses.
void SetFieldErrorLook(QWidget* Field, bool Error);

// An editor's main button that goes live once something was changed: off while the editor is
// locked, and while one of the dates or times it sends, or a field, refuses what was typed there.
class TEditorMainButton {
public:
    void Setup(QPushButton* Button, std::initializer_list<QDateTimeEdit*> Dates);
    void SetChanged(bool Changed);
    void SetLocked(bool Locked);
    // Why a field holds the button off though something changed, told on the button too; empty:
    // none does.
    void SetRefusal(const QString& Reason);
    // Before a send: what is being typed is read; false when a date or time refuses it.
    bool Commit() const { return FDates.Commit(); }

private:
    void Show();

    QPointer<QPushButton> FButton;
    bool FChanged = false;
    bool FLocked = false;
    QString FRefusal;
    TDateFieldHold FDates;
};
