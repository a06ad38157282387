#pragma once

// The manager information window: who is logged in (the manager's name and ID), every right the
// manager holds and the account groups the manager sees. Modal; frees itself when closed.

#include <QDialog>
#include <QList>

class IMainForm;
class QLabel;
class QPushButton;
class QScrollArea;

class TClientInfoForm : public QDialog {
    Q_OBJECT
public:
    TClientInfoForm(QWidget* AOwner, IMainForm& Main);

    void InitLang();
    void CloseBtnClick() { close(); }

    // The rights the window lists, in its order: right number and caption.
    static QList<std::pair<int, QString>> RightsTable();

    QLabel* NameLbl = nullptr;
    QLabel* BrokerNameLbl = nullptr;
    QWidget* InfoPnl = nullptr;
    QLabel* RightsLbl = nullptr;
    QLabel* GroupsLbl = nullptr;
    QScrollArea* GroupsScrollBox = nullptr;
    QWidget* GroupsContent = nullptr;
    QPushButton* CloseBtn = nullptr;
    // Owned by InfoPnl and the scroll box's content.
    QList<QLabel*> FRightsLabelsList;
    QList<QLabel*> FGroupsLabelsList;

private:
    void FormCreate();
    IMainForm& FMain;
};

// Opens the window modally over Owner.
void ShowClientInfoForm(QWidget* Owner, IMainForm& Main);
