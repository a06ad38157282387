/*
 * Gives a window a caption strip, a border line and dragging by the strip. Install creates one
 * TWindowFrame per window, as its child; the constructor adopts the strip it is handed or builds
 * one with a title and a close cross. From then on the object works as an event filter: resize and
 * show events lay the parts out again, title changes refresh the label, and mouse events on the
 * strip move the window.
 */
#include "windows/WindowFrame.h"

#include "platform/widgets/NoticePlacement.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace {

// The close cross starts 27 pixels from the right edge, so 34 leaves a gap of 7 after the title.
constexpr int cTitleLeft = 10, cTitleRight = 34;

// The title label and WidthForTitle share this font, so the measured width matches the drawn text.
QFont TitleFont() {
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(13);
    F.setBold(true);
    return F;
}

} // namespace

namespace {

const QColor cBorderColor(0x8E, 0x99, 0xA6);
const QColor cStripLine(0xE3, 0xE3, 0xE3);
const QColor cTitleColor(0x47, 0x47, 0x47);

// The line round the window: drawn over the content, never in the way of the pointer.
class TFrameBorder : public QWidget {
public:
    explicit TFrameBorder(QWidget* Window) : QWidget(Window) {
        setObjectName(QStringLiteral("WindowFrameBorder"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setPen(cBorderColor);
        P.setBrush(Qt::NoBrush);
        // A one-pixel pen also draws on the far edges, hence one less: at width 200 the right line
        // falls on pixel 199, the last.
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

class TCaptionStrip : public QWidget {
public:
    explicit TCaptionStrip(QWidget* Window) : QWidget(Window) {
        setObjectName(QStringLiteral("WindowCaptionStrip"));
        setAutoFillBackground(true);
        QPalette Pal = palette();
        Pal.setColor(QPalette::Window, Qt::white);
        setPalette(Pal);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setPen(cStripLine);
        // The title label ends one pixel higher, so it does not cover this line.
        P.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
};

class TCloseCross : public QAbstractButton {
public:
    explicit TCloseCross(QWidget* Parent) : QAbstractButton(Parent) {
        setObjectName(QStringLiteral("WindowCloseButton"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint on enter and leave, which the hover fill in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown())
            P.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
        P.setPen(QPen(isEnabled() ? QColor(0x75, 0x75, 0x75) : QColor(0xC0, 0xC0, 0xC0), 1.5));
        // In the 20 by 20 button that Place sets, this leaves 8 by 8 for the cross.
        const QRectF R = QRectF(rect()).adjusted(6, 6, -6, -6);
        P.drawLine(R.topLeft(), R.bottomRight());
        P.drawLine(R.topRight(), R.bottomLeft());
    }
};

} // namespace

TWindowFrame* TWindowFrame::Install(QWidget* Window, QWidget* Strip) {
    if (!Window)
        return nullptr;
    // A second call returns the first frame and ignores Strip.
    if (TWindowFrame* Existing = Of(Window))
        return Existing;
    return new TWindowFrame(Window, Strip);
}

TWindowFrame* TWindowFrame::Of(const QWidget* Window) {
    return Window ? Window->findChild<TWindowFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int TWindowFrame::ClientTop(const QWidget* Window) {
    const TWindowFrame* Frame = Of(Window);
    // With an adopted strip no content was moved down, so the offset is 0.
    return Frame && Frame->FOwnStrip ? CaptionHeight : 0;
}

int TWindowFrame::WidthForTitle(const QString& Title) {
    // One pixel more than the text: the elision rounds the advance down.
    return QFontMetrics(TitleFont()).horizontalAdvance(Title) + 1 + cTitleLeft + cTitleRight;
}

TWindowFrame::TWindowFrame(QWidget* Window, QWidget* Strip) : QObject(Window), FWindow(Window) {
    setObjectName(QStringLiteral("WindowFrame"));
    // Created before MakeStrip, which must tell the border from the content it moves.
    FBorder = new TFrameBorder(Window);
    if (Strip) {
        FStrip = Strip;
    } else {
        MakeStrip();
    }
    // Notices keep the strip clear, as they keep a title bar.
    FStrip->setProperty(cCaptionStripProperty, true);
    WatchDrag(FStrip);
    // Labels lie over the strip and get the mouse first, so those present now are watched too;
    // buttons keep their clicks to themselves.
    for (QLabel* Label : FStrip->findChildren<QLabel*>())
        WatchDrag(Label);
    // Installed only after the strip exists, because Place, which the filter calls, uses the
    // strip's parts unchecked. The two calls below set the first state.
    Window->installEventFilter(this);
    Place();
    UpdateTitle();
}

void TWindowFrame::MakeStrip() {
    QWidget* W = FWindow;
    FOwnStrip = true;
    // The content moves down under the strip; the window grows by it.
    for (QObject* Child : W->children())
        if (auto* C = qobject_cast<QWidget*>(Child); C && C != FBorder && !C->isWindow())
            C->move(C->x(), C->y() + CaptionHeight);
    // A layout would put its widgets back where they were, so its top margin grows by the same
    // amount.
    if (QLayout* Layout = W->layout()) {
        QMargins M = Layout->contentsMargins();
        M.setTop(M.top() + CaptionHeight);
        Layout->setContentsMargins(M);
    }
    const int Height = W->height() + CaptionHeight;
    // Equal limits mean a fixed height, which resize cannot exceed, so the limits themselves are
    // raised.
    if (W->minimumHeight() == W->maximumHeight())
        W->setFixedHeight(Height);
    else
        W->resize(W->width(), Height);

    FStrip = new TCaptionStrip(W);
    FTitle = new QLabel(FStrip);
    FTitle->setObjectName(QStringLiteral("WindowCaptionLabel"));
    FTitle->setFont(TitleFont());
    QPalette Pal = FTitle->palette();
    Pal.setColor(QPalette::WindowText, cTitleColor);
    FTitle->setPalette(Pal);
    FTitle->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    auto* Close = new TCloseCross(FStrip);
    connect(Close, &QAbstractButton::clicked, this, [this] {
        if (FWindow)
            FWindow->close();
    });
    FClose = Close;
    FStrip->installEventFilter(this); // stays usable while the content is locked
}

void TWindowFrame::WatchDrag(QWidget* Widget) {
    if (Widget)
        Widget->installEventFilter(this);
}

void TWindowFrame::Place() {
    if (!FWindow)
        return;
    const int W = FWindow->width();
    if (FOwnStrip) {
        FStrip->setGeometry(0, 0, W, CaptionHeight);
        // At width 400 the cross covers x 373 to 392 and the title 10 to 365.
        FClose->setGeometry(W - 27, (CaptionHeight - 20) / 2, 20, 20);
        FTitle->setGeometry(cTitleLeft, 0, std::max(0, W - cTitleLeft - cTitleRight), CaptionHeight - 1);
        // Raised before the border, so that the line stays on top of the strip.
        FStrip->raise();
    }
    FBorder->setGeometry(FWindow->rect());
    FBorder->raise();
}

void TWindowFrame::UpdateTitle() {
    if (!FTitle || !FWindow)
        return;
    const QString Title = FWindow->windowTitle();
    // Elision depends on the label's width, so after a resize Place has to run first.
    const QString Shown = FTitle->fontMetrics().elidedText(Title, Qt::ElideRight, FTitle->width());
    FTitle->setText(Shown);
    FTitle->setToolTip(Shown == Title ? QString() : Title);
}

bool TWindowFrame::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FWindow) {
        switch (Event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
            Place();
            UpdateTitle();
            break;
        case QEvent::WindowTitleChange:
            UpdateTitle();
            break;
        case QEvent::ChildAdded:
            // Whatever the window adds later lies under the line.
            if (FBorder)
                FBorder->raise();
            break;
        default:
            break;
        }
        return false;
    }
    // The event sent by setEnabled finds the strip enabled, so this does not loop. While the
    // window itself is disabled, Qt keeps the strip disabled.
    if (FOwnStrip && Watched == FStrip && Event->type() == QEvent::EnabledChange && !FStrip->isEnabled())
        FStrip->setEnabled(true);
    auto* Widget = qobject_cast<QWidget*>(Watched);
    if (!Widget || !FWindow || !FStrip || (Widget != FStrip && !FStrip->isAncestorOf(Widget)))
        return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() != Qt::LeftButton)
            return false;
        // Wayland lets only the compositor place a window.
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            // The compositor carries out this move, so FDragging is not set and the move branch
            // below does nothing.
            if (QWindow* Handle = FWindow->windowHandle())
                Handle->startSystemMove();
            return false;
        }
        FDragging = true;
        // Pressing at (520, 210) with the window at (400, 200) keeps (120, 10); a pointer at (530,
        // 260) then puts the window at (410, 250).
        FDragFrom = Mouse->globalPosition().toPoint() - FWindow->pos();
        return false; // the window's own press handling still runs
    }
    case QEvent::MouseMove: {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        // Testing the button as well keeps a drag whose release never arrived from following the
        // bare pointer.
        if (!FDragging || !(Mouse->buttons() & Qt::LeftButton))
            return false;
        FWindow->move(Mouse->globalPosition().toPoint() - FDragFrom);
        return true;
    }
    case QEvent::MouseButtonRelease:
        FDragging = false;
        return false;
    default:
        return false;
    }
}
