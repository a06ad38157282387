#pragma once

#include "components/KELMTypesComponents/KELMTypesComponents.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class TAdvSmoothPanel;

// The balloon an input control shows just under itself to explain a value or an input error.
// It never takes the focus or the activation from the window being typed in: a frameless tool
// window shown without activation. Where the desktop keyed out a colour to leave only the
// rounded panel and its shadow visible, the window here has a translucent background.
//
// Use: HintAppearance := the control's SettingHint; HintText := the reason; SetIsError; ShowHint.
// Hide it with hide(). The text is always shown as plain text.
class TKELMHint : public QWidget {
    Q_OBJECT
public:
    // Owner: the control the hint belongs to; the hint stands where a notice about it stands.
    explicit TKELMHint(QWidget* Owner);

    const TKELMHintAppearance& HintAppearance() const { return FHintAppearance; }
    void SetHintAppearance(const TKELMHintAppearance& Value);
    QString HintText() const { return FHintText; }
    void SetHintText(const QString& Value) { FHintText = Value; }
    bool IsError() const { return FIsError; }
    void SetIsError(bool Value);

    // Places and sizes the hint, then shows it without activating it.
    void ShowHint();

    TAdvSmoothPanel* Container() const { return FContainer; }
    QLabel* Label() const { return FLabel; }

protected:
    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ApplyAppearance();
    void PlaceAndSize();
    int MeasureLabelTextHeight() const;

    QWidget* FOwner;
    QPointer<QWidget> FWatched; // the owner's window, followed while the hint shows
    TKELMHintAppearance FHintAppearance;
    QString FHintText;
    bool FIsError = false;
    TAdvSmoothPanel* FContainer;
    QLabel* FLabel;
};
