// The update client as the main window owns and drives it: created with the window, given to each
// connection attempt, switched off on disconnect, offline and close; its progress shown in the
// status bar or in the critical update window.

#include "main/parts/MainUpdate.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "connections/windows/SystemMessage.h"
#include "services/AutoUpdateClient.h"
#include "services/CriticalUpdateForm.h"

#include "ClientLayer/LogUnit.h"

#include <QDir>
#include <QTimer>
#include <QWidget>

#include <memory>

TMainUpdate::TMainUpdate(QWidget& Owner, IMainForm& Main, QString HomeFolder, bool UseUpdateClient,
                         THooks Hooks)
    : FOwner(Owner), FMain(Main), FHomeFolder(std::move(HomeFolder)), FUseUpdateClient(UseUpdateClient),
      FHooks(std::move(Hooks)) {}

TMainUpdate::~TMainUpdate() = default;

void TMainUpdate::CreateAutoUpdateClient() {
    // The companion's line about a hand-over it had to undo, shown once at this start.
    const QString ReportFile =
        QDir(FHomeFolder).filePath(QStringLiteral("KELM Manager/Config/UpdateReport.txt"));
    if (const QStringList Report = TakeUpdateReport(ReportFile); !Report.isEmpty()) {
        LogError(Report.join(QLatin1Char(' ')));
        QTimer::singleShot(0, &FOwner, [this, Text = Report.join(QLatin1Char('\n'))] {
            if (!FHooks.IsClosed())
                FMain.ShowNotice(Text, 10000, false);
        });
    }
    if (!FUseUpdateClient)
        return;
    TAutoUpdateHooks Hooks;
    Hooks.Progress = [this](qint64 Total, qint64 Counted) { FHooks.Progress(Total, Counted); };
    Hooks.AskQuestion = [this](const QString& Text, std::function<void(bool)> Answer) {
        // Never inside the caller: the question runs its own modal loop.
        QTimer::singleShot(0, &FOwner, [this, Text, Answer = std::move(Answer)] {
            if (FHooks.IsClosed())
                return Answer(false);
            const auto Question =
                std::make_unique<TSystemMessageForm>(&FOwner, Text, QStringLiteral("OK"), CNMRcansel);
            Answer(Question->ModalResult() == TSystemMessageForm::mrOk);
        });
    };
    Hooks.CloseMainWindow = [this] { FOwner.close(); };
    Hooks.Owner = [this]() -> QWidget* { return &FOwner; };
    Hooks.MainFormExists = [this] { return !FHooks.IsClosed(); };
    TAutoUpdatePaths Paths = TAutoUpdatePaths::OfThisProgram();
    Paths.ReportFile = ReportFile;
    AutoUpdateClient = std::make_unique<TAutoUpdateClient>(std::move(Paths), std::move(Hooks));
}

void TMainUpdate::SetUpdaterEnabled(bool Value) {
    if (AutoUpdateClient)
        AutoUpdateClient->SetEnabled(Value);
}

void TMainUpdate::StopAutoUpdateClient() {
    if (AutoUpdateClient)
        AutoUpdateClient->Stop();
}

bool TMainUpdate::ShowCriticalProgress(qintptr WParam, qintptr LParam) {
    if (!AutoUpdateClient || !AutoUpdateClient->Critical() || !CriticalUpdateForm)
        return false;
    if (WParam >= 0)
        CriticalUpdateForm->SetProgress(WParam, LParam);
    return true;
}
