// The heads of the main window's grids, their column menus and their layouts in the profile.

#include "MainHeads_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridLayouts.h"
#include "ClientLayer/ui/GridServices.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "main/parts/GridHeadTable.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainRefresh.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>

namespace {

// A head as the manager sees it: "~" hidden, ">" right-aligned, "^" centred; the captions of the
// English defaults.
struct THeadCase {
    const char* Grid;
    QStringList Columns;
};

const QList<THeadCase>& EnglishHeads() {
    static const QList<THeadCase> Cases = {
        {"RegistrationGrid",
         {"^", "Group", "Number", "Name", "City", "Registration date", "Email", "Address", "Comment"}},
        {"OnlineGrid",
         {"^", "Group", "Number", "Name", "Address", "Email", "Registration IP", "Current IP", "Status",
          "Authorization date", "Logout date"}},
        // Without bonuses and the option module: 16 columns, five of them hidden.
        {"TradeGrid",
         {"^", "Group", "Number", "Name", "~>Leverage", ">Deposit", ">Withdraw", ">In-out", ">Deals",
          ">Margin level", ">Profit", "~>Sum/Margin", "~>Free", ">Equity", "~>Balance", "~>Personal equity"}},
        {"CurrentPositionsGrid",
         {"Symbol", "Number", "Type", ">Volume", "Open date", ">Open price", "~Additional parameters",
          ">Current price", ">Profit", ">", ">"}},
        {"CoverageGrd",
         {"Group", "Number", "Status", ">Delay", "Strategy", ">Deposit", ">Withdraw", ">Deals", ">Profit",
          ">Equity", ">Coverage deals", ">Coverage profit", ">Result"}},
        {"HedgeAssetsGrid",
         {"Symbol", "Number", "Coverage Number", "Type", ">Volume", "Date", ">Open price", ">Current price",
          ">Profit"}},
        {"ReportAccountGrid",
         {"Group", "Number", "Name", ">Deposit", ">Withdraw", ">In-out", ">Deals volume", ">Deals"}},
        {"ReportGroupGrid", {"Group", ">Deposit", ">Withdraw", ">In-out*", ">Deals", ">Equity*"}},
        {"ReportTradeGrid",
         {"Group", "Account", "Name", "Number", "Symbol", "Type", ">Volume", ">Sum/Margin", ">Open price",
          ">Close price", "Open date", "Close date", "~>Swap", ">Commission", ">Profit", "~Opening type",
          "~Type of closure"}},
        {"SymbolsGrid",
         {"Symbol", "Name", ">Bid", ">Ask", ">Spread", "Time", ">Swap long", ">Swap short",
          "Calculation type", ">Digits", ">Gap level", ">Stop level", ">Delay"}},
        {"BrokersGrid",
         {"Number",
          "Name",
          "View accounts",
          "Create accounts",
          "Modify accounts",
          "Delete accounts",
          "Trade",
          "In-out money",
          "Modify deposit operations",
          "Delete deposit operations",
          "Coverage",
          "Modify symbols",
          "Add operations",
          "Modify operations",
          "Delete operations",
          "Add quotes",
          "Administrator",
          "IP control",
          "Export to HTML/XLSX",
          "~Registration date",
          "Show contacts",
          "Authorization date",
          "Logout date",
          "Last IP"}},
        {"BrokerAllGroupGrid", {"ID", "Name", "Deposit currency", "Description", "Account type"}},
        {"HedgeSymbolsGrid",
         {"Symbol", "Coverage name", ">Swap long", ">Swap short", "Coverage Allowed", ">Buy/Buy covered",
          ">Sell/Sell covered", ">Net/Net covered", ">Profit/Profit covered"}},
        {"CoverageHedgePositionsGrd",
         {"Symbol", "Group", "Account", "Number", "Coverage Number", "Type", ">Volume", "Date", ">Open price",
          ">Current price", ">Profit"}},
        {"CoveragePositionsGrd",
         {"Group", "Account", "~Name", "Number", "Symbol", "Type", ">Volume", "Open date", ">Open price",
          "Additional parameters", ">Current price", ">Profit", "Strategy", ">", ">"}},
        {"RiskDeskDealsGrd",
         {"Group", "Account", "Number", "Symbol", "Type", "Additional parameters", ">Sum", ">Open price",
          ">Close price", ">Open date", ">Close date", ">Profit"}},
        {"RiskDeskAccountsGrid",
         {"Group", "Account", "Name", "Email", ">Deposit", ">Withdraw", ">In-out", ">Volume", ">Deals count",
          ">Wins $/%", ">Losses $/%", ">Profit", ">Equity"}},
        {"MonitorGrid", {"Parameter", "Value"}},
        {"DataFeedsGrid", {"Name", "Value", "Description", "Edit", "Delete"}},
        {"IPAccessGrid", {"Parameter", "First IP", "Last IP", "Edit", "Delete"}},
        {"AdminSymbolsGrid",
         {"Symbol", "Description", "Calculation type", "Symbol group", "Quotes Feed", ">Spread bid",
          ">Spread ask", ">Stop level", ">Gap level", ">Swap long", ">Swap short", "Trade forbidden"}},
        {"JournalsGrd", {"File name", "Download"}},
        {"PrototypeServersGrid", {"Name", "Server address", "Edit", "Delete"}},
        {"SymbolGroupsGrd", {"Name", "Description"}},
        {"HolidaysGrd", {"Name", "Start date", "End date", "Groups"}},
        {"OptionsSettingsGrd", {"Name", "Symbol name", "Type", "Status"}},
        {"PluginsSettingsGrid", {"#", "Name", "Version", "Copyright", "File", "Status"}},
        {"RestoreAccountsGrid",
         {"", "Number", "Name", "Email", "Date of deletion", "Group", "Deposit currency"}},
    };
    return Cases;
}

// What a head shows, in the notation of EnglishHeads.
QStringList Shown(TStringGrid* Grid) {
    QStringList Result;
    for (int C = 0; C < Grid->AllColCount(); ++C) {
        QString Text;
        if (Grid->IsHiddenColumn(C))
            Text += u'~';
        const Qt::Alignment A = Grid->Alignments(C, 0);
        if (A & Qt::AlignRight)
            Text += u'>';
        else if (A & Qt::AlignHCenter)
            Text += u'^';
        Result << Text + Grid->Cells(C, 0);
    }
    return Result;
}

QStringList MenuCaptions(QMenu* Menu) {
    QStringList Result;
    for (QAction* A : Menu->actions())
        Result << MenuItemCaption(A);
    return Result;
}

QAction* MenuItem(QMenu* Menu, const QString& Caption) {
    return FindMenuItemByCaption(Menu, Caption);
}

// Opens the "Columns" submenu and clicks the column's item, as the manager does.
void ClickColumn(QMenu* Columns, const QString& Caption) {
    Q_EMIT Columns->aboutToShow();
    QAction* Item = MenuItem(Columns, Caption);
    ASSERT_NE(Item, nullptr) << Caption.toStdString();
    Item->trigger();
}

} // namespace

class GridHeads : public MainHeadsTest {
protected:
    GridHeads() {
        // Every right, so no rights rule hides a column of the heads.
        QList<int> All;
        GiveRights(99, {201, 202, 203, 204, 206, 207, 211, 212, 213, 214, 215, 216, 217, 218, 219, 221});
        Main->GridHeads->GridHead();
    }
    TStringGrid* Grid(const char* Name) { return Main->Controls->GridByName(QLatin1String(Name)); }
};

TEST_F(GridHeads, EveryGridTypeHasItsHeadAndColumnMenu) {
    for (const THeadCase& Case : EnglishHeads()) {
        SCOPED_TRACE(Case.Grid);
        TStringGrid* G = Grid(Case.Grid);
        ASSERT_NE(G, nullptr);
        EXPECT_EQ(Shown(G), Case.Columns);
        EXPECT_EQ(G->Tag, G->NumHiddenColumns());
        const TGridHead* Head = FindGridHead(QLatin1String(Case.Grid));
        ASSERT_NE(Head, nullptr);
        // Every header cell keeps its column id, the key of the fill routines and the layouts.
        for (int C = 0; C < G->AllColCount(); ++C) {
            EXPECT_GT(G->Objects(C, 0).toInt(), 0) << C;
        }
        if (Head->ColumnsItem) {
            // One item per column with a caption, hidden ones included; none for the check boxes and
            // the row buttons.
            QStringList Expected;
            for (int C = 0; C < G->AllColCount(); ++C)
                if (!G->Cells(C, 0).isEmpty())
                    Expected << G->Cells(C, 0);
            QMenu* Columns = Main->Controls->MenuByName(QLatin1String(Head->ColumnsItem));
            ASSERT_NE(Columns, nullptr);
            EXPECT_EQ(MenuCaptions(Columns), Expected);
            EXPECT_EQ(Columns->title(), "Columns");
        }
        if (Head->AutoSizeItem) {
            ASSERT_NE(G->PopupMenu, nullptr);
            QAction* Auto = MenuItem(G->PopupMenu, QStringLiteral("Auto arrange"));
            ASSERT_NE(Auto, nullptr);
            EXPECT_TRUE(Auto->isChecked());
        }
    }
    // The select-all box of the account grids.
    for (const char* Name : {"RegistrationGrid", "OnlineGrid", "TradeGrid"}) {
        EXPECT_TRUE(Grid(Name)->HasCheckBox(0, 0)) << Name;
    }
    // The monitor's rows and its two buttons.
    TStringGrid* Monitor = Grid("MonitorGrid");
    EXPECT_EQ(Monitor->RowCount(), 14);
    EXPECT_EQ(Monitor->Cells(0, 1), "Start time");
    EXPECT_EQ(Monitor->Cells(0, 13), "Restart server");
    EXPECT_TRUE(Monitor->HasButton(1, 12));
    EXPECT_TRUE(Monitor->HasButton(1, 13));
    // The grids whose content is rebuilt as soon as their head stands.
    for (TGridType T : {sMonitor, sMainSettings, sDataFeeds, sIPAccess, sJournal, sPrototypeServers}) {
        EXPECT_TRUE(Main->Refresh->QueuedGrids().contains(T)) << GridTypeName(T).toStdString();
    }
}

TEST_F(GridHeads, ModuleSettingsAddTheBonusAndOptionColumns) {
    Main->Session().UseBonuses = true;
    Main->Session().UseOptions = true;
    Main->Session().RedrawReportAccountGridHead();
    Main->Session().RedrawReportGroupGridHead();
    Main->Session().DrawTradeGridHead();
    Main->Session().RedrawCurrentPositionsGridHead();
    EXPECT_EQ(
        Shown(Grid("TradeGrid")),
        QStringList({"^", "Group", "Number", "Name", "~>Leverage", ">Deposit", ">Withdraw", ">Bonus In/Out",
                     ">In-out", ">Deals", ">Option deals", ">Margin level", ">Spent bonus", ">Profit",
                     "~>Sum/Margin", "~>Free", ">Equity", "~>Balance", "~>Personal equity"}));
    EXPECT_EQ(Shown(Grid("ReportAccountGrid")),
              QStringList({"Group", "Number", "Name", ">Deposit", ">Withdraw", ">Bonus In/Out",
                           ">Spent bonus", ">In-out", ">Deals volume", ">Deals"}));
    EXPECT_EQ(Shown(Grid("ReportGroupGrid")),
              QStringList({"Group", ">Deposit", ">Withdraw", ">Bonus In/Out", ">Spent bonus", ">In-out*",
                           ">Deals", ">Equity*"}));
    QMenu* Columns = Main->Controls->MenuByName(QStringLiteral("ColumnsTradeMenuItem"));
    EXPECT_TRUE(MenuCaptions(Columns).contains("Spent bonus"));
}

TEST_F(GridHeads, CaptionsFollowTheLanguage) {
    WriteLanguage(QStringLiteral("de"), {{"cMGroup", "Gruppe"},
                                         {"cWCTOperationNumberOperation", "Nummer"},
                                         {"cNTCInOut", "Ein/Aus"},
                                         {"cWCTAccountListFormEquity", "Eigenkapital"},
                                         {"cWCTTraderOnlineStatus", "Verbindung"},
                                         {"cWCTQuoteStatus", "Zustand"},
                                         {"cWCTQuoteName", "Bezeichnung"},
                                         {"CoAutoSize", "Automatisch anordnen"},
                                         {"cPPCColumns", "Spalten"}});
    SwitchLanguage(QStringLiteral("de"));
    EXPECT_EQ(Grid("RegistrationGrid")->Cells(1, 0), "Gruppe");
    EXPECT_EQ(Grid("RegistrationGrid")->Cells(2, 0), "Nummer");
    // The online grid's status is the account's connection, the coverage grid's the quote status.
    EXPECT_EQ(Grid("OnlineGrid")->Cells(8, 0), "Verbindung");
    EXPECT_EQ(Grid("CoverageGrd")->Cells(2, 0), "Zustand");
    EXPECT_EQ(Grid("ReportGroupGrid")->Cells(3, 0), "Ein/Aus*");
    EXPECT_EQ(Grid("ReportGroupGrid")->Cells(5, 0), "Eigenkapital*");
    // The groups grid's "ID" has no translation.
    EXPECT_EQ(Grid("BrokerAllGroupGrid")->Cells(0, 0), "ID");
    EXPECT_EQ(Grid("BrokerAllGroupGrid")->Cells(1, 0), "Bezeichnung");
    // Untranslated captions keep English.
    EXPECT_EQ(Grid("RegistrationGrid")->Cells(4, 0), "City");
    // The menus follow, and still find their columns by the new captions.
    QMenu* Columns = Main->Controls->MenuByName(QStringLiteral("ColumsRegMenuItem"));
    EXPECT_EQ(Columns->title(), "Spalten");
    EXPECT_EQ(MenuCaptions(Columns).value(0), "Gruppe");
    QAction* Auto = MenuItem(Grid("RegistrationGrid")->PopupMenu, QStringLiteral("Automatisch anordnen"));
    ASSERT_NE(Auto, nullptr);
    EXPECT_TRUE(Auto->isChecked());
    EXPECT_EQ(GetColumnIndexByCaption(Grid("TradeGrid"), cMGroup), 1);

    // Arabic reads the star first.
    WriteLanguage(QStringLiteral("ar"), {{"cNTCInOut", "IO"}});
    SwitchLanguage(QStringLiteral("ar"));
    EXPECT_EQ(Grid("ReportGroupGrid")->Cells(3, 0), "*IO");
    EXPECT_EQ(Grid("ReportGroupGrid")->Cells(5, 0), "*Equity");
}

TEST_F(GridHeads, AutoArrangeSharesTheWidthByWeight) {
    Main->show();
    for (const auto& [Tab, Name] : {std::pair{0, "RegistrationGrid"}, {2, "TradeGrid"}, {4, "SymbolsGrid"}}) {
        SCOPED_TRACE(Name);
        Main->SetActiveTab(Tab);
        Main->ViewTab(Tab, false);
        Pump();
        TStringGrid* G = Grid(Name);
        const TGridHead* Head = FindGridHead(QLatin1String(Name));
        AutoSizeGridColumns(G, Head->GridType);
        const int Width = G->viewport()->width();
        int Total = 0;
        double Sum = 0;
        for (int D = 0; D < G->ColCount(); ++D) {
            const int C = G->RealColIndex(D);
            Total += G->ColWidths(D);
            if (!G->HasCheckBox(C, 0))
                Sum += GetColumnCoefficient(G->Objects(C, 0).toInt(), Head->GridType);
        }
        EXPECT_EQ(Total, Width);
        const int Checks = G->HasCheckBox(0, 0) ? 30 : 0;
        if (Checks) {
            EXPECT_EQ(G->ColWidths(0), 30);
        }
        // A column whose head would be cut keeps the head's width; the others share the rest by weight.
        int Rest = Width - Checks;
        double FreeSum = Sum;
        std::vector<bool> Kept(size_t(G->ColCount()), false);
        for (int D = 0; D < G->ColCount(); ++D) {
            const int C = G->RealColIndex(D);
            if (G->HasCheckBox(C, 0))
                continue;
            const int Room = std::min(G->TextRoom(C, 0), (Width - Checks) / 3);
            EXPECT_GE(G->ColWidths(D), Room) << G->Cells(C, 0).toStdString();
            if (G->ColWidths(D) == Room && D + 1 < G->ColCount()) {
                Kept[size_t(D)] = true;
                Rest -= Room;
                FreeSum -= GetColumnCoefficient(G->Objects(C, 0).toInt(), Head->GridType);
            }
        }
        for (int D = 0; D + 1 < G->ColCount(); ++D) {
            const int C = G->RealColIndex(D);
            if (G->HasCheckBox(C, 0) || Kept[size_t(D)])
                continue;
            const double Expected =
                GetColumnCoefficient(G->Objects(C, 0).toInt(), Head->GridType) * Rest / FreeSum;
            EXPECT_NEAR(G->ColWidths(D), Expected, 1.0) << G->Cells(C, 0).toStdString();
        }
        // Unticking "Auto arrange" hands the widths to the manager.
        QAction* Auto = MenuItem(G->PopupMenu, CoAutoSize);
        Auto->trigger();
        EXPECT_FALSE(Auto->isChecked());
        EXPECT_EQ(G->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        Auto->trigger();
        EXPECT_EQ(G->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    }
}

TEST_F(GridHeads, TheColumnsSubmenuShowsAndHidesColumns) {
    TStringGrid* G = Grid("ReportTradeGrid");
    QMenu* Columns = Main->Controls->MenuByName(QStringLiteral("ColumnsReportTradeMenuItem"));
    Q_EMIT Columns->aboutToShow();
    EXPECT_TRUE(MenuItem(Columns, QStringLiteral("Profit"))->isChecked());
    EXPECT_FALSE(MenuItem(Columns, QStringLiteral("Swap"))->isChecked());
    const int Hidden = G->NumHiddenColumns();

    MenuItem(Columns, QStringLiteral("Profit"))->trigger();
    EXPECT_TRUE(G->IsHiddenColumn(ColumnByHeader(G, QStringLiteral("Profit"))));
    EXPECT_EQ(G->Tag, Hidden + 1);
    MenuItem(Columns, QStringLiteral("Swap"))->trigger();
    EXPECT_FALSE(G->IsHiddenColumn(ColumnByHeader(G, QStringLiteral("Swap"))));
    EXPECT_EQ(G->Tag, Hidden);
    Q_EMIT Columns->aboutToShow();
    EXPECT_FALSE(MenuItem(Columns, QStringLiteral("Profit"))->isChecked());
    EXPECT_TRUE(MenuItem(Columns, QStringLiteral("Swap"))->isChecked());

    // A toggle queues the grid it changed.
    Main->Refresh->ClearQueuedGrids();
    ClickColumn(Main->Controls->MenuByName(QStringLiteral("OnlineColumnsMI")), QStringLiteral("Email"));
    EXPECT_EQ(Main->Refresh->QueuedGrids(), QList<TGridType>({sOnline}));
}

// A column menu of a grid outside the window (a dialog's, or a page built alone) outlives the
// window whose heads handled the clicks: a click then does nothing instead of reaching freed heads.
TEST_F(GridHeads, AColumnMenuClickedAfterTheWindowWentDoesNothing) {
    ASSERT_TRUE(GridServices().ColumnClick);
    Main.reset();
    Pump();
    QMenu Columns;
    BuildColumnsMenuFromList({QStringLiteral("Login")}, &Columns, sOnline);
    ASSERT_EQ(Columns.actions().size(), 1);
    Columns.actions().first()->trigger();
    EXPECT_FALSE(GridServices().ColumnClick);
    EXPECT_FALSE(GridServices().RefreshGrid);
}

TEST_F(GridHeads, AGridWithCheckBoxesKeepsOneColumnBesideThem) {
    TStringGrid* G = Grid("RegistrationGrid");
    QMenu* Columns = Main->Controls->MenuByName(QStringLiteral("ColumsRegMenuItem"));
    for (QAction* Item : Columns->actions()) {
        Q_EMIT Columns->aboutToShow();
        Item->trigger();
    }
    EXPECT_EQ(G->ColCount(), 2);
    EXPECT_FALSE(G->IsHiddenColumn(0));
    EXPECT_EQ(G->Tag, G->NumHiddenColumns());
}

TEST_F(GridHeads, LayoutsRoundTripThroughTheProfile) {
    TStringGrid* Trade = Grid("TradeGrid");
    ClickColumn(Main->Controls->MenuByName(QStringLiteral("ColumnsTradeMenuItem")), QStringLiteral("Deals"));
    ClickColumn(Main->Controls->MenuByName(QStringLiteral("ColumnsTradeMenuItem")),
                QStringLiteral("Balance"));
    MenuItem(Grid("SymbolsGrid")->PopupMenu, CoAutoSize)->trigger();
    Grid("SymbolsGrid")->SetColWidths(1, 321);

    TOptionsSection Saved;
    Main->Session().ProfileState()->SaveGridLayouts(Saved);
    const QString File = Dir.filePath(QStringLiteral("layouts.ini"));
    Saved.SaveToFile(File);
    TOptionsSection Read;
    Read.LoadFromFile(File);

    // A fresh window, then the layouts the manager left.
    Create();
    GiveRights(99, {202, 204, 214});
    Trade = Grid("TradeGrid");
    EXPECT_FALSE(Trade->IsHiddenColumn(ColumnByHeader(Trade, QStringLiteral("Deals"))));
    Main->Session().ProfileState()->LoadGridLayouts(Read);
    EXPECT_TRUE(Trade->IsHiddenColumn(ColumnByHeader(Trade, QStringLiteral("Deals"))));
    EXPECT_FALSE(Trade->IsHiddenColumn(ColumnByHeader(Trade, QStringLiteral("Balance"))));
    EXPECT_TRUE(Trade->IsHiddenColumn(ColumnByHeader(Trade, QStringLiteral("Leverage"))));
    EXPECT_EQ(Trade->Tag, Trade->NumHiddenColumns());
    EXPECT_FALSE(MenuItem(Grid("SymbolsGrid")->PopupMenu, CoAutoSize)->isChecked());
    EXPECT_EQ(Grid("SymbolsGrid")->ColWidths(1), 321);
}

// On every grid with a column menu, a column the manager hides stays hidden in a fresh window that
// reads the same profile, and its menu item comes back unticked.
TEST_F(GridHeads, AHiddenColumnOfEveryGridStaysHiddenAfterARestart) {
    struct THidden {
        const char* Grid;
        const char* Menu;
        QString Column;
    };
    QList<THidden> Hidden;
    for (const THeadCase& Case : EnglishHeads()) {
        const TGridHead* Head = FindGridHead(QLatin1String(Case.Grid));
        if (!Head || !Head->ColumnsItem)
            continue;
        TStringGrid* G = Grid(Case.Grid);
        ASSERT_NE(G, nullptr) << Case.Grid;
        // The last shown column with a caption: never the one a grid with check boxes keeps.
        QString Column;
        for (int C = G->AllColCount() - 1; C > 0 && Column.isEmpty(); --C)
            if (!G->IsHiddenColumn(C) && !G->Cells(C, 0).isEmpty())
                Column = G->Cells(C, 0);
        ASSERT_FALSE(Column.isEmpty()) << Case.Grid;
        ClickColumn(Main->Controls->MenuByName(QLatin1String(Head->ColumnsItem)), Column);
        ASSERT_TRUE(G->IsHiddenColumn(ColumnByHeader(G, Column))) << Case.Grid;
        Hidden << THidden{Case.Grid, Head->ColumnsItem, Column};
    }
    ASSERT_GE(Hidden.size(), 10);

    TOptionsSection Saved;
    Main->Session().ProfileState()->SaveGridLayouts(Saved);
    const QString File = Dir.filePath(QStringLiteral("hidden.ini"));
    Saved.SaveToFile(File);
    TOptionsSection Read;
    Read.LoadFromFile(File);

    Create();
    GiveRights(99, {201, 202, 203, 204, 206, 207, 211, 212, 213, 214, 215, 216, 217, 218, 219, 221});
    Main->GridHeads->GridHead();
    Main->Session().ProfileState()->LoadGridLayouts(Read);
    for (const THidden& H : Hidden) {
        SCOPED_TRACE(std::string(H.Grid) + " " + H.Column.toStdString());
        TStringGrid* G = Grid(H.Grid);
        const int Col = ColumnByHeader(G, H.Column);
        ASSERT_GE(Col, 0);
        EXPECT_TRUE(G->IsHiddenColumn(Col));
        EXPECT_EQ(G->Tag, G->NumHiddenColumns());
        QMenu* Columns = Main->Controls->MenuByName(QLatin1String(H.Menu));
        Q_EMIT Columns->aboutToShow();
        QAction* Item = MenuItem(Columns, H.Column);
        ASSERT_NE(Item, nullptr);
        EXPECT_FALSE(Item->isChecked());
    }
}

// The server says it offers nothing but options: the symbol columns without meaning for options
// leave the three symbol grids for the session. The columns among them the manager had hidden stay
// hidden after the session and a restart; the others come back.
TEST_F(GridHeads, SymbolColumnsHiddenBeforeAnOptionsOnlySessionStayHiddenAfterARestart) {
    struct TColumn {
        const char* Grid;
        const char* Menu;
        QString Hidden, Kept; // both without meaning for options
    };
    const TColumn Columns[] = {
        {"TradeGrid", "ColumnsTradeMenuItem", QStringLiteral("Deals"), QStringLiteral("Margin level")},
        {"SymbolsGrid", "ColumnsSymbolsMenuItem", QStringLiteral("Swap long"), QStringLiteral("Ask")},
    };
    for (const TColumn& C : Columns)
        ClickColumn(Main->Controls->MenuByName(QLatin1String(C.Menu)), C.Hidden);

    // The server's information as the answer to its request brings it: options in use, options only.
    auto ServerInformation = [this](bool OnlyOptions) {
        auto Request = std::make_unique<TBaseMessage>(2012);
        auto Answer = std::make_unique<TBaseMessage>(
            2012, QVariantList{QStringLiteral("Options server"), QStringLiteral("1.0"), true, OnlyOptions,
                               QStringLiteral("KELM"), false});
        Answer->AddParametersInList();
        Main->ServerMess->OnServerAnswer(Request.get(), Answer.get(), rrSuccess);
    };
    ServerInformation(true);
    ASSERT_TRUE(Main->Session().UseOnlyOptions);
    for (const TColumn& C : Columns) {
        SCOPED_TRACE(C.Grid);
        TStringGrid* G = Grid(C.Grid);
        EXPECT_TRUE(G->IsHiddenColumn(ColumnByHeader(G, C.Hidden)));
        EXPECT_TRUE(G->IsHiddenColumn(ColumnByHeader(G, C.Kept))) << "no meaning for options";
    }

    // Closing the window saves the layouts while the session is still options-only.
    TOptionsSection Saved;
    Main->Session().ProfileState()->SaveGridLayouts(Saved);
    const QString File = Dir.filePath(QStringLiteral("options-only.ini"));
    Saved.SaveToFile(File);
    TOptionsSection Read;
    Read.LoadFromFile(File);

    Create();
    Main->Session().ProfileState()->LoadGridLayouts(Read);
    for (const TColumn& C : Columns) {
        SCOPED_TRACE(C.Grid);
        TStringGrid* G = Grid(C.Grid);
        EXPECT_TRUE(G->IsHiddenColumn(ColumnByHeader(G, C.Hidden)));
        EXPECT_FALSE(G->IsHiddenColumn(ColumnByHeader(G, C.Kept)));
        EXPECT_EQ(G->Tag, G->NumHiddenColumns());
    }

    // A server that offers more than options again gives back what the manager had shown.
    ServerInformation(true);
    ServerInformation(false);
    for (const TColumn& C : Columns) {
        SCOPED_TRACE(C.Grid);
        TStringGrid* G = Grid(C.Grid);
        EXPECT_TRUE(G->IsHiddenColumn(ColumnByHeader(G, C.Hidden)));
        EXPECT_FALSE(G->IsHiddenColumn(ColumnByHeader(G, C.Kept)));
    }
}

// A window the main window owns is its child, but its grid is not the main window's: a rebuild of
// the heads (a login) neither writes the window's grid into the main window's layouts nor lays a
// layout of that name over it. Such a grid's columns, all without an id, once shared one entry and
// were all hidden by it.
TEST_F(GridHeads, TheLayoutsLeaveTheGridsOfTheWindowsTheMainWindowOwns) {
    auto* Owned = new QDialog(Main.get());
    auto* OwnedGrid = new TStringGrid(Owned);
    OwnedGrid->setObjectName(QStringLiteral("OwnedGrd"));
    OwnedGrid->SetColCount(3);
    OwnedGrid->HideColumn(0);
    Owned->show();

    TOptionsSection Saved;
    Main->Session().ProfileState()->SaveGridLayouts(Saved);
    EXPECT_EQ(Saved.FindOptionsSection(QStringLiteral("OwnedGrd")), nullptr);
    EXPECT_NE(Saved.FindOptionsSection(QStringLiteral("TradeGrid")), nullptr);

    TOptionsSection* Layout = Saved.AddOptionsSection(QStringLiteral("OwnedGrd"));
    Layout->AddOption(QStringLiteral("Width"), 300);
    Layout->AddOption(QStringLiteral("Height"), 100);
    TOptionsSection* Column =
        Layout->AddOptionsSection(QStringLiteral("Cols"))->AddOptionsSection(QStringLiteral("0"));
    Column->AddOption(QStringLiteral("ColWidth"), 50);
    Column->AddOption(QStringLiteral("Visible"), true);
    Main->Session().ProfileState()->LoadGridLayouts(Saved);
    EXPECT_TRUE(OwnedGrid->IsHiddenColumn(0));
    EXPECT_FALSE(OwnedGrid->IsHiddenColumn(1));
    EXPECT_FALSE(OwnedGrid->IsHiddenColumn(2));
    delete Owned;
}

TEST_F(GridHeads, ALayoutOfAnotherVersionStillGivesAWholeHead) {
    TOptionsSection Root;
    TOptionsSection* Layout = Root.AddOptionsSection(QStringLiteral("ReportTradeGrid"));
    Layout->AddOption(QStringLiteral("Width"), 800);
    Layout->AddOption(QStringLiteral("Height"), 300);
    TOptionsSection* Cols = Layout->AddOptionsSection(QStringLiteral("Cols"));
    // A column the grid no longer has, and only one of the grid's own.
    for (int ID : {9999, 14}) {
        TOptionsSection* Column = Cols->AddOptionsSection(QString::number(ID));
        Column->AddOption(QStringLiteral("ColWidth"), 90);
        Column->AddOption(QStringLiteral("Visible"), true);
    }
    // A layout that hides every column of the symbols grid.
    TOptionsSection* Symbols = Root.AddOptionsSection(QStringLiteral("SymbolsGrid"));
    Symbols->AddOption(QStringLiteral("Width"), 800);
    Symbols->AddOption(QStringLiteral("Height"), 300);
    TOptionsSection* SymbolCols = Symbols->AddOptionsSection(QStringLiteral("Cols"));
    for (int C = 0; C < Grid("SymbolsGrid")->AllColCount(); ++C) {
        TOptionsSection* Column =
            SymbolCols->AddOptionsSection(QString::number(Grid("SymbolsGrid")->Objects(C, 0).toInt()));
        Column->AddOption(QStringLiteral("ColWidth"), 80);
        Column->AddOption(QStringLiteral("Visible"), true);
    }

    Main->GridHeads->ApplyGridLayouts(&Root);
    TStringGrid* Report = Grid("ReportTradeGrid");
    EXPECT_EQ(Report->AllColCount(), 17);
    EXPECT_TRUE(Report->IsHiddenColumn(ColumnByHeader(Report, QStringLiteral("Number"))));
    // The columns the layout does not name keep the head's state.
    EXPECT_FALSE(Report->IsHiddenColumn(ColumnByHeader(Report, QStringLiteral("Profit"))));
    EXPECT_TRUE(Report->IsHiddenColumn(ColumnByHeader(Report, QStringLiteral("Swap"))));
    EXPECT_EQ(Report->Tag, Report->NumHiddenColumns());
    EXPECT_EQ(Grid("SymbolsGrid")->ColCount(), Grid("SymbolsGrid")->AllColCount());
    EXPECT_EQ(Grid("SymbolsGrid")->Tag, 0);
}

// Also after start-up, which replaces the profile the rebuild keeps the columns in.
TEST_F(GridHeads, ALanguageChangeKeepsTheColumnsTheManagerChose) {
    WriteLanguage(QStringLiteral("de"), {{"cWCTDeals", "Geschäfte"}});
    for (const bool StartedUp : {false, true}) {
        SCOPED_TRACE(StartedUp ? "after start-up" : "before start-up");
        if (StartedUp) {
            RestoreDefaultCaptions();
            CurrLang = QStringLiteral("en");
            Create();
            Main->StartTimerTimer();
            GiveRights(99, {201, 202, 203, 204, 206, 207, 211, 212, 213, 214, 215, 216, 217, 218, 219, 221});
        }
        // Start-up loads the profile the first window wrote at close: the click turns the column
        // either way.
        TStringGrid* Trade = Grid("TradeGrid");
        const bool Hidden = !Trade->IsHiddenColumn(ColumnByHeader(Trade, QStringLiteral("Deals")));
        ClickColumn(Main->Controls->MenuByName(QStringLiteral("ColumnsTradeMenuItem")),
                    QStringLiteral("Deals"));
        ASSERT_EQ(Trade->IsHiddenColumn(ColumnByHeader(Trade, QStringLiteral("Deals"))), Hidden);
        SwitchLanguage(QStringLiteral("de"));
        EXPECT_EQ(Trade->IsHiddenColumn(ColumnByHeader(Trade, QStringLiteral("Geschäfte"))), Hidden);
    }
}

// A column hidden at first, shown from the "Columns" submenu, arrives wide enough for its head:
// under automatic widths the columns still fill the view exactly (none pushed past its edge), under
// the manager's own widths the shown column gets its head's room.
TEST_F(GridHeads, AColumnShownFromTheMenuArrivesWideEnoughForItsHead) {
    for (const bool AutoArrange : {true, false}) {
        for (const char* Caption : {"Personal equity", "Balance", "Sum/Margin"}) {
            SCOPED_TRACE(std::string(Caption) + (AutoArrange ? " auto" : " own widths"));
            Create();
            GiveRights(99, {201, 202, 203, 204, 206, 207, 211, 212, 213, 214, 215, 216, 217, 218, 219, 221});
            Main->GridHeads->GridHead();
            Main->resize(1280, 800);
            Main->show();
            Main->SetActiveTab(2);
            Main->ViewTab(2, false);
            Pump();
            TStringGrid* G = Grid("TradeGrid");
            QAction* Auto = MenuItem(G->PopupMenu, CoAutoSize);
            ASSERT_NE(Auto, nullptr);
            if (Auto->isChecked() != AutoArrange)
                Auto->trigger();
            const int C = ColumnByHeader(G, QLatin1String(Caption));
            ASSERT_GE(C, 0);
            ASSERT_TRUE(G->IsHiddenColumn(C));
            ClickColumn(Main->Controls->MenuByName(QStringLiteral("ColumnsTradeMenuItem")),
                        QLatin1String(Caption));
            Pump();
            ASSERT_FALSE(G->IsHiddenColumn(C));
            const int Width = G->ColWidths(G->DisplColIndex(C));
            if (AutoArrange) {
                int Total = 0;
                for (int D = 0; D < G->ColCount(); ++D)
                    Total += G->ColWidths(D);
                EXPECT_EQ(Total, G->viewport()->width());
                EXPECT_GE(Width, std::min(G->TextRoom(C, 0), G->viewport()->width() / 3));
            } else {
                EXPECT_GE(Width, G->TextRoom(C, 0));
            }
            SavePicture(Main.get(), QStringLiteral("trade-grid-shown-") + QString::number(C) +
                                        (AutoArrange ? QStringLiteral("-auto") : QStringLiteral("-own")));
        }
    }
}

// The administrator's reference pages make their popups and their own items; the window's items
// and the column items join them. Each item stands once, in the order the manager knows, so that
// the item shown is the one its page handles.
TEST_F(GridHeads, TheReferencePagesPopupsHoldEachItemOnceInItsPlace) {
    const struct {
        const char* Grid;
        QStringList Items; // object names, "-" a separator
    } Cases[] = {
        {"AdminSymbolsGrid", {"EditSymbolAdminSymbolsMI", "ADeleteSymbol", "-", "AutoSizeAdminSymbolsMI"}},
        {"SymbolGroupsGrd", {"AModifySymbolGroup", "DeleteSymbolGroupMI", "AutoSizeSymbolGroupsMI"}},
        {"HolidaysGrd", {"ModifyHolidayAct", "DeleteHolidayMI", "AutoSizeHolidaysMI"}},
        {"BrokersGrid",
         {"EditbrokerBrokersMenuItem", "DeletebrokerBrokersMenuItem", "AutoSizeBrokersMenuItem",
          "ColumnsBrokersMenuItem"}},
        {"OptionsSettingsGrd",
         {"DeleteOptionSettingsMI", "ModifyOptionSettingsAct", "AutoSizeOptionsSettingsMI"}},
        {"RestoreAccountsGrid", {"RestoreAccountsMenuItem"}},
    };
    auto Names = [](const QMenu* Menu) {
        QStringList Result;
        for (const QAction* A : Menu->actions())
            Result << (A->isSeparator() ? QStringLiteral("-") : A->objectName());
        return Result;
    };
    for (const auto& C : Cases) {
        TStringGrid* G = Grid(C.Grid);
        ASSERT_TRUE(G && G->PopupMenu) << C.Grid;
        EXPECT_EQ(Names(G->PopupMenu), C.Items) << C.Grid;
        EXPECT_EQ(Main->findChildren<QMenu*>(G->PopupMenu->objectName()).size(), 1) << C.Grid;
    }
    // The archived accounts' search fields, not a grid's popup.
    QMenu* Fields = Main->Controls->MenuByName(QStringLiteral("RestoreAccountsSearchFilterPopup"));
    ASSERT_TRUE(Fields);
    EXPECT_EQ(Names(Fields),
              (QStringList{"RestoreAccountsSearchEmail", "RestoreAccountsSearchNumber",
                           "RestoreAccountsSearchCurrency", "RestoreAccountsSearchFullName",
                           "RestoreAccountsSearchSelectAll", "RestoreAccountsSearchSelectNone"}));
}
