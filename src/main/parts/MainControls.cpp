// Rights, captions and named controls of the main window: what the logged-in manager may see and do
// (ApplyRights), the current language's text in every control (InitLang), the enabled state of the
// controls the decoders name and the options switch.

#include "main/parts/MainControls.h"

#include "main/parts/AdminActions.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"

#include "admin/NewBroker.h"
#include "trading/windows/clBuyOption.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "connections/ProfileFilters.h"
#include "main/parts/GridHeadTable.h"
#include "main/parts/MainCaptionTable.h"
#include "platform/grid/StringGrid.h"
#include "windows/WindowClasses.h"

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
    // Qt reads a single "&" in a menu text as the mark of a shortcut letter and draws a doubled
    // one as "&". A caption "P&L" is therefore stored as "P&&L" and shown as "P&L".
    return QString(Caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The first type that matches decides. TPageButton is tried before QLabel and QAbstractButton, so
// its text goes through SetCaption even if it is one of those too. A line edit gets the text as
// its placeholder, so what the user typed stays; an object of another type is left alone.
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
    // The parent owns the button. Action must not be null: it is read at once by the first Sync.
    auto* B = new QPushButton(Parent);
    B->setObjectName(Name);
    B->setMinimumWidth(75);
    B->setCursor(Qt::PointingHandCursor);
    auto Sync = [B, Action] {
        B->setText(Action->text().replace(QLatin1String("&&"), QLatin1String("&")));
        B->setEnabled(Action->isEnabled());
        B->setVisible(Action->isVisible());
    };
    // QAction reports a change of text, enabled state or visibility by this one signal, so a
    // single handler copies all three. With B as the context object the connection ends when the
    // button is destroyed.
    QObject::connect(Action, &QAction::changed, B, Sync);
    QObject::connect(B, &QPushButton::clicked, Action, &QAction::trigger);
    // The signal tells of later changes only; without this call the button would stay blank until
    // the action next changed.
    Sync();
    return B;
}

// The name matters: SetNamedVisible finds the rule by it, to hide it along with the button it sets
// apart.
QFrame* VerticalRule(const QString& Name, QWidget* Parent) {
    auto* F = new QFrame(Parent);
    F->setObjectName(Name);
    F->setFrameShape(QFrame::VLine);
    F->setFrameShadow(QFrame::Sunken);
    return F;
}

// Puts Control in front of the first spacer of the strip, or at the end when there is none. Calls
// made one after another keep their order, as the spacer moves on with each insertion. A panel
// without a horizontal layout is left as it is, and the control is then placed nowhere.
void InsertBeforeStretch(QWidget* Panel, QWidget* Control) {
    auto* L = qobject_cast<QHBoxLayout*>(Panel->layout());
    if (!L)
        return;
    // The tool strips end with a stretch and, on some, a counter after it.
    int At = L->count();
    for (int I = 0; I < L->count(); ++I)
        if (L->itemAt(I)->spacerItem()) {
            // In a strip of one button, the stretch and a counter the spacer is at index 1: the
            // first control goes to 1, the next finds the spacer at 2 and lands behind the first,
            // still before the stretch.
            At = I;
            break;
        }
    L->insertWidget(At, Control);
}

// Actions that CreateRightsControls makes on the window when none of that name exists yet. A name
// that the rights code or the popup table uses needs its action by then, because a lookup that
// fails is passed over in silence.
const char* const ActionNames[] = {
    "ANewMarketOrder",    "AAddQuote",        "AEditHedgeSymbols",       "AChangeStrategy",
    "ANewGroup",          "AEditGroup",       "ADeleteMultipleAccounts", "ANewBroker",
    "AEditBroker",        "ARecoverAssets",   "ARecoverToPosition",      "AReportModifyOperation",
    "ChangeDepositAct",   "ANewOperation",    "ModifyOperationAct",      "DeleteDepositAct",
    "DeleteOperationAct", "ANewSymbol",       "ADeleteSymbol",           "ANewSymbolGroup",
    "AModifySymbolGroup", "ModifyHolidayAct", "NewHolidayAct",           "ModifyOptionSettingsAct",
    "ShowMarketDepthAct", "ADeleteAccount",   "AChangeClientGroup"};

} // namespace

// Stores the links and looks nothing up. Session and Window are used by all later calls and must
// outlive this object.
TMainControls::TMainControls(IMainForm& Session, QWidget& Window, TLinks Links, TControls Controls,
                             THooks Hooks)
    : FSession(Session), FWindow(Window), FLinks(Links), FControls(Controls), FHooks(std::move(Hooks)) {}

TMainControls::~TMainControls() = default;

TStringGrid* TMainControls::GridByName(const QString& Name) const {
    return FWindow.findChild<TStringGrid*>(Name);
}

QMenu* TMainControls::MenuByName(const QString& Name) const {
    return FWindow.findChild<QMenu*>(Name);
}

// A submenu's own action carries the same name as the submenu (see CreateRightsControls), so
// actions that open a menu are skipped and the search goes on. Of several plain actions with one
// name the first found is returned; null when there is none.
QAction* TMainControls::ActionByName(const QString& Name) const {
    for (QAction* A : FWindow.findChildren<QAction*>(Name))
        if (!A->menu())
            return A;
    return nullptr;
}

// Completes the window by name: first the missing actions, then the popup items from
// PopupItemTable, then the tool buttons. The order counts, since popup rows and the new-order
// button look up actions made in the first loop. It is meant to run once: actions, items and
// buttons that exist are reused, but separators and submenus are made anew on every call.
void TMainControls::CreateRightsControls() {
    for (const char* Name : ActionNames)
        if (!ActionByName(QLatin1String(Name))) {
            auto* A = new QAction(&FWindow);
            A->setObjectName(QLatin1String(Name));
        }
    // The popup items beside the column menus; the pages' own handlers connect to them by name.
    for (const TPopupItem& Item : PopupItemTable()) {
        // A popup that no page has built yet is made empty here, owned by the window, so that the
        // rows of the table have somewhere to go.
        QMenu* Popup = MenuByName(QLatin1String(Item.Popup));
        if (!Popup) {
            Popup = new QMenu(&FWindow);
            Popup->setObjectName(QLatin1String(Item.Popup));
        }
        // A row with a Parent goes into that submenu, which must exist by now: in the table the
        // submenu's row has to come before the rows inside it. Into is used below without a null
        // check.
        QMenu* Into = Item.Parent ? MenuByName(QLatin1String(Item.Parent)) : Popup;
        // Before the "Auto arrange" and "Columns" items, which close every grid popup.
        QAction* Before = nullptr;
        // Rows inside a submenu leave Before null and are appended. For the others the grid head
        // with the same popup name tells which closing items to look for.
        if (!Item.Parent)
            if (const TGridHead* Head = [&]() -> const TGridHead* {
                    for (const TGridHead& H : GridHeadTable())
                        if (H.Popup && Item.Popup == QLatin1String(H.Popup))
                            return &H;
                    return nullptr;
                }())
                if (Head->AutoSizeItem || Head->ColumnsItem) {
                    const QList<QAction*> Existing = Popup->actions();
                    // Whichever closing item comes first in the menu is the mark. With "Auto
                    // arrange" and "Columns" present, rows X and Y end up as X, Y, Auto arrange,
                    // Columns, because each row is inserted before the same mark.
                    for (QAction* A : Existing)
                        if ((Head->AutoSizeItem && A->objectName() == QLatin1String(Head->AutoSizeItem)) ||
                            (Head->ColumnsItem && A->objectName() == QLatin1String(Head->ColumnsItem))) {
                            Before = A;
                            break;
                        }
                }
        QAction* Added = nullptr;
        switch (Item.Kind) {
        case pkAction:
            // The action itself is shared, not copied, so its state shows wherever it is placed.
            // When no such action exists, Added stays null and the row is skipped.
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
            // The menu and its action both get the name: MenuByName needs it on the menu to place
            // later rows inside, SetNamedVisible needs it on the action to hide the entry.
            Added = Sub->menuAction();
            Added->setObjectName(QLatin1String(Item.Name));
            break;
        }
        case pkItem:
            // A page that builds its popup makes its own items; they take their place in the table's order.
            Added = Into->findChild<QAction*>(QLatin1String(Item.Name), Qt::FindDirectChildrenOnly);
            // Only direct children of this menu count, so an item of the same name in a submenu or
            // another popup is not taken for it.
            if (!Added) {
                Added = new QAction(Into);
                Added->setObjectName(QLatin1String(Item.Name));
            }
            break;
        }
        // QWidget::insertAction moves an action the menu already holds instead of adding it twice;
        // that is how items made by a page get into the table's order.
        if (Added)
            Into->insertAction(Before, Added);
    }
    // Tool buttons the rights show and hide.
    QWidget* Registration =
        FControls.RegistrationPanel->findChild<QWidget*>(QStringLiteral("StatusRegistrationPanel"));
    // The button's name is the test for a strip already filled. Without the strip itself neither
    // the rule nor the button is made.
    if (Registration && !FWindow.findChild<QWidget*>(QStringLiteral("NewClientButton"))) {
        InsertBeforeStretch(Registration, VerticalRule(QStringLiteral("NewClientSplitter"), Registration));
        InsertBeforeStretch(Registration, ActionButton(FControls.ANewAccount,
                                                       QStringLiteral("NewClientButton"), Registration));
    }
    QWidget* Trade = FControls.TradePanel->findChild<QWidget*>(QStringLiteral("StatusTradePanel"));
    if (Trade && !FWindow.findChild<QWidget*>(QStringLiteral("NewMarketOrderBtn"))) {
        // Cannot be null here: the first loop of this method made the action if it was missing,
        // and ActionButton relies on that.
        QAction* NewOrder = ActionByName(QStringLiteral("ANewMarketOrder"));
        InsertBeforeStretch(Trade, VerticalRule(QStringLiteral("ANewOrderBtnSeparator"), Trade));
        InsertBeforeStretch(Trade, ActionButton(NewOrder, QStringLiteral("NewMarketOrderBtn"), Trade));
    }
    // One test stands for the whole block: the two CSV buttons and the find box are made together
    // or not at all.
    if (!FWindow.findChild<QWidget*>(QStringLiteral("ImportFromCSVBtn"))) {
        QWidget* StatusBrokersPanel = FLinks.SubPageBars->StatusBrokersPanel;
        // Both start hidden and join the tool buttons of administrator page 4. ApplyRights shows
        // them for a super manager while the Tag of the symbols page's button is 1.
        for (const char* Name : {"ImportFromCSVBtn", "ExportToCSVBtn"}) {
            auto* B = new QPushButton(StatusBrokersPanel);
            B->setObjectName(QLatin1String(Name));
            B->setProperty("SuperManagerOnly", true);
            InsertBeforeStretch(StatusBrokersPanel, B);
            B->hide();
            FLinks.SubPageBars->AdministratorPages[4].ToolButtons << B;
        }
        // The edit sits in a named wrapper, so the whole box can be shown or hidden by the name
        // "FindSymbolPnl".
        auto* Find = new QWidget(StatusBrokersPanel);
        Find->setObjectName(QStringLiteral("FindSymbolPnl"));
        auto* L = new QHBoxLayout(Find);
        L->setContentsMargins(0, 0, 0, 0);
        L->addWidget(FLinks.SymbolsPage->CreateFindSmblEdit(Find));
        InsertBeforeStretch(StatusBrokersPanel, Find);
        Find->hide();
        FLinks.SubPageBars->AdministratorPages[4].ToolButtons << Find;
        if (QWidget* NewSymbol = FLinks.AdminReferencePages->NewSymbolBtn)
            NewSymbol->setProperty("SuperManagerOnly", true);
    }
}

// Enabled and Visible are separate, so an action can stay in view greyed out. With Recorded, the
// Enabled value passed in is also entered under the name in the status bar's state dictionary. An
// unknown name is ignored without a sign, so a misspelt one leaves its action as it was.
void TMainControls::SetActionRight(const QString& Name, bool Enabled, bool Visible, bool Recorded) {
    QAction* A = ActionByName(Name);
    if (!A)
        return;
    A->setEnabled(Enabled);
    A->setVisible(Visible);
    if (Recorded)
        FLinks.StatusBar->ComponentsStateDictionary.ChangeStateComponent(Name, Enabled);
}

// Reaches all objects of that name, as a tool button and menu items may share one. A QMenu is
// passed over because making it visible would pop it up on the screen; its entry in the parent
// menu is a QAction of the same name and is handled by the second branch.
void TMainControls::SetNamedVisible(const QString& Name, bool Visible) {
    for (QObject* O : FWindow.findChildren<QObject*>(Name)) {
        if (auto* W = qobject_cast<QWidget*>(O); W && !qobject_cast<QMenu*>(W))
            W->setVisible(Visible);
        else if (auto* A = qobject_cast<QAction*>(O))
            A->setVisible(Visible);
    }
}

// Brings the window in line with the rights in FSession.Access. States are set outright, on as
// well as off, so it can run again for a manager with more or fewer rights. The sub-page buttons,
// tabs and grids it touches must exist. Later steps read what earlier ones set, for example
// separators that follow an action's visibility, so the order within a block matters.
void TMainControls::ApplyRights() {
    const bool Super = FHooks.IsSuperManager();
    // Rights are numbered in one byte; a number above 255 would wrap round and test another right.
    auto Has = [this](int Right) { return FSession.Access.IsInRights(std::uint8_t(Right)); };
    // Accounts.
    SetActionRight(QStringLiteral("ANewAccount"), Has(201), Has(201), true);
    // The button's look follows ANewAccount through ActionButton; what is missing is the record
    // under the button's own name.
    if (QWidget* B = FWindow.findChild<QWidget*>(QStringLiteral("NewClientButton")))
        FLinks.StatusBar->ComponentsStateDictionary.ChangeStateComponent(B->objectName(), Has(201));
    SetNamedVisible(QStringLiteral("NewClientSplitter"), FControls.ANewAccount->isEnabled());
    SetNamedVisible(QStringLiteral("TradeMenuNewAccountSeparator"), FControls.ANewAccount->isVisible());
    SetNamedVisible(QStringLiteral("RegistrationMenuNewAccountSeparator"),
                    FControls.ANewAccount->isVisible());
    SetActionRight(QStringLiteral("AEditSymbol"), Has(212), Has(212), true);
    SetActionRight(QStringLiteral("AAddQuote"), Has(221), Has(221), true);
    // Right 204 decides visibility alone here; the enabled state is not touched. The tool button
    // made from the action follows by itself, the rule beside it has to be told.
    if (QAction* NewOrder = ActionByName(QStringLiteral("ANewMarketOrder"))) {
        NewOrder->setVisible(Has(204));
        SetNamedVisible(QStringLiteral("ANewOrderBtnSeparator"), NewOrder->isVisible());
    }
    // Symbols.
    FLinks.SubPageBars->SubPageButton(QStringLiteral("DataFeedsButtonPnl"))->setVisible(Super);
    // Both the sub-page and its button are used without a null check, so "AdminSymbolsButtonPnl"
    // must be registered before the rights are applied.
    TSubPage* AdminSymbols = FLinks.SubPageBars->FindSubPage(QStringLiteral("AdminSymbolsButtonPnl"));
    // Three conditions hold together: a super manager, the administrator tab (6) active, and the
    // symbols page really on screen.
    SetNamedVisible(QStringLiteral("NewSymbolBtn"),
                    Super && FHooks.ActiveTab() == 6 && AdminSymbols->Page->isVisible());
    SetActionRight(QStringLiteral("AChangeSymbol"), Has(213) || Super, Has(213) || Super, false);
    SetNamedVisible(QStringLiteral("ExportToCSVSymbolsBtn"), Super);
    // With another Tag the three controls keep the state they had. The find box needs no right,
    // unlike the two CSV buttons.
    if (AdminSymbols->Button->Tag == 1) {
        SetNamedVisible(QStringLiteral("ImportFromCSVBtn"), Super);
        SetNamedVisible(QStringLiteral("ExportToCSVBtn"), Super);
        SetNamedVisible(QStringLiteral("FindSymbolPnl"), true);
    }
    // Tabs: the administrator tab, and the risk management tab whole or with its positions page only.
    // Hiding the current tab moves the tab bar on by itself: the tab in view is decided here, once.
    const int Active = FHooks.ActiveTab();
    // The signals are blocked so that the tab bar's own jump to a neighbour does not open a page
    // while the rights are only half applied.
    auto SetTabVisible = [this](int Index, bool Visible) {
        const QSignalBlocker Block(FControls.BookmarksTabSet);
        FControls.BookmarksTabSet->setTabVisible(Index, Visible);
    };
    SetTabVisible(6, Has(212));
    // Active was read before the tab was hidden, so it still names the tab the manager stood on,
    // although the bar may have moved since. A manager on tab 6 without right 212 is taken to tab
    // 0.
    if (!Has(212) && Active == 6) {
        FHooks.SetActiveTab(0);
        FHooks.ViewTab(0, false);
    }
    // Exactly one of the two bars is on. The second line asks isVisibleTo, which tells whether the
    // bar would show if CoveragePnl did; isVisible would say no whenever another tab is in view,
    // and the wrong bar would come up.
    FLinks.SubPageBars->CoverageTabsPnl->setVisible(Has(206));
    FLinks.SubPageBars->AdminCoverageTabsPnl->setVisible(
        !FLinks.SubPageBars->CoverageTabsPnl->isVisibleTo(FControls.CoveragePnl));
    // Either right opens the tab. With 207 alone it comes with AdminCoverageTabsPnl, as
    // CoverageTabsPnl was hidden above. If the tab is in view it is shown again, since its bar may
    // just have changed.
    SetTabVisible(5, Has(206) || Has(207));
    if (Active == 5 && FControls.BookmarksTabSet->isTabVisible(5))
        FHooks.ViewTab(5, false);
    // Without right 202 the same action stays but carries another caption. InitLang makes the same
    // choice again, so the two places must agree.
    FControls.AEditClient->setText(MenuText(Has(202) ? cWNDNEdit : cCIFCaption));
    FControls.AInoutDeposit->setVisible(Has(203));
    // Stays visible for everybody and is only greyed without the right, while the popup items
    // below disappear.
    SetActionRight(QStringLiteral("AChangeClientGroup"), Has(202), true, true);
    for (const char* Item : {"ChangeGroupRegMenuItem", "ChangeGroupTradeMenuItem", "ChangeGroupHadgeMenuItem",
                             "OnlineMoveToGroupMI"})
        SetNamedVisible(QLatin1String(Item), Has(202));
    // Catches a tab lost in the steps above, such as tab 5 for a manager with neither 206 nor 207.
    // Tab 0 is the fallback and is therefore excluded from the test.
    if (!FControls.BookmarksTabSet->isTabVisible(Active) && Active != 0) {
        FHooks.SetActiveTab(0);
        FHooks.ViewTab(0, false);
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
    // Off for every manager, whatever the rights say.
    SetActionRight(QStringLiteral("ARecoverAssets"), false, false, false);
    // Needs two rights to be seen but is recorded by one: with 211 and without 204 the dictionary
    // gets "enabled" while the action is hidden.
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
    if (QListWidget* Lines = FLinks.AccountPages->CountLinesDropDownList) {
        // The row is taken off and added again, so repeated runs never leave two of them. It is
        // known by its text in the current language, which is why InitLang has to rewrite it at a
        // language change.
        if (Lines->count() > 0 && Lines->item(Lines->count() - 1)->text() == cAllLines) {
            if (FLinks.AccountPages->CountLinesLbl->text() == cAllLines)
                FLinks.AccountPages->CountLinesLbl->setText(Lines->item(0)->text());
            // takeItem hands the row over to the caller, so it must be deleted here.
            delete Lines->takeItem(Lines->count() - 1);
        }
        if (Super)
            Lines->addItem(cAllLines);
    }
    FLinks.SubPageBars->SubPageButton(QStringLiteral("PrototypeServersButtonPnl"))->setVisible(Super);
    // Kept for other code as well; below it greys the two broker items instead of hiding them.
    // They are searched with findChildren because ActionByName would give just one action per
    // name.
    IsAdminConnect = Has(212);
    SetNamedVisible(QStringLiteral("EditbrokerBrokersMenuItem"), true);
    for (const char* Item : {"EditbrokerBrokersMenuItem", "DeletebrokerBrokersMenuItem"})
        for (QAction* A : FWindow.findChildren<QAction*>(QLatin1String(Item)))
            A->setEnabled(IsAdminConnect);
    SetNamedVisible(QStringLiteral("RegistrationMenuChangeSeparator"),
                    FLinks.AccountPages->IsShowRegistrationMenuChangeSeparator());
    SetNamedVisible(QStringLiteral("TradeMenuChangeSeparator"),
                    FLinks.AccountPages->IsShowTradeMenuChangeSeparator());
    SetNamedVisible(QStringLiteral("MoveAccountsToGroupMenuItem"), Has(202));
    if (QAction* DeleteMany = ActionByName(QStringLiteral("ADeleteMultipleAccounts")))
        DeleteMany->setVisible(Has(214));
    // Hiding the menu items does not reach a window that was opened while the manager still had
    // the right, so it is closed.
    if (!Has(214))
        FSession.Dialogs().CloseWindow(WindowClass::TDeleteAccountMessageForm);
    // Takes the tick columns away or gives them back, and may refresh the grid in view.
    ApplyCheckBoxColumnRights();
    // The manager window offers only the rights the manager holds himself.
    if (NewBrokerForm && NewBrokerForm->isVisible())
        NewBrokerForm->CheckBrokerRight();
}

void TMainControls::ApplyRowButtonColumnRights() {
    // The Modify and Close buttons of a position row act only for a manager who may trade.
    const bool Trade = FSession.Access.IsInRights(204);
    // The two columns are recognised by the ID kept in their header cell, 73 or 74, and not by
    // position, so they are found wherever they stand in the grid.
    for (TStringGrid* Grid : {FLinks.PositionsPane->Grid(), FLinks.CoveragePage->CoveragePositionsGrd()}) {
        for (int C = 0; C < Grid->AllColCount(); ++C) {
            const int ID = Grid->Objects(C, 0).toInt();
            if (ID != 73 && ID != 74)
                continue;
            if (Trade)
                Grid->UnHideColumn(C);
            else
                Grid->HideColumn(C);
        }
        // Tag carries the number of hidden columns and must be set again after columns are hidden
        // or shown; ApplyCheckBoxColumnRights does the same.
        Grid->Tag = Grid->NumHiddenColumns();
    }
}

// Ticks serve deleting several accounts (right 214) and moving accounts to a group (right 202), so
// either right keeps the column. Without both the column is hidden and the ticks are dropped.
void TMainControls::ApplyCheckBoxColumnRights() {
    const bool Choose = FSession.Access.IsInRights(214) || FSession.Access.IsInRights(202);
    const std::pair<TStringGrid*, QHash<int, bool>*> Grids[] = {
        {FLinks.AccountPages->TradeGrid, &FLinks.AccountPages->StateCheckBoxTradeAccounts},
        {FLinks.AccountPages->RegistrationGrid, &FLinks.AccountPages->StateCheckBoxRegistrationAccounts},
        {FLinks.AccountPages->OnlineGrid, &FLinks.AccountPages->StateCheckBoxOnlineAccounts}};
    for (const auto& [Grid, Ticked] : Grids) {
        // A grid without columns has not been set up yet, and there is no column 0 to hide.
        if (Grid->AllColCount() == 0)
            continue;
        if (Choose) {
            Grid->UnHideColumn(0);
        } else {
            Grid->HideColumn(0);
            // Ticks nobody can see must not feed a group operation.
            const bool HadTicks = !Ticked->isEmpty();
            // A tick lives in two places, the map and the cell. Both are cleared, or a tick would
            // come back or stay drawn when the column is shown again.
            Ticked->clear();
            for (int R = 0; R < Grid->RowCount(); ++R)
                if (Grid->HasCheckBox(0, R))
                    Grid->SetCheckBoxState(0, R, false);
            // HadTicks was taken before the map was emptied. A refresh is worth its cost only when
            // a tick was really dropped and the grid is the one in view.
            if (HadTicks && FHooks.GetGridOnActiveTabIndex(FHooks.ActiveTab()) == Grid)
                FLinks.Refresh->RefreshGrid(FHooks.getGridTypeOnActiveTabIndex(FHooks.ActiveTab()));
        }
        Grid->Tag = Grid->NumHiddenColumns();
    }
}

// Writes the current language into the window and can run at each change of language. The tables
// go first, then the texts copied from other controls, and last the tab in view is shown again.
// Texts that depend on state, such as the edit caption and the "All" row, are worked out anew
// here.
void TMainControls::InitLang() {
    // The table holds pointers to the caption variables, read at this moment, so the same table
    // serves whichever language is loaded. A name may belong to several controls, and each of them
    // gets the text.
    for (const TControlCaption& Entry : ControlCaptionTable())
        for (QObject* Control : FWindow.findChildren<QObject*>(QLatin1String(Entry.Name)))
            SetControlText(Control, *Entry.Caption);
    for (const TGridHead& Head : GridHeadTable()) {
        // Either name is null for a popup that lacks the item, hence the two tests.
        if (Head.AutoSizeItem)
            for (QObject* Item : FWindow.findChildren<QObject*>(QLatin1String(Head.AutoSizeItem)))
                SetControlText(Item, CoAutoSize);
        if (Head.ColumnsItem)
            for (QObject* Item : FWindow.findChildren<QObject*>(QLatin1String(Head.ColumnsItem)))
                SetControlText(Item, cPPCColumns);
    }
    FLinks.StatusBar->SetStatusPanelText(0, QString());
    for (QComboBox* Combo :
         {FLinks.AccountPages->IsClientCmb, FLinks.AccountPages->TradeMoneyOutedCmb,
          FLinks.AccountPages->TradeProfitableCmb, FLinks.CoveragePage->CoverageCoveredCmb,
          FLinks.CoveragePage->CoverageMoneyOutedCmb, FLinks.CoveragePage->CoverageProfitableCmb,
          FLinks.AccountPages->OnlineOnlineCmb})
        if (Combo) {
            // Emptying the box drops the choice made in it; after the refill a box without
            // placeholder text stands on its first row, cAllGroup.
            Combo->clear();
            Combo->addItems({cAllGroup, CWCtYes, CWCtNO});
        }
    // The order is that of the tab indexes used elsewhere: 5 is risk management and 6 the
    // administrator tab that ApplyRights hides without right 212. A tab put in between shifts
    // both.
    const QString Tabs[] = {cTabRegistration, QStringLiteral("Online"), cAccounts,        cTabReports,
                            cQSSymbols,       cTabRiskManagement,       cTabAdministrator};
    for (int I = 0; I < 7; ++I)
        FControls.BookmarksTabSet->setTabText(I, Tabs[I]);
    // The language items carry each language's own name.
    FControls.ListLanguageMI->setTitle(QStringLiteral("Language"));
    // Built once, since these names are the same in whichever language the window runs. Letters
    // outside ASCII are written as escapes, so the source file's encoding cannot spoil them.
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
    // An item whose name is not in the table gets an empty text, so a new language needs its row
    // above.
    for (QAction* A : FControls.ListLanguageMI->actions())
        A->setText(Native.value(A->objectName()));
    for (const auto& [Name, Text] :
         {std::pair{"NoCoverageMI", "No coverage"}, {"MarketCoverageMI", "Market coverage"}})
        for (QObject* Item : FWindow.findChildren<QObject*>(QLatin1String(Name)))
            SetControlText(Item, QLatin1String(Text));
    // From here on some texts are copied from other controls, so these steps must stay behind the
    // loops that may set those controls.
    for (QObject* Item : FWindow.findChildren<QObject*>(QStringLiteral("NAccountInfo")))
        SetControlText(Item, FControls.AClientInfo->text());
    if (auto* Balance = FWindow.findChild<QLabel*>(QStringLiteral("CoverageBalanceLbl")))
        if (auto* Trade = FWindow.findChild<QLabel*>(QStringLiteral("TradeBalanceLabel")))
            Balance->setText(Trade->text());
    FLinks.SubPageBars->AdminCoveragePositionsButtonPnl->SetCaption(
        FLinks.SubPageBars->SubPageButton(QStringLiteral("CoveragePositionsButtonPnl"))->Caption());
    for (QPushButton* B : FLinks.Paging->PagedDownloadButtons())
        B->setToolTip(cBTNHintRequest);
    FLinks.AccountPages->UpdateSelectedAccountsLabel();
    FControls.UpdateBtn->setText(cMFRefreshPagination);
    FControls.UpdateBtn->setToolTip(cMFRefreshPagination);
    // The administrator part and its button may both be absent when the language is set.
    if (FLinks.AdminActions && FLinks.AdminActions->DataProcessingSettingsBtn)
        FLinks.AdminActions->DataProcessingSettingsBtn->setToolTip(cMFSettingsPagination);
    // A new language must not lose the choice made by ApplyRights, so the right is asked again.
    FControls.AEditClient->setText(MenuText(FSession.Access.IsInRights(202) ? cWNDNEdit : cCIFCaption));
    // Only a list of more than four rows is taken to end with the "All" row, which ApplyRights
    // adds for a super manager. If the plain rows ever become more than four, the last of them
    // would be renamed here.
    if (QListWidget* Lines = FLinks.AccountPages->CountLinesDropDownList; Lines && Lines->count() > 4) {
        // A label showing "All" follows the language too.
        if (FLinks.AccountPages->CountLinesLbl->text() == Lines->item(Lines->count() - 1)->text())
            FLinks.AccountPages->CountLinesLbl->setText(cAllLines);
        // Comes after the label was compared: if the row were rewritten first, a label still in
        // the old language would no longer match it and would keep the old word.
        Lines->item(Lines->count() - 1)->setText(cAllLines);
    }
    // The account tabs' boxes show the grey placeholder in the box itself.
    for (const char* Name : {"SearchInRegistrationEdt", "SearchInOnlineEdt", "SearchInTradeEdt",
                             "SearchInReportEdt", "SearchInRiskDeskAccountsEdit"})
        if (auto* Edit = FWindow.findChild<QLineEdit*>(QLatin1String(Name)))
            FLinks.AccountPages->ShowSearchPlaceholder(Edit);
    FLinks.SymbolsPage->InitLang();
    // Two of these boxes were also in the loop above, so the placeholder text set here is the one
    // that lasts for them.
    for (const char* Name :
         {"RestoreAccountsSearchEdit", "SearchInRiskDeskAccountsEdit", "SearchInReportEdt"})
        if (auto* Edit = FWindow.findChild<QLineEdit*>(QLatin1String(Name)))
            Edit->setPlaceholderText(cEnterTheKeyword);
    // PlaceTitle follows the new text, so the title is placed with the caption it will show.
    if (FLinks.PositionsPane) {
        FLinks.PositionsPane->JvImgBtnHideTerminal->setText(QStringLiteral("\u25BE  ") + cLBlPositions);
        FLinks.PositionsPane->PlaceTitle();
    }
    // The cast is not checked at run time: AdvPnlUnhide must really be a QPushButton, and changing
    // its type would break this line without a compiler error.
    static_cast<QPushButton*>(FControls.AdvPnlUnhide)->setText(QStringLiteral("\u25B4  ") + cLBlPositions);
    if (FLinks.CoveragePage)
        FLinks.CoveragePage->ShowHedgeAssetsTitle();
    // Counters follow the language too.
    FHooks.ViewTab(FHooks.ActiveTab(), false);
}

// Reads FSession.UseOptions, which must already have its new value. The option window is closed
// first when options are off, then both option actions and the risk desk page follow the flag.
void TMainControls::SetOptionsVisible() {
    if (!FSession.UseOptions)
        HideOptions();
    FControls.BuyOptionAct->setVisible(FSession.UseOptions);
    FControls.CloseOptionAct->setVisible(FSession.UseOptions);
    FLinks.RiskDeskPage->UseNewOptions();
}

// The pointer is null while no such window exists, and then there is nothing to close.
void TMainControls::HideOptions() {
    if (BuyOptionFrm)
        BuyOptionFrm->close();
}

// FSession.UseOnlyOptions must already hold the new value; the argument is the one before it. The
// columns menu, the page buttons and the order action are set on every call, the type list and the
// data only after a real change.
void TMainControls::SetOnlyOptionsVisible(bool OldUseOnlyOptions) {
    if (QMenu* Columns = MenuByName(QStringLiteral("ColumnsSymbolsMenuItem")))
        BuildColumnsMenu(FLinks.SymbolsPage->SymbolsGrid(), Columns, sSymbols);
    const bool Ordinary = !FSession.UseOnlyOptions;
    // The coverage pages of ordinary positions (accounts, symbols, hedge positions).
    for (int I = 0; I < 3; ++I)
        FLinks.SubPageBars->CoveragePages[I].Button->setVisible(Ordinary);
    if (QAction* NewOrder = ActionByName(QStringLiteral("ANewMarketOrder"))) {
        NewOrder->setVisible(Ordinary);
        for (QAction* Separator : FWindow.findChildren<QAction*>(QStringLiteral("ANewOrderBtnSeparator")))
            Separator->setVisible(NewOrder->isVisible());
    }
    // Both profit filters go back to the same pair whenever options are in use, even if the
    // options-only switch did not change.
    if (FSession.UseOptions) {
        FLinks.Filters.Profit = {true, false};
        FLinks.Filters.ProfitPositions = {true, false};
    }
    // The type list depends on the switch, so it is refilled before the refresh. With equal values
    // nothing is reloaded and the user's choice of type stays.
    if (OldUseOnlyOptions != FSession.UseOnlyOptions) {
        if (QComboBox* Types = FLinks.CoveragePage->CoveragePositionsTypeCmbx)
            FillOrderTypeFilterCombo(Types, *FSession.Data);
        FLinks.Refresh->RefreshOnMessage(32);
    }
}

// Gives the control back in one of two ways: a widget as the result, or an action through Action
// with a null result. Action must not be null; it is cleared first, so a control that is not
// handled yields null both ways and callers simply do nothing.
QWidget* TMainControls::MainControlWidget(TMainControl Control, QAction** Action) {
    *Action = nullptr;
    switch (Control) {
    case mcAClientInfo:
        *Action = FControls.AClientInfo;
        return nullptr;
    case mcAEditSymbol:
        *Action = FControls.AEditSymbol;
        return nullptr;
    case mcAChangeSymbol:
        *Action = FControls.AChangeSymbol;
        return nullptr;
    case mcIPAccessGrid:
        return FLinks.ServerPages->IPAccessGrid();
    case mcDataFeedsGrid:
        return FLinks.ServerPages->DataFeedsGrid();
    case mcPrototypeServersGrid:
        return FLinks.ServerPages->PrototypeServersGrid();
    case mcReportTradeDownloadButton:
        return FLinks.ReportsPage->ReportTradeDownloadButton;
    case mcReportAccountDownloadButton:
        return FLinks.ReportsPage->ReportAccountDownloadButton;
    case mcReportGroupDownloadButton:
        return FLinks.ReportsPage->ReportGroupDownloadButton;
    case mcRiskDeskDealsDownloadBtn:
        return FLinks.RiskDeskPage->RiskDeskDealsDownloadBtn;
    case mcRiskDeskAccountsDownloadButton:
        return FLinks.RiskDeskPage->RiskDeskAccountsDownloadButton;
    case mcRiskDeskSymbolsDownloadButton:
        return FLinks.RiskDeskPage->RiskDeskSymbolsDownloadButton;
    // These have no member to point at and are looked up by name. A control added to this group of
    // labels needs its row in the table below too.
    case mcADeleteSymbol:
    case mcAModifySymbolGroup:
    case mcModifyOptionSettingsAct:
    case mcDeleteSymbolGroupMI:
    case mcDeleteOptionSettingsMI:
    case mcDeletebrokerBrokersMenuItem:
    case mcDeleteHolidayMI:
    case mcModifyHolidayAct:
    case mcNewHolidayAct: {
        // Actions and popup items of the administrator pages, by their names.
        static const QHash<int, QString> Names = {
            {mcADeleteSymbol, QStringLiteral("ADeleteSymbol")},
            {mcAModifySymbolGroup, QStringLiteral("AModifySymbolGroup")},
            {mcModifyOptionSettingsAct, QStringLiteral("ModifyOptionSettingsAct")},
            {mcDeleteSymbolGroupMI, QStringLiteral("DeleteSymbolGroupMI")},
            {mcDeleteOptionSettingsMI, QStringLiteral("DeleteOptionSettingsMI")},
            {mcDeletebrokerBrokersMenuItem, QStringLiteral("DeletebrokerBrokersMenuItem")},
            {mcDeleteHolidayMI, QStringLiteral("DeleteHolidayMI")},
            {mcModifyHolidayAct, QStringLiteral("ModifyHolidayAct")},
            {mcNewHolidayAct, QStringLiteral("NewHolidayAct")}};
        *Action = ActionByName(Names.value(int(Control)));
        return nullptr;
    }
    default:
        // Controls of the pages of later issues.
        return nullptr;
    }
}

// Disabling goes through at any time; only enabling can be refused. A list's own verdict must
// therefore end the waiting state before it calls this, or the list stays disabled.
void TMainControls::SetControlEnabled(TMainControl Control, bool Enabled) {
    // A server list waiting for its own change is given back by that change's verdict alone: another
    // request's verdict (an earlier change's late one) or a list pushed meanwhile would let a second
    // change go while the first is outstanding.
    if (Enabled && FLinks.ServerPages && FLinks.ServerPages->IsListWaiting(Control))
        return;
    QAction* A = nullptr;
    if (QWidget* W = MainControlWidget(Control, &A))
        W->setEnabled(Enabled);
    if (A)
        A->setEnabled(Enabled);
}

// Records widgets only: for a control that is an action nothing is written. isEnabled also counts
// the parents, so a widget inside a disabled panel is recorded as disabled.
void TMainControls::ChangeStateComponent(TMainControl Control) {
    QAction* A = nullptr;
    if (QWidget* W = MainControlWidget(Control, &A))
        FLinks.StatusBar->ComponentsStateDictionary.ChangeStateComponent(W->objectName(), W->isEnabled());
}
