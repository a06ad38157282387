// The fills of the account grids: the selection of the accounts the filters and the search let
// through, the background sort, and the rows of the page written into the grid.

#include "main/pages/AccountPages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "grids/AccountGridFill.h"
#include "grids/GridDataSelection.h"
#include "grids/SortThread.h"
#include "main/parts/FilterComboBox.h"
#include "main/pages/PageContext.h"
#include "main/pages/PageWidgets.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The text of a page combo's item; "All" when the combo has no such item.
QString ComboItemText(const QComboBox* Combo, int Index) {
    return Combo && Index >= 0 && Index < Combo->count() ? Combo->itemText(Index) : cAllGroup;
}

// A search box shows its grey placeholder: what it holds is no keyword.
TSelectionSearch SearchOf(const QLineEdit* Edit, const QString& Key) {
    return {Key, TAccountPages::IsSearchPlaceholderShown(Edit)};
}

} // namespace

TAccountPages::TAccountPages(TPageContext& Context, TRecords Records, TShell Shell, QObject* Parent)
    : QObject(Parent), FilterRegistration(Records.FilterRegistration), FilterOnline(Records.FilterOnline),
      FilterTrade(Records.FilterTrade), FilterSearchFields(Records.FilterSearchFields),
      FilterReportAccount(Records.FilterReportAccount), FContext(Context), FShell(std::move(Shell)) {}

TAccountPages::~TAccountPages() = default;

// What the selection of the three account grids reads from the page.
TGridSelectionInput TAccountPages::SelectionInput() const {
    TGridSelectionInput In;
    In.Data = FContext.Data();
    In.LocalPagination = FContext.LocalPagination();
    In.SearchFields = FilterSearchFields;
    In.Registration = FilterRegistration;
    In.RegistrationSearch = SearchOf(FSearches[0].Edit, RegistrationSearchKey);
    In.RegistrationGroupType = ComboItemText(RegistrationGroupTypeCmb, FilterRegistration.GroupTypeIndex);
    In.Online = FilterOnline;
    In.OnlineSearch = SearchOf(FSearches[1].Edit, OnlineSearchKey);
    In.OnlineGroupType = ComboItemText(OnlineGroupTypeCmb, FilterOnline.GroupTypeIndex);
    In.Trade = FilterTrade;
    In.TradeSearch = SearchOf(FSearches[2].Edit, TradeSearchKey);
    In.TradeGroupType = ComboItemText(TradeGroupTypeCmb, FilterTrade.GroupTypeIndex);
    return In;
}

void TAccountPages::CreateControls(const THolders& Holders) {
    FHolders = Holders;
    const char* const Names[] = {"Registration", "Online", "Trade"};
    TStringGrid** Grids[] = {&RegistrationGrid, &OnlineGrid, &TradeGrid};
    QPushButton** Buttons[] = {&RegistrationDowloadBtn, &OnlineDowloadBtn, &TradeDowloadBtn};
    QString* Keys[] = {&RegistrationSearchKey, &OnlineSearchKey, &TradeSearchKey};
    const TGridType Types[] = {sRegistration, sOnline, sTrade};
    for (int Tab = 0; Tab < 3; ++Tab) {
        const QString Name = QLatin1String(Names[Tab]);
        // The trade grid's holder is the splitter over the positions pane: the grid is its first part.
        QWidget* Holder = Holders.GridHolders[Tab];
        *Grids[Tab] = PageWidgets::NamedGrid(Name + QStringLiteral("Grid"), Holder);
        if (auto* Column = qobject_cast<QBoxLayout*>(Holder->layout()))
            Column->addWidget(*Grids[Tab], 1);
        QWidget* Tools = Holders.ToolStrips[Tab];
        CreateSearchControls(Tab, Name, Keys[Tab], Types[Tab], Tools);
        auto* Load = new QPushButton(Tools);
        Load->setObjectName(Name + QStringLiteral("DowloadBtn"));
        Load->setMinimumWidth(75);
        Load->setCursor(Qt::PointingHandCursor);
        *Buttons[Tab] = Load;
        auto* Row = static_cast<QHBoxLayout*>(Tools->layout());
        Row->addWidget(Load);
        Row->addStretch(1);
    }
}

void TAccountPages::Link(const TLinks& Links) {
    FLinks = Links;
}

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
    if (GridType == sTrade && !FContext.LocalPagination() &&
        !FContext.Session().TradePaginationDataReady.IsCanRefresh())
        return;
    // The accounts the page's filters and search let through (under server paging: the loaded
    // page); the sort thread orders them and writes the current page (FillSortedAccountGrid).
    const TGridSelectionInput Input = SelectionInput();
    std::vector<Structure::TTrader*> Collected;
    const std::vector<Structure::TTrader*>* Traders = &Collected;
    const std::vector<int>* IDs = nullptr;
    switch (GridType) {
    case sRegistration:
        Collected = CollectRegistrationTraders(Input);
        break;
    case sOnline:
        Collected = CollectOnlineTraders(
            Input, GetGroupIDByName(*FContext.Data()->Groups(), FilterOnline.GroupName, -1));
        break;
    default:
        if (!FTradeSelection)
            FTradeSelection = std::make_unique<TTradeSelection>();
        FTradeSelection->Collect(Input);
        Traders = &FTradeSelection->Traders();
        IDs = &FTradeSelection->IDs();
        break;
    }
    FShell.SortManager()->AddSort(GridType, *Traders, IDs);
}

void TAccountPages::FillSortedAccountGrid(TGridType GridType, const QVector<qint64>& IDs) {
    const int Rows = FillAccountGrid(GridType, IDs);
    // An empty grid names no account.
    if (Rows == 0)
        FContext.SetCurrentTraderID(-1);
    if (TAccountGridFill* Fill = AccountGridFill(GridType)) {
        UpdateStateCheckBoxAccounts(Fill->Grid()->RowKeys(), Fill->Grid());
        SelectCurrentUserInGrid(Fill->Grid(), Fill->Grid()->Row());
    }
    if (GridType == sTrade) {
        // The positions pane follows the account the rebuilt grid has chosen.
        FContext.RefreshOrAddQueueGrid(sPositions);
        FContext.Session().TradePaginationDataReady.Init();
        if (Rows > 0)
            FShell.ReportDownloadsEnabled(true);
        if (FLinks.AInoutDeposit)
            FLinks.AInoutDeposit->setEnabled(Rows > 0);
    }
}

int TAccountPages::FillAccountGrid(TGridType GridType, const QVector<qint64>& IDs) {
    TAccountGridFill* Fill = AccountGridFill(GridType);
    if (!Fill)
        return 0;
    TAccountRowContext& C = Fill->Context;
    C.Data = FContext.Data();
    C.SearchFields = FilterSearchFields;
    C.UseOptions = FContext.UseOptions();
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
