#include "windows/WindowHold.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {

// Turns off every child of Parent that holds none of Keep, and looks inside those that do: only
// Keep (and what leads to it) stays live.
void TurnOffAllBut(QWidget* Parent, const QList<QWidget*>& Keep, QList<std::pair<QPointer<QWidget>, bool>>& Off) {
    for (QWidget* Child : Parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (Child->isWindow() || qobject_cast<QLabel*>(Child) || Keep.contains(Child))
            continue;
        const bool Leads =
            std::any_of(Keep.begin(), Keep.end(), [Child](QWidget* K) { return K && Child->isAncestorOf(K); });
        if (Leads) {
            TurnOffAllBut(Child, Keep, Off);
            continue;
        }
        Off.append({Child, !Child->testAttribute(Qt::WA_ForceDisabled)});
        Child->setEnabled(false);
    }
}

} // namespace

void TWindowHold::Hold(QWidget* Window, const QList<QWidget*>& Keep) {
    if (FHolding || !Window)
        return;
    FHolding = true;
    TurnOffAllBut(Window, Keep, FOff);
    // Everything else is off now: what is kept, and what leads to it, may go on.
    for (QWidget* Live : Keep)
        for (QWidget* W = Live; W && W != Window && !W->isWindow(); W = W->parentWidget())
            if (W->testAttribute(Qt::WA_ForceDisabled) && !FOn.contains(W)) {
                FOn.append(W);
                W->setEnabled(true);
            }
    for (const auto& [Widget, WasOn] : FOff)
        if (Widget)
            Widget->installEventFilter(this);
}

void TWindowHold::Release() {
    if (!FHolding)
        return;
    FHolding = false;
    for (const QPointer<QWidget>& Widget : std::exchange(FOn, {}))
        if (Widget)
            Widget->setEnabled(false);
    for (const auto& [Widget, WasOn] : std::exchange(FOff, {})) {
        if (!Widget)
            continue;
        Widget->removeEventFilter(this);
        Widget->setEnabled(WasOn);
    }
}

bool TWindowHold::eventFilter(QObject* Watched, QEvent* Event) {
    // What the hold turned off stays off whatever the window's own checks enable.
    if (FHolding && Event->type() == QEvent::EnabledChange) {
        if (auto* W = qobject_cast<QWidget*>(Watched); W && W->isEnabled()) {
            // Given back as the window last wanted it.
            for (auto& [Widget, WasOn] : FOff)
                if (Widget == W)
                    WasOn = true;
            W->setEnabled(false);
        }
    }
    return QObject::eventFilter(Watched, Event);
}
