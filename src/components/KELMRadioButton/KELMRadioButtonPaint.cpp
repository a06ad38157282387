/*
 * Measures and draws the control whose state is kept elsewhere. Paint settles State, chooses and
 * blends the colours, fills TRadioButtonDrawParams and hands it to DrawRadioButton, which lays out
 * picture, caption and notes. MeasureAndResize calls the same function without a canvas to size an
 * AutoSize button. Paint takes FImageIndex as UpdateCheckState left it, and it lowers
 * FIsSetChecked, so that from the next event on the user's side leads the checked state again.
 */
#include "components/KELMRadioButton/KELMRadioButton.h"

#include "platform/widgets/ImageList.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// The ends are tested before clNone, so a step of 100 returns A and a step of 0 returns B even
// when that colour is clNone. In between, channels 255 and 0 at step 40 give 0.4 * 255 = 102.
TColor MixColors(TColor A, TColor B, int Step) {
    if (Step >= 100)
        return A;
    if (Step <= 0 || A == clNone)
        return B;
    if (B == clNone)
        return A;
    const double F = Step / 100.0;
    auto Mix = [F](int X, int Y) { return std::min(int(std::lround(F * X + (1 - F) * Y)), 255); };
    return RGBToColor(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)),
                      Mix(GetBValue(A), GetBValue(B)));
}

// The factor is capped at 1, so a positive Percent brightens nothing except channels that are 0:
// (0, 128, 255) with 20 becomes (20, 128, 255). With -30 a channel of 200 becomes 140 and 0 stays
// 0. Percent must not go below -100, where the factor turns negative.
TColor ShadeColor(TColor Color, int Percent) {
    const double F = std::min(100 + Percent, 100) / 100.0;
    auto Shade = [&](int Channel) {
        const int Value = int(std::lround(Channel * F));
        return Value == 0 ? (Percent >= 0 ? Percent : 0) : Value;
    };
    return RGBToColor(Shade(GetRValue(Color)), Shade(GetGValue(Color)), Shade(GetBValue(Color)));
}

namespace {

// Runs from top to bottom. If one end is clNone the other fills the whole rectangle evenly; if
// both are, nothing is drawn.
void FillGradient(QPainter& Canvas, const QRect& Rect, TColor From, TColor To) {
    if (From == clNone)
        From = To;
    if (To == clNone)
        To = From;
    if (From == clNone || Rect.isEmpty())
        return;
    QLinearGradient Gradient(Rect.topLeft(), Rect.bottomLeft());
    Gradient.setColorAt(0, ToQColor(From));
    Gradient.setColorAt(1, ToQColor(To));
    Canvas.fillRect(Rect, Gradient);
}

void RoundedOutline(QPainter& Canvas, const QRect& Rect, int Radius, const QPen& Pen) {
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, Radius > 0);
    Canvas.setPen(Pen);
    Canvas.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the centre of a one-pixel pen on pixel centres, so the line stays
    // sharp and inside Rect.
    const QRectF R = QRectF(Rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (Radius > 0)
        Canvas.drawRoundedRect(R, Radius, Radius);
    else
        Canvas.drawRect(R);
    Canvas.restore();
}

// The caption with "\n" written out as two characters turned into a line break.
QString CaptionText(const QString& Caption) {
    QString Text = Caption;
    Text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return Text;
}

} // namespace

// Works in two passes: sizes first, then positions and drawing. The first pass runs in both modes,
// so the size returned when measuring comes from the same rules as the one used for drawing.
QSize DrawRadioButton(QPainter* Canvas, const QRect& Rect, const TRadioButtonDrawParams& P) {
    QRect R = Rect;
    if (P.Layout == blGlyphLeftAdjusted && !P.MeasureOnly)
        R.setLeft(R.left() + P.MarginHorz);
    const int W = R.width(), H = R.height();
    // Each use of Canvas below depends on this, directly or through the early return, which is why
    // a null canvas is allowed.
    const bool Draw = Canvas && !P.MeasureOnly;

    // Background and border, unless the button shows its parent through.
    if (Draw && (!P.NoBackground || P.Checked)) {
        // With neither mirror colour set, the lower half is plain Color. With just ColorMirror
        // missing, it runs from Color to ColorMirrorTo.
        TColor MirrorTo = P.Colors.ColorMirrorTo, Mirror = P.Colors.ColorMirror;
        if (Mirror == clNone && MirrorTo == clNone)
            MirrorTo = P.Colors.Color;
        if (Mirror == clNone)
            Mirror = P.Colors.Color;
        // The lower part starts a row early and the upper one is painted over it, so an odd height
        // leaves no gap: with H 25, Half is 12, the lower fill covers rows 11 to 24 and the upper
        // one rows 0 to 12.
        const int Half = H / 2;
        FillGradient(*Canvas, QRect(R.left(), R.top() + Half - 1, W, H - Half + 1), Mirror, MirrorTo);
        FillGradient(*Canvas, QRect(R.left(), R.top(), W, H - Half), P.Colors.Color, P.Colors.ColorTo);
        if (P.HasBorder && P.Colors.BorderColor != clNone)
            RoundedOutline(*Canvas, R, P.Rounded ? 3 : 0, QPen(ToQColor(P.Colors.BorderColor)));
    }
    // Independent of the background, so a transparent button still shows its focus: a solid line
    // one pixel in and a dotted one two pixels in.
    if (Draw && P.FocusFrame) {
        RoundedOutline(*Canvas, R.adjusted(1, 1, -1, -1), P.Rounded ? 3 : 0,
                       QPen(ToQColor(P.FocusBorderColor)));
        RoundedOutline(*Canvas, R.adjusted(2, 2, -2, -2), P.Rounded ? 3 : 0,
                       QPen(ToQColor(clGray), 1, Qt::DotLine));
    }

    // Image size, widened by the spacing beside a caption.
    const QString Text = CaptionText(P.Caption);
    int ImageW = 0, ImageH = 0;
    if (P.Images && P.ImageIndex >= 0) {
        ImageW = P.Images->Width();
        ImageH = P.Images->Height();
    }
    // From here on ImageW and ImageH are the room the picture takes, and the Real sizes are the
    // picture itself. A 16 pixel picture beside a caption with Spacing 8 takes 24. The bottom
    // layouts add the spacing later, when the picture is placed.
    const int RealImageW = ImageW, RealImageH = ImageH;
    const bool Left = P.Layout == blGlyphLeft || P.Layout == blGlyphLeftAdjusted ||
                      P.Layout == blGlyphRight || P.Layout == blGlyphRightAdjusted;
    const bool Top = P.Layout == blGlyphTop || P.Layout == blGlyphTopAdjusted;
    if (!Text.isEmpty() && ImageW > 0) {
        if (Left)
            ImageW += P.Spacing;
        else if (Top)
            ImageH += P.Spacing;
    }

    // Measure caption and notes.
    const QFontMetrics Metrics(P.Font);
    // Matches the caption width used in the layouts beside a picture, and stays at least 1 in a
    // button too narrow for any text. Without WordWrap, 4096 stands in for unlimited room.
    const int WrapWidth = std::max(W - ImageW - 2, 1);
    const QRect TextBounds =
        Text.isEmpty() ? QRect()
                       : Metrics.boundingRect(QRect(0, 0, P.WordWrap ? WrapWidth : 4096, 4096),
                                              (P.WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine), Text);
    const int TW = TextBounds.width(), TH = TextBounds.height();
    const QString NotesText = P.Notes.join(QLatin1Char('\n'));
    const QRect NotesBounds =
        NotesText.isEmpty()
            ? QRect()
            : QFontMetrics(P.NotesFont).boundingRect(QRect(0, 0, 4096, 4096), Qt::TextWordWrap, NotesText);
    QSize Needed;
    // For example, a caption of 60 by 15 beside a 16 by 16 picture with Spacing 8 and no notes
    // needs 60 + 24 + 8 = 92 in width and the larger of 15 + 8 and 16 + 8, that is 24, in height.
    if (Left)
        Needed = QSize(std::max(TW, NotesBounds.width()) + ImageW + P.Spacing,
                       std::max(TH + NotesBounds.height() + P.Spacing, ImageH + P.Spacing));
    else
        Needed = QSize(std::max(TW + P.Spacing, ImageW + P.Spacing), TH + ImageH + P.Spacing);
    if (!Draw)
        return Needed;

    // Layout of image and caption.
    QRect TextRect;
    // Centred by the real height; a picture taller than the button starts at its top edge instead
    // of above it.
    int ImageX = 0, ImageY = std::max(R.top() + (H - RealImageH) / 2, R.top());
    Qt::Alignment Align = Qt::AlignVCenter;
    const int Block = TH + NotesBounds.height();
    // Without a caption the picture stands in the middle, and the notes are not drawn either.
    if (Text.isEmpty()) {
        ImageX = R.left() + (W - RealImageW) / 2;
    } else {
        switch (P.Layout) {
        // R already starts MarginHorz further right. With Rect at 0, MarginHorz 4 and ImageW 24,
        // the picture goes to max(4 - 12, 2) + 4 = 6 and the caption starts at 4 + 24 + 4 = 32.
        case blGlyphLeftAdjusted:
            TextRect = QRect(R.left() + ImageW + 4, R.top(), W - ImageW - 2, H);
            ImageX = std::max(R.left() - ImageW / 2, 2) + P.MarginHorz;
            Align |= Qt::AlignLeft;
            break;
        case blGlyphRight:
        case blGlyphRightAdjusted:
            TextRect = QRect(R.left(), R.top(), W - ImageW - 2, H);
            ImageX = std::min(R.left() + (W + TW + ImageW) / 2 - RealImageW, R.right() - 2 - RealImageW);
            Align |= P.Layout == blGlyphRight ? Qt::AlignHCenter : Qt::AlignRight;
            break;
        case blGlyphTop:
        case blGlyphTopAdjusted:
        case blGlyphBottom:
        case blGlyphBottomAdjusted: {
            // Picture and caption are centred as one stack that starts at least 2 pixels below the
            // top. On top, with H 60, TH 15 and ImageH 24 including the spacing, the picture
            // starts at 10 and the caption at 34.
            const int Total = TH + ImageH;
            const int Y0 = R.top() + std::max((H - Total) / 2, 2);
            ImageX = R.left() + (W - RealImageW) / 2;
            if (Top) {
                ImageY = Y0;
                TextRect = QRect(R.left(), Y0 + ImageH, W, TH);
            } else {
                TextRect = QRect(R.left(), Y0, W, TH);
                ImageY = Y0 + TH + P.Spacing;
            }
            Align = Qt::AlignHCenter | Qt::AlignTop;
            break;
        }
        // Picture and centred caption end up side by side in the middle. With W 150, TW 60 and
        // ImageW 24 for a 16 pixel picture, the picture starts at 33 and ends before 49, and the
        // caption, centred in 124 pixels from 26, starts at 58.
        case blGlyphLeft:
            TextRect = QRect(R.left() + ImageW + 2, R.top(), W - ImageW - 2, H);
            ImageX = std::max((W - TW - ImageW) / 2, 2);
            Align |= Qt::AlignHCenter;
            break;
        }
    }

    if (!Text.isEmpty()) {
        QRect CaptionRect = TextRect;
        const Qt::Alignment Horizontal = Align & Qt::AlignHorizontal_Mask;
        if (!P.WordWrap && NotesText.isEmpty() && (Align & Qt::AlignVCenter)) {
            // A single line is centred between the moved top and the unchanged bottom.
            CaptionRect.setTop(TextRect.top() + P.TextTopIndent);
            // About half of TextTopIndent takes effect: with a height of 25, TH 15 and an indent
            // of 4, the top moves to 4, 21 rows remain and the caption starts at 4 + 3 = 7,
            // against 5 without an indent. setTop keeps the bottom edge, so the height has to be
            // set afterwards.
            CaptionRect.setTop(CaptionRect.top() + (CaptionRect.height() - TH) / 2);
            CaptionRect.setHeight(TH);
        } else {
            // Wrapped text (and notes under it) centred as one block, then moved by TextTopIndent.
            if (Align & Qt::AlignVCenter) {
                CaptionRect.setTop(TextRect.top() + (TextRect.height() - Block) / 2);
                CaptionRect.setHeight(TH);
            }
            CaptionRect.translate(0, P.TextTopIndent);
        }
        // Written when a caption is drawn; otherwise the caller's rectangle stays as it was passed
        // in.
        if (P.CaptionRectOut)
            *P.CaptionRectOut = CaptionRect;
        Canvas->save();
        Canvas->setFont(P.Font);
        Canvas->setPen(P.Enabled ? ToQColor(P.FontColor) : ToQColor(clGray));
        // CaptionRect is already placed vertically, so the text is drawn from its top; centring
        // again would count the indent twice.
        Canvas->drawText(CaptionRect, int(Horizontal | Qt::AlignTop) | (P.WordWrap ? Qt::TextWordWrap : 0),
                         Text);
        if (!NotesText.isEmpty()) {
            Canvas->setFont(P.NotesFont);
            Canvas->drawText(
                QRect(CaptionRect.left(), CaptionRect.top() + TH, CaptionRect.width(), NotesBounds.height()),
                int(Horizontal | Qt::AlignTop) | Qt::TextWordWrap, NotesText);
        }
        Canvas->restore();
    }
    // Outside the caption block, so a button without a caption still shows its picture. An index
    // of -1 draws none.
    if (P.Images && P.ImageIndex >= 0)
        P.Images->Draw(*Canvas, ImageX, ImageY, P.ImageIndex, P.ImageEnabled);
    return Needed;
}

// Sizes the button to its content. DrawRadioButton supplies the height, while the width is worked
// out here from the caption, picture, spacing and side margins. With a picture the height is that
// of the picture, except in the top and bottom layouts, which take the measured stack plus
// MarginVert on both sides.
void TKELMCustomRadioButton::MeasureAndResize() {
    if (!AutoSize())
        return;
    TImageList* List = isEnabled() || !DisabledImages() ? Images() : DisabledImages();
    const QString Text = ShowCaption() ? Caption() : QString();
    TRadioButtonDrawParams Params;
    Params.Font = font();
    Params.Caption = Text;
    Params.Notes = FNotes;
    Params.NotesFont = NotesFont();
    Params.Images = List;
    Params.ImageIndex = FImageIndex;
    Params.Layout = Layout();
    Params.Spacing = Spacing();
    Params.MeasureOnly = true;
    // The wide rectangle and the WordWrap default of False make this the size of the unwrapped
    // caption.
    const QSize Measured = DrawRadioButton(nullptr, QRect(0, 0, 4096, height()), Params);
    const int TextWidth = QFontMetrics(font()).horizontalAdvance(Text);
    const int SideMargins = AlignMargins().left() + AlignMargins().right();
    int NewWidth = TextWidth + (FIsFirstPaint && Checked() ? 7 : 0) + Spacing() + SideMargins + 2;
    int NewHeight = Measured.height();
    if (List && FImageIndex >= 0) {
        // A caption of 60 with a 16 pixel picture, Spacing 8 and no side margins gives 60 + 16 + 8
        // + 2 = 86.
        NewWidth = TextWidth + List->Width() + Spacing() + SideMargins + 2;
        NewHeight = List->Height();
    }
    if (Layout() == blGlyphTop || Layout() == blGlyphBottom || Layout() == blGlyphTopAdjusted ||
        Layout() == blGlyphBottomAdjusted)
        NewHeight = 2 * MarginVert() + Measured.height();
    FIsFirstPaint = false;
    if (size() != QSize(NewWidth, NewHeight))
        resize(NewWidth, NewHeight);
}

void TKELMCustomRadioButton::showEvent(QShowEvent* Event) {
    TAdvCustomGlowButton::showEvent(Event);
    // The first show stands for the window's creation, after the form has made its settings.
    if (FIsFirstPaint && !FIsSetChecked)
        UpdateCheckState();
    // After UpdateCheckState, because the size depends on whether FImageIndex names a picture.
    if (FIsFirstPaint && AutoSize())
        MeasureAndResize();
    FIsFirstPaint = false;
}

void TKELMCustomRadioButton::paintEvent(QPaintEvent*) {
    QPainter Canvas(this);
    Paint(Canvas);
}

// Settles the state before choosing any colour, since the choices below read State. Later colour
// choices replace earlier ones: the look of the state, then the animation blend, then the disabled
// look, then the focus look.
void TKELMCustomRadioButton::Paint(QPainter& Canvas) {
    // A paint request that arrives while drawing, for example out of OnDrawButton, is dropped.
    if (FIsPainting)
        return;
    FIsPainting = true;
    // The value set by code is on screen now. SetChecked had set both flags alike, so handing the
    // lead back to FIsDownChecked changes nothing.
    FIsSetChecked = false;
    const bool Enabled = isEnabled();
    const auto& A = Appearance();

    // State normalisation.
    bool HotLook = false;
    if (Enabled) {
        // The state left over from being disabled is replaced by the one the mark calls for.
        if (State() == absDisabled)
            SetState(FIsDownChecked && GroupIndex() != 0 ? absExclusive : absUp);
    } else {
        SetState(absDisabled);
        // Ends a press in progress, so a later release does not toggle the button.
        FIsDragging = false;
    }
    // A checked box counts as down, even when disabled; the colours below still come out disabled
    // because they test Enabled as well.
    if (Style() == bsCheck && FIsDownChecked)
        SetState(absDown);

    // Colours.
    const bool AnimationRuns = FTimer != nullptr;
    TGlowColorSet Colors = A.Normal();
    // With ShowDisabled off, a disabled button goes through the same colour choice as an enabled
    // one.
    if ((Enabled && State() != absDisabled) || !ShowDisabled()) {
        if (State() == absDown && Style() == bsButton) {
            Colors = A.Down();
            HotLook = true;
        } else if (State() == absExclusive || (State() == absDown && Style() == bsCheck)) {
            Colors = A.Checked();
            // Pressing a checked button blends its Checked look towards Down.
            const bool Blends =
                FIsMouseInControl || (Style() == bsButton && (GroupIndex() < 1 || State() == absDown)) ||
                (Style() == bsCheck && State() == absDown && FIsMouseEnter);
            if (AnimationRuns && Blends) {
                Colors.Color = MixColors(A.Checked().Color, A.Down().Color, FStepPush);
                Colors.ColorTo = MixColors(A.Checked().ColorTo, A.Down().ColorTo, FStepPush);
                Colors.ColorMirror = MixColors(A.Checked().ColorMirror, A.Down().ColorMirror, FStepPush);
                Colors.ColorMirrorTo = MixColors(A.Checked().ColorMirrorTo, A.Down().ColorMirrorTo, FStepPush);
            }
        } else if (Hot()) {
            Colors = A.Hot();
            HotLook = true;
        }
    } else {
        Colors = A.Disabled();
    }
    if (Colors.ColorMirror == clNone)
        Colors.ColorMirror = Colors.Color;
    auto Blend = [&Colors](const TGlowColorSet& X, const TGlowColorSet& Y, int Step, bool Border) {
        Colors.Color = MixColors(X.Color, Y.Color, Step);
        Colors.ColorTo = MixColors(X.ColorTo, Y.ColorTo, Step);
        Colors.ColorMirror = MixColors(X.ColorMirror, Y.ColorMirror, Step);
        Colors.ColorMirrorTo = MixColors(X.ColorMirrorTo, Y.ColorMirrorTo, Step);
        if (Border)
            Colors.BorderColor = MixColors(X.BorderColor, Y.BorderColor, Step);
    };
    // FStepPush leads for a pressed button, FStepHover for an opaque one that is neither pressed
    // nor checked. At push step 40 the colour is 40 parts Down and 60 parts Hot. A transparent
    // button that is not pressed keeps the colours chosen above.
    if (AnimationRuns && Enabled) {
        if (FIsDown || Transparent() || State() == absExclusive ||
            (Style() == bsCheck && State() == absDown)) {
            if (Style() == bsCheck && State() == absDown)
                FIsMouseEnter ? Blend(A.Checked(), A.Down(), FStepPush, false)
                              : Blend(A.Down(), A.Checked(), FStepPush, false);
            else if (FIsDown && State() != absExclusive)
                Blend(A.Down(), A.Hot(), FStepPush, true);
        } else {
            Blend(A.Hot(), A.Normal(), FStepHover, true);
        }
    }
    if ((!Enabled || State() == absDisabled) && ShowDisabled())
        Colors = A.Disabled();
    const bool Focused = hasFocus();
    // Replaces any blend above, but a press still shows through. The constructor sets ftNone, so
    // this needs another FocusType.
    if (Focused && (FocusType() == ftHot || FocusType() == ftHotBorder) && !FIsDown) {
        Colors = A.Hot();
        HotLook = true;
    }

    // Image list.
    TImageList* List = nullptr;
    bool ImageEnabled = true;
    // Without a separate disabled list, the normal pictures are drawn with the enabled flag off.
    if (Enabled || !DisabledImages()) {
        List = Hot() && HotImages() ? HotImages() : Images();
        ImageEnabled = Enabled;
    } else {
        List = DisabledImages();
    }

    // Font colour: later rules win.
    TColor FontColor = FromQColor(palette().color(QPalette::WindowText));
    if (Hot())
        FontColor = A.TextColorHot();
    if (State() == absDown)
        FontColor = A.TextColorDown();
    // A checked box is in absDown as well and would otherwise take the text colour of a pressed
    // button. DrawRadioButton uses grey for a disabled button, whatever is chosen here.
    if (Style() == bsCheck && State() == absDown && Checked())
        FontColor = A.TextColorChecked();

    TRadioButtonDrawParams Params;
    Params.Colors = Colors;
    Params.FocusBorderColor = A.BorderColorFocused();
    // Lets the parent show through a resting transparent button; DrawRadioButton still paints the
    // background of a checked one.
    Params.NoBackground = Transparent() && !FIsMouseEnter && !HotLook && State() != absDown;
    Params.Checked = FIsDownChecked;
    Params.HasBorder = HasBorder();
    Params.FocusFrame = Focused && (FocusType() == ftBorder || FocusType() == ftHotBorder);
    Params.Rounded = Rounded();
    Params.Enabled = Enabled;
    Params.Images = List;
    Params.ImageIndex = FImageIndex;
    Params.ImageEnabled = ImageEnabled;
    Params.Font = font();
    Params.FontColor = FontColor;
    Params.Caption = ShowCaption() ? Caption() : QString();
    Params.Notes = FNotes;
    Params.NotesFont = NotesFont();
    Params.Layout = Layout();
    Params.Spacing = Spacing();
    Params.MarginHorz = MarginHorz();
    Params.TextTopIndent = FTextTopIndent;
    Params.WordWrap = WordWrap();
    FPaintedColors = Colors;

    // Corner cut: a rounded button leaves its outer corner pixels to the parent.
    FCutCorners.clear();
    // Follows the cases in which a background is expected. A standalone button of 150 by 25 leaves
    // out (0, 0), (0, 24), (149, 0) and (149, 24); bpLeft keeps the two on the right and bpMiddle
    // leaves out none.
    if (parentWidget() && Rounded() && (!Transparent() || FIsMouseEnter || State() == absDown || HotLook)) {
        const int Right = width() - 1, Bottom = height() - 1;
        if (FPosition == bpStandalone || FPosition == bpLeft)
            FCutCorners << QPoint(0, 0) << QPoint(0, Bottom);
        if (FPosition == bpStandalone || FPosition == bpRight)
            FCutCorners << QPoint(Right, 0) << QPoint(Right, Bottom);
    }
    if (!FCutCorners.isEmpty()) {
        QRegion Clip(rect());
        for (const QPoint& Corner : FCutCorners)
            Clip -= QRect(Corner, QSize(1, 1));
        // Stays set for OnDrawButton too, so a handler cannot paint over the cut corners by
        // accident.
        Canvas.setClipRegion(Clip);
    }
    DrawRadioButton(&Canvas, rect(), Params);
    if (OnDrawButton)
        OnDrawButton(this, Canvas, State() == absDown ? 2 : (FIsMouseEnter ? 1 : 0), rect());
    // Reached only when OnDrawButton returns normally; a handler that throws would leave the flag
    // set and block later painting.
    FIsPainting = false;
}
