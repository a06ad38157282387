#pragma once

#include "components/KELMTypesComponents/KELMTypesComponents.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QPlainTextEdit>
#include <QStringList>

#include <functional>

class TKELMHint;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The inner memo: without scroll bars the wheel still scrolls, one line per wheel message.
class TKELMMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TKELMMemo(QWidget* Parent = nullptr);
    bool HasScrollBars() const;
    int MaxLength = 0;

protected:
    void wheelEvent(QWheelEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void insertFromMimeData(const QMimeData* Source) override;
};

// The multi-line input in the same flat rounded frame as the other inputs.
class TKELMMemoEdit : public TAdvSmoothPanel {
    Q_OBJECT
public:
    explicit TKELMMemoEdit(QWidget* Parent = nullptr);
    ~TKELMMemoEdit() override;

    TKELMAppearance& Appearance() { return FAppearance; }
    TKELMHintAppearance& SettingHint() { return FSettingHint; }
    void SetSettingHint(const TKELMHintAppearance& Value);
    TKELMMemo* Memo() const { return FMemo; }
    TKELMHint* KELMHint() const { return FKELMHint; }
    TKELMComponentState ComponentState() const { return FComponentState; }

    QStringList Lines() const;
    void SetLines(const QStringList& Value);
    QString Text() const;
    void SetText(const QString& Value);
    bool ReadOnly() const { return FMemo->isReadOnly(); }
    void SetReadOnly(bool Value) { FMemo->setReadOnly(Value); }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    // Re-creates the control's window: text set before is lost, so set the text last.
    void SetScrollBars(TScrollStyle Value);
    bool UseKELMHint() const { return FIsUseKELMHint; }
    void SetUseKELMHint(bool Value) { FIsUseKELMHint = Value; }
    bool IsShowFocus() const { return FIsShowFocus; }
    void SetIsShowFocus(bool Value) { FIsShowFocus = Value; }
    bool IsShowError() const { return FIsShowError; }
    void SetIsShowError(bool Value) { FIsShowError = Value; }
    int MaxLength() const { return FMemo->MaxLength; }
    void SetMaxLength(int Value) { FMemo->MaxLength = Value; }
    void SetFont(const QFont& Value);
    QString Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }

    bool IsHasError() const { return FIsHasError; }
    void SetIsHasError(bool Value);
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    QString SelText() const;
    void SelectAll() { FMemo->selectAll(); }
    void SetFocus();
    void ReDraw();

    std::function<void(TKELMMemoEdit*)> OnChange;
    std::function<void(QWidget*, int& Key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(QWidget*, QChar& Key)> OnKeyPress;
    std::function<void(QWidget*, int Key)> OnKeyUp;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void EnabledChanged() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateWnd();
    bool IsOver() const;
    void ApplyColors(TColor Border, TColor Background);

    TKELMComponentState FComponentState = kcsDefault;
    TKELMAppearance FAppearance;
    bool FIsShowError = true;
    bool FIsHasError = false;
    bool FIsShowFocus = true;
    TKELMMemo* FMemo;
    QStringList FLines;
    TKELMHintAppearance FSettingHint;
    TKELMHint* FKELMHint;
    bool FIsUseKELMHint = true;
    TScrollStyle FScrollBars = ssNone;
    bool FWindowCreated = false;
    QString FHint;
};
