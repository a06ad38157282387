#pragma once

// The deposit editor: changes one balance operation of an account (request 1044): its amount,
// type, date and comment. It is opened by the operation's ID and reads the operation from the
// model once; it keeps the operation's real type (spent bonuses and withdrawals by deal included)
// and its stored comment, so a save changes only what the manager changed. Locked while its
// request is outstanding, within the wait's bound; the answer closes it, a refusal or silence gives
// it back with the reason. Main thread only.

#include "ClientLayer/DateTimeUnit.h"
#include "components/KELMCalendarPicker/DateFieldHold.h"
#include "windows/WindowClasses.h"

#include <QPointer>

class IMainForm;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class TKELMSpinEdit;
class TEditorWait;

class TModifyDepositForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TModifyDepositForm(QWidget* AOwner, IMainForm& Main);

    void SetOperationID(int Value) { FOperationID = Value; }
    void SetClientID(int Value) { FClientID = Value; }
    void SetSum(double Value);
    // The operation's type code of the model (0 .. 4): the combo shows its text.
    void SetStatusCode(int Code);
    void SetOperationDate(TDateTime Value);
    void SetComment(const QString& Value);
    int OperationID() const { return FOperationID; }
    int ClientID() const { return FClientID; }

    // A date and time that read, not later than the server's time, and a sum other than zero.
    bool IsCheckCorrect() const;
    // The type code of the model the combo shows.
    int StatusCode() const;
    void ModifyBtnClick();
    void RefreshOnMessage(int MessCode) override;
    void LockForm() override;
    void UnLockForm() override;

    QWidget* CaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    QLabel* SumLbl = nullptr;
    TKELMSpinEdit* SumEdt = nullptr;
    QLabel* StatusLbl = nullptr;
    QComboBox* StatusCmb = nullptr;
    QLabel* OperationDateLbl = nullptr;
    QDateEdit* OperationDateDtp = nullptr;
    QLabel* OperationTimeLbl = nullptr;
    QTimeEdit* OperationTimeDtp = nullptr;
    QLabel* CommentLbl = nullptr;
    QPlainTextEdit* CommentMem = nullptr;
    QPushButton* ModifyBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Changed();
    // Why the sum, or the time, holds the change back; empty when it does not.
    QString SumRefusal() const;
    QString TimeRefusal() const;
    QList<QWidget*> Controls() const;

    IMainForm& FMain;
    int FOperationID = -1;
    int FClientID = -1;
    bool FLocked = false;
    TEditorWait* FWait;
    TDateFieldHold FDates;
};

// The open deposit editor; none when closed.
extern QPointer<TModifyDepositForm> ModifyDepositForm;
// Opens the editor (owner Owner, modal) for the balance operation DepositID of the model, of the
// account ClientID. None when the model has no such operation.
TModifyDepositForm* ShowModifyDepositForm(QWidget* Owner, IMainForm& Main, int DepositID, int ClientID);
