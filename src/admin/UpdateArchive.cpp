/*
 * Shows a window that loads price archives for the ticked symbols and periods over a date range,
 * or clears them there. An import from another server is one request, and its answer handler gives
 * the buttons back on a refusal. An import from files runs in a worker, whose events reach
 * SendFile. That method queues each file in FFiles and sends it once no earlier file awaits the
 * same answer. Answers are counted by CountAnswer, matched to their file by AddImportMessage and
 * written to the log by TellAnswer. FProgress decides when the import is over, and
 * FinishFileImport then asks for the archive reload and frees the buttons.
 */
#include "admin/UpdateArchive.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/nlSymbolGroups.h"
#include "platform/Desktop.h"
#include "platform/widgets/PlatformHooks.h"
#include "windows/MainButtonEnter.h"
#include "windows/RequestWait.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

// A QPointer turns null when the window is destroyed by its owner, so ShowUpdateArchive can delete
// through it without a check.
QPointer<TUpdateArchiveFrm> UpdateArchiveFrm;

namespace {

constexpr int cNoticeMs = 1000;
// Indexed by the period check boxes from piM1 to piD1, so the order here must match theirs. piAll
// has no entry and must not be used as an index.
constexpr int cCodes[] = {cPeriodM1, cPeriodM15, cPeriodH1, cPeriodD1};
// The server address typed last, for the session.
QString RememberedServer;

// Converts a TDateTime for the date fields. A value without a valid date gives the current local
// time, so the fields do not start out invalid.
QDateTime ToQDateTime(TDateTime Value) {
    const QDate Date = DateTimeUnit::DateOfDateTime(Value);
    if (!Date.isValid())
        return QDateTime::currentDateTime();
    // The time is capped at the last millisecond of the day: a rounded-up 86400000 becomes
    // 86399999, which is 23:59:59.999. QTime would be invalid with the full 86400000.
    return QDateTime(Date, QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(
                               DateTimeUnit::MSecsOfDay(Value), DateTimeUnit::cMSecsPerDay - 1))));
}

// For Arabic the log lines are put together in reverse order, with the message first and the
// symbol last. The methods that build such lines ask here.
bool IsArabic() {
    return CurrLang == QLatin1String("ar");
}

} // namespace

// Builds the controls, gives them their start values, and then connects most of the signals, so
// that setting the start values does not run handlers on a half-built window. What a handler would
// have done is called directly instead.
TUpdateArchiveFrm::TUpdateArchiveFrm(QWidget* AOwner, IMainForm& Main, TReloadFlag ReloadFlag)
    : TServerMessageDependingWindow(AOwner), FMain(Main), FReloadFlag(std::move(ReloadFlag)) {
    setObjectName(QStringLiteral("UpdateArchiveFrm"));
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(12, 12, 12, 12);
    auto* Top = new QGridLayout;
    Top->setHorizontalSpacing(10);
    LoadTypeLbl = new QLabel(this);
    LoadTypeCmb = new QComboBox(this);
    LoadTypeCmb->setObjectName(QStringLiteral("LoadTypeCmb"));
    DirectoryPathLbl = new QLabel(this);
    DirectoryEdt = new QLineEdit(this);
    DirectoryEdt->setObjectName(QStringLiteral("DirectoryEdt"));
    DirectoryBtn = new QPushButton(QStringLiteral("..."), this);
    DirectoryBtn->setObjectName(QStringLiteral("DirectoryBtn"));
    DirectoryBtn->setFixedWidth(32);
    ServerLbl = new QLabel(this);
    ServerEdt = new QLineEdit(this);
    ServerEdt->setObjectName(QStringLiteral("ServerEdt"));
    ServerEdt->setPlaceholderText(QStringLiteral("0.0.0.0:0000"));
    StartDateLbl = new QLabel(this);
    StartDateDtp = new TDateTimeInput(this);
    StartDateDtp->setObjectName(QStringLiteral("StartDateDtp"));
    EndDateLbl = new QLabel(this);
    EndDateDtp = new TDateTimeInput(this);
    EndDateDtp->setObjectName(QStringLiteral("EndDateDtp"));
    for (QDateTimeEdit* E : {StartDateDtp, EndDateDtp}) {
        E->setDisplayFormat(QStringLiteral("yyyy.MM.dd HH:mm"));
        E->setCalendarPopup(true);
    }
    TimeDifferenceChb = new QCheckBox(this);
    TimeDifferenceChb->setObjectName(QStringLiteral("TimeDifferenceChb"));
    TimeDifferenceSEdt = new QSpinBox(this);
    TimeDifferenceSEdt->setObjectName(QStringLiteral("TimeDifferenceSEdt"));
    TimeDifferenceSEdt->setRange(-12, 12);
    TimeDifferenceSEdt->setEnabled(false);
    UpdateD1ByH1Chb = new QCheckBox(this);
    UpdateD1ByH1Chb->setObjectName(QStringLiteral("UpdateD1ByH1Chb"));
    UpdateD1ByH1Chb->setEnabled(false);
    auto* Folder = new QHBoxLayout;
    Folder->addWidget(DirectoryEdt, 1);
    Folder->addWidget(DirectoryBtn);
    Top->addWidget(LoadTypeLbl, 0, 0);
    Top->addWidget(LoadTypeCmb, 0, 1);
    Top->addWidget(DirectoryPathLbl, 1, 0);
    Top->addLayout(Folder, 1, 1);
    Top->addWidget(ServerLbl, 2, 0);
    Top->addWidget(ServerEdt, 2, 1);
    Top->addWidget(StartDateLbl, 3, 0);
    Top->addWidget(StartDateDtp, 3, 1);
    Top->addWidget(EndDateLbl, 4, 0);
    Top->addWidget(EndDateDtp, 4, 1);
    auto* Shift = new QHBoxLayout;
    Shift->addWidget(TimeDifferenceChb);
    Shift->addWidget(TimeDifferenceSEdt);
    Shift->addStretch(1);
    Top->addLayout(Shift, 5, 0, 1, 2);
    Top->addWidget(UpdateD1ByH1Chb, 6, 0, 1, 2);
    PeriodsLbl = new QLabel(this);
    Top->addWidget(PeriodsLbl, 7, 0, 1, 2);
    auto* Periods = new QGridLayout;
    // The last name is empty because the box for all periods has a translated text, which
    // SetCaptions sets.
    const QString PeriodNames[piCount] = {QStringLiteral("M1"), QStringLiteral("M15"), QStringLiteral("H1"),
                                          QStringLiteral("D1"), QString()};
    for (int I = 0; I < piCount; ++I) {
        PeriodsOcg[I] = new QCheckBox(PeriodNames[I], this);
        PeriodsOcg[I]->setObjectName(QStringLiteral("Period%1Chb").arg(I));
        // Three boxes to a row: index 2 lands in row 0, column 2, and index 3 in row 1, column 0.
        Periods->addWidget(PeriodsOcg[I], I / 3, I % 3);
        // The clicked signal comes from the user and not from setChecked, so the handlers can tick
        // other boxes without calling themselves again.
        connect(PeriodsOcg[I], &QCheckBox::clicked, this, [this, I] { PeriodsOcgCheckBoxClick(I); });
    }
    Top->addLayout(Periods, 8, 0, 1, 2);
    auto* Left = new QVBoxLayout;
    Left->addLayout(Top);
    Left->addStretch(1);

    auto* Right = new QVBoxLayout;
    SymbolsLbl = new QLabel(this);
    SymbolsCtv = new QTreeWidget(this);
    SymbolsCtv->setObjectName(QStringLiteral("SymbolsCtv"));
    SymbolsCtv->setHeaderHidden(true);
    SymbolsCtv->setMinimumSize(220, 240);
    AllCheckBtn = new QPushButton(QStringLiteral("\u2611"), this);
    AllCheckBtn->setObjectName(QStringLiteral("AllCheckBtn"));
    AllUnCheckBtn = new QPushButton(QStringLiteral("\u2610"), this);
    AllUnCheckBtn->setObjectName(QStringLiteral("AllUnCheckBtn"));
    AllCheckBtn->setFixedWidth(32);
    AllUnCheckBtn->setFixedWidth(32);
    auto* SymbolsHead = new QHBoxLayout;
    SymbolsHead->addWidget(SymbolsLbl, 1);
    SymbolsHead->addWidget(AllCheckBtn);
    SymbolsHead->addWidget(AllUnCheckBtn);
    Right->addLayout(SymbolsHead);
    Right->addWidget(SymbolsCtv, 1);
    auto* Upper = new QHBoxLayout;
    Upper->addLayout(Left, 1);
    Upper->addLayout(Right, 1);
    Column->addLayout(Upper, 1);

    Loglbl = new QLabel(this);
    LogMessageMmo = new QPlainTextEdit(this);
    LogMessageMmo->setObjectName(QStringLiteral("LogMessageMmo"));
    LogMessageMmo->setReadOnly(true);
    LogMessageMmo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogMessageMmo->setMinimumHeight(120);
    UpdateProgressPbr = new QProgressBar(this);
    UpdateProgressPbr->setObjectName(QStringLiteral("UpdateProgressPbr"));
    UpdateProgressPbr->setTextVisible(false);
    Column->addWidget(Loglbl);
    Column->addWidget(LogMessageMmo, 1);
    Column->addWidget(UpdateProgressPbr);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    UpdateBtn = new QPushButton(this);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    ClearBtn = new QPushButton(this);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    StopBtn = new QPushButton(this);
    StopBtn->setObjectName(QStringLiteral("StopBtn"));
    StopBtn->setEnabled(false);
    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton* B : {UpdateBtn, ClearBtn, StopBtn, CloseBtn}) {
        B->setMinimumWidth(85);
        Buttons->addWidget(B);
    }
    Column->addLayout(Buttons);

    // Must come before the load type is chosen below, because it fills that combo box and an empty
    // one has no index 1.
    SetCaptions();
    // TDateTime counts in days, so the range starts out as the last 24 hours of server time.
    StartDateDtp->setDateTime(ToQDateTime(FMain.ServerTime - 1));
    EndDateDtp->setDateTime(ToQDateTime(FMain.ServerTime));
    // Index 1 is the import from a server, the second item SetCaptions adds.
    LoadTypeCmb->setCurrentIndex(1);
    ServerEdt->setText(RememberedServer);
    FillSymbols();
    // The combo box is not connected yet, so the fields for the chosen load type are shown by this
    // direct call.
    LoadTypeCmbChange();

    // ShowRangeButtons asks FRange whether the range is refused, so the Update and Clear buttons
    // follow the two date fields.
    FRange.Watch({StartDateDtp, EndDateDtp}, [this] { ShowRangeButtons(); });
    connect(LoadTypeCmb, &QComboBox::currentIndexChanged, this, [this] { LoadTypeCmbChange(); });
    connect(DirectoryBtn, &QPushButton::clicked, this, [this] {
        const QString Folder =
            Desktop::FolderName(this, DirectoryPathLbl->text(), DirectoryEdt->text().trimmed());
        // An empty result means no folder was chosen, and the text typed before stays.
        if (!Folder.isEmpty())
            DirectoryEdt->setText(QDir::toNativeSeparators(Folder));
    });
    connect(TimeDifferenceChb, &QCheckBox::clicked, this, [this] { TimeDifferenceChbClick(); });
    connect(TimeDifferenceSEdt, &QSpinBox::valueChanged, this, [this] { TimeDifferenceSEdtChange(); });
    connect(UpdateD1ByH1Chb, &QCheckBox::clicked, this, [this] { UpdateD1ByH1ChbClick(); });
    // This signal also fires for check marks set by code, so the methods that set many of them
    // raise FFilling first.
    connect(SymbolsCtv, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* Item) { SymbolsCtvNodeCheckedChange(Item); });
    connect(AllCheckBtn, &QPushButton::clicked, this, [this] { AllCheckBtnClick(); });
    connect(AllUnCheckBtn, &QPushButton::clicked, this, [this] { AllUnCheckBtnClick(); });
    connect(UpdateBtn, &QPushButton::clicked, this, [this] { UpdateBtnClick(); });
    // Enter in a field starts the import, never the folder chooser beside the folder's field.
    PressMainButtonOnEnter(this, UpdateBtn);
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(StopBtn, &QPushButton::clicked, this, [this] { StopBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
    FAnswerTimer = new TTimer(this);
    // The timer stays off until answers are awaited. FileImportSenderFinished and CountAnswer
    // switch it on, AnswersTimedOut and FinishFileImport switch it off.
    FAnswerTimer->SetEnabled(false);
    FAnswerTimer->SetInterval(cAnswerTimeoutMs);
    FAnswerTimer->OnTimer = [this] { AnswersTimedOut(); };
    resize(720, 620);
}

TUpdateArchiveFrm::~TUpdateArchiveFrm() {
    // The worker posts to this window: it ends before the window does.
    FThread.reset();
}

void TUpdateArchiveFrm::SetCaptions() {
    setWindowTitle(cUAFUpdateArchive);
    LoadTypeLbl->setText(cUAFLoadType + QLatin1Char(':'));
    LoadTypeCmb->clear();
    // The order matters: index 0 is read as import from files by LoadTypeCmbChange and
    // UpdateBtnClick, and index 1 as import from a server by StopBtnClick.
    LoadTypeCmb->addItems({cUAFImportFromFile, cUAFImportFromServer});
    DirectoryPathLbl->setText(cUAFDirectoryPath + QLatin1Char(':'));
    ServerLbl->setText(cPFServer + QLatin1Char(':'));
    StartDateLbl->setText(cHGStartDate + QLatin1Char(':'));
    EndDateLbl->setText(cUAFFinishDate + QLatin1Char(':'));
    PeriodsLbl->setText(cMFPeriods + QLatin1Char(':'));
    PeriodsOcg[piAll]->setText(cAllGroup);
    SymbolsLbl->setText(cQSSymbols + QLatin1Char(':'));
    Loglbl->setText(cUAFLog + QLatin1Char(':'));
    TimeDifferenceChb->setText(cUAFAddToSourceTime + QLatin1Char(' ') + cUAFInHours + QLatin1Char(':'));
    UpdateD1ByH1Chb->setText(cUAFUpdateD1byH1);
    UpdateBtn->setText(cUAFUpdate);
    ClearBtn->setText(cUAFClear);
    StopBtn->setText(cUAFStop);
    CloseBtn->setText(cWCTTradePositionsFormClose);
}

// Builds a tree of two levels, groups on top and their symbols below. GetCheckedSymbols and
// SymbolsCtvNodeCheckedChange tell the two apart by whether a row has a parent. A symbol whose
// group ID is not in the group list does not appear, and without symbol data the groups stay
// empty.
void TUpdateArchiveFrm::FillSymbols() {
    // Keeps SymbolsCtvNodeCheckedChange from acting on the check states set while the tree is
    // filled.
    FFilling = true;
    SymbolsCtv->clear();
    const auto Groups = nlSymbolGroups::SymbolGroups();
    const Structure::TSymbols* Symbols = FMain.Data ? FMain.Data->Symbols() : nullptr;
    if (Groups) {
        // The group list is locked for as long as the loop holds references into it. Any early
        // return added inside the loop would have to unlock it.
        Groups->Lock();
        for (const auto& G : Groups->Items()) {
            auto* Node = new QTreeWidgetItem(SymbolsCtv, {G->Name});
            Node->setCheckState(0, Qt::Unchecked);
            if (Symbols)
                for (int I = 0; I < Symbols->Count(); ++I)
                    if (const Structure::TSymbol* S = (*Symbols)[I]; S && S->SymbolGroupID == G->ID) {
                        auto* Child = new QTreeWidgetItem(Node, {S->SymbolName()});
                        Child->setCheckState(0, Qt::Unchecked);
                    }
        }
        Groups->UnLock();
    }
    SymbolsCtv->expandAll();
    FFilling = false;
}

// Only shows and hides fields. A folder or address already typed is kept when the user switches to
// the other type and back.
void TUpdateArchiveFrm::LoadTypeCmbChange() {
    const bool FromFile = LoadTypeCmb->currentIndex() == 0;
    for (QWidget* W : std::initializer_list<QWidget*>{DirectoryPathLbl, DirectoryEdt, DirectoryBtn})
        W->setVisible(FromFile);
    ServerLbl->setVisible(!FromFile);
    ServerEdt->setVisible(!FromFile);
}

void TUpdateArchiveFrm::TimeDifferenceChbClick() {
    const bool On = TimeDifferenceChb->isChecked();
    TimeDifferenceSEdt->setEnabled(On);
    // Building D1 from H1 is offered only with a real shift: a ticked box with 0 hours leaves it
    // disabled.
    UpdateD1ByH1Chb->setEnabled(On && TimeDifferenceSEdt->value() != 0);
    UpdatePeriodsState();
    UpdateAllPeriodsItem();
}

// Crossing zero matters here: going from 0 to 1 hour locks the D1 box and offers D1 from H1, and
// going back to 0 reverses both.
void TUpdateArchiveFrm::TimeDifferenceSEdtChange() {
    UpdateD1ByH1Chb->setEnabled(TimeDifferenceChb->isChecked() && TimeDifferenceSEdt->value() != 0);
    UpdatePeriodsState();
    UpdateAllPeriodsItem();
}

void TUpdateArchiveFrm::UpdateD1ByH1ChbClick() {
    UpdatePeriodsState();
    UpdateAllPeriodsItem();
}

// Brings the period boxes in line with the time shift. With all periods ticked, a shift of 2 hours
// disables and clears D1 while M1, M15 and H1 stay ticked. Setting the shift back to 0 enables D1
// and ticks it again.
void TUpdateArchiveFrm::UpdatePeriodsState() {
    // A shifted day is no longer a server day: D1 comes from H1 or not at all.
    const bool Shifted = TimeDifferenceChb->isChecked() && TimeDifferenceSEdt->value() != 0;
    // Set first, because the later steps and UpdateAllPeriodsItem read the enabled state of this
    // box.
    PeriodsOcg[piD1]->setEnabled(!Shifted);
    if (Shifted)
        PeriodsOcg[piD1]->setChecked(false);
    // The box for all periods can stay ticked while D1 is locked, so once D1 is available again it
    // has to be ticked to match.
    if (PeriodsOcg[piAll]->isChecked() && PeriodsOcg[piD1]->isEnabled())
        PeriodsOcg[piD1]->setChecked(true);
    // H1 is the source of the daily bars, so it is ticked again even when the user has just
    // cleared it.
    if (D1FromH1())
        PeriodsOcg[piH1]->setChecked(true);
}

// Ticks the box for all periods when each available period is ticked, and never clears it;
// PeriodsOcgCheckBoxClick does that. A disabled D1 does not count, so with a shift M1, M15 and H1
// are enough. Call it after UpdatePeriodsState, which may still change the boxes.
void TUpdateArchiveFrm::UpdateAllPeriodsItem() {
    for (int I = piM1; I <= piD1; ++I)
        if (!PeriodsOcg[I]->isChecked() && (I != piD1 || PeriodsOcg[piD1]->isEnabled()))
            return;
    PeriodsOcg[piAll]->setChecked(true);
}

void TUpdateArchiveFrm::PeriodsOcgCheckBoxClick(int Item) {
    if (Item == piAll) {
        // Locked boxes are passed over, so ticking all periods during a time shift does not select
        // D1.
        for (int I = piM1; I <= piD1; ++I)
            if (PeriodsOcg[I]->isEnabled())
                PeriodsOcg[I]->setChecked(PeriodsOcg[piAll]->isChecked());
    } else if (!PeriodsOcg[Item]->isChecked()) {
        // Clearing one period clears the box for all. If UpdatePeriodsState puts that period back,
        // as it does with H1 when D1 is built from it, UpdateAllPeriodsItem may tick the box for
        // all again.
        PeriodsOcg[piAll]->setChecked(false);
    }
    UpdatePeriodsState();
    UpdateAllPeriodsItem();
}

// A group row hands its check mark down to its symbols. The reverse does not happen: clearing one
// symbol leaves its group ticked, so a group's mark does not tell what is selected below it.
void TUpdateArchiveFrm::SymbolsCtvNodeCheckedChange(QTreeWidgetItem* Item) {
    if (FFilling || Item->parent())
        return;
    FFilling = true;
    for (int I = 0; I < Item->childCount(); ++I)
        Item->child(I)->setCheckState(0, Item->checkState(0));
    FFilling = false;
}

// The iterator visits group rows as well as symbols. With FFilling set, a changed group does not
// write its children a second time.
void TUpdateArchiveFrm::AllCheckBtnClick() {
    FFilling = true;
    for (QTreeWidgetItemIterator It(SymbolsCtv); *It; ++It)
        (*It)->setCheckState(0, Qt::Checked);
    FFilling = false;
}

void TUpdateArchiveFrm::AllUnCheckBtnClick() {
    FFilling = true;
    for (QTreeWidgetItemIterator It(SymbolsCtv); *It; ++It)
        (*It)->setCheckState(0, Qt::Unchecked);
    FFilling = false;
}

// Collects symbol rows only. A ticked group without symbols adds nothing, so a selection of such
// groups counts as empty.
QStringList TUpdateArchiveFrm::GetCheckedSymbols() const {
    QStringList Result;
    for (QTreeWidgetItemIterator It(SymbolsCtv); *It; ++It)
        if ((*It)->parent() && (*It)->checkState(0) == Qt::Checked)
            Result << (*It)->text(0);
    return Result;
}

// Gives period codes, not minutes, in the order M1 to D1. The box for all periods is left out
// because its effect is already in the single boxes.
QList<int> TUpdateArchiveFrm::GetCheckedPeriods() const {
    QList<int> Result;
    for (int I = piM1; I <= piD1; ++I)
        if (PeriodsOcg[I]->isChecked())
            Result << cCodes[I];
    return Result;
}

// The box keeps its tick while disabled, so both states are needed: ticked with a shift of 2 hours
// this is true, and after the shift goes back to 0 it is false although the tick remains.
bool TUpdateArchiveFrm::D1FromH1() const {
    return UpdateD1ByH1Chb->isEnabled() && UpdateD1ByH1Chb->isChecked();
}

void TUpdateArchiveFrm::Notice(const QString& Text) {
    FMain.ShowNotice(Text, cNoticeMs, true);
}

// Checks the range first, then the folder for an import from files, then the selection. The log of
// the previous run is cleared only once these checks have passed.
void TUpdateArchiveFrm::UpdateBtnClick() {
    if (!FRange.Commit())
        return;
    // Remembered before the other checks, so the address survives for the next window even when
    // this import is not started.
    RememberedServer = ServerEdt->text();
    const bool FromFile = LoadTypeCmb->currentIndex() == 0;
    if (FromFile && (DirectoryEdt->text().trimmed().isEmpty() || !QDir(DirectoryEdt->text().trimmed()).exists())) {
        Notice(cUAFInvalidDirectoryPath);
        return;
    }
    if (GetCheckedSymbols().isEmpty() || GetCheckedPeriods().isEmpty()) {
        Notice(cUAFSymbolOrPeriodNotSelected);
        return;
    }
    LogMessageMmo->clear();
    if (FromFile)
        StartFileImport();
    else
        ImportFromServer();
}

void TUpdateArchiveFrm::ImportFromServer() {
    // The text must be a host and a port with exactly one colon between them. No colon gives one
    // part and a second colon gives three, and both are turned down.
    const QStringList Address = ServerEdt->text().split(QLatin1Char(':'));
    if (Address.size() != 2) {
        Notice(cCUTIncorrectSocetInfo);
        return;
    }
    const int TimeDifference = TimeDifferenceChb->isChecked() ? TimeDifferenceSEdt->value() : 0;
    const QStringList Symbols = GetCheckedSymbols();
    const QList<int> Periods = GetCheckedPeriods();
    // One step for each symbol and period, plus one per symbol for D1 built from H1: 3 symbols and
    // 2 periods give 6, or 9 with D1. The minimum is 1 because a Qt progress bar with a range of 0
    // to 0 shows a busy animation instead.
    UpdateProgressPbr->setMaximum(int(std::max<qsizetype>(1, Symbols.size() * Periods.size() + (D1FromH1() ? Symbols.size() : 0))));
    UpdateProgressPbr->setValue(0);
    // A refused import brings no archive state from the server: the buttons come back here.
    const TRequestAnswerHandler Inner = FMain.AnswerHandler();
    // The answer may arrive after the window is gone, so the window is held by a QPointer. The
    // general handler runs first and in either case; the log and the buttons are touched only
    // while the window exists.
    const TRequestAnswerHandler Answer = [Inner, Self = QPointer<TUpdateArchiveFrm>(this)](
                                             TBaseMessage* Request, TBaseMessage* Reply, TRequestResult Result) {
        if (Inner)
            Inner(Request, Reply, Result);
        if (Result == rrSuccess || !Self)
            return;
        Self->LogMessageMmo->appendPlainText(cUAFFailToImportArchive + QStringLiteral(". ") + ResultCodeText(Result));
        Self->SetEnabledButton(true);
    };
    if (TServerRequests* Server = FMain.Server())
        Server->Manager_UpdateArchiveFromServer(Address[0], Address[1], DateTimeUnit::ToDateTime(StartDateDtp->dateTime()),
                                                DateTimeUnit::ToDateTime(EndDateDtp->dateTime()), TimeDifference,
                                                D1FromH1(), Symbols, Periods, Answer, mptHigh, 3);
    SetEnabledButton(false);
    StopBtn->setEnabled(true);
    // The flag is cleared here and raised only by StartFileImport, since the reload in
    // FinishFileImport belongs to an import from files.
    if (FReloadFlag.Set)
        FReloadFlag.Set(false);
}

// One value shared by all windows of the process, returned by reference so that callers can change
// it. StartFileImport copies it into the job, so a change takes effect with the next import.
bool& TUpdateArchiveFrm::ReadAnyKind() {
    static bool AnyKind = false;
    return AnyKind;
}

// Copies the user's choices into a job, resets what the previous import left, and starts the
// worker last. The order matters because the worker's events use FFiles and FProgress, which must
// be ready by then.
void TUpdateArchiveFrm::StartFileImport() {
    // Ends the previous worker before anything it may still report to is reset.
    FThread.reset();
    TArchiveImportJob Job;
    Job.ReadAnyKind = ReadAnyKind();
    Job.Folder = DirectoryEdt->text().trimmed();
    Job.Symbols = GetCheckedSymbols();
    Job.PeriodCodes = GetCheckedPeriods();
    Job.D1FromH1 = D1FromH1();
    Job.TimeDifference = TimeDifferenceChb->isChecked() ? TimeDifferenceSEdt->value() : 0;
    Job.StartDate = DateTimeUnit::ToDateTime(StartDateDtp->dateTime());
    Job.FinishDate = DateTimeUnit::ToDateTime(EndDateDtp->dateTime());
    if (FMain.Data && FMain.Data->Symbols()) {
        const Structure::TSymbols& Symbols = *FMain.Data->Symbols();
        for (int I = 0; I < Symbols.Count(); ++I)
            if (const Structure::TSymbol* S = Symbols[I])
                Job.SymbolDigits.insert(S->SymbolName(), S->Digits());
    }
    Job.IsTradeTime = [](const QString& Symbol, int Minutes, TDateTime BarTime) {
        return Unit_QueryTypes::IsArchiveQuoteTradeTime(Symbol, Minutes, Minutes != 1440, BarTime);
    };
    // The events hold a plain pointer to this window, so the worker must not outlive it; the
    // destructor sees to that.
    TArchiveImportEvents Events;
    Events.ProgressMaximum = [this](int Maximum) {
        UpdateProgressPbr->setMaximum(Maximum);
        UpdateProgressPbr->setValue(0);
    };
    Events.ProgressGrow = [this](int Growth) { UpdateProgressPbr->setMaximum(UpdateProgressPbr->maximum() + Growth); };
    Events.Log = [this](const QString& Line) { LogMessageMmo->appendPlainText(Line); };
    Events.LogMessage = [this](const QString& Symbol, int Code, const QString& Text) { AddLogMessage(Symbol, Code, Text); };
    // The answer to the question comes later, when the window or the worker may already be gone.
    // Both are checked before the reply is passed on.
    Events.AskMissingFiles = [this](const QStringList&) {
        FMain.AskQuestion(cQDFileNotFound + QLatin1Char(' ') + cQDContinue, [Self = QPointer<TUpdateArchiveFrm>(this)](bool Yes) {
            if (Self && Self->FThread)
                Self->FThread->Answer(Yes);
        });
    };
    // A folder a file was read from is the one the dialogs open in next.
    Events.Send = [this, Folder = Job.Folder](const TArchiveFileRequest& Request) {
        Desktop::FolderUsed(Folder);
        SendFile(Request);
    };
    Events.Checked = [this](const QString& FileName, int Bars, bool Changed) {
        FileChecked(FileName, Bars, Changed);
    };
    Events.Finished = [this](bool Cancelled) { FileImportSenderFinished(Cancelled); };
    // FFiles is emptied only here. The entries of a finished import stay, so a late message can
    // still be matched to its file name.
    FSymbolsWasReload.clear();
    FFiles.clear();
    // Must run before the worker starts, because SendFile drops files while the progress is not
    // running.
    FProgress.Start();
    FAnswerEndsImport = false;
    SetEnabledButton(false);
    StopBtn->setEnabled(true);
    if (FReloadFlag.Set)
        FReloadFlag.Set(true);
    FThread = std::make_unique<TLoadArchiveFromFileThread>(this, std::move(Job), std::move(Events));
}

// Takes a file the worker has read, notes which answers it will bring and sends it at once or
// leaves it for SendHeld. Files arriving after the import has ended are dropped.
void TUpdateArchiveFrm::SendFile(const TArchiveFileRequest& Request) {
    if (!FMain.Server() || !FProgress.Running())
        return;
    TFileEntry Entry;
    Entry.Request = Request;
    // An answer is known by its length in minutes. An H1 file that also yields D1 awaits 60 and
    // 1440; a D1 file awaits 1440 once.
    Entry.Awaited << Request.Minutes;
    if (Request.Answers > 1 && Request.Minutes != 1440)
        Entry.Awaited << 1440;
    // Counted for a held file too, so that its answers are expected before it has gone out.
    FProgress.Sent(Request.Answers, 1);
    // The entry has to be in FFiles before MustWait is asked, because that method finds its place
    // in the queue by its address.
    FFiles.push_back(std::move(Entry));
    if (!MustWait(FFiles.back()))
        SendNow(FFiles.back());
}

// An answer names only its symbol and minutes, so two open requests with the same pair could not
// be told apart. A file therefore waits while an earlier one still awaits an answer it shares.
// Earlier files that are themselves held count too, so three H1 files of one symbol go out one
// after another in their order.
bool TUpdateArchiveFrm::MustWait(const TFileEntry& Entry) const {
    for (const TFileEntry& Earlier : FFiles) {
        // Reaching the entry itself means that nothing before it is in the way. Later files do not
        // matter.
        if (&Earlier == &Entry)
            return false;
        if (Earlier.Awaited.isEmpty() ||
            Earlier.Request.Symbol.compare(Entry.Request.Symbol, Qt::CaseInsensitive) != 0)
            continue;
        for (int Minutes : Entry.Awaited)
            if (Earlier.Awaited.contains(Minutes))
                return true;
    }
    return false;
}

// Sends what has become free. A file sent in this pass still awaits its answers, so a later file
// with the same pair stays held.
void TUpdateArchiveFrm::SendHeld() {
    for (TFileEntry& Entry : FFiles)
        if (!Entry.Sent && FProgress.Running() && !MustWait(Entry))
            SendNow(Entry);
}

void TUpdateArchiveFrm::SendNow(TFileEntry& Entry) {
    TServerRequests* Server = FMain.Server();
    if (!Server)
        return;
    // AnswerOwner matches answers only to entries marked as sent.
    Entry.Sent = true;
    const TArchiveFileRequest& Request = Entry.Request;
    // Noted on sending, before the server has answered, so FinishFileImport reloads this symbol
    // even if the import is stopped, times out or is refused.
    FSymbolsWasReload.insert(Request.Symbol);
    const TRequestAnswerHandler Inner = FMain.AnswerHandler();
    const QPointer<TUpdateArchiveFrm> Self(this);
    // The handler keeps the file name, not the entry, and looks the entry up again when a refusal
    // arrives. A successful reply is left alone here, because the result of the import comes as a
    // separate message through AddImportMessage.
    Server->Manager_UpdateArchiveFromFile(
        Request.Symbol, Request.Minutes, Request.D1FromH1, Request.StartDate, Request.FinishDate,
        Request.Bars,
        [Inner, Self, FileName = Request.FileName](TBaseMessage* RequestMess, TBaseMessage* Answer,
                                                   TRequestResult Result) {
            if (Inner)
                Inner(RequestMess, Answer, Result);
            if (Result != rrSuccess && Self)
                Self->FileRefused(FileName, ResultCodeText(Result));
        },
        mptHigh, 3);
    Entry.Request.Bars = {}; // the answers need the file's name, not its bars
}

// The file name is the key that connects an entry with the worker and the answer handlers. The
// comparison is exact, and an unknown name gives null.
TUpdateArchiveFrm::TFileEntry* TUpdateArchiveFrm::FileOf(const QString& FileName) {
    for (TFileEntry& Entry : FFiles)
        if (Entry.Request.FileName == FileName)
            return &Entry;
    return nullptr;
}

// Finds the sent file that still awaits this answer, or null. MustWait keeps a second file with
// the same symbol and minutes from being open at the same time, so the first match is the right
// one. Symbol case is ignored, as it is there.
TUpdateArchiveFrm::TFileEntry* TUpdateArchiveFrm::AnswerOwner(const QString& Symbol, int Minutes) {
    for (TFileEntry& Entry : FFiles)
        if (Entry.Sent && Entry.Awaited.contains(Minutes) &&
            Entry.Request.Symbol.compare(Symbol, Qt::CaseInsensitive) == 0)
            return &Entry;
    return nullptr;
}

// Gives " [name]" only if another file of this import has the same symbol and period. A single H1
// file of a symbol needs no mark; with two of them, both lines carry their file names. An unknown
// or empty name gives no mark.
QString TUpdateArchiveFrm::FileMark(const QString& FileName) const {
    const TFileEntry* Own = nullptr;
    for (const TFileEntry& Entry : FFiles)
        if (Entry.Request.FileName == FileName)
            Own = &Entry;
    if (!Own)
        return QString();
    for (const TFileEntry& Entry : FFiles)
        if (&Entry != Own && Entry.Request.Minutes == Own->Request.Minutes &&
            Entry.Request.Symbol.compare(Own->Request.Symbol, Qt::CaseInsensitive) == 0)
            return QStringLiteral(" [%1]").arg(FileName);
    return QString();
}

// Handles a request the server turned down. It is ignored once the import is over. Otherwise the
// worker is told, the reason goes to the log, and the missing answers are counted so that the
// import can still end.
void TUpdateArchiveFrm::FileRefused(const QString& FileName, const QString& Reason) {
    TFileEntry* Entry = FileOf(FileName);
    if (!FProgress.Running() || !Entry)
        return;
    if (!Entry->Answered)
        FileAnswered(*Entry);
    const QString Fail = cUAFFailToImportArchive;
    AddLine(Entry->Request.Symbol, MinutesToTimeframeName(Entry->Request.Minutes),
            (IsArabic() ? Reason + QStringLiteral(". ") + Fail : Fail + QStringLiteral(". ") + Reason) +
                FileMark(FileName));
    // No import answer comes for a refused request: its answers count as come.
    bool Ends = false;
    // Answer() stands on the left so that it is called for each awaited answer; the other way
    // round, a true Ends would skip it. A file awaiting 60 and 1440 is counted twice.
    for (qsizetype I = 0; I < Entry->Awaited.size(); ++I)
        Ends = FProgress.Answer() || Ends;
    Entry->Awaited.clear();
    if (Ends) {
        FinishFileImport();
        return;
    }
    // The refused file no longer blocks its symbol and minutes, so a file waiting behind it can
    // go.
    SendHeld();
}

void TUpdateArchiveFrm::AnswersTimedOut() {
    // The timer would fire again after the next interval, but the import is given up on the first
    // timeout.
    FAnswerTimer->SetEnabled(false);
    if (!FProgress.Running())
        return;
    LogMessageMmo->appendPlainText(cUAFFailToImportArchive + QStringLiteral(". ") + cNoAnswerFromServer);
    // Each file says what became of it: sent without its answer, or never sent.
    for (const TFileEntry& Entry : FFiles)
        if (!Entry.Sent || !Entry.Awaited.isEmpty())
            LogMessageMmo->appendPlainText(
                Entry.Request.Symbol + QLatin1Char(' ') + MinutesToTimeframeName(Entry.Request.Minutes) +
                QStringLiteral(": ") + (Entry.Sent ? cUAFNoAnswerForFile : cUAFFileNotSent) +
                QStringLiteral(" [") + Entry.Request.FileName + QLatin1Char(']'));
    // Replaced by a progress that was never started, so files and refusals arriving later are
    // ignored. This comes before the worker is let go and the import is finished.
    FProgress = TArchiveImportProgress();
    if (FThread)
        FThread->Abandon();
    FinishFileImport();
}

// Called when the worker has no more files. A cancelled import ends without a reload: the flag is
// cleared and FinishFileImport is not called. Otherwise the import ends here if no answer is
// outstanding, and if some are, the last of them ends it.
void TUpdateArchiveFrm::FileImportSenderFinished(bool Cancelled) {
    if (Cancelled) {
        FProgress = TArchiveImportProgress();
        if (FReloadFlag.Set)
            FReloadFlag.Set(false);
        SetEnabledButton(true);
        StopBtn->setEnabled(false);
        return;
    }
    if (FProgress.SenderFinished()) {
        FinishFileImport();
        return;
    }
    // Every file went out: from now on the server's silence is bounded.
    if (FProgress.Running())
        FAnswerTimer->SetEnabled(true);
}

// The common end of an import from files, reached after the last answer, a refusal, a timeout or
// on closing. It may be called more than once: the flag is lowered before the reload is requested,
// so a second call asks for none. One request covers all symbols sent, and none is made if no file
// went out.
void TUpdateArchiveFrm::FinishFileImport() {
    if (FReloadFlag.Get && FReloadFlag.Get()) {
        FReloadFlag.Set(false);
        if (!FSymbolsWasReload.empty())
            if (TServerRequests* Server = FMain.Server())
                Server->Manager_ReloadArchiveBySymbols(QStringList(FSymbolsWasReload.begin(), FSymbolsWasReload.end()),
                                                       FMain.AnswerHandler(), mptHigh, 3);
    }
    FAnswerTimer->SetEnabled(false);
    SetEnabledButton(true);
    StopBtn->setEnabled(false);
}

void TUpdateArchiveFrm::ClearBtnClick() {
    if (!FRange.Commit())
        return;
    LogMessageMmo->clear();
    StopBtn->setEnabled(false);
    const QStringList Symbols = GetCheckedSymbols();
    QList<int> Periods = GetCheckedPeriods();
    // With D1 built from H1 the D1 box is locked and cannot be ticked, so the period is added by
    // hand to have the daily bars cleared too. For 2 symbols with M1 and H1 this makes 3 periods
    // and 6 progress steps.
    if (D1FromH1() && !Periods.contains(cPeriodD1))
        Periods << cPeriodD1;
    UpdateProgressPbr->setMaximum(int(std::max<qsizetype>(1, Symbols.size() * Periods.size())));
    UpdateProgressPbr->setValue(0);
    if (Symbols.isEmpty() || Periods.isEmpty()) {
        Notice(cUAFSymbolOrPeriodNotSelected);
        return;
    }
    if (TServerRequests* Server = FMain.Server())
        Server->Manager_ClearArchive(DateTimeUnit::ToDateTime(StartDateDtp->dateTime()),
                                     DateTimeUnit::ToDateTime(EndDateDtp->dateTime()), Symbols, Periods,
                                     FMain.AnswerHandler(), mptHigh, 3);
}

void TUpdateArchiveFrm::StopBtnClick() {
    // Disabled at once, so a stop is requested only once per run.
    StopBtn->setEnabled(false);
    if (LoadTypeCmb->currentIndex() == 1) {
        if (TServerRequests* Server = FMain.Server())
            Server->Manager_StopUpdateOrClearArchive(FMain.AnswerHandler(), mptHigh, 3);
    } else if (FThread) {
        // The files sent so far are still answered; the import ends with their answers.
        FThread->SetNeedTerminate();
    }
}

// True also fills the progress bar and switches Stop off. False leaves Stop as it is, which is why
// the two import methods enable it themselves afterwards.
void TUpdateArchiveFrm::SetEnabledButton(bool Enabled) {
    FArchiveFree = Enabled;
    ShowRangeButtons();
    if (Enabled) {
        UpdateProgressPbr->setValue(UpdateProgressPbr->maximum());
        StopBtn->setEnabled(false);
    }
}

// Update and Clear need both conditions: no import in progress and a range that is not refused.
// Keeping them here means that editing a date during an import cannot enable the buttons.
void TUpdateArchiveFrm::ShowRangeButtons() {
    const bool Live = FArchiveFree && !FRange.Refused();
    UpdateBtn->setEnabled(Live);
    ClearBtn->setEnabled(Live);
}

void TUpdateArchiveFrm::ProgressStep(int Steps) {
    // QProgressBar ignores a value beyond its maximum, so without the cap a step of 3 from 9 of 10
    // would leave the bar at 9 instead of filling it.
    UpdateProgressPbr->setValue(std::min(UpdateProgressPbr->maximum(), UpdateProgressPbr->value() + Steps));
}

// Besides writing the line it moves the progress bar one step, so use it for results only. Other
// texts go straight to the log.
void TUpdateArchiveFrm::AddLine(const QString& SymbolName, const QString& Timeframe, const QString& Text) {
    LogMessageMmo->appendPlainText(IsArabic() ? Text + QStringLiteral(" :") + Timeframe + QLatin1Char(' ') + SymbolName
                                              : SymbolName + QLatin1Char(' ') + Timeframe + QStringLiteral(": ") + Text);
    ProgressStep(1);
}

// Takes a period code, whereas AddImportMessage and TellAnswer work with minutes. An empty message
// is shown as success.
void TUpdateArchiveFrm::AddLogMessage(const QString& SymbolName, int PeriodCode, const QString& ErrorMessage) {
    AddLine(SymbolName, TimeframeName(TPeriodCode(PeriodCode)), ErrorMessage.isEmpty() ? QString(cQDOk) : ErrorMessage);
}

// Must run before AddImportMessage for the same answer: TellAnswer reads FAnswerEndsImport to
// finish the import after the line has been written.
void TUpdateArchiveFrm::CountAnswer() {
    if (FProgress.Running()) {
        // Switching off and on restarts the full interval, so the timeout measures the silence
        // since the last answer and not the length of the import.
        FAnswerTimer->SetEnabled(false);
        FAnswerTimer->SetEnabled(true);
    }
    FAnswerEndsImport = FProgress.Answer();
}

// Callers check Answered first, so the worker hears once per file, on its first answer or its
// refusal, even if the file brings two answers.
void TUpdateArchiveFrm::FileAnswered(TFileEntry& Entry) {
    Entry.Answered = true;
    if (FThread)
        FThread->Answered(Entry.Request.FileName);
}

// Receives the worker's second look at a file and writes the lines TellAnswer had put off for it.
// Those were answers without an error, hence the empty text and zeros passed on.
void TUpdateArchiveFrm::FileChecked(const QString& FileName, int Bars, bool Changed) {
    TFileEntry* Entry = FileOf(FileName);
    if (!Entry)
        return;
    // Set before the lines are replayed, otherwise TellAnswer would put them off again.
    Entry->Known = true;
    Entry->Changed = Changed;
    Entry->Bars = Bars;
    // Counted now but acted on at the end, so the delayed lines reach the log before the import is
    // closed.
    const bool Ends = FProgress.Checked();
    const QList<std::pair<int, int>> Waiting = std::exchange(Entry->Waiting, {});
    const QString Symbol = Entry->Request.Symbol;
    for (const auto& [Minutes, Length] : Waiting)
        TellAnswer(FileName, Symbol, Minutes, Length, QString(), 0, 0, 0);
    if (Ends)
        FinishFileImport();
}

// Matches an answer to its file, ticks it off and has it written. With no file awaiting it, as in
// an import from a server, the line is still written, only without a file name.
void TUpdateArchiveFrm::AddImportMessage(const QString& SymbolName, int Minutes, int QuoteLength,
                                         const QString& ErrorMessage, int ErrorType, int SourceDigits, int OwnDigits) {
    TFileEntry* Entry = AnswerOwner(SymbolName, Minutes);
    QString FileName;
    bool Done = false;
    if (Entry) {
        FileName = Entry->Request.FileName;
        // Frees the symbol and minutes for the next file. It has to happen before SendHeld, which
        // would otherwise still find the pair taken.
        Entry->Awaited.removeOne(Minutes);
        Done = Entry->Awaited.isEmpty();
        if (!Entry->Answered)
            FileAnswered(*Entry);
    }
    TellAnswer(FileName, SymbolName, Minutes, QuoteLength, ErrorMessage, ErrorType, SourceDigits, OwnDigits);
    // Its answers all came: a file held back for them goes out.
    if (Done)
        SendHeld();
}

// Chooses the text for one answer. An error type outside the known code range means success, or a
// failure described by ErrorMessage; 191 is shown with both digit counts; any other code is
// translated by ErrorCodeText.
void TUpdateArchiveFrm::TellAnswer(const QString& FileName, const QString& SymbolName, int Minutes,
                                   int QuoteLength, const QString& ErrorMessage, int ErrorType,
                                   int SourceDigits, int OwnDigits) {
    const bool Ar = IsArabic();
    const QString Fail = cUAFFailToImportArchive;
    const QString Length = QString::number(QuoteLength);
    TFileEntry* Check = FileName.isEmpty() ? nullptr : FileOf(FileName);
    QString Text;
    if (ErrorType < cErrorCodeFirst || ErrorType > cErrorCodeLast) {
        // A success is put off until the worker has checked the file again. The answer that ends
        // the import is told at once, because the end of this method is where the import gets
        // finished.
        if (ErrorMessage.isEmpty() && Check && !Check->Known && !FAnswerEndsImport) {
            // Told once the file was read again after this answer; the import ends after that.
            Check->Waiting << std::pair<int, int>(Minutes, QuoteLength);
            return;
        }
        if (ErrorMessage.isEmpty() && Check && Check->Changed) {
            // For a changed file the number shown is the bar count from the second look, not the
            // length the server reported.
            const QString Bars = QString::number(Check->Bars);
            Text = Ar ? QLatin1Char('(') + Bars + QLatin1Char(')') + cUAFFileChangedAfterSent
                      : cUAFFileChangedAfterSent + QStringLiteral(" (") + Bars + QLatin1Char(')');
        } else if (ErrorMessage.isEmpty()) {
            // While this box is enabled a time shift is set and D1 cannot be ticked, so a daily
            // answer comes from bars built from H1 and gets a wording of its own.
            if (Minutes == 1440 && UpdateD1ByH1Chb->isEnabled())
                Text = cUAFUpdated + QStringLiteral(" (") + Length + QLatin1Char(')');
            else
                Text = Ar ? QLatin1Char('(') + Length + QLatin1Char(')') + cUAFArchiveHasBeenImported
                          : cUAFArchiveHasBeenImported + QStringLiteral(" (") + Length + QLatin1Char(')');
        } else {
            Text = Ar ? ErrorMessage + QStringLiteral(". ") + Fail : Fail + QStringLiteral(". ") + ErrorMessage;
        }
    } else if (ErrorType == 191) {
        const QString Source = QString::number(SourceDigits);
        const QString Own = QString::number(OwnDigits);
        Text = Ar ? Own + QStringLiteral(" = ") + cUAFOwnDigits + QStringLiteral(", ") + Source + QStringLiteral(" = ") +
                        cUAFSourceDigits + QStringLiteral(" : ") + cUAFPrecisionMismatch + QStringLiteral(". ") + Fail
                  : Fail + QStringLiteral(". ") + cUAFPrecisionMismatch + QStringLiteral(": ") + cUAFSourceDigits +
                        QStringLiteral(" = ") + Source + QStringLiteral(", ") + cUAFOwnDigits + QStringLiteral(" = ") + Own;
    } else {
        const QString Result = ErrorCodeText(ErrorType);
        Text = Ar ? Result + QStringLiteral(". ") + Fail : Fail + QStringLiteral(". ") + Result;
    }
    AddLine(SymbolName, MinutesToTimeframeName(Minutes), Text + FileMark(FileName));
    if (FAnswerEndsImport) {
        // Cleared before finishing, so that the next message does not finish the import again.
        FAnswerEndsImport = false;
        FinishFileImport();
    }
}

void TUpdateArchiveFrm::closeEvent(QCloseEvent* Event) {
    // Stored here as well as in UpdateBtnClick, so an address typed without starting an import is
    // also there next time.
    RememberedServer = ServerEdt->text();
    // A file import the window no longer follows ends here, so the pings go on.
    if (FThread)
        FThread->Abandon();
    if (FProgress.Running()) {
        // Replaced first, so that files still on their way from the worker are no longer sent
        // while the import is being wound up.
        FProgress = TArchiveImportProgress();
        // What was sent is reloaded as at the end of a whole import; nothing more is sent.
        FinishFileImport();
    }
    TServerMessageDependingWindow::closeEvent(Event);
}

void ShowUpdateArchive(QWidget* Owner, IMainForm& Main, TUpdateArchiveFrm::TReloadFlag ReloadFlag) {
    // Destroying the old window also ends its worker. The new one starts with fresh fields, except
    // for the server address kept for the session.
    delete UpdateArchiveFrm.data();
    UpdateArchiveFrm = new TUpdateArchiveFrm(Owner, Main, std::move(ReloadFlag));
    UpdateArchiveFrm->exec();
}
