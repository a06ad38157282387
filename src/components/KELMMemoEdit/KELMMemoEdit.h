#pragma once

#include "components/KELMTypesComponents/KELMInputHelper.h"
#include "components/KELMTypesComponents/KELMTypesComponents.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QPlainTextEdit>
#include <QStringList>

#include <functional>

class TKELMHint;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The inner memo: without scroll bars the wheel still scrolls, one line per wheel message.
// The maximum length counts the text as the memo edit's Text gives it, a line break as the two
// characters of "\r\n", so a text that fits is never cut when it is sent on.
class TKELMMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TKELMMemo(QWidget* Parent = nullptr);
    bool HasScrollBars() const;
    int MaxLength = 0;
    // A click on the memo.
    std::function<void()> OnClick;
    // Puts Text in place of the selection, as much as the maximum length leaves room for.
    void InsertText(const QString& Text);

    // The length of Text with each line break counted twice.
    static int TextLength(const QString& Text);

protected:
    void wheelEvent(QWheelEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void insertFromMimeData(const QMimeData* Source) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    // How much more text fits, with the selection replaced.
    int Room() const;
};

// The multi-line input in the same flat rounded frame as the other inputs.
class TKELMMemoEdit : public TAdvSmoothPanel {
    Q_OBJECT
public:
    explicit TKELMMemoEdit(QWidget* Parent = nullptr);
    ~TKELMMemoEdit() override;

    TKELMAppearance& Appearance() { return FAppearance; }
    TKELMHintAppearance& SettingHint() { return FLook.SettingHint(); }
    void SetSettingHint(const TKELMHintAppearance& Value) { FLook.SetSettingHint(Value); }
    TKELMMemo* Memo() const { return FMemo; }
    TKELMHint* KELMHint() const { return FLook.Balloon(); }
    TKELMComponentState ComponentState() const { return FLook.ComponentState(); }

    QStringList Lines() const;
    void SetLines(const QStringList& Value);
    QString Text() const;
    void SetText(const QString& Value);
    bool ReadOnly() const { return FMemo->isReadOnly(); }
    void SetReadOnly(bool Value) { FMemo->setReadOnly(Value); }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    // A different value re-creates the control's window: text set before is lost, so set the
    // text last.
    void SetScrollBars(TScrollStyle Value);
    bool UseKELMHint() const { return FLook.UseKELMHint(); }
    void SetUseKELMHint(bool Value) { FLook.SetUseKELMHint(Value); }
    bool IsShowFocus() const { return FIsShowFocus; }
    void SetIsShowFocus(bool Value) { FIsShowFocus = Value; }
    bool IsShowError() const { return FIsShowError; }
    void SetIsShowError(bool Value) { FIsShowError = Value; }
    int MaxLength() const { return FMemo->MaxLength; }
    void SetMaxLength(int Value) { FMemo->MaxLength = Value; }
    QFont Font() const { return FMemo->font(); }
    // Taken only when the family is installed.
    void SetFont(const QFont& Value);
    QString Hint() const { return FLook.Hint(); }
    void SetHint(const QString& Value) { FLook.SetHint(Value); }

    bool IsHasError() const { return FIsHasError; }
    void SetIsHasError(bool Value);
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    // Selects from SelStart onward.
    void SetSelLength(int Value);
    QString SelText() const;
    // Replaces the selection (typed text: the maximum length holds).
    void SetSelText(const QString& Value);
    void SelectAll() { FMemo->selectAll(); }
    void SetFocus();
    void ReDraw();

    std::function<void(TKELMMemoEdit*)> OnChange;
    TKELMKeyDownEvent OnKeyDown;
    TKELMKeyPressEvent OnKeyPress;
    std::function<void(QWidget*, int Key)> OnKeyUp;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void EnabledChanged() override;

private:
    void CreateWnd();
    void ApplyScrollBars();
    bool IsOver() const;
    bool KeyPressed(QKeyEvent* Event);

    TKELMAppearance FAppearance;
    TKELMInputHelper FLook{this, FAppearance};
    bool FIsShowError = true;
    bool FIsHasError = false;
    bool FIsShowFocus = true;
    TKELMMemo* FMemo;
    QStringList FLines;
    TScrollStyle FScrollBars = ssNone;
    bool FWindowCreated = false;
};
