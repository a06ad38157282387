#pragma once

// TPageButton: a button of a sub-page bar; Tag 1 marks the chosen sub-page of its bar.

#include <QColor>
#include <QString>
#include <QWidget>

class TPageButton : public QWidget {
    Q_OBJECT
public:
    TPageButton(const QString& Name, QWidget* Parent);
    int Tag = 0;
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Caption);
    // The look: 0 custom, 1 active (chosen), 2 hot (mouse over).
    int Look() const { return FLook; }
    void SetLook(int Look);
    // The bars' background, which a button of the custom look shares.
    static QColor BarColor();
Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    QSize sizeHint() const override;

private:
    QString FCaption;
    int FLook = 0;
};
