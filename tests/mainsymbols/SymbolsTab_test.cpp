// The symbols tab and the coverage symbols grid against the demo peer: every symbol with bid, ask,
// spread and time moving with the quotes, the search by name and by description, "Nothing found"
// and clearing the search, and the coverage sums equal to a sum over the model's positions, after a
// full fill and after the quotes moved them.

#include "mainaccounts/MainAccounts_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "connections/login/ConnectionThread.h"
#include "grids/SymbolGridFill.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/SymbolsPage.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/SubPageBars.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "model/nlSymbolsList.h"
#include "platform/grid/StringGrid.h"
#include "services/QBXConnection.h"
#include "testpeer/lib/QuoteProxyStub.h"

#include <QDateTime>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace Structure;

namespace {

QString CellByCaption(TStringGrid* Grid, const QString& Caption, int Row) {
    return Grid->Cells(GetColumnIndexByCaption(Grid, Caption), Row);
}

QStringList SymbolColumn(TStringGrid* Grid) {
    QStringList Names;
    const int Col = GetColumnIndexByCaption(Grid, cWCTClientsPositionsSymbol);
    for (int R = 1; R < Grid->RowCount(); ++R)
        Names << Grid->Cells(Col, R);
    return Names;
}

int RowOf(TStringGrid* Grid, const QString& Symbol) {
    return int(SymbolColumn(Grid).indexOf(Symbol)) + 1;
}

// The coverage symbols grid's sums as the Part has them: every account of the main filter, its group
// against the filter, money-trading groups left out, every position and coverage position in the
// symbol object.
THedgeSymbolTotals PlainTotals(const TData& Data, const TSymbol* Symbol, const QString& GroupName) {
    const TGroup* Wanted = GroupName.isEmpty() ? nullptr : Data.Groups()->GetByName(GroupName);
    THedgeSymbolTotals R;
    const TMainFilter* Main = Data.MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        const TTrader* T = Main->GetTrader(I);
        const TGroup* G = T ? T->Group.get() : nullptr;
        if (!T || (!GroupName.isEmpty() && G != Wanted) || (G && G->TradingInMoney))
            continue;
        T->Positions->ForEach([&](const TPosition* P) {
            if (P->Symbol.get() == Symbol) {
                (P->PositionType == 105 ? R.BuyVolume : R.SellVolume) += P->Volume;
                R.Profit += P->Profit();
            }
        });
        T->HedgePositions->ForEach([&](const TCoveragePosition* P) {
            if (P->Symbol.get() == Symbol) {
                (P->PositionType == 105 ? R.CoveredBuyVolume : R.CoveredSellVolume) += P->Volume;
                R.CoveredProfit += P->Profit();
            }
        });
    }
    return R;
}

// A "client / covered" cell against two numbers, to the cent the cell shows.
::testing::AssertionResult PairShows(const QString& Cell, double Client, double Covered) {
    const QStringList Parts = Cell.split(QLatin1Char('/'));
    if (Parts.size() != 2)
        return ::testing::AssertionFailure() << "cell '" << Cell.toStdString() << "' is no pair";
    const QLocale Locale;
    const double A = Locale.toDouble(Parts[0].trimmed());
    const double B = Locale.toDouble(Parts[1].trimmed());
    if (std::fabs(A - Client) > 0.0051 || std::fabs(B - Covered) > 0.0051)
        return ::testing::AssertionFailure()
               << "cell '" << Cell.toStdString() << "', plain sums " << Client << " / " << Covered;
    return ::testing::AssertionSuccess();
}

class MainSymbolsTest : public MainAccountsTest {
protected:
    TSymbolsPage& Page() { return *Main->SymbolsPage; }
    TStringGrid* Grid() { return Main->SymbolsPage->SymbolsGrid(); }

    // Focus moves between the window's controls only while the window is active.
    bool Activate() {
        Main->activateWindow();
        QApplication::setActiveWindow(Main.get());
        return QTest::qWaitForWindowActive(Main.get(), 5000);
    }

    // Types into the edit as a manager does and lets the search timer run out.
    void Search(QLineEdit* Edit, const QString& Text) {
        QTest::mouseClick(Edit, Qt::LeftButton);
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Delete);
        QTest::keyClicks(Edit, Text);
        Clock->Advance(TSymbolsPage::cFindSymbolIntervalMs + 10);
        Pump(20);
    }

    // Every sum cell of the coverage symbols grid against the plain walk over the model.
    void ExpectHedgeSumsOfModel(const QString& GroupName, const char* When, bool EverySymbol = true) {
        TStringGrid* Hedge = Main->CoveragePage->HedgeSymbolsGrid();
        int Rows = 0;
        for (int R = 1; R < Hedge->RowCount(); ++R) {
            const QString Name = CellByCaption(Hedge, cWCTClientsPositionsSymbol, R);
            const TSymbol* S = Main->Session().Data->Symbols()->GetSymbolByName(Name);
            ASSERT_TRUE(S) << When << ": row " << R;
            const THedgeSymbolTotals P = PlainTotals(*Main->Session().Data, S, GroupName);
            EXPECT_TRUE(PairShows(CellByCaption(Hedge, cHSTBuyPosition, R), P.BuyVolume, P.CoveredBuyVolume))
                << When << ", " << Name.toStdString();
            EXPECT_TRUE(
                PairShows(CellByCaption(Hedge, cHSTSellPosition, R), P.SellVolume, P.CoveredSellVolume))
                << When << ", " << Name.toStdString();
            EXPECT_TRUE(PairShows(CellByCaption(Hedge, cHSTNetPosition, R), P.BuyVolume - P.SellVolume,
                                  P.CoveredBuyVolume - P.CoveredSellVolume))
                << When << ", " << Name.toStdString();
            EXPECT_TRUE(PairShows(CellByCaption(Hedge, cHSTProfitPosition, R), P.Profit, P.CoveredProfit))
                << When << ", " << Name.toStdString();
            ++Rows;
        }
        if (EverySymbol) {
            EXPECT_EQ(Rows, Main->Session().Data->Symbols()->Count()) << When;
        }
    }
};

} // namespace

TEST_F(MainSymbolsTest, EverySymbolShowsItsPricesAndTheyMoveWithTheQuotes) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(4));
    const TSymbols& Symbols = *Main->Session().Data->Symbols();
    ASSERT_EQ(Symbols.Count(), 20);
    EXPECT_EQ(Main->SymbolsPage->SymbolsCountLbl->text(), cMFTotal + QStringLiteral(": 20"));
    EXPECT_EQ(Page().FindSymbolsEdt->text(), cFindSymbolPlaceHolder);
    ASSERT_EQ(Grid()->RowCount(), 21);
    for (int I = 0; I < Symbols.Count(); ++I) {
        const TSymbol* S = Symbols.At(I);
        const int Row = I + 1;
        EXPECT_EQ(CellByCaption(Grid(), cWCTClientsPositionsSymbol, Row), S->SymbolName());
        EXPECT_EQ(CellByCaption(Grid(), cWCTQuoteName, Row), S->Description);
        EXPECT_EQ(CellByCaption(Grid(), cWCTQuoteBid, Row), S->FormattedBid().Value);
        EXPECT_EQ(CellByCaption(Grid(), cWCTQuoteAsk, Row), S->FormattedAsk().Value);
        EXPECT_EQ(CellByCaption(Grid(), cWCTQuoteSpread, Row), QString::number(S->Spread()));
        int Image = -1;
        EXPECT_TRUE(
            Grid()->GetImageIdx(GetColumnIndexByCaption(Grid(), cWCTClientsPositionsSymbol), Row, Image));
        EXPECT_TRUE(Image == cImageDirectionUp || Image == cImageDirectionDown ||
                    Image == cImageDirectionNone);
    }
    // No text is cut without its ellipsis: the columns fit their texts.
    for (int R = 1; R < Grid()->RowCount(); ++R)
        EXPECT_EQ(Grid()->ShownText(1, R), Grid()->Cells(1, R));
    SavePicture(Main.get(), QStringLiteral("symbols-tab"));

    // The peer moves every price each second; the rows follow, the time with them.
    const int Euro = RowOf(Grid(), QStringLiteral("EURUSD"));
    ASSERT_GT(Euro, 0);
    const QString FirstBid = CellByCaption(Grid(), cWCTQuoteBid, Euro);
    const QString FirstTime = CellByCaption(Grid(), cWCTQuoteTime, Euro);
    const TSymbol* S = Symbols.GetSymbolByName(QStringLiteral("EURUSD"));
    ASSERT_TRUE(PumpUntil([&] {
        return CellByCaption(Grid(), cWCTQuoteTime, Euro) != FirstTime &&
               CellByCaption(Grid(), cWCTQuoteBid, Euro) != FirstBid;
    }));
    for (int Round = 0; Round < 2; ++Round) {
        const TDateTime Before = S->Time();
        ASSERT_TRUE(PumpUntil([&] { return S->Time() != Before; }));
        Pump(50);
        for (int Row = 1; Row < Grid()->RowCount(); ++Row) {
            const TSymbol* Q =
                Symbols.GetSymbolByName(CellByCaption(Grid(), cWCTClientsPositionsSymbol, Row));
            ASSERT_TRUE(Q);
            EXPECT_EQ(CellByCaption(Grid(), cWCTQuoteBid, Row), Q->FormattedBid().Value);
            EXPECT_EQ(CellByCaption(Grid(), cWCTQuoteAsk, Row), Q->FormattedAsk().Value);
            EXPECT_EQ(CellByCaption(Grid(), cWCTQuoteTime, Row), FormatQuoteTime(Q->Time()));
        }
    }
    TDateTime Shown = 0;
    EXPECT_TRUE(ReadQuoteTime(CellByCaption(Grid(), cWCTQuoteTime, Euro), Shown));
    EXPECT_NEAR(Shown, S->Time(), DateTimeUnit::cOneSecond);
    SavePicture(Main.get(), QStringLiteral("symbols-tab-after-quotes"));

    // Sorting by time orders the times, not their texts; the next rebuild keeps that order.
    const int TimeCol = GetColumnIndexByCaption(Grid(), cWCTQuoteTime);
    QTest::mouseClick(Grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      Grid()->CellRect(TimeCol, 0).center());
    EXPECT_EQ(Page().FSortSymbolsIndex, TimeCol);
    for (int Row = 2; Row < Grid()->RowCount(); ++Row) {
        TDateTime A = 0, B = 0;
        ASSERT_TRUE(ReadQuoteTime(Grid()->Cells(TimeCol, Row - 1), A));
        ASSERT_TRUE(ReadQuoteTime(Grid()->Cells(TimeCol, Row), B));
        EXPECT_LE(A, B) << Row;
    }
}

TEST_F(MainSymbolsTest, SearchFindsByNameThenByDescriptionAndClearingShowsAll) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(4));
    ASSERT_TRUE(Activate());
    QLineEdit* Edit = Page().FindSymbolsEdt;
    struct TCase {
        const char* Typed;
        QStringList Rows;
    } const Cases[] = {
        // Names first in list order, then descriptions in their own order.
        {"de", {"DE40", "UKOIL", "JP225", "UK100", "US500", "USOIL"}},
        {"Jap", {"EURJPY", "GBPJPY", "JP225", "USDJPY"}},
        {"USDJ", {"USDJPY"}},
    };
    for (const TCase& C : Cases) {
        Search(Edit, QLatin1String(C.Typed));
        EXPECT_EQ(SymbolColumn(Grid()), C.Rows) << C.Typed;
        EXPECT_TRUE(Page().ClearSymbolsBtn->isVisible()) << C.Typed;
    }
    // The matches are marked: the name of the name match, the description of the others.
    Search(Edit, QStringLiteral("de"));
    const int SymbolCol = GetColumnIndexByCaption(Grid(), cWCTClientsPositionsSymbol);
    const int NameCol = GetColumnIndexByCaption(Grid(), cWCTQuoteName);
    ASSERT_EQ(Grid()->Cell(SymbolCol, 1).Highlights.size(), 1);
    EXPECT_EQ(Grid()->Cell(SymbolCol, 1).Highlights[0].Start, 0);
    EXPECT_EQ(Grid()->Cell(SymbolCol, 1).Highlights[0].Length, 2);
    ASSERT_EQ(Grid()->Cell(NameCol, 2).Highlights.size(), 1); // "Brent Crude Oil"
    EXPECT_EQ(Grid()->Cell(NameCol, 2).Highlights[0].Start, 9);
    EXPECT_TRUE(Grid()->Cell(SymbolCol, 2).Highlights.isEmpty());
    SavePicture(Main.get(), QStringLiteral("symbols-search-by-description"));

    // With a sort column chosen the name and description matches sort together.
    QTest::mouseClick(Grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      Grid()->CellRect(SymbolCol, 0).center());
    Search(Edit, QStringLiteral("de"));
    EXPECT_EQ(SymbolColumn(Grid()), QStringList({"DE40", "JP225", "UK100", "UKOIL", "US500", "USOIL"}));

    // One character is no search; the selected symbol is selected again after a search.
    Search(Edit, QStringLiteral("U"));
    EXPECT_EQ(Grid()->RowCount(), 21);
    const int UkOil = RowOf(Grid(), QStringLiteral("UKOIL"));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(SymbolCol, UkOil).center());
    EXPECT_EQ(Page().SelectedSymbol(), QStringLiteral("UKOIL"));
    Search(Edit, QStringLiteral("oil"));
    EXPECT_EQ(CellByCaption(Grid(), cWCTClientsPositionsSymbol, Grid()->Row()), QStringLiteral("UKOIL"));

    Search(Edit, QStringLiteral("zzz"));
    ASSERT_EQ(Grid()->RowCount(), 2);
    EXPECT_EQ(Grid()->Cells(0, 1), cFindSymbolNothingFound);
    EXPECT_EQ(Grid()->CellSpan(0, 1).width(), Grid()->AllColCount());
    SavePicture(Main.get(), QStringLiteral("symbols-search-nothing-found"));

    // A rebuild from the server keeps the search.
    const int Rebuilt = Main->Refresh->RebuildCounts.value(sSymbols);
    Main->Session().RefreshOrAddQueueGrid(sSymbols);
    ASSERT_TRUE(Rebuild(Grid(), [&] { return Main->Refresh->RebuildCounts.value(sSymbols) > Rebuilt; }));
    EXPECT_EQ(Grid()->Cells(0, 1), cFindSymbolNothingFound);

    // Clearing empties and focuses the edit; the next tick shows every symbol again.
    QTest::mouseClick(Page().ClearSymbolsBtn, Qt::LeftButton);
    EXPECT_TRUE(Edit->text().isEmpty());
    EXPECT_TRUE(Edit->hasFocus());
    EXPECT_FALSE(Page().ClearSymbolsBtn->isVisible());
    EXPECT_EQ(Grid()->RowCount(), 2); // not before the timer
    Clock->Advance(TSymbolsPage::cFindSymbolIntervalMs + 10);
    EXPECT_EQ(Grid()->RowCount(), 21);
    EXPECT_FALSE(Grid()->IsMergedCell(0, 1));

    // Leaving the empty edit shows the grey placeholder, which is no search.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(SymbolCol, 1).center());
    EXPECT_EQ(Edit->text(), cFindSymbolPlaceHolder);
    EXPECT_TRUE(TSymbolsPage::IsPlaceholderShown(Edit));
    // Backspace over the whole typed text empties the edit at once.
    Search(Edit, QStringLiteral("eur "));
    Edit->setSelection(0, 3);
    QTest::keyClick(Edit, Qt::Key_Backspace);
    EXPECT_TRUE(Edit->text().isEmpty());
    SavePicture(Main.get(), QStringLiteral("symbols-search-cleared"));
}

TEST_F(MainSymbolsTest, CoverageSymbolsSumsEqualASumOverTheModelsPositions) {
    ASSERT_TRUE(LoginToDemo());
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(5).center());
    TPageButton* Button = Main->SubPageBars->SubPageButton(QStringLiteral("CoverageSymbolsButtonPnl"));
    QTest::mouseClick(Button, Qt::LeftButton);
    TStringGrid* Hedge = Main->CoveragePage->HedgeSymbolsGrid();
    ASSERT_TRUE(Rebuild(Hedge, [&] { return Hedge->RowCount() == 21 && !Hedge->Cells(0, 1).isEmpty(); }));
    EXPECT_EQ(Page().HedgeSymbolsCountLbl->text(), cMFTotal + QStringLiteral(": 20"));
    ExpectHedgeSumsOfModel(QString(), "the full fill");
    SavePicture(Main.get(), QStringLiteral("symbols-coverage"));

    // The quotes move the profits: only the profit cells change, from the same sums.
    const TSymbol* Euro = Main->Session().Data->Symbols()->GetSymbolByName(QStringLiteral("EURUSD"));
    for (int Round = 0; Round < 2; ++Round) {
        const TDateTime Before = Euro->Time();
        ASSERT_TRUE(PumpUntil([&] { return Euro->Time() != Before; }));
        Pump(50);
        ExpectHedgeSumsOfModel(QString(), "a quote batch");
    }

    // The group filter applies to both paths alike (the stored filter shown in the page's combo,
    // which the rebuild reads).
    Main->Filters.FilterHedgeSymbols.GroupName = QStringLiteral("Real EUR");
    Main->CoveragePage->FillCoverageFilterControls(1);
    Main->Session().RefreshOrAddQueueGrid(sHedgeSymbols);
    const int Rebuilt = Main->Refresh->RebuildCounts.value(sHedgeSymbols);
    ASSERT_TRUE(Rebuild(Hedge, [&] { return Main->Refresh->RebuildCounts.value(sHedgeSymbols) > Rebuilt; }));
    ExpectHedgeSumsOfModel(QStringLiteral("Real EUR"), "the group filter");
    const TDateTime Before = Euro->Time();
    ASSERT_TRUE(PumpUntil([&] { return Euro->Time() != Before; }));
    Pump(50);
    ExpectHedgeSumsOfModel(QStringLiteral("Real EUR"), "a quote under the group filter");

    // The search of the coverage page looks at the coverage names too.
    Main->Filters.FilterHedgeSymbols.GroupName.clear();
    Search(Page().HedgeFindSymbolsEdt, QStringLiteral("xau"));
    EXPECT_EQ(SymbolColumn(Hedge), QStringList({"XAUUSD"}));
    ExpectHedgeSumsOfModel(QString(), "a search", false);
    SavePicture(Main.get(), QStringLiteral("symbols-coverage-search"));
    // The pair columns sort by the part that is not covered.
    Search(Page().HedgeFindSymbolsEdt, QString());
    ASSERT_EQ(Hedge->RowCount(), 21);
    const int Net = GetColumnIndexByCaption(Hedge, cHSTNetPosition);
    QTest::mouseClick(Hedge->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      Hedge->CellRect(Net, 0).center());
    for (int R = 2; R < Hedge->RowCount(); ++R)
        EXPECT_LE(HedgePairKey(Hedge->Cells(Net, R - 1)), HedgePairKey(Hedge->Cells(Net, R)) + 0.01) << R;
}

TEST_F(MainSymbolsTest, TheSymbolsPopupOffersAQuoteOnceASymbolIsChosen) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(4));
    QMenu* Popup = Main->Controls->MenuByName(QStringLiteral("SymbolsPopup"));
    ASSERT_TRUE(Popup);
    Q_EMIT Popup->aboutToShow();
    EXPECT_FALSE(Page().AddQuoteSymbolsMI->isEnabled());
    const int SymbolCol = GetColumnIndexByCaption(Grid(), cWCTClientsPositionsSymbol);
    QTest::mouseClick(Grid()->viewport(), Qt::RightButton, {}, Grid()->CellRect(SymbolCol, 3).center());
    Q_EMIT Popup->aboutToShow();
    EXPECT_TRUE(Page().AddQuoteSymbolsMI->isEnabled());
    EXPECT_EQ(Page().SelectedSymbol(), Grid()->Cells(SymbolCol, 3));
    EXPECT_EQ(Main->Session().SelectedSymbol(), Page().SelectedSymbol());
    // Changing a symbol waits for the quote archive.
    Main->Session().Data->ServerMonitorInfo.QuoteArchiveState = QStringLiteral("False");
    Q_EMIT Popup->aboutToShow();
    EXPECT_FALSE(Page().ChangeSymbolMI->isEnabled());
    Main->Session().Data->ServerMonitorInfo.QuoteArchiveState = QStringLiteral("True");
    Q_EMIT Popup->aboutToShow();
    EXPECT_TRUE(Page().ChangeSymbolMI->isEnabled());
    Popup->popup(Grid()->viewport()->mapToGlobal(Grid()->CellRect(SymbolCol, 3).center()));
    Pump(50);
    SavePicture(Popup, QStringLiteral("symbols-popup"));
    Popup->close();
}

TEST_F(MainWindowTest, AQuoteWithoutTimeOrForAnUnknownSymbolChangesNothing) {
    Create();
    Main->StartTimerTimer();
    Main->show();
    auto* Euro = Main->Session().Data->Symbols()->Add(new TSymbol);
    Euro->SetSymbolName(QStringLiteral("EURUSD"));
    Euro->SetDigits(5);
    Euro->SetLastQuote(1.1, 1.1002);
    Euro->SetTime(46000.5);
    Main->BookmarksTabSet->setCurrentIndex(4);
    Main->Session().RefreshGrid(sSymbols);
    TStringGrid* Grid = Main->SymbolsPage->SymbolsGrid();
    const QString Bid = Euro->FormattedBid().Value;
    ASSERT_EQ(CellByCaption(Grid, cWCTQuoteBid, 1), Bid);
    const QString Time = CellByCaption(Grid, cWCTQuoteTime, 1);
    const TDateTime Server = Main->Session().ServerTime;
    auto Thread = Main->Session().RefreshOnQuoteThread();
    ASSERT_TRUE(Thread);
    Thread->ProcessQuote(QStringLiteral("EURUSD"), 1.3, 1.3002, 0);
    Thread->ProcessQuote(QStringLiteral("NOTLISTED"), 5, 6, 46200);
    Main->Refresh->QuoteRefresh();
    EXPECT_DOUBLE_EQ(Euro->Bid(), 1.1);
    EXPECT_DOUBLE_EQ(Euro->Time(), 46000.5);
    EXPECT_EQ(Main->Session().ServerTime, Server);
    EXPECT_EQ(CellByCaption(Grid, cWCTQuoteBid, 1), Bid);
    EXPECT_EQ(CellByCaption(Grid, cWCTQuoteTime, 1), Time);
    // A quote with its time moves the row and the server time.
    Thread->ProcessQuote(QStringLiteral("EURUSD"), 1.2, 1.2002, 46001.25);
    Main->Refresh->QuoteRefresh();
    EXPECT_DOUBLE_EQ(Euro->Bid(), 1.2);
    EXPECT_EQ(CellByCaption(Grid, cWCTQuoteBid, 1), Euro->FormattedBid().Value);
    EXPECT_EQ(CellByCaption(Grid, cWCTQuoteTime, 1), FormatQuoteTime(46001.25));
    EXPECT_EQ(Main->Session().ServerTime, 46001.25);
}

TEST_F(MainSymbolsTest, TheAdministratorsSymbolsGridShowsEverySymbolsSettings) {
    ASSERT_TRUE(LoginToDemo());
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(6).center());
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("AdminSymbolsButtonPnl")),
                      Qt::LeftButton);
    TStringGrid* Admin = Page().AdminSymbolsGrid();
    ASSERT_TRUE(Rebuild(Admin, [&] { return Admin->RowCount() == 21 && !Admin->Cells(0, 1).isEmpty(); }));
    const TSymbols& Symbols = *Main->Session().Data->Symbols();
    for (int Row = 1; Row < Admin->RowCount(); ++Row) {
        const TSymbol* S = Symbols.GetSymbolByName(CellByCaption(Admin, cWCTClientsPositionsSymbol, Row));
        ASSERT_TRUE(S) << Row;
        EXPECT_EQ(CellByCaption(Admin, cLSDescription, Row), S->Description);
        EXPECT_EQ(CellByCaption(Admin, cSOSymbolGroup, Row), S->SymbolGroupName());
        EXPECT_EQ(CellByCaption(Admin, cSOTradeForbidden, Row), S->TradeForbidden ? CWCtYes : CWCtNO);
    }
    // The quote feeds are shown to the super manager.
    EXPECT_FALSE(Admin->IsHiddenColumn(GetColumnIndexByCaption(Admin, cWCTQuotesFeed)));
    // The page counts the symbols beside its buttons.
    QLabel* Count = Main->AdminReferencePages->AdminSymbolsCountLbl;
    Pump();
    EXPECT_TRUE(Count->isVisible());
    EXPECT_EQ(Count->text(), QStringLiteral("Total: %1").arg(Symbols.Count()));
    EXPECT_EQ(Symbols.Count(), 20);
    EXPECT_GE(Count->width(), Count->sizeHint().width()) << "the text is not cut";
    SavePicture(Main.get(), QStringLiteral("symbols-administrator"));

    // A header click sorts by that column, each click the other way round; a rebuild keeps the order.
    const int Name = GetColumnIndexByCaption(Admin, cWCTClientsPositionsSymbol);
    auto Names = [&] {
        QStringList Texts;
        for (int Row = 1; Row < Admin->RowCount(); ++Row)
            Texts << Admin->Cells(Name, Row);
        return Texts;
    };
    QStringList Ascending = Names();
    std::sort(Ascending.begin(), Ascending.end());
    QStringList Descending = Ascending;
    std::reverse(Descending.begin(), Descending.end());
    for (const QStringList* Expected : {&Ascending, &Descending}) {
        QTest::mouseClick(Admin->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          Admin->CellRect(Name, 0).center());
        EXPECT_EQ(Names(), *Expected);
    }
    Main->Session().RefreshGrid(sAdminSymbols);
    EXPECT_EQ(Names(), Descending);
    // Another page chosen hides the count.
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("GroupsButtonPnl")), Qt::LeftButton);
    EXPECT_FALSE(Count->isVisible());
}

// The console in proxy mode: the quote proxy's REST endpoint says so, the window opens a session at
// the proxy's TCP service, hands it every symbol, and the symbols tab shows the proxy's quotes (the
// peer sends none of its own). A lost link ends the proxy client.
TEST_F(MainSymbolsTest, InProxyModeTheSymbolsShowTheQuoteProxysQuotes) {
    TQuoteProxyStub Proxy;
    Proxy.Start();
    struct TRestore {
        TQBXSettings Saved = QBXSettings();
        ~TRestore() { SetQBXSettings(Saved); }
    } Restore;
    TQBXSettings Q;
    Q.QBXHost = QStringLiteral("127.0.0.1");
    Q.IsQBXSSL = false;
    SetQBXSettings(Q);
    BeforePeerStart = [&](TDemoPeer& P) {
        P.WithData([&](TDemoDataSet& D) { D.QBXRESTPort = Proxy.RESTPort(); });
        P.SetQuoteSink([](const QList<TKELMQuote>&) {}); // quotes come from the test alone
    };
    QBXServerID = QStringLiteral("7");
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(PumpUntil([&] { return Proxy.Tickers().size() == 20; }));
    ASSERT_EQ(Proxy.RESTRequests().size(), 1);
    EXPECT_TRUE(Proxy.RESTRequests().front().startsWith("GET /v3/isProxyMode HTTP/1.1\r\n"));
    EXPECT_EQ(Proxy.Lines().front(), R"({"requestType":"session","kelmServerId":"7"})");
    EXPECT_EQ(Proxy.Tickers(), nlSymbolsList::SymbolsList()->GetSymbolsNamesList());
    ASSERT_TRUE(Main->LinkState->QBXConnectionThread);

    ASSERT_TRUE(OpenTab(4));
    const int Euro = RowOf(Grid(), QStringLiteral("EURUSD"));
    ASSERT_GT(Euro, 0);
    const qint64 Date = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(Proxy.SendLine(QByteArrayLiteral(R"({"quoteDetails":{"symbol":"EURUSD","bid":"1.23456","ask":1.23478,"date":)") +
                               QByteArray::number(Date) + "}}"));
    const TSymbol* S = Main->Session().Data->Symbols()->GetSymbolByName(QStringLiteral("EURUSD"));
    ASSERT_TRUE(PumpUntil([&] { return CellByCaption(Grid(), cWCTQuoteBid, Euro) == S->FormattedBid().Value &&
                                       std::fabs(S->Bid() - 1.23456) < 1e-9; }));
    EXPECT_NEAR(S->Ask(), 1.23478, 1e-9);
    EXPECT_NEAR(S->Time(), double(Date) / 86400.0 + 25569.0, DateTimeUnit::cOneSecond);
    EXPECT_EQ(CellByCaption(Grid(), cWCTQuoteTime, Euro), FormatQuoteTime(S->Time()));
    SavePicture(Main.get(), QStringLiteral("symbols-tab-quote-proxy"));

    Peer->DropLinks();
    EXPECT_TRUE(PumpUntil([&] { return !Main->LinkState->QBXConnectionThread; }));
}
