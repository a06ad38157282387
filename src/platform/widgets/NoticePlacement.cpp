#include "platform/widgets/NoticePlacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace {

bool IsButton(const QWidget* W) {
    return qobject_cast<const QAbstractButton*>(W) || W->inherits("TAdvCustomGlowButton") ||
           W->inherits("TKELMButton");
}

bool IsField(const QWidget* W) {
    return qobject_cast<const QAbstractSpinBox*>(W) || qobject_cast<const QLineEdit*>(W) ||
           qobject_cast<const QComboBox*>(W) || qobject_cast<const QTextEdit*>(W) ||
           qobject_cast<const QPlainTextEdit*>(W) || qobject_cast<const QAbstractItemView*>(W) ||
           // The program's own inputs take the focus; a scrolled or tabbed area holding them does too.
           (W->focusPolicy() != Qt::NoFocus && !qobject_cast<const QAbstractScrollArea*>(W) &&
            !qobject_cast<const QTabWidget*>(W));
}

// A field of the main window: what the manager types or chooses in (a keyword, a filter's list, a
// page number); its grids, which fill the window, are no fields a notice keeps clear of.
bool IsMainWindowField(const QWidget* W) {
    return qobject_cast<const QAbstractSpinBox*>(W) || qobject_cast<const QLineEdit*>(W) ||
           qobject_cast<const QComboBox*>(W) || W->inherits("TKELMSpinEdit") || W->inherits("TKELMCombobox") ||
           W->inherits("TKELMEditButton") || W->inherits("TKELMCalendarPicker");
}

bool IsCaption(const QWidget* W) {
    if (W->property(cCaptionStripProperty).toBool())
        return true;
    const auto* Label = qobject_cast<const QLabel*>(W);
    return Label && !Label->text().isEmpty();
}

// A window whose whole frame a notice keeps clear of: another notice, a tip or balloon, a list
// open over the windows.
bool IsKeptWhole(const QWidget* W) {
    const Qt::WindowType Type = W->windowType();
    return Type == Qt::ToolTip || Type == Qt::Popup || W->inherits("TSystemMessageForm") ||
           W->inherits("TBrandedPreloader");
}

// The windows a notice shares the screen with: Notice itself left out.
QList<const QWidget*> ShownWindows(const QWidget* Notice) {
    QList<const QWidget*> Shown;
    for (const QWidget* W : QApplication::topLevelWidgets())
        if (W != Notice && W->isVisible() && !W->isMinimized() && W->windowType() != Qt::Desktop)
            Shown << W;
    return Shown;
}

struct TSpotPlan {
    QSize Size;
    QRect Room;           // the screen's available area; empty: anywhere
    QList<QRect> Shown;   // other notices and open lists: never covered while any spot leaves them clear
    QList<QRect> InUse;   // the controls in use
    QList<QRect> Greyed;  // greyed controls, covered only where nothing else leaves room
    QList<int> Tops;      // the rows and columns tried, in the order of preference
    QList<int> Lefts;
    std::function<int(const QRect&)> Distance; // from where the notice belongs
};

void AddEdges(TSpotPlan& Plan, const QRect& K, int Gap) {
    Plan.Tops << K.bottom() + 1 + Gap << K.top() - Gap - Plan.Size.height();
    Plan.Lefts << K.right() + 1 + Gap << K.left() - Gap - Plan.Size.width();
}

QList<int> Unique(const QList<int>& Values) {
    QList<int> Kept;
    QSet<int> Seen;
    for (const int V : Values)
        if (!Seen.contains(V)) {
            Seen.insert(V);
            Kept << V;
        }
    return Kept;
}

// The nearest spot that covers least: the first of equals in the plan's order.
QPoint BestSpot(const TSpotPlan& Plan) {
    const int W = Plan.Size.width(), H = Plan.Size.height();
    const auto Overlap = [](const QRect& A, const QRect& B) {
        const QRect Both = A.intersected(B);
        return qint64(Both.width()) * Both.height();
    };
    const QList<int> Tops = Unique(Plan.Tops), Lefts = Unique(Plan.Lefts);
    // What a spot covers, in the order it weighs: a notice hidden under another outweighs any
    // control covered, a control in use any greyed one; then how far it is.
    using TCost = std::array<qint64, 4>;
    const auto Sum = [&Overlap](const QRect& Notice, const QList<QRect>& Rects) {
        qint64 Area = 0;
        for (const QRect& K : Rects)
            Area += Overlap(Notice, K);
        return Area;
    };
    QPoint Best = QPoint(Lefts.value(0), Tops.value(0));
    std::optional<TCost> BestCost;
    for (const int Top : Tops)
        for (const int Left : Lefts) {
            QRect Notice(Left, Top, W, H);
            if (Plan.Room.isValid()) {
                const QRect& R = Plan.Room;
                Notice.moveLeft(std::clamp(Notice.left(), R.left(), std::max(R.left(), R.right() + 1 - W)));
                Notice.moveTop(std::clamp(Notice.top(), R.top(), std::max(R.top(), R.bottom() + 1 - H)));
            }
            TCost Cost{Sum(Notice, Plan.Shown), 0, 0, 0};
            if (BestCost && Cost[0] > (*BestCost)[0])
                continue;
            Cost[1] = Sum(Notice, Plan.InUse);
            if (BestCost && Cost[0] == (*BestCost)[0] && Cost[1] > (*BestCost)[1])
                continue;
            Cost[2] = Sum(Notice, Plan.Greyed);
            Cost[3] = Plan.Distance(Notice);
            if (!BestCost || Cost < *BestCost) {
                Best = Notice.topLeft();
                BestCost = Cost;
                if (Cost == TCost{})
                    return Best;
            }
        }
    return Best;
}

// What the notice keeps clear of in every window shown but Field's own, which the caller adds: the
// frames of the other notices and open lists whole, the controls of the other windows. Their frames
// give the rows and columns beside them.
void AddOtherWindows(TSpotPlan& Plan, const QWidget* Notice, const QWidget* Except, int Gap, bool EdgesOfControls) {
    for (const QWidget* Window : ShownWindows(Notice)) {
        if (Window == Except)
            continue;
        const QRect Frame = Window->frameGeometry();
        if (IsKeptWhole(Window)) {
            Plan.Shown << Frame;
            AddEdges(Plan, Frame, Gap);
            continue;
        }
        QList<QRect> Controls;
        NoticeKeepOut(Window, nullptr, Controls, nullptr);
        Plan.InUse << Controls;
        AddEdges(Plan, Frame, Gap);
        Plan.Tops << Frame.top();
        Plan.Lefts << Frame.left();
        // The main window's buttons count, but the spots beside each of them are too many to try:
        // beside its fields (a few bars of them) a notice finds room clear of them all, near its
        // own field too.
        if (Window->inherits("QMainWindow")) {
            for (const QWidget* W : Window->findChildren<QWidget*>())
                if (W->window() == Window && W->isVisible() && IsMainWindowField(W))
                    AddEdges(Plan, ControlArea(W), Gap);
        } else if (EdgesOfControls) {
            for (const QRect& K : std::as_const(Controls))
                AddEdges(Plan, K, Gap);
        }
    }
}

QRect RoomAt(const QPoint& At, const QWidget* Near) {
    QScreen* Screen = QGuiApplication::screenAt(At);
    if (!Screen && Near)
        Screen = Near->screen();
    if (!Screen)
        Screen = QGuiApplication::primaryScreen();
    return Screen ? Screen->availableGeometry() : QRect();
}

} // namespace

QRect ControlArea(const QWidget* Control) {
    const QWidget* Shown = Control;
    if (const QWidget* Panel = Control->parentWidget(); Panel && !Panel->isWindow() &&
                                                        Panel->height() <= Control->height() + 12 &&
                                                        Panel->width() <= Control->width() + 40)
        Shown = Panel;
    return QRect(Shown->mapToGlobal(QPoint(0, 0)), Shown->size());
}

void NoticeKeepOut(const QWidget* Window, const QWidget* Field, QList<QRect>& InUse, QList<QRect>* Greyed) {
    const QRect Frame = Window->frameGeometry(), Inner = Window->geometry();
    // The title bar: a frame's top edge thicker than its sides (a border alone is no caption).
    if (Inner.top() - Frame.top() > Inner.left() - Frame.left())
        InUse << QRect(Frame.left(), Frame.top(), Frame.width(), Inner.top() - Frame.top());
    const bool Main = Window->inherits("QMainWindow");
    for (const QWidget* W : Window->findChildren<QWidget*>()) {
        if (W->window() != Window || !W->isVisible())
            continue;
        if (Field && (W == Field || W->isAncestorOf(Field) || Field->isAncestorOf(W)))
            continue;
        QRect Area;
        if (IsCaption(W))
            Area = QRect(W->mapToGlobal(QPoint(0, 0)), W->size());
        else if (IsButton(W) || (Main ? IsMainWindowField(W) : IsField(W)))
            Area = ControlArea(W);
        else
            continue;
        // A caption strip stays usable while the window is locked.
        const bool Live = W->isEnabled() || W->property(cCaptionStripProperty).toBool();
        (Live || !Greyed ? InUse : *Greyed) << Area;
    }
}

QPoint FieldNoticeSpot(const QWidget* Field, QSize FrameSize, const QWidget* Notice, int Gap) {
    const QRect Own = ControlArea(Field);
    const QWidget* Window = Field->window();
    TSpotPlan Plan;
    Plan.Size = FrameSize;
    Plan.Room = RoomAt(Own.center(), Field);
    // Its own field is covered no more than the others. One greyed out takes nothing now: it is
    // covered only where a crowded window leaves no other room.
    Plan.InUse << Own;
    NoticeKeepOut(Window, Field, Plan.InUse, &Plan.Greyed);
    const QRect Frame = Window->frameGeometry();
    const int W = FrameSize.width(), H = FrameSize.height();
    // Under the field, over it, beside it; then in line with the edges of the other controls and of
    // the window, where a crowded window leaves room only there. The nearest clear spot wins, the
    // first of equals (left-aligned under the field first, as a reader looks for it).
    Plan.Tops = {Own.bottom() + 1 + Gap, Own.top() - Gap - H, Own.top(), Frame.top() - Gap - H,
                 Frame.bottom() + 1 + Gap};
    Plan.Lefts = {Own.left(), Own.right() + 1 - W, Own.right() + 1 + Gap, Own.left() - Gap - W,
                  Frame.right() + 1 + Gap, Frame.left() - Gap - W};
    for (const QList<QRect>* Rects : {&Plan.InUse, &Plan.Greyed})
        for (const QRect& K : *Rects)
            AddEdges(Plan, K, Gap);
    AddOtherWindows(Plan, Notice, Window, Gap, false);
    // Over the field is nearer than beside it: the eye keeps to the field's column.
    Plan.Distance = [Own](const QRect& R) {
        return 2 * std::max({0, Own.left() - R.right(), R.left() - Own.right()}) +
               std::max({0, Own.top() - R.bottom(), R.top() - Own.bottom()});
    };
    return BestSpot(Plan);
}

QPoint WindowNoticeSpot(const QRect& Wanted, const QWidget* Notice) {
    // A few pixels apart, as notices stand below one another.
    constexpr int Gap = 4;
    TSpotPlan Plan;
    Plan.Size = Wanted.size();
    Plan.Room = RoomAt(Wanted.center(), Notice);
    Plan.Tops = {Wanted.top()};
    Plan.Lefts = {Wanted.left()};
    // A window's notice is read while the window is live again: its greyed controls count as well.
    AddOtherWindows(Plan, Notice, nullptr, Gap, true);
    Plan.Distance = [At = Wanted.topLeft()](const QRect& R) { return (R.topLeft() - At).manhattanLength(); };
    return BestSpot(Plan);
}
