/*
 * Runs the dialog that adds a symbol group or changes an existing one, including the open and
 * close time of each weekday. The helpers at the top read and check time cells and turn the week
 * into the text the request carries. In the form, a group copied at opening decides between change
 * and add, a cache holds the last accepted text of each time cell, and a filling flag keeps the
 * code's own writes from being taken for input. The operation button checks everything again,
 * looks for a name clash and sends the request through the wait object, which governs the window
 * until the answer.
 */
#include "admin/SymbolGroupOperations.h"
#include "admin/EditorFrame.h"
#include "admin/EditorWait.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

// Becomes null when the form is deleted, so it can be tested and deleted again without harm.
QPointer<TSymbolGroupOperationsFrm> SymbolGroupOperationsFrm;

namespace SymbolGroupOperations {

// Reads a cell and rewrites Text in full form: "9:5" becomes "09:05", and a lone ":" becomes
// "00:00" because missing digits count as zero. Only the shape is checked, so "25:70" passes and
// callers must test the range themselves. On failure Text, Hour and Minute keep their values and
// the text is logged.
bool GetHourAndMinuteFromCell(QString& Text, int& Hour, int& Minute) {
    // Two digits at most on each side of the colon (the cell's mask leaves blanks for digits not
    // typed): "12:345" is no time, not 12:45.
    static const QRegularExpression Time(QStringLiteral("^\\s*([0-9]{0,2})\\s*:\\s*([0-9]{0,2})\\s*$"));
    const QRegularExpressionMatch M = Time.match(Text);
    if (!M.hasMatch()) {
        LogMessage(QStringLiteral("Error in GetHourAndMinuteFromCell: \"") + Text + QStringLiteral("\" is no time"),
                   QStringLiteral("Info"), 0);
        return false;
    }
    Hour = M.captured(1).isEmpty() ? 0 : M.captured(1).toInt();
    Minute = M.captured(2).isEmpty() ? 0 : M.captured(2).toInt();
    Text = QStringLiteral("%1:%2").arg(Hour, 2, 10, QLatin1Char('0')).arg(Minute, 2, 10, QLatin1Char('0'));
    return true;
}

// An empty cell is valid and stands for no time at all. Otherwise the hour may go to 23 and the
// minute to 59. The check works on a copy, since the reader rewrites its text.
bool IsValidTimeCell(const QString& Text) {
    QString Copy = Text;
    int Hour = 0;
    int Minute = 0;
    return Text.trimmed().isEmpty() ||
           (GetHourAndMinuteFromCell(Copy, Hour, Minute) && Hour <= 23 && Minute <= 59);
}

namespace {

// Minutes of the day of a cell; an empty or unreadable one counts as midnight.
int CellMinutes(QString Text) {
    int Hour = 0;
    int Minute = 0;
    if (Text.trimmed().isEmpty() || !GetHourAndMinuteFromCell(Text, Hour, Minute))
        return 0;
    // "09:30" gives 9 * 60 + 30 = 570.
    return Hour * 60 + Minute;
}

} // namespace

// Writes five fields for each of the seven days, every one ended by a semicolon: day number,
// opening hour and minute, closing hour and minute. Day 1 is Sunday, as in the grid, so Monday
// from 09:00 to 17:30 becomes "2;9;0;17;30;". The numbers carry no leading zeros. Lists shorter
// than seven read as empty cells.
QString TradeModeText(const QStringList& Open, const QStringList& Close) {
    QString Result;
    for (int Day = 1; Day <= 7; ++Day) {
        const QString O = Open.value(Day - 1).trimmed();
        const QString C = Close.value(Day - 1).trimmed();
        // A day missing either time is written as not traded. The button handler has already
        // refused days with only one of them by calling InvalidTradeDay first.
        if (O.isEmpty() || C.isEmpty()) {
            Result += QStringLiteral("%1;0;0;0;0;").arg(Day);
            continue;
        }
        const int From = CellMinutes(O);
        const int To = CellMinutes(C);
        Result += QStringLiteral("%1;%2;%3;%4;%5;").arg(Day).arg(From / 60).arg(From % 60).arg(To / 60).arg(To % 60);
    }
    return Result;
}

// Returns the first day that cannot be sent, 1 to 7, or 0 when the whole week is acceptable.
int InvalidTradeDay(const QStringList& Open, const QStringList& Close) {
    for (int Day = 1; Day <= 7; ++Day) {
        const bool HasOpen = !Open.value(Day - 1).trimmed().isEmpty();
        const bool HasClose = !Close.value(Day - 1).trimmed().isEmpty();
        // Half a session would go out as a day without trading.
        if (HasOpen != HasClose)
            return Day;
        // A session must lie within one day: 22:00 to 06:00 is refused. Equal times are refused
        // too, as 09:00 to 09:00, except at midnight; 00:00 twice passes, and so do two empty
        // cells, which both count as 0.
        const int From = CellMinutes(Open.value(Day - 1));
        const int To = CellMinutes(Close.value(Day - 1));
        if (To < From || (To == From && From > 0))
            return Day;
    }
    return 0;
}

} // namespace SymbolGroupOperations

using namespace SymbolGroupOperations;

namespace {

constexpr int cNoticeMs = 1000;

QString TimeText(double DayFraction) {
    // The time is a fraction of a day: 0.375 * 1440 = 540 minutes, shown as "09:00". The tiny
    // addition keeps a product that falls just short of a whole minute, such as 539.9999999, from
    // being cut down to 539.
    const int Minutes = int(std::floor(DayFraction * 1440 + 1e-6)) % 1440;
    return QStringLiteral("%1:%2").arg(Minutes / 60, 2, 10, QLatin1Char('0')).arg(Minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Builds the form for a new group. The constructor for an existing group runs this one first and
// then fills in the values.
TSymbolGroupOperationsFrm::TSymbolGroupOperationsFrm(QWidget* AOwner, IMainForm& Main)
    : TServerMessageDependingWindow(AOwner), FMain(Main),
      FWait(new TEditorWait(this, Main, WindowClassOf<TSymbolGroupOperationsFrm>())) {
    FWait->SetAsked(cRWAskedSymbolGroup);
    setObjectName(QStringLiteral("SymbolGroupOperationsFrm"));
    // The main window's symbol group actions wait with the window.
    FWait->OnRelease = [&Main] {
        Main.SetControlEnabled(mcDeleteSymbolGroupMI, true);
        Main.SetControlEnabled(mcAModifySymbolGroup, true);
    };
    TEditorFrame Frame = TEditorFrame::Plain(this, FWait, QMargins(14, 14, 14, 12));
    QVBoxLayout* Column = Frame.Column;
    auto* Fields = new QGridLayout;
    NameLbl = new QLabel(this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    DescriptionLbl = new QLabel(this);
    DescriptionEdit = new QLineEdit(this);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    DescriptionEdit->setMaxLength(254);
    // No apostrophe anywhere, no blank first.
    const QRegularExpression NoQuote(QStringLiteral("([^' ][^']*)?"));
    for (QLineEdit* E : {NameEdit, DescriptionEdit})
        E->setValidator(new QRegularExpressionValidator(NoQuote, E));
    Fields->addWidget(NameLbl, 0, 0);
    Fields->addWidget(NameEdit, 0, 1);
    Fields->addWidget(DescriptionLbl, 1, 0);
    Fields->addWidget(DescriptionEdit, 1, 1);
    Column->addLayout(Fields);
    TradeModeLbl = new QLabel(this);
    Column->addWidget(TradeModeLbl);
    TradeModeGrd = new QTableWidget(7, 3, this);
    TradeModeGrd->setObjectName(QStringLiteral("TradeModeGrd"));
    TradeModeGrd->verticalHeader()->hide();
    TradeModeGrd->setColumnWidth(0, 152);
    TradeModeGrd->setColumnWidth(1, 92);
    TradeModeGrd->setColumnWidth(2, 92);
    TradeModeGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    TradeModeGrd->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Every cell gets an item here, and the other methods use item() without a null test because
    // of that. Day names are enabled only, so they can be neither selected nor edited.
    for (int Row = 0; Row < 7; ++Row) {
        auto* Day = new QTableWidgetItem;
        Day->setFlags(Qt::ItemIsEnabled);
        TradeModeGrd->setItem(Row, 0, Day);
        for (int Col = 1; Col <= 2; ++Col) {
            auto* Cell = new QTableWidgetItem;
            Cell->setTextAlignment(Qt::AlignCenter);
            TradeModeGrd->setItem(Row, Col, Cell);
        }
    }
    TradeModeGrd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TradeModeGrd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off the table must be large enough for all seven rows. The width is
    // 152 + 92 + 92 = 336 plus the frame on both sides; the height is the heading, seven rows and
    // the frame.
    const int Border = 2 * TradeModeGrd->frameWidth();
    TradeModeGrd->setFixedSize(152 + 92 + 92 + Border, TradeModeGrd->horizontalHeader()->sizeHint().height() +
                                                           7 * TradeModeGrd->rowHeight(0) + Border);
    Column->addWidget(TradeModeGrd);
    Frame.AddButtons({{&OperationBtn, "OperationBtn"}, {&CloseButton, "CloseButton"}}, QString(), 85);
    // Nothing has been entered yet, so the button waits for a first edit.
    OperationBtn->setEnabled(false);
    SetCaptions();

    // textEdited fires for the user's typing and not for setText, so filling the fields by code
    // does not enable the button.
    connect(NameEdit, &QLineEdit::textEdited, this, [this] { OperationBtn->setEnabled(true); });
    connect(DescriptionEdit, &QLineEdit::textEdited, this, [this] { OperationBtn->setEnabled(true); });
    connect(TradeModeGrd, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) { CellChanged(Item); });
    // Merely entering a time cell enables the button, before its text has changed.
    connect(TradeModeGrd, &QTableWidget::currentCellChanged, this, [this](int Row, int Col) {
        if (Row >= 0 && Col >= 1)
            OperationBtn->setEnabled(true);
    });
    connect(OperationBtn, &QPushButton::clicked, this, [this] { OperationBtnClick(); });
    adjustSize();
}

TSymbolGroupOperationsFrm::TSymbolGroupOperationsFrm(QWidget* AOwner, IMainForm& Main, int SymbolGroupID)
    : TSymbolGroupOperationsFrm(AOwner, Main) {
    if (const auto Groups = nlSymbolGroups::SymbolGroups()) {
        // The list stays locked while the group is looked up and copied, so the form works on its
        // own copy afterwards. If the group is gone, FSymbolGroup stays null and the fields stay
        // empty.
        Groups->Lock();
        if (const auto Group = Groups->GetSymbolGroup(std::int32_t(SymbolGroupID)))
            FSymbolGroup = Group->Copy();
        Groups->UnLock();
    }
    if (!FSymbolGroup)
        return;
    NameEdit->setText(FSymbolGroup->Name);
    DescriptionEdit->setText(FSymbolGroup->Description);
    FillGrid(FSymbolGroup->TradeMode);
    // Filling the edits counts as a change.
    OperationBtn->setEnabled(true);
    // The first call ran before the group was known and set the captions for adding; this one sets
    // those for changing.
    SetCaptions();
}

void TSymbolGroupOperationsFrm::SetCaptions() {
    setWindowTitle(FSymbolGroup ? cSGOModifySymbolGroup : cSGOAddSymbolGroup);
    NameLbl->setText(cDFGDataFeedName + QLatin1Char(':'));
    DescriptionLbl->setText(cSODescription + QLatin1Char(':'));
    TradeModeLbl->setText(cSGOTradeMode + QLatin1Char(':'));
    TradeModeGrd->setHorizontalHeaderLabels({cSGODayOfWeek, cSGOOpenTime, cSGOCloseTime});
    // Sunday stands first because row 0 is day 1 in the session data and in the request text.
    const QString Days[] = {cSGOSunday, cSGOMonday, cSGOTuesday, cSGOWednesday, cSGOThursday, cSGOFriday, cSGOSaturday};
    FFilling = true;
    for (int Row = 0; Row < 7; ++Row)
        TradeModeGrd->item(Row, 0)->setText(Days[Row]);
    FFilling = false;
    OperationBtn->setText(FSymbolGroup ? cATBChange : cATBAdd);
    CloseButton->setText(cCDClose);
}

// Mode is indexed by day from 1 to 7, the rows from 0. Equal start and end times mean a day
// without trading, which is shown as two empty cells.
void TSymbolGroupOperationsFrm::FillGrid(const TTradeMode& Mode) {
    FFilling = true;
    for (int Day = 1; Day <= 7; ++Day) {
        const TTradeTime& Session = Mode[Day];
        const bool Trades = Session.StartTime != Session.EndTime;
        TradeModeGrd->item(Day - 1, 1)->setText(Trades ? TimeText(Session.StartTime) : QString());
        TradeModeGrd->item(Day - 1, 2)->setText(Trades ? TimeText(Session.EndTime) : QString());
        // The key is day * 3 + column: Monday is day 2, so its opening time has key 7 and its
        // closing time key 8. Columns 1 and 2 can never collide between days. CellChanged must
        // compute the same key.
        FCellCache[Day * 3 + 1] = TradeModeGrd->item(Day - 1, 1)->text();
        FCellCache[Day * 3 + 2] = TradeModeGrd->item(Day - 1, 2)->text();
    }
    FFilling = false;
}

// Accepts, completes or takes back what was typed into a time cell. Changes made by the code and
// changes of the day names are left alone.
void TSymbolGroupOperationsFrm::CellChanged(QTableWidgetItem* Item) {
    if (FFilling || Item->column() < 1)
        return;
    const int Key = (Item->row() + 1) * 3 + Item->column();
    QString Text = Item->text();
    int Hour = 0;
    int Minute = 0;
    // Setting the text below raises itemChanged again; the flag stops that second call from
    // entering here.
    FFilling = true;
    if (Text.trimmed().isEmpty()) {
        // An emptied cell takes the day's hours away.
        Item->setText(QString());
        FCellCache[Key] = QString();
    } else if (GetHourAndMinuteFromCell(Text, Hour, Minute) && Hour <= 23 && Minute <= 59) {
        // The completed form goes back into the cell, so "9:5" is shown and remembered as "09:05".
        Item->setText(Text);
        FCellCache[Key] = Text;
    } else {
        // Returns to the last accepted text, or to an empty cell when none was remembered. This
        // path leaves early and so clears the flag itself.
        Item->setText(FCellCache.value(Key));
        FFilling = false;
        RefuseCell(Item->row(), Item->column());
        OperationBtn->setEnabled(true);
        return;
    }
    FFilling = false;
    OperationBtn->setEnabled(true);
}

// Names the cell by its day and column heading and makes it current, so the user lands where the
// entry has to be mended.
void TSymbolGroupOperationsFrm::RefuseCell(int Row, int Col) {
    FMain.ShowNotice(cMFInvalidParameter + QStringLiteral(": ") + TradeModeGrd->item(Row, 0)->text() +
                         QStringLiteral(", ") + TradeModeGrd->horizontalHeaderItem(Col)->text(),
                     cNoticeMs, false);
    TradeModeGrd->setCurrentCell(Row, Col);
}

QStringList TSymbolGroupOperationsFrm::Column(int Col) const {
    QStringList Result;
    for (int Row = 0; Row < 7; ++Row)
        Result << TradeModeGrd->item(Row, Col)->text();
    return Result;
}

QStringList TSymbolGroupOperationsFrm::OpenTimes() const {
    return Column(1);
}

QStringList TSymbolGroupOperationsFrm::CloseTimes() const {
    return Column(2);
}

// True means the field was refused and the caller must stop. The label's text serves as the
// field's name in the notice, without its colon.
bool TSymbolGroupOperationsFrm::RefuseName(QLineEdit* Edit, QLabel* Label) {
    if (!IsFirstCharBlankOrQuote(Edit->text()))
        return false;
    QString Caption = Label->text();
    if (Caption.endsWith(QLatin1Char(':')))
        Caption.chop(1);
    FMain.ShowNotice(cMFInvalidValue + QLatin1Char(' ') + Caption, cNoticeMs, false);
    Edit->setFocus();
    return true;
}

void TSymbolGroupOperationsFrm::OperationBtnClick() {
    // Taking the focus closes a cell editor that is still open, so its text reaches the cell
    // before the checks read it.
    OperationBtn->setFocus();
    if (!FMain.IsOnlineServerStatus()) {
        FMain.ShowNotice(cCUTnoConnectToServer, 5000, false);
        return;
    }
    for (QLineEdit* E : {DescriptionEdit, NameEdit})
        if (E->text().trimmed().isEmpty()) {
            FMain.ShowNotice(cMFEmptyField, cNoticeMs, false);
            E->setFocus();
            return;
        }
    // A time that does not read is refused with its cell named, never sent as midnight.
    for (int Col = 1; Col <= 2; ++Col)
        for (int Row = 0; Row < 7; ++Row)
            if (!IsValidTimeCell(TradeModeGrd->item(Row, Col)->text())) {
                RefuseCell(Row, Col);
                TradeModeGrd->setFocus();
                return;
            }
    // Each cell reads well by now; this looks at the pairs, which single cells cannot show to be
    // wrong.
    if (InvalidTradeDay(OpenTimes(), CloseTimes()) != 0) {
        FMain.ShowNotice(cMFInvalidParameter, cNoticeMs, false);
        return;
    }
    if (RefuseName(NameEdit, NameLbl) || RefuseName(DescriptionEdit, DescriptionLbl))
        return;
    Unit_QueryTypes::TSymbolGroupParam P;
    P.Name = NameEdit->text().trimmed();
    P.Description = DescriptionEdit->text().trimmed();
    P.TradeMode = TradeModeText(OpenTimes(), CloseTimes());
    // The list stays locked from the name lookup until the request has been handed over. Both ways
    // out below must unlock it.
    const auto Groups = nlSymbolGroups::SymbolGroups();
    if (Groups)
        Groups->Lock();
    // A clash with another group is found before anything is locked: other windows stay as they are.
    const std::int32_t Holder = Groups ? Groups->GetSymbolGroupID(P.Name) : -1;
    // An ID of -1 means that no group has the name. A group keeping its own name is no clash: with
    // ID 5 the lookup also finds 5. Without a list the lookup is skipped and no clash is reported.
    const bool Clash = Holder != -1 && (!FSymbolGroup || Holder != FSymbolGroup->ID);
    if (Clash) {
        if (Groups)
            Groups->UnLock();
        FMain.ShowNotice(cMFSymbolGroupAlreadyExists, 5000, false);
        return;
    }
    // With no server object, or with a wait already running, nothing is sent and the list is
    // simply unlocked.
    if (TServerRequests* Server = FMain.Server(); Server && !FWait->Waiting()) {
        // Begin comes before the request because the request needs the wrapped handler it returns.
        const TRequestAnswerHandler Answer = FWait->Begin(FSymbolGroup ? 1035 : 1034, FMain.AnswerHandler());
        if (FSymbolGroup) {
            // Only a change carries the ID of an existing group.
            P.ID = FSymbolGroup->ID;
            Server->Broker_ChangeSymbolGroup(P, Answer, mptHigh, 1);
        } else {
            Server->Broker_AddSymbolGroup(P, Answer, mptHigh, 1);
        }
        // These two actions stay disabled until the wait's OnRelease turns them on again.
        FMain.SetControlEnabled(mcDeleteSymbolGroupMI, false);
        FMain.SetControlEnabled(mcAModifySymbolGroup, false);
    }
    if (Groups)
        Groups->UnLock();
}

// The close button is locked along with the inputs. The list must match the one in UnLockForm, or
// a control would stay disabled.
void TSymbolGroupOperationsFrm::LockForm() {
    for (QWidget* W : std::initializer_list<QWidget*>{NameEdit, DescriptionEdit, TradeModeGrd, OperationBtn, CloseButton})
        W->setEnabled(false);
}

// The operation button is enabled without asking whether anything was edited, so a refused request
// can be sent again as it stands.
void TSymbolGroupOperationsFrm::UnLockForm() {
    for (QWidget* W : std::initializer_list<QWidget*>{NameEdit, DescriptionEdit, TradeModeGrd, OperationBtn, CloseButton})
        W->setEnabled(true);
}

void ShowSymbolGroupOperations(QWidget* Owner, IMainForm& Main, int SymbolGroupID) {
    // At most one form exists: one left from an earlier call is deleted first, and deleting a null
    // pointer does nothing.
    delete SymbolGroupOperationsFrm.data();
    SymbolGroupOperationsFrm = SymbolGroupID < 0 ? new TSymbolGroupOperationsFrm(Owner, Main)
                                                 : new TSymbolGroupOperationsFrm(Owner, Main, SymbolGroupID);
    // A negative ID asks for a new group, so only an ID from 0 up must have found its group. The
    // form is deleted before it was ever shown.
    if (SymbolGroupID >= 0 && !SymbolGroupOperationsFrm->EditsExisting()) {
        // The row's group left the list: nothing to change.
        delete SymbolGroupOperationsFrm.data();
        Main.ShowNotice(cMFInvalidParameter, 5000, false);
        return;
    }
    // Blocks here in the dialog's own event loop until the user is done; server answers are still
    // handled meanwhile.
    SymbolGroupOperationsFrm->exec();
}
