#include "windows/MainButtonEnter.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

// A child of the window: it goes with the window and sees only what reaches the window itself, the
// keys its focused field left unhandled.
class TMainButtonEnter : public QObject {
public:
    TMainButtonEnter(QWidget* Window, QWidget* Button, std::function<void()> Press)
        : QObject(Window), FWindow(Window), FButton(Button), FPress(std::move(Press)) {
        setObjectName(QStringLiteral("MainButtonEnter"));
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched != FWindow || Event->type() != QEvent::KeyPress)
            return false;
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter)
            return false;
        if (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Judged now, after the field read its typing: a button the reading switched off sends nothing.
        if (FButton && FButton->isVisible() && FButton->isEnabled() && FPress)
            FPress();
        // Without a main button only the button the manager moved the focus to is pressed.
        if (!FPress)
            if (auto* Focused = qobject_cast<QPushButton*>(FWindow->focusWidget());
                Focused && Focused->window() == FWindow && Focused->isVisible() && Focused->isEnabled())
                Focused->click();
        return true;
    }

private:
    QPointer<QWidget> FWindow, FButton;
    std::function<void()> FPress;
};

} // namespace

void PressMainButtonOnEnter(QWidget* Window, QWidget* Button, std::function<void()> Press) {
    if (!Window || !Button)
        return;
    // One main button per window: a later call names another.
    if (auto* Old =
            Window->findChild<QObject*>(QStringLiteral("MainButtonEnter"), Qt::FindDirectChildrenOnly))
        delete Old;
    if (auto* Push = qobject_cast<QPushButton*>(Button))
        Push->setDefault(true);
    Window->installEventFilter(new TMainButtonEnter(Window, Button, std::move(Press)));
}

void PressNoButtonOnEnter(QWidget* Window) {
    if (!Window)
        return;
    // A dialog makes its first auto-default button the default as it shows, which Enter in a field
    // would press: none is, and the filter presses a focused one itself.
    for (QPushButton* Push : Window->findChildren<QPushButton*>()) {
        Push->setAutoDefault(false);
        Push->setDefault(false);
    }
    if (auto* Old =
            Window->findChild<QObject*>(QStringLiteral("MainButtonEnter"), Qt::FindDirectChildrenOnly))
        delete Old;
    Window->installEventFilter(new TMainButtonEnter(Window, nullptr, {}));
}

void PressMainButtonOnEnter(QWidget* Window, QWidget* Button) {
    auto* Push = qobject_cast<QPushButton*>(Button);
    PressMainButtonOnEnter(Window, Button, [Push = QPointer<QPushButton>(Push)] {
        if (Push)
            Push->click();
    });
}
