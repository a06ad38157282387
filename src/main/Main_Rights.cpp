// Rights and captions of the main window: what the logged-in manager may see and do (ApplyRights)
// and the current language's text in every control (InitLang).

#include "main/AdminActions.h"
#include "main/Main.h"
#include "main/MainMenus.h"
#include "main/MainRefresh.h"
#include "main/MainStatusBar.h"
#include "main/SubPageBars.h"

#include "main/FilterComboBox.h"
#include "main/MainPaging.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"

#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/SymbolsPage.h"

#include "admin/NewBroker.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "main/GridHeadTable.h"
#include "main/MainCaptionTable.h"
#include "platform/grid/StringGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

namespace {

// Menu texts keep a literal "&".
QString MenuText(const QString& Caption) {
    // Qt takes a single "&" in a menu text as the mark of a shortcut letter, so "A & B" is passed
    // as "A && B". The copy is needed because replace changes the string in place.
    return QString(Caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The first class that matches decides, so TPageButton, with a caption setter of its own, is tried
// before the general label and button classes. For a line edit the text is its placeholder, not
// its content. An object of any other class is left as it is.
void SetControlText(QObject* Control, const QString& Text) {
    if (auto* A = qobject_cast<QAction*>(Control))
        A->setText(MenuText(Text));
    else if (auto* M = qobject_cast<QMenu*>(Control))
        M->setTitle(MenuText(Text));
    else if (auto* P = qobject_cast<TPageButton*>(Control))
        P->SetCaption(Text);
    else if (auto* L = qobject_cast<QLabel*>(Control))
        L->setText(Text);
    else if (auto* B = qobject_cast<QAbstractButton*>(Control))
        B->setText(Text);
    else if (auto* E = qobject_cast<QLineEdit*>(Control))
        E->setPlaceholderText(Text);
}

// A push button that shows an action: its text, enabled state and visibility follow the action.
QPushButton* ActionButton(QAction* Action, const QString& Name, QWidget* Parent) {
    auto* B = new QPushButton(Parent);
    B->setObjectName(Name);
    B->setMinimumWidth(75);
    B->setCursor(Qt::PointingHandCursor);
    // Sets all three states from the action, so a visibility set on the button directly lasts
    // until the action's next change. Rights are therefore applied to the action.
    auto Sync = [B, Action] {
        B->setText(Action->text().replace(QLatin1String("&&"), QLatin1String("&")));
        B->setEnabled(Action->isEnabled());
        B->setVisible(Action->isVisible());
    };
    // With the button as the context object, Qt drops the connection when the button is destroyed,
    // so Sync does not run on a dead pointer.
    QObject::connect(Action, &QAction::changed, B, Sync);
    QObject::connect(B, &QPushButton::clicked, Action, &QAction::trigger);
    // changed() reports later changes alone; this call gives the button its first state.
    Sync();
    return B;
}

QFrame* VerticalRule(const QString& Name, QWidget* Parent) {
    auto* F = new QFrame(Parent);
    F->setObjectName(Name);
    F->setFrameShape(QFrame::VLine);
    F->setFrameShadow(QFrame::Sunken);
    return F;
}

// Places the control before the strip's first stretch, so controls added one after another stand
// in the order of the calls. A panel whose layout is not a QHBoxLayout gets nothing.
void InsertBeforeStretch(QWidget* Panel, QWidget* Control) {
    auto* L = qobject_cast<QHBoxLayout*>(Panel->layout());
    if (!L)
        return;
    // The tool strips end with a stretch and, on some, a counter after it.
    int At = L->count();
    // With two buttons, a stretch and a counter the count is 4 and the stretch is at 2, so the
    // control goes in at 2. With no stretch At stays at the count and the control is appended.
    for (int I = 0; I < L->count(); ++I)
        if (L->itemAt(I)->spacerItem()) {
            At = I;
            break;
        }
    L->insertWidget(At, Control);
}

// CreateRightsControls makes a bare action for each of these names that the window does not have
// yet, so that the menus and ApplyRights can find it by name.
const char* const ActionNames[] = {
    "ANewMarketOrder",    "AAddQuote",        "AEditHedgeSymbols",       "AChangeStrategy",
    "ANewGroup",          "AEditGroup",       "ADeleteMultipleAccounts", "ANewBroker",
    "AEditBroker",        "ARecoverAssets",   "ARecoverToPosition",      "AReportModifyOperation",
    "ChangeDepositAct",   "ANewOperation",    "ModifyOperationAct",      "DeleteDepositAct",
    "DeleteOperationAct", "ANewSymbol",       "ADeleteSymbol",           "ANewSymbolGroup",
    "AModifySymbolGroup", "ModifyHolidayAct", "NewHolidayAct",           "ModifyOptionSettingsAct",
    "ShowMarketDepthAct", "ADeleteAccount",   "AChangeClientGroup"};

} // namespace

TStringGrid* TMainForm::GridByName(const QString& Name) const {
    return findChild<TStringGrid*>(Name);
}

QMenu* TMainForm::MenuByName(const QString& Name) const {
    return findChild<QMenu*>(Name);
}

// A submenu's own action can bear the same name as an ordinary one, as CreateRightsControls names
// it, so actions that open a menu are passed over. The first match is returned, or null.
QAction* TMainForm::ActionByName(const QString& Name) const {
    for (QAction* A : findChildren<QAction*>(Name))
        if (!A->menu())
            return A;
    return nullptr;
}

// The order counts: the named actions come first, because the popup rows and the market order
// button look them up; then the popups are filled row by row; the tool buttons of the strips come
// last.
void TMainForm::CreateRightsControls() {
    for (const char* Name : ActionNames)
        if (!ActionByName(QLatin1String(Name))) {
            auto* A = new QAction(this);
            A->setObjectName(QLatin1String(Name));
        }
    // The popup items beside the column menus; the pages' own handlers connect to them by name.
    for (const TPopupItem& Item : PopupItemTable()) {
        // A missing popup is made with the window as its parent, which is what lets later rows and
        // the Link methods find it by name.
        QMenu* Popup = MenuByName(QLatin1String(Item.Popup));
        if (!Popup) {
            Popup = new QMenu(this);
            Popup->setObjectName(QLatin1String(Item.Popup));
        }
        // A row with a Parent goes into that submenu, so the row that makes the submenu has to
        // come earlier in the table.
        QMenu* Into = Item.Parent ? MenuByName(QLatin1String(Item.Parent)) : Popup;
        // Before the "Auto arrange" and "Columns" items, which close every grid popup.
        QAction* Before = nullptr;
        // The lambda runs on the spot and yields the grid head that owns this popup, or null. Rows
        // inside a submenu skip the search, since the closing items stand in the popup itself.
        if (!Item.Parent)
            if (const TGridHead* Head = [&]() -> const TGridHead* {
                    // The QLatin1String makes this a comparison of the characters; two bare const
                    // char pointers would be compared by address.
                    for (const TGridHead& H : GridHeadTable())
                        if (H.Popup && Item.Popup == QLatin1String(H.Popup))
                            return &H;
                    return nullptr;
                }())
                if (Head->AutoSizeItem || Head->ColumnsItem) {
                    const QList<QAction*> Existing = Popup->actions();
                    for (QAction* A : Existing)
                        if ((Head->AutoSizeItem && A->objectName() == QLatin1String(Head->AutoSizeItem)) ||
                            (Head->ColumnsItem && A->objectName() == QLatin1String(Head->ColumnsItem))) {
                            // The first of the two items in the popup's present order is the one
                            // to insert before, whichever it is.
                            Before = A;
                            break;
                        }
                }
        QAction* Added = nullptr;
        switch (Item.Kind) {
        case pkAction:
            // The existing action is shared, not copied, so its text, enabled state and visibility
            // are the same in each menu that shows it.
            Added = ActionByName(QLatin1String(Item.Name));
            break;
        case pkSeparator:
            Added = new QAction(Into);
            Added->setSeparator(true);
            Added->setObjectName(QLatin1String(Item.Name));
            break;
        case pkSubmenu: {
            auto* Sub = new QMenu(Into);
            Sub->setObjectName(QLatin1String(Item.Name));
            // A menu stands in its parent menu through its menuAction. That action gets the
            // submenu's name too, because SetNamedVisible skips menus and works on the action.
            Added = Sub->menuAction();
            Added->setObjectName(QLatin1String(Item.Name));
            break;
        }
        case pkItem:
            // A page that builds its popup makes its own items; they take their place in the table's order.
            Added = Into->findChild<QAction*>(QLatin1String(Item.Name), Qt::FindDirectChildrenOnly);
            if (!Added) {
                Added = new QAction(Into);
                Added->setObjectName(QLatin1String(Item.Name));
            }
            break;
        }
        // A null Before appends the action. Qt moves an action that the menu already holds instead
        // of adding it twice, which puts a page's own items in the table's order. A pkAction name
        // that was not found is skipped.
        if (Added)
            Into->insertAction(Before, Added);
    }
    // Tool buttons the rights show and hide.
    QWidget* Registration = RegistrationPanel->findChild<QWidget*>(QStringLiteral("StatusRegistrationPanel"));
    // The button's name is the mark that this strip is already done; without the test a second
    // call would add the rule and the button again.
    if (Registration && !findChild<QWidget*>(QStringLiteral("NewClientButton"))) {
        // Both go in before the stretch, and the rule goes first, so it stands to the left of the
        // button.
        InsertBeforeStretch(Registration, VerticalRule(QStringLiteral("NewClientSplitter"), Registration));
        InsertBeforeStretch(
            Registration, ActionButton(Menus->ANewAccount, QStringLiteral("NewClientButton"), Registration));
    }
    QWidget* Trade = TradePanel->findChild<QWidget*>(QStringLiteral("StatusTradePanel"));
    if (Trade && !findChild<QWidget*>(QStringLiteral("NewMarketOrderBtn"))) {
        // Not null here: ANewMarketOrder is in ActionNames, so the first loop has made it if it
        // was missing.
        QAction* NewOrder = ActionByName(QStringLiteral("ANewMarketOrder"));
        InsertBeforeStretch(Trade, VerticalRule(QStringLiteral("ANewOrderBtnSeparator"), Trade));
        InsertBeforeStretch(Trade, ActionButton(NewOrder, QStringLiteral("NewMarketOrderBtn"), Trade));
    }
    // One test on the import button stands for the whole group: both CSV buttons and the symbol
    // search box.
    if (!findChild<QWidget*>(QStringLiteral("ImportFromCSVBtn"))) {
        QWidget* StatusBrokersPanel = SubPageBars->StatusBrokersPanel;
        for (const char* Name : {"ImportFromCSVBtn", "ExportToCSVBtn"}) {
            auto* B = new QPushButton(StatusBrokersPanel);
            B->setObjectName(QLatin1String(Name));
            B->setProperty("SuperManagerOnly", true);
            InsertBeforeStretch(StatusBrokersPanel, B);
            // Hidden from the start; ApplyRights shows them when the administrator's symbols page
            // is the chosen one.
            B->hide();
            // Added to the tool buttons of AdministratorPages[4], so the sub-page record knows
            // them along with the page's other tools.
            SubPageBars->AdministratorPages[4].ToolButtons << B;
        }
        auto* Find = new QWidget(StatusBrokersPanel);
        Find->setObjectName(QStringLiteral("FindSymbolPnl"));
        auto* L = new QHBoxLayout(Find);
        // Without margins the wrapper takes no more room in the strip than the search box itself.
        L->setContentsMargins(0, 0, 0, 0);
        L->addWidget(SymbolsPage->CreateFindSmblEdit(Find));
        InsertBeforeStretch(StatusBrokersPanel, Find);
        Find->hide();
        SubPageBars->AdministratorPages[4].ToolButtons << Find;
        if (QWidget* NewSymbol = AdminReferencePages->NewSymbolBtn)
            NewSymbol->setProperty("SuperManagerOnly", true);
    }
}

// Sets enabled and visible separately, because some actions stay in view greyed out. An unknown
// name is ignored. With Recorded the enabled state, and not the visibility, is also kept in the
// status bar's component dictionary.
void TMainForm::SetActionRight(const QString& Name, bool Enabled, bool Visible, bool Recorded) {
    QAction* A = ActionByName(Name);
    if (!A)
        return;
    A->setEnabled(Enabled);
    A->setVisible(Visible);
    if (Recorded)
        StatusBar->ComponentsStateDictionary.ChangeStateComponent(Name, Enabled);
}

// Works on each object with the name, since a button and menu items may share it. Menus are left
// out: setVisible(true) on a QMenu would open it as a window, and its entry in the parent menu is
// an action that is handled below.
void TMainForm::SetNamedVisible(const QString& Name, bool Visible) {
    for (QObject* O : findChildren<QObject*>(Name)) {
        if (auto* W = qobject_cast<QWidget*>(O); W && !qobject_cast<QMenu*>(W))
            W->setVisible(Visible);
        else if (auto* A = qobject_cast<QAction*>(O))
            A->setVisible(Visible);
    }
}

// Brings menus, buttons, tabs and columns in line with the manager's rights. States are mostly set
// both ways, to on or to off, so it can run again when the rights change. It finds controls by
// name and relies on CreateRightsControls having made them.
void TMainForm::ApplyRights() {
    const bool Super = IsSuperManager();
    // The right's code is cut to eight bits; the codes used here run from 201 to 221 and fit.
    auto Has = [this](int Right) { return Session().Access.IsInRights(std::uint8_t(Right)); };
    // Accounts.
    SetActionRight(QStringLiteral("ANewAccount"), Has(201), Has(201), true);
    // Just the state is recorded here; the button's look follows the ANewAccount action through
    // ActionButton.
    if (QWidget* B = findChild<QWidget*>(QStringLiteral("NewClientButton")))
        StatusBar->ComponentsStateDictionary.ChangeStateComponent(B->objectName(), Has(201));
    // The separators read the state back from the action, so they have to come after its right is
    // set.
    SetNamedVisible(QStringLiteral("NewClientSplitter"), Menus->ANewAccount->isEnabled());
    SetNamedVisible(QStringLiteral("TradeMenuNewAccountSeparator"), Menus->ANewAccount->isVisible());
    SetNamedVisible(QStringLiteral("RegistrationMenuNewAccountSeparator"), Menus->ANewAccount->isVisible());
    SetActionRight(QStringLiteral("AEditSymbol"), Has(212), Has(212), true);
    SetActionRight(QStringLiteral("AAddQuote"), Has(221), Has(221), true);
    if (QAction* NewOrder = ActionByName(QStringLiteral("ANewMarketOrder"))) {
        // Only the visibility follows right 204; the enabled state is left as it was.
        NewOrder->setVisible(Has(204));
        SetNamedVisible(QStringLiteral("ANewOrderBtnSeparator"), NewOrder->isVisible());
    }
    // Symbols.
    SubPageBars->SubPageButton(QStringLiteral("DataFeedsButtonPnl"))->setVisible(Super);
    TSubPage* AdminSymbols = SubPageBars->FindSubPage(QStringLiteral("AdminSymbolsButtonPnl"));
    // isVisible is true only if the page is really on screen, so the button shows for the super
    // manager with tab 6 and its symbols page in view, and is hidden otherwise.
    SetNamedVisible(QStringLiteral("NewSymbolBtn"),
                    Super && ActiveTab() == 6 && AdminSymbols->Page->isVisible());
    SetActionRight(QStringLiteral("AChangeSymbol"), Has(213) || Super, Has(213) || Super, false);
    SetNamedVisible(QStringLiteral("ExportToCSVSymbolsBtn"), Super);
    // These tools belong to the symbols page; while another page is chosen they are left as they
    // are.
    if (AdminSymbols->Button->Tag == 1) {
        SetNamedVisible(QStringLiteral("ImportFromCSVBtn"), Super);
        SetNamedVisible(QStringLiteral("ExportToCSVBtn"), Super);
        SetNamedVisible(QStringLiteral("FindSymbolPnl"), true);
    }
    // Tabs: the administrator tab, and the risk management tab whole or with its positions page only.
    // Hiding the current tab moves the tab bar on by itself: the tab in view is decided here, once.
    const int Active = ActiveTab();
    auto SetTabVisible = [this](int Index, bool Visible) {
        // With its signals blocked the tab bar cannot report the change of current tab that hiding
        // may cause, so no tab switch runs from here.
        const QSignalBlocker Block(BookmarksTabSet);
        BookmarksTabSet->setTabVisible(Index, Visible);
    };
    SetTabVisible(6, Has(212));
    // Active was read before the tab was hidden; reading it now could give the tab the bar has
    // moved on to.
    if (!Has(212) && Active == 6) {
        SetActiveTab(0);
        ViewTab(0, false);
    }
    SubPageBars->CoverageTabsPnl->setVisible(Has(206));
    // One of the two bars shows at a time: the full one with right 206, the administrator's
    // otherwise. isVisibleTo ignores whether CoveragePnl itself is in view, so the choice is right
    // even while another tab is open; isVisible would be false then.
    SubPageBars->AdminCoverageTabsPnl->setVisible(!SubPageBars->CoverageTabsPnl->isVisibleTo(CoveragePnl));
    // Right 207 alone is enough for the tab, which then has the administrator's bar with the
    // positions page.
    SetTabVisible(5, Has(206) || Has(207));
    // The bar in view may just have changed, so an open risk management tab is shown anew.
    if (Active == 5 && BookmarksTabSet->isTabVisible(5))
        ViewTab(5, false);
    // InitLang makes the same choice after a change of language; the two must be changed together.
    Menus->AEditClient->setText(MenuText(Has(202) ? cWNDNEdit : cCIFCaption));
    Menus->AInoutDeposit->setVisible(Has(203));
    // Without right 202 this action stays in view but disabled, while the menu items named below
    // are hidden.
    SetActionRight(QStringLiteral("AChangeClientGroup"), Has(202), true, true);
    for (const char* Item : {"ChangeGroupRegMenuItem", "ChangeGroupTradeMenuItem", "ChangeGroupHadgeMenuItem",
                             "OnlineMoveToGroupMI"})
        SetNamedVisible(QLatin1String(Item), Has(202));
    // Catches an open tab 5 when rights 206 and 207 are both gone. Tab 0 is left out because it is
    // the one to fall back to.
    if (!BookmarksTabSet->isTabVisible(Active) && Active != 0) {
        SetActiveTab(0);
        ViewTab(0, false);
    }
    SetActionRight(QStringLiteral("ADeleteAccount"), Has(214), Has(214), true);
    for (const char* Item : {"DeleteAccountRegistrationMI", "DeleteAccountTradeMI",
                             "RegistrationPopupDeleteAccSeparator", "TradePopupDeleteAccSeparator"})
        SetNamedVisible(QLatin1String(Item), Has(214));
    // Operations.
    SetActionRight(QStringLiteral("ChangeDepositAct"), Has(215), Has(215), true);
    SetActionRight(QStringLiteral("ModifyOperationAct"), Has(211), Has(211), true);
    SetActionRight(QStringLiteral("ANewOperation"), Has(217), Has(217), true);
    SetActionRight(QStringLiteral("DeleteOperationAct"), Has(218), Has(218), true);
    SetActionRight(QStringLiteral("DeleteDepositAct"), Has(216), Has(216), true);
    // Switched off here whatever rights the manager has.
    SetActionRight(QStringLiteral("ARecoverAssets"), false, false, false);
    // Enabled by right 211, but shown only together with 204: a manager with 211 alone has it
    // enabled and hidden.
    SetActionRight(QStringLiteral("ARecoverToPosition"), Has(211), Has(211) && Has(204), true);
    SetActionRight(QStringLiteral("AReportModifyOperation"), Has(211), Has(211), false);
    SetActionRight(QStringLiteral("BuyOptionAct"), Has(204), Has(204), true);
    SetActionRight(QStringLiteral("CloseOptionAct"), Has(218), Has(218), true);
    ApplyRowButtonColumnRights();
    // Exports.
    for (const char* Item : {"ExportToHTMLTradeMI",
                             "ExportToHtmlRegistrationMI",
                             "ExportToHTMLRiskDeskDealsMI",
                             "ExportToHTMLRiskDeskSymbolsMI",
                             "ExportToHTMLRiskDeskAccountsMI",
                             "ExportToHTMLCoveragePositionsMI",
                             "ReportHTMLReportGroupMenuItem",
                             "ReportHTMLReportTradeMenuItem",
                             "ReportHTMLReportAccountMenuItem",
                             "ExportToXLSXRegistrationMI",
                             "ExportToXLSXTradeMI",
                             "ReportXLSXReportGroupMenuItem",
                             "ReportXLSXReportTradeMenuItem",
                             "ReportXLSXReportAccountMenuItem",
                             "ExportToXLSXCoveragePositionsMI",
                             "ExportToXLSXRiskDeskAccountsMI",
                             "ExportToXLSXRiskDeskSymbolsMI",
                             "ExportToXLSXRiskDeskDealsMI",
                             "ExportToXLSXBrokerAllGroupsMI",
                             "ExportToHTMLBrokerAllGroupsMI"})
        SetNamedVisible(QLatin1String(Item), Has(219));
    // Rows per page: "All" is the super manager's alone.
    if (QListWidget* Lines = AccountPages->CountLinesDropDownList) {
        // The "All" entry is taken off and, for the super manager, added again, so repeated calls
        // do not pile it up. A label that shows it goes back to the first entry before it is
        // removed.
        if (Lines->count() > 0 && Lines->item(Lines->count() - 1)->text() == cAllLines) {
            if (AccountPages->CountLinesLbl->text() == cAllLines)
                AccountPages->CountLinesLbl->setText(Lines->item(0)->text());
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete Lines->takeItem(Lines->count() - 1);
        }
        if (Super)
            Lines->addItem(cAllLines);
    }
    SubPageBars->SubPageButton(QStringLiteral("PrototypeServersButtonPnl"))->setVisible(Super);
    // The administrator's reference pages read this flag through their IsAdminConnect hook.
    IsAdminConnect = Has(212);
    SetNamedVisible(QStringLiteral("EditbrokerBrokersMenuItem"), true);
    // Without right 212 these items are greyed out; the edit item has just been made visible for
    // everyone.
    for (const char* Item : {"EditbrokerBrokersMenuItem", "DeletebrokerBrokersMenuItem"})
        for (QAction* A : findChildren<QAction*>(QLatin1String(Item)))
            A->setEnabled(IsAdminConnect);
    SetNamedVisible(QStringLiteral("RegistrationMenuChangeSeparator"),
                    AccountPages->IsShowRegistrationMenuChangeSeparator());
    SetNamedVisible(QStringLiteral("TradeMenuChangeSeparator"), AccountPages->IsShowTradeMenuChangeSeparator());
    SetNamedVisible(QStringLiteral("MoveAccountsToGroupMenuItem"), Has(202));
    if (QAction* DeleteMany = ActionByName(QStringLiteral("ADeleteMultipleAccounts")))
        DeleteMany->setVisible(Has(214));
    // A delete window opened while the right was still held is closed when the right is gone.
    if (!Has(214))
        Session().Dialogs().CloseWindow(WindowClass::TDeleteAccountMessageForm);
    ApplyCheckBoxColumnRights();
    // The manager window offers only the rights the manager holds himself.
    if (NewBrokerForm && NewBrokerForm->isVisible())
        NewBrokerForm->CheckBrokerRight();
}

void TMainForm::ApplyRowButtonColumnRights() {
    // The Modify and Close buttons of a position row act only for a manager who may trade.
    const bool Trade = Session().Access.IsInRights(204);
    for (TStringGrid* Grid : {PositionsPane->Grid(), CoveragePage->CoveragePositionsGrd()}) {
        for (int C = 0; C < Grid->AllColCount(); ++C) {
            // Row 0 carries each column's id as its object. The buttons are found by the ids 73
            // and 74, not by position, so the order of the columns does not matter.
            const int ID = Grid->Objects(C, 0).toInt();
            if (ID != 73 && ID != 74)
                continue;
            if (Trade)
                Grid->UnHideColumn(C);
            else
                Grid->HideColumn(C);
        }
        // Tag keeps the number of hidden columns and has to be set anew after each hiding or
        // showing.
        Grid->Tag = Grid->NumHiddenColumns();
    }
}

// Either right is enough, 214 to delete accounts or 202 to move them to a group, since both work
// on ticked rows. Each grid is paired with the hash that remembers its ticks, and the two must be
// cleared together.
void TMainForm::ApplyCheckBoxColumnRights() {
    const bool Choose = Session().Access.IsInRights(214) || Session().Access.IsInRights(202);
    const std::pair<TStringGrid*, QHash<int, bool>*> Grids[] = {
        {AccountPages->TradeGrid, &AccountPages->StateCheckBoxTradeAccounts},
        {AccountPages->RegistrationGrid, &AccountPages->StateCheckBoxRegistrationAccounts},
        {AccountPages->OnlineGrid, &AccountPages->StateCheckBoxOnlineAccounts}};
    for (const auto& [Grid, Ticked] : Grids) {
        // A grid whose columns are not built yet has no column 0 to hide.
        if (Grid->AllColCount() == 0)
            continue;
        if (Choose) {
            Grid->UnHideColumn(0);
        } else {
            Grid->HideColumn(0);
            // Ticks nobody can see must not feed a group operation.
            const bool HadTicks = !Ticked->isEmpty();
            Ticked->clear();
            // Starts at row 0, so a check box in the heading is cleared as well.
            for (int R = 0; R < Grid->RowCount(); ++R)
                if (Grid->HasCheckBox(0, R))
                    Grid->SetCheckBoxState(0, R, false);
            // Redraws only if ticks were really dropped and this grid is the one in view.
            if (HadTicks && GetGridOnActiveTabIndex(ActiveTab()) == Grid)
                Refresh->RefreshGrid(getGridTypeOnActiveTabIndex(ActiveTab()));
        }
        Grid->Tag = Grid->NumHiddenColumns();
    }
}

// The caption tables come first and the special cases after them, because several of these copy or
// replace a text the tables have just set. ViewTab closes the method, so that it works with the
// new texts.
void TMainForm::InitLang() {
    // Caption points to the string, so its present value, that of the current language, is read at
    // each call. All controls that share a name get the same text.
    for (const TControlCaption& Entry : ControlCaptionTable())
        for (QObject* Control : findChildren<QObject*>(QLatin1String(Entry.Name)))
            SetControlText(Control, *Entry.Caption);
    for (const TGridHead& Head : GridHeadTable()) {
        // Either name may be null in the table, for a popup without that item.
        if (Head.AutoSizeItem)
            for (QObject* Item : findChildren<QObject*>(QLatin1String(Head.AutoSizeItem)))
                SetControlText(Item, CoAutoSize);
        if (Head.ColumnsItem)
            for (QObject* Item : findChildren<QObject*>(QLatin1String(Head.ColumnsItem)))
                SetControlText(Item, cPPCColumns);
    }
    StatusBar->SetStatusPanelText(0, QString());
    for (QComboBox* Combo : {AccountPages->IsClientCmb, AccountPages->TradeMoneyOutedCmb,
                             AccountPages->TradeProfitableCmb, CoveragePage->CoverageCoveredCmb,
                             CoveragePage->CoverageMoneyOutedCmb, CoveragePage->CoverageProfitableCmb,
                             AccountPages->OnlineOnlineCmb})
        if (Combo) {
            // Refilling puts a box back on its first entry, "all". The order all, yes, no is the
            // same for each of these boxes.
            Combo->clear();
            Combo->addItems({cAllGroup, CWCtYes, CWCtNO});
        }
    // The position in this list is the tab's index: 3 is the reports, 5 the risk management and 6
    // the administrator tab, as in the rest of the window's code.
    const QString Tabs[] = {cTabRegistration, QStringLiteral("Online"), cAccounts,        cTabReports,
                            cQSSymbols,       cTabRiskManagement,       cTabAdministrator};
    for (int I = 0; I < 7; ++I)
        BookmarksTabSet->setTabText(I, Tabs[I]);
    // The language items carry each language's own name.
    Menus->ListLanguageMI->setTitle(QStringLiteral("Language"));
    // Static, since these names do not depend on the language in use and need building just once.
    static const QHash<QString, QString> Native = {
        {QStringLiteral("EnglishLangMI"), QStringLiteral("English")},
        {QStringLiteral("PolishLangMI"), QStringLiteral("Polski")},
        {QStringLiteral("RussianLangMI"), QStringLiteral("\u0420\u0443\u0441\u0441\u043A\u0438\u0439")},
        {QStringLiteral("MongolianLangMI"), QStringLiteral("Mongolian")},
        {QStringLiteral("GermanLangMI"), QStringLiteral("Deutsch")},
        {QStringLiteral("IndonesianLangMI"), QStringLiteral("Indonesian")},
        {QStringLiteral("ArabicLangMI"), QStringLiteral("Arabic")},
        {QStringLiteral("FrenchLangMI"), QStringLiteral("French")},
        {QStringLiteral("GeorgianLangMI"), QStringLiteral("Georgian")},
        {QStringLiteral("ChinaLangMI"), QStringLiteral("Chinese")},
        {QStringLiteral("SpanishLangMI"), QStringLiteral("Espa\u00F1ol")},
        {QStringLiteral("PersianLangMI"), QStringLiteral("Persian")},
        {QStringLiteral("KoreanLangMI"), QStringLiteral("Korean")},
        {QStringLiteral("TraditionalChineseLangMI"), QStringLiteral("Traditional Chinese")},
        {QStringLiteral("SwedishLangMI"), QStringLiteral("Swedish")},
        {QStringLiteral("PortugueseLangMI"), QStringLiteral("Portugu\u00EAs")}};
    // An action whose name is not in the table gets an empty text, so a new language item needs an
    // entry above.
    for (QAction* A : Menus->ListLanguageMI->actions())
        A->setText(Native.value(A->objectName()));
    for (const auto& [Name, Text] :
         {std::pair{"NoCoverageMI", "No coverage"}, {"MarketCoverageMI", "Market coverage"}})
        for (QObject* Item : findChildren<QObject*>(QLatin1String(Name)))
            SetControlText(Item, QLatin1String(Text));
    // Copied from AClientInfo, so this has to come after the caption table has set that action's
    // text.
    for (QObject* Item : findChildren<QObject*>(QStringLiteral("NAccountInfo")))
        SetControlText(Item, Menus->AClientInfo->text());
    // The coverage tab's balance label repeats the one on the accounts tab, again after the table
    // has set it.
    if (auto* Balance = findChild<QLabel*>(QStringLiteral("CoverageBalanceLbl")))
        if (auto* Trade = findChild<QLabel*>(QStringLiteral("TradeBalanceLabel")))
            Balance->setText(Trade->text());
    // The administrator's bar has its own button for the positions page, and it takes the caption
    // of the button in the full bar.
    SubPageBars->AdminCoveragePositionsButtonPnl->SetCaption(
        SubPageBars->SubPageButton(QStringLiteral("CoveragePositionsButtonPnl"))->Caption());
    for (QPushButton* B : Paging->PagedDownloadButtons())
        B->setToolTip(cBTNHintRequest);
    AccountPages->UpdateSelectedAccountsLabel();
    UpdateBtn->setText(cMFRefreshPagination);
    UpdateBtn->setToolTip(cMFRefreshPagination);
    // The administrator's part or its button may not be there; then there is no hint to set.
    if (AdminActions && AdminActions->DataProcessingSettingsBtn)
        AdminActions->DataProcessingSettingsBtn->setToolTip(cMFSettingsPagination);
    // Repeats the choice made in ApplyRights, because the wording depends on right 202 as well as
    // on the language.
    Menus->AEditClient->setText(MenuText(Session().Access.IsInRights(202) ? cWNDNEdit : cCIFCaption));
    // A list of more than four entries is taken to end with "All". A shorter one has no such
    // entry, and its last item must keep its number.
    if (QListWidget* Lines = AccountPages->CountLinesDropDownList; Lines && Lines->count() > 4) {
        // A label showing "All" follows the language too.
        if (AccountPages->CountLinesLbl->text() == Lines->item(Lines->count() - 1)->text())
            AccountPages->CountLinesLbl->setText(cAllLines);
        // Comes after the label is compared, because that comparison needs the entry's old text.
        Lines->item(Lines->count() - 1)->setText(cAllLines);
    }
    // The account tabs' boxes show the grey placeholder in the box itself.
    for (const char* Name : {"SearchInRegistrationEdt", "SearchInOnlineEdt", "SearchInTradeEdt", "SearchInReportEdt",
                             "SearchInRiskDeskAccountsEdit"})
        if (auto* Edit = findChild<QLineEdit*>(QLatin1String(Name)))
            AccountPages->ShowSearchPlaceholder(Edit);
    SymbolsPage->InitLang();
    for (const char* Name :
         {"RestoreAccountsSearchEdit", "SearchInRiskDeskAccountsEdit", "SearchInReportEdt"})
        if (auto* Edit = findChild<QLineEdit*>(QLatin1String(Name)))
            Edit->setPlaceholderText(cEnterTheKeyword);
    // The pane may not be made yet; its title is placed again because the new text can have
    // another width.
    if (PositionsPane) {
        PositionsPane->JvImgBtnHideTerminal->setText(QStringLiteral("\u25BE  ") + cLBlPositions);
        PositionsPane->PlaceTitle();
    }
    // The cast is not checked at run time: AdvPnlUnhide has to be a QPushButton. Its arrow points
    // up, to unfold, and the one on the hide button points down.
    static_cast<QPushButton*>(AdvPnlUnhide)->setText(QStringLiteral("\u25B4  ") + cLBlPositions);
    if (CoveragePage)
        CoveragePage->ShowHedgeAssetsTitle();
    // Counters follow the language too.
    ViewTab(ActiveTab(), false);
}
