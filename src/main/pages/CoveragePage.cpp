// The coverage pages' controls: their filter combos and Request buttons, what choosing a filter
// does under local and server paging, the page buttons, and the head clicks of the three grids.

#include "main/pages/CoveragePage.h"

#include "main/parts/FilterComboBox.h"
#include "main/parts/MainCaptionTable.h"
#include "main/pages/FilterBlock.h"
#include "main/pages/PageContext.h"
#include "main/pages/PageWidgets.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "admin/PeriodDate.h"
#include "grids/AccountGridFill.h"
#include "grids/CoverageGridFill.h"
#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Looks the label's name up in the shared caption table with an exact, case-sensitive compare. It
// returns a reference, so a name the table lacks yields the static empty string below instead of a
// temporary that would be gone on return.
const QString& CoverageLabelCaption(const char* Name) {
    for (const TControlCaption& Entry : ControlCaptionTable())
        if (qstrcmp(Entry.Name, Name) == 0)
            return *Entry.Caption;
    static const QString None;
    return None;
}

constexpr int cListWidth = 120;
// One row of label-combo pairs, or two when a page has many.
constexpr int cOneRowHeight = 40, cTwoRowHeight = 68;

// One label and combo pair of a filter strip. Combo is a pointer to member, so a single loop in
// CreateFilterControls can build the combos of all four pages and store each one in its own field
// of the page.
struct TCoverageSlot {
    const char* Label;
    TFilterComboBox* TCoveragePage::*Combo;
    const char* ComboName;
    int Width;
};

// The order here is the order of the pairs in the block. The number of entries is repeated by hand
// in the Strips table of CreateFilterControls (6 for this one). An entry added here without
// raising that number is not built, and its field gets no combo.
const TCoverageSlot cCoverageAccountSlots[] = {
    {"HedgeGroupLbl", &TCoveragePage::CoverageGroupsCmb, "CoverageGroupsCmb", cFilterGroupWidth},
    {"CoverageGroupTypeLbl", &TCoveragePage::CoverageGroupTypeCmb, "CoverageGroupTypeCmb", cFilterShortWidth},
    {"CoverageBalanceLbl", &TCoveragePage::CoverageDepositCmb, "CoverageDepositCmb", cFilterAmountWidth},
    {"CoverageCoveredLbl", &TCoveragePage::CoverageCoveredCmb, "CoverageCoveredCmb", cFilterShortWidth},
    {"MoneyOutedLbl", &TCoveragePage::CoverageMoneyOutedCmb, "CoverageMoneyOutedCmb", cFilterShortWidth},
    {"ProfitableLbl", &TCoveragePage::CoverageProfitableCmb, "CoverageProfitableCmb", cFilterShortWidth}};
const TCoverageSlot cSymbolSlots[] = {
    {"GroupLbl", &TCoveragePage::HedgeSymbolsGroupCmbx, "HedgeSymbolsGroupCmbx", cFilterGroupWidth}};
const TCoverageSlot cHedgePositionSlots[] = {{"CoverageHedgePositionsGroupLbl",
                                      &TCoveragePage::CoverageHedgePositionsGroupCmbx,
                                      "CoverageHedgePositionsGroupCmbx", cFilterGroupWidth}};
// Five entries, a number that Strips repeats. The period combo is the odd one: its choice goes
// through a handler of its own in WireFilterCombos, because it yields a date range and not a
// single value.
const TCoverageSlot cPositionSlots[] = {{"CoveragePositionsGroupLbl", &TCoveragePage::CoveragePositionsGroupCmbx,
                                 "CoveragePositionsGroupCmbx", cFilterGroupWidth},
                                {"CoveragePositionsGroupTypeLbl",
                                 &TCoveragePage::CoveragePositionsGroupTypeCmb,
                                 "CoveragePositionsGroupTypeCmb", cFilterShortWidth},
                                {"CoveragePositionsSymbolLbl", &TCoveragePage::CoveragePositionsSymbolCmbx,
                                 "CoveragePositionsSymbolCmbx", cListWidth},
                                {"CoveragePositionsTypeLbl", &TCoveragePage::CoveragePositionsTypeCmbx,
                                 "CoveragePositionsTypeCmbx", cListWidth},
                                {"CoveragePositionsDataLbl", &TCoveragePage::CoveragePositionsDataCmb,
                                 "CoveragePositionsDataCmb", cFilterPeriodWidth}};

QPushButton* RequestButton(const QString& Name, QWidget* Parent) {
    auto* B = new QPushButton(Parent);
    B->setObjectName(Name);
    B->setMinimumWidth(75);
    B->setCursor(Qt::PointingHandCursor);
    B->setText(cBTNRequest);
    return B;
}

} // namespace

// Only takes over the links and sets the profit units. No widget exists until CreateControls has
// run, and Create must follow that call, because the fill objects it makes are given the finished
// grids.
TCoveragePage::TCoveragePage(TPageContext& Context, TRecords Records, THooks Hooks, QObject* Parent)
    : QObject(Parent), FilterHedge(Records.FilterHedge), FilterHedgeSymbols(Records.FilterHedgeSymbols),
      FilterCoverageHedgePositions(Records.FilterCoverageHedgePositions),
      FilterCoveragePositions(Records.FilterCoveragePositions), Ctx(Context), FRecords(Records),
      FHooks(std::move(Hooks)) {
    // Every coverage grid shows money until the profile says otherwise.
    for (TProfit* Pair : {&FRecords.ProfitHedge, &FRecords.ProfitHedgeAssets,
                          &FRecords.ProfitCoveragePositions, &FRecords.ProfitPositions})
        *Pair = {true, false};
}

TCoveragePage::~TCoveragePage() = default;

// A server time of zero or less counts as not known yet. The local clock then stands in, so the
// period filters can work out their dates before the server has reported its time.
TDateTime TCoveragePage::ServerNow() const {
    return Ctx.ServerTime() > 0 ? Ctx.ServerTime() : NowAsDateTime();
}

// The order matters: the builders read FHolders, and WireFilterCombos sets handlers on combos that
// CreateFilterControls has just stored in the fields.
void TCoveragePage::CreateControls(const THolders& Holders) {
    FHolders = Holders;
    CreateGrids();
    CreateFilterControls();
    WireFilterCombos();
}

void TCoveragePage::CreateGrids() {
    using PageWidgets::NamedGrid;
    // Adds a named grid to the layout the sub-page already has. The holder must therefore arrive
    // with its Page set and a layout installed on it.
    auto Place = [this](int SubPage, const QString& Name) {
        QWidget* Page = FHolders.SubPages[std::size_t(SubPage)].Page;
        TStringGrid* Grid = NamedGrid(Name, Page);
        Page->layout()->addWidget(Grid);
        return Grid;
    };
    FHedgeSymbolsGrid = Place(cpSymbols, QStringLiteral("HedgeSymbolsGrid"));
    FCoverageHedgePositionsGrd = Place(cpHedgePositions, QStringLiteral("CoverageHedgePositionsGrd"));
    FCoveragePositionsGrd = Place(cpPositions, QStringLiteral("CoveragePositionsGrd"));

    // The coverage accounts page shows the chosen account's coverage positions under its grid, in
    // a pane that folds to a bar as the trade tab's positions do.
    QWidget* Page = FHolders.SubPages[cpAccounts].Page;
    // The cast is unchecked, so the accounts page must be given a box layout. The stretch argument
    // of addWidget further down needs that type.
    auto* L = static_cast<QBoxLayout*>(Page->layout());
    FHedgeSplitter = new QSplitter(Qt::Vertical, Page);
    FHedgeSplitter->setObjectName(QStringLiteral("HedgeSplitter"));
    // Dragging the handle cannot squeeze either pane to nothing. The lower pane goes away only
    // through its bar, which keeps the two fold buttons in step with what is shown.
    FHedgeSplitter->setChildrenCollapsible(false);
    FCoverageGrd = NamedGrid(QStringLiteral("CoverageGrd"), FHedgeSplitter);
    FHedgeSplitter->addWidget(FCoverageGrd);
    FHedgeAssetsPanel = PageWidgets::NamedWidget(QStringLiteral("HedgeAssetsPanel"), FHedgeSplitter);
    auto* P = new QVBoxLayout(FHedgeAssetsPanel);
    P->setContentsMargins(0, 0, 0, 0);
    P->setSpacing(0);
    const QString Look = QStringLiteral("text-align:left;padding:4px 8px;background:#E4E8EE;");
    FHideHedgeAssetsPanel = new QPushButton(FHedgeAssetsPanel);
    FHideHedgeAssetsPanel->setObjectName(QStringLiteral("HideHedgeAssetsPanel"));
    FHideHedgeAssetsPanel->setFlat(true);
    FHideHedgeAssetsPanel->setStyleSheet(Look);
    connect(FHideHedgeAssetsPanel, &QPushButton::clicked, this, [this] { HideHedgeAssetsButtonClick(); });
    P->addWidget(FHideHedgeAssetsPanel);
    FHedgeAssetsGrid = NamedGrid(QStringLiteral("HedgeAssetsGrid"), FHedgeAssetsPanel);
    P->addWidget(FHedgeAssetsGrid, 1);
    FHedgeSplitter->addWidget(FHedgeAssetsPanel);
    // The accounts grid has the larger stretch, 3 against 2, so it is favoured when the height is
    // shared out.
    FHedgeSplitter->setStretchFactor(0, 3);
    FHedgeSplitter->setStretchFactor(1, 2);
    L->addWidget(FHedgeSplitter, 1);
    // This bar belongs to the page and not to the splitter panel, so it can stay on screen when
    // the panel is hidden. It starts hidden because the pane starts open: one of the two bars
    // shows at a time.
    FUnhideHedgeAssetsPanel = new QPushButton(Page);
    FUnhideHedgeAssetsPanel->setObjectName(QStringLiteral("UnhideHedgeAssetsPanel"));
    FUnhideHedgeAssetsPanel->setFlat(true);
    FUnhideHedgeAssetsPanel->setStyleSheet(Look);
    connect(FUnhideHedgeAssetsPanel, &QPushButton::clicked, this, [this] { UnHideHedgeAssetsButtonClick(); });
    FUnhideHedgeAssetsPanel->hide();
    L->addWidget(FUnhideHedgeAssetsPanel);
    connect(FHedgeSplitter, &QSplitter::splitterMoved, this, [this] { HedgeSplitterMoved(); });
}

// Needs the grids of CreateControls. Both positions grids use the same fill class, and the grid
// type passed to it tells them apart.
void TCoveragePage::Create(const TLinks& Links) {
    FLinks = Links;
    FCoverageFill = std::make_unique<TCoverageGridFill>(FCoverageGrd);
    FPositionsFill = std::make_unique<TCoveragePositionsGridFill>(FCoveragePositionsGrd, sCoveragePositions);
    FHedgePositionsFill =
        std::make_unique<TCoveragePositionsGridFill>(FCoverageHedgePositionsGrd, sCoverageHedgePositions);
    FTotals = std::make_unique<TCoveragePositionsTotals>();
    HookGrids();
    CreateMenuItems();
}

// Builds the filter strips of the four sub-pages from one table: for each row it makes the block
// of combos, stores them in their fields, and puts the Request button beside them where the page
// has one.
void TCoveragePage::CreateFilterControls() {
    struct TStrip {
        int Page;
        const char* Block;
        const TCoverageSlot* Slots;
        int Count;
        int Columns;
        QPushButton* TCoveragePage::*Button;
        const char* ButtonName;
    };
    // The symbols page has no Request button, hence its two null entries: its choices are applied
    // locally under either paging, as the handler in WireFilterCombos shows. The counts must match
    // the lengths of the slot tables.
    const TStrip Strips[] = {
        {cpAccounts, "CoverageFiltersPnl", cCoverageAccountSlots, 6, 3, &TCoveragePage::CoverageAccountsDowloadBtn,
         "CoverageAccountsDowloadBtn"},
        {cpSymbols, "HedgeSymbolsFiltersPnl", cSymbolSlots, 1, 1, nullptr, nullptr},
        {cpHedgePositions, "CoverageHedgePositionsFiltersPnl", cHedgePositionSlots, 1, 1,
         &TCoveragePage::CoverageHedgePositionsDownloadBtn, "CoverageHedgePositionsDownloadBtn"},
        {cpPositions, "CoveragePositionsFiltersPnl", cPositionSlots, 5, 3,
         &TCoveragePage::CoveragePositionsDownloadBtn, "CoveragePositionsDownloadBtn"},
    };
    for (const TStrip& S : Strips) {
        QWidget* Tools = FHolders.SubPages[std::size_t(S.Page)].ToolPanel;
        // The tool panel must already have a horizontal layout. With another kind the cast gives
        // null, and the inserts below rely on it.
        auto* Row = qobject_cast<QHBoxLayout*>(Tools->layout());
        QVector<TFilterPair> Pairs;
        for (int I = 0; I < S.Count; ++I)
            Pairs.append(
                {S.Slots[I].Label, CoverageLabelCaption(S.Slots[I].Label), S.Slots[I].ComboName, S.Slots[I].Width});
        QVector<TFilterComboBox*> Combos;
        QWidget* Block = CreateFilterBlock(Tools, S.Block, Pairs, S.Columns, 0, Combos);
        for (int I = 0; I < S.Count; ++I)
            this->*S.Slots[I].Combo = Combos[I];
        // Inserting at 0, and the button at 1, puts the filters ahead of whatever the holder has
        // already placed in the row.
        Row->insertWidget(0, Block);
        if (S.Button) {
            this->*S.Button = RequestButton(QLatin1String(S.ButtonName), Tools);
            Row->insertWidget(1, this->*S.Button);
            // Under local paging everything is loaded: the button shows only under server paging.
            (this->*S.Button)->setVisible(!Ctx.LocalPagination());
            // The three Request buttons share one hook, and it is not told which of them was
            // pressed.
            connect(this->*S.Button, &QPushButton::clicked, this, [this] { FHooks.DowloadBtnClick(); });
        }
        // A stretch is added only when the row does not already end in a spacer, so the filters
        // stay together at the left. The symbols page is left as its holder made it.
        if (Row->count() > 0 && !Row->itemAt(Row->count() - 1)->spacerItem() && S.Page != cpSymbols)
            Row->addStretch(1);
    }
}

void TCoveragePage::WireFilterCombos() {
    // Opening a list holds the rebuilds and refills it; closing it lets them run again.
    auto Wire = [this](TFilterComboBox* Combo, std::function<void()> Refill) {
        // A combo with a fixed list passes a null Refill and only holds the rebuilds. Enter and
        // Exit form a pair: an opening that never reached OnCloseUp would leave the rebuilds held.
        Combo->OnDropDown = [this, Refill = std::move(Refill)] {
            if (Refill)
                Refill();
            FHooks.EnterStopRefreshGrid();
        };
        Combo->OnCloseUp = [this] { FHooks.ExitStopRefreshGrid(); };
    };
    // Makes the refill for one group combo. The selected group's name is an argument, so it is
    // read from the old list before FillGroupsCombo runs and can be chosen again in the new one.
    auto Groups = [this](TFilterComboBox* Combo) {
        return [this, Combo] {
            FillGroupsCombo(Combo, *Ctx.Data(), true, GetSelectedGroupName(Combo, *Ctx.Data()->Groups()),
                            false, nullptr);
        };
    };
    Wire(CoverageGroupsCmb, Groups(CoverageGroupsCmb));
    Wire(CoverageGroupTypeCmb, [this] { RefillDemoLiveCombo(CoverageGroupTypeCmb); });
    // Refilling replaces the items, so the index is saved first. An index of -1, meaning nothing
    // chosen, becomes 0, the first entry.
    Wire(CoverageDepositCmb, [this] {
        const int Index = CoverageDepositCmb->currentIndex();
        FillAmountFilterCombo(CoverageDepositCmb);
        CoverageDepositCmb->setCurrentIndex(std::max(0, Index));
    });
    for (TFilterComboBox* Combo : {CoverageCoveredCmb, CoverageMoneyOutedCmb, CoverageProfitableCmb})
        Wire(Combo, nullptr);
    Wire(HedgeSymbolsGroupCmbx, Groups(HedgeSymbolsGroupCmbx));
    Wire(CoverageHedgePositionsGroupCmbx, Groups(CoverageHedgePositionsGroupCmbx));
    Wire(CoveragePositionsGroupCmbx, Groups(CoveragePositionsGroupCmbx));
    Wire(CoveragePositionsGroupTypeCmb, [this] { RefillDemoLiveCombo(CoveragePositionsGroupTypeCmb); });
    // The choice is kept by name and not by index, since the symbol list can have changed since it
    // was last filled. The entry for all symbols is passed on as an empty name.
    Wire(CoveragePositionsSymbolCmbx, [this] {
        const QString Chosen = CoveragePositionsSymbolCmbx->currentText();
        FillSymbolFilterCombo(CoveragePositionsSymbolCmbx, *Ctx.Data());
        SelectSymbolFilter(CoveragePositionsSymbolCmbx, *Ctx.Data(),
                           Chosen == cAllGroup ? QString() : Chosen);
    });
    Wire(CoveragePositionsTypeCmbx, [this] {
        FillOrderTypeFilterComboAt(CoveragePositionsTypeCmbx, *Ctx.Data(),
                                   std::max(0, CoveragePositionsTypeCmbx->currentIndex()));
    });
    Wire(CoveragePositionsDataCmb, nullptr);

    // A choice: under local paging the grids are rebuilt from the model; under server paging the
    // value goes to the server pager, which the Request button sends.
    struct TChoice {
        TFilterComboBox* Combo;
        TGridType GridType;
        TFiltrType Filter;
        int LocalCode;     // RefreshOnMessage code; 0: the grid types queued
        bool KeepsAccount; // the account of the current row stays the current one
    };
    // One row per combo, saying which grid and which server filter it drives. The combo pointers
    // are copied here, so the controls must exist by now. Rows with KeepsAccount and the code 49
    // are those that narrow the accounts grid by an account's own values.
    const TChoice Choices[] = {
        {CoverageGroupsCmb, sCoverage, ftGroupName, 0, false},
        {CoverageGroupTypeCmb, sCoverage, ftIsDemo, 0, false},
        {CoverageDepositCmb, sCoverage, ftEquity, 49, true},
        {CoverageCoveredCmb, sCoverage, ftCoverageCovered, 49, true},
        {CoverageMoneyOutedCmb, sCoverage, ftMoneyBack, 49, true},
        {CoverageProfitableCmb, sCoverage, ftProfitable, 49, true},
        {HedgeSymbolsGroupCmbx, sHedgeSymbols, ftGroupName, 53, false},
        {CoverageHedgePositionsGroupCmbx, sCoverageHedgePositions, ftGroupName, 1097, false},
        {CoveragePositionsGroupCmbx, sCoveragePositions, ftGroupName, 32, false},
        {CoveragePositionsGroupTypeCmb, sCoveragePositions, ftIsDemo, 32, false},
        {CoveragePositionsSymbolCmbx, sCoveragePositions, ftSymbolName, 32, false},
        {CoveragePositionsTypeCmbx, sCoveragePositions, ftPositionType, 32, false},
    };
    // The signal activated comes only from the user's choice, not from setCurrentIndex, so the
    // refills above do not set off a filter change. C is captured by value because the Choices
    // array is gone when the slot runs.
    for (const TChoice& C : Choices)
        connect(C.Combo, &QComboBox::activated, this, [this, C](int Index) {
            // The accounts page's group is recorded under both kinds of paging. The indexes
            // further down are recorded only on the server path.
            if (C.Combo == CoverageGroupsCmb)
                FilterHedge.GroupName = GetFilterGroupName(CoverageGroupsCmb, *Ctx.Data()->Groups());
            // The symbols page has no server pages.
            if (Ctx.LocalPagination() || C.GridType == sHedgeSymbols) {
                // Must come before the refresh, which may move or drop rows. The key of the
                // current row becomes the current account only if it is not negative and the main
                // filter still finds that account. Otherwise the former account stays current.
                if (C.KeepsAccount) {
                    const qint64 Key = FCoverageGrd->RowKey(FCoverageGrd->Row());
                    if (Key >= 0 && Ctx.Data()->MainFilter()->GetTraderByID(int(Key)))
                        Ctx.SetCurrentTraderID(int(Key));
                }
                if (C.LocalCode != 0) {
                    FHooks.RefreshOnMessage(C.LocalCode);
                } else {
                    // Choosing a group or a group type can change which accounts are listed, so
                    // the positions pane under the grid is queued together with the accounts.
                    Ctx.RefreshOrAddQueueGrid(sCoverage);
                    Ctx.RefreshOrAddQueueGrid(sHedgeAssets);
                }
                // Nothing reaches the pager from here on the local path. The symbols page leaves
                // at this point even under server paging.
                return;
            }
            TServerPaginator* SP = FHooks.ServerPaging();
            // Without a pager the choice is dropped: neither the filter nor the index record below
            // is changed.
            if (!SP)
                return;
            // By default the filter's value is the index in the list. For the three-entry lists
            // that is 0 for all, 1 for yes and 2 for no. Groups and symbols go by name and
            // position types by code, as an index into those lists means nothing outside this
            // combo.
            QVariant Value = std::max(0, Index);
            if (C.Filter == ftGroupName)
                Value = GetFilterGroupName(C.Combo, *Ctx.Data()->Groups());
            else if (C.Filter == ftSymbolName)
                Value = Index <= 0 ? QString() : C.Combo->currentText();
            else if (C.Filter == ftPositionType)
                Value = OrderTypeTextToCode(C.Combo->currentText());
            // What the server pages with stays in the page's record too.
            if (C.Combo == CoverageGroupTypeCmb)
                FilterHedge.GroupTypeIndex = Index;
            else if (C.Combo == CoverageDepositCmb)
                FilterHedge.Balance = Index;
            else if (C.Combo == CoverageCoveredCmb)
                FilterHedge.Hedged = Index;
            else if (C.Combo == CoverageMoneyOutedCmb)
                FilterHedge.MoneyOuted = Index;
            else if (C.Combo == CoverageProfitableCmb)
                FilterHedge.Profitable = Index;
            else if (C.Combo == CoveragePositionsTypeCmbx)
                FilterCoveragePositions.OrderTypeIndex = Index;
            // The change is made under the choice's own grid type, so an accounts filter and a
            // positions filter of the same kind, such as the group name, are kept apart.
            SP->WithGrid(C.GridType, [&] { SP->ChangeFiltr(C.Filter, Value); });
        });

    // The period: a date range for either paging.
    connect(CoveragePositionsDataCmb, &QComboBox::activated, this, [this](int Index) {
        // A reference into the page's record, so the dates settled here are already stored when
        // the grid is refreshed or the pager is given the whole record.
        TDateFilter& Period = FilterCoveragePositions.DateFilter;
        ApplyReportPeriod(
            CoveragePositionsDataCmb, Period.EndDate, Period.StartDate, ServerNow(),
            [this](TDateTime& Start, TDateTime& End) { return FHooks.PeriodDialog(Start, End); });
        Period.DateComboIndex = Index;
        if (Ctx.LocalPagination()) {
            // The same code as the other filters of the positions page use in Choices, so every
            // one of them rebuilds the page in the same way.
            FHooks.RefreshOnMessage(32);
        } else if (TServerPaginator* SP = FHooks.ServerPaging()) {
            SP->WithGrid(sCoveragePositions, [&] { SP->ChangeFiltr(ftPositionsPeriod, Period); });
        }
    });
}

// --- filling, showing and reading ---

void TCoveragePage::FillFilterCombos() {
    // Fills all the lists without restoring the stored choices, apart from the period, which is
    // read from its record. FillCoverageFilterControls is the one that brings back the choices of
    // a page.
    for (TFilterComboBox* Combo : {CoverageGroupsCmb, HedgeSymbolsGroupCmbx, CoverageHedgePositionsGroupCmbx,
                                   CoveragePositionsGroupCmbx})
        FillGroupsCombo(Combo, *Ctx.Data(), true, QString(), false, nullptr);
    for (TFilterComboBox* Combo : {CoverageGroupTypeCmb, CoveragePositionsGroupTypeCmb})
        FillDemoLiveCombo(Combo, 0);
    FillReportPeriodComboFromFilter(CoveragePositionsDataCmb, FilterCoveragePositions.DateFilter,
                                    ServerNow());
    FillAmountFilterCombo(CoverageDepositCmb);
    for (TFilterComboBox* Combo : {CoverageCoveredCmb, CoverageMoneyOutedCmb, CoverageProfitableCmb}) {
        // Cleared first, because this can run more than once and addItems would append a second
        // set. The order fixes the meaning of the stored index: 0 all, 1 yes, 2 no.
        Combo->clear();
        Combo->addItems({cAllGroup, CWCtYes, CWCtNO});
    }
    // Comes after the four lists are filled, since an index cannot be set on an empty combo.
    for (TFilterComboBox* Combo :
         {CoverageDepositCmb, CoverageCoveredCmb, CoverageMoneyOutedCmb, CoverageProfitableCmb})
        Combo->setCurrentIndex(0);
    FillSymbolFilterCombo(CoveragePositionsSymbolCmbx, *Ctx.Data());
    FillOrderTypeFilterComboAt(CoveragePositionsTypeCmbx, *Ctx.Data(), 0);
}

// Puts the stored filters of a sub-page into its controls; ReadFilterControls goes the other way.
// Kinds 0 to 3 are the pages built here, 4 to 6 are passed to the hook, and any other kind only
// resets the strip to one row.
void TCoveragePage::FillCoverageFilterControls(int Kind) {
    const Structure::TGroups& Groups = *Ctx.Data()->Groups();
    // Brings a stored index into the range of the list. With three entries, 7 becomes 2 and -1
    // becomes 0. An empty combo gets -1 without calling clamp, whose upper bound would then lie
    // below the lower one.
    auto Index = [](QComboBox* Combo, int Value) {
        Combo->setCurrentIndex(Combo->count() > 0 ? std::clamp(Value, 0, Combo->count() - 1) : -1);
    };
    int Height = cOneRowHeight;
    switch (Kind) {
    case 0: {
        const TFilterHedge& F = FilterHedge;
        FillGroupsCombo(CoverageGroupsCmb, *Ctx.Data(), true, F.GroupName, false, nullptr);
        FillDemoLiveCombo(CoverageGroupTypeCmb, F.GroupTypeIndex);
        FillAmountFilterCombo(CoverageDepositCmb);
        for (TFilterComboBox* Combo : {CoverageCoveredCmb, CoverageMoneyOutedCmb, CoverageProfitableCmb}) {
            Combo->clear();
            Combo->addItems({cAllGroup, CWCtYes, CWCtNO});
        }
        // The indexes are set after the lists are refilled, because clearing a combo loses its
        // selection and the clamp needs the new count.
        Index(CoverageDepositCmb, F.Balance);
        Index(CoverageCoveredCmb, F.Hedged);
        Index(CoverageMoneyOutedCmb, F.MoneyOuted);
        Index(CoverageProfitableCmb, F.Profitable);
        // Six pairs do not fit in one row, so the strip is 68 high and not 40. Case 3 does the
        // same for its five pairs.
        Height = cTwoRowHeight;
        break;
    }
    case 1:
        ShowGroupInCombo(HedgeSymbolsGroupCmbx, Groups, FilterHedgeSymbols.GroupName);
        break;
    case 2:
        ShowGroupInCombo(CoverageHedgePositionsGroupCmbx, Groups, FilterCoverageHedgePositions.GroupName);
        break;
    case 3: {
        TFilterCoveragePositions& F = FilterCoveragePositions;
        ShowGroupInCombo(CoveragePositionsGroupCmbx, Groups, F.GroupName);
        FillDemoLiveCombo(CoveragePositionsGroupTypeCmb, F.GroupTypeIndex);
        SelectSymbolFilter(CoveragePositionsSymbolCmbx, *Ctx.Data(), F.SymbolName);
        FillOrderTypeFilterComboAt(CoveragePositionsTypeCmbx, *Ctx.Data(), F.OrderTypeIndex);
        FillReportPeriodComboFromFilter(CoveragePositionsDataCmb, F.DateFilter, ServerNow());
        SetPeriodCombo(CoveragePositionsDataCmb, F.DateFilter);
        Height = cTwoRowHeight;
        break;
    }
    case 4:
    case 5:
    case 6:
        // Height is untouched here, so the call after the switch gives these kinds the one-row
        // strip, whatever the hook did.
        FHooks.FillRiskDeskFilterControls(Kind);
        break;
    default:
        break;
    }
    FHooks.SetToolStripHeight(Height);
}

// Copies the controls of one grid's page into its filter record. Other grid types change nothing.
// The period is not read here, because its own handler writes the dates straight into the record.
void TCoveragePage::ReadFilterControls(TGridType GridType) {
    const Structure::TGroups& Groups = *Ctx.Data()->Groups();
    auto Group = [&Groups](const QComboBox* Combo) { return GetSelectedGroupName(Combo, Groups); };
    switch (GridType) {
    case sCoverage: {
        TFilterHedge& F = FilterHedge;
        F.GroupName = Group(CoverageGroupsCmb);
        // The accounts indexes are stored as they are, so -1 is possible when nothing is chosen.
        // FillCoverageFilterControls brings such a value back into range. The positions indexes
        // below are raised to 0 at once.
        F.Balance = CoverageDepositCmb->currentIndex();
        F.Hedged = CoverageCoveredCmb->currentIndex();
        F.MoneyOuted = CoverageMoneyOutedCmb->currentIndex();
        F.Profitable = CoverageProfitableCmb->currentIndex();
        F.GroupTypeIndex = CoverageGroupTypeCmb->currentIndex();
        break;
    }
    case sHedgeSymbols:
        FilterHedgeSymbols.GroupName = Group(HedgeSymbolsGroupCmbx);
        break;
    case sCoverageHedgePositions:
        FilterCoverageHedgePositions.GroupName = Group(CoverageHedgePositionsGroupCmbx);
        break;
    case sCoveragePositions: {
        TFilterCoveragePositions& F = FilterCoveragePositions;
        F.GroupName = Group(CoveragePositionsGroupCmbx);
        // Only a symbol of the model's list filters.
        F.SymbolName.clear();
        // A text that is not in the symbol list, such as the entry for all symbols, leaves the
        // name cleared, which means no symbol filter.
        if (Ctx.Data()->Symbols()->GetSymbolByName(CoveragePositionsSymbolCmbx->currentText()))
            F.SymbolName = CoveragePositionsSymbolCmbx->currentText();
        F.OrderTypeIndex = std::max(0, CoveragePositionsTypeCmbx->currentIndex());
        F.GroupTypeIndex = std::max(0, CoveragePositionsGroupTypeCmb->currentIndex());
        break;
    }
    default:
        break;
    }
}

// --- the coverage positions pane of the accounts page ---

void TCoveragePage::HideHedgeAssetsButtonClick() {
    // The panel goes before its bar appears, so the two bars never show together. The columns and
    // the page bar are then fitted again, because the accounts grid has taken over the pane's
    // height.
    FHedgeAssetsPanel->hide();
    FHooks.ShowBottomBorder(false);
    FUnhideHedgeAssetsPanel->show();
    AutoSizeGridColumns(FHedgeAssetsGrid, sHedgeAssets);
    AutoSizeGridColumns(FCoverageGrd, sCoverage);
    FHooks.ShowPaginatorOnGrid(FCoverageGrd);
}

void TCoveragePage::UnHideHedgeAssetsButtonClick() {
    // The reverse of hiding, with one step more: the pane's grid is queued for a refresh at the
    // end, so that it shows the positions of the account that is current now.
    FUnhideHedgeAssetsPanel->hide();
    FHedgeAssetsPanel->show();
    FHooks.ShowBottomBorder(true);
    AutoSizeGridColumns(FCoverageGrd, sCoverage);
    AutoSizeGridColumns(FHedgeAssetsGrid, sHedgeAssets);
    FHooks.ShowPaginatorOnGrid(FCoverageGrd);
    Ctx.RefreshOrAddQueueGrid(sHedgeAssets);
}

void TCoveragePage::HedgeSplitterMoved() {
    // The splitter can report many moves within one drag, so this only fits columns and reads no
    // data.
    AutoSizeGridColumns(FHedgeAssetsGrid, sHedgeAssets);
    AutoSizeGridColumns(FCoverageGrd, sCoverage);
}

void TCoveragePage::ShowHedgeAssetsTitle() {
    // Allows a call before CreateControls. Testing one bar is enough, since CreateGrids makes
    // both.
    if (!FHideHedgeAssetsPanel)
        return;
    QString Title = cLBlPositions;
    // The account's number is added only when the id is not negative and the main filter finds it:
    // account 1205 gives the caption followed by " - 1205". Otherwise the plain caption stands.
    if (Ctx.CurrentTraderID() >= 0 && Ctx.Data()->MainFilter()->GetTraderByID(Ctx.CurrentTraderID()))
        Title += QStringLiteral(" - ") + QString::number(Ctx.CurrentTraderID());
    // Both bars get the text, so the title is already right when the pane is folded or opened.
    // Only the arrow differs.
    FHideHedgeAssetsPanel->setText(QStringLiteral("\u25BE  ") + Title);
    FUnhideHedgeAssetsPanel->setText(QStringLiteral("\u25B4  ") + Title);
}

void TCoveragePage::ColourHedgeAssetsProfits() {
    TStringGrid* Grid = FHedgeAssetsGrid;
    // The column is found by its caption, not by a fixed number. If no column has that caption,
    // nothing is coloured.
    const int Col = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormProfitByPosition);
    if (Col < 0)
        return;
    const bool Money = FRecords.ProfitHedgeAssets.Currency;
    // Row 0 is the head, so the colouring starts at 1.
    for (int Row = 1; Row < Grid->RowCount(); ++Row) {
        bool Ok = false;
        // The value is read back from the shown text in the default locale, so the grid must have
        // been filled with the same number format. Where the decimal sign is a comma, "-12,50"
        // reads as -12.5. A text that is not a number clears Ok.
        const double Value = QLocale().toDouble(Grid->Cells(Col, Row), &Ok);
        // Black is written as well and not skipped. Otherwise cells would keep their earlier
        // profit colours after the unit is switched away from money.
        Grid->SetFontColors(Col, Row, Money && Ok ? ProfitFontColor(Value) : QColor(Qt::black));
    }
}

// --- page buttons ---

void TCoveragePage::ShowRowsLabel(TGridType GridType) {
    FHooks.ShowRowsPerPage(GridType);
}

void TCoveragePage::CoverageAccountsButtonPnlClick() {
    // isHidden tells whether the pane itself was folded. isVisible would also be false while the
    // page around it is not on screen yet, and the border would then be wrong.
    FHooks.ShowBottomBorder(!FHedgeAssetsPanel->isHidden());
    FHooks.BeginSubPageSwitch(cpAccounts);
    FHooks.UpdateAutomaticSort(true);
    FHooks.ShowSubPagePanel(cpAccounts);
    ShowRowsLabel(sCoverage);
    FillCoverageFilterControls(0);
    if (TServerPaginator* SP = FHooks.ServerPaging()) {
        // The pager's grid is compared before ChanceGrid is told of the new one, while it can
        // still show that this page was already the pager's current one.
        if (SP->CurrentGridType() == sCoverage)
            FHooks.HidePreloader();
        SP->ChanceGrid(sCoverage);
    }
    // The accounts page holds two grids, so both are queued. The other sub-pages queue one.
    Ctx.RefreshOrAddQueueGrid(sCoverage);
    Ctx.RefreshOrAddQueueGrid(sHedgeAssets);
    FHooks.ShowPaginatorOnGrid(FCoverageGrd);
    if (FCoverageGrd->isEnabled())
        FCoverageGrd->setFocus();
}

void TCoveragePage::CoverageSymbolsButtonPnlClick() {
    FHooks.ShowBottomBorder(false);
    FHooks.BeginSubPageSwitch(cpSymbols);
    FHooks.UpdateAutomaticSort(true);
    FHooks.ShowSubPagePanel(cpSymbols);
    // This page is never split into server pages, so the page bar is given no grid.
    FHooks.ShowPaginatorOnGrid(nullptr);
    // The total counts the symbols of the whole model, not the rows left by the group filter.
    FHooks.SetHedgeSymbolsCountText(cMFTotal + QStringLiteral(": ") +
                                    QString::number(Ctx.Data()->Symbols()->Count()));
    FillCoverageFilterControls(1);
    Ctx.RefreshOrAddQueueGrid(sHedgeSymbols);
}

void TCoveragePage::CoverageHedgePositionsButtonPnlClick() {
    FHooks.ShowBottomBorder(false);
    FHooks.BeginSubPageSwitch(cpHedgePositions);
    FHooks.UpdateAutomaticSort(true);
    FHooks.ShowSubPagePanel(cpHedgePositions);
    ShowRowsLabel(sCoverageHedgePositions);
    FillCoverageFilterControls(2);
    if (TServerPaginator* SP = FHooks.ServerPaging()) {
        // The filters are handed over only under server paging, after the controls show the stored
        // choices and before the pager moves to this grid.
        if (!Ctx.LocalPagination())
            FHooks.SetFilters(sCoverageHedgePositions);
        if (SP->CurrentGridType() == sCoverageHedgePositions)
            FHooks.HidePreloader();
        SP->ChanceGrid(sCoverageHedgePositions);
    }
    Ctx.RefreshOrAddQueueGrid(sCoverageHedgePositions);
    FHooks.ShowPaginatorOnGrid(FCoverageHedgePositionsGrd);
    // The focus is moved only to a grid that can take it. Here the grid must be visible as well as
    // enabled.
    if (FCoverageHedgePositionsGrd->isEnabled() && FCoverageHedgePositionsGrd->isVisible())
        FCoverageHedgePositionsGrd->setFocus();
    // Under server paging the grid does not hold all the positions, so the totals cannot be summed
    // from its rows and are taken from the session.
    if (!Ctx.LocalPagination())
        FillSummaryLinePositionsInfo(Ctx.Session().PaginationPositionsTotalProfit,
                                     Ctx.Session().PaginationPositionsTotalVolume);
}

void TCoveragePage::CoveragePositionsButtonPnlClick() {
    FHooks.ShowBottomBorder(false);
    FHooks.BeginSubPageSwitch(cpPositions);
    FHooks.UpdateAutomaticSort(true);
    FHooks.ShowSubPagePanel(cpPositions);
    ShowRowsLabel(sCoveragePositions);
    FillCoverageFilterControls(3);
    // Same steps as on the hedge positions page: filters first, then the check of the pager's
    // current grid, then the move to this one.
    if (TServerPaginator* SP = FHooks.ServerPaging()) {
        if (!Ctx.LocalPagination())
            FHooks.SetFilters(sCoveragePositions);
        if (SP->CurrentGridType() == sCoveragePositions)
            FHooks.HidePreloader();
        SP->ChanceGrid(sCoveragePositions);
    }
    Ctx.RefreshOrAddQueueGrid(sCoveragePositions);
    FHooks.ShowPaginatorOnGrid(FCoveragePositionsGrd);
    if (FCoveragePositionsGrd->isEnabled())
        FCoveragePositionsGrd->setFocus();
    // Reads the same two session totals as the hedge positions page, so they hold whichever
    // positions totals were stored last.
    if (!Ctx.LocalPagination())
        FillSummaryLinePositionsInfo(Ctx.Session().PaginationPositionsTotalProfit,
                                     Ctx.Session().PaginationPositionsTotalVolume);
}

// Handles a head click for the three paged grids. The sort is always stored first; after that
// either the server is asked for a page or the grid is rebuilt locally.
void TCoveragePage::GridHeadClick(TGridType GridType, int ACol) {
    TSortManager* Sort = FHooks.SortManager();
    // Any type other than the first two falls through to the positions grid, so a caller must pass
    // one of the three types.
    TStringGrid* Grid = GridType == sCoverage                 ? FCoverageGrd
                        : GridType == sCoverageHedgePositions ? FCoverageHedgePositionsGrd
                                                              : FCoveragePositionsGrd;
    // The positions page's action columns have no head text and no sort.
    if (!Sort || ACol < 0 || (GridType == sCoveragePositions && Grid->Cells(ACol, 0).isEmpty()))
        return;
    // Stored before the paths part, because neither the page request nor the queued refresh is
    // given the column.
    Sort->SaveSort(GridType, Grid, ACol);
    if (!Ctx.LocalPagination()) {
        // Without a pager the click has still stored the sort, but nothing is requested.
        if (TServerPaginator* SP = FHooks.ServerPaging())
            SP->SendPageRequest();
        return;
    }
    // Local path only: the sort manager is cleared and the automatic sort updated before the
    // refresh is queued, so the rebuild starts from the new order.
    Sort->Clear();
    FHooks.UpdateAutomaticSort(false);
    Ctx.RefreshOrAddQueueGrid(GridType);
}
