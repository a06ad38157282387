#include "components/KELMHint/KELMHint.h"

#include "platform/widgets/AdvSmoothPanel.h"
#include "platform/widgets/NoticePlacement.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace {
constexpr int LabelLeft = 8;
constexpr int LabelTop = 4;
constexpr int Gap = 4; // between the control's bottom edge and the hint
} // namespace

TKELMHint::TKELMHint(QWidget* Owner)
    : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FOwner(Owner) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    FContainer = new TAdvSmoothPanel(this);
    FContainer->setFocusPolicy(Qt::NoFocus);
    FContainer->resize(170, 28);
    FContainer->Caption().SetLine(false);
    FLabel = new QLabel(FContainer);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setAttribute(Qt::WA_TranslucentBackground);
    FLabel->setWordWrap(false);
    FLabel->setGeometry(LabelLeft, LabelTop, 154, 20);
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FHintAppearance.OnChange = [this] { ApplyAppearance(); };
    ApplyAppearance();
    resize(0, 0);
}

void TKELMHint::SetHintAppearance(const TKELMHintAppearance& Value) {
    if (&Value == &FHintAppearance)
        return;
    FHintAppearance.Assign(Value);
    ApplyAppearance();
}

void TKELMHint::SetIsError(bool Value) {
    if (FIsError == Value)
        return;
    FIsError = Value;
    ApplyAppearance();
}

void TKELMHint::ApplyAppearance() {
    const TKELMHintAppearance& A = FHintAppearance;
    TGDIPFill& Fill = FContainer->Fill();
    Fill.SetRounding(A.BorderRound());
    Fill.SetShadowColor(A.ShadowColor());
    Fill.SetShadowOffset(A.ShadowSize());
    SetFillOpacities(*FContainer, A.Opacity());
    FLabel->setFont(A.Font());
    Fill.SetBorderColor(FIsError ? A.ErrorBorderColor() : A.BorderColor());
    SetFillColors(*FContainer, FIsError ? A.ErrorBackgroundColor() : A.BackgroundColor());
    QPalette Palette = FLabel->palette();
    Palette.setColor(QPalette::WindowText, ToQColor(FIsError ? A.ErrorTextColor() : A.TextColor()));
    FLabel->setPalette(Palette);
}

int TKELMHint::MeasureLabelTextHeight() const {
    // As the label lays the text out, its margins and its style's font included: the font's bare
    // lines fell short of its own, and the last line was cut.
    return std::max(FLabel->heightForWidth(std::max(FLabel->width(), 1)), 1);
}

void TKELMHint::PlaceAndSize() {
    const int Shadow = FHintAppearance.ShadowSize();
    QRect Hint = geometry();
    if (FOwner && !FHintAppearance.AutoSize())
        Hint.setWidth(FOwner->width() + Shadow);
    FContainer->resize(Hint.width(), FContainer->height());
    FLabel->setWordWrap(true);
    FLabel->setText(FHintText);
    FLabel->ensurePolished();
    FLabel->resize(FContainer->width() - 2 * LabelLeft - Shadow, FLabel->height());
    FLabel->resize(FLabel->width(), MeasureLabelTextHeight());
    FContainer->resize(FContainer->width(), FLabel->height() + 2 * LabelTop + Shadow);
    Hint.setHeight(FContainer->height());

    // Under the control where that covers none of its window's buttons, fields and captions (a
    // press meant for one never lands on the balloon), else where a notice about it stands.
    if (FOwner)
        Hint.moveTopLeft(FieldNoticeSpot(FOwner, Hint.size(), this, Gap));
    setGeometry(Hint);
    FLabel->setWordWrap(false);
    FLabel->setWordWrap(true);
    FLabel->setEnabled(true);
    FLabel->update();
}

void TKELMHint::ShowHint() {
    // It stands beside its control while the control's window moves, and goes with the window.
    if (FOwner && FOwner->window() != FWatched) {
        if (FWatched)
            FWatched->removeEventFilter(this);
        FWatched = FOwner->window();
        FWatched->installEventFilter(this);
    }
    PlaceAndSize();
    show();
}

bool TKELMHint::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FWatched && isVisible()) {
        switch (Event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            PlaceAndSize();
            break;
        case QEvent::Hide:
            hide();
            break;
        case QEvent::WindowStateChange:
            if (FWatched->isMinimized())
                hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TKELMHint::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    PlaceAndSize();
}

void TKELMHint::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() != QEvent::ActivationChange)
        return;
    // The hint is shown without activation; should a window manager activate it anyway, losing
    // the activation again hides it.
    if (!isActiveWindow())
        hide();
}
