#pragma once

// The holiday editor: adds a holiday (request 1033) or changes one (1032): its name, its start
// and end and the symbol groups it applies to. Modal, locked while its request is outstanding,
// closed by the answer handler on success. It keeps the holiday's ID, never the holiday: a server
// message replaces the holiday table while the window is open. Main thread only.

#include "admin/EditorFrame.h"
#include "windows/WindowClasses.h"

#include <QPointer>

class IMainForm;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class TEditorWait;

class THolidayOperationsFrm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    // HolidayID -1: a new holiday. EditsExisting is false when the table has no such holiday.
    THolidayOperationsFrm(QWidget* AOwner, IMainForm& Main, int HolidayID = -1);

    bool EditsExisting() const { return FHolidayID >= 0; }
    int HolidayID() const { return FHolidayID; }
    void OperationBtnClick();
    void LockForm() override;
    void UnLockForm() override;
    // The names of the ticked groups, in tree order.
    QStringList CheckedGroups() const;

    QLabel* NameLbl = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* StartDateLbl = nullptr;
    QDateEdit* StartDateDtp = nullptr;
    QTimeEdit* StartTimeDtp = nullptr;
    QLabel* EndDateLbl = nullptr;
    QDateEdit* EndDateDtp = nullptr;
    QTimeEdit* EndTimeDtp = nullptr;
    QLabel* GroupsLbl = nullptr;
    QTreeWidget* GroupsCtv = nullptr;
    QPushButton* CheckAllGroupBtn = nullptr;
    QPushButton* UnCheckAllGroupBtn = nullptr;
    QPushButton* OperationBtn = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void SetCaptions();
    void CheckAll(bool Checked);
    QList<QWidget*> Controls() const;

    IMainForm& FMain;
    TEditorWait* FWait;
    int FHolidayID = -1;
    TEditorMainButton FOperation;
};

// The open holiday editor; none when none is open.
extern QPointer<THolidayOperationsFrm> HolidayOperationsFrm;
// The editor for a new holiday (ID -1) or for the holiday of that ID, shown modally; an ID the
// table does not hold is refused with a notice.
void ShowHolidayOperations(QWidget* Owner, IMainForm& Main, int HolidayID);
