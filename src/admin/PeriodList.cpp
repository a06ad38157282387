/*
 * Shows option periods as a tree of tick boxes grouped by length and hands the ticked ones to the
 * OnSave callback as a caption and a list of keys. OfferedOptionPeriods collects candidate periods
 * from the option settings, and Refresh builds the tree from the list the constructor receives.
 * The ticks in the tree are the only record of the choice; CheckedPeriods reads them both for
 * saving and for noticing changes. To notice a change, eventFilter stores the ticks at the mouse
 * press and the click handler compares them with those after it.
 */
#include "admin/PeriodList.h"
#include "admin/CaptionStrip.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "model/nlOptionSettingsList.h"
#include "platform/widgets/WindowPlacement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each leaf keeps its period under this role as decimal text in seconds, such as "3600", the same
// form as the keys in Checked and those given to OnSave.
constexpr int cPeriodRole = Qt::UserRole;

// The category of a period: its index among Minutes, Hours, Days, Months, Year.
int CategoryOf(std::uint32_t Seconds) {
    // Tested from the longest down, so the first match is the largest unit reached: a year counts
    // as 365 days and a month as 30. 5400 seconds gives 1 (Hours); anything below 3600 gives 0,
    // even less than a minute.
    if (Seconds >= 31536000)
        return 4;
    if (Seconds >= 2592000)
        return 3;
    if (Seconds >= 86400)
        return 2;
    if (Seconds >= 3600)
        return 1;
    return 0;
}

} // namespace

// Returns the periods in list order with repeats, since several settings can share a period;
// Refresh sorts them and drops the repeats. Without a settings list the result is empty. Zero and
// negative periods are skipped before the cast, which would turn -1 into 4294967295.
QList<std::uint32_t> OfferedOptionPeriods() {
    QList<std::uint32_t> Result;
    const std::shared_ptr<TOptionsSettingsList> List = nlOptionSettingsList::OptionsSettingsList();
    if (!List)
        return Result;
    for (const TOptionSettings& S : List->GetAllOptionsSettings(false))
        for (const TOptionSettingParams& P : S.OptionSettingsParams)
            if (P.Period > 0)
                Result << std::uint32_t(P.Period);
    return Result;
}

TPeriodListForm::TPeriodListForm(QWidget* Owner, const QList<std::uint32_t>& Offered, bool All,
                                 const QStringList& Checked)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    PlaceOnShow(this);
    setObjectName(QStringLiteral("PeriodListForm"));
    // The form frees itself when closed, so it must be created with new, and a plain pointer to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(259, 312);
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(8, 8, 8, 8);
    PeriodsTrv = new QTreeWidget(this);
    PeriodsTrv->setObjectName(QStringLiteral("PeriodsTrv"));
    PeriodsTrv->setHeaderHidden(true);
    PeriodsTrv->setSelectionBehavior(QAbstractItemView::SelectRows);
    PeriodsTrv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Column->addWidget(PeriodsTrv, 1);
    auto* Buttons = new QHBoxLayout;
    SelectAllBtn = new QPushButton(QStringLiteral("\u2611"), this);
    SelectAllBtn->setObjectName(QStringLiteral("SelectAllBtn"));
    RemoveAllBtn = new QPushButton(QStringLiteral("\u2610"), this);
    RemoveAllBtn->setObjectName(QStringLiteral("RemoveAllBtn"));
    for (QPushButton* B : {SelectAllBtn, RemoveAllBtn}) {
        B->setFixedWidth(28);
        Buttons->addWidget(B);
    }
    AddDialogButtons(this, Buttons, {{&SaveBtn, "SaveBtn"}, {&CloseBtn, "CloseBtn"}});
    Column->addLayout(Buttons);
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectAllBtnClick(); });
    connect(RemoveAllBtn, &QPushButton::clicked, this, [this] { RemoveAllBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveUsabilityOfTools(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
    // itemClicked also comes for clicks that merely select a row, hence the comparison with the
    // press. It covers one click only: ticking a leaf and unticking it again leaves saving enabled
    // as long as another leaf is ticked.
    connect(PeriodsTrv, &QTreeWidget::itemClicked, this, [this] {
        // A click that changed a tick allows saving; nothing ticked never does.
        const QStringList Now = CheckedPeriods();
        if (QSet<QString>(Now.begin(), Now.end()) != FCheckedAtPress)
            SaveBtn->setEnabled(true);
        if (Now.isEmpty())
            SaveBtn->setEnabled(false);
    });
    // The filter sits on the viewport because that is the widget that receives the tree's mouse
    // presses.
    PeriodsTrv->viewport()->installEventFilter(this);
    InitLang();
    Refresh(Offered, All, Checked);
    SaveBtn->setEnabled(false);
}

void TPeriodListForm::InitLang() {
    setWindowTitle(cMFPeriodList);
    SaveBtn->setText(cMFSave);
    CloseBtn->setText(cWCTTradePositionsFormClose);
}

void TPeriodListForm::Refresh(const QList<std::uint32_t>& Offered, bool All, const QStringList& Checked) {
    QList<std::uint32_t> Periods = Offered;
    std::sort(Periods.begin(), Periods.end());
    // unique removes only neighbouring equals, so the sort must come first: 3600, 60, 3600 becomes
    // 60, 3600.
    Periods.erase(std::unique(Periods.begin(), Periods.end()), Periods.end());
    PeriodsTrv->clear();
    QList<QTreeWidgetItem*> Categories;
    // The order must match the indices CategoryOf returns. All five are created, even those that
    // stay empty, so that the index always finds its category.
    for (const char* Name : {"Minutes", "Hours", "Days", "Months", "Year"}) {
        auto* C = new QTreeWidgetItem(PeriodsTrv, {QLatin1String(Name)});
        // With auto tristate a category's tick follows its children, and ticking it ticks them
        // all, so only the leaves need to be read or set.
        C->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        Categories << C;
    }
    for (std::uint32_t P : Periods) {
        const QString Key = QString::number(P);
        auto* Leaf = new QTreeWidgetItem(Categories[CategoryOf(P)], {PeriodToText(P)});
        Leaf->setData(0, cPeriodRole, Key);
        Leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // All overrides Checked. A key in Checked that is not among the offered periods gets no
        // leaf and so drops out of the next save.
        Leaf->setCheckState(0, All || Checked.contains(Key) ? Qt::Checked : Qt::Unchecked);
    }
    // Deleting an item also takes it out of the tree; the loop runs over the separate list, so the
    // removal does not disturb it.
    for (QTreeWidgetItem* C : Categories)
        if (C->childCount() == 0)
            delete C;
    PeriodsTrv->expandAll();
    if (PeriodsTrv->topLevelItemCount() > 0)
        PeriodsTrv->setCurrentItem(PeriodsTrv->topLevelItem(0));
}

QList<QTreeWidgetItem*> TPeriodListForm::Leaves() const {
    QList<QTreeWidgetItem*> Result;
    for (int I = 0; I < PeriodsTrv->topLevelItemCount(); ++I) {
        QTreeWidgetItem* C = PeriodsTrv->topLevelItem(I);
        for (int J = 0; J < C->childCount(); ++J)
            Result << C->child(J);
    }
    return Result;
}

QStringList TPeriodListForm::Categories() const {
    QStringList Result;
    for (int I = 0; I < PeriodsTrv->topLevelItemCount(); ++I)
        Result << PeriodsTrv->topLevelItem(I)->text(0);
    return Result;
}

QStringList TPeriodListForm::CheckedPeriods() const {
    QStringList Result;
    for (QTreeWidgetItem* L : Leaves())
        if (L->checkState(0) == Qt::Checked)
            Result << L->data(0, cPeriodRole).toString();
    return Result;
}

// Runs before the tree handles the press, so the ticks stored are those from before the click. The
// event is then passed on, as the tree still has to act on it.
bool TPeriodListForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == PeriodsTrv->viewport() && Event->type() == QEvent::MouseButtonPress) {
        const QStringList Now = CheckedPeriods();
        FCheckedAtPress = QSet<QString>(Now.begin(), Now.end());
    }
    return QDialog::eventFilter(Watched, Event);
}

// Setting ticks from code emits no itemClicked, so the save button is updated here. With no leaves
// there is nothing to save and it stays disabled.
void TPeriodListForm::SelectAllBtnClick() {
    for (QTreeWidgetItem* L : Leaves())
        L->setCheckState(0, Qt::Checked);
    SaveBtn->setEnabled(!Leaves().isEmpty());
}

void TPeriodListForm::RemoveAllBtnClick() {
    for (QTreeWidgetItem* L : Leaves())
        L->setCheckState(0, Qt::Unchecked);
    SaveBtn->setEnabled(false);
}

void TPeriodListForm::SaveUsabilityOfTools() {
    QStringList Chosen = CheckedPeriods();
    // Nothing ticked would be saved as a list that means every period: refused.
    if (Chosen.isEmpty()) {
        SaveBtn->setEnabled(false);
        return;
    }
    // The keys sort as text, not by number: "3600" comes before "60".
    Chosen.sort();
    Chosen.removeDuplicates();
    const int All = int(Leaves().size());
    QString Text;
    QStringList Periods;
    // Comparing counts is enough, because the chosen keys come from the leaves and each leaf has
    // its own period. Of four leaves, four ticked give an empty list, one gives its own caption,
    // and two or three give the cSeveral caption with their keys. If only one leaf exists, ticking
    // it counts as all.
    if (Chosen.size() == All) {
        Text = cAllGroup;
    } else if (Chosen.size() == 1) {
        Text = PeriodToText(Chosen.first().toUInt());
        Periods = Chosen;
    } else {
        Text = cSeveral;
        Periods = Chosen;
    }
    if (OnSave)
        OnSave(Text, Periods);
    // The form stays open after saving; the button comes back with the next change of ticks or
    // with the select-all button.
    SaveBtn->setEnabled(false);
}
