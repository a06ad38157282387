// The reports tab's controls: the filter bars of the three reports, the account report's search box,
// the page buttons, the period rule, and the downloads with their busy indicators.

#include "main/pages/ReportsPage.h"

#include "main/parts/FilterComboBox.h"
#include "main/parts/MainCaptionTable.h"
#include "main/parts/SubPageIndexes.h"
#include "main/pages/FilterBlock.h"
#include "main/pages/PageContext.h"
#include "main/pages/PageWidgets.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "admin/PeriodDate.h"
#include "components/KELMPaginationControl/KELMPaginationControl.h"
#include "grids/SortThread.h"
#include "grids/mrServerPagination.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace {

// Returns a reference, so an unknown name needs a string that outlives the call; the static empty
// one serves that purpose. A label missing from the table thus gets an empty caption.
const QString& ReportLabelCaption(const char* Name) {
    for (const TControlCaption& Entry : ControlCaptionTable())
        if (qstrcmp(Entry.Name, Name) == 0)
            return *Entry.Caption;
    static const QString None;
    return None;
}


// Describes one filter list of a report. Combo is a pointer to the page's member, which lets a
// single loop create the lists and store them in their fields.
struct TReportSlot {
    const char* Label;
    TFilterComboBox* TReportsPage::*Combo;
    const char* ComboName;
    int Width;
};

// The order of the entries is the order of the filters in the block. The number of entries is
// repeated by hand in CreateFilterBars, so an entry added here needs the count there raised as
// well, or it is never created.
const TReportSlot cReportTradeSlots[] = {
    {"ReportTradeGroupLbl", &TReportsPage::ReportTradeGroupsCmb, "ReportTradeGroupsCmb", cFilterGroupWidth},
    {"ReportTradeGroupTypeLbl", &TReportsPage::ReportTradeGroupTypeCmb, "ReportTradeGroupTypeCmb",
     cFilterShortWidth},
    {"ReportTraderPeriodLabel", &TReportsPage::ReportTradeDateCmb, "ReportTradeDateCmb", cFilterPeriodWidth},
    {"ReportTradeConditionsLabel", &TReportsPage::ReportTradeConditionsCmb, "ReportTradeConditionsCmb",
     cFilterShortWidth},
    {"ReportTradeTypeTradeLbl", &TReportsPage::ReportTradeTypeTradeCmb, "ReportTradeTypeTradeCmb",
     cFilterGroupWidth}};
const TReportSlot cReportAccountSlots[] = {
    {"ReportAccountGroupLbl", &TReportsPage::ReportAccountGroupsCmb, "ReportAccountGroupsCmb", cFilterGroupWidth},
    {"ReportAccountTypeLbl", &TReportsPage::ReportAccountTypeCmb, "ReportAccountTypeCmb", cFilterShortWidth},
    {"ReportAccountPeriodLabel", &TReportsPage::ReportAccountPeriodCmb, "ReportAccountPeriodCmb",
     cFilterPeriodWidth},
    {"ReportAccountGroupTypeTradeLbl", &TReportsPage::ReportAccountTypeTradeGroupsCmb,
     "ReportAccountTypeTradeGroupsCmb", cFilterGroupWidth}};
const TReportSlot cGroupSlots[] = {
    {"ReportGroupTypeLbl", &TReportsPage::ReportGroupTypeCmb, "ReportGroupTypeCmb", cFilterShortWidth},
    {"ReportGroupPerionLabel", &TReportsPage::ReportGroupPeriodCmb, "ReportGroupPeriodCmb", cFilterPeriodWidth}};

// The label the filter block made for a list: the one whose buddy it is.
QLabel* BuddyLabel(QWidget* Combo) {
    // The labels are searched among the siblings of the list, so this works once the list has its
    // parent. Without a parent or a matching label the answer is nullptr, which
    // SetReportTypeTradeVisible accepts.
    if (!Combo || !Combo->parentWidget())
        return nullptr;
    for (QObject* Child : Combo->parentWidget()->children())
        if (auto* Label = qobject_cast<QLabel*>(Child); Label && Label->buddy() == Combo)
            return Label;
    return nullptr;
}

void SetReportEditTextColor(QLineEdit* Edit, const QColor& Color) {
    QPalette Pal = Edit->palette();
    Pal.setColor(QPalette::Text, Color);
    Edit->setPalette(Pal);
}

} // namespace

TReportsPage::TReportsPage(TPageContext& Context, TRecords Records, TShell Shell, QObject* Parent)
    : QObject(Parent), FilterReportTrade(Records.FilterReportTrade),
      FilterReportAccount(Records.FilterReportAccount), FilterReportGroup(Records.FilterReportGroup),
      ProfitReportTrade(Records.ProfitReportTrade), FilterSearchFields(Records.FilterSearchFields),
      FContext(Context), FShell(std::move(Shell)) {
    // The downloads go over the link; the group report's button stays as it was while offline.
    connect(&FContext, &TPageContext::OnlineChanged, this, [this](bool Online) {
        // The condition reads: going online enables the three buttons, going offline disables the
        // trade and account ones. The buttons are tested for null, as the link can change before
        // CreateControls has made them.
        for (QPushButton* B : {ReportTradeDownloadButton, ReportAccountDownloadButton, ReportGroupDownloadButton})
            if (B && (Online || B != ReportGroupDownloadButton))
                B->setEnabled(Online);
    });
}

TReportsPage::~TReportsPage() = default;

// A time of zero or less means that no server time is known, and the local clock takes over, so
// the period lists can be filled before a connection exists.
TDateTime TReportsPage::ServerNow() const {
    const double Time = FContext.ServerTime();
    return Time > 0 ? Time : NowAsDateTime();
}

bool TReportsPage::AskPeriod(TDateTime& Start, TDateTime& End) {
    // A handler set in PeriodDialog replaces the real dialog entirely, including its answer, so
    // callers behave the same with either.
    if (PeriodDialog)
        return PeriodDialog(Start, End);
    return ShowPeriodDateDialog(FContext.Window(), FContext.Session().RealServerTime, Start, End);
}

// --- controls ---

void TReportsPage::CreateControls(const THolders& Holders) {
    FHolders = Holders;
    const char* const Grids[] = {"ReportTradeGrid", "ReportAccountGrid", "ReportGroupGrid"};
    const char* const Buttons[] = {"ReportTradeDownloadButton", "ReportAccountDownloadButton",
                                   "ReportGroupDownloadButton"};
    TStringGrid** GridFields[] = {&FReportTradeGrid, &FReportAccountGrid, &FReportGroupGrid};
    QPushButton** ButtonFields[] = {&ReportTradeDownloadButton, &ReportAccountDownloadButton,
                                    &ReportGroupDownloadButton};
    for (int I = 0; I < 3; ++I) {
        *GridFields[I] = PageWidgets::NamedGrid(QLatin1String(Grids[I]), Holders.Pages[I]);
        Holders.Pages[I]->layout()->addWidget(*GridFields[I]);
        QWidget* Tool = Holders.ToolPanels[I];
        auto* Button = new QPushButton(Tool);
        Button->setObjectName(QLatin1String(Buttons[I]));
        Button->setMinimumWidth(75);
        Button->setCursor(Qt::PointingHandCursor);
        *ButtonFields[I] = Button;
        Tool->layout()->addWidget(Button);
        // The stretch behind the button keeps the tools packed to the left. The cast is unchecked,
        // so the tool panels must come with a horizontal box layout.
        static_cast<QHBoxLayout*>(Tool->layout())->addStretch(1);
    }
}

// The order counts: CreateSearchControls needs the download button from CreateControls as its
// anchor in the row, and the lists must exist before they are filled or shown.
void TReportsPage::Create(const TLinks& Links) {
    FLinks = Links;
    CreateFilterBars();
    CreateSearchControls();
    connect(ReportTradeDownloadButton, &QPushButton::clicked, this,
            [this] { ReportTradeDownloadButtonClick(); });
    connect(ReportAccountDownloadButton, &QPushButton::clicked, this,
            [this] { ReportAccountDownloadButtonClick(); });
    connect(ReportGroupDownloadButton, &QPushButton::clicked, this,
            [this] { ReportGroupDownloadButtonClick(); });
    HookGrids();
    HookPopups();
}

void TReportsPage::CreateFilterBars() {
    struct TBar {
        int Page;
        const char* Block;
        const TReportSlot* Slots;
        int Count;
        int Columns;
    };
    // The last two numbers are the slot count and the columns of the block. The trade report
    // spreads 5 filters over 3 columns, the account report 4 over 2, which makes two rows; the
    // group report's 2 fit into one.
    const TBar Bars[] = {{rpTrade, "ReportTradeFiltersPnl", cReportTradeSlots, 5, 3},
                         {rpAccount, "ReportAccountFiltersPnl", cReportAccountSlots, 4, 2},
                         {rpGroup, "ReportGroupFiltersPnl", cGroupSlots, 2, 2}};
    for (const TBar& B : Bars) {
        QWidget* Tools = FHolders.ToolPanels[B.Page];
        auto* Row = qobject_cast<QHBoxLayout*>(Tools->layout());
        QVector<TFilterPair> Pairs;
        for (int I = 0; I < B.Count; ++I)
            Pairs.append(
                {B.Slots[I].Label, ReportLabelCaption(B.Slots[I].Label), B.Slots[I].ComboName, B.Slots[I].Width});
        QVector<TFilterComboBox*> Combos;
        QWidget* Block = CreateFilterBlock(Tools, B.Block, Pairs, B.Columns, cFilterPeriodWidth, Combos);
        for (int I = 0; I < B.Count; ++I)
            this->*B.Slots[I].Combo = Combos[I];
        // Position 0 puts the filters in front of the download button that CreateControls has
        // already added.
        Row->insertWidget(0, Block);
    }
    // The labels are kept because these two filters are hidden and shown at run time, and a label
    // left behind would stand beside an empty place.
    ReportTradeTypeTradeLbl = BuddyLabel(ReportTradeTypeTradeCmb);
    ReportAccountGroupTypeTradeLbl = BuddyLabel(ReportAccountTypeTradeGroupsCmb);
    // Two rows of filters: the tool holder of the tab grows to hold them.
    FHolders.ToolHolder->setMinimumHeight(8 + 2 * 26 + 4);

    // Builds a refill handler for one group list. It passes on the group selected at that moment,
    // so the choice survives when the list is filled again from the current groups.
    auto Groups = [this](TFilterComboBox* Combo) {
        return [this, Combo] {
            FillGroupsCombo(Combo, *FContext.Data(), true,
                            GetSelectedGroupName(Combo, *FContext.Data()->Groups()), true, nullptr);
        };
    };
    auto Wire = [this](TFilterComboBox* Combo, std::function<void()> Refill) {
        // No close-up handler of their own: the rebuilds wait only while a list is open.
        Combo->OnDropDown = [this, Refill = std::move(Refill)] {
            // Refreshing stops before the list is refilled and starts again on close-up. The two
            // calls form a pair: an Enter without its Exit would leave the grids standing still.
            FShell.EnterStopRefreshGrid();
            if (Refill)
                Refill();
        };
        Combo->OnCloseUp = [this] { FShell.ExitStopRefreshGrid(); };
    };
    Wire(ReportAccountGroupsCmb, Groups(ReportAccountGroupsCmb));
    Wire(ReportTradeGroupsCmb, Groups(ReportTradeGroupsCmb));
    for (TFilterComboBox* C : {ReportAccountTypeCmb, ReportTradeGroupTypeCmb, ReportGroupTypeCmb})
        Wire(C, [C] { RefillDemoLiveCombo(C); });
    for (TFilterComboBox* C : {ReportAccountTypeTradeGroupsCmb, ReportTradeTypeTradeCmb})
        Wire(C, [C] { RefillGroupTradeTypeCombo(C); });
    Wire(ReportTradeConditionsCmb, [this] { FillTradeConditionsCombo(ReportTradeConditionsCmb); });
    for (TFilterComboBox* C : {ReportAccountPeriodCmb, ReportTradeDateCmb, ReportGroupPeriodCmb})
        Wire(C, [this, C] { FillMonthPeriodCombo(C, ServerNow()); });
    for (TFilterComboBox* C :
         {ReportAccountGroupsCmb, ReportAccountTypeCmb, ReportAccountTypeTradeGroupsCmb,
          ReportAccountPeriodCmb, ReportTradeGroupsCmb, ReportTradeGroupTypeCmb, ReportTradeTypeTradeCmb,
          ReportTradeConditionsCmb, ReportTradeDateCmb, ReportGroupTypeCmb, ReportGroupPeriodCmb})
        connect(C, &QComboBox::activated, this, [this, C] { FilterChange(C); });
}

void TReportsPage::CreateSearchControls() {
    QWidget* Tools = FHolders.ToolPanels[rpAccount];
    auto* Row = qobject_cast<QHBoxLayout*>(Tools->layout());
    auto* Group = new QWidget(Tools);
    Group->setObjectName(QStringLiteral("SearchGroupReport"));
    auto* G = new QHBoxLayout(Group);
    G->setContentsMargins(0, 0, 0, 0);
    G->setSpacing(2);
    SearchInReportEdt = new QLineEdit(Group);
    SearchInReportEdt->setObjectName(QStringLiteral("SearchInReportEdt"));
    SearchInReportEdt->setFixedWidth(180);
    SearchInReportEdt->setMaxLength(1000);
    SearchInReportBtn = new QPushButton(ReportLabelCaption("SearchInReportBtn"), Group);
    SearchInReportBtn->setObjectName(QStringLiteral("SearchInReportBtn"));
    SearchInReportBtn->setCursor(Qt::PointingHandCursor);
    auto Glyph = [Group](const QString& Name, const QString& Text) {
        auto* B = new QToolButton(Group);
        B->setObjectName(Name);
        B->setText(Text);
        B->setCursor(Qt::PointingHandCursor);
        B->setFixedSize(28, 26);
        return B;
    };
    ClearSearchReportBtn = Glyph(QStringLiteral("ClearSearchReportBtn"), QStringLiteral("\u2715"));
    ClearSearchReportBtn->setToolTip(cUAFClear);
    ReportSearchFilterFields = Glyph(QStringLiteral("ReportSearchFilterFields"), QStringLiteral("\u2630"));
    for (QWidget* W :
         {static_cast<QWidget*>(SearchInReportEdt), static_cast<QWidget*>(SearchInReportBtn),
          static_cast<QWidget*>(ClearSearchReportBtn), static_cast<QWidget*>(ReportSearchFilterFields)})
        G->addWidget(W);
    // Inserting at the button's own index puts the search group directly before it, after the
    // filter block.
    Row->insertWidget(Row->indexOf(ReportAccountDownloadButton), Group);
    // Starts in the state that SearchInReportChange keeps for an empty box: nothing to search for
    // and nothing to clear.
    SearchInReportBtn->setEnabled(false);
    ClearSearchReportBtn->hide();
    SearchInReportEdt->installEventFilter(this);
    connect(SearchInReportEdt, &QLineEdit::textChanged, this, [this] { SearchInReportChange(); });
    connect(SearchInReportBtn, &QPushButton::clicked, this, [this] { SearchInReportBtnClick(); });
    connect(ClearSearchReportBtn, &QToolButton::clicked, this, [this] { ClearSearchReportBtnClick(); });
    connect(ReportSearchFilterFields, &QToolButton::clicked, this,
            [this] { ReportSearchFilterFieldsClick(); });
    FShell.ShowSearchPlaceholder(SearchInReportEdt);
}

// Looks after the placeholder and the keys of the search box. Returning true swallows a key; the
// rest goes on to the base class and from there to the edit itself.
bool TReportsPage::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == SearchInReportEdt) {
        const QEvent::Type Type = Event->type();
        if (Type == QEvent::FocusIn || Type == QEvent::MouseButtonPress) {
            FShell.ClearSearchPlaceholder(SearchInReportEdt);
        } else if (Type == QEvent::FocusOut) {
            FShell.ShowSearchPlaceholder(SearchInReportEdt);
        } else if (Type == QEvent::KeyPress) {
            const int Key = static_cast<QKeyEvent*>(Event)->key();
            if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
                // The key obeys the same rule as the mouse: with fewer than two characters the
                // button is disabled and Enter does nothing. It is swallowed in either case.
                if (SearchInReportBtn->isEnabled())
                    SearchInReportBtn->click();
                return true;
            }
            // Deleting the last character means giving up the search, so it takes the path of the
            // clear button, which also resets the filter and the page. With "ab" in the box
            // Backspace works as usual; with "a" it ends the search.
            if (Key == Qt::Key_Backspace && !FShell.IsSearchPlaceholderShown(SearchInReportEdt) &&
                SearchInReportEdt->text().size() == 1) {
                ClearSearchReportBtn->click();
                return true;
            }
            // The placeholder still counts as shown when this key arrives, so the colour is set to
            // black for the text about to be typed.
            if (FShell.IsSearchPlaceholderShown(SearchInReportEdt))
                SetReportEditTextColor(SearchInReportEdt, Qt::black);
        }
    }
    return QObject::eventFilter(Watched, Event);
}

// --- filter combos ---

void TReportsPage::FillFilterCombos() {
    for (TFilterComboBox* C : {ReportAccountGroupsCmb, ReportTradeGroupsCmb})
        FillGroupsCombo(C, *FContext.Data(), true, QString(), true, nullptr);
    for (TFilterComboBox* C : {ReportAccountTypeCmb, ReportTradeGroupTypeCmb, ReportGroupTypeCmb})
        FillDemoLiveCombo(C, 0);
    for (TFilterComboBox* C : {ReportAccountTypeTradeGroupsCmb, ReportTradeTypeTradeCmb})
        FillGroupTradeTypeCombo(C, 0);
    for (TFilterComboBox* C : {ReportAccountPeriodCmb, ReportTradeDateCmb, ReportGroupPeriodCmb}) {
        FillMonthPeriodCombo(C, ServerNow());
        // The first entry is chosen after filling, since an index set on a list that is still
        // empty would have no effect.
        C->setCurrentIndex(0);
    }
    ReportTradeConditionsCmb->clear();
    FillTradeConditionsCombo(ReportTradeConditionsCmb);
    // Index -1 leaves the condition unselected, so no limit in pips appears to be set at the
    // start.
    ReportTradeConditionsCmb->setCurrentIndex(-1);
}

// Carries the stored filter of one report into its lists: 0 is trade, 1 is account, and other
// values mean group. The period list is filled before the date filter selects in it, and
// SavedDateFilter takes the same value, so the next download uses what the page shows.
void TReportsPage::FillReportFilterControls(int Kind) {
    const Structure::TGroups& Groups = *FContext.Data()->Groups();
    // The trade-type lists mean something only on a server that trades in money.
    const bool TradeInMoney = FContext.Data()->ServerMainSettingsInfo.TradeInMoney;
    SetReportTypeTradeVisible(rpReportTrade, TradeInMoney);
    SetReportTypeTradeVisible(rpReportAccount, TradeInMoney);
    switch (Kind) {
    case 0: {
        TFilterReportTrade& F = FilterReportTrade;
        ShowGroupInCombo(ReportTradeGroupsCmb, Groups, F.GroupName);
        // The index is read before clear() resets it to -1. The list gets at most one entry: a
        // limit of 5 gives the single entry "5", and a former index of 2 becomes min(2, 0) = 0.
        // With a limit of 0 the list stays empty.
        const int Selected = std::max(0, ReportTradeConditionsCmb->currentIndex());
        ReportTradeConditionsCmb->clear();
        if (F.PipsConditions > 0) {
            ReportTradeConditionsCmb->addItem(QString::number(F.PipsConditions));
            ReportTradeConditionsCmb->setCurrentIndex(
                std::min(Selected, ReportTradeConditionsCmb->count() - 1));
        }
        FillMonthPeriodCombo(ReportTradeDateCmb, ServerNow());
        FillGroupTradeTypeCombo(ReportTradeTypeTradeCmb, F.GroupTradeTypeIndex);
        SetDateFilterCombo(ReportTradeDateCmb, F.DateFilter);
        F.SavedDateFilter = F.DateFilter;
        FillDemoLiveCombo(ReportTradeGroupTypeCmb, F.GroupTypeIndex);
        // Comes after the fields of F are settled, so the filters handed on match what the lists
        // show.
        FShell.SetFilters(sReportTrade);
        break;
    }
    case 1: {
        TFilterReportAccount& F = FilterReportAccount;
        FillMonthPeriodCombo(ReportAccountPeriodCmb, ServerNow());
        SetDateFilterCombo(ReportAccountPeriodCmb, F.DateFilter);
        F.SavedDateFilter = F.DateFilter;
        ShowGroupInCombo(ReportAccountGroupsCmb, Groups, F.GroupName);
        FillDemoLiveCombo(ReportAccountTypeCmb, F.GroupTypeIndex);
        FillGroupTradeTypeCombo(ReportAccountTypeTradeGroupsCmb, F.GroupTradeTypeIndex);
        FShell.SetFilters(sReportAccount);
        break;
    }
    default: {
        TFilterReportGroup& F = FilterReportGroup;
        FillMonthPeriodCombo(ReportGroupPeriodCmb, ServerNow());
        SetDateFilterCombo(ReportGroupPeriodCmb, F.DateFilter);
        F.SavedDateFilter = F.DateFilter;
        FillDemoLiveCombo(ReportGroupTypeCmb, F.GroupTypeIndex);
        // The group report passes no filters to the shell: it is not paged, and its download takes
        // the period from the record itself.
        break;
    }
    }
}

void TReportsPage::SetReportTypeTradeVisible(TReportPage Page, bool Visible) {
    // Just the trade and account reports have such a list, so a page other than the account report
    // is treated as trade.
    const bool Account = Page == rpReportAccount;
    QLabel* Label = Account ? ReportAccountGroupTypeTradeLbl : ReportTradeTypeTradeLbl;
    TFilterComboBox* Combo = Account ? ReportAccountTypeTradeGroupsCmb : ReportTradeTypeTradeCmb;
    if (Label)
        Label->setVisible(Visible);
    if (Combo)
        Combo->setVisible(Visible);
}

// Meant to be called after SetReportTypeTradeVisible. Qt would otherwise redo the layouts with a
// later event, and the row would show the old spacing until then.
void TReportsPage::LayOutToolPanel(TReportPage Page) {
    TFilterComboBox* Combo =
        Page == rpReportAccount ? ReportAccountTypeTradeGroupsCmb : ReportTradeTypeTradeCmb;
    QWidget* Panel = FHolders.ToolPanels[Page == rpReportAccount ? rpAccount : rpTrade];
    if (!Combo || !Panel)
        return;
    // From the list's filter block up to the tab's tool holder, each layout at once: a hidden list
    // leaves no gap and a shown one no overlap until the next event.
    for (QWidget* W = Combo->parentWidget(); W; W = W->parentWidget()) {
        if (QLayout* Layout = W->layout()) {
            // invalidate() throws away the cached sizes, without which activate() could find
            // nothing to do. Going from the inside out gives the outer layout the new size of the
            // inner one.
            Layout->invalidate();
            Layout->activate();
        }
        // The tool holder ends the climb; where there is none, the report's own panel does.
        // Layouts further up are not affected by the change.
        if (W == FHolders.ToolHolder || (W == Panel && !FHolders.ToolHolder))
            break;
    }
}

QString TReportsPage::ReportTradeGroupsCmbText() const {
    return ReportTradeGroupsCmb ? ReportTradeGroupsCmb->currentText() : QString();
}

// Stores the choice in the report's filter and, under server paging, passes it to the paginator as
// well. With local paging most choices wait for the next download; the trade report's group is the
// exception and acts on the loaded deals at once.
void TReportsPage::FilterChange(TFilterComboBox* Combo) {
    const Structure::TGroups& Groups = *FContext.Data()->Groups();
    // A list without a selection reports -1, which is stored as the first entry, 0.
    const int Index = std::max(0, Combo->currentIndex());
    TServerPaginator* SP = FContext.LocalPagination() ? nullptr : FShell.ServerPaging();
    // Under server paging the value goes to the report's entry, which asks for the page again.
    auto Server = [SP](TGridType GridType, TFiltrType Filter, const QVariant& Value) {
        // WithGrid names the report that the change is for, so it reaches that report's entry.
        // With local paging SP is null and the call does nothing.
        if (SP)
            SP->WithGrid(GridType, [&] { SP->ChangeFiltr(Filter, Value); });
    };
    TFilterReportAccount& A = FilterReportAccount;
    TFilterReportTrade& T = FilterReportTrade;
    if (Combo == ReportAccountGroupsCmb) {
        A.GroupName = GetFilterGroupName(Combo, Groups);
        Server(sReportAccount, ftGroupName, A.GroupName);
    } else if (Combo == ReportAccountTypeCmb) {
        A.GroupTypeIndex = Index;
        Server(sReportAccount, ftIsDemo, Index);
    } else if (Combo == ReportAccountTypeTradeGroupsCmb) {
        A.GroupTradeTypeIndex = Index;
        Server(sReportAccount, ftIsTradeInMoney, Index);
    } else if (Combo == ReportAccountPeriodCmb) {
        ReportPeriodChange(Combo, sReportAccount, &A, nullptr);
    } else if (Combo == ReportTradeGroupsCmb) {
        T.GroupName = GetFilterGroupName(Combo, Groups);
        if (FContext.LocalPagination()) {
            // The loaded deals are shown for the chosen group at once.
            if (TSortManager* Sort = FShell.SortManager())
                Sort->Clear();
            FShell.UpdateAutomaticSort(false);
            FContext.RefreshOrAddQueueGrid(sReportTrade);
        }
        Server(sReportTrade, ftGroupName, T.GroupName);
    } else if (Combo == ReportTradeGroupTypeCmb) {
        T.GroupTypeIndex = Index;
        Server(sReportTrade, ftIsDemo, Index);
    } else if (Combo == ReportTradeTypeTradeCmb) {
        T.GroupTradeTypeIndex = Index;
        Server(sReportTrade, ftIsTradeInMoney, Index);
    } else if (Combo == ReportTradeConditionsCmb) {
        // Text that is no whole number gives 0, the value that FillReportFilterControls treats as
        // no condition.
        bool Ok = false;
        const int Pips = Combo->currentText().toInt(&Ok);
        T.PipsConditions = Ok ? Pips : 0;
        Server(sReportTrade, ftPips, T.PipsConditions);
    } else if (Combo == ReportTradeDateCmb) {
        ReportPeriodChange(Combo, sReportTrade, nullptr, &T);
    } else if (Combo == ReportGroupTypeCmb) {
        // The group report's type is only stored: there is no paginator entry to inform, and no
        // request starts here.
        FilterReportGroup.GroupTypeIndex = Index;
    } else if (Combo == ReportGroupPeriodCmb) {
        ReportGroupPeriodChange();
    }
}

// Exactly one of Account and Trade is given. Trade is used without a test as soon as Account is
// null, so passing neither is not allowed.
void TReportsPage::ReportPeriodChange(TFilterComboBox* Combo, TGridType GridType,
                                      TFilterReportAccount* Account, TFilterReportTrade* Trade) {
    TDateFilter& Own = Account ? Account->DateFilter : Trade->DateFilter;
    TDateFilter& Saved = Account ? Account->SavedDateFilter : Trade->SavedDateFilter;
    const auto Dialog = [this](TDateTime& Start, TDateTime& End) { return AskPeriod(Start, End); };
    TServerPaginator* SP = FContext.LocalPagination() ? nullptr : FShell.ServerPaging();
    if (!SP) {
        // Saved is updated just when the new period is accepted. A cancelled dialog therefore
        // leaves the period for the next download as it was.
        if (ApplyMonthPeriod(Combo, Own, true, ServerNow(), Dialog))
            Saved = Own;
        return;
    }
    SP->WithGrid(GridType, [&] {
        // The paginator's own filter is the starting point here, not the page's record. It is sent
        // back only if the period was accepted, but both records take over the result in either
        // case, so they agree with the paginator afterwards.
        TDateFilter Filter = SP->GetFiltr(ftRegistrationDate);
        if (ApplyMonthPeriod(Combo, Filter, true, ServerNow(), Dialog))
            SP->ChangeFiltr(ftRegistrationDate, Filter);
        Saved = Filter;
        Own = Filter;
    });
}

void TReportsPage::ReportGroupPeriodChange() {
    TFilterReportGroup& F = FilterReportGroup;
    // Kept apart from ReportPeriodChange because the group report has no server page to ask for.
    // The accepted period waits in SavedDateFilter for the download button.
    if (ApplyMonthPeriod(ReportGroupPeriodCmb, F.DateFilter, true, ServerNow(),
                         [this](TDateTime& Start, TDateTime& End) { return AskPeriod(Start, End); }))
        F.SavedDateFilter = F.DateFilter;
}

// --- page buttons ---

void TReportsPage::ViewReportsTab() {
    FShell.ShowTab();
    // The tags remember which report was open last. If none is marked, the trade report becomes
    // the default; SubPageTag gives a reference, so the assignment is kept for the next visit.
    if (FShell.SubPageTag(rpTrade) == 0 && FShell.SubPageTag(rpAccount) == 0 &&
        FShell.SubPageTag(rpGroup) == 0)
        FShell.SubPageTag(rpTrade) = 1;
    // Trade is tested before account, so if both tags were 1 the trade report would open. The
    // group report is what remains.
    if (FShell.SubPageTag(rpTrade) == 1)
        ReportTradeButtonPnlClick();
    else if (FShell.SubPageTag(rpAccount) == 1)
        ReportAccountButtonPnlClick();
    else
        ReportGroupButtonPnlClick();
}

// The page count is reset before the switch, so the count of another report does not carry over.
// The lists are filled before the paginator is asked, because filling them also hands the stored
// filters to the shell.
void TReportsPage::ReportAccountButtonPnlClick() {
    FShell.ResetPageCount();
    FShell.SwitchToSubPage(rpAccount);
    FillReportFilterControls(1);
    FContext.RefreshOrAddQueueGrid(sReportAccount);
    FShell.ShowPaginatorOnGrid(FReportAccountGrid);
    if (TServerPaginator* SP = FShell.ServerPaging()) {
        // The paginator is first pointed at this report and then asked for its page; the other way
        // round the request would go to the grid shown before. With local paging no request is
        // made, and the rows come from the loaded data.
        SP->ChanceGrid(sReportAccount);
        if (!FContext.LocalPagination())
            SP->SetCurrentPage();
    }
    FShell.ShowSearchPlaceholder(SearchInReportEdt);
}

// Follows the same order as the account page and brings the status bar up to date as well, after
// the filters are in place.
void TReportsPage::ReportTradeButtonPnlClick() {
    FShell.ResetPageCount();
    FShell.SwitchToSubPage(rpTrade);
    FillReportFilterControls(0);
    RefreshStatusBarPanelForReportTrade();
    FContext.RefreshOrAddQueueGrid(sReportTrade);
    FShell.ShowPaginatorOnGrid(FReportTradeGrid);
    if (TServerPaginator* SP = FShell.ServerPaging()) {
        SP->ChanceGrid(sReportTrade);
        if (!FContext.LocalPagination())
            SP->SetCurrentPage();
    }
}

void TReportsPage::ReportGroupButtonPnlClick() {
    FShell.SwitchToSubPage(rpGroup);
    FillReportFilterControls(2);
    RefreshStatusBarPanelForReportGroup();
    // A null grid stands for no grid to page: the group report has no paginator, so this also
    // leaves out the reset and the page request of the other two.
    FShell.ShowPaginatorOnGrid(nullptr);
}

// --- downloads ---

TRequestAnswerHandler TReportsPage::ReportAnswerHandler(TMainControl ButtonControl) {
    const TRequestAnswerHandler Window = FContext.AnswerHandler();
    // The answer can arrive after the page is gone. The guarded pointer turns null then, while the
    // window's handler is held by value and still runs.
    QPointer<TReportsPage> Self(this);
    return [Self, Window, ButtonControl](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
        // The window's handler goes first and sees every answer. A success does not end the wait
        // here, because further parts may follow.
        if (Window)
            Window(Request, Answer, Result);
        // No rows will come for a refused request: nothing else would end its wait.
        if (Result != rrSuccess && Self)
            Self->EndDownload(ButtonControl, true);
    };
}

// Undoes the busy state in one place for refusals and time-outs: the indicator, the locked
// content, the locked window class and the disabled button. A step left out would keep the window
// blocked after the download is over.
void TReportsPage::EndDownload(TMainControl ButtonControl, bool ShowRetry) {
    IMainForm& Session = FContext.Session();
    Session.HidePreloader();
    Session.SignLoaderStartStop(false);
    Session.SetLockMainContent(false);
    Session.LockedWindows().Unlock(WindowClass::TMainForm);
    FContext.SetControlEnabled(ButtonControl, true);
    // The modal notice waits until the answer handler has returned: the request thread that runs
    // the handler is not held while the manager reads it.
    if (ShowRetry)
        QTimer::singleShot(0, this, [this] { FShell.ShowNotification(); });
}

void TReportsPage::ReportAccountDownloadButtonClick() {
    TFilterReportAccount& F = FilterReportAccount;
    // With combo index 0 the period has no fixed end. The saved end is zeroed, and in local mode
    // the end is set just before the request, so a stale end from an earlier download is not sent
    // again.
    if (F.SavedDateFilter.DateComboIndex == 0)
        F.SavedDateFilter.EndDate = 0;
    F.DateFilter = F.SavedDateFilter;
    // The old rows and the loaded flag go before the new request. The search checks this flag, so
    // it does nothing until reports have been loaded again.
    FContext.Data()->ClearAccountsReports();
    FContext.Session().IsAccountReportsLoaded = false;
    if (!FContext.LocalPagination()) {
        if (TServerPaginator* SP = FShell.ServerPaging()) {
            // The filters are handed over before the message is sent, as the request is made from
            // them. With server paging the method ends here, and the code below belongs to local
            // paging alone.
            FShell.SetFilters(sReportAccount);
            SP->SendMessage();
        }
        return;
    }
    if (!FContext.IsOnlineServerStatus() || !FContext.Server())
        return;
    if (F.DateFilter.DateComboIndex == 0)
        F.DateFilter.EndDate = ServerNow() + 1;
    FContext.Session().AccountsReportCount = 0;
    // The decoder asks for the following parts with the group and period the dispatchers read.
    IMainForm& Link = FContext.Session();
    Link.FilterReportAccount.GroupName = F.GroupName;
    Link.FilterReportAccount.DateFilter = F.DateFilter;
    FShell.SetAccountsCountText(cSPAccounts + QStringLiteral(": 0"));
    FContext.Server()->Broker_GetPartAccountsSumsReport(
        GetGroupIDByName(*FContext.Data()->Groups(), F.GroupName, 0), F.DateFilter.StartDate,
        F.DateFilter.EndDate, 0, ReportAnswerHandler(mcReportAccountDownloadButton), mptHigh, 1);
    // Sorting is switched to automatic for the rows that are about to come in; the group filter
    // and the search switch it off again for their refresh.
    FShell.UpdateAutomaticSort(true);
    FShell.ShowPreloader(cAccountAndTradeTimeoutMs, 1000, [Self = QPointer<TReportsPage>(this)] {
        // Runs when the wait times out. It takes the same way as a refused request, with the
        // notice shown, and does nothing if the page has been destroyed meanwhile.
        if (Self)
            Self->EndDownload(mcReportAccountDownloadButton, true);
    });
}

void TReportsPage::ReportTradeDownloadButtonClick() {
    // An exception from preparing or sending the request is logged here and does not reach the
    // button's click handler.
    try {
        TFilterReportTrade& F = FilterReportTrade;
        F.GroupName.clear();
        if (F.SavedDateFilter.DateComboIndex == 0)
            F.SavedDateFilter.EndDate = 0;
        F.DateFilter = F.SavedDateFilter;
        // The group is read from the list itself, not from the stored filter, so the request
        // matches what the manager sees selected.
        F.GroupName = GetFilterGroupName(ReportTradeGroupsCmb, *FContext.Data()->Groups());
        // Operations of both kinds and the deals are emptied together, otherwise deals of the
        // former period would mix with the new ones as the parts arrive.
        FContext.Data()->DeleteAllNotOptionsOperations();
        FContext.Data()->DeleteAllOptionsOperations();
        FContext.Data()->Deals()->Clear();
        FContext.Session().IsReportTradeLoaded = false;
        if (!FContext.LocalPagination()) {
            // As in the account report, the paginator makes the request from the filters set just
            // before, and the window is not locked on this path.
            if (TServerPaginator* SP = FShell.ServerPaging()) {
                FShell.SetFilters(sReportTrade);
                SP->SendMessage();
            }
            return;
        }
        if (!FContext.IsOnlineServerStatus() || !FContext.Server())
            return;
        // The following parts are asked for with the period the dispatchers read.
        IMainForm& Link = FContext.Session();
        // Group and period are copied to the session before the request goes out, because the
        // parts that follow are requested from there. Set later, a quick first answer could lead
        // to a second part for the old period.
        Link.FilterReportTrade.GroupName = F.GroupName;
        Link.FilterReportTrade.DateFilter = F.DateFilter;
        FContext.Server()->Broker_GetPartOfOperationsByGroupAndDate(
            GetGroupIDByName(*FContext.Data()->Groups(), F.GroupName, 0), F.DateFilter.StartDate,
            F.DateFilter.EndDate, 0, ReportAnswerHandler(mcReportTradeDownloadButton), mptHigh, 1);
        FContext.Session().LockedWindows().Lock(WindowClass::TMainForm);
        FShell.UpdateAutomaticSort(true);
        // The window's class is unlocked again by the last part, a refusal, or the time-out.
        FShell.ShowPreloader(cAccountAndTradeTimeoutMs, 1000, [Self = QPointer<TReportsPage>(this)] {
            if (Self)
                Self->EndDownload(mcReportTradeDownloadButton, true);
        });
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("Error in ReportTradeDownload: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Error"), 1);
    }
}

// Goes directly to the server in both paging modes, as this report is not paged. The answer or the
// time-out ends the wait in the same way as for the other two.
void TReportsPage::ReportGroupDownloadButtonClick() {
    TFilterReportGroup& F = FilterReportGroup;
    if (F.SavedDateFilter.DateComboIndex == 0)
        F.SavedDateFilter.EndDate = ServerNow() + 1;
    F.DateFilter = F.SavedDateFilter;
    // The old sums are removed before the link is checked, so without a connection the grid stays
    // empty instead of showing figures for another period.
    FReportGroupGrid->ClearNormalCells();
    FReportGroupGrid->SetRowCount(2);
    IsGroupReportsLoaded = false;
    if (!FContext.IsOnlineServerStatus() || !FContext.Server())
        return;
    if (F.DateFilter.DateComboIndex == 0)
        F.DateFilter.EndDate = ServerNow() + 1;
    // No group is passed, just the period, so the sums are not narrowed to one group by the
    // request.
    FContext.Server()->Broker_GetGroupsSums(F.DateFilter.StartDate, F.DateFilter.EndDate,
                                            ReportAnswerHandler(mcReportGroupDownloadButton), mptHigh, 3);
    FShell.ShowPreloader(cGroupTimeoutMs, 1000, [Self = QPointer<TReportsPage>(this)] {
        if (Self)
            Self->EndDownload(mcReportGroupDownloadButton, true);
    });
}

// --- account report search ---

void TReportsPage::SearchInReportChange() {
    // The button is disabled first and enabled again only for real text, so the placeholder can
    // never be searched for. One character, "a", shows the clear button but leaves the search
    // disabled; "ab" enables both; blanks alone count as empty.
    SearchInReportBtn->setEnabled(false);
    if (!FShell.IsSearchPlaceholderShown(SearchInReportEdt)) {
        const QString Trimmed = SearchInReportEdt->text().trimmed();
        ClearSearchReportBtn->setVisible(!Trimmed.isEmpty());
        SearchInReportBtn->setEnabled(Trimmed.size() > 1);
        // The key is tested so that the list is refreshed just when a search was in force.
        // Emptying a box whose text was never searched for changes nothing in the grid.
        if (Trimmed.isEmpty() && !ReportAccountSearchKey.isEmpty()) {
            // The whole list comes back at once.
            ReportAccountSearchKey.clear();
            FContext.RefreshOrAddQueueGrid(sReportAccount);
        }
    }
}

void TReportsPage::SearchInReportBtnClick() {
    if (FShell.IsSearchPlaceholderShown(SearchInReportEdt))
        return;
    const QString Trimmed = SearchInReportEdt->text().trimmed();
    // With no field to look in, the key stays as it was: it would match no account at all.
    if (FilterSearchFields.IsNoneSelected()) {
        ReportSearchFilterFieldsClick();
        return;
    }
    // Without loaded reports there is nothing to search. The key is left alone, so it does not
    // filter the next download by surprise.
    if (!FContext.Session().IsAccountReportsLoaded)
        return;
    ReportAccountSearchKey = Trimmed;
    if (FContext.LocalPagination()) {
        if (TPaginator* P = FShell.Paginator())
            P->BeginPage(FShell.GridTypeInView());
        if (TSortManager* Sort = FShell.SortManager())
            Sort->Clear();
        FShell.UpdateAutomaticSort(false);
        FContext.RefreshOrAddQueueGrid(sReportAccount);
    } else if (TServerPaginator* SP = FShell.ServerPaging()) {
        // With server paging the search is carried out by the request, which gets both the fields
        // and the text.
        SP->ChangeSearcFiltr(FilterSearchFields, Trimmed);
    }
}

void TReportsPage::ClearSearchReportBtnClick() {
    SearchInReportEdt->setText(QString());
    // Called directly because setText() sends no textChanged when the box was already empty. If
    // the signal did come, the second run finds the key cleared and does not refresh again.
    SearchInReportChange();
    if (FContext.Session().IsAccountReportsLoaded) {
        if (FContext.LocalPagination()) {
            if (TPaginator* P = FShell.Paginator())
                P->BeginPage(FShell.GridTypeInView());
        } else if (TServerPaginator* SP = FShell.ServerPaging()) {
            // An empty text lifts the search on the server side. Locally SearchInReportChange has
            // already queued the full list, and going to the first page is enough.
            SP->ChangeSearcFiltr(FilterSearchFields, QString());
        }
    }
    // The focus goes back to the box for the next search. A disabled box cannot take it, so the
    // placeholder is shown directly instead of waiting for a focus event.
    if (SearchInReportEdt->isEnabled())
        SearchInReportEdt->setFocus();
    else
        FShell.ShowSearchPlaceholder(SearchInReportEdt);
}

void TReportsPage::ReportSearchFilterFieldsClick() {
    // The shared menu ticks its items from the search fields when it opens.
    QMenu* Menu = FLinks.SearchFilterFieldsPopup;
    if (Menu)
        Menu->popup(ReportSearchFilterFields->mapToGlobal(QPoint(0, ReportSearchFilterFields->height())));
}
