// The new order window's side tab: its labels, look and click.

#include "trading/windows/NewOrderSideTab.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

// The two captions get their object names from the side but no text here, so whoever makes the tab
// fills in Label and Price.
TSideTab::TSideTab(QWidget* Parent, bool IsBuy) : QWidget(Parent), FIsBuy(IsBuy) {
    Label = new QLabel(this);
    Label->setObjectName(IsBuy ? QStringLiteral("BuyLabel") : QStringLiteral("SellLabel"));
    Price = new QLabel(this);
    Price->setObjectName(IsBuy ? QStringLiteral("SmBuyPrice") : QStringLiteral("SmSellPrice"));
    QFont Big = Price->font();
    Big.setPixelSize(20);
    Big.setBold(true);
    Price->setFont(Big);
    QFont Small = Label->font();
    Small.setPixelSize(11);
    Small.setBold(true);
    Label->setFont(Small);
    for (QLabel* L : {Label, Price}) {
        L->setAlignment(Qt::AlignCenter);
        // Mouse events go straight to the tab, so mouseReleaseEvent sees a click wherever it
        // lands, on the words as well as around them.
        L->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setCursor(Qt::PointingHandCursor);
}

// Only repaints: OnClick is not called, and the other side's tab is not touched, so the owner must
// deselect that one itself.
void TSideTab::SetSelected(bool Value) {
    Selected = Value;
    const QString Color = Value ? QStringLiteral("#191919") : QStringLiteral("#6F6E68");
    for (QLabel* L : {Label, Price})
        L->setStyleSheet(QStringLiteral("color: %1;").arg(Color));
    update();
}

void TSideTab::resizeEvent(QResizeEvent*) {
    // In a tab 50 high the side word takes rows 6 to 21 and the price rows 22 to 45, which keeps
    // both off the coloured line at rows 48 and 49.
    Label->setGeometry(0, 6, width(), 16);
    Price->setGeometry(0, 22, width(), height() - 26);
}

void TSideTab::paintEvent(QPaintEvent*) {
    QPainter P(this);
    const QColor Fill = Selected ? Qt::white : QColor(0xEF, 0xED, 0xDE);
    P.fillRect(rect(), Fill);
    P.setPen(Selected ? Qt::white : QColor(0xEF, 0xED, 0xDE));
    // A one pixel pen draws the right and bottom edges just outside the given rectangle, so it is
    // shrunk by one to stay in view.
    P.drawRect(rect().adjusted(0, 0, -1, -1));
    if (Selected)
        P.fillRect(QRect(0, height() - 2, width(), 2),
                   FIsBuy ? QColor(0x1D, 0xC9, 0x64) : QColor(0xDD, 0x3C, 0x46));
}

// Qt sends the release to the widget that was pressed even when the pointer has left it, so the
// test against rect() lets the user drag off the tab to cancel.
void TSideTab::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick)
        OnClick();
}
