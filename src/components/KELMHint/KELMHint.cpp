#include "components/KELMHint/KELMHint.h"

#include "components/KELMCalendarPicker/DateTimeInput.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>

#include <climits>

namespace {
constexpr int LabelLeft = 8;
constexpr int LabelTop = 4;
constexpr int Gap = 4; // between the control's bottom edge and the hint

// Rect covers one of the fields or buttons of Owner's window, Owner and its parts left out.
bool CoversAControl(const QWidget* Owner, const QRect& Rect) {
    for (const QWidget* W : Owner->window()->findChildren<QWidget*>()) {
        if (!W->isVisible() || W == Owner || Owner->isAncestorOf(W) || W->isAncestorOf(Owner))
            continue;
        const bool Control = qobject_cast<const QAbstractButton*>(W) || W->inherits("TAdvCustomGlowButton") ||
                             W->inherits("TKELMButton") || W->focusPolicy() != Qt::NoFocus;
        if (Control && Rect.intersects(QRect(W->mapToGlobal(QPoint(0, 0)), W->size())))
            return true;
    }
    return false;
}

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
    const QFontMetrics Metrics(FLabel->font());
    return Metrics
        .boundingRect(QRect(0, 0, std::max(FLabel->width(), 1), INT_MAX), Qt::TextWordWrap, FHintText)
        .height();
}

void TKELMHint::PlaceAndSize() {
    const int Shadow = FHintAppearance.ShadowSize();
    QRect Hint = geometry();
    QPoint Anchor;
    if (FOwner) {
        Anchor = FOwner->mapToGlobal(QPoint(0, 0));
        Hint.moveTopLeft(QPoint(Anchor.x(), Anchor.y() + FOwner->height() + Gap));
        if (!FHintAppearance.AutoSize())
            Hint.setWidth(FOwner->width() + Shadow);
    }
    FContainer->resize(Hint.width(), FContainer->height());
    FLabel->resize(FContainer->width() - 2 * LabelLeft - Shadow, FLabel->height());
    FLabel->resize(FLabel->width(), MeasureLabelTextHeight());
    FContainer->resize(FContainer->width(), FLabel->height() + 2 * LabelTop + Shadow);
    Hint.setHeight(FContainer->height());

    // Keep the balloon on the owner's screen: above the control when there is no room below it,
    // moved left at the right edge and right at the left edge.
    if (FOwner) {
        if (QScreen* Screen = FOwner->screen()) {
            const QRect Area = Screen->availableGeometry();
            if (Hint.bottom() > Area.bottom())
                Hint.moveTop(Anchor.y() - Gap - Hint.height());
            if (Hint.top() < Area.top())
                Hint.moveTop(Area.top());
            if (Hint.right() > Area.right())
                Hint.moveLeft(Area.right() + 1 - Hint.width());
            if (Hint.left() < Area.left())
                Hint.moveLeft(Area.left());
        }
    }
    // Where that covers a field or a button of the control's window (a press meant for one would
    // land on the balloon), where a notice about the control stands.
    if (FOwner && CoversAControl(FOwner, Hint))
        Hint.moveTopLeft(DateTimeInput::NoticeSpot(FOwner, Hint.size()));
    setGeometry(Hint);
    FLabel->setText(FHintText);
    FLabel->setWordWrap(false);
    FLabel->setWordWrap(true);
    FLabel->setEnabled(true);
    FLabel->update();
}

void TKELMHint::ShowHint() {
    PlaceAndSize();
    show();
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
