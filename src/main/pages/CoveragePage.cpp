// The coverage pages' controls: their filter combos and Request buttons, what choosing a filter
// does under local and server paging, the page buttons, and the head clicks of the three grids.

#include "main/pages/CoveragePage.h"
#include "main/pages/RiskDeskPage.h"

#include "main/FilterComboBox.h"
#include "main/Main.h"
#include "main/pages/FilterBlock.h"
#include "main/MainCaptionTable.h"
#include "main/pages/AccountPages.h"
#include "main/pages/SymbolsPage.h"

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

namespace {

const QString& LabelCaption(const char* Name) {
    for (const TControlCaption& Entry : ControlCaptionTable())
        if (qstrcmp(Entry.Name, Name) == 0)
            return *Entry.Caption;
    static const QString None;
    return None;
}

constexpr int cGroupWidth = 196, cPeriodWidth = 170, cAmountWidth = 96, cShortWidth = 64, cListWidth = 120;
// One row of label-combo pairs, or two when a page has many.
constexpr int cOneRowHeight = 40, cTwoRowHeight = 68;

struct TSlot {
    const char* Label;
    TFilterComboBox* TCoveragePage::*Combo;
    const char* ComboName;
    int Width;
};

const TSlot cAccountSlots[] = {
    {"HedgeGroupLbl", &TCoveragePage::CoverageGroupsCmb, "CoverageGroupsCmb", cGroupWidth},
    {"CoverageGroupTypeLbl", &TCoveragePage::CoverageGroupTypeCmb, "CoverageGroupTypeCmb", cShortWidth},
    {"CoverageBalanceLbl", &TCoveragePage::CoverageDepositCmb, "CoverageDepositCmb", cAmountWidth},
    {"CoverageCoveredLbl", &TCoveragePage::CoverageCoveredCmb, "CoverageCoveredCmb", cShortWidth},
    {"MoneyOutedLbl", &TCoveragePage::CoverageMoneyOutedCmb, "CoverageMoneyOutedCmb", cShortWidth},
    {"ProfitableLbl", &TCoveragePage::CoverageProfitableCmb, "CoverageProfitableCmb", cShortWidth}};
const TSlot cSymbolSlots[] = {{"GroupLbl", &TCoveragePage::HedgeSymbolsGroupCmbx, "HedgeSymbolsGroupCmbx", cGroupWidth}};
const TSlot cHedgePositionSlots[] = {{"CoverageHedgePositionsGroupLbl", &TCoveragePage::CoverageHedgePositionsGroupCmbx,
                                      "CoverageHedgePositionsGroupCmbx", cGroupWidth}};
const TSlot cPositionSlots[] = {
    {"CoveragePositionsGroupLbl", &TCoveragePage::CoveragePositionsGroupCmbx, "CoveragePositionsGroupCmbx",
     cGroupWidth},
    {"CoveragePositionsGroupTypeLbl", &TCoveragePage::CoveragePositionsGroupTypeCmb, "CoveragePositionsGroupTypeCmb",
     cShortWidth},
    {"CoveragePositionsSymbolLbl", &TCoveragePage::CoveragePositionsSymbolCmbx, "CoveragePositionsSymbolCmbx",
     cListWidth},
    {"CoveragePositionsTypeLbl", &TCoveragePage::CoveragePositionsTypeCmbx, "CoveragePositionsTypeCmbx", cListWidth},
    {"CoveragePositionsDataLbl", &TCoveragePage::CoveragePositionsDataCmb, "CoveragePositionsDataCmb",
     cPeriodWidth}};

enum : int { cpAccounts = 0, cpSymbols = 1, cpHedgePositions = 2, cpPositions = 3 };

TDateTime ServerNow(const TMainForm& Main) {
    return Main.ServerTime > 0 ? Main.ServerTime : NowAsDateTime();
}

QPushButton* RequestButton(const QString& Name, QWidget* Parent) {
    auto* B = new QPushButton(Parent);
    B->setObjectName(Name);
    B->setMinimumWidth(75);
    B->setCursor(Qt::PointingHandCursor);
    B->setText(cBTNRequest);
    return B;
}

} // namespace

TCoveragePage::TCoveragePage(TMainForm& Main) : QObject(&Main), MF(Main) {
    // Every coverage grid shows money until the profile says otherwise.
    for (TProfit* Pair : {&MF.Filters.ProfitHedge, &MF.Filters.ProfitHedgeAssets, &MF.Filters.ProfitCoveragePositions,
                          &MF.Filters.ProfitPositions})
        *Pair = {true, false};
}

TCoveragePage::~TCoveragePage() = default;

void TCoveragePage::CreateControls() {
    CreateFilterControls();
    WireFilterCombos();
    FCoverageFill = std::make_unique<TCoverageGridFill>(MF.CoverageGrd);
    FPositionsFill = std::make_unique<TCoveragePositionsGridFill>(MF.CoveragePositionsGrd, sCoveragePositions);
    FHedgePositionsFill =
        std::make_unique<TCoveragePositionsGridFill>(MF.CoverageHedgePositionsGrd, sCoverageHedgePositions);
    FTotals = std::make_unique<TCoveragePositionsTotals>();
    HookGrids();
    CreateMenuItems();
}

void TCoveragePage::CreateFilterControls() {
    struct TStrip {
        int Page;
        const char* Block;
        const TSlot* Slots;
        int Count;
        int Columns;
        QPushButton* TCoveragePage::*Button;
        const char* ButtonName;
    };
    const TStrip Strips[] = {
        {cpAccounts, "CoverageFiltersPnl", cAccountSlots, 6, 3, &TCoveragePage::CoverageAccountsDowloadBtn,
         "CoverageAccountsDowloadBtn"},
        {cpSymbols, "HedgeSymbolsFiltersPnl", cSymbolSlots, 1, 1, nullptr, nullptr},
        {cpHedgePositions, "CoverageHedgePositionsFiltersPnl", cHedgePositionSlots, 1, 1,
         &TCoveragePage::CoverageHedgePositionsDownloadBtn, "CoverageHedgePositionsDownloadBtn"},
        {cpPositions, "CoveragePositionsFiltersPnl", cPositionSlots, 5, 3, &TCoveragePage::CoveragePositionsDownloadBtn,
         "CoveragePositionsDownloadBtn"},
    };
    for (const TStrip& S : Strips) {
        QWidget* Tools = MF.CoveragePages[S.Page].ToolPanel;
        auto* Row = qobject_cast<QHBoxLayout*>(Tools->layout());
        QVector<TFilterPair> Pairs;
        for (int I = 0; I < S.Count; ++I)
            Pairs.append({S.Slots[I].Label, LabelCaption(S.Slots[I].Label), S.Slots[I].ComboName, S.Slots[I].Width});
        QVector<TFilterComboBox*> Combos;
        QWidget* Block = CreateFilterBlock(Tools, S.Block, Pairs, S.Columns, 0, Combos);
        for (int I = 0; I < S.Count; ++I)
            this->*S.Slots[I].Combo = Combos[I];
        Row->insertWidget(0, Block);
        if (S.Button) {
            this->*S.Button = RequestButton(QLatin1String(S.ButtonName), Tools);
            Row->insertWidget(1, this->*S.Button);
            // Under local paging everything is loaded: the button shows only under server paging.
            (this->*S.Button)->setVisible(!MF.LocalPagination);
            connect(this->*S.Button, &QPushButton::clicked, this, [this] { MF.AccountPages->DowloadBtnClick(); });
        }
        if (Row->count() > 0 && !Row->itemAt(Row->count() - 1)->spacerItem() && S.Page != cpSymbols)
            Row->addStretch(1);
    }
}

void TCoveragePage::WireFilterCombos() {
    // Opening a list holds the rebuilds and refills it; closing it lets them run again.
    auto Wire = [this](TFilterComboBox* Combo, std::function<void()> Refill) {
        Combo->OnDropDown = [this, Refill = std::move(Refill)] {
            if (Refill)
                Refill();
            MF.EnterStopRefreshGrid();
        };
        Combo->OnCloseUp = [this] { MF.ExitStopRefreshGrid(); };
    };
    auto Groups = [this](TFilterComboBox* Combo) {
        return [this, Combo] {
            FillGroupsCombo(Combo, *MF.Data, true, GetSelectedGroupName(Combo, *MF.Data->Groups()), false, nullptr);
        };
    };
    Wire(CoverageGroupsCmb, Groups(CoverageGroupsCmb));
    Wire(CoverageGroupTypeCmb, [this] { RefillDemoLiveCombo(CoverageGroupTypeCmb); });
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
    Wire(CoveragePositionsSymbolCmbx, [this] {
        const QString Chosen = CoveragePositionsSymbolCmbx->currentText();
        FillSymbolFilterCombo(CoveragePositionsSymbolCmbx, *MF.Data);
        SelectSymbolFilter(CoveragePositionsSymbolCmbx, *MF.Data, Chosen == cAllGroup ? QString() : Chosen);
    });
    Wire(CoveragePositionsTypeCmbx, [this] {
        FillOrderTypeFilterComboAt(CoveragePositionsTypeCmbx, *MF.Data,
                                   std::max(0, CoveragePositionsTypeCmbx->currentIndex()));
    });
    Wire(CoveragePositionsDataCmb, nullptr);

    // A choice: under local paging the grids are rebuilt from the model; under server paging the
    // value goes to the server pager, which the Request button sends.
    struct TChoice {
        TFilterComboBox* Combo;
        TGridType GridType;
        TFiltrType Filter;
        int LocalCode;        // RefreshOnMessage code; 0: the grid types queued
        bool KeepsAccount;    // the account of the current row stays the current one
    };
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
    for (const TChoice& C : Choices)
        connect(C.Combo, &QComboBox::activated, this, [this, C](int Index) {
            if (C.Combo == CoverageGroupsCmb)
                MF.FilterHedge.GroupName = GetFilterGroupName(CoverageGroupsCmb, *MF.Data->Groups());
            // The symbols page has no server pages.
            if (MF.LocalPagination || C.GridType == sHedgeSymbols) {
                if (C.KeepsAccount) {
                    const qint64 Key = MF.CoverageGrd->RowKey(MF.CoverageGrd->Row());
                    if (Key >= 0 && MF.Data->MainFilter()->GetTraderByID(int(Key)))
                        MF.PageContext().SetCurrentTraderID(int(Key));
                }
                if (C.LocalCode != 0) {
                    MF.RefreshOnMessage(C.LocalCode);
                } else {
                    MF.RefreshOrAddQueueGrid(sCoverage);
                    MF.RefreshOrAddQueueGrid(sHedgeAssets);
                }
                return;
            }
            TServerPaginator* SP = MF.ServerPaging();
            if (!SP)
                return;
            QVariant Value = std::max(0, Index);
            if (C.Filter == ftGroupName)
                Value = GetFilterGroupName(C.Combo, *MF.Data->Groups());
            else if (C.Filter == ftSymbolName)
                Value = Index <= 0 ? QString() : C.Combo->currentText();
            else if (C.Filter == ftPositionType)
                Value = OrderTypeTextToCode(C.Combo->currentText());
            // What the server pages with stays in the page's record too.
            if (C.Combo == CoverageGroupTypeCmb)
                MF.FilterHedge.GroupTypeIndex = Index;
            else if (C.Combo == CoverageDepositCmb)
                MF.FilterHedge.Balance = Index;
            else if (C.Combo == CoverageCoveredCmb)
                MF.FilterHedge.Hedged = Index;
            else if (C.Combo == CoverageMoneyOutedCmb)
                MF.FilterHedge.MoneyOuted = Index;
            else if (C.Combo == CoverageProfitableCmb)
                MF.FilterHedge.Profitable = Index;
            else if (C.Combo == CoveragePositionsTypeCmbx)
                MF.FilterCoveragePositions.OrderTypeIndex = Index;
            SP->WithGrid(C.GridType, [&] { SP->ChangeFiltr(C.Filter, Value); });
        });

    // The period: a date range for either paging.
    connect(CoveragePositionsDataCmb, &QComboBox::activated, this, [this](int Index) {
        TDateFilter& Period = MF.FilterCoveragePositions.DateFilter;
        ApplyReportPeriod(CoveragePositionsDataCmb, Period.EndDate, Period.StartDate, ServerNow(MF),
                          [this](TDateTime& Start, TDateTime& End) {
                              if (MF.AccountPages->PeriodDialog)
                                  return MF.AccountPages->PeriodDialog(Start, End);
                              return ShowPeriodDateDialog(&MF, MF.RealServerTime, Start, End);
                          });
        Period.DateComboIndex = Index;
        if (MF.LocalPagination) {
            MF.RefreshOnMessage(32);
        } else if (TServerPaginator* SP = MF.ServerPaging()) {
            SP->WithGrid(sCoveragePositions, [&] { SP->ChangeFiltr(ftPositionsPeriod, Period); });
        }
    });
}

// --- filling, showing and reading ---

void TCoveragePage::FillFilterCombos() {
    for (TFilterComboBox* Combo : {CoverageGroupsCmb, HedgeSymbolsGroupCmbx, CoverageHedgePositionsGroupCmbx,
                                   CoveragePositionsGroupCmbx})
        FillGroupsCombo(Combo, *MF.Data, true, QString(), false, nullptr);
    for (TFilterComboBox* Combo : {CoverageGroupTypeCmb, CoveragePositionsGroupTypeCmb})
        FillDemoLiveCombo(Combo, 0);
    FillReportPeriodComboFromFilter(CoveragePositionsDataCmb, MF.FilterCoveragePositions.DateFilter, ServerNow(MF));
    FillAmountFilterCombo(CoverageDepositCmb);
    for (TFilterComboBox* Combo : {CoverageCoveredCmb, CoverageMoneyOutedCmb, CoverageProfitableCmb}) {
        Combo->clear();
        Combo->addItems({cAllGroup, CWCtYes, CWCtNO});
    }
    for (TFilterComboBox* Combo :
         {CoverageDepositCmb, CoverageCoveredCmb, CoverageMoneyOutedCmb, CoverageProfitableCmb})
        Combo->setCurrentIndex(0);
    FillSymbolFilterCombo(CoveragePositionsSymbolCmbx, *MF.Data);
    FillOrderTypeFilterComboAt(CoveragePositionsTypeCmbx, *MF.Data, 0);
}

void TCoveragePage::FillCoverageFilterControls(int Kind) {
    const Structure::TGroups& Groups = *MF.Data->Groups();
    auto Index = [](QComboBox* Combo, int Value) {
        Combo->setCurrentIndex(Combo->count() > 0 ? std::clamp(Value, 0, Combo->count() - 1) : -1);
    };
    int Height = cOneRowHeight;
    switch (Kind) {
    case 0: {
        const TFilterHedge& F = MF.FilterHedge;
        FillGroupsCombo(CoverageGroupsCmb, *MF.Data, true, F.GroupName, false, nullptr);
        FillDemoLiveCombo(CoverageGroupTypeCmb, F.GroupTypeIndex);
        FillAmountFilterCombo(CoverageDepositCmb);
        for (TFilterComboBox* Combo : {CoverageCoveredCmb, CoverageMoneyOutedCmb, CoverageProfitableCmb}) {
            Combo->clear();
            Combo->addItems({cAllGroup, CWCtYes, CWCtNO});
        }
        Index(CoverageDepositCmb, F.Balance);
        Index(CoverageCoveredCmb, F.Hedged);
        Index(CoverageMoneyOutedCmb, F.MoneyOuted);
        Index(CoverageProfitableCmb, F.Profitable);
        Height = cTwoRowHeight;
        break;
    }
    case 1:
        ShowGroupInCombo(HedgeSymbolsGroupCmbx, Groups, MF.FilterHedgeSymbols.GroupName);
        break;
    case 2:
        ShowGroupInCombo(CoverageHedgePositionsGroupCmbx, Groups, MF.FilterCoverageHedgePositions.GroupName);
        break;
    case 3: {
        TFilterCoveragePositions& F = MF.FilterCoveragePositions;
        ShowGroupInCombo(CoveragePositionsGroupCmbx, Groups, F.GroupName);
        FillDemoLiveCombo(CoveragePositionsGroupTypeCmb, F.GroupTypeIndex);
        SelectSymbolFilter(CoveragePositionsSymbolCmbx, *MF.Data, F.SymbolName);
        FillOrderTypeFilterComboAt(CoveragePositionsTypeCmbx, *MF.Data, F.OrderTypeIndex);
        FillReportPeriodComboFromFilter(CoveragePositionsDataCmb, F.DateFilter, ServerNow(MF));
        SetPeriodCombo(CoveragePositionsDataCmb, F.DateFilter);
        Height = cTwoRowHeight;
        break;
    }
    case 4:
    case 5:
    case 6:
        MF.RiskDeskPage->FillFilterControls(Kind);
        break;
    default:
        break;
    }
    MF.CoverageStatusPnl->setMinimumHeight(Height);
}

void TCoveragePage::ReadFilterControls(TGridType GridType) {
    const Structure::TGroups& Groups = *MF.Data->Groups();
    auto Group = [&Groups](const QComboBox* Combo) { return GetSelectedGroupName(Combo, Groups); };
    switch (GridType) {
    case sCoverage: {
        TFilterHedge& F = MF.FilterHedge;
        F.GroupName = Group(CoverageGroupsCmb);
        F.Balance = CoverageDepositCmb->currentIndex();
        F.Hedged = CoverageCoveredCmb->currentIndex();
        F.MoneyOuted = CoverageMoneyOutedCmb->currentIndex();
        F.Profitable = CoverageProfitableCmb->currentIndex();
        F.GroupTypeIndex = CoverageGroupTypeCmb->currentIndex();
        break;
    }
    case sHedgeSymbols:
        MF.FilterHedgeSymbols.GroupName = Group(HedgeSymbolsGroupCmbx);
        break;
    case sCoverageHedgePositions:
        MF.FilterCoverageHedgePositions.GroupName = Group(CoverageHedgePositionsGroupCmbx);
        break;
    case sCoveragePositions: {
        TFilterCoveragePositions& F = MF.FilterCoveragePositions;
        F.GroupName = Group(CoveragePositionsGroupCmbx);
        // Only a symbol of the model's list filters.
        F.SymbolName.clear();
        if (MF.Data->Symbols()->GetSymbolByName(CoveragePositionsSymbolCmbx->currentText()))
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
    MF.HedgeAssetsPanel->hide();
    MF.BottomBorderPanel->hide();
    MF.UnhideHedgeAssetsPanel->show();
    AutoSizeGridColumns(MF.HedgeAssetsGrid, sHedgeAssets);
    AutoSizeGridColumns(MF.CoverageGrd, sCoverage);
    MF.ShowPaginatorOnGrid(MF.CoverageGrd);
}

void TCoveragePage::UnHideHedgeAssetsButtonClick() {
    MF.UnhideHedgeAssetsPanel->hide();
    MF.HedgeAssetsPanel->show();
    MF.BottomBorderPanel->show();
    AutoSizeGridColumns(MF.CoverageGrd, sCoverage);
    AutoSizeGridColumns(MF.HedgeAssetsGrid, sHedgeAssets);
    MF.ShowPaginatorOnGrid(MF.CoverageGrd);
    MF.RefreshOrAddQueueGrid(sHedgeAssets);
}

void TCoveragePage::HedgeSplitterMoved() {
    AutoSizeGridColumns(MF.HedgeAssetsGrid, sHedgeAssets);
    AutoSizeGridColumns(MF.CoverageGrd, sCoverage);
}

void TCoveragePage::ShowHedgeAssetsTitle() {
    if (!MF.HideHedgeAssetsPanel)
        return;
    QString Title = cLBlPositions;
    if (MF.PageContext().CurrentTraderID() >= 0 && MF.Data->MainFilter()->GetTraderByID(MF.PageContext().CurrentTraderID()))
        Title += QStringLiteral(" - ") + QString::number(MF.PageContext().CurrentTraderID());
    MF.HideHedgeAssetsPanel->setText(QStringLiteral("\u25BE  ") + Title);
    MF.UnhideHedgeAssetsPanel->setText(QStringLiteral("\u25B4  ") + Title);
}

void TCoveragePage::ColourHedgeAssetsProfits() {
    TStringGrid* Grid = MF.HedgeAssetsGrid;
    const int Col = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormProfitByPosition);
    if (Col < 0)
        return;
    const bool Money = MF.Filters.ProfitHedgeAssets.Currency;
    for (int Row = 1; Row < Grid->RowCount(); ++Row) {
        bool Ok = false;
        const double Value = QLocale().toDouble(Grid->Cells(Col, Row), &Ok);
        Grid->SetFontColors(Col, Row, Money && Ok ? ProfitFontColor(Value) : QColor(Qt::black));
    }
}

// --- page buttons ---

void TCoveragePage::ShowRowsLabel(TGridType GridType) {
    MF.AccountPages->ShowRowsPerPage(GridType);
}

void TCoveragePage::CoverageAccountsButtonPnlClick() {
    TMainForm::TSubPage& S = MF.CoveragePages[cpAccounts];
    MF.BottomBorderPanel->setVisible(!MF.HedgeAssetsPanel->isHidden());
    MF.BeginSubPageSwitch(S.Button);
    MF.UpdateAutomaticSort(true);
    MF.ShowSubPagePanel(S.Page, S.ToolPanel, MF.CoverageStatusPnl);
    ShowRowsLabel(sCoverage);
    FillCoverageFilterControls(0);
    if (TServerPaginator* SP = MF.ServerPaging()) {
        if (SP->CurrentGridType() == sCoverage)
            MF.HidePreloader();
        SP->ChanceGrid(sCoverage);
    }
    MF.RefreshOrAddQueueGrid(sCoverage);
    MF.RefreshOrAddQueueGrid(sHedgeAssets);
    MF.ShowPaginatorOnGrid(MF.CoverageGrd);
    if (MF.CoverageGrd->isEnabled())
        MF.CoverageGrd->setFocus();
}

void TCoveragePage::CoverageSymbolsButtonPnlClick() {
    TMainForm::TSubPage& S = MF.CoveragePages[cpSymbols];
    MF.BottomBorderPanel->hide();
    MF.BeginSubPageSwitch(S.Button);
    MF.UpdateAutomaticSort(true);
    MF.ShowSubPagePanel(S.Page, S.ToolPanel, MF.CoverageStatusPnl);
    MF.PaginatorPnl->hide();
    if (MF.SymbolsPage->HedgeSymbolsCountLbl)
        MF.SymbolsPage->HedgeSymbolsCountLbl->setText(cMFTotal + QStringLiteral(": ") +
                                                      QString::number(MF.Data->Symbols()->Count()));
    FillCoverageFilterControls(1);
    MF.RefreshOrAddQueueGrid(sHedgeSymbols);
}

void TCoveragePage::CoverageHedgePositionsButtonPnlClick() {
    TMainForm::TSubPage& S = MF.CoveragePages[cpHedgePositions];
    MF.BottomBorderPanel->hide();
    MF.BeginSubPageSwitch(S.Button);
    MF.UpdateAutomaticSort(true);
    MF.ShowSubPagePanel(S.Page, S.ToolPanel, MF.CoverageStatusPnl);
    ShowRowsLabel(sCoverageHedgePositions);
    FillCoverageFilterControls(2);
    if (TServerPaginator* SP = MF.ServerPaging()) {
        if (!MF.LocalPagination)
            MF.SetFilters(sCoverageHedgePositions);
        if (SP->CurrentGridType() == sCoverageHedgePositions)
            MF.HidePreloader();
        SP->ChanceGrid(sCoverageHedgePositions);
    }
    MF.RefreshOrAddQueueGrid(sCoverageHedgePositions);
    MF.ShowPaginatorOnGrid(MF.CoverageHedgePositionsGrd);
    if (MF.CoverageHedgePositionsGrd->isEnabled() && MF.CoverageHedgePositionsGrd->isVisible())
        MF.CoverageHedgePositionsGrd->setFocus();
    if (!MF.LocalPagination)
        FillSummaryLinePositionsInfo(MF.PaginationPositionsTotalProfit, MF.PaginationPositionsTotalVolume);
}

void TCoveragePage::CoveragePositionsButtonPnlClick() {
    TMainForm::TSubPage& S = MF.CoveragePages[cpPositions];
    MF.BottomBorderPanel->hide();
    MF.BeginSubPageSwitch(S.Button);
    MF.UpdateAutomaticSort(true);
    MF.ShowSubPagePanel(S.Page, S.ToolPanel, MF.CoverageStatusPnl);
    ShowRowsLabel(sCoveragePositions);
    FillCoverageFilterControls(3);
    if (TServerPaginator* SP = MF.ServerPaging()) {
        if (!MF.LocalPagination)
            MF.SetFilters(sCoveragePositions);
        if (SP->CurrentGridType() == sCoveragePositions)
            MF.HidePreloader();
        SP->ChanceGrid(sCoveragePositions);
    }
    MF.RefreshOrAddQueueGrid(sCoveragePositions);
    MF.ShowPaginatorOnGrid(MF.CoveragePositionsGrd);
    if (MF.CoveragePositionsGrd->isEnabled())
        MF.CoveragePositionsGrd->setFocus();
    if (!MF.LocalPagination)
        FillSummaryLinePositionsInfo(MF.PaginationPositionsTotalProfit, MF.PaginationPositionsTotalVolume);
}

void TCoveragePage::GridHeadClick(TGridType GridType, int ACol) {
    TSortManager* Sort = MF.SortManager();
    TStringGrid* Grid = GridType == sCoverage                 ? MF.CoverageGrd
                        : GridType == sCoverageHedgePositions ? MF.CoverageHedgePositionsGrd
                                                              : MF.CoveragePositionsGrd;
    // The positions page's action columns have no head text and no sort.
    if (!Sort || ACol < 0 || (GridType == sCoveragePositions && Grid->Cells(ACol, 0).isEmpty()))
        return;
    Sort->SaveSort(GridType, Grid, ACol);
    if (!MF.LocalPagination) {
        if (TServerPaginator* SP = MF.ServerPaging())
            SP->SendPageRequest();
        return;
    }
    Sort->Clear();
    MF.UpdateAutomaticSort(false);
    MF.RefreshOrAddQueueGrid(GridType);
}
