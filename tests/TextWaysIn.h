#pragma once

// Every way text reaches a field on the desktop, each through the window system where it has one:
// typed key by key, Ctrl+V, Shift+Insert, the right-click menu's Paste, the middle button's paste of
// the X selection, and a drop of text.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

enum TWayIn { wiType, wiCtrlV, wiShiftInsert, wiMenuPaste, wiMiddle, wiDrop };

inline const std::vector<TWayIn>& AllWaysIn() {
    static const std::vector<TWayIn> Ways{wiType, wiCtrlV, wiShiftInsert, wiMenuPaste, wiMiddle, wiDrop};
    return Ways;
}

inline std::string WayName(TWayIn Way) {
    switch (Way) {
    case wiType:
        return "typed";
    case wiCtrlV:
        return "Ctrl+V";
    case wiShiftInsert:
        return "Shift+Insert";
    case wiMenuPaste:
        return "menu Paste";
    case wiMiddle:
        return "middle button";
    case wiDrop:
        return "drop";
    }
    return "?";
}

// The platform keeps an X selection the middle button pastes (xcb does, offscreen does not).
inline bool HasXSelection() {
    return QApplication::clipboard()->supportsSelection();
}

namespace TextWaysInDetail {

inline void Click(QWidget* Field, Qt::MouseButton Button) {
    QWidget* Window = Field->window();
    if (QWindow* Handle = Window->windowHandle())
        QTest::mouseClick(Handle, Button, {}, Field->mapTo(Window, QPoint(12, Field->height() / 2)));
}

inline void Key(QWidget* Field, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    if (QWindow* Handle = Field->window()->windowHandle())
        QTest::keyClick(Handle, Key, Modifiers);
}

// Chooses Paste in the right-click menu once it shows, by a click through the menu's window.
inline void PasteFromMenuWhenShown(bool* Chosen) {
    auto* Poll = new QTimer;
    const QDeadlineTimer Deadline(10000);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Deadline, Chosen] {
        auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!Menu || !Menu->windowHandle() || !Menu->isVisible()) {
            if (Deadline.hasExpired())
                Poll->deleteLater();
            return;
        }
        Poll->deleteLater();
        for (QAction* A : Menu->actions())
            if (A->objectName() == QLatin1String("edit-paste") && A->isEnabled()) {
                *Chosen = true;
                QTest::mouseClick(Menu->windowHandle(), Qt::LeftButton, {}, Menu->actionGeometry(A).center());
                return;
            }
        Menu->close();
    });
    Poll->start(10);
}

} // namespace TextWaysInDetail

// Empties the field (a click into it, Ctrl+A, Delete), then brings Text in the given way. Field is
// the control's edit line, focused by the click. False where the way does not exist: the platform
// keeps no X selection, or the field offers no menu with Paste.
inline bool BringIn(QWidget* Field, const QString& Text, TWayIn Way) {
    using namespace TextWaysInDetail;
    Click(Field, Qt::LeftButton);
    Key(Field, Qt::Key_A, Qt::ControlModifier);
    Key(Field, Qt::Key_Delete);
    switch (Way) {
    case wiType: {
        QPointer<QWindow> Handle = Field->window()->windowHandle();
        for (const QChar C : Text) {
            if (!Handle)
                return true;
            const QChar Upper = C.toUpper();
            const Qt::Key Code = Upper.unicode() <= 0xff ? Qt::Key(Upper.unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, Handle, Code, QString(C),
                                C.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        }
        return true;
    }
    case wiCtrlV:
        QApplication::clipboard()->setText(Text);
        Key(Field, Qt::Key_V, Qt::ControlModifier);
        return true;
    case wiShiftInsert:
        QApplication::clipboard()->setText(Text);
        Key(Field, Qt::Key_Insert, Qt::ShiftModifier);
        return true;
    case wiMenuPaste: {
        QApplication::clipboard()->setText(Text);
        bool Chosen = false;
        PasteFromMenuWhenShown(&Chosen);
        Click(Field, Qt::RightButton);
        // The menu's own loop has ended, or no menu showed: the poll gives up by itself.
        return Chosen;
    }
    case wiMiddle:
        if (!HasXSelection())
            return false;
        QApplication::clipboard()->setText(Text, QClipboard::Selection);
        Click(Field, Qt::MiddleButton);
        return true;
    case wiDrop: {
        // As a drag brings it: entering the field, moving over it, dropped.
        QMimeData Data;
        Data.setText(Text);
        const QPoint At(Field->width() / 2, Field->height() / 2);
        QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Field, &Enter);
        QDragMoveEvent Move(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Field, &Move);
        QDropEvent Drop(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Field, &Drop);
        return true;
    }
    }
    return false;
}
