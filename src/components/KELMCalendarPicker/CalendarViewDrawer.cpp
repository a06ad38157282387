/*
 * Paints the calendar's layout tree from the outside in. An item fills its own background and then
 * draws its children at its position plus their offsets, so the same tree can go straight to the
 * control or into a buffer that starts at 0,0. Header texts, buttons, weekday names and cells pass
 * through a parameter object: the drawer fills it from the control's colours and fonts, a handler
 * may change it, and the drawer paints unless Handled is set. Cells first collect their state as
 * flags, which decide the colours.
 */
#include "components/KELMCalendarPicker/CalendarViewDrawer.h"

#include "components/KELMCalendarPicker/CalendarLocale.h"
#include "components/KELMCalendarPicker/KELMCalendarView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QScreen>

#include <cmath>

QFont CalendarFont(int PointSize) {
    QFont Font;
    Font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Roboto")});
    Font.setPointSize(PointSize);
    return Font;
}

TColor Blend(TColor A, TColor B, double K) {
    // K 0 gives X and 1 gives Y. Halves round away from zero, so the order of the colours can
    // matter by one step: 240 to 255 at 0.5 gives 248, but 255 to 240 gives 247.
    auto Mix = [K](int X, int Y) { return X + int(std::lround((Y - X) * K)); };
    return RGBToColor(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)),
                      Mix(GetBValue(A), GetBValue(B)));
}

namespace {

void FillRect(QPainter& Canvas, const QRect& Rect, TColor Color) {
    Canvas.fillRect(Rect, ToQColor(Color));
}

void WriteText(QPainter& Canvas, const QRect& Rect, const QString& Text, const QFont& Font, TColor Color,
               Qt::Alignment Align) {
    // The save and restore pair keeps this font and pen from leaking into whatever is painted
    // next.
    Canvas.save();
    Canvas.setFont(Font);
    Canvas.setPen(ToQColor(Color));
    Canvas.drawText(Rect, int(Align) | Qt::TextSingleLine, Text);
    Canvas.restore();
}

} // namespace

// Drawer -----------------------------------------------------------------------------------------------

bool TCalendarViewDrawer::RightToLeft() const {
    return FCalendarView->layoutDirection() == Qt::RightToLeft;
}

int TCalendarViewDrawer::Scaled(int Value) const {
    const QScreen* Screen = FCalendarView->screen();
    const int ScreenDpi = Screen ? int(Screen->logicalDotsPerInch()) : 96;
    // On a 96 DPI screen with the control at 144, 2 becomes 3. The division drops the fraction, so
    // 1 stays 1. A screen DPI of zero would divide by zero, hence the test.
    return ScreenDpi > 0 ? Value * FCalendarView->logicalDpiY() / ScreenDpi : Value;
}

TColor TCalendarViewDrawer::PrepareCalendarBackground(bool Enabled) {
    return Enabled ? FCalendarView->Color() : Blend(FCalendarView->Color(), clBtnFace, 0.5);
}

void TCalendarViewDrawer::PrepareHeaderParams(TDrawParams& Params) {
    Params.BkColor = FCalendarView->Color();
}

void TCalendarViewDrawer::DrawHeaderRect(TDrawParams& Params) {
    FillRect(*Params.Canvas(), Params.DrawRect(), Params.BkColor);
}

void TCalendarViewDrawer::PrepareHeaderTextParams(TDrawParams& Params, bool Hovered) {
    TCalendarHeaderInfo& Info = FCalendarView->HeaderInfo();
    Params.BkColor = FCalendarView->Color();
    Params.Font = Info.Font();
    Params.ForegroundColor = Hovered ? Info.HighlightFontColor() : Info.FontColor();
}

void TCalendarViewDrawer::DrawHeaderText(TDrawParams& Params, const QString& Text) {
    QPainter& Canvas = *Params.Canvas();
    FillRect(Canvas, Params.DrawRect(), Params.BkColor);
    const QRect R = Params.DrawRect().adjusted(1, 1, -1, -1);
    Canvas.save();
    Canvas.setLayoutDirection(RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    WriteText(Canvas, R, Text, Params.Font, Params.ForegroundColor,
              Qt::AlignVCenter | (RightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    Canvas.restore();
    if (Params.Focused)
        DrawFocusRect(Canvas, R, Scaled(2), Params.ForegroundColor);
}

void TCalendarViewDrawer::PrepareNavigatorButtonsParams(TDrawParams& Params, bool Hovered) {
    // The colour set here reaches a button only through its focus frame; DrawNavigatorButtons
    // gives the chevron a fixed colour, hovered or not.
    PrepareHeaderTextParams(Params, Hovered);
}

void TCalendarViewDrawer::DrawNavigatorButtons(TDrawParams& Params,
                                               TDateNavigatorButtonOrientation Orientation) {
    QPainter& Canvas = *Params.Canvas();
    const QRect R = Params.DrawRect();
    const int L = R.left(), T = R.top(), H = R.height();
    // The chevron is sized by the height alone and placed from the left edge. With a height of 20,
    // A is 10, E is 20, and Y1 and Y2 lie 5 and 15 below the top. Next then runs through (3,6),
    // (10,13) and (18,5) and points down; the other orientation runs through (3,13), (10,6) and
    // (18,14) and points up.
    const int A = H / 2, E = 2 * A;
    const int Y1 = T + (H - A) / 2, Y2 = T + A + (H - A) / 2;
    QPolygon Chevron;
    if (Orientation == nboNext)
        Chevron << QPoint(L + 3, Y1 + 1) << QPoint(L + E / 2, Y2 - 2) << QPoint(L + E - 2, Y1);
    else
        Chevron << QPoint(L + 3, Y2 - 2) << QPoint(L + E / 2, Y1 + 1) << QPoint(L + E - 2, Y2 - 1);
    Canvas.save();
    Canvas.setPen(QPen(ToQColor(0x6B8194), 1));
    Canvas.drawPolyline(Chevron);
    Canvas.restore();
    if (Params.Focused)
        DrawFocusRect(Canvas, R, Scaled(2), Params.ForegroundColor);
}

void TCalendarViewDrawer::PrepareDaysOfWeekParams(TDrawParams& Params) {
    TCalendarHeaderInfo& Info = FCalendarView->HeaderInfo();
    Params.Font = Info.DaysOfWeekFont();
    Params.BkColor = FCalendarView->Color();
    Params.ForegroundColor = Info.FontColor();
}

void TCalendarViewDrawer::DrawDayOfWeek(TDrawParams& Params, const QString& Text) {
    QPainter& Canvas = *Params.Canvas();
    FillRect(Canvas, Params.DrawRect(), Params.BkColor);
    // On the row's bottom edge, right above the day numbers; right to left the name still stands
    // centred (centring wins over the right edge) and reads right to left.
    Canvas.save();
    Canvas.setLayoutDirection(RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    WriteText(Canvas, Params.DrawRect(), Text, Params.Font, Params.ForegroundColor,
              Qt::AlignHCenter | Qt::AlignBottom);
    Canvas.restore();
}

void TCalendarViewDrawer::PrepareCellStyleParams(TDrawViewInfoParams& Params) {
    TKELMCustomCalendarView& V = *FCalendarView;
    const TViewInfoPropertySet& P = Params.ViewInfoProperties;
    Params.Font = V.Font();
    Params.ForegroundColor = V.FontColor();
    Params.FocusedColor = V.FocusedColor();
    // Tested before the period, so a highlighted today keeps its own colours even when it falls
    // outside the shown month.
    if (V.IsHighlightToday() && P.Contains(vpToday)) {
        Params.BkColor = V.TodayColor();
        Params.ForegroundColor = clHighlightText;
        Params.FocusedColor = V.Color();
    } else if (P.Contains(vpCurrent)) {
        Params.BkColor = V.Color();
    } else {
        // DrawCalendarItem doesn't paint BkColor; it compares it with clBtnFace to decide whether
        // the text takes the other months' colour. A change to this value therefore changes the
        // text, not the cell's background.
        Params.BkColor = V.DisabledColor();
    }
    Params.BorderColor = V.BorderColor();
    const bool Hovered = P.Contains(vpHighlighted), Selected = P.Contains(vpSelected);
    // A cell that is both hovered and selected gets the midpoint of the two colours. With neither
    // flag SelectionColor keeps its default, and DrawCalendarItem then draws no circle.
    if (Hovered && Selected) {
        Params.SelectionColor = Blend(V.SelectionColor(), V.HighlightColor(), 0.5);
    } else if (Hovered) {
        Params.SelectionColor = V.HighlightColor();
    } else if (Selected) {
        Params.SelectionColor = V.SelectionColor();
        Params.FocusedColor = V.Color();
    }
}

void TCalendarViewDrawer::DrawCalendarItem(TDrawViewInfoParams& Params) {
    QPainter& Canvas = *Params.Canvas();
    const QRect R = Params.DrawRect();
    const TViewInfoPropertySet& P = Params.ViewInfoProperties;
    // Leaves room inside the cell: a 40 by 40 cell at 0,0 gets a circle from 0 to 38 across and
    // from 1 to 39 down. A cell that isn't square gets an ellipse.
    const QRectF Box(R.left(), R.top() + 1, R.width() - 2, R.height() - 2);
    auto Circle = [&](TColor Color) {
        Canvas.save();
        Canvas.setRenderHint(QPainter::Antialiasing);
        Canvas.setPen(Qt::NoPen);
        Canvas.setBrush(ToQColor(Color));
        Canvas.drawEllipse(Box);
        Canvas.restore();
    };
    if (P.Contains(vpHighlighted))
        Circle(Params.FocusedColor);
    // Drawn after the hover circle and in the same box, so on a hovered, selected cell the
    // selection covers it.
    if (P.Contains(vpSelected))
        Circle(Params.SelectionColor);
    TColor Text = Params.ForegroundColor;
    // The later tests win: today's colour gives way to white on a selected cell, and the other
    // months' colour below replaces both.
    if (P.Contains(vpToday))
        Text = FCalendarView->TodayColor();
    if (P.Contains(vpSelected))
        Text = clWhite;
    // Cells outside the shown period, while DisabledColor keeps its initial value.
    if (Params.BkColor == clBtnFace)
        Text = FCalendarView->OtherMonthsTextColor();
    Qt::Alignment Align = Qt::AlignHCenter | Qt::AlignVCenter;
    if (RightToLeft())
        Align |= Qt::AlignRight;
    WriteText(Canvas, R, Params.Text, Params.Font, Text, Align);
}

void TCalendarViewDrawer::DrawFocusRect(QPainter& Canvas, const QRect& Rect, int Thickness, TColor Color) {
    // Besides having nothing to draw, a thickness of zero would keep the loops below from ever
    // advancing.
    if (Thickness <= 0 || Rect.isEmpty())
        return;
    const QColor C = ToQColor(Color);
    // The squares run clockwise round the edges; the pattern carries on from edge to edge.
    std::vector<QPoint> Path;
    // R and B are the left and top of the last squares that still fit; right() and bottom() are
    // inclusive in QRect, hence the + 1.
    const int L = Rect.left(), T = Rect.top(), R = Rect.right() + 1 - Thickness,
              B = Rect.bottom() + 1 - Thickness;
    // Each of the four loops stops short of its far corner and the next one starts there, so a
    // corner enters the path once and the alternation isn't disturbed. A 10 by 10 rectangle at 0,0
    // with thickness 2 gives four squares per edge, 16 in all.
    for (int X = L; X < R; X += Thickness)
        Path.emplace_back(X, T);
    for (int Y = T; Y < B; Y += Thickness)
        Path.emplace_back(R, Y);
    for (int X = R; X > L; X -= Thickness)
        Path.emplace_back(X, B);
    for (int Y = B; Y > T; Y -= Thickness)
        Path.emplace_back(L, Y);
    // Starts at the second square, so the top left corner stays open. In the 10 by 10 case eight
    // squares are painted: (2,0), (6,0), (8,2), (8,6), (6,8), (2,8), (0,6) and (0,2).
    for (size_t I = 1; I < Path.size(); I += 2)
        Canvas.fillRect(QRect(Path[I], QSize(Thickness, Thickness)), C);
}

// Items ---------------------------------------------------------------------------------------------------

void TCalendarViewInfoBase::Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
                                 TCalendarViewDrawer& Drawer) {
    FillRect(Canvas, QRect(Pos, Size()), Drawer.PrepareCalendarBackground(Controller.Enabled()));
    DrawChildren(Pos, Canvas, Controller, Drawer);
}

void TCalendarViewInfoBase::DrawChildren(const QPoint& Pos, QPainter& Canvas,
                                         ICalendarViewController& Controller, TCalendarViewDrawer& Drawer) {
    // Children are painted in list order, so a later one covers an earlier one where they overlap.
    // Their positions are relative to this item; adding Pos makes them fit whatever the canvas is.
    for (const auto& Child : Children())
        Child->Draw(Pos + Child->Position(), Canvas, Controller, Drawer);
}

void TCalendarViewInfoBase::DrawDefault(QPainter& Canvas, ICalendarViewController& Controller,
                                        TCalendarViewDrawer& Drawer) {
    Draw(GlobalRect().topLeft(), Canvas, Controller, Drawer);
}

void TCalendarViewInfoBase::DrawDefaultBuffered(QPainter& Canvas, ICalendarViewController& Controller,
                                                TCalendarViewDrawer& Drawer) {
    const QRect Global = GlobalRect();
    // An empty size would give a null image, which a painter can't open.
    if (Global.isEmpty())
        return;
    QImage Buffer(Global.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be filled before anything is blended onto
    // it.
    Buffer.fill(Qt::white);
    {
        // The inner block ends the painter before the buffer is copied out. The item is drawn at
        // 0,0 here, and its real place is applied only by the final drawImage.
        QPainter Into(&Buffer);
        Draw(QPoint(0, 0), Into, Controller, Drawer);
    }
    Canvas.drawImage(Global.topLeft(), Buffer);
}

// Replaces the base background with the controller's plain colour and adds the border as four
// strips inside the item's rectangle. The children come last, so one that reaches the edge paints
// over the border.
void TCalendarViewViewInfoBase::Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
                                     TCalendarViewDrawer& Drawer) {
    const QRect R(Pos, Size());
    FillRect(Canvas, R, Controller.Color());
    const int B = Controller.BorderSize();
    if (B > 0) {
        const QColor C = ToQColor(Controller.BorderColor());
        Canvas.fillRect(QRect(R.left(), R.top(), R.width(), B), C);
        // bottom() is the last row inside the rectangle: with a height of 100 from 0 and a border
        // of 2 it is 99, and the strip starts at 98.
        Canvas.fillRect(QRect(R.left(), R.bottom() + 1 - B, R.width(), B), C);
        Canvas.fillRect(QRect(R.left(), R.top(), B, R.height()), C);
        Canvas.fillRect(QRect(R.right() + 1 - B, R.top(), B, R.height()), C);
    }
    DrawChildren(Pos, Canvas, Controller, Drawer);
}

void THeaderViewInfo::Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
                           TCalendarViewDrawer& Drawer) {
    TDrawParams Params(&Canvas, QRect(Pos, Size()));
    Drawer.PrepareHeaderParams(Params);
    Drawer.DrawHeaderRect(Params);
    TCalendarViewInfoBase::Draw(Pos, Canvas, Controller, Drawer);
}

void TCalendarHeaderText::Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController&,
                               TCalendarViewDrawer& Drawer) {
    TDrawParams Params(&Canvas, QRect(Pos, Size()));
    Drawer.PrepareHeaderTextParams(Params, Highlighted());
    // A local copy, so a title changed for painting doesn't alter the item's own text.
    QString Title = Text();
    HeaderInfo()->DoOnDrawHeader(Params, Title);
    if (!Params.Handled)
        Drawer.DrawHeaderText(Params, Title);
}

void TCalendarHeaderNavigatorButton::Draw(const QPoint& Pos, QPainter& Canvas,
                                          ICalendarViewController& Controller, TCalendarViewDrawer& Drawer) {
    // Painted before the handler is asked, so a handler that sets Handled still draws on a filled
    // background.
    TCalendarViewInfoBase::Draw(Pos, Canvas, Controller, Drawer);
    TDrawParams Params(&Canvas, QRect(Pos, Size()).adjusted(1, 1, -1, -1));
    Drawer.PrepareNavigatorButtonsParams(Params, Highlighted());
    HeaderInfo()->DoOnDrawNavigationButton(Params, Orientation());
    if (!Params.Handled)
        Drawer.DrawNavigatorButtons(Params, Orientation());
}

void TCalendarDaysOfWeekViewInfo::Draw(const QPoint& Pos, QPainter& Canvas,
                                       ICalendarViewController& Controller, TCalendarViewDrawer& Drawer) {
    const QRect R(Pos, Size());
    FillRect(Canvas, R, Drawer.PrepareCalendarBackground(Controller.Enabled()));
    // Kept as a fraction so that rounding errors don't add up. A width of 200 gives the edges 0,
    // 29, 57, 86, 114, 143, 171 and 200: columns of 28 or 29 px with no gap, the last one ending
    // exactly at the right edge.
    const double W = R.width() / 7.0;
    for (int I = 0; I < 7; ++I) {
        const int Left = R.left() + int(std::lround(I * W)), Right = R.left() + int(std::lround((I + 1) * W));
        TDrawParams Params(&Canvas, QRect(Left, R.top(), Right - Left, R.height()).adjusted(1, 1, -1, -1));
        Drawer.PrepareDaysOfWeekParams(Params);
        // Counts on from the first day and wraps: with Monday (1) first, column 6 asks for 7 % 7 =
        // 0, Sunday. The handler below gets the column I, not the weekday.
        QString Text = Controller.Locale().ShortDayName((int(Controller.FirstDayOfWeek()) + I) % 7);
        HeaderInfo()->DoOnDrawDayOfWeek(Params, I, Text);
        if (!Params.Handled)
            Drawer.DrawDayOfWeek(Params, Text);
    }
}

void TCellItemViewInfo::Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
                             TCalendarViewDrawer& Drawer) {
    TDrawViewInfoParams Params(&Canvas, QRect(Pos, Size()));
    // Null when the parent is of another type; the cell then goes without the selected, focused,
    // current and group flags.
    auto* Area = dynamic_cast<TCalendarCellItemsViewInfo*>(Parent());
    const TCalendarLocale& Locale = Controller.Locale();
    TViewInfoPropertySet& P = Params.ViewInfoProperties;
    if (IsToday(Locale))
        P.Include(vpToday);
    if (Highlighted())
        P.Include(vpHighlighted);
    // Selection shows in the month view only; cells of the other display modes never get this
    // flag.
    if (Area && Area->DisplayMode() == dmMonth && Controller.IsDateSelected(Date()))
        P.Include(vpSelected);
    if (Controller.HighlightToday())
        P.Include(vpHighlightToday);
    if (Area && !Area->InAnimationState() && Date() == Area->FocusedDate() && Area->DisplayFocused())
        P.Include(vpFocused);
    // While an animation runs, cells count as current whatever their date, so the moving picture
    // doesn't dim those outside the period. The focus flag above is held back for the same time.
    if (Area && (Area->InAnimationState() || Area->IsItemInCurrentRange(Date())))
        P.Include(vpCurrent);
    // Days that may not be chosen look like days of another month.
    if (Area && Area->DisplayMode() == dmMonth && !Controller.IsDateAllowed(Date()))
        P.Exclude(vpCurrent);
    if (Area && Area->IsItemFirstOfGroup(Date()))
        P.Include(vpFirstOfGroup);
    Params.FocusRectWidth = Drawer.Scaled(2);
    Params.BorderWidth = Drawer.Scaled(1);
    Params.Text = GetText(Locale);
    Params.GroupText = GetGroupText(Locale);
    // The flags must be complete by now, since the style is chosen from them. DoDrawItem comes
    // after it, so it works on the finished colours and can still change them before the default
    // painting.
    Drawer.PrepareCellStyleParams(Params);
    DoDrawItem(Params, Controller);
    if (!Params.Handled)
        Drawer.DrawCalendarItem(Params);
}
