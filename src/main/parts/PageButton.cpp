// The buttons of the sub-page bars, drawn in the console's colours.

#include "main/parts/PageButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor cPageBar(0xE4, 0xE8, 0xEE);
const QColor cActiveButton(0x2F, 0x6D, 0xB5);
const QColor cHotButton(0xD2, 0xDE, 0xEC);
const QColor cBorder(0xC8, 0xCF, 0xD8);

} // namespace

TPageButton::TPageButton(const QString& Name, QWidget* Parent) : QWidget(Parent) {
    setObjectName(Name);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
}

QColor TPageButton::BarColor() {
    return cPageBar;
}

void TPageButton::SetCaption(const QString& Caption) {
    FCaption = Caption;
    update();
}

// Changes the drawing alone and leaves Tag as it is, so the code that chooses a button sets both.
// Setting the look it already has asks for no repaint.
void TPageButton::SetLook(int Look) {
    if (FLook == Look)
        return;
    FLook = Look;
    update();
}

QSize TPageButton::sizeHint() const {
    return {170, 40};
}

void TPageButton::paintEvent(QPaintEvent*) {
    QPainter P(this);
    // Any look other than 1 or 2 takes the bar's own background, so a button at rest is told apart
    // by its bottom line and caption.
    const QColor Back = FLook == 1 ? cActiveButton : FLook == 2 ? cHotButton : cPageBar;
    P.fillRect(rect(), Back);
    P.setPen(cBorder);
    P.drawLine(rect().bottomLeft(), rect().bottomRight());
    QFont F = font();
    F.setBold(FLook == 1);
    P.setFont(F);
    P.setPen(FLook == 1 ? Qt::white : QColor(0x25, 0x30, 0x3C));
    P.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextWordWrap, FCaption);
}

void TPageButton::mouseReleaseEvent(QMouseEvent* Event) {
    // A press that is dragged off the button and released outside it gives no click.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        Q_EMIT Clicked();
}

// The chosen button, Tag 1, keeps look 1 under the mouse; the others go to 2 here and back to 0 in
// leaveEvent.
void TPageButton::enterEvent(QEnterEvent*) {
    if (Tag != 1)
        SetLook(2);
}

void TPageButton::leaveEvent(QEvent*) {
    if (Tag != 1)
        SetLook(0);
}
