#pragma once

#include "platform/widgets/AdvSmoothPanel.h"

#include <memory>
#include <optional>

class QPushButton;
class TKELMButton;

// The program's flat push button: a smooth panel whose fill, caption colour and picture follow
// four looks (default, hover, pressed, disabled), sized from its caption unless told not to.
// OnClick fires only while enabled; Enter clicks it.

// One look: the fill's border and four colours, and the caption colour.
class TKELMButtonFill : public TChangeNotifier {
    KELM_PROPERTY(TColor, BorderColor, clNone)
    KELM_PROPERTY(TColor, Color, clWhite)
    KELM_PROPERTY(TColor, ColorTo, clWhite)
    KELM_PROPERTY(TColor, ColorMirror, clWhite)
    KELM_PROPERTY(TColor, ColorMirrorTo, clWhite)
    KELM_PROPERTY(TColor, FontColor, clBlack)

public:
    TKELMButtonFill(TColor Border, TColor Fill, TColor Font);
    TKELMButtonFill(const TKELMButtonFill&) = delete;
    TKELMButtonFill& operator=(const TKELMButtonFill&) = delete;
    void Assign(const TKELMButtonFill& Source);
    // Set by the owner: the default look shows a change at once, the others at their next use.
};

class TKELMDynamicPicture {
    KELM_PROPERTY(bool, UseDynamicPicture, false)

public:
    TAdvGDIPPicture& DefaultPicture() { return FDefaultPicture; }
    TAdvGDIPPicture& HoverPicture() { return FHoverPicture; }
    TAdvGDIPPicture& PressedPicture() { return FPressedPicture; }
    const TAdvGDIPPicture& DefaultPicture() const { return FDefaultPicture; }
    const TAdvGDIPPicture& HoverPicture() const { return FHoverPicture; }
    const TAdvGDIPPicture& PressedPicture() const { return FPressedPicture; }
    void Assign(const TKELMDynamicPicture& Source);

private:
    void Changed() {}
    TAdvGDIPPicture FDefaultPicture, FHoverPicture, FPressedPicture;
};

class TKELMPictures {
public:
    explicit TKELMPictures(TKELMButton& Button) : FButton(Button) {}
    TKELMDynamicPicture& DynamicPicture() { return FDynamicPicture; }
    const TKELMDynamicPicture& DynamicPicture() const { return FDynamicPicture; }
    TAdvGDIPPicture& StaticPicture() { return FStaticPicture; }
    TAdvGDIPPicture& DisabledPicture() { return FDisabledPicture; }
    const TAdvGDIPPicture& StaticPicture() const { return FStaticPicture; }
    const TAdvGDIPPicture& DisabledPicture() const { return FDisabledPicture; }
    int PictureLeft() const { return FPictureLeft; }
    int PictureTop() const { return FPictureTop; }
    // Stored and put on the button's fill at once.
    void SetPictureLeft(int Value);
    void SetPictureTop(int Value);
    void Assign(const TKELMPictures& Source);

private:
    TKELMButton& FButton;
    TKELMDynamicPicture FDynamicPicture;
    TAdvGDIPPicture FStaticPicture, FDisabledPicture;
    int FPictureLeft = 0;
    int FPictureTop = 0;
};

class TKELMButtonSettings {
public:
    explicit TKELMButtonSettings(TKELMButton& Button);

    TKELMButtonFill& FillDefault() { return FFillDefault; }
    TKELMButtonFill& FillHover() { return FFillHover; }
    TKELMButtonFill& FillPressed() { return FFillPressed; }
    TKELMButtonFill& FillDisabled() { return FFillDisabled; }
    TKELMPictures& Pictures() { return FPictures; }
    const TKELMButtonFill& FillDefault() const { return FFillDefault; }
    const TKELMButtonFill& FillHover() const { return FFillHover; }
    const TKELMButtonFill& FillPressed() const { return FFillPressed; }
    const TKELMButtonFill& FillDisabled() const { return FFillDisabled; }
    const TKELMPictures& Pictures() const { return FPictures; }

    int TextIndent() const { return FTextIndent; }
    void SetTextIndent(int Value);
    QString Text() const { return FText; }
    void SetText(const QString& Value);
    int TextTop() const { return FTextTop; }
    void SetTextTop(int Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);

    void Assign(const TKELMButtonSettings& Source);

private:
    friend class TKELMButton;
    TKELMButton& FButton;
    TKELMButtonFill FFillDefault, FFillHover, FFillPressed, FFillDisabled;
    int FTextIndent = 24;
    TKELMPictures FPictures;
    QString FText;
    int FTextTop = 5;
    int FBorderWidth = 1;
};

// Own, made smaller (down to a floor that still reads) until Text fits in Width; Own where it fits.
QFont FontFittingWidth(const QFont& Own, const QString& Text, int Width);
// Text on Button, whole: a text wider than the button gets a smaller font (its own font back for a
// text that fits).
void SetWholeText(QPushButton* Button, const QString& Text);

class TKELMButton : public TAdvSmoothPanel {
    Q_OBJECT
public:
    explicit TKELMButton(QWidget* Parent = nullptr);
    ~TKELMButton() override;

    bool AutoWidthFromText() const { return FAutoWidthFromText; }
    void SetAutoWidthFromText(bool Value);
    bool AutoHeightFromText() const { return FAutoHeightFromText; }
    void SetAutoHeightFromText(bool Value);
    bool AutoPositionText() const { return FAutoPositionText; }
    void SetAutoPositionText(bool Value);
    TKELMButtonSettings& ButtonSettings() { return *FButtonSettings; }
    const TKELMButtonSettings& ButtonSettings() const { return *FButtonSettings; }
    void SetButtonSettings(const TKELMButtonSettings& Value) { FButtonSettings->Assign(Value); }

    // The caption text (what forms set); goes through ButtonSettings.Text.
    void SetText(const QString& Value) { FButtonSettings->SetText(Value); }

    void Assign(const TKELMButton& Source);
    void Click() override;

    bool IsHovered() const { return FIsHovered; }
    bool IsPressed() const { return FIsPressed; }

protected:
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(Qt::MouseButton Button, const QPoint& Pos) override;
    void MouseUp(Qt::MouseButton Button, const QPoint& Pos) override;
    void DoEnter() override;
    void DoExit() override;
    bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;
    void EnabledChanged() override;

private:
    friend class TKELMButtonSettings;
    friend class TKELMPictures;
    void ApplyDefault();
    void ApplyHover();
    void ApplyPressed();
    void ApplyDisabled();
    void ApplyLook(const TKELMButtonFill& Look, const TAdvGDIPPicture& Picture);
    const TAdvGDIPPicture& LookPicture(const TAdvGDIPPicture& Dynamic) const;
    void ApplyAutoHeight();
    void FitWidthToText(int Indent, int EmptyWidth);
    // A button of a fixed width shows its whole text: a text wider than it gets a smaller font.
    void FitFontToWidth();
    void CenterText();

    std::unique_ptr<TKELMButtonSettings> FButtonSettings;
    bool FAutoWidthFromText = true;
    bool FAutoHeightFromText = true;
    bool FAutoPositionText = true;
    bool FIsHovered = false;
    bool FIsPressed = false;
    // The caption's own font (taken at the first fit), which a long text may have made smaller.
    std::optional<QFont> FOwnFont;
};
