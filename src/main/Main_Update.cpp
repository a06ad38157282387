// The update client as the main window owns and drives it: created with the window, given to each
// connection attempt, switched off on disconnect, offline and close; its progress shown in the
// status bar or in the critical update window.

#include "main/Main.h"

#include "ClientLayer/Captions.h"
#include "connections/windows/SystemMessage.h"
#include "services/AutoUpdateClient.h"

#include <QTimer>

#include <memory>

void TMainForm::CreateAutoUpdateClient() {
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
    AutoUpdateClient = std::make_unique<TAutoUpdateClient>(TAutoUpdatePaths::OfThisProgram(), std::move(Hooks));
}

void TMainForm::SetUpdaterEnabled(bool Value) {
    if (AutoUpdateClient)
        AutoUpdateClient->SetEnabled(Value);
}

void TMainForm::StopAutoUpdateClient() {
    if (AutoUpdateClient)
        AutoUpdateClient->Stop();
}
