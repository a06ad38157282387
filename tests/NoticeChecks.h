#pragma once

// What a notice must leave readable of a window, and where a press through the window system
// lands: for the tests that hold every notice clear of its window.

#include "WindowClicks.h"

#include "windows/WindowFrame.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// A button, field or caption of a window and where it stands on the screen.
struct TWindowPart {
    QString Name;
    QWidget* Widget;
    QRect Area;
};

// Every button, field and caption (a label's text, the caption strip) Window shows.
inline QList<TWindowPart> WindowParts(QWidget* Window) {
    QList<TWindowPart> Parts;
    const auto On = [](const QWidget* W) { return QRect(W->mapToGlobal(QPoint(0, 0)), W->size()); };
    if (TWindowFrame* Frame = TWindowFrame::Of(Window); Frame && Frame->CaptionStrip())
        Parts << TWindowPart{QStringLiteral("caption strip"), Frame->CaptionStrip(), On(Frame->CaptionStrip())};
    for (QWidget* W : Window->findChildren<QWidget*>()) {
        if (!W->isVisible() || W->window() != Window)
            continue;
        const auto* Label = qobject_cast<QLabel*>(W);
        const bool Part = qobject_cast<QAbstractButton*>(W) || W->inherits("TKELMButton") ||
                          W->inherits("TAdvCustomGlowButton") || qobject_cast<QLineEdit*>(W) ||
                          qobject_cast<QAbstractSpinBox*>(W) || qobject_cast<QComboBox*>(W) ||
                          (Label && !Label->text().isEmpty());
        if (Part)
            Parts << TWindowPart{QString::fromLatin1(W->metaObject()->className()) + QLatin1Char(' ') +
                                     W->objectName() +
                                     (Label ? QStringLiteral(" \"") + Label->text() + QLatin1Char('"') : QString()),
                                 W, On(W)};
    }
    return Parts;
}

// The widget the window system hands a press at Global to; the press itself is kept from it.
inline QWidget* PressReaches(QPoint Global) {
    class TCatcher : public QObject {
    public:
        QPointer<QWidget> Receiver;
        bool Pressed = false;

    protected:
        bool eventFilter(QObject* Watched, QEvent* Event) override {
            const QEvent::Type T = Event->type();
            if ((T != QEvent::MouseButtonPress && T != QEvent::MouseButtonRelease &&
                 T != QEvent::MouseButtonDblClick) ||
                !Watched->isWidgetType())
                return false;
            if (T == QEvent::MouseButtonPress && !Pressed) {
                Pressed = true;
                Receiver = static_cast<QWidget*>(Watched);
            }
            return true;
        }
    } Catcher;
    QApplication::instance()->installEventFilter(&Catcher);
    TClickSequence(Global).Click(0);
    QApplication::instance()->removeEventFilter(&Catcher);
    return Catcher.Receiver;
}

// The press at the middle of Control reaches it (or what lies inside it).
inline bool PressAtMiddleReaches(QWidget* Control) {
    QWidget* Reached = PressReaches(Control->mapToGlobal(Control->rect().center()));
    return Reached && (Reached == Control || Control->isAncestorOf(Reached));
}
