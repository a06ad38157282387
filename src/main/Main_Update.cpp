// The update client as the main window owns and drives it: created with the window, given to each
// connection attempt, switched off on disconnect, offline and close; its progress shown in the
// status bar or in the critical update window.

#include "main/Main.h"

#include "ClientLayer/Captions.h"
#include "connections/windows/SystemMessage.h"
#include "services/AutoUpdateClient.h"

#include "ClientLayer/LogUnit.h"

#include <QDir>
#include <QTimer>

#include <memory>

void TMainForm::CreateAutoUpdateClient() {
    // The companion's line about a hand-over it had to undo, shown once at this start.
    const QString ReportFile =
        QDir(FOptions.HomeFolder).filePath(QStringLiteral("KELM Manager/Config/UpdateReport.txt"));
    if (const QStringList Report = TakeUpdateReport(ReportFile); !Report.isEmpty()) {
        LogError(Report.join(QLatin1Char(' ')));
        QTimer::singleShot(0, this, [this, Text = Report.join(QLatin1Char('\n'))] {
            if (!FClosed)
                ShowNotice(Text, 10000, false);
        });
    }
    if (!FOptions.UseUpdateClient)
        return;
    TAutoUpdateHooks Hooks;
    Hooks.Progress = [this](qint64 Total, qint64 Counted) { WndProc(WM_USER, qintptr(Total), qintptr(Counted)); };
    Hooks.AskQuestion = [this](const QString& Text, std::function<void(bool)> Answer) {
        // Never inside the caller: the question runs its own modal loop.
        QTimer::singleShot(0, this, [this, Text, Answer = std::move(Answer)] {
            if (FClosed)
                return Answer(false);
            const auto Question = std::make_unique<TSystemMessageForm>(this, Text, QStringLiteral("OK"), CNMRcansel);
            Answer(Question->ModalResult() == TSystemMessageForm::mrOk);
        });
    };
    Hooks.CloseMainWindow = [this] { close(); };
    Hooks.Owner = [this]() -> QWidget* { return this; };
    Hooks.MainFormExists = [this] { return !FClosed; };
    TAutoUpdatePaths Paths = TAutoUpdatePaths::OfThisProgram();
    Paths.ReportFile = ReportFile;
    AutoUpdateClient = std::make_unique<TAutoUpdateClient>(std::move(Paths), std::move(Hooks));
}

void TMainForm::SetUpdaterEnabled(bool Value) {
    if (AutoUpdateClient)
        AutoUpdateClient->SetEnabled(Value);
}

void TMainForm::StopAutoUpdateClient() {
    if (AutoUpdateClient)
        AutoUpdateClient->Stop();
}
