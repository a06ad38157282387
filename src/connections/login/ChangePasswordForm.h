#pragma once

#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <optional>

// The change-password dialog: a manager's own password, a manager login's or an account's (main
// or investor) password, typed twice, checked against the password policy and sent; the dialog
// stays locked until its request's verdict, or the bound of its wait. Main thread only.

#include "windows/WindowClasses.h"

#include <QPointer>

class IMainForm;
class QLabel;
class TKELMButton;
class TKELMCombobox;
class TKELMEditButton;
class TRequestWait;

class TChangePasswordForm : public TSimpleWindow {
    Q_OBJECT
public:
    // The state icon right of the confirmation: none, refused (the main image list's 112) or
    // accepted (113).
    enum TPassIcon { piNone = 0, piError = 112, piAccepted = 113 };

    // ClientID: the login whose password changes; Pass: its current password as the caller knows
    // it (sent as the old one, never typed here).
    TChangePasswordForm(IMainForm& Main, QWidget* Owner, int ClientID, const QString& Pass,
                        bool IsInvestorPasswordAllowed, bool IsPasswordForManager);
    ~TChangePasswordForm() override;

    void LockForm() override;
    void UnLockForm() override;

    int MinLength() const { return FMinLength; }
    TPassIcon PassIcon() const { return FPassIcon; }
    // The send button's click (Enter in the confirmation runs it too, enabled or not).
    void AdvGlwBtnEditClick();

    QWidget* TopPnl;
    QWidget* MainPnl;
    QLabel* LblPassType;
    TKELMCombobox* PassTypeCmb;
    QLabel* LblCurPassword;
    TKELMEditButton* OldPasswordEdt;
    QLabel* LblPAssMust;
    QLabel* LblPassMust2;
    QLabel* LblPassMust3;
    QLabel* LblNewPass;
    TKELMEditButton* NewPasswordEdt;
    QLabel* Lblconfirmation;
    TKELMEditButton* RepeatPasswordEdt;
    QLabel* ImagePass;
    QLabel* ImageState;
    QWidget* ControlPnlG;
    TKELMButton* AdvGlwBtnEdit;
    TKELMButton* AdvGlwBtnClose;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void ChangeEdit();
    void ChangeOfIcons();
    void CheckEditButton();
    void MoveUp(int A);
    QString PolicyNotice() const;
    // Back to editing after its request, Reason shown when not empty.
    void Released(const QString& Reason);
    // The server holds the change (176): the form stays as sent, Cancel live, until its outcome.
    void HoldOnServer();
    void HeldEnded(std::optional<TRequestResult> Result);

    IMainForm& FMain;
    int FClientID;
    QString FPass;
    bool FIsInvestorPasswordAllowed;
    bool FIsPasswordForManager;
    int FMinLength = 8;
    TPassIcon FPassIcon = piNone;
    bool FShown = false;
    TRequestWait* FWait;
    // The record's entry of the change the server holds, and what it sets.
    quint64 FHeldID = 0;
    int FSentClient = 0;
    QString FSentPassword;
};

// The module's single instance (null when none is open); the callers that open the dialog keep it
// here.
TChangePasswordForm* ChangePasswordForm();
TChangePasswordForm* CreateChangePasswordForm(IMainForm& Main, QWidget* Owner, int ClientID,
                                              const QString& Pass, bool IsInvestorPasswordAllowed,
                                              bool IsPasswordForManager);
