#pragma once

// The group editor: creates an account group (request 1082) or changes one (request 1091). It waits,
// locked, for the answer, which closes it on success and unlocks it with the values kept on a
// refusal. It keeps the group's ID, never the group: the decoders replace groups. A change sends the
// group's own option sums and levels, which this window does not show. Main thread only.

#include "model/Structure_Types.h"
#include "windows/WindowClasses.h"

#include <QPointer>
#include <QStringList>

class IMainForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class TKELMMemoEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QToolButton;
class TEditorWait;
namespace Unit_QueryTypes {
struct TGroupRecord;
}

class TNewGroupForm : public TSimpleWindow {
    Q_OBJECT
public:
    enum TTradingType { ttNone, ttLot, ttMoney };

    // GroupID -1: a new group.
    TNewGroupForm(QWidget* AOwner, IMainForm& Main, int GroupID);

    int GroupID() const { return FGroupID; }
    bool IsCreateGroup() const { return FIsCreateGroup; }
    TTradingType TradingType() const { return FTradingType; }
    // Closes every window of this class and shows MessageText for 2000 ms.
    static void CloseAndMessage(IMainForm& Main, const QString& MessageText);

    void InitLang();
    void SetTradingType(TTradingType Value);
    void CheckButtonState();
    // Why the button is held off: the first field that refuses, else (a change) that nothing differs
    // from the group; empty when there is something to send, every field taking it.
    QString HoldReason() const;
    void CreateGroupBtnClick();
    void ShowHelpBtnClick();
    // The record the save sends, without the checks.
    Unit_QueryTypes::TGroupRecord GroupRecord() const;
    void LockForm() override;
    void UnLockForm() override;

    QWidget* FormCaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    QLabel* GroupNameLbl = nullptr;
    QLineEdit* GroupNameEdt = nullptr;
    QLabel* GroupDescriptionLbl = nullptr;
    TKELMMemoEdit* GroupDescriptionEdt = nullptr;
    QLabel* CurrencyLbl = nullptr;
    QComboBox* ListCurrency = nullptr;
    QLabel* MinLotLbl = nullptr;
    QToolButton* ShowHelpBtn = nullptr;
    QComboBox* ListMinValues = nullptr;
    QLabel* TypeAccountLbl = nullptr;
    QRadioButton* CheckLive = nullptr;
    QRadioButton* CheckDemo = nullptr;
    QLabel* TypeTradeLbl = nullptr;
    QRadioButton* CheckVolumeLot = nullptr;
    QRadioButton* CheckTradeInMoney = nullptr;
    QCheckBox* CheckTradeRobots = nullptr;
    QLabel* WarningLbl = nullptr;
    QPushButton* CreateGroupBtn = nullptr;
    QPushButton* CancelFormBtn = nullptr;
    QMenu* MinLotHelp = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    Structure::TGroup* Group() const;
    void FillMinValues();
    double SelectedValue() const;
    void RefreshHelpButton();
    void DisableFixedFields();
    // The field's reason; empty when it takes what it holds.
    QString NameRefusal() const;
    QString CurrencyRefusal() const;
    void Notice(const QString& Text, int Ms);
    QList<QWidget*> Controls() const;

    IMainForm& FMain;
    bool FIsCreateGroup = true;
    int FGroupID = -1;
    TTradingType FTradingType = ttNone;
    QStringList FMinValueList;
    bool FLocked = false;
    bool FDescriptionShown = false;
    TEditorWait* FWait;
};

// The window last opened; none when it was never opened or is gone.
extern QPointer<TNewGroupForm> NewGroupForm;
// A new window each time (owner Owner), shown modally.
void ShowNewGroupForm(QWidget* Owner, IMainForm& Main, int GroupID);
// The kept window is showing and, unless GroupID is -1, edits that group.
bool IsNewGroupFormShowing(int GroupID);
