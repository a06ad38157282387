// The account tabs against the demo peer: the keyword search with its fields, the rows per page,
// ticking accounts, the popups and their group submenus, and deleting accounts with the Delete key.

#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/pages/AccountPages.h"
#include "mainaccounts/MainAccounts_fixture.h"
#include "WindowClicks.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "admin/DeleteAccountMessage.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "grids/AccountGridFill.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/PlatformHooks.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <clocale>

namespace {

QLineEdit* SearchEdit(TMainForm& Main, const char* Name) {
    return Main.findChild<QLineEdit*>(QLatin1String(Name));
}

QAction* Item(QMenu* Menu, const char* Name) {
    for (QAction* A : Menu->findChildren<QAction*>(QLatin1String(Name)))
        return A;
    return nullptr;
}

// An item the menu shows, whoever owns it.
QAction* Shown(QMenu* Menu, const char* Name) {
    for (QAction* A : Menu->actions())
        if (A->objectName() == QLatin1String(Name))
            return A;
    return nullptr;
}

QString FullName(const Structure::TTrader* T) {
    return T->Surname + QLatin1Char(' ') + T->Name + QLatin1Char(' ') + T->Patronymic;
}

} // namespace

// --- columns ---

// A column the manager hid stays hidden at the next start, whatever the locale: the option columns
// come only once the server says it uses options, after the profile's layouts were read.
TEST_F(MainAccountsTest, AHiddenOptionColumnStaysHiddenAfterARestartUnderTheCLocale) {
    ASSERT_TRUE(LoginToDemo());
    auto Hidden = [&] {
        TStringGrid* Trade = Main->AccountPages->TradeGrid;
        const int Col = GetColumnIndexByCaption(Trade, cWCTOptionDeals);
        return Col >= 0 && Trade->IsHiddenColumn(Col);
    };
    QMenu* Columns = Main->Controls->MenuByName(QStringLiteral("ColumnsTradeMenuItem"));
    ASSERT_NE(Columns, nullptr);
    Q_EMIT Columns->aboutToShow();
    QAction* Item = FindMenuItemByCaption(Columns, cWCTOptionDeals);
    ASSERT_NE(Item, nullptr);
    Item->trigger();
    ASSERT_TRUE(Hidden());

    // The console closes (writing its profile) and starts again under C.UTF-8.
    const QLocale Before;
    const std::string CBefore = std::setlocale(LC_ALL, nullptr);
    const auto Restore = qScopeGuard([&] {
        QLocale::setDefault(Before);
        std::setlocale(LC_ALL, CBefore.c_str());
    });
    Main.reset();
    Peer->Stop();
    Peer.reset();
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(LoginToDemo());
    ASSERT_GE(GetColumnIndexByCaption(Main->AccountPages->TradeGrid, cWCTOptionDeals), 0);
    EXPECT_TRUE(Hidden()) << "the hidden option column is shown again";
    Columns = Main->Controls->MenuByName(QStringLiteral("ColumnsTradeMenuItem"));
    Q_EMIT Columns->aboutToShow();
    Item = FindMenuItemByCaption(Columns, cWCTOptionDeals);
    ASSERT_NE(Item, nullptr);
    EXPECT_FALSE(Item->isChecked());
}

// --- search ---

TEST_F(MainAccountsTest, SearchNeedsTwoCharactersAFieldAndClearsOnTheLastBackspace) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(0));
    TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
    QLineEdit* Edit = SearchEdit(*Main, "SearchInRegistrationEdt");
    auto* SearchBtn = Main->findChild<QPushButton*>(QStringLiteral("SearchInRegistrationBtn"));
    auto* ClearBtn = Main->findChild<QToolButton*>(QStringLiteral("ClearSearchRegistrationBtn"));
    // The empty box shows its grey placeholder; the buttons sit together right of it.
    EXPECT_EQ(Edit->text(), cEnterTheKeyword);
    EXPECT_TRUE(TAccountPages::IsSearchPlaceholderShown(Edit));
    EXPECT_FALSE(SearchBtn->isEnabled());
    EXPECT_TRUE(ClearBtn->isHidden());
    const QRect EditBox = Edit->geometry();
    EXPECT_EQ(SearchBtn->parentWidget(), Edit->parentWidget());
    EXPECT_LT(SearchBtn->geometry().left() - EditBox.right(), 10);
    SaveShot(Main.get(), QStringLiteral("registration-search-empty"));

    // The fields: "Select All" ticks the five, "Select None" unticks them; then the search opens
    // the fields menu instead, also with "Exact match" alone.
    Main->Filters.SearchFields = {};
    Item(Main->AccountPages->SearchFilterFieldsPopup, "SearchFilterSelectAllMI")->trigger();
    EXPECT_TRUE(Main->Filters.SearchFields.IsOnAccountNumber && Main->Filters.SearchFields.IsOnEmail &&
                Main->Filters.SearchFields.IsOnAddress && Main->Filters.SearchFields.IsOnComment &&
                Main->Filters.SearchFields.IsOnFullName);
    Item(Main->AccountPages->SearchFilterFieldsPopup, "SearchFilterSelectNoneMI")->trigger();
    EXPECT_TRUE(Main->Filters.SearchFields.IsNoneSelected());
    // The page requests only: the tail of the login may still be asking for other things.
    const int SentBefore = RequestsOf(1150);
    QTest::mouseClick(Edit, Qt::LeftButton);
    EXPECT_EQ(Edit->text(), QString());
    EXPECT_FALSE(TAccountPages::IsSearchPlaceholderShown(Edit));
    // One character: the button stays disabled and Enter does nothing.
    QTest::keyClicks(Edit, QStringLiteral("q"));
    EXPECT_FALSE(SearchBtn->isEnabled());
    EXPECT_FALSE(ClearBtn->isHidden());
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_TRUE(Main->AccountPages->RegistrationSearchKey.isEmpty());
    EXPECT_FALSE(Main->AccountPages->SearchFilterFieldsPopup->isVisible());
    // Backspace on it with no key applied: the box empties.
    QTest::keyClick(Edit, Qt::Key_Backspace);
    EXPECT_EQ(Edit->text(), QString());
    EXPECT_TRUE(Main->AccountPages->RegistrationSearchKey.isEmpty());

    // The surname of an account of the page: the first three letters.
    const QString Word =
        Main->Session().Data->MainFilter()->GetTraderByID(GridIDs(Grid).value(3))->Surname.left(3);
    QTest::keyClicks(Edit, Word);
    EXPECT_TRUE(SearchBtn->isEnabled());
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_TRUE(Main->AccountPages->SearchFilterFieldsPopup->isVisible());
    EXPECT_TRUE(Main->AccountPages->RegistrationSearchKey.isEmpty());
    SaveShot(Main->AccountPages->SearchFilterFieldsPopup, QStringLiteral("search-fields-menu"));
    Item(Main->AccountPages->SearchFilterFieldsPopup, "SearchFilterExactMatchMI")->trigger();
    Main->AccountPages->SearchFilterFieldsPopup->hide();
    EXPECT_TRUE(Main->Filters.SearchFields.IsExactMatch);
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_TRUE(Main->AccountPages->SearchFilterFieldsPopup->isVisible()) << "exact match alone is no field";
    EXPECT_TRUE(Main->AccountPages->RegistrationSearchKey.isEmpty());
    // "Full Name": the item ticks its field and gives the box the focus back.
    QAction* FullNameItem = Item(Main->AccountPages->SearchFilterFieldsPopup, "SearchFilterFullNameMI");
    ASSERT_TRUE(FullNameItem);
    EXPECT_FALSE(FullNameItem->isChecked());
    FullNameItem->trigger();
    Main->AccountPages->SearchFilterFieldsPopup->hide();
    EXPECT_TRUE(Main->Filters.SearchFields.IsOnFullName);
    Main->Filters.SearchFields.IsExactMatch = false;
    EXPECT_EQ(Edit->text(), Word);

    // The search: every account whose full name holds the word, literally, on one page.
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(Main->AccountPages->RegistrationSearchKey, Word);
    ChooseRowsPerPage(4); // "All"
    QList<int> Expected;
    const Structure::TMainFilter* Accounts = Main->Session().Data->MainFilter();
    for (int I = 0; I < Accounts->Count(); ++I)
        if (FullName(Accounts->GetTrader(I)).contains(Word, Qt::CaseInsensitive))
            Expected << Accounts->GetTrader(I)->ID();
    ASSERT_FALSE(Expected.isEmpty());
    ASSERT_TRUE(Rebuild(Grid,
                        [&] {
                            QList<int> Shown = GridIDs(Grid);
                            std::sort(Shown.begin(), Shown.end());
                            return Shown == Expected;
                        }))
        << GridIDs(Grid).size() << " rows, expected " << Expected.size();
    SaveShot(Main.get(), QStringLiteral("registration-search-applied"));
    // Under local paging nothing went to the server.
    EXPECT_EQ(RequestsOf(1150), SentBefore) << PeerLog().join(QLatin1Char('\n')).toStdString();

    // Backspace on the last character ends the search and requeues the grid.
    Edit->setText(Word.left(1));
    EXPECT_EQ(Main->AccountPages->RegistrationSearchKey, Word) << "a shorter text is no new search";
    Main->Refresh->ClearQueuedGrids();
    QTest::keyClick(Edit, Qt::Key_Backspace);
    EXPECT_TRUE(Main->AccountPages->RegistrationSearchKey.isEmpty());
    EXPECT_EQ(Edit->text(), QString());
    EXPECT_TRUE(Main->Refresh->QueuedGrids().contains(sRegistration));
    EXPECT_TRUE(Rebuild(Grid, [&] { return Grid->RowCount() == Accounts->Count() + 1; }));
    // Leaving the box puts the placeholder back.
    QFocusEvent Leave(QEvent::FocusOut);
    QApplication::sendEvent(Edit, &Leave);
    EXPECT_TRUE(TAccountPages::IsSearchPlaceholderShown(Edit));
    EXPECT_EQ(Edit->text(), cEnterTheKeyword);
}

TEST_F(MainAccountsTest, ASearchUnderServerPagingAsksForItsPageAtOnce) {
    ASSERT_TRUE(LoginToDemo(TDemoDataSet::cSuperManager, false));
    TServerPaginator* Pages = Main->Paging->ServerPaging();
    ASSERT_EQ(Pages->CurrentGridType(), sRegistration);
    TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
    ASSERT_TRUE(Rebuild(Grid, [&] { return !Pages->IsDataLoading() && Grid->RowCount() > 2; }));
    const int PageRequests = RequestsOf(1150);
    Main->Filters.SearchFields = {};
    Main->Filters.SearchFields.IsOnFullName = true;
    QLineEdit* Edit = SearchEdit(*Main, "SearchInRegistrationEdt");
    const QString Word = Main->Session().Data->MainFilter()->GetTrader(0)->Surname.left(4);
    QTest::mouseClick(Edit, Qt::LeftButton);
    QTest::keyClicks(Edit, Word);
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(Pages->Current()->SearcFiltrType.SearchLine, Word);
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1150) == PageRequests + 1 && !Pages->IsDataLoading(); }));
    // The request carries the word and the field it is looked for in.
    const QString Request = PeerLog().filter(QStringLiteral("1150 ")).last();
    EXPECT_TRUE(Request.contains(QStringLiteral(", ") + Word + QStringLiteral(", false, false, true,")))
        << Request.toStdString();
    SaveShot(Main.get(), QStringLiteral("registration-search-server-paging"));
    // The clear button asks for the page without the search, once.
    QTest::mouseClick(Main->findChild<QToolButton*>(QStringLiteral("ClearSearchRegistrationBtn")),
                      Qt::LeftButton);
    EXPECT_TRUE(Pages->Current()->SearcFiltrType.SearchLine.isEmpty());
    EXPECT_TRUE(Main->AccountPages->RegistrationSearchKey.isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return RequestsOf(1150) == PageRequests + 2 && !Pages->IsDataLoading(); }));
    Pump(300);
    EXPECT_EQ(RequestsOf(1150), PageRequests + 2);
}

// --- rows per page ---

TEST_F(MainAccountsTest, RowsPerPageComeFromTheListBesideThePageBar) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(2));
    TStringGrid* Grid = Main->AccountPages->TradeGrid;
    QListWidget* List = Main->AccountPages->CountLinesDropDownList;
    // In the page bar, with "All" for the super manager.
    EXPECT_TRUE(Main->PaginatorPnl->isAncestorOf(Main->AccountPages->CountLinesCbb));
    ASSERT_EQ(List->count(), 5);
    EXPECT_EQ(List->item(4)->text(), cAllLines);
    EXPECT_EQ(Main->AccountPages->CountLinesCbb->property("BorderColor").value<QColor>(),
              QColor(0xB1, 0xAB, 0x94));

    QTest::mouseClick(Main->AccountPages->CountLinesCbb, Qt::LeftButton);
    EXPECT_TRUE(Main->AccountPages->DropDownPanel->isVisible());
    EXPECT_FALSE(Main->AccountPages->IsNotFocusedCountLinesCbb);
    EXPECT_FALSE(Main->AccountPages->CountLinesDropDownBtn->isEnabled());
    EXPECT_EQ(Main->AccountPages->CountLinesCbb->property("BorderColor").value<QColor>(),
              QColor(0x1F, 0x72, 0xAD));
    // Below the box, as wide as it.
    const QRect Box(Main->AccountPages->CountLinesCbb->mapTo(Main.get(), QPoint(0, 0)),
                    Main->AccountPages->CountLinesCbb->size());
    EXPECT_EQ(Main->AccountPages->DropDownPanel->geometry().top(), Box.bottom() + 2);
    EXPECT_EQ(Main->AccountPages->DropDownPanel->width(), Box.width());
    SaveShot(Main.get(), QStringLiteral("rows-per-page-open"));
    // A second click closes it again.
    QTest::mouseClick(Main->AccountPages->CountLinesCbb, Qt::LeftButton);
    EXPECT_FALSE(Main->AccountPages->DropDownPanel->isVisible());
    EXPECT_TRUE(Main->AccountPages->CountLinesDropDownBtn->isEnabled());

    const struct {
        int Item;
        int Rows;
    } Cases[] = {{1, 100}, {2, 120}, {3, 120}, {0, 50}, {4, 120}};
    for (const auto& C : Cases) {
        ChooseRowsPerPage(C.Item);
        EXPECT_FALSE(Main->AccountPages->DropDownPanel->isVisible());
        EXPECT_EQ(Main->AccountPages->CountLinesLbl->text(), List->item(C.Item)->text());
        EXPECT_EQ(Main->Paging->Paginator()->Pagination(sTrade)->RowsOnPage,
                  C.Item == 4 ? 120 : List->item(C.Item)->text().toInt());
        EXPECT_TRUE(Rebuild(Grid, [&] { return Grid->RowCount() == C.Rows + 1; }))
            << C.Item << ": " << Grid->RowCount();
    }
    SaveShot(Main.get(), QStringLiteral("rows-per-page-all"));

    // "All" of a grid with no records is a page of 50.
    Main->Filters.SearchFields.IsOnFullName = true;
    QLineEdit* Edit = SearchEdit(*Main, "SearchInTradeEdt");
    QTest::mouseClick(Edit, Qt::LeftButton);
    QTest::keyClicks(Edit, QStringLiteral("zzzzzz"));
    QTest::keyClick(Edit, Qt::Key_Return);
    ASSERT_TRUE(
        Rebuild(Grid, [&] { return Main->Paging->Paginator()->Pagination(sTrade)->RecordCount == 0; }));
    ChooseRowsPerPage(4);
    EXPECT_EQ(Main->Paging->Paginator()->Pagination(sTrade)->RowsOnPage, 50);
    Main->Session().RefreshOrAddQueueGrid(sTrade);
    Clock->Advance(1100);
    Pump(300);
    EXPECT_EQ(Main->Paging->Paginator()->Pagination(sTrade)->RowsOnPage, 50) << "after the rebuild too";
}

TEST_F(MainAccountsTest, AnOrdinaryManagerHasNoAllRowsChoice) {
    ASSERT_TRUE(LoginToDemo(TDemoDataSet::cOrdinaryManager));
    ASSERT_TRUE(PumpUntil([&] {
        return Main->Controls->IsAdminConnect || Main->Session().Access.IsInRights(201) ||
               Main->Session().Access.IsInRights(214);
    }));
    EXPECT_EQ(Main->AccountPages->CountLinesDropDownList->count(), 4);
    for (int I = 0; I < Main->AccountPages->CountLinesDropDownList->count(); ++I)
        EXPECT_NE(Main->AccountPages->CountLinesDropDownList->item(I)->text(), cAllLines);
}

// --- ticking, popups, group changes ---

TEST_F(MainAccountsTest, TicksFollowTheRowsTheLabelAndTheHeaderBox) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(2));
    TStringGrid* Grid = Main->AccountPages->TradeGrid;
    QHash<int, bool>& Ticked = Main->AccountPages->StateCheckBoxTradeAccounts;
    const QList<int> IDs = GridIDs(Grid);
    ClickCheckBox(Grid, 1);
    ClickCheckBox(Grid, 3);
    EXPECT_EQ(Ticked.keys().size(), 2);
    EXPECT_TRUE(Ticked.value(IDs[0]) && Ticked.value(IDs[2]));
    EXPECT_TRUE(Grid->GetCheckBoxState(0, 1));
    EXPECT_EQ(Grid->Cell(2, 1).Color, ColorFromTColor(cCheckedRowColor));
    EXPECT_FALSE(Grid->Cell(2, 2).Color.isValid());
    EXPECT_FALSE(Main->AccountPages->SelectLbl->isHidden());
    EXPECT_EQ(Main->AccountPages->SelectLbl->text(), cMFSelectedAccounts + QStringLiteral(": 2"));
    EXPECT_FALSE(Grid->GetCheckBoxState(0, 0));
    SaveShot(Main.get(), QStringLiteral("trade-two-ticked"));

    // The header box ticks the whole page; unticking it empties the choice.
    const QRect Head = Grid->CellRect(0, 0);
    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, Head.center());
    EXPECT_TRUE(Grid->GetCheckBoxState(0, 0));
    EXPECT_EQ(Ticked.size(), IDs.size());
    EXPECT_EQ(Main->AccountPages->SelectLbl->text(),
              cMFSelectedAccounts + QStringLiteral(": %1").arg(IDs.size()));
    // One row unticked unticks the header.
    ClickCheckBox(Grid, 2);
    EXPECT_FALSE(Grid->GetCheckBoxState(0, 0));
    EXPECT_EQ(Ticked.size(), IDs.size() - 1);
    ClickCheckBox(Grid, 2);
    EXPECT_TRUE(Grid->GetCheckBoxState(0, 0)) << "every row ticked again";
    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, Head.center());
    EXPECT_TRUE(Ticked.isEmpty());
    EXPECT_TRUE(Main->AccountPages->SelectLbl->isHidden());

    // A refill that no longer shows a ticked account drops it.
    ClickCheckBox(Grid, 1);
    ClickCheckBox(Grid, 2);
    const Structure::TTrader* Kept = Main->Session().Data->MainFilter()->GetTraderByID(IDs[0]);
    Main->Filters.SearchFields = {};
    Main->Filters.SearchFields.IsOnAccountNumber = true;
    QLineEdit* Edit = SearchEdit(*Main, "SearchInTradeEdt");
    QTest::mouseClick(Edit, Qt::LeftButton);
    QTest::keyClicks(Edit, QString::number(Kept->ID()));
    QTest::keyClick(Edit, Qt::Key_Return);
    ASSERT_TRUE(Rebuild(Grid, [&] { return GridIDs(Grid) == QList<int>{Kept->ID()}; }));
    EXPECT_EQ(Ticked.keys(), QList<int>{Kept->ID()});
    EXPECT_EQ(Main->AccountPages->SelectLbl->text(), cMFSelectedAccounts + QStringLiteral(": 1"));
    EXPECT_TRUE(Grid->GetCheckBoxState(0, 0));
}

// A group operation acts on the accounts the manager sees: after a page turn the ticks of the page
// left are gone, under local and under server paging alike, and the header box ticks the page in
// view and, unticked, leaves nothing chosen.
class AccountTicksTest : public MainAccountsTest, public ::testing::WithParamInterface<bool> {
protected:
    bool LocalPaging() const { return GetParam(); }
    // The refresh timer runs while no server page loads, until the grid shows what Done asks.
    bool PageShown(const std::function<bool()>& Done) {
        for (int Tick = 0; Tick < 20; ++Tick) {
            const TServerPaginator* Pages = Main->Paging->ServerPaging();
            if (!(Pages && Pages->IsDataLoading()) && Done())
                return true;
            Clock->Advance(1100);
            Pump(200);
        }
        return false;
    }
};

INSTANTIATE_TEST_SUITE_P(Paging, AccountTicksTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& P) {
                             return P.param ? "Local" : "Server";
                         });

TEST_P(AccountTicksTest, AGroupOperationActsOnTheTicksOfThePageInViewOnly) {
    ASSERT_TRUE(LoginToDemo(TDemoDataSet::cSuperManager, LocalPaging()));
    TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
    QHash<int, bool>& Ticked = Main->AccountPages->StateCheckBoxRegistrationAccounts;
    QLabel* Label = Main->AccountPages->SelectLbl;
    TKELMNavigation* Bar = Main->Paging->PaginationControl;
    ASSERT_EQ(Main->ActiveTab(), 0);
    ASSERT_TRUE(PageShown([&] { return GridIDs(Grid).size() == 50; }));
    const QList<int> FirstPage = GridIDs(Grid);
    ClickCheckBox(Grid, 1);
    ASSERT_EQ(Ticked.keys(), QList<int>{FirstPage[0]});

    // The next page: the tick of the page left is gone.
    ClickThroughWindow(Bar->NextButton());
    ASSERT_TRUE(PageShown([&] { return !GridIDs(Grid).isEmpty() && !GridIDs(Grid).contains(FirstPage[0]); }));
    EXPECT_EQ(Bar->CurrentPage(), 2);
    EXPECT_TRUE(Ticked.isEmpty());
    EXPECT_TRUE(Label->isHidden());
    // Two of this page ticked: the deletion of the ticked accounts asks for those two alone.
    ClickCheckBox(Grid, 2);
    ClickCheckBox(Grid, 3);
    QList<int> Chosen = {Main->AccountPages->RowAccountID(Grid, 2),
                         Main->AccountPages->RowAccountID(Grid, 3)};
    std::sort(Chosen.begin(), Chosen.end());
    EXPECT_EQ(Label->text(), cMFSelectedAccounts + QStringLiteral(": 2"));
    const QPoint At = CellCentre(Grid, 2, 3);
    QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, At);
    ASSERT_EQ(Grid->PopupMenu, Main->AccountPages->AccountsGroupOperationsPopup);
    Grid->PopupMenu->popup(Grid->viewport()->mapToGlobal(At));
    QAction* DeleteTicked = Shown(Grid->PopupMenu, "ADeleteMultipleAccounts");
    ASSERT_TRUE(DeleteTicked && DeleteTicked->isVisible());
    DeleteTicked->trigger();
    Grid->PopupMenu->hide();
    ASSERT_TRUE(DeleteAccountMessageForm);
    EXPECT_TRUE(DeleteAccountMessageForm->IsGroupOperation());
    QList<int> Asked = DeleteAccountMessageForm->AccountIDs();
    std::sort(Asked.begin(), Asked.end());
    EXPECT_EQ(Asked, Chosen);
    EXPECT_EQ(DeleteAccountMessageForm->DeleteMessageLbl->text(),
              QString(cMFDeleteSelectedAccounts).replace(QStringLiteral("%s"), QStringLiteral("2")));
    SaveShot(Main.get(), QStringLiteral("registration-ticks-of-page-2"));
    QTest::mouseClick(DeleteAccountMessageForm->CancelBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !DeleteAccountMessageForm; }));

    // The header box ticks the page in view; unticked, nothing is chosen.
    const QRect Head = Grid->CellRect(0, 0);
    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, Head.center());
    EXPECT_EQ(Ticked.size(), GridIDs(Grid).size());
    QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, Head.center());
    EXPECT_TRUE(Ticked.isEmpty());
    EXPECT_TRUE(Label->isHidden());
    // Back on the first page its account is not ticked.
    ClickThroughWindow(Bar->PrevButton());
    ASSERT_TRUE(PageShown([&] { return GridIDs(Grid) == FirstPage; }));
    EXPECT_FALSE(Grid->GetCheckBoxState(0, 1));
    EXPECT_TRUE(Ticked.isEmpty());
}

TEST_F(MainAccountsTest, RightClickChoosesThePopupAndItsGroupSubmenus) {
    ASSERT_TRUE(LoginToDemo(TDemoDataSet::cSuperManager, true, true));
    ASSERT_TRUE(OpenTab(2));
    TStringGrid* Grid = Main->AccountPages->TradeGrid;
    QMenu* TradePopup = Main->Controls->MenuByName(QStringLiteral("TradePopup"));
    const Structure::TGroups* Groups = Main->Session().Data->Groups();
    // Two live USD accounts of the first group, and one more row.
    QList<int> RealRows;
    for (int Row = 1; Row < Grid->RowCount() && RealRows.size() < 3; ++Row)
        if (Main->AccountPages->GetClient(Grid, Row)->Group->Name == QLatin1String("Real USD"))
            RealRows << Row;
    ASSERT_EQ(RealRows.size(), 3);
    auto RightClick = [&](int Row) {
        QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, CellCentre(Grid, 2, Row));
    };

    // One ticked account: its own row still gets the tab's popup.
    ClickCheckBox(Grid, RealRows[0]);
    RightClick(RealRows[0]);
    EXPECT_EQ(Grid->PopupMenu, TradePopup);
    EXPECT_EQ(Grid->Row(), RealRows[0]);
    EXPECT_EQ(Main->PageContext().CurrentTraderID(), Main->AccountPages->RowAccountID(Grid, RealRows[0]));
    // Its change-group submenu offers the one compatible group.
    TradePopup->popup(Grid->viewport()->mapToGlobal(CellCentre(Grid, 2, RealRows[0])));
    QMenu* Change = Main->findChild<QMenu*>(QStringLiteral("ChangeGroupTradeMenuItem"));
    ASSERT_TRUE(Change);
    ASSERT_EQ(Change->actions().size(), 1);
    const int Target = Change->actions()[0]->property("Tag").toInt();
    EXPECT_EQ(Groups->GetByID(Target)->Name, "Real USD 2");
    SaveShot(TradePopup, QStringLiteral("trade-popup"));
    TradePopup->hide();

    // Two ticked: a ticked row gets the group-operation popup, an unticked one the tab's.
    ClickCheckBox(Grid, RealRows[1]);
    RightClick(RealRows[1]);
    EXPECT_EQ(Grid->PopupMenu, Main->AccountPages->AccountsGroupOperationsPopup);
    RightClick(RealRows[2]);
    EXPECT_EQ(Grid->PopupMenu, TradePopup);
    RightClick(RealRows[1]);
    Main->AccountPages->AccountsGroupOperationsPopup->popup(
        Grid->viewport()->mapToGlobal(CellCentre(Grid, 2, RealRows[1])));
    QMenu* Move = Main->findChild<QMenu*>(QStringLiteral("MoveAccountsToGroupMenuItem"));
    ASSERT_TRUE(Move);
    ASSERT_EQ(Move->actions().size(), 1);
    EXPECT_EQ(Move->actions()[0]->property("Tag").toInt(), Target);
    EXPECT_TRUE(Main->AccountPages->ADeleteMultipleAccounts->isVisible());
    SaveShot(Main->AccountPages->AccountsGroupOperationsPopup, QStringLiteral("group-operations-popup"));

    // A move the server refuses (the group went meanwhile) keeps the ticks.
    const QList<int> Chosen = {Main->AccountPages->RowAccountID(Grid, RealRows[0]),
                               Main->AccountPages->RowAccountID(Grid, RealRows[1])};
    QAction Gone;
    Gone.setProperty("Tag", 9999);
    Peer->ExpectMalformed(); // a group the server no longer has
    Main->AccountPages->MoveAccountsToGroupPopupClick(&Gone);
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1162) == 1; }));
    Pump(300);
    Peer->ExpectMalformed(false);
    EXPECT_EQ(Main->AccountPages->StateCheckBoxTradeAccounts.size(), 2);
    EXPECT_EQ(Main->AccountPages->SelectLbl->text(), cMFSelectedAccounts + QStringLiteral(": 2"));

    // The move the submenu offers: both accounts change group, and then the ticks go.
    Move->actions()[0]->trigger();
    Main->AccountPages->AccountsGroupOperationsPopup->hide();
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(Chosen.begin(), Chosen.end(), [&](int ID) {
            const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(ID);
            return T && T->Group.get() && T->Group->ID == Target;
        });
    }));
    EXPECT_TRUE(PumpUntil([&] { return Main->AccountPages->StateCheckBoxTradeAccounts.isEmpty(); }));
    EXPECT_TRUE(Main->AccountPages->SelectLbl->isHidden());

    // One account through its change-group submenu.
    const int One = Main->AccountPages->RowAccountID(Grid, RealRows[2]);
    RightClick(RealRows[2]);
    TradePopup->popup(Grid->viewport()->mapToGlobal(CellCentre(Grid, 2, RealRows[2])));
    ASSERT_EQ(Change->actions().size(), 1);
    Change->actions()[0]->trigger();
    TradePopup->hide();
    EXPECT_TRUE(PumpUntil([&] {
        const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(One);
        return T && T->Group.get() && T->Group->ID == Target;
    }));
}

// --- mouse ---

TEST_F(MainAccountsTest, ADoubleClickEditsTheAccountExceptOnTheOnlineTab) {
    ASSERT_TRUE(LoginToDemo());
    QSignalSpy Edits(Main->Menus->AEditClient, &QAction::triggered);
    const struct {
        int Tab;
        int Edits;
    } Cases[] = {{0, 1}, {1, 0}, {2, 1}};
    for (const auto& C : Cases) {
        ASSERT_TRUE(OpenTab(C.Tab));
        TStringGrid* Grid = Main->GetGridOnActiveTabIndex(C.Tab);
        const QPoint At = CellCentre(Grid, 2, 3);
        // By value: the account editor the double click opens paints after this loop's turn.
        SetCursorPosHook([Grid, At] { return Grid->viewport()->mapToGlobal(At); });
        Edits.clear();
        // The first click of a double click selects the row.
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, At);
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, At);
        EXPECT_EQ(Edits.count(), C.Edits) << C.Tab;
        EXPECT_EQ(Main->PageContext().CurrentTraderID(), Main->AccountPages->RowAccountID(Grid, 3)) << C.Tab;
    }
    // Not on a check box: that click ticks the account instead.
    TStringGrid* Grid = Main->AccountPages->TradeGrid;
    const QPoint Box = CellCentre(Grid, 0, 4);
    SetCursorPosHook([Grid, Box] { return Grid->viewport()->mapToGlobal(Box); });
    Edits.clear();
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Box);
    EXPECT_EQ(Edits.count(), 0);
    SetCursorPosHook({});
}

// --- deleting ---

TEST_F(MainAccountsTest, TheDeleteKeyOpensTheRightDeletionWindow) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(0));
    TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
    auto Select = [&](int Row) {
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, CellCentre(Grid, 2, Row));
        return Main->AccountPages->RowAccountID(Grid, Row);
    };
    // One account: the single window, and deleting removes it from the grid.
    const int Single = Select(4);
    EXPECT_EQ(Main->PageContext().CurrentTraderID(), Single);
    QTest::keyClick(Grid, Qt::Key_Delete);
    ASSERT_TRUE(DeleteAccountMessageForm);
    EXPECT_FALSE(DeleteAccountMessageForm->IsGroupOperation());
    EXPECT_EQ(DeleteAccountMessageForm->TraderID(), Single);
    EXPECT_TRUE(DeleteAccountMessageForm->DeleteMessageLbl->text().contains(QString::number(Single)));
    Pump(50);
    SaveShot(DeleteAccountMessageForm, QStringLiteral("delete-one"));
    QTest::mouseClick(DeleteAccountMessageForm->DeleteAccountBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !Main->Session().Data->MainFilter()->GetTraderByID(Single); }));
    EXPECT_TRUE(
        PumpUntil([&] { return !DeleteAccountMessageForm || !DeleteAccountMessageForm->isVisible(); }));
    EXPECT_TRUE(Rebuild(Grid, [&] { return !GridIDs(Grid).contains(Single); }));
    // The account is gone: its actions look it up again and do nothing.
    Main->PageContext().SetCurrentTraderID(Single);
    QTest::keyClick(Grid, Qt::Key_Delete);
    Main->AccountPages->ADeleteAccount->trigger();
    EXPECT_TRUE(PumpUntil([&] { return !DeleteAccountMessageForm; }));

    // A demo account: no restore note.
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        if (Main->AccountPages->GetClient(Grid, Row)->Group->GroupIsDemo) {
            Select(Row);
            QTest::keyClick(Grid, Qt::Key_Delete);
            ASSERT_TRUE(DeleteAccountMessageForm);
            EXPECT_EQ(DeleteAccountMessageForm->DeleteAccountDescriptionLbl->text(),
                      cDAMDeleteDemoAccountDescription);
            EXPECT_TRUE(DeleteAccountMessageForm->DeleteAccountRestoredDescriptionLbl->isHidden());
            QTest::mouseClick(DeleteAccountMessageForm->CancelBtn, Qt::LeftButton);
            break;
        }
    EXPECT_TRUE(PumpUntil([&] { return !DeleteAccountMessageForm; }));

    // Several ticked: Delete on a ticked row asks for all of them, on an unticked row for that one.
    ClickCheckBox(Grid, 1);
    ClickCheckBox(Grid, 2);
    const QList<int> Ticked = {Main->AccountPages->RowAccountID(Grid, 1),
                               Main->AccountPages->RowAccountID(Grid, 2)};
    Select(5);
    QTest::keyClick(Grid, Qt::Key_Delete);
    ASSERT_TRUE(DeleteAccountMessageForm);
    EXPECT_FALSE(DeleteAccountMessageForm->IsGroupOperation());
    QTest::mouseClick(DeleteAccountMessageForm->CancelBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !DeleteAccountMessageForm; }));
    Select(2);
    QTest::keyClick(Grid, Qt::Key_Delete);
    ASSERT_TRUE(DeleteAccountMessageForm);
    EXPECT_TRUE(DeleteAccountMessageForm->IsGroupOperation());
    EXPECT_EQ(DeleteAccountMessageForm->HeaderDeleteAccountLbl->text(), cMFDeleteAccounts);
    EXPECT_EQ(DeleteAccountMessageForm->DeleteMessageLbl->text(),
              QString(cMFDeleteSelectedAccounts).replace(QStringLiteral("%s"), QStringLiteral("2")));
    Pump(50);
    SaveShot(DeleteAccountMessageForm, QStringLiteral("delete-several"));
    QTest::mouseClick(DeleteAccountMessageForm->DeleteAccountBtn, Qt::LeftButton);
    EXPECT_TRUE(Main->Session().LockedWindows().IsLocked(QStringLiteral("TDeleteAccountMessageForm")));
    ASSERT_TRUE(PumpUntil([&] {
        return !Main->Session().Data->MainFilter()->GetTraderByID(Ticked[0]) &&
               !Main->Session().Data->MainFilter()->GetTraderByID(Ticked[1]);
    }));
    EXPECT_TRUE(
        PumpUntil([&] { return !DeleteAccountMessageForm || !DeleteAccountMessageForm->isVisible(); }));
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(QStringLiteral("TDeleteAccountMessageForm")));
    ASSERT_TRUE(Rebuild(Grid, [&] {
        const QList<int> IDs = GridIDs(Grid);
        return !IDs.contains(Ticked[0]) && !IDs.contains(Ticked[1]);
    }));
    // The deleted accounts leave the choice with their rows.
    EXPECT_TRUE(Main->AccountPages->StateCheckBoxRegistrationAccounts.isEmpty());
    EXPECT_EQ(RequestsOf(1164), 1);
    EXPECT_EQ(RequestsOf(1075), 1);
    SaveShot(Main.get(), QStringLiteral("registration-after-deleting"));
}
