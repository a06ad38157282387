/*
 * Attaches a helper object to a control that keeps the reason it refuses and shows it in a
 * balloon. The free functions find that helper among the control's children, or make it when the
 * first non-empty reason comes, and hand it the text. From then on pointer and focus changes lead
 * to Update, which decides whether the balloon shows. FirstRefusal only reads: it asks a row of
 * fields in turn and takes the first reason found.
 */
#include "components/KELMHint/FieldReason.h"

#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMHint/KELMHint.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// TFieldReason declares no meta-object of its own, so findChild tells it from the control's other
// direct children by this name alone; no other child may bear it.
constexpr char cObjectName[] = "FieldReason";

// The reason of one control and its balloon, owned by the control.
class TFieldReason : public QObject {
public:
    TFieldReason(QWidget* Control, bool Stays)
        : QObject(Control), FControl(Control), FBalloon(new TKELMHint(Control)), FStays(Stays) {
        setObjectName(QLatin1String(cObjectName));
        Control->installEventFilter(this);
        // The focus can move to a child of Control without an event reaching Control itself, so
        // the application's signal is followed. With this as its context, the connection ends with
        // the object.
        connect(qApp, &QApplication::focusChanged, this, [this] { Update(); });
    }

    QString Reason() const { return FReason; }
    void Tell(const QString& Reason) {
        // The same reason may be told again and again: a balloon on show is not hidden and shown
        // anew.
        if (Reason == FReason)
            return;
        FReason = Reason;
        if (FReason.isEmpty())
            FTelling = false;
        // A new reason is shown anew, where it is the only one shown.
        if (FBalloon->isVisible())
            FBalloon->hide();
        Update();
    }
    void ShowNow() {
        // FTelling stands in for the pointer and the focus in Update, so the balloon can show
        // without either, also when Tell returned early on an unchanged reason.
        FTelling = !FReason.isEmpty();
        Update();
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::Enter:
            FPointed = true;
            Update();
            break;
        case QEvent::Leave:
            FPointed = false;
            Update();
            break;
        // A control shown again starts quiet: its reason is kept, but waits for the pointer, the
        // focus or ShowNow.
        case QEvent::Hide:
            FPointed = false;
            FTelling = false;
            FBalloon->hide();
            break;
        case QEvent::ToolTip:
            // The balloon tells it: a tool tip holding the same would tell it twice.
            return !FReason.isEmpty();
        default:
            break;
        }
        return false;
    }

private:
    bool Working() const {
        const QWidget* Focus = QApplication::focusWidget();
        return Focus && (Focus == FControl || FControl->isAncestorOf(Focus));
    }
    void Update() {
        // A field's reason, once told, stays beside it until it is mended, wherever the pointer and
        // the focus go; a button's shows while it is pointed at.
        if (FReason.isEmpty() || !FControl->isVisible() || !(FPointed || Working() || FTelling)) {
            if (FBalloon->isVisible())
                FBalloon->hide();
            return;
        }
        if (FBalloon->isVisible() || ShownReason(FControl->window(), FReason))
            return;
        FBalloon->SetHintText(FReason);
        FBalloon->SetIsError(true);
        FBalloon->ShowHint();
        // With FStays true the balloon outlasts the pointer and the focus; with false the next
        // Update that finds neither hides it.
        FTelling = FStays;
    }

    QWidget* FControl;
    TKELMHint* FBalloon;
    QString FReason;
    bool FStays;
    bool FPointed = false;
    bool FTelling = false;
};

TFieldReason* ReasonOf(const QWidget* Control) {
    return Control ? Control->findChild<TFieldReason*>(QLatin1String(cObjectName), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

TFieldReason* Tell(QWidget* Control, const QString& Reason, bool Stays) {
    if (!Control)
        return nullptr;
    TFieldReason* R = ReasonOf(Control);
    if (!R) {
        if (Reason.isEmpty())
            return nullptr;
        // Stays counts only at creation; later calls for the same control keep the first value.
        R = new TFieldReason(Control, Stays);
    }
    R->Tell(Reason);
    return R;
}

} // namespace

void TellReason(QWidget* Control, const QString& Reason) {
    Tell(Control, Reason, true);
}

void TellReasonNow(QWidget* Control, const QString& Reason) {
    if (TFieldReason* R = Tell(Control, Reason, true))
        R->ShowNow();
}

QString ToldReason(const QWidget* Control) {
    const TFieldReason* R = ReasonOf(Control);
    return R ? R->Reason() : QString();
}

TKELMHint* ShownReason(const QWidget* Window, const QString& Reason) {
    if (!Window || Reason.isEmpty())
        return nullptr;
    // A balloon is a window of its own, so it is sought among the top-level widgets and matched to
    // Window through the control it belongs to.
    for (QWidget* Top : QApplication::topLevelWidgets())
        if (auto* Hint = qobject_cast<TKELMHint*>(Top); Hint && Hint->isVisible() && Hint->HintText() == Reason &&
                                                       Hint->parentWidget() &&
                                                       Hint->parentWidget()->window() == Window)
            return Hint;
    return nullptr;
}

// Null fields are passed over. A spin edit or combobox counts only while it has an error; for
// other controls a tool tip counts as a refusal when no reason was told.
QString FirstRefusal(std::initializer_list<const QWidget*> Fields) {
    for (const QWidget* F : Fields) {
        if (!F)
            continue;
        QString Reason;
        if (const auto* Spin = qobject_cast<const TKELMSpinEdit*>(F))
            Reason = Spin->IsHasError() ? Spin->Hint() : QString();
        else if (const auto* Combo = qobject_cast<const TKELMCombobox*>(F))
            Reason = Combo->IsHasError() ? Combo->Hint() : QString();
        else if (Reason = ToldReason(F); Reason.isEmpty())
            Reason = F->toolTip();
        if (!Reason.isEmpty())
            return Reason;
    }
    return QString();
}

// Button must not be null. Turning it on tells an empty reason, which takes the balloon down and
// creates no helper where there was none.
void HoldOffButton(QWidget* Button, bool On, const QString& Reason) {
    Button->setEnabled(On);
    Tell(Button, On ? QString() : Reason, false);
}
