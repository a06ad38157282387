#pragma once

// The symbol group editor: adds a symbol group (request 1034) or changes one (1035): its name, its
// description and its trading hours for each day of the week. Modal, locked while its request is
// outstanding, closed by the answer handler on success. It edits a copy of the group. A name that
// clashes with another group is refused before anything is locked or sent. Main thread only.

#include "model/nlSymbolGroups.h"
#include "windows/WindowClasses.h"

#include <QPointer>

#include <optional>

class IMainForm;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TEditorWait;

namespace SymbolGroupOperations {

// Normalises a time cell ("9:5" is "09:05", an empty part "00"); false when a part is no number of
// at most two digits or the colon is missing.
bool GetHourAndMinuteFromCell(QString& Text, int& Hour, int& Minute);
// Empty, or a time of day from 00:00 to 23:59.
bool IsValidTimeCell(const QString& Text);
// Open and close texts of days 1 (Sunday) to 7; "d;h;m;h;m;" per day, "d;0;0;0;0;" for a day
// without both times.
QString TradeModeText(const QStringList& Open, const QStringList& Close);
// The first day (1..7) whose hours are not a session: close before open, equal times after
// midnight, or only one of the two given; 0 when every day is valid.
int InvalidTradeDay(const QStringList& Open, const QStringList& Close);

} // namespace SymbolGroupOperations

class TSymbolGroupOperationsFrm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    // A new group.
    TSymbolGroupOperationsFrm(QWidget* AOwner, IMainForm& Main);
    // The group of that ID; EditsExisting is false when the list has none.
    TSymbolGroupOperationsFrm(QWidget* AOwner, IMainForm& Main, int SymbolGroupID);

    bool EditsExisting() const { return FSymbolGroup.has_value(); }
    void OperationBtnClick();
    void LockForm() override;
    void UnLockForm() override;
    QStringList OpenTimes() const;
    QStringList CloseTimes() const;

    QLabel* NameLbl = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* DescriptionLbl = nullptr;
    QLineEdit* DescriptionEdit = nullptr;
    QLabel* TradeModeLbl = nullptr;
    QTableWidget* TradeModeGrd = nullptr;
    QPushButton* OperationBtn = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void SetCaptions();
    void FillGrid(const TTradeMode& Mode);
    void CellChanged(QTableWidgetItem* Item);
    // The notice naming a time cell that does not read; the cell becomes the current one.
    void RefuseCell(int Row, int Col);
    QStringList Column(int Col) const;
    bool RefuseName(QLineEdit* Edit, QLabel* Label);

    IMainForm& FMain;
    TEditorWait* FWait;
    std::optional<TSymbolGroup> FSymbolGroup;
    // Each time cell's last valid text, restored when an edit leaves it invalid.
    QHash<int, QString> FCellCache;
    bool FFilling = false;
};

// The open symbol group editor; none when none is open.
extern QPointer<TSymbolGroupOperationsFrm> SymbolGroupOperationsFrm;
// The editor for a new group (ID -1) or for the group of that ID, shown modally; an ID the list
// does not hold is refused with a notice.
void ShowSymbolGroupOperations(QWidget* Owner, IMainForm& Main, int SymbolGroupID);
