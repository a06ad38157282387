#pragma once

// The account editor: creates an account (request 1078) or changes one (request 1062). It keeps
// the account's ID and looks the account up whenever it needs it: the decoders rebuild accounts
// when the account list is reloaded. From the click that sends until the server answers, every
// field and the main button stay locked, so no second account is created by a second click.
// Main thread only.

#include "windows/WindowClasses.h"

#include <QPointer>

class IMainForm;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class TEditorWait;
class TKELMSpinEdit;
namespace Structure {
class TGroup;
class TTrader;
} // namespace Structure
namespace Unit_QueryTypes {
class TRealClientParams;
}

class TNewAccountForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    // TraderID -1: a new account.
    TNewAccountForm(QWidget* AOwner, IMainForm& Main, int TraderID);

    int TraderID() const { return FTraderID; }
    bool IsCreateTrader() const { return FIsCreateTrader; }
    const QString& GroupName() const { return FGroupName; }
    void SetGroupName(const QString& Value);
    // A save was sent and its answer has not come yet.
    bool IsPending() const { return FPending; }
    // The server holds the editor's save ("Query processing").
    bool IsHeld() const;
    // While its save is unanswered or held: whether the account TraderID as just listed is this
    // editor's and shows that save (its own change); a held editor concludes on it.
    bool TakeListed(const QString& TraderID);

    void InitLang();
    void FillGroupNameList();
    void ChangePassword();
    void UpdateTrader();
    void RefreshOnMessage(int MessCode) override;
    void LockForm() override;
    void UnLockForm() override;

    void CheckMainButton();
    void MainBtnClick();
    // Valid when empty, the mask "Not allowed", or an address.
    static bool IsEmailValid(const QString& Email);
    // The record a save sends (without the group rules of the click); for the tests as well.
    Unit_QueryTypes::TRealClientParams ClientParams() const;

    QWidget* CaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    TKELMSpinEdit* NameEdit = nullptr;
    TKELMSpinEdit* SurnameEdit = nullptr;
    TKELMSpinEdit* PatronymicEdit = nullptr;
    TKELMSpinEdit* EmailEdit = nullptr;
    TKELMSpinEdit* CountryEdit = nullptr;
    TKELMSpinEdit* RegionEdit = nullptr;
    TKELMSpinEdit* CityEdit = nullptr;
    TKELMSpinEdit* IndexEdit = nullptr;
    TKELMSpinEdit* AddressEdit = nullptr;
    TKELMSpinEdit* CommentEdit = nullptr;
    TKELMSpinEdit* PasswordEdit = nullptr;
    TKELMSpinEdit* InvestorPasswordEdit = nullptr;
    QPushButton* ChangePasswordBtn = nullptr;
    QComboBox* GroupNameCbb = nullptr;
    QComboBox* LiverangeCbb = nullptr;
    TKELMSpinEdit* StopoutEdit = nullptr;
    TKELMSpinEdit* MaxOrdersEdit = nullptr;
    TKELMSpinEdit* MinDepositEdit = nullptr;
    TKELMSpinEdit* DelayEdit = nullptr;
    QComboBox* StatusEditCbb = nullptr;
    QLabel* TradeRobotsLbl = nullptr;
    QComboBox* TradeRobotsCbb = nullptr;
    QCheckBox* CheckTrade = nullptr;
    QCheckBox* CheckShowBonuses = nullptr;
    QCheckBox* CheckTradeBonuses = nullptr;
    QLabel* SettingsMobileAppLbl = nullptr;
    QComboBox* SettingsMobileAppCbb = nullptr;
    QPushButton* MainBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QLabel* PasswordLbl = nullptr;
    QLabel* InvestorPasswordLbl = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    Structure::TTrader* Trader() const;
    Structure::TGroup* TraderGroup() const;
    void GroupNameCbbChange();
    void EditChange();
    void CheckRequired(TKELMSpinEdit* Edit);
    void CheckEmail();
    void PasswordEditChange();
    void InvestorPasswordEditChange();
    bool IsFormValid() const;
    bool IsChanged() const;
    // What a save fixes, as the record of held requests keeps it.
    static QString HeldFixed(const Unit_QueryTypes::TRealClientParams& P);
    int Leverage() const;
    QList<QWidget*> Inputs() const;
    void Refuse(const QString& Text, int Ms, QWidget* Focus);

    IMainForm& FMain;
    bool FIsCreateTrader = false;
    int FTraderID = -1;
    QString FPasswordTrader;
    QString FGroupName;
    bool FSpendBonuses = false;
    int FPositionsCount = 0;
    int FOptionPositionsLength = 0;
    bool FLoading = true;
    bool FPending = false;
    bool FReadOnly = false;
    TEditorWait* FWait;
};

// The open account editor; none when closed.
extern QPointer<TNewAccountForm> NewAccountForm;
// The group of the account last sent for opening; the new-account message adds it there.
extern int NewAccountGroupID;
// The leverage items of the editor ("1:1" .. "1:1000").
QStringList LeverageItems();
// Opens the editor (owner Owner, modal) for a new account (-1) or an existing one. Without any
// group the manager is told and nothing opens. Returns the editor, or none.
TNewAccountForm* ShowNewAccountForm(QWidget* Owner, IMainForm& Main, int TraderID);
