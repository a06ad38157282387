// What the account grids' selection reads from the window: the Demo/Live item of the page's combo
// (by its index in the filter record) and whether the search box shows its grey placeholder.

#include "main/pages/AccountPages.h"
#include "ClientLayer/Captions.h"
#include "main/MainSelection_fixture.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace {

class MainSelectionTest : public MainSelectionFixture {
protected:
    // The trade tab with a head of number, name and group; accounts 1..4, odd ones demo.
    void OpenTradeTab() {
        Create();
        Main->StartTimerTimer();
        TStringGrid* Grid = Main->AccountPages->TradeGrid;
        const QStringList Head = {QString(), cWCTOperationNumberOperation, cWCTAccountListFormFIO, cMGroup};
        Grid->SetAllColCount(int(Head.size()));
        for (int I = 0; I < Head.size(); ++I)
            Grid->SetCells(I, 0, Head[I]);
        for (int ID : {1, 2}) {
            auto* Group = new Structure::TGroup(ID);
            Group->Name = ID == 1 ? QStringLiteral("Demo") : QStringLiteral("Real");
            Group->GroupIsDemo = ID == 1;
            Main->Session().Data->Groups()->Add(Group);
        }
        for (int ID = 1; ID <= 4; ++ID) {
            Structure::TTrader* T = Main->Session().Data->MainFilter()->AddTrader(ID);
            T->Surname = QStringLiteral("Client %1").arg(ID);
            T->Group = Main->Session().Data->Groups()->GetByID(ID % 2 ? 1 : 2);
        }
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(2).center());
    }
    bool TradeGridShows(const QVector<qint64>& Keys) { return GridShows(sTrade, Main->AccountPages->TradeGrid, Keys); }
    QComboBox* GroupTypeCombo() {
        // The page's own combo when the window has one.
        auto* Combo = Main->findChild<QComboBox*>(QStringLiteral("TradeGroupTypeCmb"));
        if (!Combo) {
            Combo = new QComboBox(Main.get());
            Combo->setObjectName(QStringLiteral("TradeGroupTypeCmb"));
        }
        Combo->clear();
        Combo->addItems({cAllGroup, cGGDemo, cGGLive});
        return Combo;
    }
};

TEST_F(MainSelectionTest, TheDemoLiveItemOfThePageComboChoosesTheAccounts) {
    OpenTradeTab();
    // A rebuild reads the page's combo into the filter record and selects by the item's text.
    QComboBox* Combo = GroupTypeCombo();
    Combo->setCurrentIndex(1);
    EXPECT_TRUE(TradeGridShows({1, 3}));
    EXPECT_EQ(Main->Filters.FilterTrade.GroupTypeIndex, 1);
    Combo->setCurrentIndex(2);
    EXPECT_TRUE(TradeGridShows({2, 4}));
    SavePicture(Main.get(), QStringLiteral("selection-trade-live"));
    Combo->setCurrentIndex(0);
    EXPECT_TRUE(TradeGridShows({1, 2, 3, 4}));
}

TEST_F(MainSelectionTest, ASearchBoxShowingItsPlaceholderFiltersNothing) {
    OpenTradeTab();
    auto* Edit = Main->findChild<QLineEdit*>(QStringLiteral("SearchInTradeEdt"));
    ASSERT_TRUE(Edit);
    Main->Filters.SearchFields.IsOnFullName = true;
    Main->AccountPages->TradeSearchKey = QStringLiteral("3");
    QPalette Grey = Edit->palette();
    Grey.setColor(QPalette::Text, QColor(0xB3, 0xB3, 0xB3));
    Edit->setPalette(Grey);
    EXPECT_TRUE(TradeGridShows({1, 2, 3, 4}));
    QPalette Black = Edit->palette();
    Black.setColor(QPalette::Text, Qt::black);
    Edit->setPalette(Black);
    EXPECT_TRUE(TradeGridShows({3}));
    Main->AccountPages->TradeSearchKey = QStringLiteral("client 3");
    EXPECT_TRUE(TradeGridShows({1, 2, 3, 4})) << "either word of the key";
    SavePicture(Main.get(), QStringLiteral("selection-trade-search"));
}

} // namespace
