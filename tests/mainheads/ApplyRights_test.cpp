// What each right of the manager shows and enables in the main window.

#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AccountPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "MainHeads_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>

namespace {

// A marker used among the rights, not a right itself. It is turned into manager ID 99 before a
// case is applied and must not reach the rights set, where -1 cast to size_t would be a huge
// index.
constexpr int Super = -1; // the super manager, whatever rights he holds

// A control the rights gate: shown (and, for actions, enabled) when the manager holds any of the
// rights listed.
struct TGate {
    // The object name by which the control is looked up in the window, so it has to match exactly.
    const char* Name;
    // One match is enough: with {213, Super}, a manager holding 213 passes, and so does manager 99
    // without it.
    QList<int> Rights;
    // When false, only visibility is compared with the rights. The flag has no effect on plain
    // widgets, since the test checks the enabled state only for names that resolve to an action.
    bool Enabled = true; // actions: enabled follows the rights too
};

// The table is built on the first call and shared afterwards. A control that depends on rights in
// some other way, such as needing two at once, does not fit here and is checked separately in the
// test.
const QList<TGate>& Gates() {
    static const QList<TGate> List = {
        {"ANewAccount", {201}},
        {"NewClientButton", {201}},
        {"NewClientSplitter", {201}},
        {"TradeMenuNewAccountSeparator", {201}},
        {"RegistrationMenuNewAccountSeparator", {201}},
        {"AEditSymbol", {212}},
        {"AAddQuote", {221}},
        {"ANewMarketOrder", {204}, false},
        {"NewMarketOrderBtn", {204}},
        {"ANewOrderBtnSeparator", {204}},
        {"AChangeSymbol", {213, Super}},
        {"DataFeedsButtonPnl", {Super}},
        {"PrototypeServersButtonPnl", {Super}},
        {"ExportToCSVSymbolsBtn", {Super}},
        {"CoverageTabsPnl", {206}},
        {"AInoutDeposit", {203}, false},
        {"ChangeGroupRegMenuItem", {202}},
        {"ChangeGroupTradeMenuItem", {202}},
        {"ChangeGroupHadgeMenuItem", {202}},
        {"OnlineMoveToGroupMI", {202}},
        {"MoveAccountsToGroupMenuItem", {202}},
        {"RegistrationMenuChangeSeparator", {202}},
        // Also above the deposit item of the trade popup.
        {"TradeMenuChangeSeparator", {202, 203}},
        {"ADeleteAccount", {214}},
        {"DeleteAccountRegistrationMI", {214}},
        {"DeleteAccountTradeMI", {214}},
        {"RegistrationPopupDeleteAccSeparator", {214}},
        {"TradePopupDeleteAccSeparator", {214}},
        {"ADeleteMultipleAccounts", {214}, false},
        {"ChangeDepositAct", {215}},
        {"ModifyOperationAct", {211}},
        {"AReportModifyOperation", {211}},
        {"ANewOperation", {217}},
        {"DeleteOperationAct", {218}},
        {"CloseOptionAct", {218}},
        {"DeleteDepositAct", {216}},
        {"BuyOptionAct", {204}},
        {"ExportToHTMLTradeMI", {219}},
        {"ExportToHtmlRegistrationMI", {219}},
        {"ExportToHTMLRiskDeskDealsMI", {219}},
        {"ExportToHTMLRiskDeskSymbolsMI", {219}},
        {"ExportToHTMLRiskDeskAccountsMI", {219}},
        {"ExportToHTMLCoveragePositionsMI", {219}},
        {"ReportHTMLReportGroupMenuItem", {219}},
        {"ReportHTMLReportTradeMenuItem", {219}},
        {"ReportHTMLReportAccountMenuItem", {219}},
        {"ExportToXLSXRegistrationMI", {219}},
        {"ExportToXLSXTradeMI", {219}},
        {"ReportXLSXReportGroupMenuItem", {219}},
        {"ReportXLSXReportTradeMenuItem", {219}},
        {"ReportXLSXReportAccountMenuItem", {219}},
        {"ExportToXLSXCoveragePositionsMI", {219}},
        {"ExportToXLSXRiskDeskAccountsMI", {219}},
        {"ExportToXLSXRiskDeskSymbolsMI", {219}},
        {"ExportToXLSXRiskDeskDealsMI", {219}},
        {"ExportToXLSXBrokerAllGroupsMI", {219}},
        {"ExportToHTMLBrokerAllGroupsMI", {219}},
    };
    return List;
}

// Each entry also gets a case of its own, so a right added here is tested alone as well as with
// the others. 207 has no row in the table because it affects only the coverage tab.
const QList<int> AllRights = {201, 202, 203, 204, 206, 207, 211, 212, 213, 214, 215, 216, 217, 218, 219, 221};

} // namespace

class ApplyRights : public MainHeadsTest {
protected:
    // Shown: a widget not hidden by the rights (its tab may be out of view), an action visible.
    bool Shown(const char* Name) {
        // Several objects may share a name; the first one that is a menu, action or widget
        // decides. A name that finds nothing is recorded as a failure and then reads as not shown.
        const QList<QObject*> Found = Main->findChildren<QObject*>(QLatin1String(Name));
        EXPECT_FALSE(Found.isEmpty()) << Name;
        for (QObject* O : Found) {
            // A submenu shows as its item.
            if (auto* M = qobject_cast<QMenu*>(O))
                return M->menuAction()->isVisible();
            if (auto* A = qobject_cast<QAction*>(O))
                return A->isVisible();
            // isVisible would be false for any widget on a tab that is out of view, so the
            // widget's own hidden flag is read instead.
            if (auto* W = qobject_cast<QWidget*>(O))
                return !W->isHidden();
        }
        return false;
    }
    // Actions are tried first, then widgets. A name that matches neither reads as disabled.
    bool Enabled(const char* Name) {
        QAction* A = Main->Controls->ActionByName(QLatin1String(Name));
        if (A)
            return A->isEnabled();
        QWidget* W = Main->findChild<QWidget*>(QLatin1String(Name));
        return W && W->isEnabled();
    }
    bool CheckBoxColumnsShown() {
        // The three account grids have to agree. If only one showed its column, Any would be true
        // and All false, and the comparison below would fail.
        bool Any = false, All = true;
        for (TStringGrid* G : {Main->AccountPages->RegistrationGrid, Main->AccountPages->OnlineGrid, Main->AccountPages->TradeGrid}) {
            Any = Any || !G->IsHiddenColumn(0);
            All = All && !G->IsHiddenColumn(0);
        }
        EXPECT_EQ(Any, All);
        return All;
    }
    bool RowButtonsShown(TStringGrid* G) {
        // The row buttons sit in the last two columns, so with 12 columns they are 10 and 11. They
        // are found from the end and have to be hidden or shown together.
        const int Modify = G->AllColCount() - 2, Close = G->AllColCount() - 1;
        EXPECT_EQ(G->IsHiddenColumn(Modify), G->IsHiddenColumn(Close));
        return !G->IsHiddenColumn(Modify);
    }
};

TEST_F(ApplyRights, EachRightGatesItsControls) {
    struct TCase {
        int ManagerID;
        QList<int> Rights;
    };
    // Five hand-picked cases plus one for each of the 16 rights make 21. They all run on one
    // window, so going from all rights to a few also proves that controls are hidden again, not
    // just shown.
    QList<TCase> Cases = {{1, {}}, {Super, {}}, {99, AllRights}, {1, {204, 211}}, {1, {202, 214}}};
    for (int Right : AllRights)
        Cases.append(TCase{1, {Right}});
    for (const TCase& Case : Cases) {
        const int ID = Case.ManagerID == Super ? 99 : Case.ManagerID;
        SCOPED_TRACE(QStringLiteral("manager %1, rights %2")
                         .arg(ID)
                         .arg([&] {
                             QStringList R;
                             for (int N : Case.Rights)
                                 R << QString::number(N);
                             return R.join(u',');
                         }())
                         .toStdString());
        Main->Session().UserID = ID;
        // Starts from an empty set, or rights of the previous case would carry over.
        Main->Session().Access = TAccess{};
        for (int R : Case.Rights)
            Main->Session().Access.Rights.set(size_t(R));
        Main->Session().ApplyRights();
        // Being manager 99 satisfies only the Super marker. With no rights listed, Holds(212) is
        // still false for him, so his tab 6 is expected to stay hidden.
        auto Holds = [&](int R) { return R == Super ? ID == 99 : Case.Rights.contains(R); };
        for (const TGate& Gate : Gates()) {
            bool Expected = false;
            for (int R : Gate.Rights)
                Expected = Expected || Holds(R);
            EXPECT_EQ(Shown(Gate.Name), Expected) << Gate.Name;
            if (Gate.Enabled && Main->Controls->ActionByName(QLatin1String(Gate.Name))) {
                EXPECT_EQ(Enabled(Gate.Name), Expected) << Gate.Name;
            }
        }
        const auto* Tabs = Main->BookmarksTabSet;
        EXPECT_EQ(Tabs->isTabVisible(6), Holds(212));
        // Either right opens the coverage tab; which bar it shows is decided by 206 alone, as
        // checked below.
        EXPECT_EQ(Tabs->isTabVisible(5), Holds(206) || Holds(207));
        for (int T : {0, 1, 2, 3, 4}) {
            EXPECT_TRUE(Tabs->isTabVisible(T));
        }
        // The short bar is the reverse of CoverageTabsPnl in the table: it is hidden exactly when
        // 206 is held. With 207 alone the tab is visible and carries the short bar.
        EXPECT_EQ(Main->SubPageBars->AdminCoverageTabsPnl->isHidden(), Holds(206));
        EXPECT_EQ(Main->Controls->IsAdminConnect, Holds(212));
        EXPECT_EQ(Enabled("EditbrokerBrokersMenuItem"), Holds(212));
        EXPECT_EQ(Enabled("DeletebrokerBrokersMenuItem"), Holds(212));
        // Only the enabled state is checked here; whether the action is visible is not part of
        // this expectation.
        EXPECT_EQ(Enabled("AChangeClientGroup"), Holds(202));
        EXPECT_EQ(Main->Menus->AEditClient->text(), Holds(202) ? "Edit account" : "Account information");
        // Recovering to a position needs trading as well.
        EXPECT_EQ(Shown("ARecoverToPosition"), Holds(211) && Holds(204));
        // The single-right cases for 204 and 211 expect the action hidden, while {204, 211} and
        // the full set expect it both shown and enabled.
        if (Shown("ARecoverToPosition")) {
            EXPECT_TRUE(Enabled("ARecoverToPosition"));
        }
        // Expected hidden and disabled in every case, even for manager 99 with all rights.
        EXPECT_FALSE(Shown("ARecoverAssets"));
        EXPECT_FALSE(Enabled("ARecoverAssets"));
        // Ticking accounts serves moving them to a group and deleting several at once, so either
        // of those rights brings the column.
        EXPECT_EQ(CheckBoxColumnsShown(), Holds(202) || Holds(214));
        EXPECT_EQ(RowButtonsShown(Main->PositionsPane->Grid()), Holds(204));
        EXPECT_EQ(RowButtonsShown(Main->CoveragePage->CoveragePositionsGrd()), Holds(204));
        EXPECT_EQ(Main->AccountPages->CountLinesDropDownList->count(), ID == 99 ? 5 : 4);
    }
}

TEST_F(ApplyRights, LosingATabLeavesIt) {
    // Tab 6 needs 212 and tab 5 needs 206. Taking away 212 alone removes the tab in view while the
    // other stays, and the window has to fall back to tab 0.
    GiveRights(1, {212, 206});
    Main->SetActiveTab(6);
    Main->ViewTab(6, false);
    GiveRights(1, {206});
    EXPECT_EQ(Main->ActiveTab(), 0);
    EXPECT_FALSE(Main->RegistrationPanel->isHidden());

    // Coverage positions alone: the tab shows its short bar with the positions page.
    GiveRights(1, {207});
    Main->SetActiveTab(5);
    Main->ViewTab(5, false);
    EXPECT_EQ(Main->ActiveTab(), 5);
    EXPECT_TRUE(Main->SubPageBars->CoverageTabsPnl->isHidden());
    EXPECT_FALSE(Main->SubPageBars->AdminCoverageTabsPnl->isHidden());
    EXPECT_EQ(Main->SubPageBars->AdminCoveragePositionsButtonPnl->Tag, 1);
    // Without 206 and 207 the coverage tab goes too, again while it is the one in view.
    GiveRights(1, {});
    EXPECT_EQ(Main->ActiveTab(), 0);
}

TEST_F(ApplyRights, OnlyTheSuperManagerShowsAllRows) {
    QListWidget* Lines = Main->AccountPages->CountLinesDropDownList;
    QLabel* Label = Main->AccountPages->CountLinesLbl;
    GiveRights(99, {});
    ASSERT_EQ(Lines->count(), 5);
    EXPECT_EQ(Lines->item(4)->text(), "All");
    // Rights arriving again do not add a second "All".
    GiveRights(99, {});
    EXPECT_EQ(Lines->count(), 5);
    // Stands in for a user who had picked "All". Once that entry is gone the label may not keep
    // naming it, so it is expected to return to "50".
    Label->setText(QStringLiteral("All"));
    GiveRights(1, {212});
    EXPECT_EQ(Lines->count(), 4);
    EXPECT_EQ(Label->text(), "50");
}

TEST_F(ApplyRights, HiddenCheckBoxesLeaveNoChoiceBehind) {
    GiveRights(1, {202});
    TStringGrid* Trade = Main->AccountPages->TradeGrid;
    Trade->SetRowCount(3);
    Trade->AddCheckBox(0, 1, true);
    Trade->AddCheckBox(0, 2, false);
    Trade->SetCheckBoxState(0, 0, true);
    // The choices are also kept by account ID outside the grids. All three maps are filled so that
    // clearing just the trade grid's map would not pass.
    Main->AccountPages->StateCheckBoxTradeAccounts.insert(1001, true);
    Main->AccountPages->StateCheckBoxRegistrationAccounts.insert(1002, true);
    Main->AccountPages->StateCheckBoxOnlineAccounts.insert(1003, true);

    // 204 brings neither moving nor deleting, so the check box column goes. Choices left behind
    // would be ones the manager can no longer see or undo.
    GiveRights(1, {204});
    EXPECT_TRUE(Trade->IsHiddenColumn(0));
    EXPECT_TRUE(Main->AccountPages->StateCheckBoxTradeAccounts.isEmpty());
    EXPECT_TRUE(Main->AccountPages->StateCheckBoxRegistrationAccounts.isEmpty());
    EXPECT_TRUE(Main->AccountPages->StateCheckBoxOnlineAccounts.isEmpty());
    EXPECT_FALSE(Trade->GetCheckBoxState(0, 0));
    EXPECT_FALSE(Trade->GetCheckBoxState(0, 1));

    // A layout saved by a manager who could choose does not bring the column back.
    TOptionsSection Root;
    GiveRights(1, {214});
    // Saved while 214 keeps the check box column visible, then applied after that right is gone:
    // the rights have to win over the stored layout.
    Main->Session().ProfileState()->SaveGridLayouts(Root);
    GiveRights(1, {});
    Main->GridHeads->ApplyGridLayouts(&Root);
    EXPECT_TRUE(Trade->IsHiddenColumn(0));
    EXPECT_TRUE(Main->PositionsPane->Grid()->IsHiddenColumn(Main->PositionsPane->Grid()->AllColCount() - 1));
    // The grid's Tag holds its number of hidden columns and has to stay in step after a layout is
    // applied.
    EXPECT_EQ(Trade->Tag, Trade->NumHiddenColumns());
}
