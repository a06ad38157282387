/*
 * Two modal dialogs edit an option setting: the main editor holds the name, symbol, type and a
 * list of period rows, and the row editor changes one of those rows. Durations are kept in seconds
 * and shown as a unit plus a count, converted through one unit table. The row editor validates its
 * fields and hands the result to WriteRow, which stores it in FRows, sorts by period and redraws
 * the grid. A press of the main button checks the whole record again, copies FRows into it and
 * sends an add or a change request under FWait. Grid row numbers serve as indexes into FRows, so
 * the two must stay in step.
 */
#include "admin/OptionSettingsOperations.h"
#include "admin/EditorFrame.h"
#include "admin/EditorWait.h"

#include "admin/EditorKeyFilter.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMHint/FieldReason.h"
#include "model/Structure.h"
#include "windows/MainButtonEnter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

// Both pointers turn null when their window, deleted on close, is destroyed.
QPointer<TOptionSettingsOperationsFrm> OptionSettingsOperationsFrm;
QPointer<TOptionParamSettingsFrm> OptionParamSettingsFrm;

namespace OptionSettingsOperations {

namespace {

// Caption, length in seconds and highest count per unit, in ascending order of length;
// SplitDuration relies on that order. A month counts as 30 days (2592000 s) and a year as 365 days
// (31536000 s). The index is shared with cSuggestions, cMonths and cYear, so a new unit means
// changing them together.
const TUnit cUnits[cUnitCount] = {{&cOPSeconds, 1, 59},     {&cOPMinutes, 60, 59},      {&cOPHour, 3600, 23},
                                  {&cOPDay, 86400, 30},     {&COPMonths, 2592000, 11}, {&cOPYear, 31536000, 1}};
// Counts offered in the drop-down for each unit. They are only suggestions: another count can be
// typed, up to the unit's MaxCount.
const QList<int> cSuggestions[cUnitCount] = {
    {30, 45}, {1, 2, 3, 5, 15, 30, 45}, {1, 2, 3, 6, 12}, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6}, {1}};
constexpr int cYear = 5;
constexpr int cMonths = 4;
constexpr int cMinPeriodSeconds = 30;

} // namespace

// An index out of range is clamped: below 0 gives seconds, past the end gives the year.
const TUnit& Unit(int Index) {
    return cUnits[std::clamp(Index, 0, cUnitCount - 1)];
}

// Picks the largest unit that fits and returns how many whole ones there are; a remainder is
// dropped. 2700 s gives 45 minutes, 5400 s gives 1 hour, and 30 days come back as 1 month because
// both are 2592000 s. Below 60 the result stays in seconds, so 0 gives a count of 0.
void SplitDuration(int Seconds, int& UnitIndex, int& Count) {
    UnitIndex = 0;
    for (int U = cUnitCount - 1; U > 0; --U)
        if (Seconds >= cUnits[U].Seconds) {
            UnitIndex = U;
            break;
        }
    Count = Seconds / cUnits[UnitIndex].Seconds;
    if (UnitIndex < cUnitCount - 1)
        Count = (Seconds % cUnits[UnitIndex + 1].Seconds) / cUnits[UnitIndex].Seconds;
}

} // namespace OptionSettingsOperations

using namespace OptionSettingsOperations;

namespace {

constexpr int cOptionSettingsNoticeMs = 1000;

// Labels are shown with a colon, while the notices name the field without it. One trailing colon
// is cut, other text passes unchanged.
QString WithoutColon(const QString& Text) {
    return Text.endsWith(QLatin1Char(':')) ? Text.left(Text.size() - 1) : Text;
}

// An editable count box. NoInsert keeps typed counts out of the suggestion list, and two
// characters are enough because the highest MaxCount is 59.
QComboBox* CountCombo(const QString& Name, QWidget* Parent) {
    auto* Combo = new QComboBox(Parent);
    Combo->setObjectName(Name);
    Combo->setEditable(true);
    Combo->setInsertPolicy(QComboBox::NoInsert);
    Combo->lineEdit()->setMaxLength(2);
    InstallCharFilter(Combo->lineEdit(), [](const TEditState&, QChar& Key) { FilterDigitKey(Key); });
    return Combo;
}

// Unreadable or empty text gives 0, which the callers treat as a count or percentage out of range.
int Number(const QString& Text, bool* Ok = nullptr) {
    return Text.trimmed().toInt(Ok);
}

} // namespace

// --- The editor ---

TOptionSettingsOperationsFrm::TOptionSettingsOperationsFrm(QWidget* AOwner, IMainForm& Main,
                                                           qint64 OptionSettingsID)
    : TServerMessageDependingWindow(AOwner), FMain(Main),
      FWait(new TEditorWait(this, Main, WindowClassOf<TOptionSettingsOperationsFrm>())) {
    FWait->SetAsked(cRWAskedOptionSettings);
    FWait->SetCloseControls([this] { return QList<QWidget*>{CloseButton}; });
    setObjectName(QStringLiteral("OptionSettingsOperationsFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(14, 12, 14, 12);
    auto* Top = new QGridLayout;
    NameLbl = new QLabel(this);
    NameEdt = new QLineEdit(this);
    NameEdt->setObjectName(QStringLiteral("NameEdt"));
    NameEdt->setMaxLength(100);
    InstallCharFilter(NameEdt, FilterLeadingBlankKey);
    Symbollbl = new QLabel(this);
    SymbolCmb = new QComboBox(this);
    SymbolCmb->setObjectName(QStringLiteral("SymbolCmb"));
    TypeLbl = new QLabel(this);
    TypeCmb = new QComboBox(this);
    TypeCmb->setObjectName(QStringLiteral("TypeCmb"));
    OptionsSettingUseChb = new QCheckBox(this);
    OptionsSettingUseChb->setObjectName(QStringLiteral("OptionsSettingUseChb"));
    OptionsSettingUseChb->setChecked(true);
    Top->addWidget(NameLbl, 0, 0);
    Top->addWidget(NameEdt, 0, 1);
    Top->addWidget(Symbollbl, 1, 0);
    Top->addWidget(SymbolCmb, 1, 1);
    Top->addWidget(TypeLbl, 2, 0);
    Top->addWidget(TypeCmb, 2, 1);
    Top->addWidget(OptionsSettingUseChb, 3, 1);
    Top->setColumnStretch(1, 1);
    Column->addLayout(Top);
    OptionsParamsGrid = new QTableWidget(0, 5, this);
    OptionsParamsGrid->setObjectName(QStringLiteral("OptionsParamsGrid"));
    OptionsParamsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    OptionsParamsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    OptionsParamsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OptionsParamsGrid->verticalHeader()->hide();
    OptionsParamsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    OptionsParamsGrid->setMinimumSize(520, 180);
    auto* Rows = new QHBoxLayout;
    Rows->addWidget(OptionsParamsGrid, 1);
    auto* RowButtons = new QVBoxLayout;
    AddParamBtn = new QPushButton(this);
    AddParamBtn->setObjectName(QStringLiteral("AddParamBtn"));
    ChangeParamBtn = new QPushButton(this);
    ChangeParamBtn->setObjectName(QStringLiteral("ChangeParamBtn"));
    DeleteParamBtn = new QPushButton(this);
    DeleteParamBtn->setObjectName(QStringLiteral("DeleteParamBtn"));
    for (QPushButton* B : {AddParamBtn, ChangeParamBtn, DeleteParamBtn}) {
        B->setMinimumWidth(75);
        RowButtons->addWidget(B);
    }
    RowButtons->addStretch(1);
    Rows->addLayout(RowButtons);
    Column->addLayout(Rows, 1);
    auto* Bottom = new QHBoxLayout;
    Bottom->addStretch(1);
    OperationBtn = new QPushButton(this);
    PressMainButtonOnEnter(this, OperationBtn);
    // Held by the server, it reads "In progress".
    FWait->SetMainButton(OperationBtn);
    OperationBtn->setObjectName(QStringLiteral("OperationBtn"));
    CloseButton = new QPushButton(this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    for (QPushButton* B : {OperationBtn, CloseButton}) {
        B->setMinimumWidth(75);
        Bottom->addWidget(B);
    }
    Column->addLayout(Bottom);

    connect(NameEdt, &QLineEdit::textChanged, this, [this] { CheckEnableOperationBtn(); });
    connect(SymbolCmb, &QComboBox::currentIndexChanged, this, [this] { CheckEnableOperationBtn(); });
    connect(TypeCmb, &QComboBox::currentIndexChanged, this, [this] { CheckEnableOperationBtn(); });
    connect(OptionsSettingUseChb, &QCheckBox::clicked, this, [this] { CheckEnableOperationBtn(); });
    connect(AddParamBtn, &QPushButton::clicked, this, [this] { AddParamBtnClick(); });
    connect(ChangeParamBtn, &QPushButton::clicked, this, [this] { ChangeParamBtnClick(); });
    connect(DeleteParamBtn, &QPushButton::clicked, this, [this] { DeleteParamBtnClick(); });
    connect(OptionsParamsGrid, &QTableWidget::cellDoubleClicked, this, [this] { ChangeParamBtnClick(); });
    connect(OperationBtn, &QPushButton::clicked, this, [this] { OperationBtnClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });

    // Without loaded data the symbol list stays empty.
    if (FMain.Data)
        FillSymbolCombo(SymbolCmb, *FMain.Data, true);
    RefillOptionTypeCombo(TypeCmb);
    // A negative ID marks a new record. InitLang, the duplicate check and the choice of request
    // all go by it.
    FOptionSettings.ID = -1;
    if (OptionSettingsID >= 0) {
        TypeCmb->setEnabled(false);
        const std::shared_ptr<TOptionsSettingsList> List = nlOptionSettingsList::OptionsSettingsList();
        // Without a list the lookup yields the NotFound record, handled below like an ID that is
        // no longer there.
        const TOptionSettings Loaded = List ? List->ByID(OptionSettingsID) : TOptionSettings::NotFound();
        // A record gone meanwhile: the ID stays, so the save names it and the server refuses it.
        FOptionSettings.ID = OptionSettingsID;
        if (Loaded.ID != -1) {
            FOptionSettings = Loaded;
            NameEdt->setText(Loaded.Name);
            const int Symbol = SymbolCmb->findText(Loaded.SymbolName);
            if (Symbol >= 0)
                SymbolCmb->setCurrentIndex(Symbol);
            if (std::size_t(Loaded.OptionType) < OptionTypeNames.size()) {
                TypeCmb->setCurrentIndex(TypeCmb->findText(OptionTypeNames[std::size_t(Loaded.OptionType)]));
            } else {
                // A type without a name is shown by its number and kept.
                TypeCmb->addItem(QString::number(int(Loaded.OptionType)));
                TypeCmb->setCurrentIndex(TypeCmb->count() - 1);
            }
            OptionsSettingUseChb->setChecked(Loaded.IsUseSetting);
            // The row keeps the parameter's ID, so a save sends it back under the same ID.
            for (const TOptionSettingParams& P : Loaded.OptionSettingsParams)
                FRows.push_back({P.ID, P.Period, P.PayoutPercentage, P.Interval, P.StopLine, P.EarlyClosing});
            SortByPeriod();
        }
    }
    // Needs the ID settled above to choose between the add and change captions, and has to precede
    // CheckEnableOperationBtn, which builds its message from the label text.
    InitLang();
    UpdateRowButtons();
    // A new record starts empty, and says so; a change starts unchanged, off until a first touch,
    // and says that where its record leaves nothing to refuse.
    CheckEnableOperationBtn();
    if (FOptionSettings.ID >= 0) {
        // UpdateRowButtons has just enabled the type list if the record has no rows, so it is
        // switched off again.
        TypeCmb->setEnabled(false);
        if (OperationBtn->isEnabled())
            HoldOffButton(OperationBtn, false, cEDNothingChanged);
    }
    resize(680, 380);
}

void TOptionSettingsOperationsFrm::InitLang() {
    const bool New = FOptionSettings.ID < 0;
    setWindowTitle(New ? cWNAddOptionSettings : cWNModifyOptionSettings);
    OperationBtn->setText(New ? cATBAdd : cATBChange);
    NameLbl->setText(cWCTQuoteName + QLatin1Char(':'));
    Symbollbl->setText(cQASSymbol + QLatin1Char(':'));
    TypeLbl->setText(cQASType + QLatin1Char(':'));
    CloseButton->setText(cCDClose);
    DeleteParamBtn->setText(cMFdelete);
    ChangeParamBtn->setText(cATBChange);
    AddParamBtn->setText(cATBAdd);
    OptionsSettingUseChb->setText(cOPSOptionsSettingUse);
    OptionsParamsGrid->setHorizontalHeaderLabels(
        {cOPSPeriod, cOPSPayoutPercentage, cOPSInterval, cOPSStop, cOPSEarlyClosing});
}

// Runs after each edit and each change of rows. While locked it leaves at once, so a late signal
// cannot switch the button on during a wait; UnLockForm calls it again afterwards. A missing name
// is reported before missing rows.
void TOptionSettingsOperationsFrm::CheckEnableOperationBtn() {
    if (FLocked)
        return;
    // Held off, the button says why in the words its press would.
    const QString Name = NameEdt->text().isEmpty() ? cMFEmptyField + QLatin1Char(' ') + WithoutColon(NameLbl->text())
                                                   : QString();
    // The field itself is marked only after the user has typed in it: setText clears the modified
    // flag, so a fresh form is not shown as wrong. The button gives its reason regardless.
    SetFieldErrorLook(NameEdt, !Name.isEmpty() && NameEdt->isModified());
    TellReason(NameEdt, NameEdt->isModified() ? Name : QString());
    const QString Why = !Name.isEmpty()   ? Name
                        : FRows.empty() ? cMFEmptyField + QLatin1Char(' ') + cOPSPeriod
                                        : QString();
    HoldOffButton(OperationBtn, Why.isEmpty(), Why);
}

// Compares the displayed text with the type names. A type listed by its number matches neither
// name and therefore counts as one with an interval.
bool TOptionSettingsOperationsFrm::IsIntervalType() const {
    const QString Type = TypeCmb->currentText();
    return Type != OptionTypeNames[otExpress] && Type != OptionTypeNames[otClassic];
}

// Remembers the selection by period, because row numbers move when sorting. The grid's current row
// is read against the already changed FRows, so callers alter FRows first. With periods 60 and 300
// and a new 120 appended as the current row, the order becomes 60, 120, 300 and row 1 is selected.
void TOptionSettingsOperationsFrm::SortByPeriod() {
    const int Selected = OptionsParamsGrid->currentRow();
    // A current row past the end, as after deleting the last row, gives -1, which matches no
    // period and selects nothing.
    const int SelectedPeriod = Selected >= 0 && Selected < int(FRows.size()) ? FRows[std::size_t(Selected)].Period : -1;
    std::stable_sort(FRows.begin(), FRows.end(), [](const TRow& A, const TRow& B) { return A.Period < B.Period; });
    FillGrid();
    for (std::size_t I = 0; I < FRows.size(); ++I)
        if (FRows[I].Period == SelectedPeriod)
            OptionsParamsGrid->selectRow(int(I));
}

void TOptionSettingsOperationsFrm::FillGrid() {
    OptionsParamsGrid->setRowCount(int(FRows.size()));
    for (std::size_t I = 0; I < FRows.size(); ++I) {
        const TRow& R = FRows[I];
        const QString Texts[5] = {PeriodToText(std::uint32_t(R.Period)), QString::number(R.PayoutPercentage),
                                  QString::number(R.Interval),
                                  R.StopLine > 0 ? PeriodToText(std::uint32_t(R.StopLine)) : QString(),
                                  R.StopLine > 0 ? QString::number(R.EarlyClosing) : cOPDenied};
        for (int C = 0; C < 5; ++C) {
            auto* Cell = new QTableWidgetItem(Texts[C]);
            // The table takes ownership of the item and deletes the one it replaces.
            OptionsParamsGrid->setItem(int(I), C, Cell);
        }
    }
}

// The type can be picked only while there are no rows, since the type decided whether an interval
// of 0 was acceptable when a row was entered.
void TOptionSettingsOperationsFrm::UpdateRowButtons() {
    const bool Any = !FRows.empty();
    ChangeParamBtn->setEnabled(Any && !FLocked);
    DeleteParamBtn->setEnabled(Any && !FLocked);
    TypeCmb->setEnabled(!Any && !FLocked);
}

// ExceptRow leaves one row out of the search; -1 searches them all.
bool TOptionSettingsOperationsFrm::IsPeriodUsed(int Period, int ExceptRow) const {
    for (std::size_t I = 0; I < FRows.size(); ++I)
        if (int(I) != ExceptRow && FRows[I].Period == Period)
            return true;
    return false;
}

// Called by the row editor once its checks have passed. A valid Row is overwritten, any other
// number, such as -1, appends.
void TOptionSettingsOperationsFrm::WriteRow(int Row, const TRow& Value) {
    if (Row >= 0 && Row < int(FRows.size())) {
        // The row editor does not fill in an ID, so the old one is put back; otherwise the edited
        // parameter would lose its identity on the server.
        const int ID = FRows[std::size_t(Row)].ID;
        FRows[std::size_t(Row)] = Value;
        FRows[std::size_t(Row)].ID = ID;
    } else {
        FRows.push_back(Value);
        // The grid gets its extra line and the current cell moves there before sorting, so that
        // SortByPeriod sees the new row as the selected one and follows it to its final place.
        OptionsParamsGrid->setRowCount(int(FRows.size()));
        OptionsParamsGrid->setCurrentCell(int(FRows.size()) - 1, 0);
    }
    UpdateRowButtons();
    SortByPeriod();
    CheckEnableOperationBtn();
}

// exec() returns when the row editor closes. By then an accepted row is already in FRows through
// WriteRow, and a cancelled one has changed nothing.
void TOptionSettingsOperationsFrm::OpenOptionParamSettingsForm(int Row) {
    OptionParamSettingsFrm = new TOptionParamSettingsFrm(this, Row);
    OptionParamSettingsFrm->exec();
    CheckEnableOperationBtn();
}

// Also reached by a double click on a cell. The row is checked against FRows because the grid may
// have no current row.
void TOptionSettingsOperationsFrm::ChangeParamBtnClick() {
    const int Row = OptionsParamsGrid->currentRow();
    if (FRows.empty() || Row < 0 || Row >= int(FRows.size()))
        return;
    OpenOptionParamSettingsForm(Row);
}

void TOptionSettingsOperationsFrm::DeleteParamBtnClick() {
    const int Row = OptionsParamsGrid->currentRow();
    if (Row < 0 || Row >= int(FRows.size()))
        return;
    // Erased before SortByPeriod, which then reads the same row number as the following row.
    // Deleting row 1 of 3 thus selects the former row 2.
    FRows.erase(FRows.begin() + Row);
    UpdateRowButtons();
    SortByPeriod();
    CheckEnableOperationBtn();
}

// Validates in the order name, rows, intervals, duplicates. The first failure shows a notice and
// returns with nothing sent and the form unchanged.
void TOptionSettingsOperationsFrm::OperationBtnClick() {
    if (FWait->Waiting())
        return;
    const QString Label = WithoutColon(NameLbl->text());
    if (NameEdt->text().isEmpty()) {
        FMain.ShowNotice(cMFEmptyField + QLatin1Char(' ') + Label, cOptionSettingsNoticeMs, false);
        NameEdt->setFocus();
        return;
    }
    // CheckEnableOperationBtn looks only for an empty name, so a first character that is a blank
    // or a quote is caught here, at the press.
    if (IsFirstCharBlankOrQuote(NameEdt->text())) {
        FMain.ShowNotice(cMFInvalidValue + QLatin1Char(' ') + Label, cOptionSettingsNoticeMs, false);
        NameEdt->setFocus();
        return;
    }
    // Works on a copy, so a refused save leaves the loaded record as it was. Fields without a
    // control here, the ID among them, carry over from it.
    TOptionSettings S = FOptionSettings;
    S.Name = NameEdt->text();
    S.SymbolName = SymbolCmb->currentText();
    // A change keeps the record's type (the list is disabled then), whatever its name.
    S.OptionType = FOptionSettings.ID >= 0 ? FOptionSettings.OptionType
                                           : nlOptionSettingsList::OptionTypeByName(TypeCmb->currentText());
    S.IsUseSetting = OptionsSettingUseChb->isChecked();
    if (FRows.empty()) {
        FMain.ShowNotice(cMFEmptyField + QLatin1Char(' ') + cOPSPeriod, cOptionSettingsNoticeMs, false);
        return;
    }
    // Rebuilt from FRows, because the copy still holds the parameters as loaded.
    S.OptionSettingsParams.clear();
    for (const TRow& R : FRows) {
        // The row editor refuses a 0 for these types too; this catches rows that came with the
        // loaded record and were not edited.
        if (R.Interval == 0 && (S.OptionType == otOneTouch || S.OptionType == otRange)) {
            FMain.ShowNotice(cMFInvalidValuePeriods, cOptionSettingsNoticeMs, false);
            return;
        }
        TOptionSettingParams P;
        P.ID = R.ID;
        P.Period = R.Period;
        P.PayoutPercentage = R.PayoutPercentage;
        P.Interval = R.Interval;
        P.StopLine = R.StopLine;
        P.EarlyClosing = R.EarlyClosing;
        S.OptionSettingsParams << P;
    }
    // A duplicate check against the local list, before the server is asked. With no list loaded it
    // is skipped.
    const std::shared_ptr<TOptionsSettingsList> List = nlOptionSettingsList::OptionsSettingsList();
    const bool New = FOptionSettings.ID < 0;
    if (List && New && List->IsContains(S.Name, S.OptionType)) {
        FMain.ShowNotice(cMFOptionSettingsAlreadyExists, 5000, false);
        return;
    }
    if (List && !New && List->IsContains(S.ID, S.Name, S.OptionType)) {
        FMain.ShowNotice(cMFOptionParameterAlreadyExists, 5000, false);
        return;
    }
    TServerRequests* Server = FMain.Server();
    if (!Server)
        return;
    // Begun only after every check has passed, since from here the window waits for an answer.
    // Adding uses request 1002 and changing 1001, and the handler returned here must go with the
    // request so that the answer ends the wait.
    const TRequestAnswerHandler Answer = FWait->Begin(New ? 1002 : 1001, FMain.AnswerHandler());
    if (New)
        Server->Manager_AddOptionSettings(S, Answer, mptHigh, 1);
    else
        Server->Manager_ChangeOptionSettings(S, Answer, mptHigh, 1);
}

// Shared by LockForm and UnLockForm, so that both reach the same controls. A new input belongs in
// this list.
QList<QWidget*> TOptionSettingsOperationsFrm::Controls() const {
    return {NameEdt,        SymbolCmb,      TypeCmb,
            OptionsParamsGrid, AddParamBtn, ChangeParamBtn,
            DeleteParamBtn, OptionsSettingUseChb, OperationBtn, CloseButton};
}

// The flag is needed besides disabling the controls: UpdateRowButtons and CheckEnableOperationBtn
// read it and would otherwise switch some of them back on.
void TOptionSettingsOperationsFrm::LockForm() {
    FLocked = true;
    SetControlsEnabled(Controls(), false);
}

// Clears the flag first, because CheckEnableOperationBtn does nothing while it is set. Everything
// is enabled, then the two calls switch off again what the rows and the name do not allow.
void TOptionSettingsOperationsFrm::UnLockForm() {
    FLocked = false;
    SetControlsEnabled(Controls(), true);
    UpdateRowButtons();
    CheckEnableOperationBtn();
}

// A negative OptionSettingsID opens the editor for a new record, any other for changing the one
// with that ID. Returns when the window closes.
void ShowOptionSettingsOperationsFrm(QWidget* Owner, IMainForm& Main, qint64 OptionSettingsID) {
    OptionSettingsOperationsFrm = new TOptionSettingsOperationsFrm(Owner, Main, OptionSettingsID);
    OptionSettingsOperationsFrm->exec();
}

// --- The row editor ---

TOptionParamSettingsFrm::TOptionParamSettingsFrm(TOptionSettingsOperationsFrm* Editor, int Row)
    : TServerMessageDependingWindow(Editor), ChangeParam(Row >= 0 && Row < int(Editor->Rows().size())),
      ChangeRow(Row), FEditor(Editor), FMain(Editor->Main()) {
    // ChangeParam was settled above from the row number: one that exists in the editor is changed,
    // any other means adding. ChangeRow stays valid because this window is modal and the rows
    // cannot be edited behind it.
    setObjectName(QStringLiteral("OptionParamSettingsFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(14, 12, 14, 12);
    auto* G = new QGridLayout;
    PeriodLbl = new QLabel(this);
    PeriodTimeCmb = CountCombo(QStringLiteral("PeriodTimeCmb"), this);
    PeriodCmb = new QComboBox(this);
    PeriodCmb->setObjectName(QStringLiteral("PeriodCmb"));
    OptionsStopUseChb = new QCheckBox(this);
    OptionsStopUseChb->setObjectName(QStringLiteral("OptionsStopUseChb"));
    StopTimeCmb = CountCombo(QStringLiteral("StopTimeCmb"), this);
    StopLineCmb = new QComboBox(this);
    StopLineCmb->setObjectName(QStringLiteral("StopLineCmb"));
    PayoutPercentageLbl = new QLabel(this);
    PayoutPercentageEdt = new QLineEdit(this);
    PayoutPercentageEdt->setObjectName(QStringLiteral("PayoutPercentageEdt"));
    // Four digits leave room for the highest accepted payout, 1000.
    PayoutPercentageEdt->setMaxLength(4);
    InstallCharFilter(PayoutPercentageEdt, [](const TEditState&, QChar& Key) { FilterDigitKey(Key); });
    IntervalLbl = new QLabel(this);
    IntervalEdt = new QLineEdit(this);
    IntervalEdt->setObjectName(QStringLiteral("IntervalEdt"));
    // Ten digits are as many as INT_MAX has; larger ten-digit values are refused in
    // AddParamBtnClick.
    IntervalEdt->setMaxLength(10);
    InstallCharFilter(IntervalEdt, [](const TEditState& Edit, QChar& Key) {
        // No leading zero, then digits only.
        if (Key == u'0' && Edit.SelStart == 0)
            Key = QChar(0);
        else
            FilterDigitKey(Key);
    });
    EarlyClosingLbl = new QLabel(this);
    EarlyClosingEdt = new QLineEdit(this);
    EarlyClosingEdt->setObjectName(QStringLiteral("EarlyClosingEdt"));
    EarlyClosingEdt->setMaxLength(3);
    // Tests the text as it would read after the key, with the selection replaced. After "10", a 0
    // gives 100 and is accepted, while a 5 would give 105 and is dropped. Backspace (8) passes
    // untested.
    InstallCharFilter(EarlyClosingEdt, [](const TEditState& Edit, QChar& Key) {
        FilterDigitKey(Key);
        if (Key.isNull() || Key == QChar(8))
            return;
        // A percentage: nothing above 100 can be typed.
        QString After = Edit.Text;
        After.replace(Edit.SelStart, Edit.SelLength, Key);
        if (After.toInt() > 100)
            Key = QChar(0);
    });
    G->addWidget(PeriodLbl, 0, 0);
    G->addWidget(PeriodTimeCmb, 0, 1);
    G->addWidget(PeriodCmb, 0, 2);
    G->addWidget(OptionsStopUseChb, 1, 0);
    G->addWidget(StopTimeCmb, 1, 1);
    G->addWidget(StopLineCmb, 1, 2);
    G->addWidget(PayoutPercentageLbl, 2, 0);
    G->addWidget(PayoutPercentageEdt, 2, 1, 1, 2);
    G->addWidget(IntervalLbl, 3, 0);
    G->addWidget(IntervalEdt, 3, 1, 1, 2);
    G->addWidget(EarlyClosingLbl, 4, 0);
    G->addWidget(EarlyClosingEdt, 4, 1, 1, 2);
    G->setColumnStretch(2, 1);
    Column->addLayout(G);
    auto* Bottom = new QHBoxLayout;
    Bottom->addStretch(1);
    AddParamBtn = new QPushButton(this);
    PressMainButtonOnEnter(this, AddParamBtn);
    AddParamBtn->setObjectName(QStringLiteral("AddParamBtn"));
    CloseParamBtn = new QPushButton(this);
    CloseParamBtn->setObjectName(QStringLiteral("CloseParamBtn"));
    for (QPushButton* B : {AddParamBtn, CloseParamBtn}) {
        B->setMinimumWidth(75);
        Bottom->addWidget(B);
    }
    Column->addLayout(Bottom);

    // The units are added with their index as item data, and the handlers read that data to find
    // the unit.
    InitLang();
    for (int U = 0; U < cUnitCount; ++U)
        PeriodCmb->addItem(*Unit(U).Caption, U);
    IntervalEdt->setEnabled(FEditor->IsIntervalType());
    if (!ChangeParam) {
        PeriodCmb->setCurrentIndex(0);
        PeriodTimeCmb->setEditText(QStringLiteral("30"));
        // Called directly, as the signals are connected only at the end. It fills the stop units
        // and the suggestions and keeps the "30" just set.
        PeriodCmbClick();
        StopTimeCmb->setEditText(QStringLiteral("0"));
        OptionsStopUseChb->setChecked(false);
        EarlyClosingEdt->setText(QStringLiteral("0"));
        // The types without an interval send 0.
        if (!IntervalEdt->isEnabled())
            IntervalEdt->setText(QStringLiteral("0"));
        // No accepted period is 0, so this matches none in the duplicate check.
        ChangedPeriod = 0;
    } else {
        const TOptionSettingsOperationsFrm::TRow& R = FEditor->Rows()[std::size_t(Row)];
        ChangedPeriod = R.Period;
        int U = 0, Count = 0;
        // A period of 7200 s, for example, is shown as unit 2 (hours) with a count of 2.
        SplitDuration(R.Period, U, Count);
        PeriodCmb->setCurrentIndex(U);
        // Has to run before LoadStop, which selects from the stop units filled here, and before
        // the count is set, since it puts a suggestion into an empty box.
        PeriodCmbClick();
        PeriodTimeCmb->setEditText(QString::number(Count));
        PayoutPercentageEdt->setText(QString::number(R.PayoutPercentage));
        IntervalEdt->setText(QString::number(R.Interval));
        OptionsStopUseChb->setChecked(R.StopLine > 0);
        if (R.StopLine > 0)
            LoadStop();
        else {
            StopTimeCmb->setEditText(QStringLiteral("0"));
            EarlyClosingEdt->setText(QStringLiteral("0"));
        }
    }
    // The stop fields follow the check box. The count of a year is fixed at 1, so its box is off
    // for that unit.
    const bool Stop = OptionsStopUseChb->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{StopLineCmb, StopTimeCmb, EarlyClosingEdt})
        W->setEnabled(Stop);
    PeriodTimeCmb->setEnabled(PeriodCmb->currentIndex() != cYear);

    // Connected after loading, so that filling the fields does not run the corrections. When the
    // user picks another unit, currentIndexChanged comes first and activated second; picking the
    // same unit again fires only activated, which resets the stop unit to seconds.
    connect(PeriodCmb, &QComboBox::activated, this, [this] { PeriodCmbClick(); });
    connect(PeriodCmb, &QComboBox::currentIndexChanged, this, [this] { PeriodCmbChange(); });
    connect(PeriodTimeCmb, &QComboBox::editTextChanged, this, [this] { PeriodTimeCmbChange(); });
    connect(StopLineCmb, &QComboBox::currentIndexChanged, this, [this] { StopLineCmbChange(); });
    connect(StopTimeCmb, &QComboBox::editTextChanged, this, [this] { StopTimeCmbChange(); });
    connect(OptionsStopUseChb, &QCheckBox::clicked, this, [this] { OptionsStopUseChbClick(); });
    connect(AddParamBtn, &QPushButton::clicked, this, [this] { AddParamBtnClick(); });
    connect(CloseParamBtn, &QPushButton::clicked, this, [this] { close(); });
    adjustSize();
}

void TOptionParamSettingsFrm::InitLang() {
    setWindowTitle(ChangeParam ? cOPSModifyOptionParam : cOPSAddOptionParam);
    AddParamBtn->setText(ChangeParam ? cATBChange : cATBAdd);
    PeriodLbl->setText(cOPSPeriod + QLatin1Char(':'));
    OptionsStopUseChb->setText(cOPSStop + QLatin1Char(':'));
    PayoutPercentageLbl->setText(cOPSPayoutPercentage + QLatin1Char(':'));
    IntervalLbl->setText(cOPSInterval + QLatin1Char(':'));
    EarlyClosingLbl->setText(cOPSEarlyClosing + QLatin1Char(':'));
    CloseParamBtn->setText(cCDClose);
}

// Replaces the suggestions but keeps the typed text, which clear() would wipe. Signals are blocked
// so that the passing changes do not reach the count corrections.
void TOptionParamSettingsFrm::FillSuggestions(QComboBox* Count, int UnitIndex) {
    const QSignalBlocker Quiet(Count);
    const QString Text = Count->currentText();
    Count->clear();
    for (int N : cSuggestions[std::clamp(UnitIndex, 0, cUnitCount - 1)])
        Count->addItem(QString::number(N));
    Count->setEditText(Text);
}

// Shows the stored stop and early closing of the row being changed. Needs a valid ChangeRow and a
// filled StopLineCmb.
void TOptionParamSettingsFrm::LoadStop() {
    const TOptionSettingsOperationsFrm::TRow& R = FEditor->Rows()[std::size_t(ChangeRow)];
    int U = 0, Count = 0;
    SplitDuration(R.StopLine, U, Count);
    {
        // The unit is limited to the last one offered, as the list may end at a shorter unit than
        // the stored stop. Blocked, because StopLineCmbChange would correct the count and move the
        // focus.
        const QSignalBlocker Quiet(StopLineCmb);
        StopLineCmb->setCurrentIndex(std::min(U, StopLineCmb->count() - 1));
    }
    FillSuggestions(StopTimeCmb, StopLineCmb->currentData().toInt());
    const QSignalBlocker Quiet(StopTimeCmb);
    StopTimeCmb->setEditText(QString::number(Count));
    EarlyClosingEdt->setText(QString::number(R.EarlyClosing));
}

// Rebuilds what depends on the period's unit. A period in hours offers stops in seconds, minutes
// and hours, starting again at seconds, which is why the stop suggestions are taken for unit 0.
void TOptionParamSettingsFrm::PeriodCmbClick() {
    const int Period = PeriodCmb->currentData().toInt();
    {
        const QSignalBlocker Quiet(StopLineCmb);
        StopLineCmb->clear();
        // A stop is shorter than the period: a year offers up to months.
        for (int U = 0; U <= std::min(Period, cMonths); ++U)
            StopLineCmb->addItem(*Unit(U).Caption, U);
        StopLineCmb->setCurrentIndex(0);
    }
    FillSuggestions(PeriodTimeCmb, Period);
    FillSuggestions(StopTimeCmb, 0);
    // An empty count takes the first suggestion, for instance 30 for seconds. A count already
    // there is kept.
    for (QComboBox* Count : {PeriodTimeCmb, StopTimeCmb})
        if (Count->currentText().isEmpty() && Count->count() > 0) {
            const QSignalBlocker Quiet(Count);
            Count->setEditText(Count->itemText(0));
        }
}

// A year allows a count of 1 only, so it is set and locked. For the other units the existing count
// is checked again under the new limit: 45 minutes switched to hours becomes 23.
void TOptionParamSettingsFrm::PeriodCmbChange() {
    const bool Year = PeriodCmb->currentData().toInt() == cYear;
    if (Year) {
        const QSignalBlocker Quiet(PeriodTimeCmb);
        PeriodTimeCmb->setEditText(QStringLiteral("1"));
    }
    PeriodTimeCmb->setEnabled(!Year);
    FillSuggestions(PeriodTimeCmb, PeriodCmb->currentData().toInt());
    PeriodTimeCmbChange();
}

// Corrects the period count while it is typed: 75 becomes 59 in minutes, and 12 becomes 30 in
// seconds. Empty text is left alone so that the user can clear the box.
void TOptionParamSettingsFrm::PeriodTimeCmbChange() {
    const QString Text = PeriodTimeCmb->currentText();
    if (Text.isEmpty())
        return;
    const int U = PeriodCmb->currentData().toInt();
    // While a second digit may still come, a single digit is left alone in seconds.
    if (U == 0 && Text.size() == 1 && Text != QLatin1String("0"))
        return;
    const int Lowest = U == 0 ? 30 : 1;
    const int Count = Number(Text);
    int Fixed = Count;
    if (Count < Lowest)
        Fixed = Lowest;
    else if (Count > Unit(U).MaxCount)
        Fixed = Unit(U).MaxCount;
    if (Fixed != Count) {
        // Blocked so that the correction does not call this method again. Selecting the text lets
        // the next digit replace the corrected value.
        const QSignalBlocker Quiet(PeriodTimeCmb);
        PeriodTimeCmb->setEditText(QString::number(Fixed));
        PeriodTimeCmb->lineEdit()->selectAll();
    }
}

// The count is brought within the new unit's limit first; FillSuggestions then keeps the corrected
// text.
void TOptionParamSettingsFrm::StopLineCmbChange() {
    StopTimeCmbChange();
    FillSuggestions(StopTimeCmb, StopLineCmb->currentData().toInt());
    StopTimeCmb->setFocus();
}

// Keeps the stop count between 1 and the unit's maximum, so 30 hours becomes 23. With the stop
// switched off it does nothing, because the 0 shown then has to stay.
void TOptionParamSettingsFrm::StopTimeCmbChange() {
    if (!OptionsStopUseChb->isChecked())
        return;
    const QString Text = StopTimeCmb->currentText();
    if (Text.isEmpty())
        return;
    const int Count = Number(Text);
    const int Max = Unit(StopLineCmb->currentData().toInt()).MaxCount;
    const int Fixed = Count <= 0 ? 1 : std::min(Count, Max);
    if (Fixed != Count) {
        const QSignalBlocker Quiet(StopTimeCmb);
        StopTimeCmb->setEditText(QString::number(Fixed));
    }
}

// Switching the stop on restores the values stored in the row being changed, or starts from a
// count of 1 and an early closing of 1. Switching it off resets the unit and puts 0 in both
// fields.
void TOptionParamSettingsFrm::OptionsStopUseChbClick() {
    const bool On = OptionsStopUseChb->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{StopLineCmb, StopTimeCmb, EarlyClosingEdt})
        W->setEnabled(On);
    const QSignalBlocker Quiet(StopTimeCmb);
    if (On) {
        if (ChangeParam && FEditor->Rows()[std::size_t(ChangeRow)].StopLine > 0) {
            LoadStop();
        } else {
            StopTimeCmb->setEditText(QStringLiteral("1"));
            EarlyClosingEdt->setText(QStringLiteral("1"));
        }
    } else {
        {
            const QSignalBlocker QuietUnit(StopLineCmb);
            StopLineCmb->setCurrentIndex(0);
        }
        StopTimeCmb->setEditText(QStringLiteral("0"));
        EarlyClosingEdt->setText(QStringLiteral("0"));
    }
}

QString TOptionParamSettingsFrm::LabelText(const QLabel* Label) const {
    return WithoutColon(Label->text());
}

// Shows the notice, moves the focus to the field and returns false; the caller has to leave by
// itself.
bool TOptionParamSettingsFrm::Refuse(QWidget* Field, const QString& Text, int Ms) {
    FMain.ShowNotice(Text, Ms, false);
    if (Field)
        Field->setFocus();
    return false;
}

// Checks the fields one after another; the first bad one is reported and the window stays open.
// The row reaches the editor only after all checks have passed.
void TOptionParamSettingsFrm::AddParamBtnClick() {
    const QString Invalid = cMFInvalidValue + QLatin1Char(' ');
    const QString PeriodName = LabelText(PeriodLbl);
    const QString StopName = WithoutColon(OptionsStopUseChb->text());
    const int PeriodUnit = PeriodCmb->currentData().toInt();
    const int StopUnit = StopLineCmb->currentData().toInt();
    const bool Stop = OptionsStopUseChb->isChecked();
    const int PeriodCount = Number(PeriodTimeCmb->currentText());
    // Computed in 64 bits: a two-digit count of years, 99 * 31536000 = 3122064000, would not fit
    // an int.
    const qint64 Period = qint64(PeriodCount) * Unit(PeriodUnit).Seconds;
    // At least 30 seconds: 29 seconds is refused, 1 minute (60 s) passes. This also stops a single
    // digit that PeriodTimeCmbChange left alone.
    if (PeriodTimeCmb->currentText().trimmed().isEmpty() || PeriodCount == 0 || Period < cMinPeriodSeconds) {
        Refuse(PeriodTimeCmb, Invalid + PeriodName, cOptionSettingsNoticeMs);
        return;
    }
    const int Payout = Number(PayoutPercentageEdt->text());
    if (PayoutPercentageEdt->text().trimmed().isEmpty() || Payout == 0 || Payout > 1000) {
        Refuse(PayoutPercentageEdt, Invalid + LabelText(PayoutPercentageLbl), cOptionSettingsNoticeMs);
        return;
    }
    const int StopCount = Number(StopTimeCmb->currentText());
    if (Stop && (StopTimeCmb->currentText().trimmed().isEmpty() || StopCount == 0)) {
        Refuse(StopTimeCmb, Invalid + StopName, cOptionSettingsNoticeMs);
        return;
    }
    bool IntervalOk = false;
    // Read as 64 bits because ten digits can reach 9999999999, above INT_MAX. A 0 is accepted only
    // while the field is disabled, which is the case for the types without an interval.
    const qint64 Interval = IntervalEdt->text().trimmed().toLongLong(&IntervalOk);
    if (!IntervalOk || Interval > INT_MAX || Interval < 0 || (IntervalEdt->isEnabled() && Interval == 0)) {
        Refuse(IntervalEdt, Invalid + LabelText(IntervalLbl), cOptionSettingsNoticeMs);
        return;
    }
    if (Stop && EarlyClosingEdt->text().trimmed().isEmpty()) {
        Refuse(EarlyClosingEdt, Invalid + LabelText(EarlyClosingLbl), cOptionSettingsNoticeMs);
        return;
    }
    // 0 stands for no stop, as FillGrid and the loading code expect.
    const qint64 StopLine = Stop ? qint64(StopCount) * Unit(StopUnit).Seconds : 0;
    // A stop equal to the period passes: for 5 minutes, 300 s is accepted and 6 minutes refused.
    if (Period < StopLine) {
        Refuse(StopTimeCmb, Invalid + StopName, cOptionSettingsNoticeMs);
        return;
    }
    auto Range = [](const QString& Field, int U) {
        return cMFInvalidValue + QLatin1Char(' ') + Field + QStringLiteral(". ") + cOPValidValues + QLatin1Char(' ') +
               *Unit(U).Caption + QLatin1Char(' ') + cOPFromOneTo + QLatin1Char(' ') +
               QString::number(Unit(U).MaxCount);
    };
    // Applies the unit's maximum once more at the press, so 60 minutes is refused in favour of 1
    // hour. The year is left out here and below.
    if (PeriodUnit < cYear && PeriodCount > Unit(PeriodUnit).MaxCount) {
        Refuse(PeriodTimeCmb, Range(PeriodName, PeriodUnit), 3000);
        return;
    }
    if (Stop && StopUnit < cYear && StopCount > Unit(StopUnit).MaxCount) {
        Refuse(StopTimeCmb, Range(StopName, StopUnit), 3000);
        return;
    }
    // The search covers all rows, so a changed row would find itself; comparing with ChangedPeriod
    // lets it keep its period. Periods are compared in seconds, so 30 days and 1 month count as
    // the same one.
    if (FEditor->IsPeriodUsed(int(Period), -1) && !(ChangeParam && Period == ChangedPeriod)) {
        Refuse(PeriodTimeCmb, cMFPeriodExists, cOptionSettingsNoticeMs);
        return;
    }
    TOptionSettingsOperationsFrm::TRow Row;
    Row.Period = int(Period);
    Row.PayoutPercentage = Payout;
    Row.Interval = int(Interval);
    Row.StopLine = int(StopLine);
    // Without a stop the early closing is stored as 0, whatever the field holds.
    Row.EarlyClosing = Stop ? Number(EarlyClosingEdt->text()) : 0;
    FEditor->WriteRow(ChangeParam ? ChangeRow : -1, Row);
    // Closing deletes the window, so this stays the last step.
    close();
}

QList<QWidget*> TOptionParamSettingsFrm::Controls() const {
    return {PeriodCmb,   PeriodTimeCmb,       OptionsStopUseChb, StopLineCmb, StopTimeCmb,
            PayoutPercentageEdt, IntervalEdt, EarlyClosingEdt,   AddParamBtn, CloseParamBtn};
}

void TOptionParamSettingsFrm::LockForm() {
    SetControlsEnabled(Controls(), false);
}

// Enabling the whole list also switches on the interval and stop fields, so the rules for the
// option type and the check box are applied again afterwards.
void TOptionParamSettingsFrm::UnLockForm() {
    SetControlsEnabled(Controls(), true);
    IntervalEdt->setEnabled(FEditor->IsIntervalType());
    const bool Stop = OptionsStopUseChb->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{StopLineCmb, StopTimeCmb, EarlyClosingEdt})
        W->setEnabled(Stop);
}
