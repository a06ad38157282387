#include "connections/windows/KelmFunctions_Windows.h"

#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QWidget>
#include <QWindow>

void FillReportPeriodCombo(TKELMCombobox* Combo) {
    if (!Combo)
        return;
    Combo->Clear();
    Combo->AddItems(ReportPeriodItems());
    Combo->SetItemIndex(0);
}

void SetWindowNCRendering(QWidget*, bool) {}

bool ExtendFrameIntoClient(QWidget*) {
    return false;
}

bool ForceForegroundWindow(QWidget* Window) {
    if (!Window)
        return false;
    if (Window->isActiveWindow())
        return true;
    Window->raise();
    Window->activateWindow();
    return Window->isActiveWindow();
}

bool RestoreWindow(QWidget* Window, bool UsePlacement) {
    if (!Window)
        return false;
    // Qt keeps the maximised flag beside the minimised one, as the window placement does.
    if (UsePlacement && (Window->windowState() & Qt::WindowMaximized))
        Window->setWindowState(Qt::WindowMaximized);
    else
        Window->setWindowState(Qt::WindowNoState);
    return !Window->isMinimized();
}

void DragWindow(QWidget* Window) {
    if (Window && Window->window()->windowHandle())
        Window->window()->windowHandle()->startSystemMove();
}

void SelectPanel(TAdvSmoothPanel* Panel, const TGDIPFill& NormalStyler, const TGDIPFill& SelectedStyler,
                 TAdvSmoothPanel*& Current) {
    if (!Panel || Panel == Current)
        return;
    Current = Panel;
    if (QWidget* Parent = Panel->parentWidget())
        for (QObject* Child : Parent->children()) {
            auto* Sibling = qobject_cast<TAdvSmoothPanel*>(Child);
            if (!Sibling || Sibling == Panel || Sibling->metaObject() != Panel->metaObject())
                continue;
            Sibling->Fill().Assign(NormalStyler);
            Sibling->SetTag(0);
        }
    Panel->Fill().Assign(SelectedStyler);
    Panel->SetTag(1);
}

void SetPanelFillColor(TAdvSmoothPanel* Panel, TColor Color) {
    if (!Panel)
        return;
    // The fill's setters store a value only when it differs.
    TGDIPFill& Fill = Panel->Fill();
    Fill.SetColor(Color);
    Fill.SetColorTo(Color);
    Fill.SetColorMirror(Color);
    Fill.SetColorMirrorTo(Color);
}
