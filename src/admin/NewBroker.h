#pragma once

// The manager editor: creates a manager login with its groups (request 1084) or changes one's name
// and rights (request 1086); the answer handler then sends the groups (request 1089) when they
// differ. The rights tree offers only the rights the logged-in manager holds himself, and nobody
// changes his own. It keeps the manager's ID, never the manager: the decoders replace managers.
// Main thread only.

#include "windows/WindowClasses.h"

#include <QPointer>

#include <functional>
#include <vector>

class IMainForm;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEditorWait;
namespace Structure {
class TBroker;
}
namespace Unit_QueryTypes {
class TBrokerParams;
}

class TNewBrokerForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    // The rights tree's nodes, in order.
    static constexpr int cRightCount = 18;
    static constexpr int cIPControlNode = 14;
    static constexpr int cAdministratorNode = 17;

    // BrokerID -1: a new login.
    TNewBrokerForm(QWidget* AOwner, IMainForm& Main, int BrokerID = -1);

    int BrokerID() const { return FBrokerID; }
    bool IsNewLogin() const { return FBrokerID < 0; }
    // The IDs of the groups ticked at the last save, in tree order.
    const std::vector<int>& BrokerGroupsList() const { return FBrokerGroupsList; }

    void InitLang();
    // The logged-in manager's rights changed while the window shows.
    void CheckBrokerRight();
    // The link is up and the edited manager is the logged-in one.
    bool IsCheckBrokerRights() const;
    void SaveButtonClick();
    void ChangePasswordButtonClick();
    void LockForm() override;
    void UnLockForm() override;

    // A node's picture: 1 not granted (or not used), 2 granted.
    static int Picture(const QTreeWidgetItem* Node);
    // As a click on the node's picture does.
    void ToggleNode(QTreeWidgetItem* Node);

    // Opens the change-password window for the manager (the main window provides it).
    std::function<void(int BrokerID, const QString& Password)> OnChangePassword;

    QLabel* NameLabel = nullptr;
    QLineEdit* NameEdt = nullptr;
    QLabel* PasswordLabel = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QPushButton* ChangePasswordButton = nullptr;
    QLabel* RightsLbl = nullptr;
    QTreeWidget* BrokerRightsTrv = nullptr;
    QLabel* GroupsLbl = nullptr;
    QTreeWidget* BrokerGroupsTrv = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    Structure::TBroker* Broker() const;
    void ApplyAdministratorRule(QTreeWidgetItem* Node);
    void SetPicture(QTreeWidgetItem* Node, int Picture);
    void Notice(const QString& Text, int Ms);
    QString LabelWithoutColon(const QLabel* Label) const;

    IMainForm& FMain;
    int FBrokerID = -1;
    std::vector<int> FBrokerGroupsList;
    // The rights and group ticks were shown once: from then on they are the manager's.
    bool FTicksShown = false;
    TEditorWait* FWait;
};

// The window last opened; none when it was never opened or is gone.
extern QPointer<TNewBrokerForm> NewBrokerForm;
// The parameters the last save sent, shared by every manager window; none before the first save.
const Unit_QueryTypes::TBrokerParams* NewBrokerParams();
// A new window (owner Owner) for a new login (BrokerID -1) or for that manager, shown modally.
void ShowNewBrokerForm(QWidget* Owner, IMainForm& Main, int BrokerID,
                       std::function<void(int BrokerID, const QString& Password)> OnChangePassword = {});
