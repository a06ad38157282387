/*
 * Shows a private copy of the account list in a grid and lets the user change it. Add, Edit and
 * Delete change the list first and then have FillGrid rebuild the grid from it, so the grid never
 * holds data of its own. Edit and Delete go from the selected row to an entry through the account
 * ID in the row's first cell. Closing by the button ends with Rejected even after changes, so a
 * caller learns the outcome from Accounts(), not from the dialog's result.
 */
#include "trading/copytrading/forms/AccountsWithAutoTradingListForm.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/WindowPlacement.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QResizeEvent>

#include <memory>

TAccountsWithAutoTradingListForm::TAccountsWithAutoTradingListForm(
    QWidget* Owner, const TAccountsAutoTradingSettings& AccountsPathsToFiles, TMayHoldPositions MayHoldPositions)
    : QDialog(Owner), FAccountsAutoTradingSettings(AccountsPathsToFiles),
      FMayHoldPositions(std::move(MayHoldPositions)) {
    setObjectName(QStringLiteral("AccountsWithAutoTradingListForm"));
    setModal(true);
    // Qt holds the resize event of a hidden widget back until it is shown, so resizeEvent does not
    // run here, before the grid and panel it uses exist.
    resize(483, 190);

    AutoTradingDataGrd = new TStringGrid(this);
    AutoTradingDataGrd->setObjectName(QStringLiteral("AutoTradingDataGrd"));
    AutoTradingDataGrd->setGeometry(1, 0, 384, 190);
    AutoTradingDataPopup = new QMenu(this);
    AutoTradingDataPopup->setObjectName(QStringLiteral("AutoTradingDataPopup"));
    AutoSizeDataFeedsMI = AutoTradingDataPopup->addAction(QString());
    AutoSizeDataFeedsMI->setObjectName(QStringLiteral("AutoSizeDataFeedsMI"));
    connect(AutoSizeDataFeedsMI, &QAction::triggered, this,
            [this] { AutoSizeGridColumns(AutoTradingDataGrd, sAutoTradingData); });
    AutoTradingDataGrd->OnRightClickCell = [this](int, int) { AutoTradingDataPopup->popup(QCursor::pos()); };

    PanelGroupButtons = new QWidget(this);
    PanelGroupButtons->setObjectName(QStringLiteral("PanelGroupButtons"));
    PanelGroupButtons->setGeometry(386, 0, 97, 190);
    // Positions are relative to the panel, which must therefore exist first: a button at 6 in a
    // panel at 386 starts at 392 in the dialog.
    auto MakeButton = [this](const char* Name, int Top) {
        auto* B = new QPushButton(PanelGroupButtons);
        B->setObjectName(QLatin1String(Name));
        B->setGeometry(6, Top, 85, 28);
        return B;
    };
    AddBtn = MakeButton("AddBtn", 6);
    EditBtn = MakeButton("EditBtn", 41);
    DeleteBtn = MakeButton("DeleteBtn", 76);
    CloseBtn = MakeButton("CloseBtn", 158);
    EditBtn->setEnabled(false);
    DeleteBtn->setEnabled(false);
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // ARow only rules out the header; the entry edited is that of the grid's selected row. The
    // button's state rules out the blank row of an empty list.
    AutoTradingDataGrd->OnDblClickCell = [this](int ARow, int) {
        if (ARow > 0 && EditBtn->isEnabled()) {
            EditBtnClick();
        }
    };

    // An account whose file could not be acted on shows why as its row's hint, asked when shown:
    // the reader's latest word, the text of its journal lines.
    AutoTradingDataGrd->OnGridHint = [this](int ARow, int, QString& Hint) {
        bool Ok = false;
        const int ID = AutoTradingDataGrd->Cells(0, ARow).toInt(&Ok);
        // The blank row's empty text does not convert to a number, and calling an unset StatusOf
        // would throw. Hint is left as it came when there is nothing to tell.
        if (ARow < 1 || !Ok || !StatusOf) {
            return;
        }
        if (const QString Status = StatusOf(ID); !Status.isEmpty()) {
            Hint = Status;
        }
    };

    // If the editor is deleted while exec runs, exec returns Rejected, and the reference is not
    // used after that.
    RunEditor = [](TNewAccountWithAutoTradingForm& Editor) { return Editor.exec() == QDialog::Accepted; };

    InitLang();
    FillGrid();
    PlaceOnShow(this);
}

void TAccountsWithAutoTradingListForm::InitLang() {
    setWindowTitle(cCSFListOfAccountsWithAutoTrading);
    AddBtn->setText(cDFGAddDataFeed);
    EditBtn->setText(cATEdit);
    DeleteBtn->setText(cATDelete);
    CloseBtn->setText(cWCTTradePositionsFormClose);
    AutoSizeDataFeedsMI->setText(CoAutoSize);
}

void TAccountsWithAutoTradingListForm::FillGrid() {
    TStringGrid* Grid = AutoTradingDataGrd;
    const int Selected = Grid->Row();
    Grid->SetAllColCount(3);
    int Index = 0;
    AddGridColumn(Grid, 14, Qt::AlignLeft | Qt::AlignVCenter, false, false, Index);
    AddGridColumn(Grid, 187, Qt::AlignLeft | Qt::AlignVCenter, false, false, Index);
    AddGridColumn(Grid, 192, Qt::AlignLeft | Qt::AlignVCenter, false, false, Index);
    const int Rows = int(FAccountsAutoTradingSettings.size());
    // An empty list still gets one row under the header: 0 accounts give 2 rows, 3 accounts give
    // 4.
    Grid->SetRowCount(1 + std::max(1, Rows));
    // Without this, deleting the last account would leave its text in the row that stays.
    for (int C = 0; C < 3; ++C) {
        Grid->SetCells(C, 1, QString());
    }
    for (int R = 0; R < Rows; ++R) {
        const TAccountAutoTradingSettings& A = FAccountsAutoTradingSettings[size_t(R)];
        Grid->SetCells(0, R + 1, QString::number(A.AccountID));
        Grid->SetCells(1, R + 1, A.PathToFile);
        Grid->SetCells(2, R + 1, QString::number(A.Coefficient));
    }
    // Keeps the selection where it was, or on the nearest row left: with the last of 3 accounts
    // deleted, row 3 becomes row 2. The row kept for an empty list also keeps the upper bound from
    // falling below 1, which clamp requires.
    Grid->SetRow(std::clamp(Selected, 1, Grid->RowCount() - 1));
    AutoSizeGridColumns(Grid, sAutoTradingData);
    EditBtn->setEnabled(Rows > 0);
    DeleteBtn->setEnabled(Rows > 0);
}

void TAccountsWithAutoTradingListForm::resizeEvent(QResizeEvent* Event) {
    QDialog::resizeEvent(Event);
    // At the initial width of 483 this gives the constructor's layout: a grid 384 wide and the
    // panel at 386.
    AutoTradingDataGrd->setGeometry(1, 0, std::max(10, width() - 99), height());
    PanelGroupButtons->setGeometry(width() - 97, 0, 97, height());
    AutoSizeGridColumns(AutoTradingDataGrd, sAutoTradingData);
}

// The header and the blank row give -1, which the callers look up like any ID and, finding no
// entry, do nothing.
int TAccountsWithAutoTradingListForm::SelectedAccountID() const {
    const int Row = AutoTradingDataGrd->Row();
    bool Ok = false;
    const int ID = AutoTradingDataGrd->Cells(0, Row).toInt(&Ok);
    return Row > 0 && Ok ? ID : -1;
}

void TAccountsWithAutoTradingListForm::AddBtnClick() {
    // On the heap: the list may be closed while the editor runs, and then frees it as its child.
    QPointer<TNewAccountWithAutoTradingForm> Editor =
        new TNewAccountWithAutoTradingForm(this, FAccountsAutoTradingSettings, FMayHoldPositions);
    const bool Accepted = RunEditor(*Editor);
    // A null pointer may mean that this dialog is gone too, so no member may be touched from here
    // on.
    if (!Editor) {
        return;
    }
    // Frees the editor on every way out below; its destructor also takes it off this dialog's
    // children, so it is not freed twice.
    const std::unique_ptr<TNewAccountWithAutoTradingForm> Owned(Editor.data());
    if (!Accepted) {
        return;
    }
    // The coefficient must be within 0 to 255, as the cast keeps only the low eight bits: 300
    // would be stored as 44.
    FAccountsAutoTradingSettings.push_back({Owned->AccountID, Owned->PathToFile, std::uint8_t(Owned->Coefficient)});
    FillGrid();
}

void TAccountsWithAutoTradingListForm::EditBtnClick() {
    const int ID = SelectedAccountID();
    auto It = std::find_if(FAccountsAutoTradingSettings.begin(), FAccountsAutoTradingSettings.end(),
                           [ID](const TAccountAutoTradingSettings& A) { return A.AccountID == ID; });
    if (It == FAccountsAutoTradingSettings.end()) {
        return;
    }
    // The editor runs an event loop, and an iterator would dangle if the list's storage moved
    // meanwhile. The index stands for the same entry as long as none at or before it is removed.
    const int Index = int(It - FAccountsAutoTradingSettings.begin());
    QPointer<TNewAccountWithAutoTradingForm> Editor = new TNewAccountWithAutoTradingForm(
        this, It->AccountID, It->PathToFile, It->Coefficient, FAccountsAutoTradingSettings, FMayHoldPositions);
    const bool Accepted = RunEditor(*Editor);
    if (!Editor) {
        return;
    }
    const std::unique_ptr<TNewAccountWithAutoTradingForm> Owned(Editor.data());
    if (!Accepted) {
        return;
    }
    // Replaces the whole entry in place, account ID included, so the row keeps its position even
    // under another ID.
    FAccountsAutoTradingSettings[std::size_t(Index)] = {Owned->AccountID, Owned->PathToFile,
                                                        std::uint8_t(Owned->Coefficient)};
    FillGrid();
}

void TAccountsWithAutoTradingListForm::DeleteBtnClick() {
    const int ID = SelectedAccountID();
    auto It = std::find_if(FAccountsAutoTradingSettings.begin(), FAccountsAutoTradingSettings.end(),
                           [ID](const TAccountAutoTradingSettings& A) { return A.AccountID == ID; });
    if (It == FAccountsAutoTradingSettings.end()) {
        return;
    }
    // The erase invalidates the iterator; FillGrid then moves the selection if its row is gone and
    // disables Edit and Delete once the list is empty.
    FAccountsAutoTradingSettings.erase(It);
    FillGrid();
}
