#pragma once

// A window held while the server holds its request: every control in it but those kept live (its
// Cancel and close box) is off and takes no typing, and stays off whatever the window's own checks
// enable meanwhile; labels stay as they are. Release gives each control back as it was. Main thread.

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
    // What the hold keeps off, and whether it was on before.
    QList<std::pair<QPointer<QWidget>, bool>> FOff;
};
