#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <utility>

class QLabel;
class QPlainTextEdit;
class QWidget;
class TKELMButton;
class TTimer;

// A stay-on-top, non-modal message window for texts too long for a notice, such as the accounts
// whose restoring from the archive failed. Its body is read-only and shows the text as plain
// text. It frees itself when closed.
class TMemoMessageForm : public QDialog {
    Q_OBJECT
public:
    // The caption and the label in the language in force.
    using TTexts = std::function<std::pair<QString, QString>()>;
    // ShowButton: the bottom bar with the Close button; AutoHide: close after HideDelay ms.
    TMemoMessageForm(QWidget* Owner, TTexts Texts, const QString& MessageText, bool ShowButton, bool AutoHide,
                     int HideDelay);

    // The captions again, in the language in force (a language change).
    void InitLang();
    // Adds Text on a new line of the body.
    void AppendText(const QString& Text);

    QLabel* LabelMessageCaption() const { return FLabelMessageCaption; }
    QPlainTextEdit* RichEditText() const { return FRichEditText; }
    QWidget* PanelGroupBottom() const { return FPanelGroupBottom; }
    TKELMButton* BtnClose() const { return FBtnClose; }
    bool ShowButton() const { return FShowButton; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void FitCloseButton();
    void LayOut();

    QWidget* FPanelTop;
    QLabel* FLabelMessageCaption;
    QPlainTextEdit* FRichEditText;
    QWidget* FPanelGroupBottom;
    TKELMButton* FBtnClose;
    TTimer* FTimerAutoClose = nullptr;
    bool FShowButton;
    TTexts FTexts;
};

// The single window of this kind.
extern QPointer<TMemoMessageForm> MemoMessageForm;
