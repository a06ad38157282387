// The rest of what the dispatchers ask of the main window: the registry of locked windows, rights,
// the enabled state of named controls, notices and questions.

#include "main/Main.h"

#include "ClientLayer/LogUnit.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "ClientLayer/TranslateLang.h"

// --- Locked windows ---

bool TMainForm::IsLocked(const QString& Class) {
    return FLockedWindows.contains(Class);
}

void TMainForm::Lock(const QString& Class) {
    FLockedWindows.insert(Class);
}

void TMainForm::CloseForm(const QString& Class) {
    FLockedWindows.remove(Class);
}

void TMainForm::Unlock(const QString& Class) {
    FLockedWindows.remove(Class);
}

void TMainForm::UnlockAll() {
    FLockedWindows.clear();
}

// --- Rights and controls ---

void TMainForm::ApplyRights() {
    // What each right shows or hides is the rights issue's table; the tabs stay usable meanwhile.
}

void TMainForm::SetOptionsVisible() {
    BuyOptionAct->setVisible(UseOptions);
    CloseOptionAct->setVisible(UseOptions);
    RiskDeskLabel->setVisible(UseOptions);
    for (int I = 4; I < 7; ++I)
        CoveragePages[I].Button->setVisible(UseOptions);
}

QWidget* TMainForm::MainControlWidget(TMainControl Control, QAction** Action) {
    *Action = nullptr;
    switch (Control) {
    case mcAClientInfo:
        *Action = AClientInfo;
        return nullptr;
    case mcAEditSymbol:
        *Action = AEditSymbol;
        return nullptr;
    case mcAChangeSymbol:
        *Action = AChangeSymbol;
        return nullptr;
    case mcIPAccessGrid:
        return IPAccessGrid;
    case mcDataFeedsGrid:
        return DataFeedsGrid;
    case mcPrototypeServersGrid:
        return PrototypeServersGrid;
    case mcReportTradeDownloadButton:
        return ReportTradeDownloadButton;
    case mcReportAccountDownloadButton:
        return ReportAccountDownloadButton;
    case mcReportGroupDownloadButton:
        return ReportGroupDownloadButton;
    default:
        // Controls of the pages of later issues.
        return nullptr;
    }
}

void TMainForm::SetControlEnabled(TMainControl Control, bool Enabled) {
    QAction* A = nullptr;
    if (QWidget* W = MainControlWidget(Control, &A))
        W->setEnabled(Enabled);
    if (A)
        A->setEnabled(Enabled);
}

void TMainForm::ChangeStateComponent(TMainControl Control) {
    QAction* A = nullptr;
    if (QWidget* W = MainControlWidget(Control, &A))
        ComponentsStateDictionary.ChangeStateComponent(W->objectName(), W->isEnabled());
}

void TMainForm::SetFeedBackMIEnabled(bool Enabled) {
    FeedBackMI->setEnabled(Enabled);
}

void TMainForm::EnableRestoreAccountsLoadBtn() {
    RestoreAccountsLoadBtn->setEnabled(true);
}

// --- Model upkeep of the account and group issue ---

void TMainForm::AllLinkTraderGroup(bool) {}
void TMainForm::AllLinkTraderDeals() {}
void TMainForm::DeleteTrader(int) {}

void TMainForm::OpenJournalFile(int FileIndex) {
    if (FileIndex < 0 || FileIndex >= int(Data->JournalFilesInfo.size()))
        return;
    const QString Folder = QDir(ProgramFolder()).filePath(QStringLiteral("Journal"));
    // Only the bare file name: a listed name never leads outside the journal folder.
    const QString Name = QFileInfo(Data->JournalFilesInfo[std::size_t(FileIndex)].FileName).fileName();
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(Folder).filePath(Name)));
}

// --- Notices ---

void TMainForm::ShowNotice(const QString& Text, int HideDelayMs, bool Modal) {
    Note(QStringLiteral("Notice: ") + Text);
    auto* Box = new QMessageBox(QMessageBox::Information, windowTitle(), Text, QMessageBox::NoButton, this);
    Box->setAttribute(Qt::WA_DeleteOnClose);
    Box->setWindowModality(Modal ? Qt::WindowModal : Qt::NonModal);
    if (HideDelayMs > 0)
        QTimer::singleShot(HideDelayMs, Box, &QWidget::close);
    Box->show();
}

void TMainForm::AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) {
    auto* Box =
        new QMessageBox(QMessageBox::Question, windowTitle(), Text, QMessageBox::Yes | QMessageBox::No, this);
    Box->setAttribute(Qt::WA_DeleteOnClose);
    connect(Box, &QMessageBox::finished, this, [Box, Answer = std::move(Answer)](int) {
        if (Answer)
            Answer(Box->clickedButton() == Box->button(QMessageBox::Yes));
    });
    Box->open();
}

void TMainForm::ShowMemoMessage(const QString& Caption, const QString& LabelText,
                                const QString& MessageText) {
    ShowNotice(Caption + QStringLiteral("\n") + LabelText + QStringLiteral("\n") + MessageText, 0, false);
}

void TMainForm::ShowResultOperationForm(const QString& MessageText, int SuccessCount, int UnsuccessCount) {
    ShowNotice(MessageText + QStringLiteral(" (%1/%2)").arg(SuccessCount).arg(UnsuccessCount), 0, false);
}
