/*
 * Centres a window's frame on its owner, or on the screen without one, and keeps it inside the
 * available area. PlaceWindow finds that area, shrinks a window too large for it and moves it to
 * the spot PlacedFrameAt computes. PlaceOnShow has this repeated through an event filter whenever
 * the program shows the window.
 */
#include "platform/widgets/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint PlacedFrameAt(const QRect& Owner, QSize FrameSize, const QRect& Area) {
    const QRect Around = Owner.isValid() ? Owner : Area;
    int X = Around.left() + (Around.width() - FrameSize.width()) / 2;
    int Y = Around.top() + (Around.height() - FrameSize.height()) / 2;
    // The far edge first, then the near one: a frame wider than the area keeps its top left
    // corner (the caption and the close box) in view.
    X = std::max(std::min(X, Area.left() + Area.width() - FrameSize.width()), Area.left());
    // With an area 700 high from 0, a frame 200 high wanted at 600 moves up to 500; one 900 high
    // ends at 0.
    Y = std::max(std::min(Y, Area.top() + Area.height() - FrameSize.height()), Area.top());
    return {X, Y};
}

QRect AvailableArea(const QWidget* Owner) {
    QScreen* Screen = Owner ? Owner->screen() : nullptr;
    if (Owner && Owner->window()->isVisible())
        if (QScreen* At = QGuiApplication::screenAt(Owner->window()->frameGeometry().center()))
            Screen = At;
    if (!Screen)
        Screen = QGuiApplication::primaryScreen();
    return Screen ? Screen->availableGeometry() : QRect();
}

void PlaceWindow(QWidget* Window, const QWidget* Owner) {
    if (!Window || !Window->isWindow())
        return;
    if (!Owner)
        Owner = Window->parentWidget();
    const QWidget* OwnerWindow = Owner ? Owner->window() : nullptr;
    // A window cannot be centred on itself, so it then counts as having no owner.
    if (OwnerWindow == Window)
        OwnerWindow = nullptr;
    const QRect Area = AvailableArea(OwnerWindow ? OwnerWindow : Window);
    if (!Area.isValid())
        return;
    // Brings the layout's size limits up to date before they are read below.
    if (Window->layout())
        Window->layout()->activate();
    // The frame a window manager adds (none without one, unknown before the first showing).
    const QRect Frame = Window->frameGeometry();
    const QRect Inner = Window->geometry();
    const QMargins Margins(Inner.left() - Frame.left(), Inner.top() - Frame.top(),
                           Frame.right() - Inner.right(), Frame.bottom() - Inner.bottom());
    const QSize Fits(Area.width() - Margins.left() - Margins.right(),
                     Area.height() - Margins.top() - Margins.bottom());
    if (Inner.width() > Fits.width() || Inner.height() > Fits.height()) {
        // Only the side that is too long shrinks: 1200x500 in a 1000x700 space becomes 1000x500. A
        // minimum size larger than the space is lowered first, since resize() would not go below
        // it.
        const QSize Smaller = Inner.size().boundedTo(Fits).expandedTo(Window->minimumSize().boundedTo(Fits));
        if (Window->minimumWidth() > Smaller.width() || Window->minimumHeight() > Smaller.height())
            Window->setMinimumSize(Window->minimumSize().boundedTo(Smaller));
        Window->resize(Smaller);
    }
    const QSize FrameSize = Window->size().grownBy(Margins);
    const QRect OwnerFrame = OwnerWindow ? OwnerWindow->frameGeometry() : QRect();
    // move() places a window's frame.
    Window->move(PlacedFrameAt(OwnerFrame, FrameSize, Area));
}

namespace {

// Belongs to the window and is deleted with it. Its object name is the mark by which PlaceOnShow
// finds it.
class TPlacer : public QObject {
public:
    explicit TPlacer(QWidget* Window) : QObject(Window) { setObjectName(QStringLiteral("WindowPlacer")); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // Spontaneous shows come from the window system, as on restoring a minimized window, and
        // leave the position alone.
        if (Watched == parent() && Event->type() == QEvent::Show && !Event->spontaneous())
            PlaceWindow(static_cast<QWidget*>(Watched));
        return QObject::eventFilter(Watched, Event);
    }
};

} // namespace

// Calling this again for the same window adds no second filter.
void PlaceOnShow(QWidget* Window) {
    if (!Window || Window->findChild<QObject*>(QStringLiteral("WindowPlacer"), Qt::FindDirectChildrenOnly))
        return;
    Window->installEventFilter(new TPlacer(Window));
}
