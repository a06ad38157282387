#include "main/pages/AdminReferencePages.h"

#include "main/Main.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "connections/windows/SystemMessage.h"
#include "grids/AdminGridFill.h"
#include "model/Structure.h"
#include "model/nlHolidaysList.h"
#include "model/nlOptionSettingsList.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <memory>

using namespace Structure;

namespace {

// Any account holds a position or a pending order in the symbol.
bool IsOrderWithSymbolExist(const TData& Data, const QString& SymbolName) {
    const TMainFilter* Accounts = Data.MainFilter();
    bool Found = false;
    for (int I = 0; Accounts && I < Accounts->Count() && !Found; ++I) {
        const TTrader* T = Accounts->GetTrader(I);
        if (!T)
            continue;
        if (T->Positions)
            T->Positions->ForEach(
                [&](const TPosition* P) { Found = Found || P->SymbolName() == SymbolName; });
        if (T->PendingOrders)
            T->PendingOrders->ForEach(
                [&](const TPendingOrder* O) { Found = Found || O->SymbolName() == SymbolName; });
    }
    return Found;
}

} // namespace

TAdminReferencePages::TAdminReferencePages(TMainForm& Main) : QObject(&Main), MF(Main) {
    Ask = [this](const QString& Text) {
        const auto Question =
            std::make_unique<TSystemMessageForm>(&MF, Text, QStringLiteral("OK"), CNMRcansel);
        return Question->ModalResult() == TSystemMessageForm::mrOk;
    };
}

TAdminReferencePages::~TAdminReferencePages() = default;

TStringGrid* TAdminReferencePages::GroupsGrid() const {
    return MF.GridByName(QStringLiteral("BrokerAllGroupGrid"));
}
TStringGrid* TAdminReferencePages::BrokersGrid() const {
    return MF.GridByName(QStringLiteral("BrokersGrid"));
}
TStringGrid* TAdminReferencePages::HolidaysGrid() const {
    return MF.GridByName(QStringLiteral("HolidaysGrd"));
}
TStringGrid* TAdminReferencePages::SymbolGroupsGrid() const {
    return MF.GridByName(QStringLiteral("SymbolGroupsGrd"));
}
TStringGrid* TAdminReferencePages::OptionsSettingsGrid() const {
    return MF.GridByName(QStringLiteral("OptionsSettingsGrd"));
}
TStringGrid* TAdminReferencePages::AdminSymbolsGrid() const {
    return MF.GridByName(QStringLiteral("AdminSymbolsGrid"));
}
TStringGrid* TAdminReferencePages::RestoreAccountsGrid() const {
    return MF.GridByName(QStringLiteral("RestoreAccountsGrid"));
}

QAction* TAdminReferencePages::Action(const char* Name) const {
    return MF.ActionByName(QLatin1String(Name));
}

void TAdminReferencePages::SetActionEnabled(const char* Name, bool Enabled) {
    if (QAction* A = Action(Name))
        A->setEnabled(Enabled);
}

bool TAdminReferencePages::IsArabic() const {
    return CurrLang == QLatin1String("ar");
}

// --- controls ---

void TAdminReferencePages::CreateControls() {
    CreatePopupItems();
    HookGrids();
    CreateRestoreControls();
    HookRestoreGrid();
}

void TAdminReferencePages::CreatePopupItems() {
    // Editing and deleting from the symbols grid, and the editors' items of the holiday and symbol
    // group popups, before their "Auto arrange".
    auto InsertFirst = [this](const char* Popup, QAction* Item) {
        QMenu* Menu = MF.MenuByName(QLatin1String(Popup));
        if (!Menu || !Item)
            return;
        Menu->insertAction(Menu->actions().value(0), Item);
    };
    if (QMenu* Pop = MF.MenuByName(QStringLiteral("AdminSymbolsPop"))) {
        EditSymbolAdminSymbolsMI = new QAction(Pop);
        EditSymbolAdminSymbolsMI->setObjectName(QStringLiteral("EditSymbolAdminSymbolsMI"));
        connect(EditSymbolAdminSymbolsMI, &QAction::triggered, this, [this] {
            if (MF.AEditSymbol)
                MF.AEditSymbol->trigger();
        });
        QAction* Before = Pop->actions().value(0);
        Pop->insertAction(Before, EditSymbolAdminSymbolsMI);
        if (QAction* Delete = Action("ADeleteSymbol"))
            Pop->insertAction(Before, Delete);
        Pop->insertSeparator(Before);
        connect(Pop, &QMenu::aboutToShow, this, [this] { AdminSymbolsPopupPopup(); });
    }
    InsertFirst("HolidayPopup", Action("ModifyHolidayAct"));
    InsertFirst("SymbolGroupsPopup", Action("AModifySymbolGroup"));
    if (QMenu* Pop = MF.MenuByName(QStringLiteral("BrokersAllGroups")))
        connect(Pop, &QMenu::aboutToShow, this, [this] { GroupsPopupPopup(); });
    if (QMenu* Pop = MF.MenuByName(QStringLiteral("HolidayPopup")))
        connect(Pop, &QMenu::aboutToShow, this, [this] { HolidayPopupPopup(); });
    if (QMenu* Pop = MF.MenuByName(QStringLiteral("OptionsSettingsPP")))
        connect(Pop, &QMenu::aboutToShow, this, [this] { OptionsSettingsPopupPopup(); });

    auto OnItem = [this](const char* Name, void (TAdminReferencePages::*Handler)()) {
        for (QAction* Item : MF.findChildren<QAction*>(QLatin1String(Name)))
            connect(Item, &QAction::triggered, this, Handler);
    };
    OnItem("ADeleteSymbol", &TAdminReferencePages::DeleteSymbolExecute);
    OnItem("DeletebrokerBrokersMenuItem", &TAdminReferencePages::DeleteBrokerClick);
    OnItem("DeleteHolidayMI", &TAdminReferencePages::DeleteHolidayClick);
    OnItem("DeleteSymbolGroupMI", &TAdminReferencePages::DeleteSymbolGroupClick);
    OnItem("DeleteOptionSettingsMI", &TAdminReferencePages::DeleteOptionSettingsClick);
}

void TAdminReferencePages::HookGrids() {
    // A right click chooses the row it is over before the popup opens.
    auto ChooseRow = [](TStringGrid* Grid, int ARow) {
        if (Grid && ARow > 0 && ARow < Grid->RowCount())
            Grid->SetRow(ARow);
    };
    if (TStringGrid* G = GroupsGrid()) {
        G->SortSettings.Show = true;
        G->OnRightClickCell = [this, G, ChooseRow](int ARow, int) {
            ChooseRow(G, ARow);
            SelectGroupRow(ARow);
        };
        G->OnRowChanging = [this, G](int, int NewRow) {
            if (NewRow < 1 || G->Cells(0, NewRow).isEmpty())
                return;
            SelectGroupRow(NewRow);
        };
        G->OnClickSort = [this, G](TStringGrid*, int ACol) {
            if (ACol < 0) {
                G->SortSettings.Column = 0;
                G->SortSettings.Direction = sdAscending;
                G->QSort();
                G->SortSettings.Column = -1;
                FSortGroupsIndex = 0;
            } else {
                FSortGroupsIndex = ACol;
            }
            SelectGroupRow(G->Row());
        };
        G->OnDblClickCell = [this](int ARow, int) {
            if (ARow <= 0)
                return;
            SelectGroupRow(ARow);
            if (QAction* Edit = Action("AEditGroup"))
                Edit->trigger();
        };
    }
    if (TStringGrid* G = BrokersGrid()) {
        G->OnRightClickCell = [this, G, ChooseRow](int ARow, int) {
            ChooseRow(G, ARow);
            SelectBrokerRow(ARow);
        };
        G->OnClickCell = [this](int ARow, int) { SelectBrokerRow(ARow); };
        G->OnDblClickCell = [this](int ARow, int) {
            if (ARow <= 0)
                return;
            SelectBrokerRow(ARow);
            if (MF.IsServerConnected() && MF.IsAdminConnect)
                if (QAction* Edit = Action("AEditBroker"))
                    Edit->trigger();
        };
    }
    if (TStringGrid* G = HolidaysGrid()) {
        G->OnRightClickCell = [G, ChooseRow](int ARow, int) { ChooseRow(G, ARow); };
        G->OnDblClickCell = [this](int ARow, int) {
            if (ARow > 0)
                if (QAction* Modify = Action("ModifyHolidayAct"))
                    Modify->trigger();
        };
    }
    if (TStringGrid* G = SymbolGroupsGrid()) {
        G->OnRightClickCell = [G, ChooseRow](int ARow, int) { ChooseRow(G, ARow); };
        G->OnDblClickCell = [this](int ARow, int) {
            if (ARow > 0)
                if (QAction* Modify = Action("AModifySymbolGroup"))
                    Modify->trigger();
        };
    }
    if (TStringGrid* G = OptionsSettingsGrid()) {
        G->SortSettings.Show = true;
        // The option settings editor opens for the row chosen last.
        auto Choose = [this, G](int ARow) { MF.CurrentOptionSettingsID = AdminRowID(G, ARow); };
        G->OnRightClickCell = [G, ChooseRow, Choose](int ARow, int) {
            ChooseRow(G, ARow);
            Choose(ARow);
        };
        G->OnClickCell = [Choose](int ARow, int) { Choose(ARow); };
        G->OnClickSort = [this](TStringGrid*, int ACol) { FSortOptionSettingIndex = std::max(0, ACol); };
        G->OnDblClickCell = [this, Choose](int ARow, int) {
            if (ARow <= 0)
                return;
            Choose(ARow);
            if (QAction* Modify = Action("ModifyOptionSettingsAct"))
                Modify->trigger();
        };
    }
    if (TStringGrid* G = AdminSymbolsGrid())
        G->OnDblClickCell = [this, G](int ARow, int) {
            if (ARow <= 0 || !IsQuoteArchiveAvailable())
                return;
            MF.SymbolsPage->SelectSymbolRow(G, ARow);
            if (MF.AEditSymbol)
                MF.AEditSymbol->trigger();
        };
}

bool TAdminReferencePages::RefreshGrid(TGridType GridType) {
    if (!DrawGrid(GridType))
        return false;
    const std::pair<TGridType, TStringGrid*> Grids[] = {{sGroups, GroupsGrid()},
                                                        {sBrokers, BrokersGrid()},
                                                        {sSymbolGroups, SymbolGroupsGrid()},
                                                        {sHolidays, HolidaysGrid()},
                                                        {sOptionsSettings, OptionsSettingsGrid()},
                                                        {sRestoreAccounts, RestoreAccountsGrid()}};
    for (const auto& [Type, Grid] : Grids)
        if (Type == GridType && Grid)
            AutoSizeGridColumns(Grid, GridType);
    return true;
}

void TAdminReferencePages::SortByOptionSettingColumn(TStringGrid* G) {
    const TGridSortDirection Direction = G->SortSettings.Direction;
    G->SortSettings.Column = 0;
    G->SortSettings.Direction = sdAscending;
    G->QSort();
    // A column the other grid has not: the first column's order stays.
    if (FSortOptionSettingIndex > 0 && FSortOptionSettingIndex < G->AllColCount()) {
        G->SortSettings.Column = FSortOptionSettingIndex;
        G->SortSettings.Direction = Direction;
        G->QSort();
    }
}

bool TAdminReferencePages::DrawGrid(TGridType GridType) {
    TData* Data = MF.Data;
    switch (GridType) {
    case sGroups:
        if (TStringGrid* G = GroupsGrid(); G && Data && Data->Groups())
            FillBrokerAllGroupGrid(G, *Data->Groups(), Data->ServerMainSettingsInfo.TradeInMoney);
        return true;
    case sBrokers:
        if (TStringGrid* G = BrokersGrid(); G && Data && Data->Brokers())
            FillBrokersGrid(G, *Data->Brokers());
        return true;
    case sSymbolGroups:
        if (TStringGrid* G = SymbolGroupsGrid())
            DrawSymbolGroupsGrid(G, nlSymbolGroups::SymbolGroups().get());
        return true;
    case sHolidays:
        if (TStringGrid* G = HolidaysGrid())
            DrawHolidaysGrid(G, nlHolidaysList::HolidaysDictionary().get(),
                             nlSymbolGroups::SymbolGroups().get());
        return true;
    case sOptionsSettings:
        if (TStringGrid* G = OptionsSettingsGrid()) {
            DrawOptionsSettingsGrid(G, nlOptionSettingsList::OptionsSettingsList().get());
            SortByOptionSettingColumn(G);
        }
        return true;
    case sRestoreAccounts:
        if (TStringGrid* G = RestoreAccountsGrid()) {
            if (RestoreAccountsBtn)
                RestoreAccountsBtn->setEnabled(false);
            TRestoreAccountsContext Context;
            Context.Traders = &MF.ArchivedTraders;
            Context.CheckBoxes = &MF.StateCheckBoxRestoreAccounts;
            Context.Filter = MF.FilterRestoreAccounts;
            Context.SearchText = RestoreSearchText();
            Context.ServerTradeInMoney = Data && Data->ServerMainSettingsInfo.TradeInMoney;
            DrawRestoreAccountsGrid(G, Context);
            UpdateRestoreAccountsButton();
        }
        return true;
    default:
        return false;
    }
}

// --- selection ---

void TAdminReferencePages::SelectGroupRow(int Row) {
    TStringGrid* G = GroupsGrid();
    if (!G || Row < 1 || Row >= G->RowCount())
        return;
    const TGroups* Groups = MF.Data ? MF.Data->Groups() : nullptr;
    if (!Groups)
        return;
    // Past the groups: the last group's row.
    if (Row > Groups->Count()) {
        G->SetRow(Groups->Count() + 1 < G->RowCount() ? Groups->Count() + 1 : G->RowCount() - 1);
        return;
    }
    bool Ok = false;
    const int ID = G->Cells(0, Row).toInt(&Ok);
    if (Ok && Groups->GetByID(ID))
        MF.FCurrentGroupID = ID;
}

void TAdminReferencePages::SelectBrokerRow(int Row) {
    TStringGrid* G = BrokersGrid();
    const TBrokers* Brokers = MF.Data ? MF.Data->Brokers() : nullptr;
    if (!G || !Brokers || Row < 1 || Row >= G->RowCount())
        return;
    bool Ok = false;
    const int Number = G->Cells(GetColumnIndexByCaption(G, cWCTOperationNumberOperation), Row).toInt(&Ok);
    // Row r shows entry r - 1 as drawn; its number says which one it is once the rows moved.
    if (Ok && Brokers->GetByID(Number))
        MF.CurrentBrokerID = Number;
    else if (const TBroker* B = Brokers->GetPattern(Row - 1))
        MF.CurrentBrokerID = B->BrokerId;
}

bool TAdminReferencePages::IsQuoteArchiveAvailable() const {
    return MF.Data && MF.Data->ServerMonitorInfo.QuoteArchiveState.compare(QLatin1String("True"),
                                                                           Qt::CaseInsensitive) == 0;
}

// --- popups ---

void TAdminReferencePages::GroupsPopupPopup() {
    if (TStringGrid* G = GroupsGrid(); G && G->Row() > 0)
        SelectGroupRow(G->Row());
}

void TAdminReferencePages::HolidayPopupPopup() {
    const bool Has = AdminRowID(HolidaysGrid(), HolidaysGrid() ? HolidaysGrid()->Row() : -1) > 0;
    SetActionEnabled("ModifyHolidayAct", Has);
    SetActionEnabled("DeleteHolidayMI", Has);
}

void TAdminReferencePages::OptionsSettingsPopupPopup() {
    TStringGrid* G = OptionsSettingsGrid();
    const qint64 ID = AdminRowID(G, G ? G->Row() : -1);
    if (ID > 0)
        MF.CurrentOptionSettingsID = ID;
    SetActionEnabled("ModifyOptionSettingsAct", ID > 0);
    SetActionEnabled("DeleteOptionSettingsMI", ID > 0);
}

void TAdminReferencePages::AdminSymbolsPopupPopup() {
    if (EditSymbolAdminSymbolsMI) {
        if (MF.AEditSymbol)
            EditSymbolAdminSymbolsMI->setText(MF.AEditSymbol->text());
        EditSymbolAdminSymbolsMI->setEnabled(IsQuoteArchiveAvailable());
    }
}

// --- deletions ---

void TAdminReferencePages::DeleteSymbolExecute() {
    const QString Name = MF.SelectedSymbol();
    TServerRequests* Link = MF.Server();
    if (Name.isEmpty() || !Link || !MF.IsServerConnected() || !MF.Data)
        return;
    if (IsOrderWithSymbolExist(*MF.Data, Name)) {
        MF.ShowNotice(IsArabic() ? QStringLiteral("#") + Name + QLatin1Char(' ') + cSMImpossibleDeleteSymbol
                                 : cSMImpossibleDeleteSymbol + QStringLiteral(" #") + Name,
                      3000, true);
        return;
    }
    QString Extra;
    if (const auto Options = nlOptionSettingsList::OptionsSettingsList();
        MF.UseOptions && Options && Options->IsContains(Name))
        Extra = QStringLiteral("\r") + cSMDeleteSymbol2;
    const QString Question = IsArabic()
                                 ? Extra + QLatin1Char('?') + Name + QLatin1Char(' ') + cSMDeleteSymbol
                                 : cSMDeleteSymbol + QLatin1Char(' ') + Name + QLatin1Char('?') + Extra;
    if (!Ask(Question))
        return;
    if (!(Link = MF.Server()))
        return;
    Link->Broker_DeleteSymbol(Name, MF.AnswerHandler(), mptMiddle, 1);
    for (QAction* A : {Action("ADeleteSymbol"), MF.AEditSymbol, MF.AChangeSymbol})
        if (A)
            A->setEnabled(false);
}

void TAdminReferencePages::DeleteBrokerClick() {
    const TBrokers* Brokers = MF.Data ? MF.Data->Brokers() : nullptr;
    const TBroker* B = Brokers ? Brokers->GetByID(MF.CurrentBrokerID) : nullptr;
    if (!B)
        return;
    const int BrokerID = B->BrokerId;
    if (!Ask(cSMDelBroker + QLatin1Char('?')))
        return;
    if (TServerRequests* Link = MF.Server(); Link && BrokerID >= 0) {
        Link->Broker_DeleteBroker(BrokerID, MF.AnswerHandler(), mptMiddle, 1);
        SetActionEnabled("DeletebrokerBrokersMenuItem", false);
    }
}

void TAdminReferencePages::DeleteHolidayClick() {
    TStringGrid* G = HolidaysGrid();
    const qint64 ID = AdminRowID(G, G ? G->Row() : -1);
    const auto Table = nlHolidaysList::HolidaysDictionary();
    if (ID <= 0 || !Table)
        return;
    QString Name;
    {
        // Only the lookup under the table's lock, never the question.
        Table->Lock();
        const std::shared_ptr<THoliday> Holiday = Table->TryGetValue(std::int32_t(ID));
        if (Holiday)
            Name = Holiday->Name();
        Table->UnLock();
        if (!Holiday)
            return;
    }
    const QString Question = IsArabic() ? QLatin1Char('?') + Name + QStringLiteral("# ") + cHGDeleteHoliday
                                        : cHGDeleteHoliday + QStringLiteral(" #") + Name + QLatin1Char('?');
    if (!Ask(Question))
        return;
    if (TServerRequests* Link = MF.Server()) {
        Link->Broker_DeleteHoliday(int(ID), MF.AnswerHandler(), mptMiddle, 1);
        SetActionEnabled("DeleteHolidayMI", false);
        SetActionEnabled("ModifyHolidayAct", false);
    }
}

void TAdminReferencePages::DeleteSymbolGroupClick() {
    TStringGrid* G = SymbolGroupsGrid();
    const qint64 ID = AdminRowID(G, G ? G->Row() : -1);
    if (ID <= 0)
        return;
    if (!Ask(cSMDeleteSymbolGroup + QLatin1Char('?')))
        return;
    auto Refuse = [this](const QString& Text) {
        MF.ShowNotice(Text, 5000, false);
        SetActionEnabled("DeleteSymbolGroupMI", true);
        SetActionEnabled("AModifySymbolGroup", true);
    };
    TServerRequests* Link = MF.Server();
    if (!Link || !MF.IsServerConnected()) {
        Refuse(cCUTnoConnectToServer);
        return;
    }
    if (const auto Symbols = nlSymbolsList::SymbolsList();
        Symbols && Symbols->SymbolGroupIsUse(std::int32_t(ID))) {
        Refuse(cMFSymbolGroupIsUsed);
        return;
    }
    Link->Broker_DeleteSymbolGroup(int(ID), MF.AnswerHandler(), mptMiddle, 1);
}

void TAdminReferencePages::DeleteOptionSettingsClick() {
    TStringGrid* G = OptionsSettingsGrid();
    const qint64 ID = AdminRowID(G, G ? G->Row() : -1);
    const auto List = nlOptionSettingsList::OptionsSettingsList();
    if (ID <= 0 || !List || !List->IsContains(ID))
        return;
    const QString Name = List->ByID(ID).Name;
    const QString Question = IsArabic()
                                 ? QLatin1Char('?') + Name + QStringLiteral("# ") + cOSGDeleteOptionSettings
                                 : cOSGDeleteOptionSettings + QStringLiteral(" #") + Name + QLatin1Char('?');
    if (!Ask(Question))
        return;
    if (TServerRequests* Link = MF.Server()) {
        Link->Manager_DeleteOptionSettings(ID, MF.AnswerHandler(), mptMiddle, 1);
        SetActionEnabled("DeleteOptionSettingsMI", false);
        SetActionEnabled("ModifyOptionSettingsAct", false);
    }
}
