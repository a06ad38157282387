#pragma once

// The account coverage dialog: an account's delay, price strategy and coverage strategy (request
// 1062). Every other setting of the account is sent as the account has it, so a change here never
// resets the bonus, robot-trading or mobile-login settings or moves the account to another group.
// It keeps the account's ID. Main thread only.

#include "windows/WindowClasses.h"

#include <QPointer>

class IMainForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TEditorWait;
namespace Unit_QueryTypes {
class TRealClientParams;
}

class TEditClientHedgeForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TEditClientHedgeForm(QWidget* AOwner, IMainForm& Main, int IDTrader);

    int TraderID() const { return FTraderID; }
    void ChangeBtnClick();
    void LockForm() override;
    void UnLockForm() override;
    // The delay field is marked as not a number.
    bool IsDelayError() const { return FDelayError; }

    QWidget* CaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    QLabel* DelayLbl = nullptr;
    QLineEdit* DelayEdt = nullptr;
    QComboBox* StatusCmb = nullptr;
    QComboBox* StrategyCmb = nullptr;
    QPushButton* ChangeBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetDelayError(bool Value);
    QList<QWidget*> Controls() const;

    IMainForm& FMain;
    int FTraderID = -1;
    bool FDelayError = false;
    TEditorWait* FWait;
};

// The open account coverage dialog; none when closed.
extern QPointer<TEditClientHedgeForm> EditClientHedgeForm;
// Opens the dialog (owner Owner, modal) for the account; none when the account is unknown.
TEditClientHedgeForm* ShowEditClientHedgeForm(QWidget* Owner, IMainForm& Main, int TraderID);
