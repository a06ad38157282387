#pragma once

#include "components/KELMSpinEdit/KELMSpinRules.h"
#include "components/KELMTypesComponents/KELMInputHelper.h"
#include "components/KELMTypesComponents/KELMTypesComponents.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QLineEdit>

#include <functional>
#include <optional>

class TAdvGlowButton;
class TImageList;
class TKELMHint;
class TKELMSpinEdit;

// The spin edit's inner edit: every key, paste, cut and clear goes through the spin edit's rules.
// The combo box has an inner edit of the same name; each lives in its module's namespace.
namespace KELMSpinEdit {
class TKELMMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TKELMMaskEdit(TKELMSpinEdit* SpinEdit);

    void Paste();
    void Cut();
    void Clear();
    // Text arriving whole (the clipboard, the X selection, a drop) under the same rules as a paste.
    void PasteText(const QString& Clip);

    // The text, caret and selection in the rules' terms, and taking them back.
    TSpinText State() const;
    void Apply(const TSpinText& After);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    // Typed over Before, a money field's whole part keeps within the field's digits.
    bool WholeDigitsFit(const TSpinText& Before, const QString& Typed) const;

    TKELMSpinEdit* FKELMSpinEdit;
};
} // namespace KELMSpinEdit

// The input for numbers and times: a flat rounded field of fixed height with two spin buttons.
// The value rules live in Rules(); the control keeps them in step with its properties.
class TKELMSpinEdit : public TAdvSmoothPanel {
    Q_OBJECT
public:
    explicit TKELMSpinEdit(QWidget* Parent = nullptr);
    ~TKELMSpinEdit() override;

    static constexpr int FixedHeight = 28;

    TKELMAppearance& Appearance() { return FAppearance; }
    TKELMHintAppearance& SettingHint() { return FLook.SettingHint(); }
    void SetSettingHint(const TKELMHintAppearance& Value) { FLook.SetSettingHint(Value); }
    TValueConstraints& ValueConstraints() { return FValueConstraints; }
    const TKELMSpinRules& Rules() const;

    KELMSpinEdit::TKELMMaskEdit* EditText() const { return FMaskEdit; }
    TAdvGlowButton* UpButton() const { return FUpButton; }
    TAdvGlowButton* DownButton() const { return FDownButton; }
    TKELMHint* KELMHint() const { return FLook.Balloon(); }
    QWidget* ButtonsContainer() const { return FButtonsContainer; }
    TKELMComponentState ComponentState() const { return FLook.ComponentState(); }

    TKELMSpinType SpinType() const { return FRules.Kind; }
    void SetSpinType(TKELMSpinType Value);
    void SetPrecision(int Value) { FRules.Precision = Value; }
    void SetSigned(bool Value) { FRules.Signed = Value; }
    void SetSmart(bool Value) { FRules.Smart = Value; }
    void SetIntIncrement(int Value) { FRules.IntIncrement = Value; }
    void SetFloatIncrement(double Value) { FRules.FloatIncrement = Value; }
    void SetMaxDigitLength(int Value) { FRules.MaxDigitLength = Value; }
    void SetIsEmptyValueAsZero(bool Value) { FRules.EmptyValueAsZero = Value; }
    void SetIsCheckMinValue(bool Value) { FRules.CheckMin = Value, update(); }
    void SetIsCheckMaxValue(bool Value) { FRules.CheckMax = Value, update(); }
    void SetIsCheckMinValidValue(bool Value) { FRules.CheckMinValid = Value, update(); }
    void SetIsCheckMaxValidValue(bool Value) { FRules.CheckMaxValid = Value, update(); }
    void SetMinTimeValue(double Value) { FRules.MinTime = Value; }
    void SetMaxTimeValue(double Value) { FRules.MaxTime = Value; }
    void SetShowSeconds(bool Value);
    void SetIncrementHours(int Value) { FRules.HoursIncrement = Value; }
    void SetIncrementMinutes(int Value) { FRules.MinutesIncrement = Value; }
    void SetIncrementSeconds(int Value) { FRules.SecondsIncrement = Value; }

    bool ReadOnly() const { return FMaskEdit->isReadOnly(); }
    void SetReadOnly(bool Value) { FMaskEdit->setReadOnly(Value); }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool UseKELMHint() const { return FLook.UseKELMHint(); }
    void SetUseKELMHint(bool Value) { FLook.SetUseKELMHint(Value); }
    bool IsShowFocus() const { return FIsShowFocus; }
    void SetIsShowFocus(bool Value) { FIsShowFocus = Value, update(); }
    bool IsShowError() const { return FIsShowError; }
    void SetIsShowError(bool Value) { FIsShowError = Value, update(); }
    bool IsShowButtons() const { return FIsShowButtons; }
    void SetIsShowButtons(bool Value);
    bool IsRememberLastValue() const { return FIsRememberLastValue; }
    void SetIsRememberLastValue(bool Value) { FIsRememberLastValue = Value; }
    void SetTextTopIndent(int Value);
    void SetAligmentText(Qt::Alignment Value) { FMaskEdit->setAlignment(Value); }
    QFont Font() const { return FMaskEdit->font(); }
    // Taken only when the family is installed.
    void SetFont(const QFont& Value);

    void SetImageIndex(int Value);
    void SetUpImages(TImageList* Normal, TImageList* Hot, TImageList* Disabled);
    void SetDownImages(TImageList* Normal, TImageList* Hot, TImageList* Disabled);

    // The reason the balloon shows: while the pointer is over the control, and at once while the
    // manager works in it when the control is in error.
    QString Hint() const { return FLook.Hint(); }
    void SetHint(const QString& Value);

    QString Text() const { return FMaskEdit->text(); }
    void SetText(const QString& Value);
    int IntValue() const;
    void SetIntValue(int Value);
    double FloatValue() const;
    // The number the text holds; none for an empty text or one that is no number (a lone "-"),
    // where FloatValue gives 0 or the lowest value.
    std::optional<double> ReadFloat() const;
    void SetFloatValue(double Value);
    double TimeValue() const;
    void SetTimeValue(double Value);
    int SelStart() const { return FMaskEdit->cursorPosition(); }
    void SetSelStart(int Value);

    bool IsHasError() const { return FIsHasError; }
    void SetIsHasError(bool Value);
    bool IsOutOfValidRange() const;

    // A money field: every key and every text brought in goes in as it comes (a digit only within
    // MaxDigitLength whole digits), the value is what MoneyFormat::ReadTyped reads with Decimals
    // decimals, and TypedAmountRefusal says why a text is none.
    void SetTypedAmount(int Decimals) { FTypedAmountDecimals = Decimals; }
    bool IsTypedAmount() const { return FTypedAmountDecimals >= 0; }
    // Why the text is no amount; empty when it is one or is empty.
    QString TypedAmountRefusal() const;

    void SetFocus();
    void ReDraw();
    void UpClick() { Spin(true); }
    void DownClick() { Spin(false); }

    std::function<void(TKELMSpinEdit*)> OnChange;
    std::function<void(QWidget*, const QString&, bool&)> OnClipboardPaste;
    std::function<void(QWidget*, const QString&, bool&)> OnClipboardCut;
    std::function<void(QWidget*, const QString&, bool&)> OnClipboardCopy;
    std::function<void(TKELMSpinEdit*)> OnUpClick;
    std::function<void(TKELMSpinEdit*)> OnDownClick;
    std::function<void(TKELMSpinEdit*, bool& Handled)> OnMouseWheelDown;
    std::function<void(TKELMSpinEdit*, bool& Handled)> OnMouseWheelUp;
    TKELMKeyDownEvent OnKeyDown;
    TKELMKeyPressEvent OnKeyPress;
    std::function<void(TKELMSpinEdit*)> OnExit;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void hideEvent(QHideEvent* Event) override;
    void EnabledChanged() override;
    void focusInEvent(QFocusEvent* Event) override;

private:
    friend class KELMSpinEdit::TKELMMaskEdit;
    void Spin(bool Up);
    void EditChange();
    void EditEnter();
    void EditExit();
    bool IsMouseOverControl() const;
    void ApplyColors(TColor Border, TColor Background);
    void TellWhileWorking();
    void Layout();
    TKELMSpinRules& SyncedRules() const;

    TKELMAppearance FAppearance;
    TKELMInputHelper FLook{this, FAppearance};
    KELMSpinEdit::TKELMMaskEdit* FMaskEdit;
    QWidget* FButtonsContainer;
    TAdvGlowButton* FUpButton;
    TAdvGlowButton* FDownButton;
    TValueConstraints FValueConstraints;
    mutable TKELMSpinRules FRules;
    bool FIsHasError = false;
    bool FIsShowFocus = true;
    bool FIsShowError = true;
    bool FIsShowButtons = false;
    bool FIsRememberLastValue = true;
    bool FInChange = false;
    bool FInEditChange = false;
    int FMaxLength = 0;
    int FTextTopIndent = 0;
    double FTimeValue = 0;
    QString FLastValue;
    int FTypedAmountDecimals = -1;
};
