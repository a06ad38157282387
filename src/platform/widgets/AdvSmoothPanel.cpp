/*
 * Turns Qt widget events into overridable hooks, docks child panels and paints a fill with a
 * caption. Qt's handlers call hooks such as MouseDown and Click, whose default versions raise the
 * matching callbacks. Layout runs from parent to child: Realign sets the children's geometry, and
 * a child that is resized by this realigns its own children in turn. Fill and caption changes
 * request a repaint only.
 */
#include "platform/widgets/AdvSmoothPanel.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

void TAdvSmoothPanelCaption::Assign(const TAdvSmoothPanelCaption& Source) {
    SetText(Source.Text());
    SetFont(Source.Font());
    SetLeft(Source.Left());
    SetTop(Source.Top());
    SetLocation(Source.Location());
    SetLine(Source.Line());
    SetColorStart(Source.ColorStart());
    SetColorEnd(Source.ColorEnd());
}

QRect TAdvSmoothPanelCaption::TextRect(const QRect& ClientRect) const {
    const QFontMetrics Metrics(FFont);
    // Measured with the caption's own font, which paintEvent also sets before drawing, so the
    // rectangle fits the painted text.
    const QSize Size(Metrics.horizontalAdvance(FText), Metrics.height());
    switch (FLocation) {
    case cpCustom:
        return QRect(ClientRect.topLeft() + QPoint(FLeft, FTop), Size);
    case cpTopLeft:
        return QRect(ClientRect.topLeft() + QPoint(3, 3), Size);
    case cpCenterLeft:
        return QRect(ClientRect.left() + 3, ClientRect.top() + (ClientRect.height() - Size.height()) / 2,
                     Size.width(), Size.height());
    case cpCenterCenter:
        // Leaves the switch for the centring below: text 80 wide in a client 200 wide starts 60
        // from its left edge.
        break;
    }
    return QRect(ClientRect.left() + (ClientRect.width() - Size.width()) / 2,
                 ClientRect.top() + (ClientRect.height() - Size.height()) / 2, Size.width(), Size.height());
}

TAdvSmoothPanel::TAdvSmoothPanel(QWidget* Parent) : QWidget(Parent) {
    FFill.OnChange = [this] { update(); };
    FCaption.OnChange = [this] { update(); };
    setAttribute(Qt::WA_Hover, false);
}

void TAdvSmoothPanel::SetAlign(TAlign Value) {
    if (FAlign == Value)
        return;
    FAlign = Value;
    // The parent does the docking, so it has to lay out all its children again; under any other
    // kind of parent the value is just stored.
    if (auto* Owner = qobject_cast<TAdvSmoothPanel*>(parentWidget()))
        Owner->Realign();
}

void TAdvSmoothPanel::SetMargins(const QMargins& Value) {
    if (FMargins == Value)
        return;
    FMargins = Value;
    if (auto* Owner = qobject_cast<TAdvSmoothPanel*>(parentWidget()))
        Owner->Realign();
}

void TAdvSmoothPanel::SetPadding(const QMargins& Value) {
    if (FPadding == Value)
        return;
    FPadding = Value;
    Realign();
}

// Docks the children in children() order, cutting each one's space off Free. With Free covering x
// 0 to 199 and margins of 5, a left panel 50 wide is placed at 5 and Free then starts at 60; a
// right panel of the same size is placed at 145 and Free then ends at 139. Panels with alNone keep
// their geometry.
void TAdvSmoothPanel::Realign() {
    QRect Free = rect().marginsRemoved(FPadding);
    TAdvSmoothPanel* Client = nullptr;
    for (QObject* Child : children()) {
        auto* Panel = qobject_cast<TAdvSmoothPanel*>(Child);
        // A child that is hidden merely because it has not been shown yet still gets its place;
        // only one hidden by an explicit call is skipped.
        if (!Panel || (Panel->isHidden() && Panel->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        const QMargins M = Panel->FMargins;
        if (Panel->FAlign == alLeft) {
            Panel->setGeometry(Free.left() + M.left(), Free.top() + M.top(), Panel->width(),
                               Free.height() - M.top() - M.bottom());
            Free.setLeft(Free.left() + M.left() + Panel->width() + M.right());
        } else if (Panel->FAlign == alRight) {
            Panel->setGeometry(Free.right() + 1 - M.right() - Panel->width(), Free.top() + M.top(),
                               Panel->width(), Free.height() - M.top() - M.bottom());
            Free.setRight(Free.right() - M.left() - Panel->width() - M.right());
        } else if (Panel->FAlign == alClient) {
            // Placed after the loop, since later siblings may still take space from Free. If
            // several children are alClient, the last one gets the rest.
            Client = Panel;
        }
    }
    if (Client)
        Client->setGeometry(Free.marginsRemoved(Client->FMargins));
}

void TAdvSmoothPanel::Click() {
    if (OnClick)
        OnClick(this);
}

void TAdvSmoothPanel::MouseEnter() {
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TAdvSmoothPanel::MouseLeave() {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TAdvSmoothPanel::MouseDown(Qt::MouseButton Button, const QPoint&) {
    if (OnMouseDown)
        OnMouseDown(this, Button);
}

void TAdvSmoothPanel::MouseUp(Qt::MouseButton Button, const QPoint&) {
    if (OnMouseUp)
        OnMouseUp(this, Button);
}

void TAdvSmoothPanel::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    FFill.Paint(Painter, rect());
    if (FCaption.Text().isEmpty())
        return;
    Painter.setFont(FCaption.Font());
    Painter.setPen(ToQColor(FCaption.ColorStart()));
    const QRect Text = FCaption.TextRect(rect());
    Painter.drawText(Text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption.Text());
    if (FCaption.Line()) {
        Painter.setPen(ToQColor(FCaption.ColorEnd()));
        // The line runs 2 pixels below the text and stops short of the strip that the fill leaves
        // for its shadow.
        Painter.drawLine(3, Text.bottom() + 2, width() - 4 - FFill.ShadowOffset(), Text.bottom() + 2);
    }
}

void TAdvSmoothPanel::enterEvent(QEnterEvent*) {
    MouseEnter();
}
void TAdvSmoothPanel::leaveEvent(QEvent*) {
    MouseLeave();
}

void TAdvSmoothPanel::mousePressEvent(QMouseEvent* Event) {
    // A press of another button clears the flag, so pressing the right button while the left is
    // held cancels the click.
    FPressedInside = Event->button() == Qt::LeftButton;
    MouseDown(Event->button(), Event->position().toPoint());
}

void TAdvSmoothPanel::mouseReleaseEvent(QMouseEvent* Event) {
    const bool Inside = rect().contains(Event->position().toPoint());
    // Read before the flag is cleared. MouseUp then runs ahead of Click, and the enabled test
    // comes after it, so a MouseUp handler that disables the panel also suppresses the click.
    const bool WasPressed = FPressedInside && Event->button() == Qt::LeftButton;
    if (Event->button() == Qt::LeftButton)
        FPressedInside = false;
    MouseUp(Event->button(), Event->position().toPoint());
    if (WasPressed && Inside && isEnabled())
        Click();
}

void TAdvSmoothPanel::focusInEvent(QFocusEvent* Event) {
    QWidget::focusInEvent(Event);
    DoEnter();
}

void TAdvSmoothPanel::focusOutEvent(QFocusEvent* Event) {
    QWidget::focusOutEvent(Event);
    DoExit();
}

void TAdvSmoothPanel::keyPressEvent(QKeyEvent* Event) {
    // Keys that KeyDown does not handle go to QWidget, which lets them travel on to the parent.
    if (!KeyDown(Event->key(), Event->modifiers()))
        QWidget::keyPressEvent(Event);
}

void TAdvSmoothPanel::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        EnabledChanged();
}

void TAdvSmoothPanel::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Realign();
}

void TAdvSmoothPanel::childEvent(QChildEvent* Event) {
    QWidget::childEvent(Event);
    // Closes the gap left by the removed child. An added panel is docked once SetAlign changes its
    // alignment or at the next Realign.
    if (Event->type() == QEvent::ChildRemoved)
        Realign();
}
