/*
 * Shows one account's history in five tabs, each with its own grid and menu: a general report,
 * trades, options, deposits and executed orders. LoadBtnClick sends the requests and locks the
 * window; RefreshOnMessage takes message codes, redraws the active tab through ShowReport and
 * unlocks. ShowReport draws nothing until a download has been sent, and changes of tab or period
 * redraw from the data the model holds. Layouts and display flags are read from the profile when
 * the window is built and written back once when it closes. The account is kept by ID and looked
 * up at each use, and the window closes itself when the account is gone.
 */
#include "admin/Operations.h"

#include "admin/ModifyOptionDeal.h"
#include "admin/PeriodDate.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "ClientLayer/ui/GridLayouts.h"
#include "ClientLayer/ui/GridServices.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"
#include "windows/HeldRequests.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

using namespace Structure;

// Set at the end of the constructor and cleared by KeepInProfile or the destructor. Both clear it
// only if it still points to their own window, so a newer window's pointer is not lost.
QPointer<TOperationsForm> OperationsForm;

namespace {

constexpr int cNoConnectionMs = 3000;
constexpr int cAccountGoneMs = 3000;
// Positions in the period combo as FillReportPeriodCombo fills it: 4 is the choice the window
// opens with, 5 the range entered in the dialog. They have to follow the order of that list.
constexpr int cChooseIndex = 5, cAllOperationsIndex = 4;

// The order is that of the tabs, because ViewPanel uses the tab number as the panel index.
// GeneralReportGrd is also the profile section the layout code looks up, so renaming it would lose
// the saved columns.
const char* const cGridNames[] = {"GeneralReportGrd", "HistoryOperationGrd", "OptionDealsGrd", "DepositsGrd",
                                  "ExecutedOrdersGrd"};

// The trade totals row reads the model's closed trades of the account.
class TDataTotalsSource : public TReportTotalsSource {
public:
    // Keeps a reference only, so the object must not outlive the data. ShowReport creates it as a
    // temporary for a single call.
    explicit TDataTotalsSource(const TData& Data) : FData(Data) {}
    int DealCount() const override { return FData.Deals()->Count(); }
    // Copies the fields the totals need into a plain record; Pips is worked out by the trade at
    // this moment rather than stored.
    TTotalsDeal Deal(int Index) const override {
        const TDeal* D = FData.Deals()->Pattern(Index);
        TTotalsDeal T;
        T.TraderID = D->TraderID;
        T.CloseDate = D->CloseDate;
        T.Profit = D->Profit;
        T.SpendBonus = D->SpendBonus;
        T.Swap = D->Swap;
        T.Volume = D->Volume;
        T.Commission = D->Commission;
        T.Pips = D->Pips();
        return T;
    }
    int DepositCount() const override { return int(FData.Deposits.size()); }
    TTotalsDeposit Deposit(int Index) const override {
        const TDeposit* D = FData.Deposits[size_t(Index)];
        return {D->TraderID, D->Equity, D->Status, D->OperationDate};
    }
    // Only the model's main filter is used, so the filter name is ignored here and in
    // FilterHoldsAccount, where an account belongs to the filter if its ID can be found there.
    bool HasFilter(const QString&) const override { return true; }
    bool FilterHoldsAccount(const QString&, int TraderID) const override {
        return FData.MainFilter()->GetTraderByID(TraderID) != nullptr;
    }

private:
    const TData& FData;
};

// For ID 15 this gives "Caption #15?", and in Arabic the parts in reverse order, "?15# Caption".
QString RowQuestion(const QString& Caption, int ID) {
    const QString Number = QString::number(ID);
    return CurrLang == QLatin1String("ar") ? QStringLiteral("?") + Number + QStringLiteral("# ") + Caption
                                           : Caption + QStringLiteral(" #") + Number + QStringLiteral("?");
}

} // namespace

// Builds widgets and handlers, then the menus, then runs FormCreate, which needs all of them. An
// opener may be empty, so the code tests each one before calling it, and the export buttons are
// disabled without theirs.
TOperationsForm::TOperationsForm(QWidget* AOwner, IMainForm& Main, int TraderID, TOperationsOpeners Openers)
    : TServerMessageDependingWindow(AOwner), FMain(Main), FOpeners(std::move(Openers)), FTraderID(TraderID) {
    setObjectName(QStringLiteral("OperationsForm"));
    // The window framework's caption strip names the account on every desktop, with or without a
    // window manager; the grip in the corner resizes it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(410, 100);
    resize(1184, 476);
    // The trading mode is asked only for an account that has a group; otherwise FIsTradeInMoney
    // keeps its initial value.
    if (const TTrader* T = Trader(); T && T->Group.get())
        FIsTradeInMoney = IsTraderTradingInMoney(T);
    // The server time is passed as a function, so the dialog gets the time of its use and not that
    // of the window's creation. It has to be set before FormCreate, where GridHead already passes
    // it on.
    PeriodDialog = PeriodDateDialog(this, [this] { return TDateTime(FMain.RealServerTime); });

    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);
    ReportTab = new QTabBar(this);
    ReportTab->setObjectName(QStringLiteral("ReportTab"));
    ReportTab->setExpanding(false);
    ReportTab->setDrawBase(true);
    // The tabs are added without text; InitLang names them, so a change of language needs no new
    // tabs.
    for (int I = 0; I < 5; ++I)
        ReportTab->addTab(QString());
    Column->addWidget(ReportTab);
    Panels = new QStackedWidget(this);
    Panels->setObjectName(QStringLiteral("Panels"));
    // Addresses of the grid members in tab order. The loop creates grid I, names it from
    // cGridNames and stores it in its member, so index 2 becomes OptionDealsGrd on panel 2.
    TStringGrid** Grids[] = {&GeneralReportGrd, &HistoryOperationGrd, &OptionDealsGrd, &DepositsGrd,
                             &ExecutedOrdersGrd};
    for (int I = 0; I < 5; ++I) {
        auto* Grid = new TStringGrid(Panels);
        Grid->setObjectName(QLatin1String(cGridNames[I]));
        // One heading row and one blank row. The menu code relies on this: it takes a grid with
        // two rows as empty.
        Grid->SetRowCount(2);
        Grid->Bands().Active = true;
        *Grids[I] = Grid;
        Panels->addWidget(Grid);
    }
    // Each grid takes its width once it has one: on the first show the window's own resize comes
    // before its grids are laid out.
    for (TStringGrid** Grid : Grids)
        KeepColumnsArranged(*Grid, GridTypeOf(*Grid));
    Column->addWidget(Panels, 1);
    auto* Bottom = new QWidget(this);
    Bottom->setObjectName(QStringLiteral("ButtonsPnl"));
    Bottom->setFixedHeight(35);
    auto* Bar = new QHBoxLayout(Bottom);
    Bar->setContentsMargins(8, 4, 8, 4);
    DateLbl = new QLabel(Bottom);
    DateLbl->setObjectName(QStringLiteral("DateLbl"));
    CmbBxperiod = new QComboBox(Bottom);
    CmbBxperiod->setObjectName(QStringLiteral("CmbBxperiod"));
    CmbBxperiod->setMinimumWidth(170);
    Bar->addWidget(DateLbl);
    Bar->addWidget(CmbBxperiod);
    Bar->addStretch(1);
    LoadBtn = new QPushButton(Bottom);
    LoadBtn->setObjectName(QStringLiteral("LoadBtn"));
    ReportButton = new QPushButton(Bottom);
    ReportButton->setObjectName(QStringLiteral("ReportButton"));
    ReportXLSXBtn = new QPushButton(Bottom);
    ReportXLSXBtn->setObjectName(QStringLiteral("ReportXLSXBtn"));
    CancelBtn = new QPushButton(Bottom);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* B : {LoadBtn, ReportButton, ReportXLSXBtn, CancelBtn}) {
        B->setMinimumWidth(75);
        Bar->addWidget(B);
    }
    Bar->addWidget(new QSizeGrip(Bottom), 0, Qt::AlignBottom | Qt::AlignRight);
    Column->addWidget(Bottom);

    // Connected only now, because adding the first tab already changes the current one, and
    // ViewPanel needs the grids and the panels.
    connect(ReportTab, &QTabBar::currentChanged, this, [this] { ViewPanel(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { close(); });
    connect(ReportButton, &QPushButton::clicked, this, [this] {
        if (FOpeners.Export)
            FOpeners.Export(GridOfTab(ActiveTab()), false);
    });
    connect(ReportXLSXBtn, &QPushButton::clicked, this, [this] {
        if (FOpeners.Export)
            FOpeners.Export(GridOfTab(ActiveTab()), true);
    });
    // From here on, code that sets the combo's index wraps it in a QSignalBlocker; otherwise
    // CmbBxperiodChange would run and could open the period dialog.
    connect(CmbBxperiod, &QComboBox::currentIndexChanged, this, [this] { CmbBxperiodChange(); });
    ReportButton->setEnabled(bool(FOpeners.Export));
    ReportXLSXBtn->setEnabled(bool(FOpeners.Export));

    // Grid events: a right click selects the row and opens the grid's menu; a double click changes
    // the trade; a row change of either trade grid needs nothing (the actions read the row they
    // run for).
    for (TStringGrid* G : {GeneralReportGrd, HistoryOperationGrd, OptionDealsGrd}) {
        // Row 0 is the heading and is not selected. The option grid skips ActionUpdate, which
        // knows only the two trade menus; its own menu is prepared in OptionDealsPopup.
        G->OnRightClickCell = [this, G](int ARow, int) {
            if (ARow > 0 && ARow < G->RowCount())
                SelectGridRow(G, ARow, false);
            if (G != OptionDealsGrd)
                ActionUpdate(G);
        };
    }
    for (TStringGrid* G : {GeneralReportGrd, HistoryOperationGrd})
        G->OnDblClickCell = [this, G](int ARow, int) {
            if (ARow < 1)
                return;
            SelectGridRow(G, ARow, false);
            ActionUpdate(G);
            // ActionUpdate has just run, so isEnabled reflects the rights and the row count of
            // this moment. Triggering the menu action keeps one path for both ways of opening.
            // CurrentDealID is -1 on a row that is no trade, such as an option deal in the general
            // report, and then nothing opens.
            TMenuItems& Items = G == GeneralReportGrd ? GeneralItems : TradeItems;
            if (Items.ModifyOperation && Items.ModifyOperation->isEnabled() && CurrentDealID() >= 0)
                Items.ModifyOperation->trigger();
        };
    // Scrolled sideways, the totals rows start again at the first column in view.
    for (TStringGrid* G : {HistoryOperationGrd, OptionDealsGrd})
        G->OnTopLeftChanged = [this, G] { RemergeTotalsRow(G); };
    // The sort style follows the column ID kept with the heading, not the column's position or
    // text, so it survives moved or translated columns. This grid's sorting is set up here because
    // the loop at the end of ShowReport leaves it out.
    ExecutedOrdersGrd->OnGetFormat = [](TStringGrid* Grid, int ACol, TSortStyle& Style) {
        Style = SortStyleByColumnID(Grid->Objects(ACol, 0).toInt());
    };
    ExecutedOrdersGrd->OnSortKeys = &ReadDateTimeSortKeys;
    ExecutedOrdersGrd->SortSettings.Show = true;

    // The menus come before FormCreate, since InitLang puts the texts on their actions and
    // GridHead ticks one of them.
    BuildMenus();
    FormCreate();
    OperationsForm = this;
}

// KeepInProfile clears the pointer on a normal close; this covers a window destroyed without one,
// for instance together with its parent.
TOperationsForm::~TOperationsForm() {
    if (OperationsForm == this)
        OperationsForm = nullptr;
}

// Null without data, without a main filter, or when the filter does not hold the account. While
// data is present, CloseWhenAccountGone takes null to mean that the account was deleted.
TTrader* TOperationsForm::Trader() const {
    return FMain.Data && FMain.Data->MainFilter() ? FMain.Data->MainFilter()->GetTraderByID(FTraderID) : nullptr;
}

// InitLang builds the columns, so it has to run before HideTradeCommission, which looks for them
// by heading, and before GridHead, which loads the layouts into them.
void TOperationsForm::FormCreate() {
    if (TOptionsSection* Profile = FMain.ProFile())
        if (TOptionsSection* Own = Profile->FindOptionsSection(ClassName())) {
            try {
                LoadSettings(Own);
            } catch (const ELoadingSettings&) {
                // A broken section: the window keeps its default size.
            }
        }
    InitLang();
    HideTradeCommission();
    GridHead();
    ReportTab->setCurrentIndex(tGeneral);
    ReportTab->setTabVisible(tOptions, FMain.UseOptions);
    // UseOnlyOptions counts only together with UseOptions. With both set, the trade and executed
    // orders tabs disappear, and the general report, options and deposits remain.
    const bool OnlyOptions = FMain.UseOptions && FMain.UseOnlyOptions;
    ReportTab->setTabVisible(tTrade, !OnlyOptions);
    ReportTab->setTabVisible(tExecuted, !OnlyOptions);
    // The window opens without rows: ShowReport returns at once until LoadBtnClick has set this
    // flag.
    FIsLoadButtonClick = false;
    Panels->setCurrentIndex(tGeneral);
}

// The grids are treated differently. The trade grid keeps its columns and hides them; the general
// report drops the column, because there a column counts as shown when it is present. The lookup
// goes by heading in the current language, so this has to run after InitLang each time.
void TOperationsForm::HideTradeCommission() {
    for (const QString& Caption : {cWCTTradePositionsFormCommission, cHOGPositionOpeningType})
        if (const int Col = GetColumnIndexByCaption(HistoryOperationGrd, Caption); Col >= 0)
            HistoryOperationGrd->HideColumn(Col);
    if (const int Col = GetColumnIndexByCaption(GeneralReportGrd, cWCTTradePositionsFormCommission); Col >= 0)
        GeneralReportGrd->RemoveCols(Col, 1);
}

// Does more than set texts: BuildGridColumns at the end builds the columns anew. That is why
// FormCreate and ChangeLanguage hide the commission and load the layouts after it.
void TOperationsForm::InitLang() {
    const QString Caption = cMFReport + QStringLiteral(" #") + QString::number(FTraderID);
    setWindowTitle(Caption);
    SetUserCaption(Caption);
    ReportTab->setTabText(tGeneral, cOFGeneralReport);
    ReportTab->setTabText(tTrade, cOFTradeOperation);
    ReportTab->setTabText(tOptions, cOFOptions);
    ReportTab->setTabText(tDeposit, cOFDeposit);
    ReportTab->setTabText(tExecuted, cOFExcuted);
    DateLbl->setText(cICPeriod + QLatin1Char(':'));
    LoadBtn->setText(cMFDownload);
    ReportButton->setText(QStringLiteral("HTML"));
    ReportXLSXBtn->setText(QStringLiteral("XLSX"));
    CancelBtn->setText(cWCTTradePositionsFormClose);
    for (TMenuItems* Items : {&GeneralItems, &TradeItems, &OptionItems, &DepositItems, &ExecutedItems}) {
        // A menu lacks some of these items, as the deposit menu lacks NewOperation, and FillMenu
        // leaves their pointers unset. The test lets one list serve all five menus.
        auto Set = [](QAction* A, const QString& Text) {
            if (A)
                A->setText(Text);
        };
        Set(Items->NewOperation, cTOAddOperation);
        Set(Items->ModifyOperation, cTOModifyOperation);
        Set(Items->DeleteOperation, cTODeleteOperation);
        Set(Items->Recover, cRecoverToPosition);
        Set(Items->AddOption, cTOAddOptionDeal);
        Set(Items->ModifyOption, cTOModifyOptionDeal);
        Set(Items->DeleteOption, cTODeleteOptionDeal);
        Set(Items->Profit, cWCTTradePositionsFormProfitByPosition);
        Set(Items->Pips, cWCTTradePositionsFormPips);
        Set(Items->Money, cWCTTradePositionsFormCurrency);
        Set(Items->Columns, cPPCColumns);
        Set(Items->AutoArrange, CoAutoSize);
        Set(Items->ExportHtml, cOFExportToHtml);
        Set(Items->ExportXlsx, cOFExportToXLSX);
    }
    BuildGridColumns();
}

void TOperationsForm::GridHead() {
    FillReportPeriodCombo(CmbBxperiod);
    {
        const QSignalBlocker Block(CmbBxperiod);
        CmbBxperiod->setCurrentIndex(cAllOperationsIndex);
    }
    for (TMenuItems* Items : {&GeneralItems, &TradeItems, &OptionItems, &DepositItems, &ExecutedItems})
        if (Items->AutoArrange)
            Items->AutoArrange->setChecked(true);
    const TOptionsSection* Profile = FMain.ProFile();
    LoadGridLayouts(this, Profile);
    // These two come after the general layouts, so for the trade grid and the general report their
    // settings have the last word.
    LoadSettingHistoryPositionGrid(Profile);
    LoadSettingsGeneralReportGrid(Profile);
    {
        const QSignalBlocker Block(CmbBxperiod);
        // Turns the selected entry into the report's dates. The end date comes before the start
        // date in the arguments, which is easy to swap by mistake as both have the same type.
        ApplyReportPeriod(CmbBxperiod, EndDate, StartDate, FMain.RealServerTime, PeriodDialog);
    }
    ShowResult = {true, true, true, true, true};
}

void TOperationsForm::ChangeLanguage() {
    const int Period = CmbBxperiod->currentIndex();
    TOptionsSection* Profile = FMain.ProFile();
    // The present layouts go into the profile first, because InitLang builds the columns anew and
    // the loads below read the layouts back from there. Without a profile the columns start from
    // their defaults.
    if (Profile)
        SaveLayouts(*Profile);
    InitLang();
    HideTradeCommission();
    // The layouts find their columns by ID, whatever the language of the headings.
    LoadGridLayouts(this, Profile);
    LoadSettingHistoryPositionGrid(Profile);
    LoadSettingsGeneralReportGrid(Profile);
    {
        FillReportPeriodCombo(CmbBxperiod);
        const QSignalBlocker Block(CmbBxperiod);
        // The selection is kept by position: 2 stays 2, while -1 or a position beyond the end of
        // the refilled list falls back to 4.
        CmbBxperiod->setCurrentIndex(Period >= 0 && Period < CmbBxperiod->count() ? Period : cAllOperationsIndex);
        if (CmbBxperiod->currentIndex() == cChooseIndex) {
            // A chosen range stays as it is, shown in the new language's date format: no dialog.
            ApplyReportPeriod(CmbBxperiod, EndDate, StartDate, FMain.RealServerTime,
                              [](TDateTime&, TDateTime&) { return false; });
        } else {
            ApplyReportPeriod(CmbBxperiod, EndDate, StartDate, FMain.RealServerTime, PeriodDialog);
        }
    }
    Refresh();
    // The tab has not changed, so no signal calls this. It has to be called directly to apply the
    // text direction of the new language.
    ViewPanel();
}

// --- menus ---

void TOperationsForm::BuildMenus() {
    PPGeneralReport = new QMenu(this);
    PPGeneralReport->setObjectName(QStringLiteral("PPGeneralReport"));
    PPhistoryOperations = new QMenu(this);
    PPhistoryOperations->setObjectName(QStringLiteral("PPhistoryOperations"));
    OptionDealsPop = new QMenu(this);
    OptionDealsPop->setObjectName(QStringLiteral("OptionDealsPop"));
    PPDeposit = new QMenu(this);
    PPDeposit->setObjectName(QStringLiteral("PPDeposit"));
    PPExecutedOrders = new QMenu(this);
    PPExecutedOrders->setObjectName(QStringLiteral("PPExecutedOrders"));
    // The three flags stand for trade items, option items and the profit submenu. The general
    // report mixes trades and options and gets all of them; the deposit and order menus are left
    // with columns, auto size and export.
    FillMenu(PPGeneralReport, GeneralItems, GeneralReportGrd, true, true, true);
    FillMenu(PPhistoryOperations, TradeItems, HistoryOperationGrd, true, false, true);
    FillMenu(OptionDealsPop, OptionItems, OptionDealsGrd, false, true, false);
    FillMenu(PPDeposit, DepositItems, DepositsGrd, false, false, false);
    FillMenu(PPExecutedOrders, ExecutedItems, ExecutedOrdersGrd, false, false, false);
    // FillMenu gives each menu a column item; for deposits it is made and then hidden.
    DepositItems.Columns->setVisible(false);
    // These three menus depend on the selected row or the rights, so they are brought up to date
    // just before they open. The other two hold nothing of that kind.
    connect(PPGeneralReport, &QMenu::aboutToShow, this, [this] { PPGeneralReportPopup(); });
    connect(PPhistoryOperations, &QMenu::aboutToShow, this, [this] { PPhistoryOperationsPopup(); });
    connect(OptionDealsPop, &QMenu::aboutToShow, this, [this] { OptionDealsPopup(); });
    GeneralReportGrd->PopupMenu = PPGeneralReport;
    HistoryOperationGrd->PopupMenu = PPhistoryOperations;
    OptionDealsGrd->PopupMenu = OptionDealsPop;
    DepositsGrd->PopupMenu = PPDeposit;
    ExecutedOrdersGrd->PopupMenu = PPExecutedOrders;
}

void TOperationsForm::FillMenu(QMenu* Menu, TMenuItems& I, TStringGrid* Grid, bool RowItems, bool OptionItems,
                               bool Profit) {
    auto Add = [Menu](const char* Name) {
        QAction* A = Menu->addAction(QString());
        A->setObjectName(QLatin1String(Name));
        return A;
    };
    if (RowItems) {
        I.NewOperation = Add("NewOperation");
        I.ModifyOperation = Add("ModifyOperation");
        I.DeleteOperation = Add("DeleteOperation");
        I.Recover = Add("RecoverToPosition");
        connect(I.NewOperation, &QAction::triggered, this, [this] {
            if (FOpeners.NewOperation)
                FOpeners.NewOperation(FTraderID);
        });
        // The trade's ID is looked up when the item is clicked, so the action works on the row
        // selected then. An ID of -1, for a row that is no trade, opens nothing.
        connect(I.ModifyOperation, &QAction::triggered, this, [this] {
            if (const int ID = CurrentDealID(); ID >= 0 && FOpeners.ModifyOperation)
                FOpeners.ModifyOperation(ID);
        });
        connect(I.DeleteOperation, &QAction::triggered, this, [this] {
            if (const int ID = CurrentDealID(); ID >= 0 && FOpeners.DeleteOperation)
                FOpeners.DeleteOperation(ID);
        });
        // Passes the menu's own grid, whereas CurrentDealID chooses the grid by the active tab.
        connect(I.Recover, &QAction::triggered, this, [this, Grid] { RecoverToPositionClick(Grid); });
    }
    if (OptionItems) {
        I.AddOption = Add("AddOption");
        I.ModifyOption = Add("ModifyOption");
        I.DeleteOption = Add("DeleteOption");
        connect(I.AddOption, &QAction::triggered, this, [this] { AddOptionClick(); });
        connect(I.ModifyOption, &QAction::triggered, this, [this, Grid] { ModifyOptionClick(Grid); });
        connect(I.DeleteOption, &QAction::triggered, this, [this, Grid] { DeleteOptionClick(Grid); });
    }
    if (RowItems || OptionItems) {
        I.Separator = Menu->addSeparator();
    }
    if (Profit) {
        auto* Sub = new QMenu(Menu);
        Sub->setObjectName(QStringLiteral("ProfitMenu"));
        I.Profit = Menu->addMenu(Sub);
        I.Profit->setObjectName(QStringLiteral("Profit"));
        I.Pips = Sub->addAction(QString());
        I.Pips->setObjectName(QStringLiteral("Pips"));
        I.Money = Sub->addAction(QString());
        I.Money->setObjectName(QStringLiteral("Money"));
        for (QAction* A : {I.Pips, I.Money})
            A->setCheckable(true);
        // The ticks are set from ShowProfit at each opening, because the general report and the
        // trade grid share that setting: a choice made in one menu has to show in the other. The
        // pointers are copied into the lambda, so it does not depend on the parameter I.
        connect(Sub, &QMenu::aboutToShow, this, [this, Pips = I.Pips, Money = I.Money] {
            Pips->setChecked(ShowProfit.Pips);
            Money->setChecked(ShowProfit.Currency);
        });
        connect(I.Pips, &QAction::triggered, this, [this] { SetProfitMode(true); });
        connect(I.Money, &QAction::triggered, this, [this] { SetProfitMode(false); });
    }
    auto* Columns = new QMenu(Menu);
    Columns->setObjectName(QStringLiteral("ColumnsMenu"));
    I.Columns = Menu->addMenu(Columns);
    I.Columns->setObjectName(QStringLiteral("Columns"));
    // The menu is filled at each opening, since columns may have been added, removed or renamed
    // since the last one.
    connect(Columns, &QMenu::aboutToShow, this, [this, Grid, Columns] {
        // The general report offers every column of its list, shown or removed; the other grids the
        // columns of their head, shown or hidden.
        if (Grid == GeneralReportGrd) {
            BuildColumnsMenuFromList(FGeneralReportColumnHeaders, Columns, sGeneralReport);
            CheckColumnsMenuByList(Grid, FGeneralReportColumnHeaders, Columns);
        } else {
            BuildColumnsMenu(Grid, Columns, GridTypeOf(Grid));
            CheckColumnsMenu(Grid, Columns);
        }
        // Connects at each opening, which relies on the build calls above having made new actions:
        // one that was kept would run ColumnClick twice per click and undo its own change.
        for (QAction* A : Columns->actions())
            connect(A, &QAction::triggered, this, [this, Grid, A](bool Checked) {
                // The column routines read the tick as it stood before the click.
                A->setChecked(!Checked);
                ColumnClick(Grid, A);
            });
    });
    I.AutoArrange = Add("AutoArrange");
    I.AutoArrange->setCheckable(true);
    I.AutoArrange->setChecked(true);
    connect(I.AutoArrange, &QAction::triggered, this, [this, Grid] { AutoSize(Grid); });
    I.ExportHtml = Add("ExportToHtml");
    I.ExportXlsx = Add("ExportToXlsx");
    I.ExportHtml->setEnabled(bool(FOpeners.Export));
    I.ExportXlsx->setEnabled(bool(FOpeners.Export));
    connect(I.ExportHtml, &QAction::triggered, this, [this, Grid] {
        if (FOpeners.Export)
            FOpeners.Export(Grid, false);
    });
    connect(I.ExportXlsx, &QAction::triggered, this, [this, Grid] {
        if (FOpeners.Export)
            FOpeners.Export(Grid, true);
    });
}

// Changes one column and then repairs what depends on the column set: merged cells, totals and
// widths. AutoSize comes last, when the columns are final.
void TOperationsForm::ColumnClick(TStringGrid* Grid, QAction* Item) {
    if (Grid == GeneralReportGrd) {
        // The general report adds or removes the column itself, at its place in the column list.
        Grid->SplitAllCells();
        ToggleListedColumn(Grid, FGeneralReportColumnHeaders, Item, sGeneralReport);
    } else {
        ToggleColumnVisibility(Grid, Item, GridTypeOf(Grid));
    }
    // Showing or hiding a column can change which one is first in view, and that is where the
    // totals text starts.
    if (Grid == HistoryOperationGrd)
        RemergeTotalsRow(Grid);
    // These two grids are redrawn in full, rows and totals. Code 113 is one that RefreshOnMessage
    // answers with a redraw on the general tab as well.
    if (Grid == GeneralReportGrd || Grid == OptionDealsGrd)
        RefreshOnMessage(113);
    AutoSize(Grid);
}

void TOperationsForm::AutoSize(TStringGrid* Grid) {
    AutoSizeGridColumns(Grid, GridTypeOf(Grid));
}

// Moves the text of the totals row to the first column now in view. It returns early while the
// grid is being updated, when the last row need not be the totals row yet, and when there is no
// row below the heading.
void TOperationsForm::RemergeTotalsRow(TStringGrid* Grid) {
    if (Grid->IsUpdating() || Grid->RowCount() < 2)
        return;
    // Only a drawn totals row is merged; a data row never is.
    const int Row = Grid->RowCount() - 1;
    // Looks for a merged cell in the last row and takes the column its merge starts at; -1 means
    // that no totals row is drawn. If the start is already the first visible column nothing is
    // left to do, so most small scroll steps end here.
    int Base = -1;
    for (int C = 0; C < Grid->AllColCount() && Base < 0; ++C)
        if (Grid->IsMergedCell(C, Row))
            Base = Grid->BaseCell(C, Row).x();
    if (Base < 0 || Base == FirstVisibleScrolledColumn(Grid))
        return;
    // The highlighted sums belong to the old base cell, so they are copied before the merge moves
    // it. If the row started at column 2 and column 4 is now first in view, the highlights are
    // added again at column 4.
    const QVector<THighlight> Sums = Grid->Cell(Base, Row).Highlights;
    MergeTotalsRow(Grid);
    const int First = FirstVisibleScrolledColumn(Grid);
    for (const THighlight& H : Sums)
        Grid->AddHighlight(First, Row, H);
}

// A tab number without a case of its own gives the general report, so the result is usable even
// when the tab bar reports no current tab.
TStringGrid* TOperationsForm::GridOfTab(int Tab) const {
    switch (Tab) {
    case tTrade:
        return HistoryOperationGrd;
    case tOptions:
        return OptionDealsGrd;
    case tDeposit:
        return DepositsGrd;
    case tExecuted:
        return ExecutedOrdersGrd;
    default:
        return GeneralReportGrd;
    }
}

// The counterpart of GridOfTab, from grid to layout type, again with the general report as the
// fallback. It compares with the members, so it gives the right type only once the grids have been
// stored in them. A new grid needs a line in both methods.
TGridType TOperationsForm::GridTypeOf(const TStringGrid* Grid) const {
    if (Grid == HistoryOperationGrd)
        return sHistoryOperations;
    if (Grid == OptionDealsGrd)
        return sOptionDeals;
    if (Grid == DepositsGrd)
        return sAccountDeposits;
    if (Grid == ExecutedOrdersGrd)
        return sExecutedOrders;
    return sGeneralReport;
}

int TOperationsForm::ActiveTab() const {
    return ReportTab->currentIndex();
}

void TOperationsForm::SetActiveTab(int Tab) {
    ReportTab->setCurrentIndex(Tab);
}

// --- rows ---

int TOperationsForm::DealIDOfRow(TStringGrid* Grid, int Row) const {
    // Row 0 is the heading. The answer -1 means that the row has no trade, and callers act only on
    // 0 or above.
    if (!Grid || Row < 1 || Row >= Grid->RowCount())
        return -1;
    // The general report mixes several kinds of operation and keeps the kind in the first cell's
    // object. A row of another kind is refused here, so an option deal's number is not taken for a
    // trade's.
    if (Grid == GeneralReportGrd && Grid->Objects(0, Row).toInt() != TOperationData::otClosedTrade)
        return -1;
    // Deal numbers start at 1: 0 is a row without its number column.
    if (const int ID = GetGridCellInt(Grid, cWCTOperationNumberOperation, Row); ID > 0)
        return ID;
    // Without its number column the general report's row is found in the fill's list.
    if (Grid == GeneralReportGrd) {
        // The grid may be sorted, so the row is first turned back into the place where the fill
        // put it; less the heading row, that is the index: filled row 3 is OperationsData[2]. The
        // kind is tested again, so a row and an entry that do not belong together give -1 and not
        // the ID of another operation.
        const int Index = Grid->UnSortedRowIndex(Row) - 1;
        if (Index >= 0 && Index < int(OperationsData.size()) &&
            OperationsData[size_t(Index)].OperationType == TOperationData::otClosedTrade)
            return OperationsData[size_t(Index)].ID;
    }
    return -1;
}

int TOperationsForm::OptionDealIDOfRow(TStringGrid* Grid, int Row) const {
    if (!Grid || Row < 1 || Row >= Grid->RowCount())
        return -1;
    if (Grid == OptionDealsGrd) {
        // The option grid keeps the deal's ID in the first cell's object, where the general report
        // keeps the kind. An empty object would convert to 0 and look like an ID, so Ok and
        // isValid decide whether the row has one at all.
        bool Ok = false;
        const int ID = Grid->Objects(0, Row).toInt(&Ok);
        return Ok && Grid->Objects(0, Row).isValid() ? ID : -1;
    }
    if (Grid->Objects(0, Row).toInt() != TOperationData::otOptionDeal)
        return -1;
    if (const int ID = GetGridCellInt(Grid, cWCTOperationNumberOperation, Row); ID > 0)
        return ID;
    // The same way back from a sorted row to the fill's list as in DealIDOfRow, here accepting
    // option deals only.
    const int Index = Grid->UnSortedRowIndex(Row) - 1;
    if (Index >= 0 && Index < int(OperationsData.size()) &&
        OperationsData[size_t(Index)].OperationType == TOperationData::otOptionDeal)
        return OperationsData[size_t(Index)].ID;
    return -1;
}

// Goes by the active tab: the trade grid on its own tab and the general report on the others. The
// menu items that use it exist for those two grids only.
int TOperationsForm::CurrentDealID() const {
    TStringGrid* Grid = ActiveTab() == tTrade ? HistoryOperationGrd : GeneralReportGrd;
    return DealIDOfRow(Grid, Grid->Row());
}

// --- actions and popups ---

void TOperationsForm::ActionUpdate(TStringGrid* Grid) {
    TMenuItems& I = Grid == GeneralReportGrd ? GeneralItems : TradeItems;
    const TAccess& Access = FMain.Access;
    // A grid of two rows has no trade to act on. The items are greyed but their visibility stays
    // as it was; for Recover, visibility is left to the popup methods in either case.
    if (Grid->RowCount() == 2) {
        I.ModifyOperation->setEnabled(false);
        I.DeleteOperation->setEnabled(false);
        I.Recover->setEnabled(false);
        return;
    }
    // Right 211 is asked for changing and recovering a trade, right 218 for deleting one. A
    // missing right hides the item, while a missing opener only greys it.
    I.ModifyOperation->setEnabled(Access.IsInRights(211) && FOpeners.ModifyOperation);
    I.ModifyOperation->setVisible(Access.IsInRights(211));
    I.DeleteOperation->setEnabled(Access.IsInRights(218) && FOpeners.DeleteOperation);
    I.DeleteOperation->setVisible(Access.IsInRights(218));
    I.Recover->setEnabled(Access.IsInRights(211) && FOpeners.RecoverToPosition);
}

// Hides the items that depend on the row, then shows those that fit the row's kind. The items that
// do not depend on the row follow, and the separator comes last because it asks the others whether
// they are visible.
void TOperationsForm::PPGeneralReportPopup() {
    TMenuItems& I = GeneralItems;
    const TAccess& A = FMain.Access;
    TStringGrid* G = GeneralReportGrd;
    const int Row = G->Row();
    const bool OnlyOptions = FMain.UseOptions && FMain.UseOnlyOptions;
    for (QAction* Item : {I.ModifyOperation, I.DeleteOperation, I.Recover, I.ModifyOption, I.DeleteOption})
        Item->setVisible(false);
    // The range is tested first, so the heading's object, which holds a column ID, is not mistaken
    // for a kind.
    const int Kind = Row >= 1 && Row < G->RowCount() && !OperationsData.empty() ? G->Objects(0, Row).toInt() : 0;
    if (Kind == TOperationData::otClosedTrade) {
        I.ModifyOperation->setVisible(A.IsInRights(211));
        I.ModifyOperation->setEnabled(A.IsInRights(211) && FOpeners.ModifyOperation);
        I.DeleteOperation->setVisible(A.IsInRights(218));
        I.DeleteOperation->setEnabled(A.IsInRights(218) && FOpeners.DeleteOperation);
        I.Recover->setVisible(A.IsInRights(211) && A.IsInRights(204));
        // The manager can take the symbol column out of this report. Without it, the name comes
        // from the trade in the model, found by the row's ID.
        QString SymbolName;
        if (const int Col = GetColumnIndexByCaption(G, cWCTClientsPositionsSymbol); Col >= 0)
            SymbolName = G->Cells(Col, Row);
        else if (const TDeal* D = FMain.Data->DealByID(DealIDOfRow(G, Row)))
            SymbolName = D->SymbolName;
        // A trade in a symbol marked ctNotTradable cannot be recovered. A name that gives no
        // symbol leaves S null and does not block by itself; the right and the opener then decide.
        const TSymbol* S = FMain.Data->Symbols()->GetSymbolByName(SymbolName);
        I.Recover->setEnabled(!(S && S->CalculationTypeID == ctNotTradable) && A.IsInRights(211) &&
                              FOpeners.RecoverToPosition);
    } else if (Kind == TOperationData::otOptionDeal) {
        I.ModifyOption->setVisible(A.IsInRights(211));
        I.ModifyOption->setEnabled(true);
        I.DeleteOption->setVisible(A.IsInRights(218));
        I.DeleteOption->setEnabled(true);
    }
    I.AddOption->setVisible(FMain.UseOptions);
    I.Profit->setVisible(!OnlyOptions);
    I.NewOperation->setVisible(!OnlyOptions && A.IsInRights(217));
    I.NewOperation->setEnabled(bool(FOpeners.NewOperation));
    I.Separator->setVisible(I.NewOperation->isVisible() || I.ModifyOperation->isVisible() ||
                            I.DeleteOperation->isVisible() || I.Recover->isVisible() || I.AddOption->isVisible() ||
                            I.ModifyOption->isVisible() || I.DeleteOption->isVisible());
}

void TOperationsForm::PPhistoryOperationsPopup() {
    TMenuItems& I = TradeItems;
    const TAccess& A = FMain.Access;
    TStringGrid* G = HistoryOperationGrd;
    const bool OnlyOptions = FMain.UseOptions && FMain.UseOnlyOptions;
    I.NewOperation->setVisible(!OnlyOptions && A.IsInRights(217));
    I.NewOperation->setEnabled(bool(FOpeners.NewOperation));
    I.Recover->setVisible(A.IsInRights(204) && A.IsInRights(211));
    // Sets the items by rights and row count; the code below narrows this for the selected row. It
    // has to run first, because it would otherwise enable what the row test has switched off.
    ActionUpdate(G);
    const int Row = G->Row();
    if (DealIDOfRow(G, Row) >= 0) {
        const int Col = GetColumnIndexByCaption(G, cWCTClientsPositionsSymbol);
        // Without a symbol column S stays null, and the test for a symbol that cannot be traded
        // does not hold Recover back.
        const TSymbol* S = Col >= 0 ? FMain.Data->Symbols()->GetSymbolByName(G->Cells(Col, Row)) : nullptr;
        I.Recover->setEnabled(!(S && S->CalculationTypeID == ctNotTradable) && A.IsInRights(211) &&
                              FOpeners.RecoverToPosition);
    } else {
        // A row without a trade number, or no row at all: the three items that need a trade go
        // grey, while adding a new one stays possible.
        I.ModifyOperation->setEnabled(false);
        I.DeleteOperation->setEnabled(false);
        I.Recover->setEnabled(false);
    }
    I.Separator->setVisible(I.NewOperation->isVisible() || I.ModifyOperation->isVisible() ||
                            I.DeleteOperation->isVisible() || I.Recover->isVisible());
}

void TOperationsForm::OptionDealsPopup() {
    TMenuItems& I = OptionItems;
    const TAccess& A = FMain.Access;
    // True only on a row that carries a deal's ID, so change and delete stay grey on the others.
    // Adding an option needs no row and depends on UseOptions alone.
    const bool HasRow = OptionDealIDOfRow(OptionDealsGrd, OptionDealsGrd->Row()) >= 0;
    I.AddOption->setVisible(FMain.UseOptions);
    I.ModifyOption->setVisible(A.IsInRights(211));
    I.DeleteOption->setVisible(A.IsInRights(218));
    I.ModifyOption->setEnabled(HasRow && OptionDealsGrd->RowCount() > 2);
    I.DeleteOption->setEnabled(HasRow && OptionDealsGrd->RowCount() > 2);
}

void TOperationsForm::RecoverToPositionClick(TStringGrid* Grid) {
    // The trade of the row selected now, not one remembered from an earlier row change.
    const int ID = DealIDOfRow(Grid, Grid->Row());
    if (ID >= 0 && FOpeners.RecoverToPosition)
        FOpeners.RecoverToPosition(ID);
}

void TOperationsForm::AddOptionClick() {
    // The ID -1 asks for a new deal on this account. SetUnchanged comes last, so that what
    // OptionCmbChange does to the form is not taken for the user's own edit.
    TModifyOptionDealFrm* Form = ShowModifyOptionDealForm(parentWidget(), FMain, -1, FTraderID);
    Form->OptionCmbChange();
    Form->SetUnchanged();
}

void TOperationsForm::ModifyOptionClick(TStringGrid* Grid) {
    const int ID = OptionDealIDOfRow(Grid, Grid->Row());
    if (ID >= 0)
        ShowModifyOptionDealForm(parentWidget(), FMain, ID, FTraderID);
}

void TOperationsForm::DeleteOptionClick(TStringGrid* Grid) {
    const int ID = OptionDealIDOfRow(Grid, Grid->Row());
    if (ID < 0)
        return;
    // The answer to the question can come after this window has closed. Self is then null and
    // nothing is sent. The two IDs are copied into the lambda, while Main is held by reference and
    // so has to outlive the question.
    QPointer<TOperationsForm> Self(this);
    const int TraderID = FTraderID;
    IMainForm& Main = FMain;
    Main.AskQuestion(RowQuestion(cTODeleteOperation, ID), [Self, &Main, ID, TraderID](bool Yes) {
        if (!Yes || !Self)
            return;
        TServerRequests* Server = Main.Server();
        if (!Server)
            return;
        Server->Manager_DeleteOptionDeal(ID, Main.AnswerHandler(), mptMiddle, 1);
        // The mark is set as soon as the request has been sent, without waiting for its answer.
        // The account is looked up by ID again, because it may have gone while the question was
        // open.
        if (TTrader* T = Main.Data ? Main.Data->MainFilter()->GetTraderByID(TraderID) : nullptr)
            T->IsOptionDealDeleted = true;
    });
}

// The menu makes the two units exclude each other. They are still two flags, because the profile
// stores and loads them separately and ShowReport passes both on.
void TOperationsForm::SetProfitMode(bool Pips) {
    ShowProfit.Pips = Pips;
    ShowProfit.Currency = !Pips;
    Refresh();
}

// --- download and redraw ---

void TOperationsForm::LoadBtnClick() {
    // Without a server or a connection only a notice appears. The window is not locked then, since
    // no answer would come to unlock it.
    TServerRequests* Server = FMain.Server();
    if (!Server || !FMain.IsOnlineServerStatus()) {
        FMain.ShowNotice(cCUTnoConnectToServer, cNoConnectionMs, false);
        return;
    }
    try {
        Server->GetOperationHistory(FTraderID, StartDate, EndDate, FMain.AnswerHandler(), mptHigh, 3, false, false);
        Server->GetClientDepositOperations(FTraderID, FMain.AnswerHandler(), mptHigh, 3);
        Server->GetClientExecutedOrders(FTraderID, FMain.AnswerHandler(), mptHigh, 3, false, false);
        // Lock and flag come after all three requests. If one of them throws, FIsLoadButtonClick
        // keeps its earlier value and the handler below releases the lock.
        FMain.LockedWindows().Lock(ClassName());
        FIsLoadButtonClick = true;
    } catch (const std::exception&) {
        FMain.LockedWindows().Unlock(ClassName());
    }
}

void TOperationsForm::CmbBxperiodChange() {
    {
        // Blocked because the calls below work on the combo itself and must not start this handler
        // again.
        const QSignalBlocker Block(CmbBxperiod);
        ApplyReportPeriod(CmbBxperiod, EndDate, StartDate, FMain.RealServerTime, PeriodDialog);
        // For any entry but the chosen range, the report ends with today's last moment by server
        // time. The entry for the range gets its plain caption back, in place of the dates of an
        // earlier choice.
        if (CmbBxperiod->currentIndex() != cChooseIndex) {
            EndDate = EndOfTheDay(FMain.RealServerTime);
            CmbBxperiod->setItemText(cChooseIndex, cPDTEnter);
        }
    }
    // Redraws from the trades already in the model. It does not ask the server for the new period;
    // that takes another click on the download button.
    ShowReport();
}

// Fills the grid of the active tab only; the others get their rows when ViewPanel brings them up.
// In the cases with a totals row it follows the data rows, and AutoSize comes after the rows and
// totals, so that the widths take in all of the content.
void TOperationsForm::ShowReport() {
    if (!FIsLoadButtonClick || !FMain.Data)
        return;
    ResetStatistics();
    switch (ActiveTab()) {
    case tGeneral:
        FillGeneralReport();
        Settings.StartDate = StartDate;
        Settings.EndDate = EndDate;
        WholeCount = CountDeals();
        AddGeneralReportTotalsRow();
        ActionUpdate(GeneralReportGrd);
        AutoSize(GeneralReportGrd);
        break;
    case tTrade: {
        FillTradeOperationsGrid();
        WholeCount = 0;
        const int Count = CountOperations();
        // The rows list a trade closed at the period's very start: so do the totals.
        Settings.StartDate = std::nextafter(StartDate, -1e9);
        Settings.EndDate = EndDate;
        AddReportTotalsRow(ShowResult, ShowProfit.Currency, ShowProfit.Pips, HistoryOperationGrd, Settings,
                           FTraderID, Count, TDataTotalsSource(*FMain.Data));
        // Undoes the shift made for the totals. Settings belongs to the window and outlives this
        // call: with a start of 45000.0 the totals worked with the next double below it, and later
        // readers get 45000.0 again.
        Settings.StartDate = StartDate;
        ActionUpdate(HistoryOperationGrd);
        AutoSize(HistoryOperationGrd);
        break;
    }
    case tOptions:
        FillOptionDealsGrid();
        AddOptionDealsTotalsRow();
        AutoSize(OptionDealsGrd);
        OptionItems.ModifyOption->setEnabled(OptionDealsGrd->RowCount() > 2);
        OptionItems.DeleteOption->setEnabled(OptionDealsGrd->RowCount() > 2);
        break;
    case tDeposit: {
        const int N = FillDepositsGrid();
        AddDepositTotalsRow(DepositsGrd, N, FTraderID, EndDate, StartDate, TDataTotalsSource(*FMain.Data));
        AutoSize(DepositsGrd);
        break;
    }
    case tExecuted: {
        const int N = FillExecutedOrdersGrid();
        // Keeps at least the heading and one blank row: 0 orders give 2 rows, 5 orders give 6.
        ExecutedOrdersGrd->SetRowCount(std::max(2, N + 1));
        AutoSize(ExecutedOrdersGrd);
        break;
    }
    default:
        break;
    }
    // Runs for these four grids whichever tab was filled. The executed orders grid is left out
    // because the constructor has set up its sorting.
    for (TStringGrid* G : {GeneralReportGrd, HistoryOperationGrd, OptionDealsGrd, DepositsGrd})
        SetupGridSorting(G);
}

bool TOperationsForm::CloseWhenAccountGone() {
    // FClosing stops a second round if closing the window leads back here. Without data nothing
    // can be said about the account, so that does not count as a deletion.
    if (FClosing || !FMain.Data || Trader())
        return false;
    FClosing = true;
    // The lock is released before the window closes, and true tells the caller to leave the window
    // alone from then on.
    FMain.LockedWindows().Unlock(ClassName());
    FMain.ShowNotice(cSMAccountDeletedAnother, cAccountGoneMs, false);
    close();
    return true;
}

// Codes 20, 21, 37 and 113 redraw and unlock, 12, 33 and 154 only test whether the account still
// exists, and other codes are ignored. ViewPanel and ColumnClick call it with the same codes to
// get a redraw, so a change to this list affects them too.
void TOperationsForm::RefreshOnMessage(int messCode) {
    switch (messCode) {
    case 20:
    case 21:
    case 37:
    case 113:
        break;
    case 12:
    case 33:
    case 154:
        // An account deletion: a window waiting for the account's lists would wait for ever.
        CloseWhenAccountGone();
        return;
    default:
        return;
    }
    RemoveEmptyColumns(HistoryOperationGrd);
    if (CloseWhenAccountGone())
        return;
    // On the general tab, codes 20 and 21 do not redraw and 113 does. The window is unlocked in
    // both cases.
    if (!(ActiveTab() == tGeneral && (messCode == 20 || messCode == 21)))
        ShowReport();
    FMain.LockedWindows().Unlock(ClassName());
}

void TOperationsForm::ViewPanel() {
    const bool RightToLeft = CurrLang == QLatin1String("ar");
    for (TStringGrid* G : {GeneralReportGrd, HistoryOperationGrd, OptionDealsGrd, DepositsGrd, ExecutedOrdersGrd})
        G->setLayoutDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The tab number is also the panel index, which holds because both were added in the same
    // order.
    const int Tab = ActiveTab();
    Panels->setCurrentIndex(Tab);
    switch (Tab) {
    case tGeneral:
    case tOptions:
        // The code has to be one that RefreshOnMessage redraws for on this tab. Code 21 would
        // leave the general report as it is, so that tab uses 113.
        RefreshOnMessage(113);
        break;
    case tTrade:
    case tDeposit:
        RefreshOnMessage(21);
        break;
    case tExecuted:
        RefreshOnMessage(37);
        break;
    default:
        break;
    }
    // Needed besides the sizing in ShowReport, which returns early before the first download and
    // then sets no widths.
    AutoSize(GridOfTab(Tab));
}

void TOperationsForm::resizeEvent(QResizeEvent* Event) {
    TServerMessageDependingWindow::resizeEvent(Event);
    // Guards against a resize that arrives before the constructor has made the tab bar.
    if (ReportTab)
        AutoSize(GridOfTab(ActiveTab()));
}

// Disables the tabs as well as the grids, so the active tab, which decides what the next redraw
// fills, stays the same while the window is locked.
void TOperationsForm::LockForm() {
    for (QWidget* W : QList<QWidget*>{ReportTab, CmbBxperiod, LoadBtn, ReportButton, ReportXLSXBtn, CancelBtn,
                                      GeneralReportGrd, HistoryOperationGrd, OptionDealsGrd, DepositsGrd,
                                      ExecutedOrdersGrd})
        W->setEnabled(false);
}

// The export buttons are left out of the list, because enabling them with the rest would offer an
// export that has no opener.
void TOperationsForm::UnLockForm() {
    for (QWidget* W : QList<QWidget*>{ReportTab, CmbBxperiod, LoadBtn, CancelBtn, GeneralReportGrd,
                                      HistoryOperationGrd, OptionDealsGrd, DepositsGrd, ExecutedOrdersGrd})
        W->setEnabled(true);
    ReportButton->setEnabled(bool(FOpeners.Export));
    ReportXLSXBtn->setEnabled(bool(FOpeners.Export));
}

// --- profile ---

void TOperationsForm::SaveSettingHistoryPositionGrid(TOptionsSection& Profile) {
    TOptionsSection* S = ReplaceSection(Profile, QStringLiteral("SetingsHistoryPosition"));
    // Each column's hidden state is saved under its heading text. A column without a heading has
    // no key and is skipped.
    for (int C = 0; C < HistoryOperationGrd->AllColCount(); ++C)
        if (!HistoryOperationGrd->Cells(C, 0).isEmpty())
            S->AddOption(HistoryOperationGrd->Cells(C, 0), HistoryOperationGrd->IsHiddenColumn(C));
    S->AddOption(QStringLiteral("Currency"), ShowProfit.Currency);
    S->AddOption(QStringLiteral("Pips"), ShowProfit.Pips);
    S->AddOption(QStringLiteral("Profit_R"), ShowResult.Profit);
    S->AddOption(QStringLiteral("Swop"), ShowResult.Svop);
    S->AddOption(QStringLiteral("Result_R"), ShowResult.Result);
}

void TOperationsForm::LoadSettingHistoryPositionGrid(const TOptionsSection* Profile) {
    const TOptionsSection* S = Profile ? Profile->FindOptionsSection(QStringLiteral("SetingsHistoryPosition")) : nullptr;
    if (S) {
        // Only hides. A saved false does not bring back a column that HideTradeCommission has
        // hidden before.
        for (int C = 0; C < HistoryOperationGrd->AllColCount(); ++C) {
            const TOption* O = S->FindOption(HistoryOperationGrd->Cells(C, 0));
            if (O && O->Value().toBool())
                HistoryOperationGrd->HideColumn(C);
        }
        // An option the profile lacks leaves the flag at its present value, so a section with only
        // some of the options can still be read.
        auto Flag = [S](const char* Name, bool& Value) {
            if (const TOption* O = S->FindOption(QLatin1String(Name)))
                Value = O->Value().toBool();
        };
        Flag("Currency", ShowProfit.Currency);
        Flag("Pips", ShowProfit.Pips);
        Flag("Profit_R", ShowResult.Profit);
        Flag("Swop", ShowResult.Svop);
        Flag("Result_R", ShowResult.Result);
    }
    // Keeps at least one part of the result and one unit of profit switched on: if all three
    // result flags are false, Profit is turned on, and if both units are false, Currency is.
    if (!ShowResult.Profit && !ShowResult.Svop && !ShowResult.Result)
        ShowResult.Profit = true;
    if (!ShowProfit.Currency && !ShowProfit.Pips)
        ShowProfit.Currency = true;
}

void TOperationsForm::LoadSettingsGeneralReportGrid(const TOptionsSection* Profile) {
    const TOptionsSection* Grid = Profile ? Profile->FindOptionsSection(QStringLiteral("GeneralReportGrd")) : nullptr;
    const TOptionsSection* Cols = Grid ? Grid->FindOptionsSection(QStringLiteral("Cols")) : nullptr;
    if (!Cols)
        return;
    // The profile lists the columns the manager kept, in their order: those taken out are not
    // there, those added are. A column the list does not offer now (the bonus without bonuses) is
    // left out.
    QList<int> IDs;
    // The child sections are named by column ID written as text. A caption that is no number is
    // passed over.
    for (int I = 0; I < Cols->ChildCount(); ++I) {
        bool Ok = false;
        const int ID = Cols->Child(I)->Caption().toInt(&Ok);
        if (Ok)
            IDs << ID;
    }
    TStringGrid* G = GeneralReportGrd;
    // The columns are put in place first. Only then can the loop below go through the grid as it
    // finally stands and find each width by column ID.
    ArrangeListedColumns(G, FGeneralReportColumnHeaders, IDs);
    for (int C = 0; C < G->AllColCount(); ++C) {
        const TOptionsSection* Entry = Cols->FindOptionsSection(QString::number(G->Objects(C, 0).toInt()));
        const TOption* Width = Entry ? Entry->FindOption(QStringLiteral("ColWidth")) : nullptr;
        // A missing or zero width leaves the column as it is. C counts all columns, hidden ones
        // included, while SetColWidths is given the displayed index, hence the conversion.
        if (const int W = Width ? Width->Value().toInt() : 0; W > 0)
            G->SetColWidths(G->DisplColIndex(C), W);
    }
}

void TOperationsForm::SaveLayouts(TOptionsSection& Profile) {
    SaveGridLayouts(this, Profile, FMain.UseOnlyOptions);
    // The layouts keep the entry of a column a grid lacks now (an option column, until the server
    // offers it): a column of the general report's list that the grid lacks was taken out by the
    // manager, and its entry would bring it back.
    TOptionsSection* Grid = Profile.FindOptionsSection(QStringLiteral("GeneralReportGrd"));
    TOptionsSection* Cols = Grid ? Grid->FindOptionsSection(QStringLiteral("Cols")) : nullptr;
    const QList<int> Listed = ListedColumnIDs(FGeneralReportColumnHeaders);
    // Runs backwards, because deleting a child moves those after it forward. Without a Cols
    // section it starts at -1 and does nothing.
    for (int I = Cols ? Cols->ChildCount() - 1 : -1; I >= 0; --I) {
        bool Ok = false;
        const int ID = Cols->Child(I)->Caption().toInt(&Ok);
        bool InGrid = false;
        for (int C = 0; C < GeneralReportGrd->AllColCount() && !InGrid; ++C)
            InGrid = GeneralReportGrd->Objects(C, 0).toInt() == ID;
        // An entry goes only if its caption is a number, the report's list offers that column and
        // the grid lacks it. An ID outside the list is kept.
        if (Ok && Listed.contains(ID) && !InGrid)
            delete Cols->Child(I);
    }
    // Called after the general layouts and kept in a section of its own, which
    // LoadSettingHistoryPositionGrid reads.
    SaveSettingHistoryPositionGrid(Profile);
}

void TOperationsForm::KeepInProfile() {
    if (FKept)
        return;
    // A single closing can pass through both closeEvent and done. The flag makes sure the profile
    // is written once.
    FKept = true;
    if (TOptionsSection* Profile = FMain.ProFile()) {
        if (TOptionsSection* Old = Profile->FindOptionsSection(ClassName()))
            delete Old;
        SaveLayouts(*Profile);
        SaveSettings(ReplaceSection(*Profile, ClassName()));
    }
    // Cleared at closing and not only at destruction, which may come later, so that
    // ShowOperationsForm does not take a closing window for an open one.
    if (OperationsForm == this)
        OperationsForm = nullptr;
}

void TOperationsForm::closeEvent(QCloseEvent* Event) {
    KeepInProfile();
    TServerMessageDependingWindow::closeEvent(Event);
}

// Escape ends a dialog through this method, so the layouts are saved here as well as in
// closeEvent.
void TOperationsForm::done(int Result) {
    KeepInProfile();
    TServerMessageDependingWindow::done(Result);
}

// Returns null without data or when the account is not in the main filter, so callers have to test
// the result. The window deletes itself on close, so a stored pointer does not stay valid.
TOperationsForm* ShowOperationsForm(QWidget* Owner, IMainForm& Main, int TraderID, TOperationsOpeners Openers) {
    if (!Main.Data || !Main.Data->MainFilter()->GetTraderByID(TraderID))
        return nullptr;
    // Closing the old window saves its layouts through KeepInProfile. This has to happen before
    // the new one is built, whose constructor reads them from the profile.
    if (OperationsForm) {
        // One report at a time: the one open for another account gives way.
        OperationsForm->close();
    }
    auto* Form = new TOperationsForm(Owner, Main, TraderID, std::move(Openers));
    // Set before show, because Qt applies a change of modality only when a window is shown.
    Form->setWindowModality(Main.LocalPagination ? Qt::NonModal : Qt::ApplicationModal);
    Form->show();
    return Form;
}
