// The fills of the account grids: the selection of the accounts the filters and the search let
// through, the background sort, and the rows of the page written into the grid.

#include "main/pages/AccountPages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "grids/AccountGridFill.h"
#include "grids/GridDataSelection.h"
#include "grids/SortThread.h"
#include "main/FilterComboBox.h"
#include "main/Main.h"
#include "main/pages/ReportsPage.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The text of a page combo's item; "All" when the combo has no such item.
QString ComboItemText(const QComboBox* Combo, int Index) {
    return Combo && Index >= 0 && Index < Combo->count() ? Combo->itemText(Index) : cAllGroup;
}

// A search box shows its grey placeholder: what it holds is no keyword.
TSelectionSearch SearchOf(const QWidget& Form, const QString& EditName, const QString& Key) {
    return {Key, TAccountPages::IsSearchPlaceholderShown(Form.findChild<QLineEdit*>(EditName))};
}

// What the selection of the three account grids reads from the window.
TGridSelectionInput AccountSelectionInput(const TAccountPages& Page) {
    TGridSelectionInput In;
    In.Data = Page.MF.Data;
    In.LocalPagination = Page.MF.LocalPagination;
    In.SearchFields = Page.MF.FilterSearchFields;
    In.Registration = Page.MF.FilterRegistration;
    In.RegistrationSearch =
        SearchOf(Page.MF, QStringLiteral("SearchInRegistrationEdt"), Page.RegistrationSearchKey);
    In.RegistrationGroupType =
        ComboItemText(Page.RegistrationGroupTypeCmb, Page.MF.FilterRegistration.GroupTypeIndex);
    In.Online = Page.MF.FilterOnline;
    In.OnlineSearch = SearchOf(Page.MF, QStringLiteral("SearchInOnlineEdt"), Page.OnlineSearchKey);
    In.OnlineGroupType = ComboItemText(Page.OnlineGroupTypeCmb, Page.MF.FilterOnline.GroupTypeIndex);
    In.Trade = Page.MF.FilterTrade;
    In.TradeSearch = SearchOf(Page.MF, QStringLiteral("SearchInTradeEdt"), Page.TradeSearchKey);
    In.TradeGroupType = ComboItemText(Page.TradeGroupTypeCmb, Page.MF.FilterTrade.GroupTypeIndex);
    return In;
}
} // namespace

TAccountPages::TAccountPages(TMainForm& Main) : QObject(&Main), MF(Main) {}

TAccountPages::~TAccountPages() = default;

void TAccountPages::CreateFills() {
    FRegistrationFill = std::make_unique<TAccountGridFill>(RegistrationGrid, sRegistration);
    FOnlineFill = std::make_unique<TAccountGridFill>(OnlineGrid, sOnline);
    FTradeFill = std::make_unique<TAccountGridFill>(TradeGrid, sTrade);
}

TAccountGridFill* TAccountPages::AccountGridFill(TGridType GridType) const {
    switch (GridType) {
    case sRegistration:
        return FRegistrationFill.get();
    case sOnline:
        return FOnlineFill.get();
    case sTrade:
        return FTradeFill.get();
    default:
        return nullptr;
    }
}

void TAccountPages::RefreshAccountGrid(TGridType GridType) {
    // Under server paging the trade grid waits for the positions and orders of its page.
    if (GridType == sTrade && !MF.LocalPagination && !MF.TradePaginationDataReady.IsCanRefresh())
        return;
    // The accounts the page's filters and search let through (under server paging: the loaded
    // page); the sort thread orders them and writes the current page (FillSortedAccountGrid).
    const TGridSelectionInput Input = AccountSelectionInput(*this);
    std::vector<Structure::TTrader*> Traders;
    switch (GridType) {
    case sRegistration:
        Traders = CollectRegistrationTraders(Input);
        break;
    case sOnline:
        Traders = CollectOnlineTraders(Input, GetGroupIDByName(*MF.Data->Groups(), MF.FilterOnline.GroupName, -1));
        break;
    default:
        Traders = CollectTradeTraders(Input);
        break;
    }
    QVector<qint64>& Selection = FSelections[int(GridType)];
    Selection.clear();
    Selection.reserve(qsizetype(Traders.size()));
    for (const Structure::TTrader* T : Traders)
        Selection.append(T->ID());
    MF.SortManager()->AddSort(GridType, Traders);
}

void TAccountPages::FillSortedAccountGrid(TGridType GridType, const QVector<qint64>& IDs) {
    const int Rows = FillAccountGrid(GridType, IDs);
    // An empty grid names no account.
    if (Rows == 0)
        MF.PageContext().SetCurrentTraderID(-1);
    if (TAccountGridFill* Fill = AccountGridFill(GridType)) {
        UpdateStateCheckBoxAccounts(TickableAccounts(GridType, Fill->Grid()->RowKeys()), Fill->Grid());
        SelectCurrentUserInGrid(Fill->Grid(), Fill->Grid()->Row());
    }
    if (GridType == sTrade) {
        // The positions pane follows the account the rebuilt grid has chosen.
        MF.RefreshOrAddQueueGrid(sPositions);
        MF.TradePaginationDataReady.Init();
        if (Rows > 0 && !MF.ReportsPage->ReportTradeDownloadButton->isEnabled() &&
            !MF.ReportsPage->ReportAccountDownloadButton->isEnabled()) {
            MF.ReportsPage->ReportTradeDownloadButton->setEnabled(true);
            MF.ReportsPage->ReportAccountDownloadButton->setEnabled(true);
        }
        MF.AInoutDeposit->setEnabled(Rows > 0);
    }
}

int TAccountPages::FillAccountGrid(TGridType GridType, const QVector<qint64>& IDs) {
    TAccountGridFill* Fill = AccountGridFill(GridType);
    if (!Fill)
        return 0;
    TAccountRowContext& C = Fill->Context;
    C.Data = MF.Data;
    C.SearchFields = MF.FilterSearchFields;
    C.UseOptions = MF.UseOptions;
    switch (GridType) {
    case sRegistration:
        C.SearchText = RegistrationSearchKey.trimmed();
        C.CheckBoxes = &StateCheckBoxRegistrationAccounts;
        break;
    case sOnline:
        C.SearchText = OnlineSearchKey;
        C.CheckBoxes = &StateCheckBoxOnlineAccounts;
        break;
    default:
        C.SearchText = TradeSearchKey;
        C.CheckBoxes = &StateCheckBoxTradeAccounts;
        break;
    }
    return Fill->Fill(IDs);
}

