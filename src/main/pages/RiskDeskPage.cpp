// The risk desk pages: their filter bars, the downloads (requests 1120, 1121, 1122), the rebuilds the
// refresh engine asks for, and the quotes that move the accounts and instruments pages.

#include "main/pages/RiskDeskPage.h"

#include "main/FilterComboBox.h"
#include "main/Main.h"
#include "main/pages/AccountPages.h"
#include "main/pages/PositionsPane.h"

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
#include "grids/RiskDeskGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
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

enum : int { cpDeals = 4, cpAccounts = 5, cpSymbols = 6 };
// How long a deals download may take before the wait ends by itself.
constexpr int cDealsTimeoutMs = 60000;

TDateTime ServerNow(const TMainForm& Main) {
    return Main.ServerTime > 0 ? Main.ServerTime : NowAsDateTime();
}

QLabel* BarLabel(const char* Name, const QString& Text, QWidget* Parent) {
    auto* L = new QLabel(Text, Parent);
    L->setObjectName(QLatin1String(Name));
    L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return L;
}

TFilterComboBox* BarCombo(const char* Name, int Width, QWidget* Parent) {
    auto* C = new TFilterComboBox(Parent);
    C->setObjectName(QLatin1String(Name));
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
    QObject::connect(B, &QToolButton::clicked, E, [E, Popup = std::move(Popup)] {
        if (QMenu* M = Popup())
            M->popup(E->mapToGlobal(QPoint(E->width(), E->height())));
    });
    Edit = E;
    return Holder;
}

// A label and the filter control it names.
struct TSlot {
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
            if (K->key() == Qt::Key_Backspace || T.isEmpty())
                return false;
            if (T.size() == 1 && T.at(0) >= QLatin1Char('0') && T.at(0) <= QLatin1Char('9'))
                return false;
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }
};

TRiskDeskTypeIndex CheckStates(const QComboBox* Combo) {
    TRiskDeskTypeIndex Result{};
    if (auto* Model = qobject_cast<QStandardItemModel*>(Combo->model()))
        for (int K = 0; K < Model->rowCount() && K < int(Result.size()); ++K)
            Result[std::size_t(K)] = Model->item(K)->checkState() == Qt::Checked;
    return Result;
}

} // namespace

TRiskDeskPage::TRiskDeskPage(TMainForm& Main) : QObject(&Main), MF(Main) {
    Ask = [this](const QString& Text, std::function<void(bool)> Answer) { MF.AskQuestion(Text, std::move(Answer)); };
    Notify = [this](const QString& Text) { MF.ShowNotice(Text, 2000, true); };
}

TRiskDeskPage::~TRiskDeskPage() = default;

bool TRiskDeskPage::eventFilter(QObject* Watched, QEvent* Event) {
    // The search box: a click or a key takes the placeholder away, leaving it empty puts it back.
    if (Watched == SearchInRiskDeskAccountsEdit) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            if (Event->type() == QEvent::MouseButtonPress ||
                !static_cast<QKeyEvent*>(Event)->text().isEmpty())
                MF.AccountPages->ClearSearchPlaceholder(SearchInRiskDeskAccountsEdit);
            break;
        case QEvent::FocusOut:
            MF.AccountPages->ShowSearchPlaceholder(SearchInRiskDeskAccountsEdit);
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
    FillOptionTypeCheckList(RiskDeskDealsTypeCle, MF.FilterRiskDeskDeals.TypeIndex);
}

void TRiskDeskPage::CreateControls() {
    CreateDealsBar();
    CreateAccountsBar();
    CreateSymbolsBar();
    MF.RiskDeskDealsGrd->OnTopLeftChanged = [this] { MergeTotalsRow(MF.RiskDeskDealsGrd); };
    MF.RiskDeskAccountsGrid->OnTopLeftChanged = [this] { MergeTotalsRow(MF.RiskDeskAccountsGrid); };
    MF.RiskDeskSymbolsGrid->OnTopLeftChanged = [this] { MergeTotalsRow(MF.RiskDeskSymbolsGrid); };
    // The selected row of the tree is marked by two grey lines across each cell, so the group
    // colours stay readable.
    MF.RiskDeskSymbolsGrid->OnCustomCellDraw = [](QPainter* Painter, int, int, const QRect& Rect,
                                                  bool Selected) {
        if (!Selected)
            return;
        Painter->setPen(QColor(0x80, 0x80, 0x80));
        Painter->drawLine(Rect.left(), Rect.top(), Rect.right(), Rect.top());
        Painter->drawLine(Rect.left(), Rect.bottom() - 2, Rect.right(), Rect.bottom() - 2);
    };
    for (TStringGrid* Grid : {MF.RiskDeskDealsGrd, MF.RiskDeskAccountsGrid, MF.RiskDeskSymbolsGrid}) {
        Grid->SetRowCount(2);
        Grid->SetImages(MF.PositionsPane->Grid()->Images());
    }
    // The deals grid's popup gains "Additional parameters" before "Auto arrange" at every opening.
    if (QMenu* Popup = MF.MenuByName(QStringLiteral("RiskDeskDealsPopup"))) {
        RiskDeskDealsPopup = Popup;
        connect(Popup, &QMenu::aboutToShow, this, [this, Popup] {
            for (QAction* A : Popup->actions())
                if (A->property("RiskDeskParams").toBool())
                    delete A;
            auto* Params = new QMenu(cWCTTradePositionsAdditionalParameters, Popup);
            Params->setObjectName(QStringLiteral("RiskDeskDealsAdditionalParametersMI"));
            BuildRiskDeskParamsMenu(Params, [this](QAction* Item) {
                auto Set = std::uint8_t(MF.Filters.AdditionalParameters36);
                if (ToggleRiskDeskParam(Item, Set)) {
                    MF.Filters.AdditionalParameters36 = Set;
                    MF.RefreshOnMessage(121);
                }
            });
            connect(Params, &QMenu::aboutToShow, Params,
                    [this, Params] { CheckRiskDeskParamsMenu(Params, std::uint8_t(MF.Filters.AdditionalParameters36)); });
            QAction* Before = nullptr;
            for (QAction* A : Popup->actions())
                if (A->objectName() == QLatin1String("AutoSizeRiskDeskDealsMI"))
                    Before = A;
            Params->menuAction()->setProperty("RiskDeskParams", true);
            Popup->insertMenu(Before, Params);
        });
    }
    MakeColumnHeadersRiskDeskSymbolsGrid();
    // The option actions of the trade tab.
    connect(MF.CloseOptionAct, &QAction::triggered, this, [this] { CloseOptionActExecute(); });
    if (!MF.PositionsPane->Openers.CloseOptionPosition)
        MF.PositionsPane->Openers.CloseOptionPosition = [this](int TraderID, int OptionPositionID) {
            CloseOptionPosition(TraderID, OptionPositionID);
        };
}

std::array<QMenu*, 5> TRiskDeskPage::PeriodMenus(QMenu* Popup) const {
    std::array<QMenu*, 5> Menus{};
    int I = 0;
    for (QAction* A : Popup->actions())
        if (A->menu() && I < 5)
            Menus[std::size_t(I++)] = A->menu();
    return Menus;
}

void TRiskDeskPage::CreatePeriodPopup(QMenu*& Popup, QLineEdit* Edit, bool Deals) {
    // The popup and its "Choose" item (which opens the period list) exist with the window's menus;
    // the page orders them "All", the five period lengths, "Choose".
    const QString Name = Deals ? QStringLiteral("RiskDeskDealsPeriodPopup") : QStringLiteral("RiskDeskSymbolsOptionPeriodPopup");
    Popup = MF.MenuByName(Name);
    if (!Popup) {
        Popup = new QMenu(&MF);
        Popup->setObjectName(Name);
    }
    const QString AllName = Deals ? QStringLiteral("AllPeriodRiskDeskDealsMI") : QStringLiteral("AllPeriodRiskDeskSymbolsMI");
    const QString ChooseName =
        Deals ? QStringLiteral("SelectPeriodRiskDeskDealsMI") : QStringLiteral("SelectPeriodRiskDeskSymbolsMI");
    QAction *All = nullptr, *Choose = nullptr;
    for (QAction* A : Popup->actions()) {
        if (A->objectName() == AllName)
            All = A;
        else if (A->objectName() == ChooseName)
            Choose = A;
    }
    if (!All) {
        All = new QAction(cAllGroup, Popup);
        All->setObjectName(AllName);
    }
    if (!Choose) {
        Choose = new QAction(cPDTEnter, Popup);
        Choose->setObjectName(ChooseName);
        connect(Choose, &QAction::triggered, this, [this] { MF.SelectPeriodClick(); });
    }
    Popup->removeAction(All);
    Popup->removeAction(Choose);
    Popup->addAction(All);
    const char* Names[] = {"PeriodMinutesMI", "PeriodHoursMI", "PeriodDaysMI", "PeriodMonthsMI", "PeriodYearMI"};
    const QString* Captions[] = {&cRDMinutes, &cRDHours, &cRDDays, &cRDMonths, &cRDYear};
    for (int I = 0; I < 5; ++I) {
        QMenu* Sub = Popup->addMenu(*Captions[I]);
        Sub->setObjectName(QLatin1String(Names[I]));
    }
    Popup->addAction(Choose);
    connect(All, &QAction::triggered, this, [this, Edit, Deals] {
        Edit->setText(cAllGroup);
        (Deals ? MF.FilterRiskDeskDeals.Period : MF.FilterRiskDeskSymbols.SavedPeriod).clear();
    });
    QMenu* Menu = Popup;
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
    for (int I = 0; I < 5; ++I)
        Menus[std::size_t(I)]->setTitle(*Captions[I]);
    BuildOptionPeriodMenus(Menus, [this](QAction* Item) { PeriodItemClick(Item); });
}

void TRiskDeskPage::PeriodItemClick(QAction* Item) {
    // The page in view takes the period.
    const uint Seconds = Item->property("Tag").toUInt();
    if (MF.CoveragePages[cpDeals].Button->Tag == 1) {
        SetPeriodListFromItem(Item, MF.FilterRiskDeskDeals.Period);
        RiskDeskDealsPeriodEditBtn->setText(PeriodToText(Seconds));
    } else if (MF.CoveragePages[cpSymbols].Button->Tag == 1) {
        SetPeriodListFromItem(Item, MF.FilterRiskDeskSymbols.SavedPeriod);
        RiskDeskSymbolsOptionPeriodEditBtn->setText(PeriodToText(Seconds));
    }
}

void TRiskDeskPage::ApplyTypeClick(TFilterComboBox* Combo, int Index) {
    auto* Model = qobject_cast<QStandardItemModel*>(Combo->model());
    // A refill of the list (its signals held) ticks items as the filter says, not as a click does.
    if (!Model || FChangingChecks || Combo->signalsBlocked())
        return;
    FChangingChecks = true;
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
        TRiskDeskTypeIndex States = CheckStates(Combo);
        if (TypeIndex)
            *TypeIndex = States;
        const bool None = std::none_of(States.begin(), States.end(), [](bool B) { return B; });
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
    MF.ExitStopRefreshGrid();
}

void TRiskDeskPage::CreateDealsBar() {
    QWidget* Tools = MF.CoveragePages[cpDeals].ToolPanel;
    auto* Row = qobject_cast<QHBoxLayout*>(Tools->layout());
    RiskDeskDealsGroupCmbx = BarCombo("RiskDeskDealsGroupCmbx", 196, Tools);
    RiskDeskDealsTraderIDEdt = new QLineEdit(Tools);
    RiskDeskDealsTraderIDEdt->setObjectName(QStringLiteral("RiskDeskDealsTraderIDEdt"));
    RiskDeskDealsTraderIDEdt->setFixedWidth(80);
    RiskDeskDealsTraderIDEdt->installEventFilter(new TDigitsOnly(RiskDeskDealsTraderIDEdt));
    RiskDeskDealsDataCmbx = BarCombo("RiskDeskDealsDataCmbx", 150, Tools);
    RiskDeskDealsTypeCle = BarCombo("RiskDeskDealsTypeCle", 110, Tools);
    RiskDeskDealsSymbolCmbx = BarCombo("RiskDeskDealsSymbolCmbx", 110, Tools);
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
    for (const auto& [Name, Caption, Control] : Slots) {
        Row->insertWidget(At++, BarLabel(Name, *Caption, Tools));
        Row->insertWidget(At++, Control);
    }
    Row->insertWidget(At++, RiskDeskDealsDownloadBtn);
    Row->addStretch(1);

    RiskDeskDealsGroupCmbx->OnDropDown = [this] {
        FillGroupsCombo(RiskDeskDealsGroupCmbx, *MF.Data, true,
                        GetSelectedGroupName(RiskDeskDealsGroupCmbx, *MF.Data->Groups()), false, nullptr);
        MF.EnterStopRefreshGrid();
    };
    RiskDeskDealsSymbolCmbx->OnDropDown = [this] {
        const QString Chosen = RiskDeskDealsSymbolCmbx->currentText();
        FillSymbolFilterCombo(RiskDeskDealsSymbolCmbx, *MF.Data);
        SelectSymbolFilter(RiskDeskDealsSymbolCmbx, *MF.Data, Chosen == cAllGroup ? QString() : Chosen);
        MF.EnterStopRefreshGrid();
    };
    RiskDeskDealsDataCmbx->OnDropDown = [this] {
        FillMonthPeriodCombo(RiskDeskDealsDataCmbx, ServerNow(MF));
        MF.EnterStopRefreshGrid();
    };
    for (TFilterComboBox* C : {RiskDeskDealsGroupCmbx, RiskDeskDealsSymbolCmbx, RiskDeskDealsDataCmbx})
        C->OnCloseUp = [this] { MF.ExitStopRefreshGrid(); };
    connect(RiskDeskDealsDataCmbx, &QComboBox::activated, this, [this](int) {
        ApplyMonthPeriod(RiskDeskDealsDataCmbx, MF.FilterRiskDeskDeals.SavedDateFilter, true, ServerNow(MF),
                         PeriodDateDialog(&MF, [this] { return ServerNow(MF); }));
    });
    RiskDeskDealsTypeCle->OnDropDown = [this] { MF.EnterStopRefreshGrid(); };
    RiskDeskDealsTypeCle->OnCloseUp = [this] { CloseTypeList(RiskDeskDealsTypeCle, &MF.FilterRiskDeskDeals.TypeIndex); };
    RiskDeskDealsTypeCle->setAcceptDrops(true);
    RiskDeskDealsTypeCle->installEventFilter(this);
    if (auto* Model = qobject_cast<QStandardItemModel*>(RiskDeskDealsTypeCle->model()))
        connect(Model, &QStandardItemModel::itemChanged, this,
                [this](QStandardItem* Item) { ApplyTypeClick(RiskDeskDealsTypeCle, Item->row()); });
    connect(RiskDeskDealsDownloadBtn, &QPushButton::clicked, this, [this] { RiskDeskDealsDownloadBtnClick(); });
    FillMonthPeriodCombo(RiskDeskDealsDataCmbx, ServerNow(MF));
    FillOptionTypeCheckListChecked(RiskDeskDealsTypeCle, MF.FilterRiskDeskDeals.TypeIndex);
}

void TRiskDeskPage::CreateAccountsBar() {
    QWidget* Tools = MF.CoveragePages[cpAccounts].ToolPanel;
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
    Row->addStretch(1);
    Row->addWidget(SearchInRiskDeskAccountsEdit);
    Row->addWidget(SearchInRiskDeskAccountsButton);
    MF.AccountPages->ShowSearchPlaceholder(SearchInRiskDeskAccountsEdit);
    SearchInRiskDeskAccountsEdit->installEventFilter(this);

    RiskDeskAccountsGroupComboBox->OnDropDown = [this] {
        FillGroupsCombo(RiskDeskAccountsGroupComboBox, *MF.Data, true,
                        GetSelectedGroupName(RiskDeskAccountsGroupComboBox, *MF.Data->Groups()), false, nullptr);
        MF.EnterStopRefreshGrid();
    };
    RiskDeskAccountsGroupComboBox->OnCloseUp = [this] { MF.ExitStopRefreshGrid(); };
    connect(RiskDeskAccountsGroupComboBox, &QComboBox::activated, this, [this](int) {
        MF.FilterRiskDeskAccounts.SavedGroupName = GetFilterGroupName(RiskDeskAccountsGroupComboBox, *MF.Data->Groups());
    });
    RiskDeskAccountsPeriodComboBox->OnDropDown = [this] {
        FillMonthPeriodCombo(RiskDeskAccountsPeriodComboBox, ServerNow(MF));
        MF.EnterStopRefreshGrid();
    };
    RiskDeskAccountsPeriodComboBox->OnCloseUp = [this] { RiskDeskAccountsPeriodComboBoxCloseUp(); };
    // The list closes before the choice is applied: the range text follows the change as well.
    connect(RiskDeskAccountsPeriodComboBox, &QComboBox::activated, this, [this](int) {
        ApplyMonthPeriod(RiskDeskAccountsPeriodComboBox, MF.FilterRiskDeskAccounts.SavedDateFilter, true, ServerNow(MF),
                         PeriodDateDialog(&MF, [this] { return ServerNow(MF); }));
        ShowAccountsRangeText();
    });
    connect(RiskDeskAccountsDownloadButton, &QPushButton::clicked, this, [this] { RiskDeskAccountsDownloadButtonClick(); });
    connect(SearchInRiskDeskAccountsButton, &QPushButton::clicked, this,
            [this] { MF.RefreshOrAddQueueGrid(sRiskDeskAccounts); });
    connect(SearchInRiskDeskAccountsEdit, &QLineEdit::returnPressed, this, [this] {
        if (SearchInRiskDeskAccountsButton->isEnabled())
            SearchInRiskDeskAccountsButton->click();
    });
    FillMonthPeriodCombo(RiskDeskAccountsPeriodComboBox, ServerNow(MF));
}

QString TRiskDeskPage::AccountsRangeText(const TDateFilter& Filter) {
    return cCPSFrom + QStringLiteral(": ") + Unit_QueryTypes::DateTimeToStr(Filter.StartDate) +
           QLatin1Char(' ') + cCPSTo + QStringLiteral(": ") + Unit_QueryTypes::DateTimeToStr(Filter.EndDate);
}

void TRiskDeskPage::ShowAccountsRangeText() {
    // The range the next download asks for, which is what the bar shows.
    const TDateFilter& F = MF.FilterRiskDeskAccounts.SavedDateFilter;
    QComboBox* Combo = RiskDeskAccountsPeriodComboBox;
    if (Combo->count() <= cMonthChoose || Combo->currentIndex() != cMonthChoose ||
        F.DateComboIndex != cMonthChoose)
        return;
    const QSignalBlocker Quiet(Combo);
    const QString Text = AccountsRangeText(F);
    Combo->setItemText(cMonthChoose, Text);
    Combo->setCurrentIndex(cMonthChoose);
    // Both dates stay readable: the box grows to the text (its arrow and frame beside it).
    const int Wanted = Combo->fontMetrics().horizontalAdvance(Text) + 40;
    if (Wanted > Combo->width())
        Combo->setFixedWidth(Wanted);
}

void TRiskDeskPage::ReapplyMonthPeriod() {
    // The months of the list are those of the server's date; a chosen range stays as it is.
    QComboBox* Combo = RiskDeskAccountsPeriodComboBox;
    if (Combo->currentIndex() == cMonthChoose)
        return;
    FillMonthPeriodCombo(Combo, ServerNow(MF));
    ApplyMonthPeriod(Combo, MF.FilterRiskDeskAccounts.SavedDateFilter, false, ServerNow(MF), nullptr);
}

void TRiskDeskPage::RiskDeskAccountsPeriodComboBoxCloseUp() {
    MF.UpdateAutomaticSort(false);
    MF.ExitStopRefreshGrid();
    ShowAccountsRangeText();
}

void TRiskDeskPage::CreateSymbolsBar() {
    QWidget* Tools = MF.CoveragePages[cpSymbols].ToolPanel;
    auto* Row = qobject_cast<QHBoxLayout*>(Tools->layout());
    QWidget* GroupingHolder =
        PopupEdit("RiskDeskSymbolsGroupingEditBtn", "RiskDeskSymbolsGroupingButton", 230, Tools,
                  RiskDeskSymbolsGroupingEditBtn, [this] { return RiskDeskSymbolsGroupingPopup; });
    // The popup's "Change grouping" becomes the submenu of every order of the keys.
    RiskDeskSymbolsGroupingPopup = MF.MenuByName(QStringLiteral("RiskDeskSymbolsGroupingPopup"));
    if (!RiskDeskSymbolsGroupingPopup) {
        RiskDeskSymbolsGroupingPopup = new QMenu(&MF);
        RiskDeskSymbolsGroupingPopup->setObjectName(QStringLiteral("RiskDeskSymbolsGroupingPopup"));
    }
    for (QAction* A : RiskDeskSymbolsGroupingPopup->actions())
        if (A->objectName() == QLatin1String("RiskDeskSymbolsGroupingMI") && !A->menu())
            delete A;
    RiskDeskSymbolsGroupingMI = RiskDeskSymbolsGroupingPopup->addMenu(cRDChangeGrouping);
    RiskDeskSymbolsGroupingMI->setObjectName(QStringLiteral("RiskDeskSymbolsGroupingMI"));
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
    const TSlot Slots[] = {{"RiskDeskSymbolsGroupingLabel", &cRDGrouping, GroupingHolder},
                           {"RiskDeskSymbolsPeriodLabel", &clblPeriod, RiskDeskSymbolsPeriodComboBox},
                           {"RiskDeskSymbolsTypeLabel", &cOSGOptionType, RiskDeskSymbolsTypeCle},
                           {"RiskDeskSymbolsSymbolLabel", &cWCTClientsPositionsSymbol, RiskDeskSymbolsSymbolComboBox},
                           {"RiskDeskSymbolsPeriodLbl", &cRDOptionPeriod, SymbolsPeriod}};
    int At = 0;
    for (const auto& [Name, Caption, Control] : Slots) {
        Row->insertWidget(At++, BarLabel(Name, *Caption, Tools));
        Row->insertWidget(At++, Control);
    }
    Row->insertWidget(At++, RiskDeskSymbolsDownloadButton);
    Row->addStretch(1);

    RiskDeskSymbolsPeriodComboBox->OnDropDown = [this] {
        FillMonthPeriodCombo(RiskDeskSymbolsPeriodComboBox, ServerNow(MF));
        MF.EnterStopRefreshGrid();
    };
    RiskDeskSymbolsSymbolComboBox->OnDropDown = [this] {
        const QString Chosen = RiskDeskSymbolsSymbolComboBox->currentText();
        FillSymbolFilterCombo(RiskDeskSymbolsSymbolComboBox, *MF.Data);
        SelectSymbolFilter(RiskDeskSymbolsSymbolComboBox, *MF.Data, Chosen == cAllGroup ? QString() : Chosen);
        MF.EnterStopRefreshGrid();
    };
    for (TFilterComboBox* C : {RiskDeskSymbolsPeriodComboBox, RiskDeskSymbolsSymbolComboBox})
        C->OnCloseUp = [this] { MF.ExitStopRefreshGrid(); };
    connect(RiskDeskSymbolsPeriodComboBox, &QComboBox::activated, this, [this](int) {
        MF.FilterRiskDeskSymbols.IsNeedDownload = true;
        ApplyMonthPeriod(RiskDeskSymbolsPeriodComboBox, MF.FilterRiskDeskSymbols.SavedDateFilter, true, ServerNow(MF),
                         PeriodDateDialog(&MF, [this] { return ServerNow(MF); }));
    });
    RiskDeskSymbolsTypeCle->OnDropDown = [this] { MF.EnterStopRefreshGrid(); };
    RiskDeskSymbolsTypeCle->OnCloseUp = [this] { CloseTypeList(RiskDeskSymbolsTypeCle, nullptr); };
    if (auto* Model = qobject_cast<QStandardItemModel*>(RiskDeskSymbolsTypeCle->model()))
        connect(Model, &QStandardItemModel::itemChanged, this,
                [this](QStandardItem* Item) { ApplyTypeClick(RiskDeskSymbolsTypeCle, Item->row()); });
    connect(RiskDeskSymbolsDownloadButton, &QPushButton::clicked, this, [this] { RiskDeskSymbolsDownloadButtonClick(); });
    FillMonthPeriodCombo(RiskDeskSymbolsPeriodComboBox, ServerNow(MF));
    FillOptionTypeCheckListChecked(RiskDeskSymbolsTypeCle, MF.FilterRiskDeskSymbols.TypeIndex);
    FillSymbolFilterCombo(RiskDeskSymbolsSymbolComboBox, *MF.Data);
    FillSymbolFilterCombo(RiskDeskDealsSymbolCmbx, *MF.Data);
}

// --- page buttons ---

void TRiskDeskPage::BeginPage(int Page) {
    TMainForm::TSubPage& S = MF.CoveragePages[Page];
    MF.BeginSubPageSwitch(S.Button);
    MF.UpdateAutomaticSort(true);
    MF.ShowSubPagePanel(S.Page, S.ToolPanel, MF.CoverageStatusPnl);
}

void TRiskDeskPage::RiskDeskDealsButtonPnlClick() {
    BeginPage(cpDeals);
    BuildPeriodMenus(RiskDeskDealsPeriodPopup);
    FillFilterControls(cpDeals);
    AutoSizeGridColumns(MF.RiskDeskDealsGrd, sRiskDeskDeals);
    RebuildDeals(false);
    MF.AccountPages->CheckPeriodFilter();
}

void TRiskDeskPage::RiskDeskAccountsButtonPanelClick() {
    BeginPage(cpAccounts);
    FillFilterControls(cpAccounts);
    ShowAccountsRangeText();
    AutoSizeGridColumns(MF.RiskDeskAccountsGrid, sRiskDeskAccounts);
    MF.RefreshOrAddQueueGrid(sRiskDeskAccounts);
}

void TRiskDeskPage::RiskDeskSymbolsButtonPanelClick() {
    BeginPage(cpSymbols);
    FillFilterControls(cpSymbols);
    AutoSizeGridColumns(MF.RiskDeskSymbolsGrid, sRiskDeskSymbols);
    BuildPeriodMenus(RiskDeskSymbolsOptionPeriodPopup);
    MF.RefreshOrAddQueueGrid(sRiskDeskSymbols);
}

void TRiskDeskPage::FillFilterControls(int Kind) {
    // The bar shows what its filter record holds: what the profile stored or the last download
    // asked for. Its Saved fields start again from the record's plain ones.
    const Structure::TData& Data = *MF.Data;
    auto PeriodText = [](const QStringList& Periods) {
        if (Periods.isEmpty())
            return cAllGroup;
        return Periods.size() > 1 ? cSeveral : PeriodToText(Periods.first().toUInt());
    };
    switch (Kind) {
    case cpDeals: {
        TFilterRiskDeskDeals& F = MF.FilterRiskDeskDeals;
        FillGroupsCombo(RiskDeskDealsGroupCmbx, Data, true, F.GroupName, false, nullptr);
        SelectSymbolFilter(RiskDeskDealsSymbolCmbx, Data, F.SymbolName);
        FillMonthPeriodCombo(RiskDeskDealsDataCmbx, ServerNow(MF));
        SetDateFilterCombo(RiskDeskDealsDataCmbx, F.DateFilter);
        F.SavedDateFilter = F.DateFilter;
        FillOptionTypeCheckListChecked(RiskDeskDealsTypeCle, F.TypeIndex);
        RiskDeskDealsTraderIDEdt->setText(F.TraderID > 0 ? QString::number(F.TraderID) : QString());
        RiskDeskDealsPeriodEditBtn->setText(PeriodText(F.Period));
        break;
    }
    case cpAccounts: {
        TFilterRiskDeskAccounts& F = MF.FilterRiskDeskAccounts;
        FillGroupsCombo(RiskDeskAccountsGroupComboBox, Data, true, F.GroupName, false, nullptr);
        F.SavedGroupName = F.GroupName;
        FillMonthPeriodCombo(RiskDeskAccountsPeriodComboBox, ServerNow(MF));
        F.SavedDateFilter = F.DateFilter;
        SetDateFilterCombo(RiskDeskAccountsPeriodComboBox, F.DateFilter);
        break;
    }
    case cpSymbols: {
        TFilterRiskDeskSymbols& F = MF.FilterRiskDeskSymbols;
        RiskDeskSymbolsGroupingEditBtn->setText(RiskDeskGroupingText(Grouping()));
        FillMonthPeriodCombo(RiskDeskSymbolsPeriodComboBox, ServerNow(MF));
        SetDateFilterCombo(RiskDeskSymbolsPeriodComboBox, F.DateFilter);
        F.SavedDateFilter = F.DateFilter;
        FillOptionTypeCheckListChecked(RiskDeskSymbolsTypeCle, F.TypeIndex);
        SelectSymbolFilter(RiskDeskSymbolsSymbolComboBox, Data, F.SymbolName);
        F.SavedPeriod = F.Period;
        RiskDeskSymbolsOptionPeriodEditBtn->setText(PeriodText(F.SavedPeriod));
        break;
    }
    default:
        return;
    }
    MF.AccountPages->CheckPeriodFilter();
}

bool TRiskDeskPage::IsPageShown(TGridType GridType) const {
    const int Page = GridType == sRiskDeskDeals ? cpDeals : GridType == sRiskDeskAccounts ? cpAccounts : cpSymbols;
    return MF.ActiveTab() == 5 && !MF.CoveragePages[Page].Page->isHidden();
}

// --- downloads ---

QString TRiskDeskPage::PeriodFilterText(const QStringList& Periods) {
    if (Periods.isEmpty())
        return QStringLiteral("All");
    return QLatin1Char('(') + Periods.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString TRiskDeskPage::OptionTypeFilterText(const TRiskDeskTypeIndex& TypeIndex) {
    if (TypeIndex[0])
        return QStringLiteral("All");
    QStringList Chosen;
    for (std::size_t I = 1; I < TypeIndex.size(); ++I)
        if (TypeIndex[I])
            Chosen << QString::number(I);
    return QLatin1Char('(') + Chosen.join(QLatin1Char(',')) + QLatin1Char(')');
}

TRequestAnswerHandler TRiskDeskPage::DownloadHandler(QPushButton* Button, bool UnlockMain) {
    const TRequestAnswerHandler Window = MF.AnswerHandler();
    QPointer<TRiskDeskPage> Self(this);
    QPointer<QPushButton> B(Button);
    return [Self, Window, B, UnlockMain](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
        if (Window)
            Window(Request, Answer, Result);
        // Whatever the verdict, the wait is over: the button and the window take input again.
        if (B)
            B->setEnabled(true);
        if (UnlockMain && Self)
            Self->EndDealsWait();
    };
}

void TRiskDeskPage::EndDealsWait() {
    MF.HidePreloader();
    MF.LockedWindows().Unlock(WindowClass::TMainForm);
    RiskDeskDealsDownloadBtn->setEnabled(true);
}

void TRiskDeskPage::RiskDeskDealsDownloadBtnClick() {
    try {
        TFilterRiskDeskDeals& F = MF.FilterRiskDeskDeals;
        F.DateFilter = F.SavedDateFilter;
        F.GroupName = GetFilterGroupName(RiskDeskDealsGroupCmbx, *MF.Data->Groups());
        bool Ok = false;
        const int TraderID = RiskDeskDealsTraderIDEdt->text().toInt(&Ok);
        F.TraderID = Ok && TraderID > 0 ? TraderID : 0;
        const Structure::TSymbol* Symbol = MF.Data->Symbols()->GetSymbolByName(RiskDeskDealsSymbolCmbx->currentText());
        F.SymbolName = Symbol ? Symbol->SymbolName() : QString();
        MF.Data->DeleteAllNotOptionsRiskDeskOperations();
        const QString PeriodText = PeriodFilterText(F.Period);
        const QString TypeText = OptionTypeFilterText(F.TypeIndex);
        MF.Data->DeleteAllOptionsOperations();
        TServerRequests* Link = MF.Server();
        if (!Link)
            return;
        Link->Manager_GetAllOptionDealsByFilter(GetGroupIDByName(*MF.Data->Groups(), F.GroupName, 0),
                                                F.DateFilter.StartDate, F.DateFilter.EndDate, F.TraderID, F.SymbolName,
                                                PeriodText, TypeText, DownloadHandler(RiskDeskDealsDownloadBtn, true),
                                                mptHigh, 3);
        RiskDeskDealsDownloadBtn->setEnabled(false);
        MF.LockedWindows().Lock(WindowClass::TMainForm);
        // Should no answer come, the time-out ends the wait the same way.
        MF.ShowPreloader(cDealsTimeoutMs, 1000, [Self = QPointer<TRiskDeskPage>(this)] {
            if (Self)
                Self->EndDealsWait();
        });
    } catch (const std::exception& E) {
        LogMessage(QString::fromUtf8(E.what()), QStringLiteral("Error"), 1);
    }
}

void TRiskDeskPage::RiskDeskAccountsDownloadButtonClick() {
    TFilterRiskDeskAccounts& F = MF.FilterRiskDeskAccounts;
    F.GroupName = F.SavedGroupName;
    if (F.SavedDateFilter.DateComboIndex == 0)
        F.SavedDateFilter.EndDate = 0;
    F.DateFilter = F.SavedDateFilter;
    TServerRequests* Link = MF.Server();
    if (!Link || !MF.UseOptions)
        return;
    Link->Manager_GetRiskDeskAccounts(F.GroupName, F.DateFilter.StartDate, F.DateFilter.EndDate,
                                      DownloadHandler(RiskDeskAccountsDownloadButton, false), mptHigh, 3);
    RiskDeskAccountsDownloadButton->setEnabled(false);
}

Unit_QueryTypes::TRiskDeskSymbolsGroupByOrder TRiskDeskPage::Grouping() const {
    Unit_QueryTypes::TRiskDeskSymbolsGroupByOrder Order{};
    for (std::size_t I = 0; I < 3; ++I)
        Order[I] = TRiskDeskSymbolsGroupBy(std::clamp(MF.Filters.RiskDeskGroupByOrder[I], 0, 2));
    return Order;
}

void TRiskDeskPage::RiskDeskSymbolsGroupByMenuItemClick(QAction* Item) {
    const QString Path = GetGroupingPathText(Item, RiskDeskSymbolsGroupingMI);
    if (RiskDeskSymbolsGroupingEditBtn->text() != Path) {
        MF.FilterRiskDeskSymbols.IsNeedDownload = true;
        MF.FilterRiskDeskSymbols.IsNeedChangeGrouping = true;
    }
    RiskDeskSymbolsGroupingEditBtn->setText(Path);
}

void TRiskDeskPage::RiskDeskSymbolsDownloadButtonClick() {
    TFilterRiskDeskSymbols& F = MF.FilterRiskDeskSymbols;
    F.IsUpdatingAllowed = false;
    if (!RiskDeskSymbolsGroupingEditBtn->text().isEmpty()) {
        QString Rest = RiskDeskSymbolsGroupingEditBtn->text() + QStringLiteral(" - ");
        for (std::size_t I = 0; I < 3; ++I) {
            const int At = Rest.indexOf(QStringLiteral(" - "));
            MF.Filters.RiskDeskGroupByOrder[I] = GroupingKeyFromText(Rest.left(At));
            Rest = Rest.mid(At + 3);
        }
    }
    if (F.SavedDateFilter.DateComboIndex == 0)
        F.SavedDateFilter.EndDate = 0;
    F.DateFilter = F.SavedDateFilter;
    F.TypeIndex = CheckStates(RiskDeskSymbolsTypeCle);
    const Structure::TSymbol* Symbol = MF.Data->Symbols()->GetSymbolByName(RiskDeskSymbolsSymbolComboBox->currentText());
    F.SymbolName = Symbol ? Symbol->SymbolName() : QString();
    F.Period = F.SavedPeriod;
    if (!F.IsNeedDownload) {
        const TDateTime Now = MF.ServerTime;
        F.IsNeedDownload =
            F.DateFilter.EndDate == 0 || (F.DateFilter.StartDate <= Now && Now <= F.DateFilter.EndDate);
    }
    if (!F.IsNeedDownload) {
        MF.RefreshOrAddQueueGrid(sRiskDeskSymbols);
        return;
    }
    if (TServerRequests* Link = MF.Server(); Link && MF.UseOptions) {
        Link->Manager_GetRiskDeskSymbols(F.DateFilter.StartDate, F.DateFilter.EndDate, Grouping(),
                                         DownloadHandler(RiskDeskSymbolsDownloadButton, false), mptHigh, 3);
        RiskDeskSymbolsDownloadButton->setEnabled(false);
    }
    F.IsNeedDownload = false;
}

void TRiskDeskPage::MakeColumnHeadersRiskDeskSymbolsGrid() {
    MakeRiskDeskSymbolsHead(MF.RiskDeskSymbolsGrid, Grouping(), MF.FilterRiskDeskSymbols.IsNeedChangeGrouping);
    if (QMenu* Columns = MF.MenuByName(QStringLiteral("ColumnsRiskDeskSymbolsMI")))
        BuildColumnsMenu(MF.RiskDeskSymbolsGrid, Columns, sRiskDeskSymbols);
}

bool TRiskDeskPage::IsRiskDeskSymbolsGridUpdatingAllowed() const {
    // The instruments report shows the sums of its download's period as the server made them:
    // quotes never rewrite it.
    return false;
}

// --- rebuilds ---

void TRiskDeskPage::RebuildDeals(bool Full) {
    TRiskDeskTotals Totals;
    const QString Text =
        DrawRiskDeskDealsGrid(MF.RiskDeskDealsGrd, *MF.Data, Full, std::uint8_t(MF.Filters.AdditionalParameters36),
                              &Totals);
    if (Full)
        FDealsRows = Totals.DealsCount;
    MF.SetStatusPanelText(0, Text);
}

void TRiskDeskPage::RebuildAccounts() {
    MF.SetStatusPanelText(0, DrawRiskDeskAccountsGrid(MF.RiskDeskAccountsGrid, *MF.Data, false, QString(),
                                                      AccountsSearchText()));
}

void TRiskDeskPage::RebuildSymbols() {
    MF.SetStatusPanelText(0, DrawRiskDeskSymbolsGrid(MF.RiskDeskSymbolsGrid, *MF.Data, MF.FilterRiskDeskSymbols,
                                                     Grouping(), false, QString()));
    MF.FilterRiskDeskSymbols.IsUpdatingAllowed = IsRiskDeskSymbolsGridUpdatingAllowed();
}

void TRiskDeskPage::RefreshGrid(TGridType GridType) {
    switch (GridType) {
    case sRiskDeskDeals:
        RebuildDeals(true);
        AutoSizeGridColumns(MF.RiskDeskDealsGrd, sRiskDeskDeals);
        break;
    case sRiskDeskAccounts:
        RebuildAccounts();
        AutoSizeGridColumns(MF.RiskDeskAccountsGrid, sRiskDeskAccounts);
        break;
    case sRiskDeskSymbols:
        RebuildSymbols();
        AutoSizeGridColumns(MF.RiskDeskSymbolsGrid, sRiskDeskSymbols);
        break;
    default:
        break;
    }
}

void TRiskDeskPage::RiskDeskSymbolsAnswered() {
    if (MF.FilterRiskDeskSymbols.IsNeedChangeGrouping) {
        MakeColumnHeadersRiskDeskSymbolsGrid();
        MF.FilterRiskDeskSymbols.IsNeedChangeGrouping = false;
    }
}

QString TRiskDeskPage::AccountsSearchText() const {
    if (!SearchInRiskDeskAccountsEdit || TAccountPages::IsSearchPlaceholderShown(SearchInRiskDeskAccountsEdit))
        return QString();
    const QString Text = SearchInRiskDeskAccountsEdit->text().trimmed();
    return Text == cEnterTheKeyword ? QString() : Text;
}

void TRiskDeskPage::RefreshOnQuote(const QSet<QString>& Symbols) {
    if (IsPageShown(sRiskDeskAccounts)) {
        for (const QString& Name : Symbols)
            MF.SetStatusPanelText(
                0, DrawRiskDeskAccountsGrid(MF.RiskDeskAccountsGrid, *MF.Data, true, Name, AccountsSearchText()));
    } else if (IsPageShown(sRiskDeskSymbols) && MF.FilterRiskDeskSymbols.IsUpdatingAllowed) {
        for (const QString& Name : Symbols)
            MF.SetStatusPanelText(0, DrawRiskDeskSymbolsGrid(MF.RiskDeskSymbolsGrid, *MF.Data, MF.FilterRiskDeskSymbols,
                                                             Grouping(), true, Name));
    }
}
