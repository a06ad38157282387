// The filter combos of the registration, online and trade tabs on a window logged in at the demo
// peer: their place in the tool strips, what a choice does under local paging (the rows shown) and
// under server paging (stored, sent with the next download), the period list's chosen range, the
// stored filters shown again, and the analytics goals of the trade tab.

#include "main/parts/MainAnalytics.h"
#include "main/parts/MainStatusBar.h"
#include "main/pages/AccountPages.h"
#include "mainfilters/MainFilters_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "connections/ProfileFilters.h"
#include "grids/mrServerPagination.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cmath>

namespace {

// Looks a group up by the name that filters store, while the combos list its description, so tests
// fetch the group here and then choose or compare GetCharactersDescription(). Several callers use
// the result unchecked: the name has to exist among the demo peer's groups.
const Structure::TGroup* GroupNamed(const IMainForm& Session, const QString& Name) {
    return Session.Data->Groups()->GetByName(Name);
}

} // namespace

// The tests that need a window share this fixture. Each logs in afresh, brings up a tab with
// OpenTab(), works the combos with Choose(), then compares the grid through ShowsRows() or the
// requests logged at the peer through PeerRequests(). Main and these helpers, apart from
// OpenTab(), come from MainFiltersTest.
class FilterCombosTest : public MainFiltersTest {
protected:
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests use Main and
    // its session without checking the login again.
    void SetUp() override { ASSERT_TRUE(StartOnDemo(40)); }
    // The ASSERT_EQ at the end leaves just this helper: a failure is recorded, but the calling
    // test runs on.
    void OpenTab(int Index) {
        Main->show();
        // As a click on the tab does (a click right after a list closed may be taken for its end).
        Main->BookmarksTabSet->setCurrentIndex(Index);
        QApplication::processEvents();
        ASSERT_EQ(Main->ActiveTab(), Index);
    }
    // Anything other than 0 and 1 gives sTrade, so the index must be that of an account tab: 4
    // would be taken for the trade grid too.
    static TGridType TabGrid(int Tab) { return Tab == 0 ? sRegistration : Tab == 1 ? sOnline : sTrade; }
};

// --- the strips ---

TEST_F(FilterCombosTest, EachTabShowsItsLabelledFiltersLeftOfTheSearchAndTheDownloadButton) {
    // Pairs is flat and the loop below steps through it by two, so it needs an even number of
    // names, each label right before its combo.
    struct TTab {
        int Index;
        const char* Strip;
        QStringList Pairs; // label, combo
    };
    const TTab Tabs[] = {
        {0,
         "StatusRegistrationPanel",
         {"RegistrationGroupLbl", "RegistrationGroupCmb", "RegistrationGroupTypeLbl",
          "RegistrationGroupTypeCmb", "IsClientLabel", "IsClientCmb", "RegistrationDateLabel",
          "PeriodRegistrationsCmb"}},
        {1,
         "StatusOnlinePanel",
         {"OnlineGroupLbl", "OnlineGroupCmb", "OnlineOnlineLbl", "OnlineOnlineCmb", "OnlineGroupTypeLbl",
          "OnlineGroupTypeCmb"}},
        {2,
         "StatusTradePanel",
         {"TradeGroupLbl", "TradeGroupsCmb", "TradeGroupTypeLbl", "TradeGroupTypeCmb",
          "TradeRegistrationPeriodLabel", "TradeRegistrationPeriodCmb", "TradeBalanceLabel",
          "TradeDepositCmb", "TradeMoneyOutLabel", "TradeMoneyOutedCmb", "TradeProfitLabel",
          "TradeProfitableCmb"}},
    };
    Main->show();
    for (const TTab& T : Tabs) {
        OpenTab(T.Index);
        QWidget* Strip = Main->findChild<QWidget*>(QLatin1String(T.Strip));
        ASSERT_TRUE(Strip && Strip->isVisible()) << T.Strip;
        auto* Search = Strip->findChild<QLineEdit*>();
        ASSERT_TRUE(Search);
        // Widgets may sit in nested parents with their own origins. mapTo() puts all positions in
        // the strip's coordinates, so that the rectangles can be compared.
        const QRect SearchAt(Search->mapTo(Strip, QPoint()), Search->size());
        for (int I = 0; I < T.Pairs.size(); I += 2) {
            auto* Label = Strip->findChild<QLabel*>(T.Pairs[I]);
            auto* Combo = Strip->findChild<TFilterComboBox*>(T.Pairs[I + 1]);
            ASSERT_TRUE(Label && Combo) << T.Pairs[I].toStdString();
            EXPECT_TRUE(Label->isVisible() && Combo->isVisible()) << T.Pairs[I].toStdString();
            EXPECT_FALSE(Label->text().isEmpty()) << T.Pairs[I].toStdString();
            const QRect L(Label->mapTo(Strip, QPoint()), Label->size());
            const QRect C(Combo->mapTo(Strip, QPoint()), Combo->size());
            // Label then combo on one line, all inside the strip and left of the search box.
            EXPECT_LE(L.right(), C.left()) << T.Pairs[I].toStdString();
            // A label and a combo may differ in height, so their centres are compared, with 2
            // pixels of play either way: 14 and 16 pass, 14 and 17 fail.
            EXPECT_TRUE(L.center().y() - C.center().y() <= 2 && C.center().y() - L.center().y() <= 2);
            EXPECT_TRUE(Strip->rect().contains(C)) << T.Pairs[I].toStdString();
            EXPECT_LT(C.right(), SearchAt.left()) << T.Pairs[I].toStdString();
            // Wide enough for what it lists (its list is filled when it opens).
            Combo->showPopup();
            // Without items the loop below would leave Longest at 0 and the width check would
            // prove nothing.
            EXPECT_GT(Combo->count(), 0) << T.Pairs[I + 1].toStdString();
            int Longest = 0;
            for (int Item = 0; Item < Combo->count(); ++Item)
                Longest = std::max(Longest, Combo->fontMetrics().horizontalAdvance(Combo->itemText(Item)));
            // A group's description may be long: the open list shows it whole.
            const int Shows = (T.Pairs[I + 1].endsWith(QStringLiteral("GroupCmb")) ||
                               T.Pairs[I + 1].endsWith(QStringLiteral("GroupsCmb")))
                                  ? std::max(Combo->width(), Combo->view()->minimumWidth())
                                  : Combo->width();
            Combo->hidePopup();
            // A combo draws its frame and arrow beside the text, so the text's width alone is not
            // enough: a longest item of 90 pixels needs 114.
            EXPECT_GE(Shows, Longest + 24) << T.Pairs[I + 1].toStdString();
        }
        SaveStrip(QLatin1String(T.Strip), QLatin1String(T.Strip));
    }
    // Opened, a group list names "All" and every group; the labels read as the captions.
    Main->AccountPages->TradeGroupsCmb->showPopup();
    // The flag has to follow the list, raised by opening and lowered by closing; one left up is
    // caught after hidePopup() below.
    EXPECT_TRUE(Main->Refresh->FStopRefreshGrid);
    EXPECT_EQ(Main->AccountPages->TradeGroupsCmb->count(), Main->Session().Data->Groups()->Count() + 1);
    Main->AccountPages->TradeGroupsCmb->hidePopup();
    EXPECT_FALSE(Main->Refresh->FStopRefreshGrid);
    EXPECT_EQ(Main->findChild<QLabel*>(QStringLiteral("TradeBalanceLabel"))->text(), cLblWithBalance);
    // The whole strip fits the window's default width.
    EXPECT_LE(Main->findChild<QWidget*>(QStringLiteral("StatusTradePanel"))->minimumSizeHint().width(), 1280);
    SavePicture(Main.get(), QStringLiteral("filters-trade-tab"));
}

// --- local paging ---

TEST_F(FilterCombosTest, UnderLocalPagingAChoiceChangesTheRowsShownAndSendsNothing) {
    const Structure::TGroup* Real = GroupNamed(Main->Session(), QStringLiteral("Real USD"));
    ASSERT_TRUE(Real);
    // The demo accounts registered within a year before its base day: the first half of that year.
    TDateTime First = 1e9, Last = 0;
    // The start values lie far outside real dates, so the first account replaces both. The
    // predicate accepts every trader, so the span covers all the demo accounts.
    for (qint64 ID : Accounts([](const Structure::TTrader&) { return true; })) {
        const TDateTime D = Main->Session().Data->MainFilter()->GetTraderByID(int(ID))->RegistrationDate;
        First = std::min(First, D);
        Last = std::max(Last, D);
    }
    // Dates count days, with the time of day as the fraction, which floor() drops. With First
    // 45300.4 and Last 45660.8 the midpoint is 45480.6, so the range runs from 45300 to 45480.
    const TDateTime RangeStart = std::floor(First), RangeEnd = std::floor((First + Last) / 2);
    // Answers in place of the dialog behind "Choose", so no window waits for input; true means the
    // range was accepted. It holds locals by reference and may be called only while this test body
    // runs.
    Main->AccountPages->PeriodDialog = [&](TDateTime& Start, TDateTime& End) {
        Start = RangeStart;
        End = RangeEnd;
        return true;
    };
    // Combo is a pointer to member, so the table can name a combo without an object. An empty Item
    // means entry 4 of the period list, answered by PeriodDialog. Shows states the filter's rule
    // on the trader itself, independently of the code under test.
    struct TCase {
        const char* Name;
        int Tab;
        TFilterComboBox* TAccountPages::*Combo;
        QString Item;
        std::function<bool(const Structure::TTrader&)> Shows;
    };
    const QString Yes = CWCtYes, No = CWCtNO;
    // The predicates fix the limits as well: an equity of exactly 1000 belongs to "more than
    // 1000", an account without positions does not, and "No" for profitable takes in a history sum
    // of 0.
    const TCase Cases[] = {
        {"group", 0, &TAccountPages::RegistrationGroupCmb, Real->GetCharactersDescription(),
         [&](const Structure::TTrader& T) { return T.Group->ID == Real->ID; }},
        {"demo", 0, &TAccountPages::RegistrationGroupTypeCmb, QStringLiteral("Demo"),
         [](const Structure::TTrader& T) { return T.Group->GroupIsDemo; }},
        {"is a client", 0, &TAccountPages::IsClientCmb, Yes,
         [](const Structure::TTrader& T) { return T.HasClient(); }},
        {"online", 1, &TAccountPages::OnlineOnlineCmb, No,
         [](const Structure::TTrader& T) { return !T.OnlineStatus(); }},
        {"live", 1, &TAccountPages::OnlineGroupTypeCmb, QStringLiteral("Live"),
         [](const Structure::TTrader& T) { return !T.Group->GroupIsDemo; }},
        {"trade group", 2, &TAccountPages::TradeGroupsCmb, Real->GetCharactersDescription(),
         [&](const Structure::TTrader& T) { return T.Group->ID == Real->ID; }},
        {"equity", 2, &TAccountPages::TradeDepositCmb, cCMBMore + QStringLiteral(" 1000"),
         [](const Structure::TTrader& T) { return T.Positions && T.Positions->Equity() >= 1000; }},
        {"money out", 2, &TAccountPages::TradeMoneyOutedCmb, Yes,
         [](const Structure::TTrader& T) { return T.CurrentSums.SumOutput > 0; }},
        {"profitable", 2, &TAccountPages::TradeProfitableCmb, No,
         [](const Structure::TTrader& T) { return T.CurrentSums.SumHistory <= 0; }},
        {"chosen period", 2, &TAccountPages::TradeRegistrationPeriodCmb, QString(),
         [&](const Structure::TTrader& T) {
             // The last day counts in full: with RangeEnd 45480 an account registered at 45480.9
             // is expected and one at 45481.0 is not.
             return T.RegistrationDate >= RangeStart && T.RegistrationDate < RangeEnd + 1;
         }},
    };
    const int PagesBefore = PeerRequests(1150).size();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        OpenTab(C.Tab);
        const TGridType Grid = TabGrid(C.Tab);
        // Each case has to start from the unfiltered grid. On a tab used before, this also proves
        // that the return to "All" took effect; otherwise two filters would combine and the
        // expected rows would be wrong.
        ASSERT_TRUE(ShowsRows(Grid, Accounts([](const Structure::TTrader&) { return true; })))
            << Shown(Grid).size() << " shown; online filter " << Main->Filters.FilterOnline.OnlineStatus
            << " " << Main->Filters.FilterOnline.GroupTypeIndex << " '"
            << Main->Filters.FilterOnline.GroupName.toStdString() << "' "
            << Main->AccountPages->OnlineOnlineCmb->currentIndex()
            << Main->AccountPages->OnlineGroupCmb->currentText().toStdString() << " rebuilt "
            << Main->Refresh->RebuildCounts.value(Grid) << " queued " << Main->Refresh->QueuedGrids().size()
            << " tab " << Main->ActiveTab() << " held " << Main->Refresh->IsRefreshHeld();
        TFilterComboBox* Combo = (*Main->AccountPages).*C.Combo;
        if (C.Item.isEmpty())
            Choose(Combo, 4); // "Choose"
        else
            Choose(Combo, C.Item);
        const QVector<qint64> Expected = Accounts(C.Shows);
        EXPECT_TRUE(ShowsRows(Grid, Expected))
            << Shown(Grid).size() << " shown, " << Expected.size() << " expected";
        SaveStrip(Grid == sRegistration ? QStringLiteral("StatusRegistrationPanel")
                  : Grid == sOnline     ? QStringLiteral("StatusOnlinePanel")
                                        : QStringLiteral("StatusTradePanel"),
                  QStringLiteral("local-") + QString::fromLatin1(C.Name).replace(' ', '-'));
        // Back to "All" for the next case.
        Choose(Combo, 0);
    }
    // Local paging filters what is loaded: no page was asked for.
    EXPECT_EQ(PeerRequests(1150).size(), PagesBefore);
}

// --- server paging ---

TEST_F(FilterCombosTest, UnderServerPagingAChoiceWaitsForTheDownloadButtonWhichAsksForPageOne) {
    const Structure::TGroup* Real = GroupNamed(Main->Session(), QStringLiteral("Real USD"));
    ASSERT_TRUE(Real);
    TServerPaginator* SP = Main->Paging->ServerPaging();
    Main->AccountPages->PeriodDialog = [](TDateTime& Start, TDateTime& End) {
        Start = 45600;
        End = 45650;
        return true;
    };
    ASSERT_TRUE(Main->Session().IsOnlineServerStatus())
        << Main->StatusBar->StatusPanelText(2).toStdString() << " pushed "
        << Main->Session().IsPushSymbolsParamsToServer;
    // The switch to server paging asks for a page by itself. The wait needs both conditions:
    // before that request goes out nothing is loading either, so the loading check alone could end
    // it too early.
    Main->Session().ChangePagination(false, true);
    ASSERT_TRUE(PumpUntil([&] { return !SP->IsDataLoading() && !PeerRequests(1150).isEmpty(); }));
    // The values of a page request: rows, page, ..., group name (5), ..., period index (9), online
    // state (11), equity choice (12).
    struct TCase {
        const char* Name;
        int Tab;
        TFilterComboBox* TAccountPages::*Combo;
        QString Item;
        QPushButton* TAccountPages::*Download;
        // Position in the logged values, by the list above; Sent is the text expected there. The
        // equity case reads position 12 and expects 3, the period case reads position 9 and
        // expects 4, the list entry it chose.
        int Value;
        QString Sent;
    };
    const TCase Cases[] = {
        {"group", 0, &TAccountPages::RegistrationGroupCmb, Real->GetCharactersDescription(),
         &TAccountPages::RegistrationDowloadBtn, 5, QStringLiteral("Real USD")},
        {"online", 1, &TAccountPages::OnlineOnlineCmb, CWCtYes, &TAccountPages::OnlineDowloadBtn, 11,
         QString(QChar(1))}, // a byte: logged as the character of that code
        {"equity", 2, &TAccountPages::TradeDepositCmb, cCMBLess + QStringLiteral(" 300"),
         &TAccountPages::TradeDowloadBtn, 12, QStringLiteral("3")},
        {"period", 2, &TAccountPages::TradeRegistrationPeriodCmb, QString(), &TAccountPages::TradeDowloadBtn,
         9, QStringLiteral("4")},
    };
    // Choices are not reset between cases, so the equity filter is still set when the period case
    // runs. That does no harm, as each case reads only the page number and its own value.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        OpenTab(C.Tab);
        const TGridType Grid = TabGrid(C.Tab);
        // The tab's page in view (viewing a tab switches the server pager to its grid), then a
        // later page.
        SP->ChanceGrid(Grid);
        // A load started by the change of grid has to be over before requests are counted, or its
        // request would be put down to the choice.
        ASSERT_TRUE(PumpUntil([&] { return !SP->IsDataLoading(); }));
        // If the pager already stood at page 1, the check for page 1 below would pass even when
        // the button did not go back to it.
        SP->Entry(Grid)->CurrentPage = 3;
        const int Sent = PeerRequests(1150).size();
        if (C.Item.isEmpty())
            Choose((*Main->AccountPages).*C.Combo, 4);
        else
            Choose((*Main->AccountPages).*C.Combo, C.Item);
        // A request sent from a timer or a queued call would not be there right after the choice,
        // so some time has to pass before the count shows that nothing was sent.
        Pump(300);
        EXPECT_EQ(PeerRequests(1150).size(), Sent) << "a choice sends nothing by itself";
        // The choice marks the grid's entry as changed; the download is expected to clear the
        // mark, which is checked after the answer.
        EXPECT_TRUE(SP->Entry(Grid)->ChangeFiltr);
        // The button asks for page 1 with the new filter.
        QTest::mouseClick((*Main->AccountPages).*C.Download, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return PeerRequests(1150).size() > Sent && !SP->IsDataLoading(); }));
        const QStringList Values = PeerRequests(1150).last();
        EXPECT_EQ(Values.value(1), QStringLiteral("1"));
        // value() returns an empty string past the end of the list, so a request that is too short
        // fails the comparison and does not stop the test run.
        EXPECT_EQ(Values.value(C.Value), C.Sent) << Values.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(SP->Entry(Grid)->ChangeFiltr);
        SaveStrip(Grid == sRegistration ? QStringLiteral("StatusRegistrationPanel")
                  : Grid == sOnline     ? QStringLiteral("StatusOnlinePanel")
                                        : QStringLiteral("StatusTradePanel"),
                  QStringLiteral("server-") + QLatin1String(C.Name));
    }
    // The chosen range stays in view as its two dates.
    EXPECT_EQ(Main->AccountPages->TradeRegistrationPeriodCmb->currentText(), RangeText(45600, 45650));
}

// --- the period lists ---

TEST_F(FilterCombosTest, AChosenRangeStaysInViewAsItsDatesAfterTheListCloses) {
    OpenTab(0);
    TFilterComboBox* Combo = Main->AccountPages->PeriodRegistrationsCmb;
    // The dialog below holds this by reference, so the same hook accepts the range first and
    // cancels once Ok is false. It writes the dates in both cases; only the result tells them
    // apart.
    bool Ok = true;
    Main->AccountPages->PeriodDialog = [&](TDateTime& Start, TDateTime& End) {
        Start = 45500;
        End = 45530;
        return Ok;
    };
    Choose(Combo, 4);
    const QString Range = RangeText(45500, 45530);
    EXPECT_EQ(Combo->currentIndex(), 4);
    EXPECT_EQ(Combo->currentText(), Range);
    EXPECT_EQ(Main->Filters.FilterRegistration.DateFilter.DateComboIndex, 4);
    // Only the day is compared, so a time of day in the stored start does not matter.
    EXPECT_DOUBLE_EQ(std::floor(Main->Filters.FilterRegistration.DateFilter.StartDate), 45500);
    SaveStrip(QStringLiteral("StatusRegistrationPanel"), QStringLiteral("period-chosen"));
    // Opened again the list offers "Choose"; closed without a choice it shows the range again.
    Combo->showPopup();
    EXPECT_NE(Combo->itemText(4), Range);
    Combo->hidePopup();
    EXPECT_EQ(Combo->currentText(), Range);
    EXPECT_FALSE(Main->Refresh->FStopRefreshGrid);
    // A month, then "Choose" cancelled: the month stays chosen and shown.
    Choose(Combo, 2);
    EXPECT_EQ(Main->Filters.FilterRegistration.DateFilter.DateComboIndex, 2);
    Ok = false;
    Choose(Combo, 4);
    // Combo and stored filter are both checked, because a cancel that restored just one of them
    // would leave the strip showing another period than the filter holds.
    EXPECT_EQ(Combo->currentIndex(), 2);
    EXPECT_EQ(Main->Filters.FilterRegistration.DateFilter.DateComboIndex, 2);
}

// --- stored filters ---

TEST_F(FilterCombosTest, SetFiltersShowsTheFiltersOfALoadedProfile) {
    // The filters go the way of a profile: SaveFilters() writes them to an options section,
    // LoadFilters() reads them into the window's state, and SetFilters() puts them into the
    // combos. SetFilters() has to come last, since it shows what was loaded.
    TProfileFilters Stored;
    Stored.FilterRegistration.GroupName = QStringLiteral("Demo USD");
    Stored.FilterRegistration.ClientType = ctIsNotClient;
    // For the group type 1 is shown as "Demo" and 2 as "Live", as the checks on the combos below
    // expect.
    Stored.FilterRegistration.GroupTypeIndex = 1;
    // Start, end and list entry. The .99 keeps the last day in under a <= comparison: 45530.5 is
    // inside the range, 45531.0 is outside.
    Stored.FilterRegistration.DateFilter = {45500, 45530.99, 4};
    Stored.FilterOnline.GroupName = QStringLiteral("Real EUR");
    Stored.FilterOnline.OnlineStatus = osOffline;
    Stored.FilterOnline.GroupTypeIndex = 2;
    Stored.FilterTrade.GroupName = QStringLiteral("Real USD");
    Stored.FilterTrade.Balance = 4;
    // No choice is stored as -1 and has to appear as item 0 of the list.
    Stored.FilterTrade.MoneyOuted = -1;
    Stored.FilterTrade.Profitable = 1;
    Stored.FilterTrade.GroupTypeIndex = 2;
    Stored.FilterTrade.DateFilter.DateComboIndex = 3;
    TOptionsSection Root;
    SaveFilters(Root, Stored);
    Main->FProfileState.LoadFilters(Root);
    Main->AccountPages->SetFilters();

    const auto Described = [&](const char* Name) {
        return GroupNamed(Main->Session(), QLatin1String(Name))->GetCharactersDescription();
    };
    EXPECT_EQ(Main->AccountPages->RegistrationGroupCmb->currentText(), Described("Demo USD"));
    EXPECT_EQ(Main->AccountPages->IsClientCmb->currentText(), CWCtNO);
    EXPECT_EQ(Main->AccountPages->RegistrationGroupTypeCmb->currentText(), QStringLiteral("Demo"));
    EXPECT_EQ(Main->AccountPages->PeriodRegistrationsCmb->currentText(), RangeText(45500, 45530.99));
    EXPECT_EQ(Main->AccountPages->OnlineGroupCmb->currentText(), Described("Real EUR"));
    EXPECT_EQ(Main->AccountPages->OnlineOnlineCmb->currentText(), CWCtNO);
    EXPECT_EQ(Main->AccountPages->OnlineGroupTypeCmb->currentText(), QStringLiteral("Live"));
    EXPECT_EQ(Main->AccountPages->TradeGroupsCmb->currentText(), Described("Real USD"));
    EXPECT_EQ(Main->AccountPages->TradeDepositCmb->currentText(), cCMBLess + QStringLiteral(" 1000"));
    EXPECT_EQ(Main->AccountPages->TradeMoneyOutedCmb->currentIndex(), 0);
    EXPECT_EQ(Main->AccountPages->TradeProfitableCmb->currentText(), CWCtYes);
    EXPECT_EQ(Main->AccountPages->TradeGroupTypeCmb->currentText(), QStringLiteral("Live"));
    EXPECT_EQ(Main->AccountPages->TradeRegistrationPeriodCmb->currentIndex(), 3);
    SaveStrip(QStringLiteral("StatusRegistrationPanel"), QStringLiteral("stored-registration"));
    SaveStrip(QStringLiteral("StatusTradePanel"), QStringLiteral("stored-trade"));

    // A rebuild reads the same filters back; the registration grid shows what they select.
    OpenTab(0);
    // A copy, so that the predicate compares with fixed dates and not with the live record, which
    // a rebuild writes.
    const TDateFilter Period = Main->Filters.FilterRegistration.DateFilter;
    // The predicate leaves out the group type. It relies on Demo USD being a demo group, which the
    // stored type 1 lets through as well, so name, client and dates decide alone.
    EXPECT_TRUE(ShowsRows(sRegistration, Accounts([&](const Structure::TTrader& T) {
                              return T.Group->Name == QStringLiteral("Demo USD") && !T.HasClient() &&
                                     T.RegistrationDate >= Period.StartDate &&
                                     T.RegistrationDate <= Period.EndDate;
                          })));
    EXPECT_EQ(Main->Filters.FilterRegistration.GroupName, QStringLiteral("Demo USD"));
    EXPECT_EQ(Main->Filters.FilterRegistration.ClientType, ctIsNotClient);
    EXPECT_EQ(Main->Filters.FilterRegistration.GroupTypeIndex, 1);
    EXPECT_EQ(Main->Filters.FilterRegistration.DateFilter, Stored.FilterRegistration.DateFilter);
}

// --- analytics ---

TEST_F(FilterCombosTest, TheTradeTabSendsAGoalForEachChangedFilterBeforeApplyingIt) {
    QStringList Goals;
    // Records each goal at the point where a client would send it. The goals of tab changes pass
    // through here too, so the checks on Referer and Params have to hold for them as well.
    Main->Analytics->YaMetricRealize = [&](const QString& Referer, const QString& Params,
                                           const QString& Goal) {
        EXPECT_EQ(Referer, QStringLiteral("localhost"));
        EXPECT_TRUE(Params.isEmpty());
        // Before the filter is applied: the record still holds the former choice.
        Goals << Goal + QStringLiteral(":") + Main->Filters.FilterTrade.GroupName;
    };
    Main->AccountPages->PeriodDialog = [](TDateTime& Start, TDateTime& End) {
        Start = 45500;
        End = 45530;
        return true;
    };
    const QString Real = GroupNamed(Main->Session(), QStringLiteral("Real USD"))->GetCharactersDescription();
    struct TCase {
        int Tab;
        TFilterComboBox* TAccountPages::*Combo;
        int Index;    // -1: the Real USD group
        QString Goal; // empty: none
    };
    // The order matters, as each goal carries the group stored before the change. The first choice
    // of Real USD gives "ChangeFilterGroup:" with nothing after it, choosing it again gives no
    // goal, and the later trade goals end in "Real USD" because the group stays chosen. Going back
    // to "All" sends nothing, even for the period set just before.
    const TCase Cases[] = {
        {2, &TAccountPages::TradeGroupsCmb, 0, QString()}, // "All"
        {2, &TAccountPages::TradeGroupsCmb, -1, QStringLiteral("ChangeFilterGroup:")},
        {2, &TAccountPages::TradeGroupsCmb, -1, QString()}, // unchanged
        {2, &TAccountPages::TradeDepositCmb, 1, QStringLiteral("ChangeFilterEquity:Real USD")},
        {2, &TAccountPages::TradeMoneyOutedCmb, 2, QStringLiteral("ChangeFilterMoneyback:Real USD")},
        {2, &TAccountPages::TradeProfitableCmb, 1, QStringLiteral("ChangeFilterProfitable:Real USD")},
        {2, &TAccountPages::TradeGroupTypeCmb, 2, QStringLiteral("ChangeFilterAccountType:Real USD")},
        {2, &TAccountPages::TradeRegistrationPeriodCmb, 4,
         QStringLiteral("ChangeFilterRegistrationDate:Real USD")},
        {2, &TAccountPages::TradeRegistrationPeriodCmb, 0, QString()},
        // The other tabs send none.
        {0, &TAccountPages::RegistrationGroupCmb, -1, QString()},
        {1, &TAccountPages::OnlineOnlineCmb, 1, QString()},
    };
    for (const TCase& C : Cases) {
        OpenTab(C.Tab);
        // Opening another tab sends a goal of its own, so the list is emptied between that and the
        // choice.
        Goals.clear();
        TFilterComboBox* Combo = (*Main->AccountPages).*C.Combo;
        if (C.Index < 0)
            Choose(Combo, Real);
        else
            Choose(Combo, C.Index);
        EXPECT_EQ(Goals, C.Goal.isEmpty() ? QStringList() : QStringList{C.Goal})
            << Combo->objectName().toStdString();
        // The rebuild stores the choice.
        Main->Session().RefreshGrid(TabGrid(C.Tab));
        // The next case is measured against the stored record, so the rebuild has to be over
        // first; otherwise the repeated group would still count as a change.
        ASSERT_TRUE(PumpUntil([&] { return Main->Session().IsSortFinished(); }));
    }
    // Without a client nothing may be sent.
    Main->Analytics->YaMetricRealize = nullptr;
    EXPECT_FALSE(Main->Analytics->IsCanSendYaMetric());
    // No check follows: the point is that changing a filter works with no hook to call.
    Choose(Main->AccountPages->TradeDepositCmb, 3);
}

// A keyword search on the trade tab is a goal when the keyword differs from the one applied; the
// other tabs' searches send none.
TEST_F(FilterCombosTest, ATradeSearchWithANewKeywordSendsItsGoal) {
    QStringList Goals;
    Main->Analytics->YaMetricRealize = [&](const QString& Referer, const QString& Params,
                                           const QString& Goal) {
        EXPECT_EQ(Referer, QStringLiteral("localhost"));
        EXPECT_TRUE(Params.isEmpty());
        Goals << Goal;
    };
    Main->Filters.SearchFields.IsOnFullName = true;
    // The member Goals is what one case expects, apart from the outer Goals that the hook fills.
    // The order matters: "Smith " is no new keyword only because "Smith" was applied just before.
    const struct {
        int Tab;
        const char* Edit;
        QString Typed;
        QStringList Goals;
    } Cases[] = {
        {2, "SearchInTradeEdt", QStringLiteral("Smith"), {QStringLiteral("ChangeFilterSearch")}},
        {2, "SearchInTradeEdt", QStringLiteral("Smith "), {}}, // the same keyword once trimmed
        {2, "SearchInTradeEdt", QStringLiteral("Jones"), {QStringLiteral("ChangeFilterSearch")}},
        {0, "SearchInRegistrationEdt", QStringLiteral("Brown"), {}},
        {1, "SearchInOnlineEdt", QStringLiteral("Brown"), {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed.toStdString() + " on tab " + std::to_string(C.Tab));
        OpenTab(C.Tab);
        auto* Edit = Main->findChild<QLineEdit*>(QLatin1String(C.Edit));
        ASSERT_NE(Edit, nullptr);
        QTest::mouseClick(Edit, Qt::LeftButton);
        // Typed keys replace the selection. Without it a second keyword would be added to the one
        // already in the box, and "Jones" would not be searched for alone.
        Edit->selectAll();
        QTest::keyClicks(Edit, C.Typed);
        // Emptied after the typing, so that the goal of the tab change is gone and only what
        // Return sends is compared.
        Goals.clear();
        QTest::keyClick(Edit, Qt::Key_Return);
        EXPECT_EQ(Goals, C.Goals);
        Main->Session().RefreshGrid(TabGrid(C.Tab));
        ASSERT_TRUE(PumpUntil([&] { return Main->Session().IsSortFinished(); }));
    }
    // Without a client nothing may be sent.
    Main->Analytics->YaMetricRealize = nullptr;
    OpenTab(2);
    auto* Edit = Main->findChild<QLineEdit*>(QStringLiteral("SearchInTradeEdt"));
    Edit->selectAll();
    QTest::keyClicks(Edit, QStringLiteral("Taylor"));
    QTest::keyClick(Edit, Qt::Key_Return);
    // The search must not depend on analytics: the keyword is applied although no goal can be
    // sent.
    EXPECT_EQ(Main->AccountPages->TradeSearchKey, QStringLiteral("Taylor"));
}

TEST_F(FilterCombosTest, AChosenTabIsAPageViewAndATurnedPageAGoalWithItsRowsPerPage) {
    struct THit {
        QString Referer, Params, Goal;
    };
    QList<THit> Hits;
    Main->Analytics->YaMetricRealize = [&](const QString& Referer, const QString& Params,
                                           const QString& Goal) {
        Hits << THit{Referer, Params, Goal};
    };
    Main->Analytics->MetricTerminalName = QStringLiteral("KELM Manager");
    // Each tab the manager chooses, the reports tab whatever report it shows.
    const char* const Events[] = {"ClickTabRegistrations", "ClickTabOnline",  "ClickTabAccounts",
                                  "ClickTabReports",       "ClickTabSymbols", "ClickTabRiskManagement",
                                  "ClickTabAdministrator"};
    // QTabBar emits no change when the index set is already the current one, so tab 0 comes last,
    // when tab 6 is sure to be in front. Each step then is a real change and has to give exactly
    // one hit.
    for (const int Tab : {1, 2, 3, 4, 5, 6, 0}) {
        Hits.clear();
        Main->BookmarksTabSet->setCurrentIndex(Tab);
        ASSERT_EQ(Main->ActiveTab(), Tab);
        // Fatal, because Hits[0] is read next and would be out of range in an empty list.
        ASSERT_EQ(Hits.size(), 1) << Tab;
        EXPECT_EQ(Hits[0].Referer, QStringLiteral("localhost"));
        EXPECT_TRUE(Hits[0].Params.isEmpty());
        EXPECT_EQ(Hits[0].Goal, QLatin1String(Events[Tab]));
    }
    // A tab shown by the window itself (a language change, the rights) is no page view.
    Hits.clear();
    Main->ViewTab(2, false);
    EXPECT_TRUE(Hits.isEmpty());
    // A page turned on an account tab: the goal with the tab and its rows per page.
    Main->ViewTab(0, false);
    Main->Paging->PaginationControl->SetPageCount(3);
    // The handler is called directly, with the control as its argument, so the goal is checked
    // without finding and clicking a page button.
    Main->Paging->PaginationControl->OnPageChanged(Main->Paging->PaginationControl);
    ASSERT_EQ(Hits.size(), 1);
    EXPECT_EQ(Hits[0].Referer, QStringLiteral("KELM Manager"));
    EXPECT_EQ(Hits[0].Goal, QStringLiteral("ClickBtnPagination"));
    // With 50 in the rows label this is {"Next":{"Registrations":"50"}}: direction, tab and rows
    // per page nested in one object.
    EXPECT_EQ(Hits[0].Params, QStringLiteral("{\"Next\":{\"Registrations\":\"%1\"}}")
                                  .arg(Main->AccountPages->CountLinesLbl->text()));
    // Not on the other tabs.
    Hits.clear();
    // Tab 4 is the symbols tab by the order of Events. It is reached without the tab strip, so no
    // page view is expected either and the list has to stay empty.
    Main->SetActiveTab(4);
    Main->ViewTab(4, false);
    Main->Paging->PaginationControl->OnPageChanged(Main->Paging->PaginationControl);
    EXPECT_TRUE(Hits.isEmpty());
    // The hook refers to the local Hits, while Main belongs to the fixture and outlives this body,
    // so the hook is removed before Hits goes away.
    Main->Analytics->YaMetricRealize = nullptr;
}

// Needs no window, as the functions are static. The second argument selects the overload: a bool
// gives the page turn, a string the login error. The texts must be QString, because a plain
// character literal would convert to bool and select the page turn.
TEST(VisitParameters, AreNestedObjectsOrNothingWhenATextIsMissing) {
    EXPECT_EQ(TMainAnalytics::InitParamsVisit(QStringLiteral("Online"), false, QStringLiteral("50")),
              QStringLiteral("{\"Prev\":{\"Online\":\"50\"}}"));
    // One empty text gives an empty result, not an object with a blank name in it. The same holds
    // for the login error below.
    EXPECT_EQ(TMainAnalytics::InitParamsVisit(QString(), true, QStringLiteral("50")), QString());
    EXPECT_EQ(
        TMainAnalytics::InitParamsVisit(QStringLiteral("Demo Broker"), QStringLiteral("Login"),
                                        QStringLiteral("wrong password")),
        QStringLiteral("{\"BrokerName\":{\"Demo Broker\":{\"ErrorName\":{\"Login\":{\"ErrorDescription\":"
                       "\"wrong password\"}}}}}"));
    EXPECT_EQ(TMainAnalytics::InitParamsVisit(QStringLiteral("Demo Broker"), QString(), QStringLiteral("x")),
              QString());
}

TEST_F(FilterCombosTest, SwitchingToServerPagingCopiesTheCombosIntoEveryPageWithGroupNames) {
    const QString Real = GroupNamed(Main->Session(), QStringLiteral("Real USD"))->GetCharactersDescription();
    const QString Euro = GroupNamed(Main->Session(), QStringLiteral("Real EUR"))->GetCharactersDescription();
    Main->AccountPages->PeriodDialog = [](TDateTime& Start, TDateTime& End) {
        Start = 45600;
        End = 45650;
        return true;
    };
    // Chosen under local paging.
    Choose(Main->AccountPages->RegistrationGroupCmb, Real);
    Choose(Main->AccountPages->PeriodRegistrationsCmb, 4);
    Choose(Main->AccountPages->OnlineGroupCmb, Euro);
    Choose(Main->AccountPages->TradeDepositCmb, 2);
    const int Sent = PeerRequests(1150).size();
    TServerPaginator* SP = Main->Paging->ServerPaging();
    const TGridType Current = SP->CurrentGridType();
    // Set directly and not through ChangePagination(), which asks for a page by itself. This way
    // SetAllFilters() runs alone, and a request counted below could only come from copying the
    // filters.
    Main->Session().LocalPagination = false;
    Main->Paging->SetAllFilters();
    Pump(200);
    EXPECT_EQ(PeerRequests(1150).size(), Sent) << "copying the filters asks for no page";
    // The filters are copied for all three grids, yet the pager has to stay on the one it was
    // showing.
    EXPECT_EQ(SP->CurrentGridType(), Current);
    // The server filters by group name, not by the text the combo shows.
    EXPECT_EQ(SP->Entry(sRegistration)->FiltrType.GroupName, QStringLiteral("Real USD"));
    // The chosen range is copied whole, dates as well as list entry 4, so the server gets the same
    // period that local paging used.
    EXPECT_EQ(SP->Entry(sRegistration)->FiltrType.DateFilter, Main->Filters.FilterRegistration.DateFilter);
    EXPECT_EQ(SP->Entry(sRegistration)->FiltrType.DateFilter.DateComboIndex, 4);
    EXPECT_EQ(SP->Entry(sOnline)->FiltrType.GroupName, QStringLiteral("Real EUR"));
    // No trade group was chosen, so its name stays empty: a choice on one tab must not reach the
    // entry of another.
    EXPECT_EQ(SP->Entry(sTrade)->FiltrType.GroupName, QString());
    EXPECT_EQ(SP->Entry(sTrade)->FiltrType.Balance, 2);
    // The range stays in view.
    EXPECT_EQ(Main->AccountPages->PeriodRegistrationsCmb->currentText(), RangeText(45600, 45650));
}
