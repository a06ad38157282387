// The rest of what the dispatchers ask of the main window: the registry of locked windows, rights,
// the enabled state of named controls, notices and questions.

#include "main/Main.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/login/ChangePasswordForm.h"
#include "connections/login/CommonSettingsForm.h"
#include "connections/windows/SystemMessage.h"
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

bool TMainForm::IsServerConnected() {
    return FServer && FServer->Connected();
}

// --- Rights and controls ---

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

// Model upkeep (accounts and groups) is in Main_Upkeep.cpp.

void TMainForm::OpenJournalFile(int FileIndex) {
    if (FileIndex < 0 || FileIndex >= int(Data->JournalFilesInfo.size()))
        return;
    const QString Folder = QDir(ProgramFolder()).filePath(QStringLiteral("Journal"));
    // Only the bare file name: a listed name never leads outside the journal folder.
    const QString Name = QFileInfo(Data->JournalFilesInfo[std::size_t(FileIndex)].FileName).fileName();
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(Folder).filePath(Name)));
}

// --- Settings menu ---

// Both forms delete themselves when they close.
void TMainForm::NEditPasswordClick() {
    (new TChangePasswordForm(*this, this, UserID, UserPassword, false, true))->exec();
}

void TMainForm::NCommonSettinsClick() {
    (new TCommonSettingsForm(*this, this))->exec();
}

// --- Notices ---

void TMainForm::ShowNotice(const QString& Text, int HideDelayMs, bool Modal) {
    Note(QStringLiteral("Notice: ") + Text);
    if (!isVisible())
        return;
    auto* Notice =
        new TSystemMessageForm(this, Text, false, QImage(), HideDelayMs > 0, HideDelayMs, Modal, false);
    if (Modal)
        delete Notice;
}

void TMainForm::AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) {
    // Never inside the caller: the question runs its own modal loop.
    QTimer::singleShot(0, this, [this, Text, Answer = std::move(Answer)] {
        TSystemMessageForm Question(this, Text, CWCtYes, CWCtNO);
        if (Answer)
            Answer(Question.ModalResult() == TSystemMessageForm::mrOk);
    });
}

void TMainForm::ShowMemoMessage(const QString& Caption, const QString& LabelText,
                                const QString& MessageText) {
    ShowNotice(Caption + QStringLiteral("\n") + LabelText + QStringLiteral("\n") + MessageText, 0, false);
}

void TMainForm::ShowResultOperationForm(const QString& MessageText, int SuccessCount, int UnsuccessCount) {
    ShowNotice(MessageText + QStringLiteral(" (%1/%2)").arg(SuccessCount).arg(UnsuccessCount), 0, false);
}
