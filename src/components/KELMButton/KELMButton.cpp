/*
 * Draws a button by copying one of four stored looks into the panel's fill and caption. Pointer,
 * focus and enabled-state events keep two flags, hovered and pressed, and pick the look to copy;
 * the settings object holds the looks and passes text and layout values on to the panel. Layout
 * has an order: first the width follows the caption, or the font shrinks when the width is fixed,
 * then the caption is centred, which needs both to be final. Button and settings use each other's
 * private members, so a change in one must be checked against the other.
 */
#include "components/KELMButton/KELMButton.h"

#include <QPushButton>
#include <QFontMetrics>

namespace {
// Width of an auto-width button that has no caption to measure.
constexpr int EmptyButtonWidth = 85;
constexpr int KeyEnter = Qt::Key_Return;
} // namespace

TKELMButtonFill::TKELMButtonFill(TColor Border, TColor Fill, TColor Font)
    : FBorderColor(Border), FColor(Fill), FColorTo(Fill), FColorMirror(Fill), FColorMirrorTo(Fill),
      FFontColor(Font) {}

void TKELMButtonFill::Assign(const TKELMButtonFill& Source) {
    SetBorderColor(Source.BorderColor());
    SetColor(Source.Color());
    SetColorTo(Source.ColorTo());
    SetColorMirror(Source.ColorMirror());
    SetColorMirrorTo(Source.ColorMirrorTo());
    SetFontColor(Source.FontColor());
}

// Changes only the stored pictures; the fill receives one when a look is next applied.
void TKELMDynamicPicture::Assign(const TKELMDynamicPicture& Source) {
    FDefaultPicture.Assign(Source.FDefaultPicture);
    FHoverPicture.Assign(Source.FHoverPicture);
    FPressedPicture.Assign(Source.FPressedPicture);
    SetUseDynamicPicture(Source.UseDynamicPicture());
}

void TKELMPictures::SetPictureLeft(int Value) {
    if (FPictureLeft == Value)
        return;
    FPictureLeft = Value;
    FButton.Fill().SetPictureLeft(Value);
}

void TKELMPictures::SetPictureTop(int Value) {
    if (FPictureTop == Value)
        return;
    FPictureTop = Value;
    FButton.Fill().SetPictureTop(Value);
}

void TKELMPictures::Assign(const TKELMPictures& Source) {
    FDynamicPicture.Assign(Source.FDynamicPicture);
    FStaticPicture.Assign(Source.FStaticPicture);
    FDisabledPicture.Assign(Source.FDisabledPicture);
    SetPictureLeft(Source.FPictureLeft);
    SetPictureTop(Source.FPictureTop);
}

// Runs while the button itself is still being constructed, so it only keeps the reference and must
// not call into the button's own members. The callback holds this, so the settings must stay at
// one address.
TKELMButtonSettings::TKELMButtonSettings(TKELMButton& Button)
    : FButton(Button), FFillDefault(0xB5C0C9, 0xFFFFFF, 0x191919), FFillHover(0xAEBAC4, 0xF1F3F5, 0x191919),
      FFillPressed(0xB2BEC7, 0xF9FAFB, 0x737373), FFillDisabled(0xC4CDD4, 0xFFFFFF, 0xA3A3A3),
      FPictures(Button) {
    // Only the default look shows a change at once; the others wait for their next use.
    FFillDefault.OnChange = [this] {
        TGDIPFill& Fill = FButton.Fill();
        Fill.SetBorderColor(FFillDefault.BorderColor());
        Fill.SetColor(FFillDefault.Color());
        Fill.SetColorTo(FFillDefault.ColorTo());
        Fill.SetColorMirror(FFillDefault.ColorMirror());
        Fill.SetColorMirrorTo(FFillDefault.ColorMirrorTo());
        FButton.Caption().SetColorStart(FFillDefault.FontColor());
        FButton.Caption().SetColorEnd(FFillDefault.FontColor());
    };
}

void TKELMButtonSettings::SetText(const QString& Value) {
    if (FText == Value)
        return;
    FText = Value;
    FButton.Caption().SetText(Value);
    // With auto width the button grows to the text; otherwise the text's font shrinks to the
    // button. Centring comes afterwards because it measures the resulting width and font.
    if (FButton.FAutoWidthFromText) {
        FButton.FitWidthToText(FTextIndent, EmptyButtonWidth);
        FButton.update();
    }
    if (!FButton.FAutoWidthFromText)
        FButton.FitFontToWidth();
    if (FButton.FAutoPositionText) {
        FButton.CenterText();
        FButton.update();
    }
}

void TKELMButtonSettings::SetTextTop(int Value) {
    if (FTextTop == Value)
        return;
    FTextTop = Value;
    FButton.Caption().SetTop(Value);
    // The automatic height is computed from the caption's top, so it has to follow a new value.
    if (FButton.FAutoHeightFromText)
        FButton.ApplyAutoHeight();
}

void TKELMButtonSettings::SetTextIndent(int Value) {
    if (FTextIndent == Value)
        return;
    FTextIndent = Value;
    FButton.Caption().SetLeft(Value);
    if (FButton.FAutoWidthFromText) {
        FButton.FitWidthToText(Value, EmptyButtonWidth);
        FButton.update();
    }
}

void TKELMButtonSettings::SetBorderWidth(int Value) {
    if (FBorderWidth == Value)
        return;
    FBorderWidth = Value;
    FButton.Fill().SetBorderWidth(Value);
}

// The setters are used so that the button is laid out again along the way. The indent comes after
// the text because SetText may centre the caption and overwrite the indent.
void TKELMButtonSettings::Assign(const TKELMButtonSettings& Source) {
    if (&Source == this)
        return;
    SetText(Source.FText);
    SetTextTop(Source.FTextTop);
    SetBorderWidth(Source.FBorderWidth);
    FPictures.Assign(Source.FPictures);
    SetTextIndent(Source.FTextIndent);
    FFillDefault.Assign(Source.FFillDefault);
    FFillHover.Assign(Source.FFillHover);
    FFillPressed.Assign(Source.FFillPressed);
    FFillDisabled.Assign(Source.FFillDisabled);
}

TKELMButton::TKELMButton(QWidget* Parent)
    : TAdvSmoothPanel(Parent), FButtonSettings(std::make_unique<TKELMButtonSettings>(*this)) {
    setFocusPolicy(Qt::StrongFocus);
    Caption().SetLine(false);
    Caption().SetLocation(cpCustom);
    Caption().SetTop(FButtonSettings->TextTop());
    Caption().SetLeft(FButtonSettings->TextIndent());
    QFont Font(QStringLiteral("Roboto"));
    Font.setPointSize(10);
    Caption().SetFont(Font);
    Caption().SetColorStart(0x191919);
    Caption().SetColorEnd(0x191919);
    resize(width(), 28);

    // What the window's creation did: the fill's shape, the looks, then the auto layout.
    Fill().SetRounding(3);
    Fill().SetShadowOffset(0);
    Fill().SetBorderWidth(FButtonSettings->BorderWidth());
    // The disabled look is the starting point, and stays when the button is created disabled, for
    // instance inside a disabled parent.
    ApplyDisabled();
    if (isEnabled())
        ApplyDefault();
    if (FAutoHeightFromText)
        ApplyAutoHeight();
    if (FAutoWidthFromText)
        FitWidthToText(FButtonSettings->TextIndent(), EmptyButtonWidth);
    if (FAutoPositionText)
        CenterText();
}

TKELMButton::~TKELMButton() = default;

// Switching the mode off keeps the present width; only switching it on lays the button out again.
void TKELMButton::SetAutoWidthFromText(bool Value) {
    if (FAutoWidthFromText == Value)
        return;
    FAutoWidthFromText = Value;
    if (!Value)
        return;
    Caption().SetLocation(cpCustom);
    FitWidthToText(FButtonSettings->TextIndent(), EmptyButtonWidth);
    update();
}

void TKELMButton::SetAutoHeightFromText(bool Value) {
    if (FAutoHeightFromText == Value)
        return;
    FAutoHeightFromText = Value;
    if (!Value)
        return;
    Caption().SetLocation(cpCustom);
    ApplyAutoHeight();
}

void TKELMButton::SetAutoPositionText(bool Value) {
    if (FAutoPositionText == Value)
        return;
    FAutoPositionText = Value;
    if (!Value)
        return;
    CenterText();
    update();
}

// Equal space above and below a 16 pixel band: with border 1 and top 5 the height is (1 + 5) * 2 +
// 16 = 28, the height the constructor starts with.
void TKELMButton::ApplyAutoHeight() {
    resize(width(), (Fill().BorderWidth() + Caption().Top()) * 2 + 16);
    update();
}

// The indent is counted on both sides, plus 2 pixels: a caption 60 pixels wide with indent 24
// gives 60 + 48 + 2 = 110. An empty caption takes EmptyWidth instead.
void TKELMButton::FitWidthToText(int Indent, int EmptyWidth) {
    const QString Text = Caption().Text();
    int Width = EmptyWidth;
    if (!Text.isEmpty())
        Width = QFontMetrics(Caption().Font()).horizontalAdvance(Text) + 2 * Indent + 2;
    resize(Width, height());
    Caption().SetLeft(Indent);
}

// Steps down by 1 pixel or half a point until the text fits or the floor is reached, 8 pixels or 6
// points. At the floor the text may still be too wide. A 10 point font can thus shrink at most
// eight times.
QFont FontFittingWidth(const QFont& Own, const QString& Text, int Width) {
    QFont Font = Own;
    // Qt reports -1 for the unit a font was not set in, so the steps must use the one that was.
    const bool Pixels = Font.pixelSize() > 0;
    while (QFontMetrics(Font).horizontalAdvance(Text) > Width) {
        if (Pixels ? Font.pixelSize() <= 8 : Font.pointSizeF() <= 6)
            break;
        if (Pixels)
            Font.setPixelSize(Font.pixelSize() - 1);
        else
            Font.setPointSizeF(Font.pointSizeF() - 0.5);
    }
    return Font;
}

// Fits from the remembered font, not the current one; otherwise a long text would leave a later
// short one small.
void TKELMButton::FitFontToWidth() {
    if (!FOwnFont)
        FOwnFont = Caption().Font();
    const QFont Font = FontFittingWidth(*FOwnFont, Caption().Text(), width() - 6);
    if (Font != Caption().Font())
        Caption().SetFont(Font);
}

// Centres with 3 pixels held back: width 100 and text 40 give (100 - 40 - 3) / 2 = 28. A text
// wider than the button gets a negative left edge.
void TKELMButton::CenterText() {
    const QString Text = Caption().Text();
    if (Text.isEmpty())
        return;
    const int Left = (width() - QFontMetrics(Caption().Font()).horizontalAdvance(Text) - 3) / 2;
    Caption().SetLeft(Left);
    // Written directly, because SetTextIndent would fit the width again when auto width is on.
    FButtonSettings->FTextIndent = Left;
}

// Without dynamic pictures the default, hover and pressed looks share the static picture. The
// disabled look does not pass through here and has its own.
const TAdvGDIPPicture& TKELMButton::LookPicture(const TAdvGDIPPicture& Dynamic) const {
    const TKELMPictures& Pictures = FButtonSettings->Pictures();
    return Pictures.DynamicPicture().UseDynamicPicture() ? Dynamic : Pictures.StaticPicture();
}

void TKELMButton::ApplyLook(const TKELMButtonFill& Look, const TAdvGDIPPicture& Picture) {
    TGDIPFill& F = Fill();
    F.SetBorderColor(Look.BorderColor());
    F.SetColor(Look.Color());
    F.SetColorTo(Look.ColorTo());
    F.SetColorMirror(Look.ColorMirror());
    F.SetColorMirrorTo(Look.ColorMirrorTo());
    Caption().SetColorStart(Look.FontColor());
    Caption().SetColorEnd(Look.FontColor());
    F.Picture().Assign(Picture);
}

void TKELMButton::ApplyDefault() {
    ApplyLook(FButtonSettings->FillDefault(),
              LookPicture(FButtonSettings->Pictures().DynamicPicture().DefaultPicture()));
}

void TKELMButton::ApplyHover() {
    ApplyLook(FButtonSettings->FillHover(),
              LookPicture(FButtonSettings->Pictures().DynamicPicture().HoverPicture()));
}

void TKELMButton::ApplyPressed() {
    ApplyLook(FButtonSettings->FillPressed(),
              LookPicture(FButtonSettings->Pictures().DynamicPicture().PressedPicture()));
}

void TKELMButton::ApplyDisabled() {
    ApplyLook(FButtonSettings->FillDisabled(), FButtonSettings->Pictures().DisabledPicture());
}

void TKELMButton::MouseEnter() {
    TAdvSmoothPanel::MouseEnter();
    // The flag is kept up to date even while disabled, so that EnabledChanged can choose the right
    // look later.
    FIsHovered = true;
    if (isEnabled())
        ApplyHover();
}

void TKELMButton::MouseLeave() {
    TAdvSmoothPanel::MouseLeave();
    // With the keyboard focus the button keeps its hover look.
    if (hasFocus())
        return;
    FIsHovered = false;
    if (isEnabled())
        ApplyDefault();
}

// Keyboard focus uses the same flag and look as the pointer, which is why MouseLeave leaves both
// alone while the button has the focus.
void TKELMButton::DoEnter() {
    FIsHovered = true;
    if (isEnabled())
        ApplyHover();
}

void TKELMButton::DoExit() {
    FIsHovered = false;
    if (isEnabled())
        ApplyDefault();
}

void TKELMButton::MouseDown(Qt::MouseButton Button, const QPoint& Pos) {
    TAdvSmoothPanel::MouseDown(Button, Pos);
    FIsPressed = true;
    if (isEnabled() && Button == Qt::LeftButton)
        ApplyPressed();
}

void TKELMButton::MouseUp(Qt::MouseButton Button, const QPoint& Pos) {
    TAdvSmoothPanel::MouseUp(Button, Pos);
    FIsPressed = false;
    // Release returns to the hover look, not the default one.
    if (isEnabled())
        ApplyHover();
}

// Accepts Enter on the main block and on the keypad. The key counts as handled even when the
// button is disabled and Click does nothing.
bool TKELMButton::KeyDown(int Key, Qt::KeyboardModifiers) {
    if (Key != KeyEnter && Key != Qt::Key_Enter)
        return false;
    Click();
    return true;
}

void TKELMButton::Click() {
    if (isEnabled())
        TAdvSmoothPanel::Click();
}

void TKELMButton::EnabledChanged() {
    if (!isEnabled()) {
        ApplyDisabled();
        return;
    }
    // Each step paints over the one before, so pressed wins over hovered and hovered over default.
    ApplyDefault();
    if (FIsHovered)
        ApplyHover();
    if (FIsPressed)
        ApplyPressed();
}

// The auto modes come first, so that the copied text is laid out under the source's rules. The
// size itself is not copied: without auto width, the text is fitted to this button's own width.
// The enabled state follows once the copied looks are in place.
void TKELMButton::Assign(const TKELMButton& Source) {
    if (&Source == this)
        return;
    SetAutoWidthFromText(Source.FAutoWidthFromText);
    SetAutoHeightFromText(Source.FAutoHeightFromText);
    SetAutoPositionText(Source.FAutoPositionText);
    FButtonSettings->Assign(*Source.FButtonSettings);
    setEnabled(Source.isEnabled());
}

void SetWholeText(QPushButton* Button, const QString& Text) {
    // The button's own font is kept on it the first time a text is fitted.
    const char* Own = "kelmOwnFont";
    if (!Button->property(Own).isValid())
        Button->setProperty(Own, Button->font());
    // Measured against the width at this moment, less 8 pixels, so a button resized later needs
    // another call.
    Button->setFont(FontFittingWidth(Button->property(Own).value<QFont>(), Text, Button->width() - 8));
    Button->setText(Text);
}
