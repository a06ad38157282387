#pragma once

// The modal notice shown when loading failed: a white box with a title, the message and the
// buttons Retry and Cancel, kept on top over a translucent layer that covers the main window.
// The message is shown as text (escaped before the box adds its own markup). Main thread only.

#include <QColor>
#include <QDialog>
#include <QPointer>

class QLabel;
class TAdvGlowButton;
class TTimer;

class TNotificationForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // The layer covers FormParent in Color at Opacity (0 to 255) and shows at once unless
    // FormParent is minimised. AutoHide: no Retry button, the notice closes after HideDelay ms.
    TNotificationForm(QWidget* FormParent, const QString& NotificationMessage, bool AutoHide, int HideDelay,
                      const QColor& Color, int Opacity);
    ~TNotificationForm() override;

    void InitLang();
    // Shows the layer when hidden, then runs the notice modally: mrOk after Retry, mrCancel otherwise.
    int ShowModal();

    QWidget* BackgroundLayer() const { return FLayer; }
    QWidget* MessagePnl() const { return FMessagePnl; }
    QLabel* TitleLabel() const { return FTitleLabel; }
    QLabel* MessageText() const { return FMessageText; }
    TAdvGlowButton* RetryBtn() const { return FRetryBtn; }
    TAdvGlowButton* CancelBtn() const { return FCancelBtn; }
    TTimer* HideTimer() const { return FHideTimer; }

public Q_SLOTS:
    void reject() override;

private:
    void RetryBtnClick();
    void CancelBtnClick();
    void Timer1Timer();
    void FreeLayer();

    QPointer<QWidget> FParent;
    QPointer<QWidget> FLayer;
    QWidget* FMessagePnl;
    QLabel* FTitleLabel;
    QLabel* FMessageText;
    TAdvGlowButton* FRetryBtn;
    TAdvGlowButton* FCancelBtn;
    TTimer* FHideTimer;
};
