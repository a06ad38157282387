#pragma once

#include "components/KELMCalendarPicker/CalendarViewInfo.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class TKELMCustomCalendarView;

// How the calendar paints its layout tree: for every item the drawer first fills a parameter
// object ("prepare"), the user's draw event may change it or paint the item itself (Handled),
// then the drawer paints with it ("draw").

// The desktop's system colours as the calendar uses them.
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clHighlight = 0xD77800;
inline constexpr TColor clHighlightText = 0xFFFFFF;
inline constexpr TColor clWindowText = 0x000000;

// The font the calendar's texts use: the desktop's interface face where installed, else the
// program's own.
QFont CalendarFont(int PointSize);

class TDrawParams {
public:
    TDrawParams(QPainter* Canvas, const QRect& DrawRect) : FCanvas(Canvas), FDrawRect(DrawRect) {}
    virtual ~TDrawParams() = default;

    QPainter* Canvas() const { return FCanvas; }
    QRect DrawRect() const { return FDrawRect; }
    TColor BkColor = clWhite;
    TColor ForegroundColor = clBlack;
    QFont Font;
    bool Handled = false;
    // Set only by a draw handler: adds the dotted focus frame.
    bool Focused = false;

private:
    QPainter* FCanvas;
    QRect FDrawRect;
};

enum TViewInfoProperties {
    vpToday,
    vpHighlighted,
    vpSelected,
    vpCurrent,
    vpFocused,
    vpHighlightToday,
    vpFirstOfGroup
};

class TViewInfoPropertySet {
public:
    bool Contains(TViewInfoProperties P) const { return FBits & (1u << P); }
    void Include(TViewInfoProperties P) { FBits |= 1u << P; }
    void Exclude(TViewInfoProperties P) { FBits &= ~(1u << P); }
    bool operator==(const TViewInfoPropertySet&) const = default;

private:
    unsigned FBits = 0;
};

class TDrawViewInfoParams : public TDrawParams {
public:
    using TDrawParams::TDrawParams;
    TColor BorderColor = clBlack;
    int BorderWidth = 1;
    TColor FocusedColor = clWhite;
    int FocusRectWidth = 2;
    QString GroupText;
    TColor SelectionColor = clWhite;
    // Not filled by the drawers.
    TColor TodayColor = clBlack;
    QString Text;
    TViewInfoPropertySet ViewInfoProperties;
};

// Each channel a + Round((b - a) * K).
TColor Blend(TColor A, TColor B, double K);

class TCalendarViewDrawer {
public:
    explicit TCalendarViewDrawer(TKELMCustomCalendarView* CalendarView) : FCalendarView(CalendarView) {}
    virtual ~TCalendarViewDrawer() = default;

    virtual void DrawCalendarItem(TDrawViewInfoParams& Params);
    virtual void DrawDayOfWeek(TDrawParams& Params, const QString& Text);
    virtual void DrawHeaderRect(TDrawParams& Params);
    virtual void DrawHeaderText(TDrawParams& Params, const QString& Text);
    virtual void DrawNavigatorButtons(TDrawParams& Params, TDateNavigatorButtonOrientation Orientation);
    virtual TColor PrepareCalendarBackground(bool Enabled);
    virtual void PrepareCellStyleParams(TDrawViewInfoParams& Params);
    virtual void PrepareDaysOfWeekParams(TDrawParams& Params);
    virtual void PrepareHeaderParams(TDrawParams& Params);
    virtual void PrepareHeaderTextParams(TDrawParams& Params, bool Hovered);
    virtual void PrepareNavigatorButtonsParams(TDrawParams& Params, bool Hovered);

    // The dotted frame: squares of Thickness along the edges, every other one drawn.
    static void DrawFocusRect(QPainter& Canvas, const QRect& Rect, int Thickness, TColor Color);
    // Thickness scaled by the control's DPI against the screen's.
    int Scaled(int Value) const;

protected:
    TKELMCustomCalendarView* FCalendarView;
    bool RightToLeft() const;
};

// The drawer the program uses.
class TCalendarViewDrawerNative : public TCalendarViewDrawer {
public:
    using TCalendarViewDrawer::TCalendarViewDrawer;
};
