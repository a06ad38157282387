#pragma once

// The new order window's side tab: the side word above the live price, clickable.

#include <QWidget>

#include <functional>

class QLabel;

// A side tab: the side word above the live price, white with a coloured line when chosen.
class TSideTab : public QWidget {
public:
    TSideTab(QWidget* Parent, bool IsBuy);
    QLabel* Label;
    QLabel* Price;
    bool Selected = false;
    std::function<void()> OnClick;

    void SetSelected(bool Value);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool FIsBuy;
};
