#pragma once

#include "platform/widgets/GDIPFill.h"

#include <QFont>
#include <QMargins>
#include <QWidget>

#include <functional>

// The smooth panel the controls are built on: a QWidget painting a TGDIPFill and one caption,
// with the desktop's notification order made into virtual calls (mouse enter and leave, press,
// release, click, focus, keys, enabling) so that controls override them the way they did.

enum TCaptionLocation { cpCustom, cpCenterCenter, cpCenterLeft, cpTopLeft };

// The caption of a smooth panel. Text is always painted as plain text.
class TAdvSmoothPanelCaption : public TChangeNotifier {
    KELM_PROPERTY(QString, Text, QString())
    KELM_PROPERTY(QFont, Font, QFont())
    KELM_PROPERTY(int, Left, 0)
    KELM_PROPERTY(int, Top, 0)
    KELM_PROPERTY(TCaptionLocation, Location, cpCenterCenter)
    KELM_PROPERTY(bool, Line, false)
    KELM_PROPERTY(TColor, ColorStart, clBlack)
    KELM_PROPERTY(TColor, ColorEnd, clBlack)

public:
    void Assign(const TAdvSmoothPanelCaption& Source);
    // Where the text is painted inside ClientRect with this caption's font.
    QRect TextRect(const QRect& ClientRect) const;
};

enum TAlign { alNone, alLeft, alRight, alClient };

class TAdvSmoothPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAdvSmoothPanel(QWidget* Parent = nullptr);

    TGDIPFill& Fill() { return FFill; }
    const TGDIPFill& Fill() const { return FFill; }
    TAdvSmoothPanelCaption& Caption() { return FCaption; }
    const TAdvSmoothPanelCaption& Caption() const { return FCaption; }

    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

    // Simple docking among sibling panels: alLeft children stack from the left edge (each with its
    // margins), alRight from the right, alClient takes the rest; the parent's Padding is kept free.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    QMargins Margins() const { return FMargins; }
    void SetMargins(const QMargins& Value);
    QMargins Padding() const { return FPadding; }
    void SetPadding(const QMargins& Value);
    void Realign();

    // Events raised by the default handlers below.
    std::function<void(TAdvSmoothPanel*)> OnClick;
    std::function<void(TAdvSmoothPanel*)> OnMouseEnter;
    std::function<void(TAdvSmoothPanel*)> OnMouseLeave;
    std::function<void(TAdvSmoothPanel*, Qt::MouseButton)> OnMouseDown;
    std::function<void(TAdvSmoothPanel*, Qt::MouseButton)> OnMouseUp;

    // The click of a press and release inside the panel; raises OnClick.
    virtual void Click();

protected:
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseDown(Qt::MouseButton Button, const QPoint& Pos);
    virtual void MouseUp(Qt::MouseButton Button, const QPoint& Pos);
    virtual void DoEnter() {}
    virtual void DoExit() {}
    // True when the key was handled.
    virtual bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers) { return false; }
    virtual void EnabledChanged() {}

    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void childEvent(QChildEvent* Event) override;

private:
    TGDIPFill FFill;
    TAdvSmoothPanelCaption FCaption;
    int FTag = 0;
    TAlign FAlign = alNone;
    QMargins FMargins;
    QMargins FPadding;
    bool FPressedInside = false;
};
