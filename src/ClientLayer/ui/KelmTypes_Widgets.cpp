/*
 * Lays out the child controls of a menu bar panel in one row, ordered by their tags. Children with
 * tags from 0 up form the leading group, placed from the left or right edge as asked, and negative
 * tags form a trailing group placed from the right edge. Glow buttons are fitted to their captions
 * on the way, so each control's gap is asked for before its width is read.
 */
#include "ClientLayer/ui/KelmTypes_Widgets.h"

#include "ClientLayer/LogUnit.h"
#include "ClientLayer/containers/AATree.h"
#include "ClientLayer/containers/Views.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QVariant>


int ControlTag(const QWidget* Control) {
    if (const auto* Panel = dynamic_cast<const TAdvSmoothPanel*>(Control))
        return Panel->Tag();
    // A control whose property was never set has tag 0 and so joins the leading group.
    return Control ? Control->property("Tag").toInt() : 0;
}

void SetControlTag(QWidget* Control, int Tag) {
    if (auto* Panel = dynamic_cast<TAdvSmoothPanel*>(Control))
        Panel->SetTag(Tag);
    else if (Control)
        Control->setProperty("Tag", Tag);
}

void FitButtonWidth(TAdvGlowButton* Button, int& Gap, int MinWidth) {
    // Set before the early return, so a null or captionless button still yields a gap.
    Gap = 5;
    if (!Button || Button->Caption().isEmpty())
        return;
    const int Text = QFontMetrics(Button->font()).horizontalAdvance(Button->Caption());
    // A caption 60 wide gives 80 without an image and 92 with one, unless MinWidth is larger.
    Button->resize(std::max(Text + (Button->ImageIndex() == -1 ? 20 : 32), MinWidth), Button->height());
}

namespace {

bool IsImage(const QWidget* Control) {
    const auto* Label = qobject_cast<const QLabel*>(Control);
    return Label && !Label->pixmap().isNull();
}

// A plain container; labels and scroll areas are frames too, but not panels.
bool IsPanel(const QWidget* Control) {
    return qobject_cast<const QFrame*>(Control) && !qobject_cast<const QLabel*>(Control) &&
           !qobject_cast<const QAbstractScrollArea*>(Control);
}

// The gap the bar leaves beside a control; glow buttons are sized on the way.
int ControlGap(QWidget* Control, int MinWidth, bool TakeMargin) {
    if (auto* Button = qobject_cast<TAdvGlowButton*>(Control)) {
        int Gap = 5;
        FitButtonWidth(Button, Gap, MinWidth);
        // The button's own left margin counts towards the gap: a margin of 2 leaves 3.
        if (TakeMargin && Button->AlignWithMargins())
            Gap -= Button->AlignMargins().left();
        return Gap;
    }
    return IsPanel(Control) ? 6 : 3;
}

} // namespace

void ResizeMenuButton(QWidget* Panel, bool RightAligned, bool OnlyGlowButtons, int MinWidth) {
    if (!Panel)
        return;
    try {
        // Tag -> index of the child control, walked in ascending tag order.
        QList<QWidget*> Controls;
        TTInteger Leading(&StorageClass<TCMap>, {&TTInteger::Class});
        TTInteger Trailing(&StorageClass<TCMap>, {&TTInteger::Class});
        // Child windows such as dialogs are skipped, as they are not part of the bar.
        for (QObject* Child : Panel->children())
            if (auto* Control = qobject_cast<QWidget*>(Child); Control && !Control->isWindow()) {
                const int Tag = ControlTag(Control);
                (Tag >= 0 ? Leading : Trailing).PutMap(Tag, static_cast<int>(Controls.size()));
                Controls.append(Control);
            }

        int Last = RightAligned ? Panel->width() : 0, Width = 0, Gap = 0;
        for (int32_t H = Leading.First(); H != -1; Leading.Next(H)) {
            QWidget* Control = Controls[Leading.GetField(1)->GetAsInteger(H)];
            if (OnlyGlowButtons) {
                const auto* Button = qobject_cast<TAdvGlowButton*>(Control);
                if (!Button || Button->Caption().isEmpty())
                    continue;
            }
            // Asks whether the control would show inside the panel, so the layout also works
            // before the panel itself is shown.
            if (!Control->isVisibleTo(Panel))
                continue;
            const int Base = IsImage(Control) || Last != 0 ? Last : 5;
            // Gap still belongs to the previous control here. From the left, a first button 80
            // wide lands at 5 and the next at 5 + 80 + 5 = 90.
            int Left = Base + Width + Gap;
            Gap = ControlGap(Control, MinWidth, false);
            // From the right the control's own gap and fitted width count: in a panel 400 wide, a
            // button of 80 lands at 400 - 80 - 5 = 315.
            if (RightAligned)
                Left = Base - Control->width() - Gap;
            Control->move(Left, Control->y());
            Last = Left;
            Width = Control->width();
        }

        // This group starts again at the right edge whatever RightAligned says; the lowest tag is
        // placed first and so ends up rightmost.
        Last = Panel->width();
        for (int32_t H = Trailing.First(); H != -1; Trailing.Next(H)) {
            QWidget* Control = Controls[Trailing.GetField(1)->GetAsInteger(H)];
            if (!Control->isVisibleTo(Panel))
                continue;
            const int Base = Last != 0 ? Last : 5;
            const int ItsGap = ControlGap(Control, MinWidth, true);
            const int Left = Base - Control->width() - ItsGap;
            Control->move(Left, Control->y());
            Last = Left;
        }
    } catch (const std::exception& E) {
        // A failure is logged and not passed on; controls already moved keep their new places.
        LogMessage(QStringLiteral("Error in ResizeMenuButton: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Error"), 1, -1);
    }
}
