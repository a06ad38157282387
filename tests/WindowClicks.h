#pragma once

// Clicks through the window system, for tests where a press must count once.

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

// The clicks of one click sequence as the mouse gives them: each press and release goes through the
// window system (so through its double-click detection: a second press arrives as a plain press and
// then a double click) to the window under a fixed point on the screen, whatever opened or closed
// there meanwhile, stamped with the time the manager makes it.
class TClickSequence {
public:
    explicit TClickSequence(QPoint Global) : FAt(Global), FStart(QTest::lastMouseTimestamp + 10000) {}
    // A press and its release AfterMs after the sequence's first press (its own: 0).
    void Click(int AfterMs, QWidget* Preferred = nullptr) {
        QPointer<QWindow> Handle = WindowAt(Preferred);
        if (!Handle)
            return;
        const QPoint Local = Handle->mapFromGlobal(FAt);
        // QTest stamps each event one past the last stamp.
        QTest::lastMouseTimestamp = FStart + AfterMs - 1;
        QTest::mousePress(Handle, Qt::LeftButton, {}, Local, 1);
        if (!Handle)
            return;
        QTest::lastMouseTimestamp = FStart + AfterMs + 9;
        QTest::mouseRelease(Handle, Qt::LeftButton, {}, Local, 1);
    }

private:
    // The window the press lands in: Preferred while it is shown there, else the topmost there.
    QWindow* WindowAt(QWidget* Preferred) const {
        if (Preferred && Preferred->isVisible() && Preferred->window()->frameGeometry().contains(FAt))
            return Preferred->window()->windowHandle();
        if (QWidget* Modal = QApplication::activeModalWidget();
            Modal && Modal->isVisible() && Modal->frameGeometry().contains(FAt))
            return Modal->windowHandle();
        QWidget* Top = QApplication::topLevelAt(FAt);
        return Top ? Top->windowHandle() : nullptr;
    }

    QPoint FAt;
    int FStart;
};

// One click through the window system at At in Widget (its centre by default): the press and release
// go to Widget's window, which hands them to whatever lies there.
inline void ClickThroughWindow(QWidget* Widget, QPoint At = QPoint(-1, -1)) {
    QWidget* Window = Widget->window();
    if (QWindow* Handle = Window->windowHandle())
        QTest::mouseClick(Handle, Qt::LeftButton, {},
                          Widget->mapTo(Window, At.x() < 0 ? Widget->rect().center() : At));
}

// Keys through the window system, as the keyboard gives them: each press and release goes to the
// window of Widget, which hands it to its focused control.
inline void KeyThroughWindow(QWidget* Widget, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    if (QWindow* Handle = Widget->window()->windowHandle())
        QTest::keyClick(Handle, Key, Modifiers);
}

// Each character of Text typed as its key, letters with and without accents, Shift for capitals.
inline void TypeThroughWindow(QWidget* Widget, const QString& Text) {
    QPointer<QWindow> Handle = Widget->window()->windowHandle();
    for (const QChar C : Text) {
        if (!Handle)
            return;
        const QChar Upper = C.toUpper();
        const Qt::Key Code = Upper.unicode() <= 0xff ? Qt::Key(Upper.unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, Handle, Code, QString(C),
                            C.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}
