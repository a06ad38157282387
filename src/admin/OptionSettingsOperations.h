#pragma once

// The option settings editor: creates an option-settings record (request 1002) or changes one
// (request 1001) with its table of periods, each edited in the modal row editor. It waits, locked,
// for the answer, which closes it on success and unlocks it on a refusal. A change sends each
// period row's ID after the rows, so the server keeps the rows open options refer to. Main thread
// only.

#include "model/nlOptionSettingsList.h"
#include "windows/WindowClasses.h"

#include <QPointer>

#include <vector>

class IMainForm;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TEditorWait;

namespace OptionSettingsOperations {

// A duration's unit: its caption, seconds and the largest count a field takes.
struct TUnit {
    const QString* Caption;
    int Seconds;
    int MaxCount;
};
constexpr int cUnitCount = 6;
const TUnit& Unit(int Index);
// The largest unit the duration reaches and its count there (the remainder below the next unit,
// the quotient for the largest).
void SplitDuration(int Seconds, int& Unit, int& Count);

// One period row of the editor.
struct TRow {
    int ID = 0; // the server's row ID; 0 for a row added here
    int Period = 0;
    int PayoutPercentage = 0;
    int Interval = 0;
    int StopLine = 0; // 0: no stop
    int EarlyClosing = 0;
};

} // namespace OptionSettingsOperations

class TOptionSettingsOperationsFrm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    using TRow = OptionSettingsOperations::TRow;

    // OptionSettingsID -1: a new record.
    TOptionSettingsOperationsFrm(QWidget* AOwner, IMainForm& Main, qint64 OptionSettingsID = -1);

    void InitLang();
    void CheckEnableOperationBtn();
    // Opens the row editor for a new row (Row -1) or for that row.
    void OpenOptionParamSettingsForm(int Row);
    void AddParamBtnClick() { OpenOptionParamSettingsForm(-1); }
    void ChangeParamBtnClick();
    void DeleteParamBtnClick();
    void OperationBtnClick();
    void LockForm() override;
    void UnLockForm() override;

    // The rows, sorted by period; the row editor writes through these.
    const std::vector<TRow>& Rows() const { return FRows; }
    // Row -1 appends. The rows are sorted again and the buttons updated.
    void WriteRow(int Row, const TRow& Value);
    bool IsPeriodUsed(int Period, int ExceptRow) const;
    // The type combo shows a type with an interval (One Touch, Range).
    bool IsIntervalType() const;
    const TOptionSettings& OptionSettings() const { return FOptionSettings; }
    IMainForm& Main() const { return FMain; }

    QLabel* NameLbl = nullptr;
    QLineEdit* NameEdt = nullptr;
    QLabel* Symbollbl = nullptr;
    QComboBox* SymbolCmb = nullptr;
    QLabel* TypeLbl = nullptr;
    QComboBox* TypeCmb = nullptr;
    QTableWidget* OptionsParamsGrid = nullptr;
    QPushButton* AddParamBtn = nullptr;
    QPushButton* ChangeParamBtn = nullptr;
    QPushButton* DeleteParamBtn = nullptr;
    QCheckBox* OptionsSettingUseChb = nullptr;
    QPushButton* OperationBtn = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void SortByPeriod();
    void FillGrid();
    void UpdateRowButtons();
    QList<QWidget*> Controls() const;

    IMainForm& FMain;
    TEditorWait* FWait;
    TOptionSettings FOptionSettings;
    std::vector<TRow> FRows;
    bool FLocked = false;
};

class TOptionParamSettingsFrm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    // Row -1: a new row.
    TOptionParamSettingsFrm(TOptionSettingsOperationsFrm* Editor, int Row = -1);

    void InitLang();
    void PeriodCmbClick();
    void PeriodCmbChange();
    void PeriodTimeCmbChange();
    void StopLineCmbChange();
    void StopTimeCmbChange();
    void OptionsStopUseChbClick();
    void AddParamBtnClick();
    void LockForm() override;
    void UnLockForm() override;

    QLabel* PeriodLbl = nullptr;
    QComboBox* PeriodCmb = nullptr;
    QComboBox* PeriodTimeCmb = nullptr;
    QCheckBox* OptionsStopUseChb = nullptr;
    QComboBox* StopLineCmb = nullptr;
    QComboBox* StopTimeCmb = nullptr;
    QLabel* PayoutPercentageLbl = nullptr;
    QLineEdit* PayoutPercentageEdt = nullptr;
    QLabel* IntervalLbl = nullptr;
    QLineEdit* IntervalEdt = nullptr;
    QLabel* EarlyClosingLbl = nullptr;
    QLineEdit* EarlyClosingEdt = nullptr;
    QPushButton* AddParamBtn = nullptr;
    QPushButton* CloseParamBtn = nullptr;

    bool ChangeParam = false;
    int ChangeRow = -1;
    int ChangedPeriod = 0;

private:
    void FillSuggestions(QComboBox* Count, int Unit);
    void LoadStop();
    bool Refuse(QWidget* Field, const QString& Text, int Ms);
    QString LabelText(const QLabel* Label) const;
    QList<QWidget*> Controls() const;

    TOptionSettingsOperationsFrm* FEditor;
    IMainForm& FMain;
};

// The open editor and its open row editor; none when not open.
extern QPointer<TOptionSettingsOperationsFrm> OptionSettingsOperationsFrm;
extern QPointer<TOptionParamSettingsFrm> OptionParamSettingsFrm;
// A new editor (owner Owner) for a new record (-1) or that record, shown modally.
void ShowOptionSettingsOperationsFrm(QWidget* Owner, IMainForm& Main, qint64 OptionSettingsID);
