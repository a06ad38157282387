#pragma once

#include "components/KELMTypesComponents/KELMInputHelper.h"
#include "components/KELMTypesComponents/KELMTypesComponents.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QLineEdit>

#include <functional>

class TAdvGlowButton;
class TImageList;
class TKELMHint;

// The kinds of text the inner edit takes: any text, digits only, or any text masked.
enum TAdvEditType { etString, etNumeric, etPassword };

// The inner edit: draws its own placeholder (only while empty and unfocused) and a one-pixel
// frame in its border colour, which the edit button keeps equal to its background.
class TKELMEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TKELMEdit(QWidget* Parent = nullptr);

    TAdvEditType EditType() const { return FEditType; }
    // A numeric edit takes the digits 0 to 9 only, typed, pasted or dropped; a text that would
    // hold anything else is refused whole. Text set by code is taken as it is.
    void SetEditType(TAdvEditType Value);
    // Whether the edit's rule takes Text.
    bool IsAcceptable(const QString& Text) const;

    TColor EmptyTextColor() const { return FEmptyTextColor; }
    void SetEmptyTextColor(TColor Value);
    TColor DisableBorderColor() const { return FDisableBorderColor; }
    void SetDisableBorderColor(TColor Value);
    QString EmptyText() const { return FEmptyText; }
    void SetEmptyText(const QString& Value) { FEmptyText = Value, update(); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { FBorderColor = Value, update(); }
    TColor FocusBorderColor() const { return FFocusBorderColor; }
    void SetFocusBorderColor(TColor Value) { FFocusBorderColor = Value, update(); }
    bool DisabledBorder() const { return FDisabledBorder; }
    void SetDisabledBorder(bool Value) { FDisabledBorder = Value, update(); }
    // The limit the paste guard holds to (0: none).
    int PasteLimit = 0;

    // Sender, pasted text, allow.
    std::function<void(QWidget*, const QString&, bool&)> OnClipboardPaste;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TColor FEmptyTextColor = 0;
    TColor FDisableBorderColor = 0;
    TColor FBorderColor = clNone;
    TColor FFocusBorderColor = clNone;
    bool FDisabledBorder = false;
    QString FEmptyText;
    TAdvEditType FEditType = etString;
};

// The single-line input with a small image button inside its frame (password eye, search glass).
class TKELMEditButton : public TAdvSmoothPanel {
    Q_OBJECT
public:
    explicit TKELMEditButton(QWidget* Parent = nullptr);
    ~TKELMEditButton() override;

    static constexpr int FixedHeight = 28;

    TKELMAppearance& Appearance() { return FAppearance; }
    TKELMHintAppearance& SettingHint() { return FLook.SettingHint(); }
    void SetSettingHint(const TKELMHintAppearance& Value) { FLook.SetSettingHint(Value); }
    TKELMEdit* EditText() const { return FEdit; }
    TAdvGlowButton* Button() const { return FButton; }
    TKELMHint* KELMHint() const { return FLook.Balloon(); }
    TKELMComponentState ComponentState() const { return FLook.ComponentState(); }

    TKELMType EditType() const { return FKELMType; }
    void SetEditType(TKELMType Value);
    bool ReadOnly() const { return FEdit->isReadOnly(); }
    void SetReadOnly(bool Value) { FEdit->setReadOnly(Value); }
    bool UseKELMHint() const { return FLook.UseKELMHint(); }
    void SetUseKELMHint(bool Value) { FLook.SetUseKELMHint(Value); }
    int MaxLength() const { return FEdit->PasteLimit; }
    void SetMaxLength(int Value);
    QString EmptyText() const { return FEdit->EmptyText(); }
    void SetEmptyText(const QString& Value) { FEdit->SetEmptyText(Value); }
    void SetEmptyTextColor(TColor Value) { FEdit->SetEmptyTextColor(Value); }
    QString Text() const { return FEdit->text(); }
    void SetText(const QString& Value);
    bool CanClickButton() const { return FIsCanClickButton; }
    void SetCanClickButton(bool Value);
    bool ShowButton() const { return FIsShowButton; }
    // Stored only: the button stays visible (the login dialog relies on it).
    void SetShowButton(bool Value) { FIsShowButton = Value; }
    void SetIconImages(TImageList* Value);
    int ButtonImageIndex() const { return FImageIndex; }
    void SetButtonImageIndex(int Value);
    TAlign ButtonAlign() const { return FButtonAlign; }
    void SetButtonAlign(TAlign Value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value) { FButtonWidth = Value, Layout(); }
    QMargins ButtonMargins() const { return FButtonMargins; }
    void SetButtonMargins(const QMargins& Value);
    QFont Font() const { return FEdit->font(); }
    // Taken only when the family is installed.
    void SetFont(const QFont& Value);
    QString Hint() const { return FLook.Hint(); }
    void SetHint(const QString& Value) { FLook.SetHint(Value); }

    bool IsHasError() const { return FIsHasError; }
    void SetIsHasError(bool Value);
    int SelStart() const { return FEdit->cursorPosition(); }
    void SetSelStart(int Value);

    void SetFocus();
    void ReDraw();
    // The resting image of the inner button.
    void ChooseButtonImage();

    std::function<void(TKELMEditButton*)> OnChange;
    std::function<void(QWidget*)> OnButtonClick;
    TKELMKeyDownEvent OnKeyDown;
    TKELMKeyPressEvent OnKeyPress;
    std::function<void(QWidget*, const QString&, bool&)> OnClipboardPaste;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void EnabledChanged() override;
    void focusInEvent(QFocusEvent* Event) override;

private:
    bool IsInside() const;
    bool IsPassword() const { return FKELMType == kstPassword; }
    int ImageCount() const;
    void ApplyColors(TColor Border, TColor Background);
    void Layout();

    TKELMAppearance FAppearance;
    TKELMInputHelper FLook{this, FAppearance};
    TKELMType FKELMType = kstString;
    TKELMEdit* FEdit;
    TAdvGlowButton* FButton;
    TImageList* FImages = nullptr;
    bool FIsCanClickButton = true;
    bool FIsHasError = false;
    bool FIsShowButton = true;
    int FImageIndex = -1;
    TAlign FButtonAlign = alRight;
    int FButtonWidth = 20;
    QMargins FButtonMargins{3, 4, 4, 4};
    QMargins FTextMargins;
};
