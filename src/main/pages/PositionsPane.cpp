// Creation of the current positions pane, its fills and its quote refresh.

#include "main/pages/PositionsPane.h"

#include "main/pages/PageWidgets.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "grids/PositionGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The additional parameters shown at first: margin, take profit, stop loss, swap, the borders, the
// payout and the option expiry.
constexpr std::uint16_t cDefaultAdditionalParams = 989;
} // namespace

TPositionsPane::TPositionsPane(TPageContext& Context, TViewRecords Records, QObject* Parent)
    : QObject(Parent), Ctx(Context), FRecords(Records) {
    // Before the profile: what a manager without saved choices sees.
    FRecords.Profit = {true, false};
    FRecords.AdditionalParameters0 = cDefaultAdditionalParams;
}

TPositionsPane::~TPositionsPane() = default;

QWidget* TPositionsPane::CreateControls(QWidget* Parent) {
    CurrentPositionsPanel = new QWidget(Parent);
    CurrentPositionsPanel->setObjectName(QStringLiteral("CurrentPositionsPanel"));
    auto* P = new QVBoxLayout(CurrentPositionsPanel);
    P->setContentsMargins(0, 0, 0, 0);
    P->setSpacing(0);
    JvImgBtnHideTerminal = new QPushButton(CurrentPositionsPanel);
    JvImgBtnHideTerminal->setObjectName(QStringLiteral("JvImgBtnHideTerminal"));
    JvImgBtnHideTerminal->setFlat(true);
    JvImgBtnHideTerminal->setStyleSheet(
        QStringLiteral("text-align:left;padding:4px 8px;background:#E4E8EE;"));
    P->addWidget(JvImgBtnHideTerminal);
    CurrentPositionsGrid =
        PageWidgets::NamedGrid(QStringLiteral("CurrentPositionsGrid"), CurrentPositionsPanel);
    P->addWidget(CurrentPositionsGrid, 1);
    // The popup and its "Columns" submenu belong to the window, as the other grids' menus do.
    CurrentPositionsPopup = new QMenu(Ctx.Window());
    CurrentPositionsPopup->setObjectName(QStringLiteral("CurrentPositionsPopup"));
    CurrentPositionsGrid->PopupMenu = CurrentPositionsPopup;
    CurrentPositionsColumsPopup = CurrentPositionsPopup->addMenu(cPPCColumns);
    CurrentPositionsColumsPopup->setObjectName(QStringLiteral("CurrentPositionsColumsPopup"));
    CurrentPositionsColumsPopup->menuAction()->setObjectName(QStringLiteral("CurrentPositionsColumsPopup"));
    return CurrentPositionsPanel;
}

void TPositionsPane::Create() {
    TStringGrid* G = Grid();
    FFill = std::make_unique<TPositionsGridFill>(G);
    G->OnClickCell = [this](int ARow, int ACol) { CurrentPositionsGridClickCell(ARow, ACol); };
    G->OnDblClickCell = [this](int ARow, int ACol) { CurrentPositionsGridDblClickCell(ARow, ACol); };
    // A head click sorts the rows; each rebuild keeps that order.
    G->SortSettings.Show = true;
    G->OnClickSort = [this](TStringGrid*, int) { SortRows(); };
    G->OnRightClickCell = [this](int ARow, int ACol) { CurrentPositionsGridRightClickCell(ARow, ACol); };
    G->OnMouseMoveCell = [this](int ACol, int ARow) { CurrentPositionsGridMouseMove(ACol, ARow); };
    // A cell marked within the stop level keeps its colour in the selected row.
    G->OnGetCellColor = [](TStringGrid* Grid, int ACol, int ARow, bool Selected, QColor& Brush, QFont&) {
        if (Selected && ARow > 0 && Grid->Colors(ACol, ARow) == ColorFromTColor(cStopLevelCellColor))
            Brush = ColorFromTColor(cStopLevelCellColor);
    };
    // The title of the pane names the account it shows.
    if (QPushButton* Head = JvImgBtnHideTerminal) {
        auto* Layout = new QHBoxLayout(Head);
        Layout->setContentsMargins(8, 0, 8, 0);
        CurrentTradeLbl = new QLabel(cMFTrade, Head);
        CurrentTradeLbl->setObjectName(QStringLiteral("CurrentTradeLbl"));
        CurrentTradeLbl->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The fold button's own text ("Positions") starts at the left: the title stands apart from it.
        Layout->addStretch(1);
        Layout->addWidget(CurrentTradeLbl);
        Head->setMinimumHeight(CurrentTradeLbl->sizeHint().height() + 8);
        PlaceTitle();
    }
    CreateMenuItems();
    PushContext(false);
}

void TPositionsPane::PlaceTitle() {
    auto* Head = CurrentTradeLbl ? qobject_cast<QPushButton*>(CurrentTradeLbl->parentWidget()) : nullptr;
    if (!Head || !Head->layout())
        return;
    const int Caption = Head->text().isEmpty() ? 0 : Head->fontMetrics().horizontalAdvance(Head->text()) + 16;
    Head->layout()->setContentsMargins(8 + Caption, 0, 8, 0);
}

int TPositionsPane::ShownTraderID() const {
    return FFill ? FFill->Context.TraderID : -1;
}

bool TPositionsPane::ProfitInMoney() const {
    return FRecords.Profit.Currency;
}

bool TPositionsPane::ProfitInPips() const {
    return FRecords.Profit.Pips;
}

std::uint16_t TPositionsPane::CurrentPositionsAdditionalParams() const {
    return FRecords.AdditionalParameters0;
}

bool TPositionsPane::OptionExpirationCloseDate() const {
    return FRecords.OptionExpirationCloseDate;
}

bool TPositionsPane::OptionExpirationRemainedTime() const {
    return FRecords.OptionExpirationRemainedTime;
}

void TPositionsPane::PushContext(bool KeepAccount) {
    TPositionRowContext& C = FFill->Context;
    C.Data = Ctx.Data();
    if (!KeepAccount)
        C.TraderID = Ctx.CurrentTraderID();
    C.ProfitInMoney = ProfitInMoney();
    C.ProfitInPips = ProfitInPips();
    C.AdditionalParams = CurrentPositionsAdditionalParams();
    C.Expiry = {OptionExpirationCloseDate(), OptionExpirationRemainedTime()};
    C.ServerTime = Ctx.ServerTime();
    C.CanModify = bool(Openers.ChangePositionOrOrder);
    C.CanClose = bool(Openers.CloseOrder);
    C.CanCloseOption = bool(Openers.CloseOptionPosition);
    C.HotCell = FCurrentPositionsGridOldHighlightedCell;
}

void TPositionsPane::DrawCurrentPositionsGrid() {
    if (!FFill)
        return;
    TStringGrid* G = Grid();
    G->BeginUpdate();
    FCurrentPositionsGridOldHighlightedCell = QPoint(-1, -1);
    const Structure::TTrader* Trader = Ctx.Data()->MainFilter()->GetTraderByID(Ctx.CurrentTraderID());
    // The volume column shows the amount for an account trading in money.
    if (Trader && IsTraderTradingInMoney(Trader))
        ReplaceGridColumn(G, 33, 288);
    else if (Trader)
        ReplaceGridColumn(G, 288, 33);
    PushContext(false);
    FFill->Fill();
    SortRows();
    if (CurrentTradeLbl)
        CurrentTradeLbl->setText(Trader ? cMFTrade + QStringLiteral(" - ") + QString::number(Trader->ID())
                                        : cMFTrade);
    AutoSizeGridColumns(G, sPositions);
    G->EndUpdate();
}

void TPositionsPane::SortRows() {
    const TGridSortSettings& S = Grid()->SortSettings;
    if (FFill && S.Column >= 0)
        FFill->SortRows(S.Column, S.Direction == sdDescending);
}

void TPositionsPane::DrawHedgeAssetsGrid() {
    const Structure::TTrader* Trader = Ctx.Data()->MainFilter()->GetTraderByID(Ctx.CurrentTraderID());
    if (!Shell.ShowHedgeAssets)
        return;
    // No coverage at all: nothing to show.
    Shell.ShowHedgeAssets(Trader && Trader->Group.get() && Trader->HedgeStrategyID != 1 ? Trader : nullptr);
}

void TPositionsPane::RefreshOnQuote(const QSet<QString>& Symbols) {
    if (!FFill)
        return;
    PushContext(true);
    FFill->RefreshOnQuote(Symbols);
}

int TPositionsPane::UpdateOptionPositions(const QString& SymbolName) {
    if (!FFill)
        return 0;
    Structure::TTrader* Trader = FFill->Account();
    if (!Trader || Trader->ID() != Ctx.CurrentTraderID())
        return 0;
    PushContext(true);
    // IDs only, one item at a time under the array's lock: the rows are formatted from the model as
    // it stands when they are painted.
    QVector<int> IDs;
    const TOptionPositions& Options = *Trader->OptionPositions;
    for (int N = 0, Count = Options.Length(); N < Count; ++N) {
        Options.Lock();
        if (const TOptionPosition* O = Options.GetItem(N);
            O && (SymbolName.isEmpty() || O->SymbolName == SymbolName))
            IDs << O->ID;
        Options.UnLock();
    }
    int Rows = 0;
    for (int ID : IDs)
        if (const int Row = FFill->RowOf(prOptionPosition, ID); Row > 0) {
            Grid()->RefreshRow(Row);
            ++Rows;
        }
    return Rows;
}

void TPositionsPane::ViewChanged(int Code) {
    PushContext(true);
    Grid()->RefreshVisibleRows();
    if (Shell.RefreshOnMessage)
        Shell.RefreshOnMessage(Code);
}
