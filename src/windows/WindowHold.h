#pragma once

// A window held while the server holds its request (or while it waits at the gate): every control in
// it but those kept live (its Cancel and close box) is off and takes no typing, and stays off whatever
// the window's own checks enable meanwhile; labels stay as they are. What is kept live is on, and so
// is what leads to it, even where the window's own lock had turned it off. Release gives each control
// back as it was. Main thread.

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

class QWidget;

class TWindowHold : public QObject {
    Q_OBJECT
public:
    explicit TWindowHold(QObject* Parent = nullptr) : QObject(Parent) {}

    void Hold(QWidget* Window, const QList<QWidget*>& Keep);
    void Release();
    bool IsHolding() const { return FHolding; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool FHolding = false;
    // What the hold keeps off, and whether it was on before (its own setting, not its parent's).
    QList<std::pair<QPointer<QWidget>, bool>> FOff;
    // What was off and the hold turned on, to keep live: off again on release.
    QList<QPointer<QWidget>> FOn;
};
