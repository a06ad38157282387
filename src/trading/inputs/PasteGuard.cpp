/*
 * Filters the events through which a QLineEdit receives pasted or dropped text and asks FAccept
 * about that text first. For keys, drops and the middle button, eventFilter swallows the event
 * when the text is refused and otherwise lets the edit handle it as usual. The context menu is
 * always replaced by one whose Paste asks FAccept again when chosen. The install functions at the
 * end supply the price test as FAccept.
 */
#include "trading/inputs/PasteGuard.h"

#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "trading/inputs/PriceInputFilters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// The standard menu's Paste: by its name where Qt gives one, else by the shortcut shown in its text.
bool IsPasteAction(const QAction* Action) {
    if (Action->objectName() == QLatin1String("edit-paste")) {
        return true;
    }
    const QString Text = Action->text();
    // Qt's menu text carries the shortcut after a tab: "&Paste\tCtrl+V" gives "Ctrl+V", which is
    // compared with the platform's paste bindings in the same native spelling.
    const qsizetype Tab = Text.lastIndexOf(u'\t');
    if (Tab < 0) {
        return false;
    }
    const QString Shown = Text.mid(Tab + 1);
    for (const QKeySequence& Binding : QKeySequence::keyBindings(QKeySequence::Paste)) {
        if (Shown == Binding.toString(QKeySequence::NativeText)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Accept must hold a function, as the guard calls it without testing it.
TPasteGuard::TPasteGuard(QLineEdit* Edit, TAccept Accept) : QObject(Edit), FEdit(Edit), FAccept(std::move(Accept)) {
    Edit->installEventFilter(this);
}

bool TPasteGuard::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != FEdit) {
        return false;
    }
    QClipboard* Clipboard = QApplication::clipboard();
    switch (Event->type()) {
    case QEvent::KeyPress: {
        auto* Key = static_cast<QKeyEvent*>(Event);
        // Shift+Insert is tested separately because the platform's paste bindings need not include
        // it. For other keys the clipboard is not read at all.
        const bool IsPaste = Key->matches(QKeySequence::Paste) ||
                             (Key->key() == Qt::Key_Insert && Key->modifiers() == Qt::ShiftModifier);
        return IsPaste && !FAccept(Clipboard->text());
    }
    case QEvent::ContextMenu:
        return ShowContextMenu(static_cast<QContextMenuEvent*>(Event)->globalPos());
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Drag enter and drag move events derive from QDropEvent, so one cast serves all three.
        // Data without text is refused as well.
        auto* Drop = static_cast<QDropEvent*>(Event);
        const QMimeData* Data = Drop->mimeData();
        if (!Data || !Data->hasText() || !FAccept(Data->text())) {
            Drop->ignore();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        // A read-only edit takes no paste, so its release event passes through without a test.
        return Mouse->button() == Qt::MiddleButton && !FEdit->isReadOnly() &&
               !FAccept(Clipboard->text(QClipboard::Selection));
    }
    default:
        return false;
    }
}

bool TPasteGuard::ShowContextMenu(const QPoint& GlobalPos) {
    QMenu* Menu = FEdit->createStandardContextMenu();
    // The caller owns the standard menu, and popup returns while it is still open, so the menu has
    // to delete itself on closing.
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* Action : Menu->actions()) {
        if (!IsPasteAction(Action)) {
            continue;
        }
        // The text is judged when Paste is chosen: the clipboard may change while the menu is open.
        QObject::disconnect(Action, &QAction::triggered, nullptr, nullptr);
        // Paste needs both Qt's own enabled state and an acceptable text at the moment of opening.
        Action->setEnabled(Action->isEnabled() && FAccept(QApplication::clipboard()->text()));
        QLineEdit* Edit = FEdit;
        TAccept Accept = FAccept;
        // Qt's own connection was removed above, so the lambda must call paste itself. It holds
        // copies rather than the guard, and with Edit as context the connection ends when the edit
        // is destroyed.
        QObject::connect(Action, &QAction::triggered, Edit, [Edit, Accept] {
            if (Accept(QApplication::clipboard()->text())) {
                Edit->paste();
            }
        });
    }
    Menu->popup(GlobalPos);
    return true;
}

// The edit owns the returned guard, so the caller must not delete it. Locale is captured by value
// because the test outlives this call.
TPasteGuard* InstallPriceEditPasteGuard(QLineEdit* Edit, const QLocale& Locale) {
    return new TPasteGuard(Edit, [Locale](const QString& Text) { return IsPastablePriceText(Text, Locale); });
}

TPasteGuard* InstallPriceEditPasteGuard(TKELMSpinEdit* SpinEdit, const QLocale& Locale) {
    return InstallPriceEditPasteGuard(SpinEdit->EditText(), Locale);
}

void SetSpinEditPrecision(TKELMSpinEdit* SpinEdit, const Structure::TSymbol* Symbol) {
    if (!SpinEdit || !Symbol) {
        return;
    }
    // This is the overload that takes only a symbol and computes the values without touching a
    // widget.
    const TPriceEditPrecision P = SetSpinEditPrecision(Symbol);
    SpinEdit->SetPrecision(P.Precision);
    SpinEdit->SetFloatIncrement(P.IncrementFloat);
}
