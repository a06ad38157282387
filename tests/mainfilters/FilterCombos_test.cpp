// The filter combos of the registration, online and trade tabs on a window logged in at the demo
// peer: their place in the tool strips, what a choice does under local paging (the rows shown) and
// under server paging (stored, sent with the next download), the period list's chosen range, the
// stored filters shown again, and the analytics goals of the trade tab.

#include "mainfilters/MainFilters_fixture.h"

#include "ClientLayer/Captions.h"
#include "grids/mrServerPagination.h"
#include "main/FilterComboBox.h"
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

const Structure::TGroup* GroupNamed(const TMainForm& Main, const QString& Name) {
    return Main.Data->Groups()->GetByName(Name);
}

QDate DateOf(TDateTime T) {
    return QDate(1899, 12, 30).addDays(qint64(std::floor(T)));
}

} // namespace

class FilterCombosTest : public MainFiltersTest {
protected:
    void SetUp() override { ASSERT_TRUE(StartOnDemo(40)); }
    void OpenTab(int Index) {
        Main->show();
        // As a click on the tab does (a click right after a list closed may be taken for its end).
        Main->BookmarksTabSet->setCurrentIndex(Index);
        QApplication::processEvents();
        ASSERT_EQ(Main->ActiveTab(), Index);
    }
    static TGridType TabGrid(int Tab) { return Tab == 0 ? sRegistration : Tab == 1 ? sOnline : sTrade; }
};

// --- the strips ---

TEST_F(FilterCombosTest, EachTabShowsItsLabelledFiltersLeftOfTheSearchAndTheDownloadButton) {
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
            EXPECT_TRUE(L.center().y() - C.center().y() <= 2 && C.center().y() - L.center().y() <= 2);
            EXPECT_TRUE(Strip->rect().contains(C)) << T.Pairs[I].toStdString();
            EXPECT_LT(C.right(), SearchAt.left()) << T.Pairs[I].toStdString();
            // Wide enough for what it lists.
            EXPECT_GE(Combo->width(), 75);
            EXPECT_GT(Combo->count(), 0) << T.Pairs[I + 1].toStdString();
        }
        SaveStrip(QLatin1String(T.Strip), QLatin1String(T.Strip));
    }
    // Opened, a group list names "All" and every group; the labels read as the captions.
    Main->TradeGroupsCmb->showPopup();
    EXPECT_TRUE(Main->FStopRefreshGrid);
    EXPECT_EQ(Main->TradeGroupsCmb->count(), Main->Data->Groups()->Count() + 1);
    Main->TradeGroupsCmb->hidePopup();
    EXPECT_FALSE(Main->FStopRefreshGrid);
    EXPECT_EQ(Main->findChild<QLabel*>(QStringLiteral("TradeBalanceLabel"))->text(), cLblWithBalance);
    SavePicture(Main.get(), QStringLiteral("filters-trade-tab"));
}

// --- local paging ---

TEST_F(FilterCombosTest, UnderLocalPagingAChoiceChangesTheRowsShownAndSendsNothing) {
    const Structure::TGroup* Real = GroupNamed(*Main, QStringLiteral("Real USD"));
    ASSERT_TRUE(Real);
    // The demo accounts registered within a year before its base day: the first half of that year.
    TDateTime First = 1e9, Last = 0;
    for (qint64 ID : Accounts([](const Structure::TTrader&) { return true; })) {
        const TDateTime D = Main->Data->MainFilter()->GetTraderByID(int(ID))->RegistrationDate;
        First = std::min(First, D);
        Last = std::max(Last, D);
    }
    const TDateTime RangeStart = std::floor(First), RangeEnd = std::floor((First + Last) / 2);
    Main->PeriodDialog = [&](TDateTime& Start, TDateTime& End) {
        Start = RangeStart;
        End = RangeEnd;
        return true;
    };
    struct TCase {
        const char* Name;
        int Tab;
        TFilterComboBox* TMainForm::*Combo;
        QString Item;
        std::function<bool(const Structure::TTrader&)> Shows;
    };
    const QString Yes = CWCtYes, No = CWCtNO;
    const TCase Cases[] = {
        {"group", 0, &TMainForm::RegistrationGroupCmb, Real->GetCharactersDescription(),
         [&](const Structure::TTrader& T) { return T.Group->ID == Real->ID; }},
        {"demo", 0, &TMainForm::RegistrationGroupTypeCmb, QStringLiteral("Demo"),
         [](const Structure::TTrader& T) { return T.Group->GroupIsDemo; }},
        {"is a client", 0, &TMainForm::IsClientCmb, Yes,
         [](const Structure::TTrader& T) { return T.HasClient(); }},
        {"online", 1, &TMainForm::OnlineOnlineCmb, No,
         [](const Structure::TTrader& T) { return !T.OnlineStatus(); }},
        {"live", 1, &TMainForm::OnlineGroupTypeCmb, QStringLiteral("Live"),
         [](const Structure::TTrader& T) { return !T.Group->GroupIsDemo; }},
        {"trade group", 2, &TMainForm::TradeGroupsCmb, Real->GetCharactersDescription(),
         [&](const Structure::TTrader& T) { return T.Group->ID == Real->ID; }},
        {"equity", 2, &TMainForm::TradeDepositCmb, cCMBMore + QStringLiteral(" 1000"),
         [](const Structure::TTrader& T) { return T.Positions && T.Positions->Equity() >= 1000; }},
        {"money out", 2, &TMainForm::TradeMoneyOutedCmb, Yes,
         [](const Structure::TTrader& T) { return T.CurrentSums.SumOutput > 0; }},
        {"profitable", 2, &TMainForm::TradeProfitableCmb, No,
         [](const Structure::TTrader& T) { return T.CurrentSums.SumHistory <= 0; }},
        {"chosen period", 2, &TMainForm::TradeRegistrationPeriodCmb, QString(),
         [&](const Structure::TTrader& T) {
             return T.RegistrationDate >= RangeStart && T.RegistrationDate < RangeEnd + 1;
         }},
    };
    const int PagesBefore = PeerRequests(1150).size();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        OpenTab(C.Tab);
        const TGridType Grid = TabGrid(C.Tab);
        ASSERT_TRUE(ShowsRows(Grid, Accounts([](const Structure::TTrader&) { return true; })))
            << Shown(Grid).size() << " shown; online filter " << Main->FilterOnline.OnlineStatus << " "
            << Main->FilterOnline.GroupTypeIndex << " '" << Main->FilterOnline.GroupName.toStdString() << "' "
            << Main->OnlineOnlineCmb->currentIndex() << Main->OnlineGroupCmb->currentText().toStdString()
            << " rebuilt " << Main->RebuildCounts.value(Grid) << " queued " << Main->QueuedGrids().size()
            << " tab " << Main->ActiveTab() << " held " << Main->IsRefreshHeld();
        TFilterComboBox* Combo = (*Main).*C.Combo;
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
