// The account tabs (registration, online, trade) before an action: the keyword search boxes and
// their search-fields popup, the rows-per-page box, the grids' sort, colour and selection hooks,
// the mouse and keys of the grids, the popups, and the check boxes that choose accounts for a
// group operation.

#include "main/pages/AccountPages.h"

#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/PlatformHooks.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

// Colours of the rows-per-page box (0x00BBGGRR).
constexpr unsigned cCountLinesBorder = 0x0094ABB1, cCountLinesHot = 0x00EBA747, cCountLinesOpen = 0x00AD721F;
// Brush of a selected online-status cell.
constexpr unsigned cOnlineStatusSelected = 0x00BAEFFE;
// Counted after trimming: SearchChange enables the search button from this length on, and
// SearchBtnClick checks it again. So "a" or " a " starts no search, while "ab" does.
constexpr int cMinSearchLength = 2;
// Both the number the box shows at first and the page size used when a choice depends on a record
// count that is zero or unknown.
constexpr int cDefaultRowsOnPage = 50;

QPushButton* SearchToolButton(const QString& Name, const QString& Text, QWidget* Parent) {
    auto* B = new QPushButton(Text, Parent);
    B->setObjectName(Name);
    B->setCursor(Qt::PointingHandCursor);
    return B;
}

// The text colour is also the state of a search box: IsSearchPlaceholderShown reads it back from
// the palette. Setting the placeholder grey therefore turns the text into a placeholder for every
// handler here, and black turns it into ordinary input.
void SetEditTextColor(QLineEdit* Edit, const QColor& Color) {
    QPalette Pal = Edit->palette();
    Pal.setColor(QPalette::Text, Color);
    Edit->setPalette(Pal);
}

QMenu* NamedMenu(QWidget* Parent, const QString& Name) {
    auto* M = new QMenu(Parent);
    M->setObjectName(Name);
    return M;
}

// An item of a popup, not yet in it: the popup table puts it in its place.
QAction* NamedItem(QMenu* Popup, const char* Name) {
    // The popup is only the parent, which settles ownership. Without an addAction the item stays
    // out of the menu until it is inserted.
    auto* A = new QAction(Popup);
    A->setObjectName(QLatin1String(Name));
    return A;
}

} // namespace

// --- creation ---

void TAccountPages::CreateAccountTabControls(QWidget* PaginatorPnl, QLabel* AccountsCountLbl) {
    // Built before the grids are hooked at the end: eventFilter reads DropDownPanel on each mouse
    // release it gets from a widget, so the panel has to exist by then.
    CreateRowsPerPageBox(PaginatorPnl, AccountsCountLbl);

    // The actions the popups and keys run; the rights decide their state later. They and the
    // popups belong to the window, where the menu tables and the rights find them by name.
    QWidget* Window = FContext.Window();
    auto NewAction = [Window](const QString& Name) {
        auto* A = new QAction(Window);
        A->setObjectName(Name);
        return A;
    };
    ADeleteAccount = NewAction(QStringLiteral("ADeleteAccount"));
    ADeleteMultipleAccounts = NewAction(QStringLiteral("ADeleteMultipleAccounts"));
    AChangeClientGroup = NewAction(QStringLiteral("AChangeClientGroup"));
    connect(ADeleteAccount, &QAction::triggered, this, [this] { ADeleteAccountExecute(); });
    connect(ADeleteMultipleAccounts, &QAction::triggered, this, [this] { ADeleteMultipleAccountsExecute(); });
    connect(AChangeClientGroup, &QAction::triggered, this, [this] { AChangeClientGroupExecute(); });

    // The popups: their items are added by the grid heads and the rights; they act by item name.
    const std::pair<QMenu**, const char*> Popups[] = {
        {&RegistrationPopup, "RegistrationPopup"},
        {&OnlinePopup, "OnlinePopup"},
        {&TradePopup, "TradePopup"},
        {&AccountsGroupOperationsPopup, "AccountsGroupOperationsPopup"}};
    // Field points at the member itself, so the assignment in the loop fills RegistrationPopup and
    // the others. The items created after the loop use these members as parents.
    for (const auto& [Field, Name] : Popups) {
        QMenu* Popup = *Field = NamedMenu(Window, QLatin1String(Name));
        // Each opening rebuilds the change-group submenus for the selected account.
        connect(Popup, &QMenu::aboutToShow, this, [this] { AChangeClientGroup->trigger(); });
        // The handler reads the two item members at the time of the click, so it may be connected
        // before they are created below. Other items of these popups pass through without effect
        // here.
        connect(Popup, &QMenu::triggered, this, [this](QAction* Item) {
            if (Item == DeleteAccountRegistrationMI || Item == DeleteAccountTradeMI)
                ADeleteAccount->trigger();
        });
    }
    DeleteAccountRegistrationMI = NamedItem(RegistrationPopup, "DeleteAccountRegistrationMI");
    DeleteAccountTradeMI = NamedItem(TradePopup, "DeleteAccountTradeMI");
    SearchFilterFieldsPopup = NamedMenu(Window, QStringLiteral("SearchFilterFieldsPopup"));
    SearchFilterAccountNumberMI = NamedItem(SearchFilterFieldsPopup, "SearchFilterAccountNumberMI");
    SearchFilterFullNameMI = NamedItem(SearchFilterFieldsPopup, "SearchFilterFullNameMI");
    SearchFilterAddressMI = NamedItem(SearchFilterFieldsPopup, "SearchFilterAddressMI");
    SearchFilterCommentMI = NamedItem(SearchFilterFieldsPopup, "SearchFilterCommentMI");
    SearchFilterEmailMI = NamedItem(SearchFilterFieldsPopup, "SearchFilterEmailMI");
    SearchFilterSelectAllMI = NamedItem(SearchFilterFieldsPopup, "SearchFilterSelectAllMI");
    SearchFilterSelectNoneMI = NamedItem(SearchFilterFieldsPopup, "SearchFilterSelectNoneMI");
    SearchFilterExactMatchMI = NamedItem(SearchFilterFieldsPopup, "SearchFilterExactMatchMI");
    // The marks are copied from FilterSearchFields at each opening, so the menu agrees with the
    // flags even after select all or select none changed them. Setting a mark from code emits no
    // triggered signal, so SearchFilterFieldsClick is not run by this.
    connect(SearchFilterFieldsPopup, &QMenu::aboutToShow, this, [this] {
        const TFilterSearchFields& F = FilterSearchFields;
        const std::pair<QAction*, bool> Marks[] = {{SearchFilterAccountNumberMI, F.IsOnAccountNumber},
                                                   {SearchFilterFullNameMI, F.IsOnFullName},
                                                   {SearchFilterAddressMI, F.IsOnAddress},
                                                   {SearchFilterCommentMI, F.IsOnComment},
                                                   {SearchFilterEmailMI, F.IsOnEmail},
                                                   {SearchFilterExactMatchMI, F.IsExactMatch}};
        for (const auto& [Item, Checked] : Marks) {
            Item->setCheckable(true);
            Item->setChecked(Checked);
        }
    });
    connect(SearchFilterFieldsPopup, &QMenu::triggered, this,
            [this](QAction* Item) { SearchFilterFieldsClick(Item); });

    // Under server paging a tab's page comes when its download button asks for it.
    for (QPushButton* Download : {RegistrationDowloadBtn, OnlineDowloadBtn, TradeDowloadBtn})
        connect(Download, &QPushButton::clicked, this, [this] { DowloadBtnClick(); });
    // The grid type given here decides which sort, colour and double-click hooks a grid gets, so
    // each grid must be paired with its own type.
    HookAccountGrid(RegistrationGrid, sRegistration);
    HookAccountGrid(OnlineGrid, sOnline);
    HookAccountGrid(TradeGrid, sTrade);
}

// Tab must be 0 to 2, the places of FSearches used by the rest of the class. Key is kept as a
// pointer and written on each search, so the string must outlive the search box. Tools must
// already have a QHBoxLayout: the cast below does not check it.
void TAccountPages::CreateSearchControls(int Tab, const QString& Name, QString* Key, TGridType GridType,
                                         QWidget* Tools) {
    TAccountSearch& S = FSearches[Tab];
    // Tab, grid type and key are stored before any signal is connected, because SearchChange uses
    // them as soon as the text changes, which already happens at the end of this method.
    S.Tab = Tab;
    S.GridType = GridType;
    S.Key = Key;
    auto* L = static_cast<QHBoxLayout*>(Tools->layout());
    S.SearchBtn =
        SearchToolButton(QStringLiteral("SearchIn") + Name + QStringLiteral("Btn"), cEFSearch, Tools);
    // Two small picture buttons: their glyphs are no captions.
    auto Glyph = [Tools](const QString& ObjectName, const QString& Text) {
        auto* B = new QToolButton(Tools);
        B->setObjectName(ObjectName);
        B->setText(Text);
        B->setCursor(Qt::PointingHandCursor);
        B->setFixedSize(28, 26);
        return B;
    };
    S.ClearBtn =
        Glyph(QStringLiteral("ClearSearch") + Name + QStringLiteral("Btn"), QStringLiteral("\u2715"));
    S.FieldsBtn = Glyph(Name + QStringLiteral("SearchFilterFields"), QStringLiteral("\u2630"));
    S.ClearBtn->setToolTip(cUAFClear);
    L->setSpacing(8);
    // Edit and its buttons as one group.
    auto* Group = new QWidget(Tools);
    Group->setObjectName(QStringLiteral("SearchGroup") + Name);
    auto* G = new QHBoxLayout(Group);
    G->setContentsMargins(0, 0, 0, 0);
    G->setSpacing(2);
    L->addWidget(Group);
    S.Edit = new QLineEdit(Group);
    S.Edit->setObjectName(QStringLiteral("SearchIn") + Name + QStringLiteral("Edt"));
    // The buttons were created as children of the tool strip. They move into the group here, in
    // the order in which they appear beside the edit.
    for (QWidget* W : {static_cast<QWidget*>(S.Edit), static_cast<QWidget*>(S.SearchBtn),
                       static_cast<QWidget*>(S.ClearBtn), static_cast<QWidget*>(S.FieldsBtn)}) {
        W->setParent(Group);
        G->addWidget(W);
    }
    // Narrower than a free edit: the tool strip holds the filters as well.
    S.Edit->setFixedWidth(180);
    S.SearchBtn->setEnabled(false);
    S.ClearBtn->hide();
    // Focus, mouse presses, Enter and Backspace of the edit are handled in eventFilter, which
    // recognises the box by comparing the watched object with S.Edit.
    S.Edit->installEventFilter(this);
    connect(S.Edit, &QLineEdit::textChanged, this, [this, Tab] { SearchChange(Tab); });
    connect(S.SearchBtn, &QPushButton::clicked, this, [this, Tab] { SearchBtnClick(Tab); });
    connect(S.ClearBtn, &QToolButton::clicked, this, [this, Tab] { ClearSearchBtnClick(Tab); });
    // No tab is passed: the one fields popup is shared by the tabs and opens under the button of
    // the active one.
    connect(S.FieldsBtn, &QToolButton::clicked, this, [this] { ShowSearchFieldsMenu(); });
    // Must stay last: setting the placeholder text emits textChanged, so SearchChange runs at once
    // and uses the key and both buttons.
    ShowSearchPlaceholder(S.Edit);
}

void TAccountPages::CreateRowsPerPageBox(QWidget* PaginatorPnl, QLabel* AccountsCountLbl) {
    // An existing layout is reused. It has to be a QHBoxLayout, since for another kind the cast
    // gives null and the next line would dereference it.
    auto* L = PaginatorPnl->layout() ? qobject_cast<QHBoxLayout*>(PaginatorPnl->layout())
                                     : new QHBoxLayout(PaginatorPnl);
    L->setContentsMargins(8, 2, 8, 2);
    L->setSpacing(6);
    auto* Show = new QLabel(PaginatorPnl);
    Show->setObjectName(QStringLiteral("CountRowsLbl"));
    auto* Box = new QFrame(PaginatorPnl);
    // The drop-down box is a plain frame holding a label and a button. Its hover, open state and
    // border are driven by eventFilter and SetCountLinesBorder, not by a combo box widget.
    CountLinesCbb = Box;
    Box->setObjectName(QStringLiteral("CountLinesCbb"));
    Box->setFixedSize(64, 24);
    Box->setCursor(Qt::PointingHandCursor);
    auto* B = new QHBoxLayout(Box);
    B->setContentsMargins(6, 1, 1, 1);
    B->setSpacing(0);
    CountLinesLbl = new QLabel(QString::number(cDefaultRowsOnPage), Box);
    CountLinesLbl->setObjectName(QStringLiteral("CountLinesLbl"));
    // Clicks on the label are the box's.
    CountLinesLbl->setAttribute(Qt::WA_TransparentForMouseEvents);
    CountLinesDropDownBtn = new QToolButton(Box);
    CountLinesDropDownBtn->setObjectName(QStringLiteral("CountLinesDropDownBtn"));
    CountLinesDropDownBtn->setText(QStringLiteral("\u25BE"));
    CountLinesDropDownBtn->setAutoRaise(true);
    CountLinesDropDownBtn->setFixedSize(20, 20);
    B->addWidget(CountLinesLbl, 1);
    B->addWidget(CountLinesDropDownBtn);
    Box->installEventFilter(this);
    connect(CountLinesDropDownBtn, &QToolButton::clicked, this, [this] { CountLinesDropDownBtnClick(); });
    SetCountLinesBorder(cCountLinesBorder);

    // Over the window's other controls: a child of the window itself.
    DropDownPanel = new QFrame(FContext.Window());
    DropDownPanel->setObjectName(QStringLiteral("DropDownPanel"));
    DropDownPanel->setFrameShape(QFrame::Box);
    DropDownPanel->setStyleSheet(
        QStringLiteral("QFrame#DropDownPanel{border:1px solid #1F72AD;background:white;}"));
    auto* P = new QVBoxLayout(DropDownPanel);
    P->setContentsMargins(1, 1, 1, 1);
    CountLinesDropDownList = new QListWidget(DropDownPanel);
    CountLinesDropDownList->setObjectName(QStringLiteral("CountLinesDropDownList"));
    CountLinesDropDownList->setFrameShape(QFrame::NoFrame);
    CountLinesDropDownList->setStyleSheet(
        QStringLiteral("QListWidget::item{padding:2px 6px;}"
                       "QListWidget::item:selected{background:#E4EEF9;color:black;}"));
    // The order matters: CountLinesDropDownListMouseUp takes the page size from the text for
    // indexes 0 to 3 and treats a later index differently.
    CountLinesDropDownList->addItems(
        {QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("250"), QStringLiteral("500")});
    // Without tracking, mouse moves arrive only while a button is held, and the highlight would
    // not follow the pointer.
    CountLinesDropDownList->setMouseTracking(true);
    // Two filters are needed: mouse events arrive at the viewport, key presses at the list itself.
    CountLinesDropDownList->viewport()->installEventFilter(this);
    CountLinesDropDownList->installEventFilter(this);
    P->addWidget(CountLinesDropDownList);
    DropDownPanel->hide();

    // Two sides of equal width around the page bar (CreatePaging puts it between them), so the
    // bar stays centred whether or not the count of ticked accounts shows at the left; the choice
    // of rows sits at the right end.
    auto Side = [PaginatorPnl](const char* Name) {
        auto* W = new QWidget(PaginatorPnl);
        W->setObjectName(QLatin1String(Name));
        W->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* SideLayout = new QHBoxLayout(W);
        SideLayout->setContentsMargins(0, 0, 0, 0);
        SideLayout->setSpacing(6);
        return std::pair{W, SideLayout};
    };
    auto [Left, LeftLayout] = Side("PaginatorLeftPnl");
    auto [Right, RightLayout] = Side("PaginatorRightPnl");
    LeftLayout->addWidget(AccountsCountLbl);
    SelectLbl = new QLabel(Left);
    SelectLbl->setObjectName(QStringLiteral("SelectLbl"));
    SelectLbl->setStyleSheet(QStringLiteral("color:#2F6DB5;font-weight:bold;"));
    // Hidden until an account is ticked; UpdateSelectedAccountsLabel shows it and fills in the
    // number.
    SelectLbl->hide();
    LeftLayout->addWidget(SelectLbl);
    LeftLayout->addStretch(1);
    Show->setParent(Right);
    Box->setParent(Right);
    RightLayout->addStretch(1);
    RightLayout->addWidget(Show);
    RightLayout->addWidget(Box);
    L->addWidget(Left, 1);
    L->addWidget(Right, 1);
}

// The hooks keep the grid's pointer and this object, so both must live as long as the grid can
// call them.
void TAccountPages::HookAccountGrid(TStringGrid* Grid, TGridType GridType) {
    Grid->OnRowChanging = [this, Grid](int, int NewRow) { AccountGridRowChanging(Grid, NewRow); };
    Grid->OnRightClickCell = [this, Grid](int ARow, int ACol) {
        AccountGridRightClickCell(Grid, ARow, ACol);
    };
    // The order of the two calls matters. GridCheckBoxChange first updates the set of ticked
    // accounts; GridCheckBoxClick then colours the row and works out the header box from that set.
    // Swapped, the header would lag one click behind.
    Grid->OnCheckBoxClick = [this, Grid](int ACol, int ARow, bool State) {
        GridCheckBoxChange(Grid, ACol, ARow, State);
        GridCheckBoxClick(Grid, ACol, ARow, State);
    };
    // The header cell of a column carries the column's ID as its object. The style is looked up by
    // that ID and not by the position, so it stays right when columns are placed differently.
    Grid->OnGetFormat = [](TStringGrid* G, int ACol, TSortStyle& Style) {
        Style = SortStyleByColumnID(G->Objects(ACol, 0).toInt());
    };
    if (GridType != sTrade) {
        // Date columns by their date-times; the IP columns of the online grid by their numbers.
        Grid->OnSortKeys = [](TStringGrid* G, int ACol, std::vector<TGridSortKey>& Keys) {
            // In these grids the custom style marks the columns compared by IPSortKey. The other
            // columns that ask for sort keys are read as date-times.
            if (SortStyleByColumnID(G->Objects(ACol, 0).toInt()) == ssCustom)
                ReadSortKeys(G, ACol, Keys, [](const QString& Text) { return TGridSortKey::OfText(IPSortKey(Text)); });
            else
                ReadDateTimeSortKeys(G, ACol, Keys);
        };
        Grid->OnDblClickCell = [this, Grid, GridType](int, int) {
            // A double click on an online account opens nothing.
            if (GridType == sRegistration)
                AccountGridDblClick(Grid);
        };
    } else {
        Grid->OnDblClickCell = [this, Grid](int, int) { AccountGridDblClick(Grid); };
    }
    if (GridType == sOnline) {
        // Only data rows count, and the column is recognised by its header caption. A change of
        // that caption has to be made through the same constant, or the cell loses its colour.
        Grid->OnGetCellColor = [](TStringGrid* G, int ACol, int ARow, bool Selected, QColor& Brush, QFont&) {
            if (Selected && ARow > 0 && G->Cells(ACol, 0) == cWCTTraderOnlineStatus)
                Brush = ColorFromTColor(cOnlineStatusSelected);
        };
    }
    // The profit's font comes with the row (the trade row writer colours it by its sign); here
    // only the brush of a selected cell.
    if (GridType == sTrade)
        Grid->OnGetCellColor = [](TStringGrid*, int, int, bool Selected, QColor& Brush, QFont&) {
            if (Selected)
                Brush = ColorFromTColor(cSelectedCellColor);
        };
    // Key presses arrive at the grid itself, while presses and releases over the cells arrive at
    // its viewport, so both are watched.
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    Grid->horizontalHeader()->installEventFilter(this);
}

// --- events ---

bool TAccountPages::eventFilter(QObject* Watched, QEvent* Event) {
    // Returning true swallows an event, false lets the watched widget handle it. The checks run
    // from the open rows-per-page list through the search boxes and grids to the box, and a search
    // box leaves early because it cannot be one of the others.
    const QEvent::Type Type = Event->type();
    // While the rows-per-page list is open (this filter then sees every event of the program), a
    // click anywhere but on the list or its box closes it; the box opens and closes it itself.
    if (Type == QEvent::MouseButtonRelease && Watched->isWidgetType() && DropDownPanel->isVisible()) {
        // The widget test above makes this cast valid: while the filter sits on the application,
        // objects that are no widgets pass through here too.
        const auto* Under = static_cast<QWidget*>(Watched);
        // Children count as well, so a release on the arrow button inside the box or on the list
        // inside the panel does not close the list here. A release elsewhere closes it and still
        // goes on to the widget that was clicked.
        auto Inside = [Under](const QWidget* W) { return W == Under || W->isAncestorOf(Under); };
        if (!Inside(CountLinesCbb) && !Inside(DropDownPanel))
            CloseCountLinesDropDown();
    }
    // Search boxes.
    for (TAccountSearch& S : FSearches) {
        if (Watched != S.Edit)
            continue;
        if (Type == QEvent::FocusIn || Type == QEvent::MouseButtonPress)
            ClearSearchPlaceholder(S.Edit);
        else if (Type == QEvent::FocusOut)
            ShowSearchPlaceholder(S.Edit);
        else if (Type == QEvent::KeyPress) {
            // The key is seen before the edit handles it, so the text checked below is still the
            // text from before the key press.
            const int Key = static_cast<QKeyEvent*>(Event)->key();
            if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
                // Enter is swallowed even when the keyword is too short and nothing is searched.
                if (S.SearchBtn->isEnabled())
                    SearchBtnClick(S.Tab);
                return true;
            }
            // The search ends before the last character goes.
            if (Key == Qt::Key_Backspace && !IsSearchPlaceholderShown(S.Edit) && S.Edit->text().size() == 1) {
                // Shortening a keyword keeps the applied key: after a search for "ab", one
                // Backspace leaves "a" in the box and "ab" in force. The next Backspace comes
                // here, empties the box and drops the key in one step. The event is swallowed
                // because no character is left to delete.
                ClearSearchBtnClick(S.Tab);
                return true;
            }
            if (IsSearchPlaceholderShown(S.Edit) && S.Edit->text() != cEnterTheKeyword)
                SetEditTextColor(S.Edit, Qt::black);
        }
        return false;
    }
    // The account grids: Delete, and whether the last press hit the header row.
    for (TStringGrid* Grid : {RegistrationGrid, OnlineGrid, TradeGrid}) {
        if (Watched == Grid && Type == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
            // The key is swallowed in each of the three grids, also when no account is current and
            // nothing is deleted.
            DeleteSelectedAccounts();
            return true;
        }
        // The first click of a grid without a current cell changes no row: it still selects.
        if (Type == QEvent::MouseButtonRelease && Watched == Grid->viewport() &&
            Grid->currentIndex().isValid() && RowAccountID(Grid, Grid->Row()) != FContext.CurrentTraderID())
            AccountGridRowChanging(Grid, Grid->Row());
        // The flag is read by AccountGridDblClick, which the online grid does not use, so presses
        // there leave it alone.
        if (Type == QEvent::MouseButtonPress && Grid != OnlineGrid) {
            if (Watched == Grid->horizontalHeader())
                HeaderRowMouseDown = true;
            else if (Watched == Grid->viewport())
                HeaderRowMouseDown = false;
        }
    }
    // The rows-per-page box and its list.
    if (Watched == CountLinesCbb) {
        // IsNotFocusedCountLinesCbb is false while the list is open. The hover colours are then
        // skipped, so the open border stays until the list closes.
        if (Type == QEvent::Enter && IsNotFocusedCountLinesCbb)
            SetCountLinesBorder(cCountLinesHot);
        else if (Type == QEvent::Leave && IsNotFocusedCountLinesCbb)
            SetCountLinesBorder(cCountLinesBorder);
        else if (Type == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
            CountLinesDropDownBtnClick();
            return true;
        }
    } else if (CountLinesDropDownList && Watched == CountLinesDropDownList->viewport()) {
        if (Type == QEvent::MouseMove) {
            const QPoint Pos = static_cast<QMouseEvent*>(Event)->position().toPoint();
            // Over empty space there is no item, and the last highlighted one stays current.
            if (QListWidgetItem* Item = CountLinesDropDownList->itemAt(Pos))
                CountLinesDropDownList->setCurrentItem(Item);
        } else if (Type == QEvent::MouseButtonRelease) {
            const QPoint Pos = static_cast<QMouseEvent*>(Event)->position().toPoint();
            QListWidgetItem* Item = CountLinesDropDownList->itemAt(Pos);
            // A release below the last item passes -1, which closes the list without changing the
            // page size.
            CountLinesDropDownListMouseUp(Item ? CountLinesDropDownList->row(Item) : -1);
            return true;
        }
    } else if (Watched == CountLinesDropDownList && Type == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Escape) {
            CloseCountLinesDropDown();
            return true;
        }
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // Opening the list resets the current row to -1, so Enter straight after opening only
            // closes it. A row must first be reached with the mouse or the arrow keys.
            CountLinesDropDownListMouseUp(CountLinesDropDownList->currentRow());
            return true;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

// --- search boxes ---

bool TAccountPages::IsSearchPlaceholderShown(const QLineEdit* Edit) {
    // There is no separate flag: the text colour alone tells a placeholder from input. The mask
    // removes the alpha byte, so opaque black, 0xFF000000, compares as 0. A null edit counts as
    // showing no placeholder.
    return Edit && (Edit->palette().color(QPalette::Text).rgb() & 0xFFFFFF) == cPlaceholderColor;
}

// A real keyword is left alone. Blank text is replaced, and an edit that already shows the
// placeholder simply gets it again.
void TAccountPages::ShowSearchPlaceholder(QLineEdit* Edit) {
    if (!Edit || !(IsSearchPlaceholderShown(Edit) || Edit->text().trimmed().isEmpty()))
        return;
    // Grey first: the change handler then sees the placeholder, not a keyword.
    SetEditTextColor(Edit, QColor(QRgb(cPlaceholderColor)));
    Edit->setText(cEnterTheKeyword);
}

// Called when the user enters the box. Text stays only if it is not grey, differs from the
// placeholder caption and is not blank; otherwise the box becomes empty with black text, ready for
// typing.
void TAccountPages::ClearSearchPlaceholder(QLineEdit* Edit) {
    if (!Edit)
        return;
    const bool RealKeyword = !IsSearchPlaceholderShown(Edit) && Edit->text() != cEnterTheKeyword &&
                             !Edit->text().trimmed().isEmpty();
    if (RealKeyword)
        return;
    // The colour goes back to black even when the text is already empty, since otherwise typed
    // characters would still be taken for the placeholder.
    SetEditTextColor(Edit, Qt::black);
    if (!Edit->text().isEmpty())
        Edit->setText(QString());
}

// Runs on each text change and also directly from ClearSearchBtnClick and UpdateSearchButton. It
// sets the state of both buttons and can drop the applied key, but it does not apply a new one:
// that is left to SearchBtnClick.
void TAccountPages::SearchChange(int Tab) {
    TAccountSearch& S = FSearches[Tab];
    S.SearchBtn->setEnabled(false);
    const bool Placeholder = IsSearchPlaceholderShown(S.Edit);
    // The placeholder counts as empty text, so its caption neither enables the search nor shows
    // the clear button.
    const QString Trimmed = Placeholder ? QString() : S.Edit->text().trimmed();
    S.ClearBtn->setVisible(!Trimmed.isEmpty());
    S.SearchBtn->setEnabled(Trimmed.size() >= cMinSearchLength);
    // The key is emptied before the refresh is requested, so the grid is not filled by the old
    // keyword. It also makes a repeated call harmless: with the key already empty, no second
    // refresh or server request follows.
    if (Trimmed.isEmpty() && !S.Key->isEmpty()) {
        S.Key->clear();
        FContext.RefreshOrAddQueueGrid(S.GridType);
        ResetPaginationSearchLine();
    }
}

// Applies the keyword. With local paging the grids of this program are queued for a refresh; with
// server paging the keyword and the chosen fields go to the server paginator instead.
void TAccountPages::SearchBtnClick(int Tab) {
    TAccountSearch& S = FSearches[Tab];
    if (IsSearchPlaceholderShown(S.Edit))
        return;
    const QString Trimmed = S.Edit->text().trimmed();
    if (Trimmed.size() < cMinSearchLength)
        return;
    // With no field to look in nothing is searched, and the key stays as it was: a key without
    // fields would match no account at all.
    if (FilterSearchFields.IsNoneSelected()) {
        ShowSearchFieldsMenu();
        return;
    }
    // Kept for the metric, which is sent only when the keyword really changed. Pressing search
    // twice with the same text on the trade tab sends it once.
    const QString Previous = *S.Key;
    *S.Key = Trimmed;
    if (S.GridType == sTrade && Trimmed != Previous && FShell.CanSendMetric())
        FShell.SendMetric(QStringLiteral("ChangeFilterSearch"));
    if (FContext.LocalPagination()) {
        // The page and sort calls come before the refresh request, so that the refresh does not
        // start from the state of the previous search.
        if (TPaginator* P = FShell.Paginator())
            P->BeginPage(S.GridType);
        if (TSortManager* Sort = FShell.SortManager())
            Sort->Clear();
        FShell.UpdateAutomaticSort(false);
        FContext.RefreshOrAddQueueGrid(S.GridType);
        if (S.GridType == sTrade) {
            // Positions follow the current account, so on the trade tab the account is read again
            // from the grid's current row before the positions are requested.
            SelectCurrentUserInGrid(TradeGrid, TradeGrid->Row());
            FContext.RefreshOrAddQueueGrid(sPositions);
        }
    } else if (TServerPaginator* SP = FShell.ServerPaging()) {
        SP->ChangeSearcFiltr(FilterSearchFields, Trimmed);
    }
}

// Shared by the clear button and by Backspace on the last character. It empties the box, drops the
// key and, with local paging, asks the paginator for its beginning again.
void TAccountPages::ClearSearchBtnClick(int Tab) {
    TAccountSearch& S = FSearches[Tab];
    // Must be read before the text is set: the change handler empties the key, and the server
    // branch below could no longer tell whether a key had been applied.
    const bool HadKey = !S.Key->isEmpty();
    SetEditTextColor(S.Edit, Qt::black);
    // The change handler drops the key, queues the grid and resets the server's search line.
    S.Edit->setText(QString());
    // Setting an empty text on an already empty edit emits no signal, so the handler is called
    // directly as well. If the signal did run it, the key is empty by now and this call only sets
    // the buttons again.
    SearchChange(Tab);
    if (FContext.LocalPagination()) {
        if (S.GridType == sTrade) {
            SelectCurrentUserInGrid(TradeGrid, TradeGrid->Row());
            FContext.RefreshOrAddQueueGrid(sPositions);
        }
        if (TPaginator* P = FShell.Paginator())
            P->BeginPage(S.GridType);
    } else if (!HadKey) {
        // A key that was applied was reset by the change handler already: one request is enough.
        if (TServerPaginator* SP = FShell.ServerPaging())
            if (const TPaginationSortSave* E = SP->Current(); E && !E->SearcFiltrType.SearchLine.isEmpty())
                SP->ChangeSearcFiltr(FilterSearchFields, QString());
    }
    // With the focus in the box the text stays empty for typing. An edit that cannot take the
    // focus would get no later FocusOut to restore the placeholder, so it is put back here.
    if (S.Edit->isEnabled() && S.Edit->isVisible())
        S.Edit->setFocus();
    else
        ShowSearchPlaceholder(S.Edit);
}

// An empty line sent together with the current field flags removes the search on the server. Local
// paging keeps no such line, so nothing is done there.
void TAccountPages::ResetPaginationSearchLine() {
    if (FContext.LocalPagination())
        return;
    if (TServerPaginator* SP = FShell.ServerPaging())
        SP->ChangeSearcFiltr(FilterSearchFields, QString());
}

// Brings the buttons of the three boxes in line with their text. As it goes through SearchChange,
// a key whose box is empty is dropped here too.
void TAccountPages::UpdateSearchButton() {
    for (int Tab = 0; Tab < 3; ++Tab)
        SearchChange(Tab);
}

void TAccountPages::ShowSearchFieldsMenu() {
    // Only tabs 0 to 2 have a fields button; on another tab no menu opens.
    const int Tab = FShell.ActiveTab();
    if (Tab < 0 || Tab > 2)
        return;
    QToolButton* Button = FSearches[Tab].FieldsBtn;
    // A popup is placed in screen coordinates. The point (0, height) is the lower left corner of
    // the button, so the menu hangs directly below it.
    SearchFilterFieldsPopup->popup(Button->mapToGlobal(QPoint(0, Button->height())));
}

// Tabs outside 0 to 2 have their edit supplied by the optional OtherSearchEdit hook. A hook that
// is not set, or one that returns null, leaves the focus where it is.
void TAccountPages::FocusActiveSearchEdit() {
    const int Tab = FShell.ActiveTab();
    QLineEdit* Edit = Tab >= 0 && Tab <= 2     ? FSearches[Tab].Edit
                      : FShell.OtherSearchEdit ? FShell.OtherSearchEdit()
                                               : nullptr;
    if (!Edit)
        return;
    Edit->setFocus();
    // A keyword is selected so that typing replaces it. The placeholder is then cleared
    // explicitly, because an edit that already has the focus gets no new FocusIn to do it.
    Edit->selectAll();
    ClearSearchPlaceholder(Edit);
}

void TAccountPages::SearchFilterFieldsClick(QAction* Item) {
    TFilterSearchFields& F = FilterSearchFields;
    // A field item was ticked or unticked by the click itself: its new mark is the flag.
    const std::pair<QAction*, bool*> Fields[] = {{SearchFilterAccountNumberMI, &F.IsOnAccountNumber},
                                                 {SearchFilterFullNameMI, &F.IsOnFullName},
                                                 {SearchFilterAddressMI, &F.IsOnAddress},
                                                 {SearchFilterCommentMI, &F.IsOnComment},
                                                 {SearchFilterEmailMI, &F.IsOnEmail}};
    for (const auto& [Field, Flag] : Fields)
        if (Item == Field) {
            *Flag = Item->isChecked();
            FocusActiveSearchEdit();
            return;
        }
    if (Item == SearchFilterSelectAllMI) {
        for (const auto& Field : Fields)
            *Field.second = true;
        FocusActiveSearchEdit();
    } else if (Item == SearchFilterSelectNoneMI) {
        // The focus does not move to the edit this time. With no field chosen, SearchBtnClick
        // opens this menu again instead of searching.
        for (const auto& Field : Fields)
            *Field.second = false;
    } else if (Item == SearchFilterExactMatchMI) {
        // Exact match is not among the field entries above, so select all and select none leave it
        // as it is.
        F.IsExactMatch = Item->isChecked();
    }
}

// --- rows per page ---

void TAccountPages::SetCountLinesBorder(unsigned TColorValue) {
    // The constants hold blue in the high byte, while the style sheet needs red first: 0x00AD721F
    // becomes #1F72AD, the border colour of the drop-down panel. The rule names the frame by its
    // object name, so the label and button inside get no border.
    const QColor C = ColorFromTColor(TColorValue);
    CountLinesCbb->setProperty("BorderColor", C);
    CountLinesCbb->setStyleSheet(QStringLiteral("QFrame#CountLinesCbb{border:1px solid %1;border-radius:2px;"
                                                "background:white;}")
                                     .arg(C.name()));
}

// Works as a toggle. Every step of opening, from the hover flag to the application filter, is
// undone in CloseCountLinesDropDown, so a step added here needs its counterpart there.
void TAccountPages::CountLinesDropDownBtnClick() {
    if (DropDownPanel->isVisible()) {
        CloseCountLinesDropDown();
        return;
    }
    IsNotFocusedCountLinesCbb = false;
    SetCountLinesBorder(cCountLinesOpen);
    // Each opening starts without a highlight; -1 as the current row also makes Enter close the
    // list without choosing.
    CountLinesDropDownList->clearSelection();
    CountLinesDropDownList->setCurrentRow(-1);
    // An empty list gives a size hint of -1, and the lower bound of 18 keeps the height usable in
    // that case.
    const int ItemHeight = std::max(CountLinesDropDownList->sizeHintForRow(0), 18);
    const int Border = 1;
    // At most eight items are shown at once. With four items of 18 pixels the height is 4 * 18 + 2
    // * 1 + 2 = 76.
    const int Height = std::min(CountLinesDropDownList->count(), 8) * ItemHeight + 2 * Border + 2;
    // Below the box, or above it when the window's bottom edge would cut it.
    QWidget* Window = FContext.Window();
    // The panel is a child of the window, so the box's corner is needed in window coordinates.
    const QPoint BoxTop = CountLinesCbb->mapTo(Window, QPoint(0, 0));
    int Top = BoxTop.y() + CountLinesCbb->height() + 1;
    // Example: a box 24 high at y 700 puts a 76-pixel panel at 725. In a window 780 high it would
    // end at 801, so it goes to 700 - 76 + 1 = 625 and overlaps the box's top edge by one pixel.
    if (Top + Height > Window->height())
        Top = BoxTop.y() - Height + 1;
    DropDownPanel->setGeometry(BoxTop.x(), Top, CountLinesCbb->width(), Height);
    CountLinesDropDownBtn->setEnabled(false);
    DropDownPanel->show();
    // Raised above its siblings, as the panel lies over other controls of the same window.
    DropDownPanel->raise();
    CountLinesDropDownList->setFocus();
    // Only a filter on the application sees clicks on widgets this class does not watch. It stays
    // installed just while the list is open, since it receives the events of the whole program.
    qApp->installEventFilter(this);
}

// May be called when the list is not open: removing a filter that is not installed has no effect,
// and the other steps just restore the resting state.
void TAccountPages::CloseCountLinesDropDown() {
    if (!DropDownPanel)
        return;
    qApp->removeEventFilter(this);
    CountLinesDropDownBtn->setEnabled(true);
    DropDownPanel->hide();
    IsNotFocusedCountLinesCbb = true;
    SetCountLinesBorder(cCountLinesBorder);
}

// Item is a list index. An index out of range, such as -1 for a click beside the items or Enter
// without a highlight, closes the list and keeps the page size.
void TAccountPages::CountLinesDropDownListMouseUp(int Item) {
    if (Item < 0 || Item >= CountLinesDropDownList->count()) {
        CloseCountLinesDropDown();
        return;
    }
    const QString Text = CountLinesDropDownList->item(Item)->text();
    int Size = Text.toInt();
    // The choice applies to the grid that the paginator in use reports as active, not to a grid
    // found from the tab. Without a paginator the type is sEmpty.
    const TGridType GridType =
        FContext.LocalPagination()
            ? (FShell.Paginator() ? FShell.Paginator()->GetActivePaginationGridType() : sEmpty)
            : (FShell.ServerPaging() ? FShell.ServerPaging()->CurrentGridType() : sEmpty);
    // Indexes 0 to 3 keep the number read from the text. A later index takes the record count of
    // the grid instead, so 1234 records give a page of 1234 rows; a count of zero or an unknown
    // one falls back to 50.
    if (Item > 3) {
        int Records = 0;
        if (FContext.LocalPagination()) {
            if (const TPagination* P =
                    FShell.Paginator() ? FShell.Paginator()->Pagination(GridType) : nullptr)
                Records = P->RecordCount;
        } else if (const TPaginationSortSave* E =
                       FShell.ServerPaging() ? FShell.ServerPaging()->Entry(GridType) : nullptr) {
            Records = E->FullRecordsCount;
        }
        Size = Records > 0 ? Records : cDefaultRowsOnPage;
    }
    CountLinesLbl->setText(Text);
    if (FContext.LocalPagination()) {
        if (TPaginator* P = FShell.Paginator())
            P->SetRowOnPageCount(GridType, Size);
        // Local paging only stores the size in the paginator, so the grid is refreshed explicitly.
        // In the server branch no refresh is requested here.
        FContext.RefreshGrid(GridType);
    } else if (TServerPaginator* SP = FShell.ServerPaging()) {
        SP->SetRowCount(Size, true);
    }
    CloseCountLinesDropDown();
}

// --- the current account ---

int TAccountPages::RowAccountID(TStringGrid* Grid, int Row) const {
    // Row 0 is the header and has no account. The result -1 stands for no account and is what the
    // callers test for.
    if (!Grid || Row < 1 || Row >= Grid->RowCount())
        return -1;
    // Rows from a row source carry the account ID as their key, so no cell text has to be read.
    if (Grid->IsRowSource())
        return int(Grid->RowKey(Row));
    const int Number = GetColumnIndexByCaption(Grid, cWCTOperationNumberOperation);
    bool IsNumber = false;
    // The ID is read from the column found by its caption, wherever that column stands. Markup is
    // removed first, so "<b>1205</b>" gives 1205. A missing column or text that is no number
    // leaves IsNumber false and gives -1.
    const int ID = Number < 0 ? -1 : StripHtmlTags(Grid->Cells(Number, Row)).trimmed().toInt(&IsNumber);
    return IsNumber ? ID : -1;
}

// The result can be null, so callers have to check it before use.
Structure::TTrader* TAccountPages::GetClient(TStringGrid* Grid, int Row) const {
    const int ID = RowAccountID(Grid, Row);
    return ID < 0 ? nullptr : FContext.Data()->MainFilter()->GetTraderByID(ID);
}

// The header or a row out of range leaves the current account unchanged. A valid row without a
// known account does change it, to -1.
void TAccountPages::SelectCurrentUserInGrid(TStringGrid* Grid, int ARow) {
    if (!Grid || ARow < 1 || ARow >= Grid->RowCount())
        return;
    // By the row's account ID: the row's place says nothing about which account it shows.
    const Structure::TTrader* Trader = GetClient(Grid, ARow);
    FContext.SetCurrentTraderID(Trader ? Trader->ID() : -1);
}

void TAccountPages::AccountGridRowChanging(TStringGrid* Grid, int NewRow) {
    // Must come first: the TradeAccountChosen call below passes on CurrentTrader, which has to be
    // the account of the new row already.
    SelectCurrentUserInGrid(Grid, NewRow);
    if (Grid != TradeGrid)
        return;
    if (FShell.TradeAccountChosen)
        FShell.TradeAccountChosen(IsTraderTradingInMoney(CurrentTrader()));
    // Only the trade grid has positions depending on its current account; the other two grids have
    // returned above.
    FContext.RefreshOrAddQueueGrid(sPositions);
}

// --- mouse and keys ---

bool TAccountPages::IsMouseOnGridCheckBox(TStringGrid* Grid) const {
    // The check boxes stand in column 0, so a hidden column 0 means there is nothing to hit.
    if (!Grid || Grid->IsHiddenColumn(0))
        return false;
    int ACol = -1, ARow = -1;
    // The pointer position is taken at the time of the call, in screen coordinates, and mapped to
    // the viewport that MouseToCell works on. Outside the cells the call fails and the answer is
    // no.
    if (!Grid->MouseToCell(Grid->viewport()->mapFromGlobal(GetCursorPos()), ACol, ARow))
        return false;
    return Grid->HasCheckBox(ACol, ARow);
}

void TAccountPages::AccountGridDblClick(TStringGrid* Grid) {
    // A double click on a check box is meant as ticking, and one on the header row belongs to no
    // account, so neither opens the editor. The editor also needs a server connection and a linked
    // action.
    if (IsMouseOnGridCheckBox(Grid) || HeaderRowMouseDown || !FContext.IsServerConnected() ||
        !FLinks.AEditClient)
        return;
    FLinks.AEditClient->trigger();
}

void TAccountPages::DeleteSelectedAccounts() {
    if (FContext.CurrentTraderID() == -1)
        return;
    TStringGrid* Grid = ActiveTabGrid();
    const QHash<int, bool>* Ticked = ActiveTabCheckBoxes();
    if (!Grid || !Ticked)
        return;
    // The row is searched by account ID in the active tab's grid. If the current account is not
    // among its rows, nothing is deleted.
    for (int Row = 1; Row < Grid->RowCount(); ++Row) {
        if (RowAccountID(Grid, Row) != FContext.CurrentTraderID())
            continue;
        // With accounts 11, 12 and 13 ticked, Delete on 12 starts the group deletion, while Delete
        // on an unticked 20 concerns 20 alone.
        if (IsGroupOperationRow(Grid, int(Ticked->size()), Row))
            ADeleteMultipleAccounts->trigger();
        else
            ADeleteAccount->trigger();
        return;
    }
}

// Decides between an operation on one account and one on the ticked accounts. At least two must be
// ticked, the check box column must be visible, and the row itself must be ticked.
bool TAccountPages::IsGroupOperationRow(TStringGrid* Grid, int CheckedCount, int Row) const {
    if (!Grid || Row < 0 || Grid->IsHiddenColumn(0) || CheckedCount <= 1)
        return false;
    // The header stands for the group only while its own box is ticked.
    if (Row == 0)
        return Grid->GetCheckBoxState(0, 0);
    const int ID = RowAccountID(Grid, Row);
    // The cast is needed because ActiveTabCheckBoxes is not const; the set is only read here.
    const QHash<int, bool>* Ticked = const_cast<TAccountPages*>(this)->ActiveTabCheckBoxes();
    return ID >= 0 && Ticked && Ticked->value(ID, false);
}

void TAccountPages::AccountGridRightClickCell(TStringGrid* Grid, int ARow, int ACol) {
    (void)ACol;
    // A right click does not have to move the grid's selection, so the row is selected explicitly.
    // The header is left out, as it has no account.
    if (ARow > 0)
        SelectGridRow(Grid, ARow, false);
    // The row's own account, also when the row did not change.
    SelectCurrentUserInGrid(Grid, ARow);
    const QHash<int, bool>* Ticked = ActiveTabCheckBoxes();
    const int Count = Ticked ? int(Ticked->size()) : 0;
    QMenu* Own = Grid == RegistrationGrid ? RegistrationPopup : Grid == OnlineGrid ? OnlinePopup : TradePopup;
    // Chosen anew at each right click, because the ticks may have changed since the last one. A
    // ticked row gets the group menu only when at least one more account is ticked.
    Grid->PopupMenu = IsGroupOperationRow(Grid, Count, ARow) ? AccountsGroupOperationsPopup : Own;
}

bool TAccountPages::IsShowRegistrationMenuChangeSeparator() const {
    // The separator is wanted when at least one of the neighbouring entries can be seen. A submenu
    // is judged by its menuAction, the entry that stands for it in the parent menu.
    const QMenu* Change = FLinks.ChangeGroupRegMenuItem;
    return (FLinks.AEditClient && FLinks.AEditClient->isVisible()) ||
           (Change && Change->menuAction()->isVisible());
}

bool TAccountPages::IsShowTradeMenuChangeSeparator() const {
    const QMenu* Change = FLinks.ChangeGroupTradeMenuItem;
    // A link that is not set counts as hidden.
    auto Visible = [](const QAction* A) { return A && A->isVisible(); };
    return Visible(FLinks.AEditClient) || Visible(FLinks.AInoutDeposit) || Visible(FLinks.AClientOperation) ||
           (Change && Change->menuAction()->isVisible());
}

// --- check boxes ---

QHash<int, bool>* TAccountPages::CheckBoxesOf(TGridType GridType) {
    switch (GridType) {
    case sRegistration:
        return &StateCheckBoxRegistrationAccounts;
    case sOnline:
        return &StateCheckBoxOnlineAccounts;
    case sTrade:
        return &StateCheckBoxTradeAccounts;
    // Other grid types have no account check boxes. Callers take null as a sign to do nothing.
    default:
        return nullptr;
    }
}

// Chosen by the grid and not by the active tab, so it gives the right set for a grid that is
// filled while another tab is in front.
QHash<int, bool>* TAccountPages::CheckBoxesOfGrid(const TStringGrid* Grid) {
    if (!Grid)
        return nullptr;
    return Grid == RegistrationGrid ? &StateCheckBoxRegistrationAccounts
           : Grid == OnlineGrid     ? &StateCheckBoxOnlineAccounts
           : Grid == TradeGrid      ? &StateCheckBoxTradeAccounts
                                    : nullptr;
}

TStringGrid* TAccountPages::ActiveTabGrid() const {
    switch (FShell.ActiveTab()) {
    case 0:
        return RegistrationGrid;
    case 1:
        return OnlineGrid;
    case 2:
        return TradeGrid;
    default:
        return nullptr;
    }
}

TGridType TAccountPages::ActiveTabGridType() const {
    const int Tab = FShell.ActiveTab();
    // The tab number is checked before it is used as an index, and a tab without accounts gives
    // sEmpty.
    return Tab >= 0 && Tab <= 2 ? FSearches[Tab].GridType : sEmpty;
}

QHash<int, bool>* TAccountPages::ActiveTabCheckBoxes() {
    const int Tab = FShell.ActiveTab();
    return Tab >= 0 && Tab <= 2 ? CheckBoxesOf(FSearches[Tab].GridType) : nullptr;
}

// Keeps the ticked accounts by ID, not by row, so that sorting does not move a tick to another
// account. An unticked ID is removed rather than stored as false, so the size of the set is the
// number of ticked accounts.
void TAccountPages::GridCheckBoxChange(TStringGrid* Grid, int ACol, int ARow, bool State) {
    QHash<int, bool>* Ticked = ActiveTabCheckBoxes();
    if (!Ticked)
        return;
    // The header box applies its state to all rows; another box changes only its own account. A
    // row without an ID changes nothing in the set.
    if (ACol == 0 && ARow == 0) {
        GridSetCheckBoxState(Grid, State);
    } else if (const int ID = RowAccountID(Grid, ARow); ID >= 0) {
        if (State)
            Ticked->insert(ID, true);
        else
            Ticked->remove(ID);
    }
    UpdateSelectedAccountsLabel();
}

// Relies on GridCheckBoxChange having stored the new state already: both the row colour and the
// header box are derived from it.
void TAccountPages::GridCheckBoxClick(TStringGrid* Grid, int ACol, int ARow, bool State) {
    if (!ActiveTabCheckBoxes())
        return;
    ColorRowGroupOperation(Grid, ACol, ARow, State);
    UpdateHeaderCheckBox(Grid, State, ARow);
}

// Ticks or unticks the whole grid for the header box. The set is rebuilt from the rows present,
// and each row without an account ID is left out of it.
void TAccountPages::GridSetCheckBoxState(TStringGrid* Grid, bool IsState) {
    QHash<int, bool>* Ticked = ActiveTabCheckBoxes();
    if (!Ticked)
        return;
    // Emptied in both cases: for unticking this is already the whole change to the set, and for
    // ticking no ID without a row in the grid remains.
    Ticked->clear();
    for (int Row = 1; Row < Grid->RowCount(); ++Row) {
        // Only rows that store their own box are written one by one; a header row or a cell
        // without a box is not touched.
        if (!Grid->IsRowSource() && Grid->HasCheckBox(0, Row))
            Grid->SetCheckBoxState(0, Row, IsState);
        if (const int ID = RowAccountID(Grid, Row); IsState && ID >= 0)
            Ticked->insert(ID, true);
    }
    // Row-source rows take their boxes from the dictionary.
    if (Grid->IsRowSource())
        Grid->RefreshVisibleRows();
}

void TAccountPages::ColorRowGroupOperation(TStringGrid* Grid, int Col, int Row, bool IsState) {
    (void)Col;
    const QColor Checked = ColorFromTColor(cCheckedRowColor);
    // Row-source rows are coloured by their formatter from the dictionary.
    if (Grid->IsRowSource()) {
        // A click in the header may change each row, a click in a data row just that one, so only
        // what is needed gets redrawn.
        if (Row == 0)
            Grid->RefreshVisibleRows();
        else
            Grid->RefreshRow(Row);
        return;
    }
    // An invalid colour paints the row in its band.
    if (Row == 0) {
        // The header box colours all data rows alike, or clears their own colours when it is
        // unticked.
        for (int R = 1; R < Grid->RowCount(); ++R)
            Grid->SetRowColor(R, IsState ? Checked : QColor());
        if (IsState)
            return;
    }
    // The state is taken from the row's box as it is now, not from the argument.
    if (Row > 0)
        Grid->SetRowColor(Row, Grid->GetCheckBoxState(0, Row) ? Checked : QColor());
}

void TAccountPages::UpdateHeaderCheckBox(TStringGrid* Grid, bool Value, int Row) {
    if (!Grid->HasCheckBox(0, 0))
        return;
    // One unticked row is enough to untick the header, so the scan of the rows is skipped.
    if (Row > 0 && !Value) {
        Grid->SetCheckBoxState(0, 0, false);
        return;
    }
    const QHash<int, bool>* Ticked = CheckBoxesOfGrid(Grid);
    // Looks for a row that is not ticked and stops at the first one. With rows 11, 12 and 13 and
    // only 11 and 12 ticked, the header stays off; ticking 13 turns it on.
    bool All = Grid->RowCount() > 1;
    bool Any = false;
    for (int R = 1; R < Grid->RowCount() && All; ++R) {
        const int ID = RowAccountID(Grid, R);
        // Rows without an account cannot be ticked, so they must not keep the header box off.
        if (ID < 0)
            continue;
        Any = true;
        All = Ticked && Ticked->value(ID, false);
    }
    // With no account in the grid there is nothing to derive the state from, and the header takes
    // the value passed in.
    Grid->SetCheckBoxState(0, 0, Any ? All : Value);
}

// AccountIDs are the accounts the grid's page shows now; an empty list therefore removes all ticks
// of that grid.
void TAccountPages::UpdateStateCheckBoxAccounts(const QVector<qint64>& AccountIDs, TStringGrid* Grid) {
    // Only what the grid's page shows stays chosen, on whichever tab the grid is: a group
    // operation never reaches an account out of sight.
    QHash<int, bool>* Ticked = CheckBoxesOfGrid(Grid);
    if (!Ticked)
        return;
    if (!Ticked->isEmpty()) {
        const QSet<qint64> Shown(AccountIDs.cbegin(), AccountIDs.cend());
        // The iterator moves on either by a step or by the result of erase, since an erased one
        // must not be used again. With 5 and 8 ticked and a page showing 8 and 9, only 8 remains.
        for (auto It = Ticked->begin(); It != Ticked->end();)
            It = Shown.contains(It.key()) ? std::next(It) : Ticked->erase(It);
    }
    // Row 0 avoids the shortcut for an unticked row, so the header is worked out from all rows.
    // The false is used when the grid has no account at all.
    UpdateHeaderCheckBox(Grid, false, 0);
    // The label counts the active tab, so its number changes only when the trimmed grid is the one
    // in front.
    UpdateSelectedAccountsLabel();
}

void TAccountPages::UpdateSelectedAccountsLabel() {
    if (!SelectLbl)
        return;
    // Each tab has its own set of ticks, and only that of the active tab is counted. An account
    // tab with nothing ticked, or another tab, hides the label.
    const QHash<int, bool>* Ticked = ActiveTabCheckBoxes();
    if (!Ticked || Ticked->isEmpty()) {
        SelectLbl->hide();
        return;
    }
    SelectLbl->setText(cMFSelectedAccounts + QStringLiteral(": ") + QString::number(Ticked->size()));
    SelectLbl->show();
}

// Touches only the header box: the ticked accounts and the boxes and colours of the rows stay as
// they are. A type other than the three account grids has no effect.
void TAccountPages::UncheckGridHeaderCheckBox(TGridType GridType) {
    TStringGrid* Grid = GridType == sRegistration ? RegistrationGrid
                        : GridType == sOnline     ? OnlineGrid
                        : GridType == sTrade      ? TradeGrid
                                                  : nullptr;
    if (Grid && Grid->GetCheckBoxState(0, 0))
        Grid->SetCheckBoxState(0, 0, false);
}
