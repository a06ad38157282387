#pragma once

// The editor of one copy-trading entry: the account, its positions file and the volume
// coefficient. OK takes the values only when they make a usable entry of the list: an account ID
// that is a valid account number, a file, a coefficient from 1 to 100, neither the account nor the
// file used by another entry, and no new coefficient for an account that may hold copies. Main
// thread only.

#include "ClientLayer/KelmTypes.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// Whether the account may hold copied positions now: it is not loaded (nobody can tell) or it has
// open positions.
using TMayHoldPositions = std::function<bool(int AccountID)>;

class TNewAccountWithAutoTradingForm : public QDialog {
    Q_OBJECT
public:
    // A new entry.
    TNewAccountWithAutoTradingForm(QWidget* Owner, const TAccountsAutoTradingSettings& AccountsPathsToFiles,
                                   TMayHoldPositions MayHoldPositions);
    // An entry to edit.
    TNewAccountWithAutoTradingForm(QWidget* Owner, int IDOfAccount, const QString& PathToFileWithPositions,
                                   int VolumeCoefficient, const TAccountsAutoTradingSettings& AccountsPathsToFiles,
                                   TMayHoldPositions MayHoldPositions);

    void InitLang();
    void OKBtnClick();
    void OpenSpdBtnClick();
    // The refusal OK would give now; empty when the entry is acceptable.
    QString CheckEntry() const;

    // The values on OK; AccountID -1 and Coefficient 0 for a new entry until then.
    int AccountID = -1;
    QString PathToFile;
    int Coefficient = 0;

    // The file dialog: the file chosen in StartFolder, empty when none. Tests replace it.
    std::function<QString(const QString& StartFolder)> ChooseFile;
    // The refusal notice (2000 ms). Tests replace it.
    std::function<void(const QString& Text)> ShowRefusal;

    QLabel* AccountIDLbl = nullptr;
    QLineEdit* AccountIDEdt = nullptr;
    QLabel* CoefficientLbl = nullptr;
    QSpinBox* CoefficientSpEdt = nullptr;
    QLabel* PathToFileWithPositionsLbl = nullptr;
    QLineEdit* PathToFileWithPositionsEdt = nullptr;
    QToolButton* OpenSpdBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void CreateControls();
    void FieldChanged();

    QString FFormCaption;
    TAccountsAutoTradingSettings FAccountsAutoTradingSettings;
    TMayHoldPositions FMayHoldPositions;
};
