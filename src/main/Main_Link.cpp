// What the session asks of the window itself: the enabled state of named controls, the options
// switch, notices and questions.

#include "main/Main.h"
#include "main/MainConnection.h"
#include "main/MainMenus.h"
#include "main/MainRefresh.h"
#include "main/MainStatusBar.h"
#include "main/SubPageBars.h"

#include <memory>

#include "main/FilterComboBox.h"
#include "main/MainAutoTrading.h"
#include "main/MainDialogs.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/SymbolsPage.h"
#include "main/pages/RiskDeskPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/BrokerSettings.h"
#include "connections/UserProfile.h"
#include "connections/windows/SystemMessage.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ClientLayer/TranslateLang.h"

// --- Rights and controls ---

void TMainForm::SetOptionsVisible() {
    if (!Session().UseOptions)
        HideOptions();
    Menus->BuyOptionAct->setVisible(Session().UseOptions);
    Menus->CloseOptionAct->setVisible(Session().UseOptions);
    RiskDeskPage->UseNewOptions();
}

void TMainForm::SetOnlyOptionsVisible(bool OldUseOnlyOptions) {
    if (QMenu* Columns = MenuByName(QStringLiteral("ColumnsSymbolsMenuItem")))
        BuildColumnsMenu(SymbolsPage->SymbolsGrid(), Columns, sSymbols);
    const bool Ordinary = !Session().UseOnlyOptions;
    // The coverage pages of ordinary positions (accounts, symbols, hedge positions).
    for (int I = 0; I < 3; ++I)
        SubPageBars->CoveragePages[I].Button->setVisible(Ordinary);
    if (QAction* NewOrder = ActionByName(QStringLiteral("ANewMarketOrder"))) {
        NewOrder->setVisible(Ordinary);
        for (QAction* Separator : findChildren<QAction*>(QStringLiteral("ANewOrderBtnSeparator")))
            Separator->setVisible(NewOrder->isVisible());
    }
    if (Session().UseOptions) {
        Filters.Profit = {true, false};
        Filters.ProfitPositions = {true, false};
    }
    if (OldUseOnlyOptions != Session().UseOnlyOptions) {
        if (QComboBox* Types = CoveragePage->CoveragePositionsTypeCmbx)
            FillOrderTypeFilterCombo(Types, *Session().Data);
        Refresh->RefreshOnMessage(32);
    }
}

QWidget* TMainForm::MainControlWidget(TMainControl Control, QAction** Action) {
    *Action = nullptr;
    switch (Control) {
    case mcAClientInfo:
        *Action = Menus->AClientInfo;
        return nullptr;
    case mcAEditSymbol:
        *Action = Menus->AEditSymbol;
        return nullptr;
    case mcAChangeSymbol:
        *Action = Menus->AChangeSymbol;
        return nullptr;
    case mcIPAccessGrid:
        return ServerPages->IPAccessGrid();
    case mcDataFeedsGrid:
        return ServerPages->DataFeedsGrid();
    case mcPrototypeServersGrid:
        return ServerPages->PrototypeServersGrid();
    case mcReportTradeDownloadButton:
        return ReportsPage->ReportTradeDownloadButton;
    case mcReportAccountDownloadButton:
        return ReportsPage->ReportAccountDownloadButton;
    case mcReportGroupDownloadButton:
        return ReportsPage->ReportGroupDownloadButton;
    case mcRiskDeskDealsDownloadBtn:
        return RiskDeskPage->RiskDeskDealsDownloadBtn;
    case mcRiskDeskAccountsDownloadButton:
        return RiskDeskPage->RiskDeskAccountsDownloadButton;
    case mcRiskDeskSymbolsDownloadButton:
        return RiskDeskPage->RiskDeskSymbolsDownloadButton;
    case mcADeleteSymbol:
    case mcAModifySymbolGroup:
    case mcModifyOptionSettingsAct:
    case mcDeleteSymbolGroupMI:
    case mcDeleteOptionSettingsMI:
    case mcDeletebrokerBrokersMenuItem:
    case mcDeleteHolidayMI:
    case mcModifyHolidayAct:
    case mcNewHolidayAct: {
        // Actions and popup items of the administrator pages, by their names.
        static const QHash<int, QString> Names = {
            {mcADeleteSymbol, QStringLiteral("ADeleteSymbol")},
            {mcAModifySymbolGroup, QStringLiteral("AModifySymbolGroup")},
            {mcModifyOptionSettingsAct, QStringLiteral("ModifyOptionSettingsAct")},
            {mcDeleteSymbolGroupMI, QStringLiteral("DeleteSymbolGroupMI")},
            {mcDeleteOptionSettingsMI, QStringLiteral("DeleteOptionSettingsMI")},
            {mcDeletebrokerBrokersMenuItem, QStringLiteral("DeletebrokerBrokersMenuItem")},
            {mcDeleteHolidayMI, QStringLiteral("DeleteHolidayMI")},
            {mcModifyHolidayAct, QStringLiteral("ModifyHolidayAct")},
            {mcNewHolidayAct, QStringLiteral("NewHolidayAct")}};
        *Action = ActionByName(Names.value(int(Control)));
        return nullptr;
    }
    default:
        // Controls of the pages of later issues.
        return nullptr;
    }
}

void TMainForm::SetControlEnabled(TMainControl Control, bool Enabled) {
    // A server list waiting for its own change is given back by that change's verdict alone: another
    // request's verdict (an earlier change's late one) or a list pushed meanwhile would let a second
    // change go while the first is outstanding.
    if (Enabled && ServerPages && ServerPages->IsListWaiting(Control))
        return;
    QAction* A = nullptr;
    if (QWidget* W = MainControlWidget(Control, &A))
        W->setEnabled(Enabled);
    if (A)
        A->setEnabled(Enabled);
}

void TMainForm::ChangeStateComponent(TMainControl Control) {
    QAction* A = nullptr;
    if (QWidget* W = MainControlWidget(Control, &A))
        StatusBar->ComponentsStateDictionary.ChangeStateComponent(W->objectName(), W->isEnabled());
}

// Model upkeep (accounts and groups) is in Main_Upkeep.cpp.

// --- Notices ---

void TMainForm::ShowNotice(const QString& Text, int HideDelayMs, bool Modal) {
    Note(QStringLiteral("Notice: ") + Text);
    if (!isVisible())
        return;
    auto* Notice =
        new TSystemMessageForm(this, Text, false, QImage(), HideDelayMs > 0, HideDelayMs, Modal, false);
    if (Modal) {
        delete Notice;
        return;
    }
    // An editor tells of a bad field and then puts the focus on it: once it has, the notice moves
    // off the field and waits for the manager to change it.
    if (HideDelayMs > 0)
        QTimer::singleShot(0, Notice, [this, Notice = QPointer<TSystemMessageForm>(Notice)] {
            if (Notice)
                if (QWidget* Field = FieldInFocus(this))
                    Notice->AnchorToField(Field);
        });
}

void TMainForm::AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) {
    // Never inside the caller: the question runs its own modal loop.
    QTimer::singleShot(0, this, [this, Text, Answer = std::move(Answer)] {
        // On the heap, as every window of the program is made.
        const auto Question = std::make_unique<TSystemMessageForm>(this, Text, CWCtYes, CWCtNO);
        if (Answer)
            Answer(Question->ModalResult() == TSystemMessageForm::mrOk);
    });
}

// --- Automatic copy trading ---

// --- what the dispatchers ask about accounts, answered by the account tabs ---
