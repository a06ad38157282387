#pragma once

#include "platform/widgets/Graphics.h"

#include <QFont>
#include <QMargins>
#include <QWidget>

#include <functional>

class TImageList;

// The glow button base: the properties a glow-button style control publishes (colour sets,
// image lists, layout, spacing, margins, border and focus switches, group and state). It paints
// nothing itself: a derived control owns its painting and its mouse and key handling.

enum TAdvButtonState { absUp, absDisabled, absDown, absDropDown, absExclusive };
enum TAdvButtonStyle { bsButton, bsCheck };
enum TButtonLayout {
    blGlyphLeft,
    blGlyphTop,
    blGlyphRight,
    blGlyphBottom,
    blGlyphLeftAdjusted,
    blGlyphRightAdjusted,
    blGlyphTopAdjusted,
    blGlyphBottomAdjusted
};
enum TFocusType { ftNone, ftBorder, ftHot, ftHotBorder };
enum TBorderStyle { bsNone, bsSingle };

// One look of the button: its two-part gradient and its border.
struct TGlowColorSet {
    TColor Color = clWhite;
    TColor ColorTo = clWhite;
    TColor ColorMirror = clWhite;
    TColor ColorMirrorTo = clWhite;
    TColor BorderColor = clGray;
    bool operator==(const TGlowColorSet&) const = default;
};

class TGlowButtonAppearance : public TChangeNotifier {
public:
    TGlowButtonAppearance();
    const TGlowColorSet& Normal() const { return FNormal; }
    const TGlowColorSet& Hot() const { return FHot; }
    const TGlowColorSet& Down() const { return FDown; }
    const TGlowColorSet& Checked() const { return FChecked; }
    const TGlowColorSet& Disabled() const { return FDisabled; }
    void SetNormal(const TGlowColorSet& Value) { Store(FNormal, Value); }
    void SetHot(const TGlowColorSet& Value) { Store(FHot, Value); }
    void SetDown(const TGlowColorSet& Value) { Store(FDown, Value); }
    void SetChecked(const TGlowColorSet& Value) { Store(FChecked, Value); }
    void SetDisabled(const TGlowColorSet& Value) { Store(FDisabled, Value); }
    // Every set at once (the dialogs make all fills of a radio button white).
    void SetAll(const TGlowColorSet& Value);

    KELM_PROPERTY(TColor, TextColorHot, clBlack)
    KELM_PROPERTY(TColor, TextColorDown, clBlack)
    KELM_PROPERTY(TColor, TextColorChecked, clBlack)
    KELM_PROPERTY(TColor, BorderColorFocused, 0xD98E26)
    KELM_PROPERTY(bool, TranspHover, false)

private:
    void Store(TGlowColorSet& Field, const TGlowColorSet& Value) {
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }
    TGlowColorSet FNormal, FHot, FDown, FChecked, FDisabled;
};

class TAdvCustomGlowButton : public QWidget {
    Q_OBJECT
public:
    explicit TAdvCustomGlowButton(QWidget* Parent = nullptr);

    TGlowButtonAppearance& Appearance() { return FAppearance; }
    const TGlowButtonAppearance& Appearance() const { return FAppearance; }

    // The image lists are not owned.
    TImageList* Images() const { return FImages; }
    TImageList* DisabledImages() const { return FDisabledImages; }
    TImageList* HotImages() const { return FHotImages; }
    void SetImages(TImageList* Value) { FImages = Value, update(); }
    void SetDisabledImages(TImageList* Value) { FDisabledImages = Value, update(); }
    void SetHotImages(TImageList* Value) { FHotImages = Value, update(); }

    QString Caption() const { return FCaption; }
    virtual void SetCaption(const QString& Value);

    TAdvButtonState State() const { return FState; }
    void SetState(TAdvButtonState Value) { FState = Value; }
    TAdvButtonStyle Style() const { return FStyle; }
    void SetStyle(TAdvButtonStyle Value) { FStyle = Value, update(); }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }

    // Plain settings used by the painting; changing one repaints.
    KELM_PROPERTY(TButtonLayout, Layout, blGlyphLeft)
    KELM_PROPERTY(int, Spacing, 2)
    KELM_PROPERTY(int, MarginVert, 1)
    KELM_PROPERTY(int, MarginHorz, 1)
    KELM_PROPERTY(bool, Transparent, false)
    KELM_PROPERTY(bool, ShowCaption, true)
    KELM_PROPERTY(bool, ShowDisabled, true)
    KELM_PROPERTY(bool, WordWrap, true)
    KELM_PROPERTY(bool, AutoSize, false)
    KELM_PROPERTY(bool, Rounded, true)
    KELM_PROPERTY(TBorderStyle, BorderStyle, bsSingle)
    KELM_PROPERTY(TFocusType, FocusType, ftBorder)
    KELM_PROPERTY(bool, Default, false)
    KELM_PROPERTY(bool, Cancel, false)
    KELM_PROPERTY(int, ModalResult, 0)
    KELM_PROPERTY(QMargins, AlignMargins, QMargins(3, 3, 3, 3))
    // The margins above are in use (a button bar then leaves the left one free).
    KELM_PROPERTY(bool, AlignWithMargins, false)
    KELM_PROPERTY(QFont, NotesFont, QFont(QStringLiteral("Tahoma"), 8))

public:
    // The pointer is over the control (the hot look).
    bool Hot() const { return FHot; }

    std::function<void(QWidget*)> OnClick;
    std::function<void(QWidget*)> OnMouseEnter;
    std::function<void(QWidget*)> OnMouseLeave;

protected:
    bool FHot = false;
    void Changed() { update(); }

private:
    TGlowButtonAppearance FAppearance;
    TImageList* FImages = nullptr;
    TImageList* FDisabledImages = nullptr;
    TImageList* FHotImages = nullptr;
    QString FCaption;
    TAdvButtonState FState = absUp;
    TAdvButtonStyle FStyle = bsButton;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
};
