#pragma once

// The deposit operations window: an account's identity, free margin and balance operations, and
// the deposit and withdrawal of money (request 1063). It keeps the account's ID and looks the
// account up each time. Operations are dated by the server's clock. Locked from a deposit or
// withdrawal until its answer. Main thread only.

#include "windows/WindowClasses.h"

#include <QPointer>
#include <QSet>
#include <QString>

class IMainForm;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TEditorWait;
class TKELMSpinEdit;
class TStringGrid;
namespace Structure {
class TTrader;
}

// The withdrawal limit: M (the amount) of the type TypeIndex (2: bonus) against the free equity F
// and the bonus balance B, each comparison with a tolerance of 0.001.
bool IsWithdrawalAllowed(int TypeIndex, double M, double F, double B, bool SpendBonuses);

class TDepositOperationsForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TDepositOperationsForm(QWidget* AOwner, IMainForm& Main, int TraderID, int ManagerID);

    int TraderID() const { return FTraderID; }
    // The grid's popup runs the main window's change and delete actions; they are enabled while
    // the grid lists an operation.
    void SetActions(QAction* ChangeDeposit, QAction* DeleteDeposit);
    // The ID of the operation of the selected row; -1 when none.
    int SelectedOperationID() const;

    void CheckTrader();
    bool CheckFreeEquity(double MoneyForOut, double FreeEquity) const;
    void AddBtnClick();
    void OutputBtnClick();
    void RefreshOnMessage(int MessCode) override;
    void LockForm() override;
    void UnLockForm() override;
    bool IsLocked() const { return FLocked; }

    QWidget* CaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    QGroupBox* AccountParamsGrb = nullptr;
    QLabel* FIOValueLbl = nullptr;
    QLabel* DateRegValueLbl = nullptr;
    QLabel* AccountNumberValueLbl = nullptr;
    QLabel* FreeEquityValueLbl = nullptr;
    QLabel* DepositValueLbl = nullptr;
    TStringGrid* DepositGrd = nullptr;
    TKELMSpinEdit* SumEdt = nullptr;
    QComboBox* StatusCmb = nullptr;
    QPlainTextEdit* CommentMem = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* OutputBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QMenu* InOutDepositPop = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    Structure::TTrader* Trader() const;
    void RefreshFreeEquity();
    // Asks the server for the account's operations (request 2016); their message fills the grid.
    void AskOperations();
    void FillGrid();
    void SumEdtChange();
    void FillStatusCombo();
    // The type list as the server's settings offer it now, when it drops down.
    void StatusCmbDropDown();
    double SumValue() const;
    // The server's current time.
    double ServerNow() const;
    QList<QWidget*> Controls() const;
    // Sends the money request (Amount below 0: out) and, for a withdrawal, asks the account's lists.
    void SendMoney(double Amount);
    // What the last request fixed, as the record of held requests keeps it.
    QString SentFixed() const;
    // The account's list shows the last request's operation: one that was not there when it was
    // sent, with its sum, type and comment.
    bool IsSentListed() const;

    IMainForm& FMain;
    int FTraderID = -1;
    int FManagerID = 0;
    bool FLocked = false;
    // The account's operations were asked for over this login.
    bool FOperationsAsked = false;
    TEditorWait* FWait;
    // The last money request: its signed sum, sent type code and comment, and the account's
    // operations listed when it was sent.
    struct TSent {
        double Amount = 0;
        int Type = 0;
        QString Comment;
        QSet<int> Before;
    } FSent;
    // An operation of the account, new since the send, with everything it fixed.
    static bool SentListed(const Structure::TData& Data, int TraderID, const TSent& Sent);
    QPointer<QAction> FChangeDeposit;
    QPointer<QAction> FDeleteDeposit;
};

// The open deposit operations window; none when closed.
extern QPointer<TDepositOperationsForm> DepositOperationsForm;
// Opens the window (owner Owner, modal) for the account; none when the account is unknown.
TDepositOperationsForm* ShowDepositOperationsForm(QWidget* Owner, IMainForm& Main, int TraderID, int ManagerID);
