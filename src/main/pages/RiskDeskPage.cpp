// The risk desk pages: their filter bars, the downloads (requests 1120, 1121, 1122), the rebuilds the
// refresh engine asks for, and the quotes that move the accounts and instruments pages.

#include "main/pages/RiskDeskPage.h"

#include "main/parts/FilterComboBox.h"
#include "main/pages/PageContext.h"
#include "main/pages/PageWidgets.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/CommonFunctions_GroupMenus.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "ClientLayer/ui/KelmFunctions_AdditionalParams.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "NetworkLayer/Unit_Server.h"
#include "admin/PeriodDate.h"
#include "admin/PeriodList.h"
#include "grids/PositionGridFill.h"
#include "grids/RiskDeskGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"
#include "windows/WindowClasses.h"

#include <QAction>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace {

// These are the kinds FillFilterControls takes. The sp constants are a separate numbering that
// picks sub-pages, so the two sets must not be mixed.
enum : int { rdpDeals = 4, rdpAccounts = 5, rdpSymbols = 6 };
// How long a deals download may take before the wait ends by itself.
constexpr int cDealsTimeoutMs = 60000;

QLabel* BarLabel(const char* Name, const QString& Text, QWidget* Parent) {
    auto* L = new QLabel(Text, Parent);
    L->setObjectName(QLatin1String(Name));
    L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return L;
}

TFilterComboBox* BarCombo(const char* Name, int Width, QWidget* Parent) {
    auto* C = new TFilterComboBox(Parent);
    C->setObjectName(QLatin1String(Name));
    // The width is fixed, so the layout does not stretch the box. The accounts period combo is
    // widened later by ShowAccountsRangeText, when a date range needs more room.
    C->setFixedWidth(Width);
    C->setMaxVisibleItems(20);
    return C;
}

QPushButton* BarButton(const char* Name, const QString& Text, QWidget* Parent) {
    auto* B = new QPushButton(Text, Parent);
    B->setObjectName(QLatin1String(Name));
    B->setMinimumWidth(75);
    B->setCursor(Qt::PointingHandCursor);
    return B;
}

// A read-only text and, beside it, a button that opens its popup under the text's bottom-right
// corner. Returns the holder of both.
QWidget* PopupEdit(const char* Name, const char* ButtonName, int Width, QWidget* Parent, QLineEdit*& Edit,
                   std::function<QMenu*()> Popup) {
    auto* Holder = new QWidget(Parent);
    auto* Row = new QHBoxLayout(Holder);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->setSpacing(0);
    auto* E = new QLineEdit(Holder);
    E->setObjectName(QLatin1String(Name));
    E->setReadOnly(true);
    E->setFixedWidth(Width);
    auto* B = new QToolButton(Holder);
    B->setObjectName(QLatin1String(ButtonName));
    B->setText(QStringLiteral("..."));
    B->setCursor(Qt::PointingHandCursor);
    Row->addWidget(E);
    Row->addWidget(B);
    // The menu is asked for at the click, not when the edit is built, because the bars create the
    // edit first and its popup afterwards. A null menu opens nothing.
    QObject::connect(B, &QToolButton::clicked, E, [E, Popup = std::move(Popup)] {
        if (QMenu* M = Popup())
            M->popup(E->mapToGlobal(QPoint(E->width(), E->height())));
    });
    // The edit goes out through the reference and the holder is returned, since the bar lays out
    // the holder while later code changes the edit's text.
    Edit = E;
    return Holder;
}

// A label and the filter control it names.
struct TSlot {
    // The loops that build the bars unpack these three fields by position, so their order matters.
    // The caption is a pointer to the shared text, which is read when the label is made.
    const char* Label;
    const QString* Caption;
    QWidget* Control;
};

// Only Backspace and digits reach the account edit.
class TDigitsOnly : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress) {
            auto* K = static_cast<QKeyEvent*>(Event);
            const QString T = K->text();
            // Keys that produce no text, such as arrows, Home or Shift, pass on to the edit, so
            // moving and selecting still work.
            if (K->key() == Qt::Key_Backspace || T.isEmpty())
                return false;
            if (T.size() == 1 && T.at(0) >= QLatin1Char('0') && T.at(0) <= QLatin1Char('9'))
                return false;
            // Returning true swallows the key before the edit sees it.
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }
};

// Position 0 is the "all" item and the others are the single types. Positions without an item stay
// false, and items beyond the array's size are ignored, so list and array may differ in length.
TRiskDeskTypeIndex CheckStates(const QComboBox* Combo) {
    TRiskDeskTypeIndex Result{};
    if (auto* Model = qobject_cast<QStandardItemModel*>(Combo->model()))
        for (int K = 0; K < Model->rowCount() && K < int(Result.size()); ++K)
            Result[std::size_t(K)] = Model->item(K)->checkState() == Qt::Checked;
    return Result;
}

} // namespace

TRiskDeskPage::TRiskDeskPage(TPageContext& Context, TFilterRecords Records, THooks Hooks, QObject* Parent)
    : QObject(Parent), FilterRiskDeskDeals(Records.Deals), FilterRiskDeskAccounts(Records.Accounts),
      FilterRiskDeskSymbols(Records.Symbols), Ctx(Context), FGroupByOrder(Records.GroupByOrder),
      FAdditionalParameters36(Records.AdditionalParameters36), FHooks(std::move(Hooks)) {
    // Questions and notices go out through these two members, which start out bound to the page
    // context.
    Ask = [this](const QString& Text, std::function<void(bool)> Answer) {
        Ctx.AskQuestion(Text, std::move(Answer));
    };
    Notify = [this](const QString& Text) { Ctx.ShowNotice(Text, 2000, true); };
}

TRiskDeskPage::~TRiskDeskPage() = default;

// Serves two controls. For the search box the event is passed on after the placeholder is handled,
// so the edit still receives the click or key. For the type list, drag and drop events end here.
bool TRiskDeskPage::eventFilter(QObject* Watched, QEvent* Event) {
    // The search box: a click or a key takes the placeholder away, leaving it empty puts it back.
    if (Watched == SearchInRiskDeskAccountsEdit) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            // A key without text, such as Shift or an arrow, leaves the placeholder where it is,
            // while a mouse click removes it in any case.
            if (Event->type() == QEvent::MouseButtonPress ||
                !static_cast<QKeyEvent*>(Event)->text().isEmpty())
                FHooks.ClearSearchPlaceholder(SearchInRiskDeskAccountsEdit);
            break;
        case QEvent::FocusOut:
            FHooks.ShowSearchPlaceholder(SearchInRiskDeskAccountsEdit);
            break;
        default:
            break;
        }
    }
    // Whatever is dragged over the type list may be dropped; the drop only refills the list.
    if (Watched == RiskDeskDealsTypeCle) {
        switch (Event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            // The cast holds for all three cases, since Qt derives the drag enter and drag move
            // events from QDropEvent.
            static_cast<QDropEvent*>(Event)->acceptProposedAction();
            return true;
        case QEvent::Drop:
            static_cast<QDropEvent*>(Event)->acceptProposedAction();
            RiskDeskDealsTypeCleDragDrop();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

void TRiskDeskPage::RiskDeskDealsTypeCleDragDrop() {
    // The ticks are set again from the filter record, which CloseTypeList last wrote, and the
    // dropped data is not read.
    FillOptionTypeCheckList(RiskDeskDealsTypeCle, FilterRiskDeskDeals.TypeIndex);
}

TDateTime TRiskDeskPage::ServerNow() const {
    // Until the server has given a time the value is not above 0, and the local clock stands in,
    // so the month lists can be filled before a connection exists.
    return Ctx.ServerTime() > 0 ? Ctx.ServerTime() : NowAsDateTime();
}

// Must run before Create, which uses the grids made here. The deals bar must also come before the
// symbols bar, because CreateSymbolsBar fills the deals page's symbol list too.
void TRiskDeskPage::CreateControls(const THolders& Holders) {
    FHolders = Holders;
    TStringGrid** Grids[] = {&FRiskDeskDealsGrd, &FRiskDeskAccountsGrid, &FRiskDeskSymbolsGrid};
    const char* GridNames[] = {"RiskDeskDealsGrd", "RiskDeskAccountsGrid", "RiskDeskSymbolsGrid"};
    for (int I = 0; I < 3; ++I) {
        // The sub-pages are expected in the order deals, accounts, instruments, matching the two
        // arrays above. Each page needs a layout already, as the grid is added to it without a
        // check.
        QWidget* Page = Holders.SubPages[std::size_t(I)].Page;
        *Grids[I] = PageWidgets::NamedGrid(QLatin1String(GridNames[I]), Page);
        Page->layout()->addWidget(*Grids[I]);
    }
    RiskDeskLabel = new QLabel(Holders.LabelBar);
    RiskDeskLabel->setObjectName(QStringLiteral("RiskDeskLabel"));
    RiskDeskLabel->setAlignment(Qt::AlignCenter);
    RiskDeskLabel->setStyleSheet(QStringLiteral("color:#52606D;font-weight:bold;padding-top:10px;"));
    // The label's position is counted within a box layout. The cast does not test this, so the
    // holder must really have one.
    static_cast<QBoxLayout*>(Holders.LabelBar->layout())->insertWidget(Holders.LabelAt, RiskDeskLabel);
    CreateDealsBar();
    CreateAccountsBar();
    CreateSymbolsBar();
}

void TRiskDeskPage::Create(const TLinks& Links) {
    FSymbolsColumnsMenu = Links.SymbolsColumnsMenu;
    // The totals row's merged cells are set again whenever the view scrolls, and the other two
    // grids do the same.
    FRiskDeskDealsGrd->OnTopLeftChanged = [this] { MergeTotalsRow(FRiskDeskDealsGrd); };
    FRiskDeskAccountsGrid->OnTopLeftChanged = [this] { MergeTotalsRow(FRiskDeskAccountsGrid); };
    FRiskDeskSymbolsGrid->OnTopLeftChanged = [this] { MergeTotalsRow(FRiskDeskSymbolsGrid); };
    // The selected row of the tree is marked by two grey lines across each cell, so the group
    // colours stay readable.
    FRiskDeskSymbolsGrid->OnCustomCellDraw = [](QPainter* Painter, int, int, const QRect& Rect,
                                                bool Selected) {
        if (!Selected)
            return;
        Painter->setPen(QColor(0x80, 0x80, 0x80));
        Painter->drawLine(Rect.left(), Rect.top(), Rect.right(), Rect.top());
        Painter->drawLine(Rect.left(), Rect.bottom() - 2, Rect.right(), Rect.bottom() - 2);
    };
    for (TStringGrid* Grid : {FRiskDeskDealsGrd, FRiskDeskAccountsGrid, FRiskDeskSymbolsGrid}) {
        Grid->SetRowCount(2);
        Grid->SetImages(PositionGridImages());
    }
    // The deals grid's popup gains "Additional parameters" before "Auto arrange" at every opening.
    if (QMenu* Popup = FRiskDeskDealsGrd->PopupMenu) {
        RiskDeskDealsPopup = Popup;
        // The pointer turns null by itself if the "Auto arrange" item is deleted, and the submenu
        // is then added at the end of the popup.
        QPointer<QAction> Before(Links.DealsAutoSizeItem);
        connect(Popup, &QMenu::aboutToShow, this, [this, Popup, Before] {
            // The submenu from the previous opening is found by its property and removed,
            // otherwise each opening would add one more. The loop runs over a copy of the action
            // list, so deleting an entry does not disturb it.
            for (QAction* A : Popup->actions())
                if (A->property("RiskDeskParams").toBool())
                    delete A;
            auto* Params = new QMenu(cWCTTradePositionsAdditionalParameters, Popup);
            Params->setObjectName(QStringLiteral("RiskDeskDealsAdditionalParametersMI"));
            BuildRiskDeskParamsMenu(Params, [this](QAction* Item) {
                // The set is changed in a local copy. It is stored, and the refresh sent, only
                // when the toggle reports a change.
                auto Set = std::uint8_t(FAdditionalParameters36);
                if (ToggleRiskDeskParam(Item, Set)) {
                    FAdditionalParameters36 = Set;
                    FHooks.RefreshOnMessage(121);
                }
            });
            connect(Params, &QMenu::aboutToShow, Params, [this, Params] {
                CheckRiskDeskParamsMenu(Params, std::uint8_t(FAdditionalParameters36));
            });
            // This mark is what the loop above looks for at the next opening.
            Params->menuAction()->setProperty("RiskDeskParams", true);
            QAction* At = Before.data();
            Popup->insertMenu(At && Popup->actions().contains(At) ? At : nullptr, Params);
        });
    }
    // Comes last, since the columns menu taken from Links at the top is filled from the headers
    // made here.
    MakeColumnHeadersRiskDeskSymbolsGrid();
}

// Picks the submenus out by their order in the popup. "All" and "Choose" have no submenu and are
// passed over, so the five results are minutes, hours, days, months and years. Another submenu
// placed before them would shift the whole set.
std::array<QMenu*, 5> TRiskDeskPage::PeriodMenus(QMenu* Popup) const {
    std::array<QMenu*, 5> Menus{};
    int I = 0;
    for (QAction* A : Popup->actions())
        if (A->menu() && I < 5)
            Menus[std::size_t(I++)] = A->menu();
    return Menus;
}

// Builds the same popup for two pages. The Deals flag picks the object names and the filter field
// that "All" clears: the deals page's Period, or the instruments page's SavedPeriod, which takes
// effect at the next download.
void TRiskDeskPage::CreatePeriodPopup(QMenu*& Popup, QLineEdit* Edit, bool Deals) {
    // "All", the five period lengths, "Choose" (which opens the period list).
    Popup = new QMenu(Ctx.Window());
    Popup->setObjectName(Deals ? QStringLiteral("RiskDeskDealsPeriodPopup")
                               : QStringLiteral("RiskDeskSymbolsOptionPeriodPopup"));
    auto* All = new QAction(cAllGroup, Popup);
    All->setObjectName(Deals ? QStringLiteral("AllPeriodRiskDeskDealsMI")
                             : QStringLiteral("AllPeriodRiskDeskSymbolsMI"));
    auto* Choose = new QAction(cPDTEnter, Popup);
    Choose->setObjectName(Deals ? QStringLiteral("SelectPeriodRiskDeskDealsMI")
                                : QStringLiteral("SelectPeriodRiskDeskSymbolsMI"));
    connect(Choose, &QAction::triggered, this, [this] { SelectPeriodClick(); });
    Popup->addAction(All);
    const char* Names[] = {"PeriodMinutesMI", "PeriodHoursMI", "PeriodDaysMI", "PeriodMonthsMI",
                           "PeriodYearMI"};
    const QString* Captions[] = {&cRDMinutes, &cRDHours, &cRDDays, &cRDMonths, &cRDYear};
    for (int I = 0; I < 5; ++I) {
        QMenu* Sub = Popup->addMenu(*Captions[I]);
        Sub->setObjectName(QLatin1String(Names[I]));
    }
    Popup->addAction(Choose);
    // An empty list of periods stands for "all" throughout this page, so choosing it means
    // clearing the list.
    connect(All, &QAction::triggered, this, [this, Edit, Deals] {
        Edit->setText(cAllGroup);
        (Deals ? FilterRiskDeskDeals.Period : FilterRiskDeskSymbols.SavedPeriod).clear();
    });
    QMenu* Menu = Popup;
    // The submenus are filled again at each opening and the empty ones hidden afterwards, so the
    // hiding has to follow the building.
    connect(Popup, &QMenu::aboutToShow, this, [this, Menu] {
        BuildPeriodMenus(Menu);
        HideEmptyPeriodMenus(PeriodMenus(Menu));
    });
}

void TRiskDeskPage::BuildPeriodMenus(QMenu* Popup) {
    if (!Popup)
        return;
    const std::array<QMenu*, 5> Menus = PeriodMenus(Popup);
    const QString* Captions[] = {&cRDMinutes, &cRDHours, &cRDDays, &cRDMonths, &cRDYear};
    // Titles are set again from the shared captions at each build. All five submenus must exist,
    // which holds for a popup made by CreatePeriodPopup.
    for (int I = 0; I < 5; ++I)
        Menus[std::size_t(I)]->setTitle(*Captions[I]);
    BuildOptionPeriodMenus(Menus, [this](QAction* Item) { PeriodItemClick(Item); });
}

void TRiskDeskPage::PeriodItemClick(QAction* Item) {
    // The page in view takes the period.
    const uint Seconds = Item->property("Tag").toUInt();
    // Both popups send their items here, and the chosen sub-page tells which filter is meant. For
    // deals the period goes straight into the filter. For instruments it goes into SavedPeriod and
    // waits for the download button, so the rows in view keep the filter they were drawn with.
    if (FHooks.IsSubPageChosen(spDeals)) {
        SetPeriodListFromItem(Item, FilterRiskDeskDeals.Period);
        RiskDeskDealsPeriodEditBtn->setText(PeriodToText(Seconds));
    } else if (FHooks.IsSubPageChosen(spSymbols)) {
        SetPeriodListFromItem(Item, FilterRiskDeskSymbols.SavedPeriod);
        RiskDeskSymbolsOptionPeriodEditBtn->setText(PeriodToText(Seconds));
    }
}

void TRiskDeskPage::ApplyTypeClick(TFilterComboBox* Combo, int Index) {
    auto* Model = qobject_cast<QStandardItemModel*>(Combo->model());
    // A refill of the list (its signals held) ticks items as the filter says, not as a click does.
    if (!Model || FChangingChecks || Combo->signalsBlocked())
        return;
    // Setting a check state raises itemChanged, which leads back into this method. The flag makes
    // those inner calls return at once.
    FChangingChecks = true;
    // Item 0 is "all", and its state is copied to every other item. A click on a single type works
    // the other way round: with three types, ticking the last open one also ticks "all", and
    // unticking any of them clears it.
    if (Index == 0) {
        const Qt::CheckState All = Model->item(0)->checkState();
        for (int K = 1; K < Model->rowCount(); ++K)
            Model->item(K)->setCheckState(All);
    } else {
        bool Every = true;
        for (int K = 1; K < Model->rowCount(); ++K)
            Every = Every && Model->item(K)->checkState() == Qt::Checked;
        Model->item(0)->setCheckState(Every ? Qt::Checked : Qt::Unchecked);
    }
    FChangingChecks = false;
}

void TRiskDeskPage::CloseTypeList(TFilterComboBox* Combo, TRiskDeskTypeIndex* TypeIndex) {
    auto* Model = qobject_cast<QStandardItemModel*>(Combo->model());
    if (Model) {
        // The states are read before the items are changed below, so the test sees what the user
        // left.
        TRiskDeskTypeIndex States = CheckStates(Combo);
        if (TypeIndex)
            *TypeIndex = States;
        const bool None = std::none_of(States.begin(), States.end(), [](bool B) { return B; });
        // No ticks and "all" ticked mean the same: no restriction. Both are reduced to item 0
        // alone, so a list closed with everything ticked is stored as true followed by false
        // values. Ticks on types 1 and 3 are kept as they are.
        if (None || States[0]) {
            FChangingChecks = true;
            for (int K = 0; K < Model->rowCount(); ++K)
                Model->item(K)->setCheckState(K == 0 ? Qt::Checked : Qt::Unchecked);
            FChangingChecks = false;
            if (TypeIndex) {
                TypeIndex->fill(false);
                (*TypeIndex)[0] = true;
            }
        }
    }
    // Balances the EnterStopRefreshGrid made when the list opened. It stands outside the model
    // check, so the refresh resumes in any case.
    FHooks.ExitStopRefreshGrid();
}

void TRiskDeskPage::CreateDealsBar() {
    QWidget* Tools = FHolders.SubPages[spDeals].ToolPanel;
    auto* Row = qobject_cast<QHBoxLayout*>(Tools->layout());
    RiskDeskDealsGroupCmbx = BarCombo("RiskDeskDealsGroupCmbx", 196, Tools);
    RiskDeskDealsTraderIDEdt = new QLineEdit(Tools);
    RiskDeskDealsTraderIDEdt->setObjectName(QStringLiteral("RiskDeskDealsTraderIDEdt"));
    RiskDeskDealsTraderIDEdt->setFixedWidth(80);
    RiskDeskDealsTraderIDEdt->installEventFilter(new TDigitsOnly(RiskDeskDealsTraderIDEdt));
    RiskDeskDealsDataCmbx = BarCombo("RiskDeskDealsDataCmbx", 150, Tools);
    RiskDeskDealsTypeCle = BarCombo("RiskDeskDealsTypeCle", 110, Tools);
    RiskDeskDealsSymbolCmbx = BarCombo("RiskDeskDealsSymbolCmbx", 110, Tools);
    // This call sets RiskDeskDealsPeriodEditBtn, which the next two lines need. The popup does not
    // exist yet, which is why a function that returns it is passed.
    QWidget* DealsPeriod = PopupEdit("RiskDeskDealsPeriodEditBtn", "RiskDeskDealsPeriodButton", 110, Tools,
                                     RiskDeskDealsPeriodEditBtn, [this] { return RiskDeskDealsPeriodPopup; });
    RiskDeskDealsPeriodEditBtn->setText(cAllGroup);
    CreatePeriodPopup(RiskDeskDealsPeriodPopup, RiskDeskDealsPeriodEditBtn, true);
    RiskDeskDealsDownloadBtn = BarButton("RiskDeskDealsDownloadBtn", cMFDownload, Tools);
    const TSlot Slots[] = {{"RiskDeskDealsGroupLbl", &cMGroup, RiskDeskDealsGroupCmbx},
                           {"RiskDeskDealsTraderIDlbl", &cOSAccount, RiskDeskDealsTraderIDEdt},
                           {"RiskDeskDealsDataLbl", &cOPSPeriod, RiskDeskDealsDataCmbx},
                           {"RiskDeskDealsTypeLbl", &cOSGOptionType, RiskDeskDealsTypeCle},
                           {"RiskDeskDealsSymbolLbl", &cWCTClientsPositionsSymbol, RiskDeskDealsSymbolCmbx},
                           {"RiskDeskDealsPeriodLbl", &cRDOptionPeriod, DealsPeriod}};
    int At = 0;
    // Each slot takes two places, label then control. Six slots fill positions 0 to 11, the
    // download button goes to 12, and the stretch after it keeps the whole row to the left.
    for (const auto& [Name, Caption, Control] : Slots) {
        Row->insertWidget(At++, BarLabel(Name, *Caption, Tools));
        Row->insertWidget(At++, Control);
    }
    Row->insertWidget(At++, RiskDeskDealsDownloadBtn);
    Row->addStretch(1);

    // The groups are listed afresh at each opening and the current choice is selected again by its
    // name, as its position may have moved. Grid refreshes are held until OnCloseUp, so each
    // opening here has a matching release.
    RiskDeskDealsGroupCmbx->OnDropDown = [this] {
        FillGroupsCombo(RiskDeskDealsGroupCmbx, *Ctx.Data(), true,
                        GetSelectedGroupName(RiskDeskDealsGroupCmbx, *Ctx.Data()->Groups()), false, nullptr);
        FHooks.EnterStopRefreshGrid();
    };
    RiskDeskDealsSymbolCmbx->OnDropDown = [this] {
        const QString Chosen = RiskDeskDealsSymbolCmbx->currentText();
        FillSymbolFilterCombo(RiskDeskDealsSymbolCmbx, *Ctx.Data());
        // The "all" entry is passed as an empty name, the form in which the filter records keep it
        // too.
        SelectSymbolFilter(RiskDeskDealsSymbolCmbx, *Ctx.Data(), Chosen == cAllGroup ? QString() : Chosen);
        FHooks.EnterStopRefreshGrid();
    };
    RiskDeskDealsDataCmbx->OnDropDown = [this] {
        FillMonthPeriodCombo(RiskDeskDealsDataCmbx, ServerNow());
        FHooks.EnterStopRefreshGrid();
    };
    for (TFilterComboBox* C : {RiskDeskDealsGroupCmbx, RiskDeskDealsSymbolCmbx, RiskDeskDealsDataCmbx})
        C->OnCloseUp = [this] { FHooks.ExitStopRefreshGrid(); };
    // The activated signal comes from the user's choice and not from a refill, so filling the list
    // does not change the filter. The choice goes into SavedDateFilter and becomes the real filter
    // at the download.
    connect(RiskDeskDealsDataCmbx, &QComboBox::activated, this, [this](int) {
        ApplyMonthPeriod(RiskDeskDealsDataCmbx, FilterRiskDeskDeals.SavedDateFilter, true, ServerNow(),
                         PeriodDateDialog(Ctx.Window(), [this] { return ServerNow(); }));
    });
    RiskDeskDealsTypeCle->OnDropDown = [this] { FHooks.EnterStopRefreshGrid(); };
    RiskDeskDealsTypeCle->OnCloseUp = [this] {
        CloseTypeList(RiskDeskDealsTypeCle, &FilterRiskDeskDeals.TypeIndex);
    };
    RiskDeskDealsTypeCle->setAcceptDrops(true);
    // The page itself watches the list, and its eventFilter accepts the drop and refills the
    // ticks.
    RiskDeskDealsTypeCle->installEventFilter(this);
    // The ticks are items of the model, not selections of the combo, so their clicks are noticed
    // through itemChanged.
    if (auto* Model = qobject_cast<QStandardItemModel*>(RiskDeskDealsTypeCle->model()))
        connect(Model, &QStandardItemModel::itemChanged, this,
                [this](QStandardItem* Item) { ApplyTypeClick(RiskDeskDealsTypeCle, Item->row()); });
    connect(RiskDeskDealsDownloadBtn, &QPushButton::clicked, this,
            [this] { RiskDeskDealsDownloadBtnClick(); });
    FillMonthPeriodCombo(RiskDeskDealsDataCmbx, ServerNow());
    FillOptionTypeCheckListChecked(RiskDeskDealsTypeCle, FilterRiskDeskDeals.TypeIndex);
}

void TRiskDeskPage::CreateAccountsBar() {
    QWidget* Tools = FHolders.SubPages[spAccounts].ToolPanel;
    auto* Row = qobject_cast<QHBoxLayout*>(Tools->layout());
    RiskDeskAccountsGroupComboBox = BarCombo("RiskDeskAccountsGroupComboBox", 196, Tools);
    RiskDeskAccountsPeriodComboBox = BarCombo("RiskDeskAccountsPeriodComboBox", 170, Tools);
    RiskDeskAccountsDownloadButton = BarButton("RiskDeskAccountsDownloadButton", cMFDownload, Tools);
    SearchInRiskDeskAccountsEdit = new QLineEdit(Tools);
    SearchInRiskDeskAccountsEdit->setObjectName(QStringLiteral("SearchInRiskDeskAccountsEdit"));
    SearchInRiskDeskAccountsEdit->setFixedWidth(180);
    SearchInRiskDeskAccountsButton = BarButton("SearchInRiskDeskAccountsButton", cEFSearch, Tools);
    Row->insertWidget(0, BarLabel("RiskDeskAccountsGroupLabel", cMGroup, Tools));
    Row->insertWidget(1, RiskDeskAccountsGroupComboBox);
    Row->insertWidget(2, BarLabel("RiskDeskAccountsPeriodLabel", clblPeriod, Tools));
    Row->insertWidget(3, RiskDeskAccountsPeriodComboBox);
    Row->insertWidget(4, RiskDeskAccountsDownloadButton);
    // The stretch separates the filters on the left from the search box and its button, which end
    // up at the right edge.
    Row->addStretch(1);
    Row->addWidget(SearchInRiskDeskAccountsEdit);
    Row->addWidget(SearchInRiskDeskAccountsButton);
    FHooks.ShowSearchPlaceholder(SearchInRiskDeskAccountsEdit);
    SearchInRiskDeskAccountsEdit->installEventFilter(this);

    RiskDeskAccountsGroupComboBox->OnDropDown = [this] {
        FillGroupsCombo(RiskDeskAccountsGroupComboBox, *Ctx.Data(), true,
                        GetSelectedGroupName(RiskDeskAccountsGroupComboBox, *Ctx.Data()->Groups()), false,
                        nullptr);
        FHooks.EnterStopRefreshGrid();
    };
    RiskDeskAccountsGroupComboBox->OnCloseUp = [this] { FHooks.ExitStopRefreshGrid(); };
    // The chosen group waits in SavedGroupName until the download button copies it to GroupName.
    connect(RiskDeskAccountsGroupComboBox, &QComboBox::activated, this, [this](int) {
        FilterRiskDeskAccounts.SavedGroupName =
            GetFilterGroupName(RiskDeskAccountsGroupComboBox, *Ctx.Data()->Groups());
    });
    RiskDeskAccountsPeriodComboBox->OnDropDown = [this] {
        FillMonthPeriodCombo(RiskDeskAccountsPeriodComboBox, ServerNow());
        FHooks.EnterStopRefreshGrid();
    };
    RiskDeskAccountsPeriodComboBox->OnCloseUp = [this] { RiskDeskAccountsPeriodComboBoxCloseUp(); };
    // The list closes before the choice is applied: the range text follows the change as well.
    connect(RiskDeskAccountsPeriodComboBox, &QComboBox::activated, this, [this](int) {
        ApplyMonthPeriod(RiskDeskAccountsPeriodComboBox, FilterRiskDeskAccounts.SavedDateFilter, true,
                         ServerNow(), PeriodDateDialog(Ctx.Window(), [this] { return ServerNow(); }));
        ShowAccountsRangeText();
    });
    connect(RiskDeskAccountsDownloadButton, &QPushButton::clicked, this,
            [this] { RiskDeskAccountsDownloadButtonClick(); });
    // The search asks only for a rebuild of the accounts grid, not for a download. The text is
    // read by AccountsSearchText when the grid is drawn.
    connect(SearchInRiskDeskAccountsButton, &QPushButton::clicked, this,
            [this] { Ctx.RefreshOrAddQueueGrid(sRiskDeskAccounts); });
    // Enter does the same as the button and respects it being disabled.
    connect(SearchInRiskDeskAccountsEdit, &QLineEdit::returnPressed, this, [this] {
        if (SearchInRiskDeskAccountsButton->isEnabled())
            SearchInRiskDeskAccountsButton->click();
    });
    FillMonthPeriodCombo(RiskDeskAccountsPeriodComboBox, ServerNow());
}

// Builds one line of the form "From: start To: end", with the captions and dates in the shared
// text format.
QString TRiskDeskPage::AccountsRangeText(const TDateFilter& Filter) {
    return cCPSFrom + QStringLiteral(": ") + Unit_QueryTypes::DateTimeToStr(Filter.StartDate) +
           QLatin1Char(' ') + cCPSTo + QStringLiteral(": ") + Unit_QueryTypes::DateTimeToStr(Filter.EndDate);
}

void TRiskDeskPage::ShowAccountsRangeText() {
    // The range the next download asks for, which is what the bar shows.
    const TDateFilter& F = FilterRiskDeskAccounts.SavedDateFilter;
    QComboBox* Combo = RiskDeskAccountsPeriodComboBox;
    // The list must be long enough to have the "choose" item, that item must be the current one,
    // and the filter must hold a chosen range. For a plain month the item's own text is already
    // right.
    if (Combo->count() <= cMonthChoose || Combo->currentIndex() != cMonthChoose ||
        F.DateComboIndex != cMonthChoose)
        return;
    // Changing the text and the index would otherwise raise the combo's signals and look like a
    // new choice.
    const QSignalBlocker Quiet(Combo);
    const QString Text = AccountsRangeText(F);
    Combo->setItemText(cMonthChoose, Text);
    Combo->setCurrentIndex(cMonthChoose);
    // Both dates stay readable: the box grows to the text (its arrow and frame beside it).
    const int Wanted = Combo->fontMetrics().horizontalAdvance(Text) + 40;
    // The box grows but does not shrink. A text 260 pixels wide needs 300, so a box of 170 is
    // widened to 300, and a shorter text later leaves it at that width.
    if (Wanted > Combo->width())
        Combo->setFixedWidth(Wanted);
}

void TRiskDeskPage::ReapplyMonthPeriod() {
    // The months of the list are those of the server's date; a chosen range stays as it is.
    QComboBox* Combo = RiskDeskAccountsPeriodComboBox;
    if (Combo->currentIndex() == cMonthChoose)
        return;
    FillMonthPeriodCombo(Combo, ServerNow());
    // The last argument is null because a chosen range was ruled out above, so no date dialog is
    // needed.
    ApplyMonthPeriod(Combo, FilterRiskDeskAccounts.SavedDateFilter, false, ServerNow(), nullptr);
}

void TRiskDeskPage::RiskDeskAccountsPeriodComboBoxCloseUp() {
    FHooks.UpdateAutomaticSort(false);
    FHooks.ExitStopRefreshGrid();
    // Opening the list refilled it, which may have put the plain caption back. If the list is
    // closed without a new choice, the range text is restored here.
    ShowAccountsRangeText();
}

void TRiskDeskPage::CreateSymbolsBar() {
    QWidget* Tools = FHolders.SubPages[spSymbols].ToolPanel;
    auto* Row = qobject_cast<QHBoxLayout*>(Tools->layout());
    QWidget* GroupingHolder =
        PopupEdit("RiskDeskSymbolsGroupingEditBtn", "RiskDeskSymbolsGroupingButton", 230, Tools,
                  RiskDeskSymbolsGroupingEditBtn, [this] { return RiskDeskSymbolsGroupingPopup; });
    // The popup's "Change grouping" becomes the submenu of every order of the keys.
    RiskDeskSymbolsGroupingPopup = new QMenu(Ctx.Window());
    RiskDeskSymbolsGroupingPopup->setObjectName(QStringLiteral("RiskDeskSymbolsGroupingPopup"));
    RiskDeskSymbolsGroupingMI = RiskDeskSymbolsGroupingPopup->addMenu(cRDChangeGrouping);
    RiskDeskSymbolsGroupingMI->setObjectName(QStringLiteral("RiskDeskSymbolsGroupingMI"));
    // The submenu is rebuilt at each opening from the text in the edit, so it matches the order
    // shown there, even if that has not been downloaded yet.
    connect(RiskDeskSymbolsGroupingPopup, &QMenu::aboutToShow, this, [this] {
        BuildRiskDeskGroupingMenu(RiskDeskSymbolsGroupingMI, RiskDeskSymbolsGroupingEditBtn->text(),
                                  [this](QAction* Item) { RiskDeskSymbolsGroupByMenuItemClick(Item); });
    });
    RiskDeskSymbolsGroupingEditBtn->setText(RiskDeskGroupingText(Grouping()));
    RiskDeskSymbolsPeriodComboBox = BarCombo("RiskDeskSymbolsPeriodComboBox", 150, Tools);
    RiskDeskSymbolsTypeCle = BarCombo("RiskDeskSymbolsTypeCle", 110, Tools);
    RiskDeskSymbolsSymbolComboBox = BarCombo("RiskDeskSymbolsSymbolComboBox", 110, Tools);
    QWidget* SymbolsPeriod =
        PopupEdit("RiskDeskSymbolsOptionPeriodEditBtn", "RiskDeskSymbolsOptionPeriodButton", 110, Tools,
                  RiskDeskSymbolsOptionPeriodEditBtn, [this] { return RiskDeskSymbolsOptionPeriodPopup; });
    RiskDeskSymbolsOptionPeriodEditBtn->setText(cAllGroup);
    CreatePeriodPopup(RiskDeskSymbolsOptionPeriodPopup, RiskDeskSymbolsOptionPeriodEditBtn, false);
    RiskDeskSymbolsDownloadButton = BarButton("RiskDeskSymbolsDownloadButton", cMFDownload, Tools);
    const TSlot Slots[] = {
        {"RiskDeskSymbolsGroupingLabel", &cRDGrouping, GroupingHolder},
        {"RiskDeskSymbolsPeriodLabel", &clblPeriod, RiskDeskSymbolsPeriodComboBox},
        {"RiskDeskSymbolsTypeLabel", &cOSGOptionType, RiskDeskSymbolsTypeCle},
        {"RiskDeskSymbolsSymbolLabel", &cWCTClientsPositionsSymbol, RiskDeskSymbolsSymbolComboBox},
        {"RiskDeskSymbolsPeriodLbl", &cRDOptionPeriod, SymbolsPeriod}};
    // Same layout as the deals bar with five slots: positions 0 to 9 hold labels and controls, and
    // the button goes to 10.
    int At = 0;
    for (const auto& [Name, Caption, Control] : Slots) {
        Row->insertWidget(At++, BarLabel(Name, *Caption, Tools));
        Row->insertWidget(At++, Control);
    }
    Row->insertWidget(At++, RiskDeskSymbolsDownloadButton);
    Row->addStretch(1);

    RiskDeskSymbolsPeriodComboBox->OnDropDown = [this] {
        FillMonthPeriodCombo(RiskDeskSymbolsPeriodComboBox, ServerNow());
        FHooks.EnterStopRefreshGrid();
    };
    RiskDeskSymbolsSymbolComboBox->OnDropDown = [this] {
        const QString Chosen = RiskDeskSymbolsSymbolComboBox->currentText();
        FillSymbolFilterCombo(RiskDeskSymbolsSymbolComboBox, *Ctx.Data());
        SelectSymbolFilter(RiskDeskSymbolsSymbolComboBox, *Ctx.Data(),
                           Chosen == cAllGroup ? QString() : Chosen);
        FHooks.EnterStopRefreshGrid();
    };
    for (TFilterComboBox* C : {RiskDeskSymbolsPeriodComboBox, RiskDeskSymbolsSymbolComboBox})
        C->OnCloseUp = [this] { FHooks.ExitStopRefreshGrid(); };
    connect(RiskDeskSymbolsPeriodComboBox, &QComboBox::activated, this, [this](int) {
        // The server makes the sums for a period, so another period cannot be shown from the rows
        // already loaded. The flag makes the next press of the button ask the server.
        FilterRiskDeskSymbols.IsNeedDownload = true;
        ApplyMonthPeriod(RiskDeskSymbolsPeriodComboBox, FilterRiskDeskSymbols.SavedDateFilter, true,
                         ServerNow(), PeriodDateDialog(Ctx.Window(), [this] { return ServerNow(); }));
    });
    RiskDeskSymbolsTypeCle->OnDropDown = [this] { FHooks.EnterStopRefreshGrid(); };
    // Null is passed because this page reads the ticks from the list itself when the download
    // button is pressed. The list is still tidied on closing.
    RiskDeskSymbolsTypeCle->OnCloseUp = [this] { CloseTypeList(RiskDeskSymbolsTypeCle, nullptr); };
    if (auto* Model = qobject_cast<QStandardItemModel*>(RiskDeskSymbolsTypeCle->model()))
        connect(Model, &QStandardItemModel::itemChanged, this,
                [this](QStandardItem* Item) { ApplyTypeClick(RiskDeskSymbolsTypeCle, Item->row()); });
    connect(RiskDeskSymbolsDownloadButton, &QPushButton::clicked, this,
            [this] { RiskDeskSymbolsDownloadButtonClick(); });
    FillMonthPeriodCombo(RiskDeskSymbolsPeriodComboBox, ServerNow());
    FillOptionTypeCheckListChecked(RiskDeskSymbolsTypeCle, FilterRiskDeskSymbols.TypeIndex);
    FillSymbolFilterCombo(RiskDeskSymbolsSymbolComboBox, *Ctx.Data());
    // The deals page's list is filled here as well, which is why the deals bar has to exist by
    // now.
    FillSymbolFilterCombo(RiskDeskDealsSymbolCmbx, *Ctx.Data());
}

// --- page buttons ---

void TRiskDeskPage::BeginPage(int Page) {
    // Shared start of the three page buttons. It runs before they fill the filter bar, since
    // CheckPeriodFilter asks which sub-page is chosen.
    FHooks.BeginSubPageSwitch(Page);
    FHooks.UpdateAutomaticSort(true);
    FHooks.ShowSubPagePanel(Page);
}

// Unlike the other two page buttons, this one rebuilds at once and does not queue a refresh. The
// rebuild is the light one: it keeps the list of deals and the totals recorded by the last full
// one.
void TRiskDeskPage::RiskDeskDealsButtonPnlClick() {
    BeginPage(spDeals);
    BuildPeriodMenus(RiskDeskDealsPeriodPopup);
    FillFilterControls(rdpDeals);
    AutoSizeGridColumns(FRiskDeskDealsGrd, sRiskDeskDeals);
    RebuildDeals(false);
    CheckPeriodFilter();
}

void TRiskDeskPage::ShowAsFirstChosen(TGridType GridType) {
    switch (GridType) {
    // Prices that came while the page was out of view fill in what its totals lacked.
    case sRiskDeskDeals:
        // The totals remember which prices they lacked. If one has come since, only the totals are
        // rewritten here, while the other two pages are redrawn. Without news the grid stays as it
        // is and just its columns are fitted.
        if (RiskDeskRatesArrived(FDealsTotals, *Ctx.Data()))
            FillInDealsTotals();
        AutoSizeGridColumns(FRiskDeskDealsGrd, sRiskDeskDeals);
        BuildPeriodMenus(RiskDeskDealsPeriodPopup);
        break;
    case sRiskDeskAccounts:
        if (RiskDeskRatesArrived(FAccountsTotals, *Ctx.Data()))
            RebuildAccounts();
        AutoSizeGridColumns(FRiskDeskAccountsGrid, sRiskDeskAccounts);
        break;
    case sRiskDeskSymbols:
        if (RiskDeskRatesArrived(FSymbolsTotals, *Ctx.Data()))
            RebuildSymbols();
        AutoSizeGridColumns(FRiskDeskSymbolsGrid, sRiskDeskSymbols);
        BuildPeriodMenus(RiskDeskSymbolsOptionPeriodPopup);
        break;
    default:
        break;
    }
}

void TRiskDeskPage::RiskDeskAccountsButtonPanelClick() {
    BeginPage(spAccounts);
    // The controls must be filled before the range text is shown, because that text depends on the
    // combo's current item and on the saved date filter.
    FillFilterControls(rdpAccounts);
    ShowAccountsRangeText();
    AutoSizeGridColumns(FRiskDeskAccountsGrid, sRiskDeskAccounts);
    Ctx.RefreshOrAddQueueGrid(sRiskDeskAccounts);
}

void TRiskDeskPage::RiskDeskSymbolsButtonPanelClick() {
    BeginPage(spSymbols);
    FillFilterControls(rdpSymbols);
    AutoSizeGridColumns(FRiskDeskSymbolsGrid, sRiskDeskSymbols);
    BuildPeriodMenus(RiskDeskSymbolsOptionPeriodPopup);
    Ctx.RefreshOrAddQueueGrid(sRiskDeskSymbols);
}

void TRiskDeskPage::FillFilterControls(int Kind) {
    // The bar shows what its filter record holds: what the profile stored or the last download
    // asked for. Its Saved fields start again from the record's plain ones.
    const Structure::TData& Data = *Ctx.Data();
    auto PeriodText = [](const QStringList& Periods) {
        if (Periods.isEmpty())
            return cAllGroup;
        // More than one period is shown as the "several" caption, since the edit has no room for a
        // list. A single entry such as "3600" is turned into its readable form.
        return Periods.size() > 1 ? cSeveral : PeriodToText(Periods.first().toUInt());
    };
    switch (Kind) {
    case rdpDeals: {
        TFilterRiskDeskDeals& F = FilterRiskDeskDeals;
        FillGroupsCombo(RiskDeskDealsGroupCmbx, Data, true, F.GroupName, false, nullptr);
        SelectSymbolFilter(RiskDeskDealsSymbolCmbx, Data, F.SymbolName);
        FillMonthPeriodCombo(RiskDeskDealsDataCmbx, ServerNow());
        SetDateFilterCombo(RiskDeskDealsDataCmbx, F.DateFilter);
        // The saved copy is what the download button reads. Without this line an earlier choice
        // that was never downloaded would return, although the bar shows the stored filter.
        F.SavedDateFilter = F.DateFilter;
        FillOptionTypeCheckListChecked(RiskDeskDealsTypeCle, F.TypeIndex);
        // A trader ID of 0 means any account and leaves the edit empty. The download turns an
        // empty edit back into 0.
        RiskDeskDealsTraderIDEdt->setText(F.TraderID > 0 ? QString::number(F.TraderID) : QString());
        RiskDeskDealsPeriodEditBtn->setText(PeriodText(F.Period));
        break;
    }
    case rdpAccounts: {
        TFilterRiskDeskAccounts& F = FilterRiskDeskAccounts;
        FillGroupsCombo(RiskDeskAccountsGroupComboBox, Data, true, F.GroupName, false, nullptr);
        // The accounts page sends its group from the saved copy, so the copy has to match the
        // combo just filled.
        F.SavedGroupName = F.GroupName;
        FillMonthPeriodCombo(RiskDeskAccountsPeriodComboBox, ServerNow());
        F.SavedDateFilter = F.DateFilter;
        SetDateFilterCombo(RiskDeskAccountsPeriodComboBox, F.DateFilter);
        break;
    }
    case rdpSymbols: {
        TFilterRiskDeskSymbols& F = FilterRiskDeskSymbols;
        RiskDeskSymbolsGroupingEditBtn->setText(RiskDeskGroupingText(Grouping()));
        FillMonthPeriodCombo(RiskDeskSymbolsPeriodComboBox, ServerNow());
        SetDateFilterCombo(RiskDeskSymbolsPeriodComboBox, F.DateFilter);
        F.SavedDateFilter = F.DateFilter;
        FillOptionTypeCheckListChecked(RiskDeskSymbolsTypeCle, F.TypeIndex);
        SelectSymbolFilter(RiskDeskSymbolsSymbolComboBox, Data, F.SymbolName);
        // Starting again from Period drops a period picked but not downloaded, so the text below
        // describes the rows in view.
        F.SavedPeriod = F.Period;
        RiskDeskSymbolsOptionPeriodEditBtn->setText(PeriodText(F.SavedPeriod));
        break;
    }
    default:
        return;
    }
    CheckPeriodFilter();
}

// Rewrites the period text of the chosen page from its filter: none, several or one. For
// instruments it reads Period and not SavedPeriod. When the accounts page is chosen neither edit
// is touched.
void TRiskDeskPage::CheckPeriodFilter() {
    auto Text = [](const QStringList& Periods) {
        if (Periods.isEmpty())
            return cAllGroup;
        if (Periods.size() > 1)
            return cSeveral;
        return PeriodToText(Periods.first().toUInt());
    };
    if (FHooks.IsSubPageChosen(spDeals))
        RiskDeskDealsPeriodEditBtn->setText(Text(FilterRiskDeskDeals.Period));
    else if (FHooks.IsSubPageChosen(spSymbols))
        RiskDeskSymbolsOptionPeriodEditBtn->setText(Text(FilterRiskDeskSymbols.Period));
}

void TRiskDeskPage::SelectPeriodClick() {
    const bool Deals = FHooks.IsSubPageChosen(spDeals);
    const bool Symbols = FHooks.IsSubPageChosen(spSymbols);
    if (!Deals && !Symbols)
        return;
    // The period list is opened without waiting for it, so the edit could be gone when it is
    // saved. The guarded pointer is tested before the text is set.
    QPointer<QLineEdit> Field(Deals ? RiskDeskDealsPeriodEditBtn : RiskDeskSymbolsOptionPeriodEditBtn);
    const QStringList& Periods = Deals ? FilterRiskDeskDeals.Period : FilterRiskDeskSymbols.SavedPeriod;
    // An empty list counts as "all" even when the edit shows something else.
    const bool All = (Field && Field->text() == cAllGroup) || Periods.isEmpty();
    auto* Form = new TPeriodListForm(Ctx.Window(), OfferedOptionPeriods(), All, Periods);
    // The page is captured as a guarded pointer and the Deals flag by value. The choice therefore
    // goes to the page the list was opened from, even if the user has switched to another one
    // meanwhile.
    Form->OnSave = [Self = QPointer<TRiskDeskPage>(this), Deals, Field](const QString& Text,
                                                                        const QStringList& Chosen) {
        if (!Self)
            return;
        (Deals ? Self->FilterRiskDeskDeals.Period : Self->FilterRiskDeskSymbols.SavedPeriod) = Chosen;
        if (Field)
            Field->setText(Text);
    };
    Form->show();
}

bool TRiskDeskPage::IsPageShown(TGridType GridType) const {
    return Ctx.IsGridInView(GridType);
}

// --- downloads ---

QString TRiskDeskPage::PeriodFilterText(const QStringList& Periods) {
    // The text goes into the deals request as it is. No periods give "All", while "60" and "3600"
    // give "(60,3600)".
    if (Periods.isEmpty())
        return QStringLiteral("All");
    return QLatin1Char('(') + Periods.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString TRiskDeskPage::OptionTypeFilterText(const TRiskDeskTypeIndex& TypeIndex) {
    // Item 0 overrides the others. With types 1 and 3 ticked the result is "(1,3)", the numbers
    // being the positions in the list. CloseTypeList turns an empty choice into "all", so closing
    // the list with no ticks does not lead to "()".
    if (TypeIndex[0])
        return QStringLiteral("All");
    QStringList Chosen;
    for (std::size_t I = 1; I < TypeIndex.size(); ++I)
        if (TypeIndex[I])
            Chosen << QString::number(I);
    return QLatin1Char('(') + Chosen.join(QLatin1Char(',')) + QLatin1Char(')');
}

TRequestAnswerHandler TRiskDeskPage::DownloadHandler(QPushButton* Button, bool UnlockMain) {
    // Wraps the window's own answer handler. The answer may come after the page or its button is
    // gone, so both are held by guarded pointers and tested before use.
    const TRequestAnswerHandler Window = Ctx.AnswerHandler();
    QPointer<TRiskDeskPage> Self(this);
    QPointer<QPushButton> B(Button);
    return [Self, Window, B, UnlockMain](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
        // The window's handler runs first, so the answer has been passed on before the user can
        // press the button again.
        if (Window)
            Window(Request, Answer, Result);
        // Whatever the verdict, the wait is over: the button and the window take input again.
        if (B)
            B->setEnabled(true);
        // Only the deals download locks the main window, so the other two pass false and just get
        // their button back.
        if (UnlockMain && Self)
            Self->EndDealsWait();
    };
}

// Undoes the three things the deals download did: the preloader, the lock of the main window and
// the disabled button. It is reached from the answer as well as from the time-out, so a further
// step added to the wait must be taken back here.
void TRiskDeskPage::EndDealsWait() {
    FHooks.HidePreloader();
    Ctx.Session().LockedWindows().Unlock(WindowClass::TMainForm);
    RiskDeskDealsDownloadBtn->setEnabled(true);
}

void TRiskDeskPage::RiskDeskDealsDownloadBtnClick() {
    try {
        TFilterRiskDeskDeals& F = FilterRiskDeskDeals;
        // The period chosen in the bar becomes the filter's own at this point. The group, account
        // and symbol are read straight from the controls below.
        F.DateFilter = F.SavedDateFilter;
        F.GroupName = GetFilterGroupName(RiskDeskDealsGroupCmbx, *Ctx.Data()->Groups());
        bool Ok = false;
        const int TraderID = RiskDeskDealsTraderIDEdt->text().toInt(&Ok);
        // An empty edit, a number too large for an int, or 0 all give 0, which stands for any
        // account. "1205" gives 1205.
        F.TraderID = Ok && TraderID > 0 ? TraderID : 0;
        const Structure::TSymbol* Symbol =
            Ctx.Data()->Symbols()->GetSymbolByName(RiskDeskDealsSymbolCmbx->currentText());
        // A text that names no symbol, as the "all" entry, leaves the name empty, which means no
        // restriction.
        F.SymbolName = Symbol ? Symbol->SymbolName() : QString();
        Ctx.Data()->DeleteAllNotOptionsRiskDeskOperations();
        const QString PeriodText = PeriodFilterText(F.Period);
        const QString TypeText = OptionTypeFilterText(F.TypeIndex);
        Ctx.Data()->DeleteAllOptionsOperations();
        TServerRequests* Link = Ctx.Server();
        if (!Link)
            return;
        Link->Manager_GetAllOptionDealsByFilter(GetGroupIDByName(*Ctx.Data()->Groups(), F.GroupName, 0),
                                                F.DateFilter.StartDate, F.DateFilter.EndDate, F.TraderID,
                                                F.SymbolName, PeriodText, TypeText,
                                                DownloadHandler(RiskDeskDealsDownloadBtn, true), mptHigh, 3);
        // The button and the window are blocked after the request call. If that call throws, the
        // catch below logs it and nothing stays locked.
        RiskDeskDealsDownloadBtn->setEnabled(false);
        Ctx.Session().LockedWindows().Lock(WindowClass::TMainForm);
        // Should no answer come, the time-out ends the wait the same way.
        FHooks.ShowPreloader(cDealsTimeoutMs, 1000, [Self = QPointer<TRiskDeskPage>(this)] {
            if (Self)
                Self->EndDealsWait();
        });
    } catch (const std::exception& E) {
        LogMessage(QString::fromUtf8(E.what()), QStringLiteral("Error"), 1);
    }
}

void TRiskDeskPage::RiskDeskAccountsDownloadButtonClick() {
    TFilterRiskDeskAccounts& F = FilterRiskDeskAccounts;
    F.GroupName = F.SavedGroupName;
    // Combo item 0 has no end date, so a value left over from an earlier choice is reset to 0
    // before the filter is copied.
    if (F.SavedDateFilter.DateComboIndex == 0)
        F.SavedDateFilter.EndDate = 0;
    F.DateFilter = F.SavedDateFilter;
    TServerRequests* Link = Ctx.Server();
    if (!Link || !Ctx.UseOptions())
        return;
    Link->Manager_GetRiskDeskAccounts(F.GroupName, F.DateFilter.StartDate, F.DateFilter.EndDate,
                                      DownloadHandler(RiskDeskAccountsDownloadButton, false), mptHigh, 3);
    // Reached only when the request was made. The handler passed with it enables the button again,
    // so disabling it on the early return above would leave it dead.
    RiskDeskAccountsDownloadButton->setEnabled(false);
}

Unit_QueryTypes::TRiskDeskSymbolsGroupByOrder TRiskDeskPage::Grouping() const {
    Unit_QueryTypes::TRiskDeskSymbolsGroupByOrder Order{};
    // The stored numbers are forced into 0 to 2 before they become keys, so a stored 7 is read as
    // 2 and -1 as 0. The record itself is not changed.
    for (std::size_t I = 0; I < 3; ++I)
        Order[I] = TRiskDeskSymbolsGroupBy(std::clamp(FGroupByOrder[I], 0, 2));
    return Order;
}

void TRiskDeskPage::RiskDeskSymbolsGroupByMenuItemClick(QAction* Item) {
    const QString Path = GetGroupingPathText(Item, RiskDeskSymbolsGroupingMI);
    // Another order needs other sums from the server, so a download is marked as needed. The
    // change of headers is only noted here and done in RiskDeskSymbolsAnswered, so the rows in
    // view keep headers that fit them. Picking the order already shown marks nothing.
    if (RiskDeskSymbolsGroupingEditBtn->text() != Path) {
        FilterRiskDeskSymbols.IsNeedDownload = true;
        FilterRiskDeskSymbols.IsNeedChangeGrouping = true;
    }
    RiskDeskSymbolsGroupingEditBtn->setText(Path);
}

void TRiskDeskPage::RiskDeskSymbolsDownloadButtonClick() {
    TFilterRiskDeskSymbols& F = FilterRiskDeskSymbols;
    // Stops the updating of the grid by quotes until RebuildSymbols sets the flag again.
    F.IsUpdatingAllowed = false;
    if (!RiskDeskSymbolsGroupingEditBtn->text().isEmpty()) {
        // A separator is added at the end so that the last key is cut off like the others. "A - B
        // - C" becomes "A - B - C - ", and the three passes take A, B and C, each time dropping
        // the key and the 3 characters after it.
        QString Rest = RiskDeskSymbolsGroupingEditBtn->text() + QStringLiteral(" - ");
        for (std::size_t I = 0; I < 3; ++I) {
            const int At = Rest.indexOf(QStringLiteral(" - "));
            FGroupByOrder[I] = GroupingKeyFromText(Rest.left(At));
            Rest = Rest.mid(At + 3);
        }
    }
    if (F.SavedDateFilter.DateComboIndex == 0)
        F.SavedDateFilter.EndDate = 0;
    F.DateFilter = F.SavedDateFilter;
    // Read from the list itself, since closing it stores nothing for this page.
    F.TypeIndex = CheckStates(RiskDeskSymbolsTypeCle);
    const Structure::TSymbol* Symbol =
        Ctx.Data()->Symbols()->GetSymbolByName(RiskDeskSymbolsSymbolComboBox->currentText());
    F.SymbolName = Symbol ? Symbol->SymbolName() : QString();
    F.Period = F.SavedPeriod;
    if (!F.IsNeedDownload) {
        const TDateTime Now = Ctx.ServerTime();
        // Sums of a period that is still running may have changed, so they are asked for again.
        // With a start of 100 and an end of 130, a server time of 115 means a download and 140
        // does not. An end date of 0 has no limit and is treated as running.
        F.IsNeedDownload =
            F.DateFilter.EndDate == 0 || (F.DateFilter.StartDate <= Now && Now <= F.DateFilter.EndDate);
    }
    if (!F.IsNeedDownload) {
        // The loaded rows are still good, so a new type, symbol or option period is applied by
        // redrawing them.
        Ctx.RefreshOrAddQueueGrid(sRiskDeskSymbols);
        return;
    }
    if (TServerRequests* Link = Ctx.Server(); Link && Ctx.UseOptions()) {
        // Only the dates and the grouping go to the server. The type, symbol and option period
        // stay in the filter record, which RebuildSymbols hands to the drawing.
        Link->Manager_GetRiskDeskSymbols(F.DateFilter.StartDate, F.DateFilter.EndDate, Grouping(),
                                         DownloadHandler(RiskDeskSymbolsDownloadButton, false), mptHigh, 3);
        RiskDeskSymbolsDownloadButton->setEnabled(false);
    }
    F.IsNeedDownload = false;
}

void TRiskDeskPage::MakeColumnHeadersRiskDeskSymbolsGrid() {
    // The headers follow the grouping, so the columns menu is rebuilt with them and lists the
    // columns now present.
    MakeRiskDeskSymbolsHead(FRiskDeskSymbolsGrid, Grouping(), FilterRiskDeskSymbols.IsNeedChangeGrouping);
    if (FSymbolsColumnsMenu)
        BuildColumnsMenu(FRiskDeskSymbolsGrid, FSymbolsColumnsMenu, sRiskDeskSymbols);
}

bool TRiskDeskPage::IsRiskDeskSymbolsGridUpdatingAllowed() const {
    // The instruments report shows the sums of its download's period as the server made them:
    // quotes never rewrite it.
    return false;
}

// --- rebuilds ---

void TRiskDeskPage::RebuildDeals(bool Full) {
    // A full rebuild hands in FDealsTotals to be filled. A light one passes null, so the totals
    // recorded by the last full rebuild survive and can be checked for missing prices below.
    QString Text =
        DrawRiskDeskDealsGrid(FRiskDeskDealsGrd, *Ctx.Data(), Full, std::uint8_t(FAdditionalParameters36),
                              Full ? &FDealsTotals : nullptr);
    if (Full) {
        // Records which deals the rows were made from. FillInDealsTotals later reworks the totals
        // from this list and not from whatever is loaded by then.
        FDealsListed = Ctx.Data()->RiskDeskOptionDeals;
        FDealsRows = FDealsTotals.DealsCount;
    } else if (RiskDeskRatesArrived(FDealsTotals, *Ctx.Data())) {
        // A price that was missing at the last full rebuild has arrived, so the status text is
        // replaced by the one with the completed totals.
        Text = FillInDealsTotals();
    }
    FHooks.SetStatusPanelText(0, Text);
}

// Rewrites the totals without redrawing the deal rows, and returns the text for the status bar. It
// needs a full rebuild before it, as that supplies both the list and the totals.
QString TRiskDeskPage::FillInDealsTotals() {
    return RewriteRiskDeskDealsTotals(FRiskDeskDealsGrd, FDealsListed, *Ctx.Data(), &FDealsTotals);
}

void TRiskDeskPage::RebuildAccounts() {
    // The false and the empty name ask for the whole grid. RefreshOnQuote makes the same call with
    // true and a symbol's name. The search text is passed in both, so a quote does not bring back
    // accounts the search left out.
    FHooks.SetStatusPanelText(0, DrawRiskDeskAccountsGrid(FRiskDeskAccountsGrid, *Ctx.Data(), false,
                                                          QString(), AccountsSearchText(), &FAccountsTotals));
}

void TRiskDeskPage::RebuildSymbols() {
    FHooks.SetStatusPanelText(0, DrawRiskDeskSymbolsGrid(FRiskDeskSymbolsGrid, *Ctx.Data(),
                                                         FilterRiskDeskSymbols, Grouping(), false, QString(),
                                                         &FSymbolsTotals));
    // Settles whether quotes may move the fresh rows, after the download button had switched that
    // off.
    FilterRiskDeskSymbols.IsUpdatingAllowed = IsRiskDeskSymbolsGridUpdatingAllowed();
}

// Entry for the refresh engine. The columns are fitted after each rebuild, since their widths
// depend on the new texts. Grid types of other pages are ignored.
void TRiskDeskPage::RefreshGrid(TGridType GridType) {
    switch (GridType) {
    case sRiskDeskDeals:
        RebuildDeals(true);
        AutoSizeGridColumns(FRiskDeskDealsGrd, sRiskDeskDeals);
        break;
    case sRiskDeskAccounts:
        RebuildAccounts();
        AutoSizeGridColumns(FRiskDeskAccountsGrid, sRiskDeskAccounts);
        break;
    case sRiskDeskSymbols:
        RebuildSymbols();
        AutoSizeGridColumns(FRiskDeskSymbolsGrid, sRiskDeskSymbols);
        break;
    default:
        break;
    }
}

void TRiskDeskPage::RiskDeskSymbolsAnswered() {
    // The headers change once the answer is there and before its rows are drawn under them.
    // Clearing the flag afterwards keeps the next answer from building them again, and it must
    // come second because the header code reads it.
    if (FilterRiskDeskSymbols.IsNeedChangeGrouping) {
        MakeColumnHeadersRiskDeskSymbolsGrid();
        FilterRiskDeskSymbols.IsNeedChangeGrouping = false;
    }
}

QString TRiskDeskPage::AccountsSearchText() const {
    // The placeholder is real text in the edit, so it must not be taken for a search. An edit that
    // has not been created yet also gives an empty text, which means no search.
    if (!SearchInRiskDeskAccountsEdit || FHooks.IsSearchPlaceholderShown(SearchInRiskDeskAccountsEdit))
        return QString();
    const QString Text = SearchInRiskDeskAccountsEdit->text().trimmed();
    return Text == cEnterTheKeyword ? QString() : Text;
}

// Handles a batch of changed symbols for the one page in view. Pages out of view do nothing here
// and catch up in ShowAsFirstChosen, which checks whether missing prices have come.
void TRiskDeskPage::RefreshOnQuote(const QSet<QString>& Symbols) {
    if (IsPageShown(sRiskDeskDeals)) {
        // The deals' totals keep the prices of their fill; only a figure that lacked one fills in.
        if (RiskDeskRatesArrived(FDealsTotals, *Ctx.Data(), &Symbols))
            FHooks.SetStatusPanelText(0, FillInDealsTotals());
    } else if (IsPageShown(sRiskDeskAccounts)) {
        // Each symbol updates the rows on its own, and each call returns the status text for the
        // totals so far, so the panel ends with the text of the last one.
        for (const QString& Name : Symbols)
            FHooks.SetStatusPanelText(0,
                                      DrawRiskDeskAccountsGrid(FRiskDeskAccountsGrid, *Ctx.Data(), true, Name,
                                                               AccountsSearchText(), &FAccountsTotals));
    } else if (IsPageShown(sRiskDeskSymbols) && FilterRiskDeskSymbols.IsUpdatingAllowed) {
        // Runs only while IsUpdatingAllowed is set. RebuildSymbols takes that flag from
        // IsRiskDeskSymbolsGridUpdatingAllowed, and when it is off the next branch gets its
        // chance.
        for (const QString& Name : Symbols)
            FHooks.SetStatusPanelText(0, DrawRiskDeskSymbolsGrid(FRiskDeskSymbolsGrid, *Ctx.Data(),
                                                                 FilterRiskDeskSymbols, Grouping(), true,
                                                                 Name, &FSymbolsTotals));
    } else if (IsPageShown(sRiskDeskSymbols) && RiskDeskRatesArrived(FSymbolsTotals, *Ctx.Data(), &Symbols)) {
        // Quotes do not move the report, but the rows and totals that lacked a price are filled in
        // from the rows loaded.
        RebuildSymbols();
    }
}
