// The main window's openers of the administration's small windows: manager information, About,
// add quote, the data-processing mode, the period list of the risk desk, the option type names,
// the server plug-in window and the account group deletion.

#include "main/Main.h"

#include "admin/About.h"
#include "admin/AddQuote.h"
#include "admin/ClientInfo.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "connections/BrokerSettings.h"
#include "connections/Connections.h"

#include <QAction>

void TMainForm::CreateAdminActions() {
    connect(AClientInfo, &QAction::triggered, this, [this] { AClientInfoExecute(); });
    connect(NAbortSettings, &QAction::triggered, this, [this] { NAbortSettingsClick(); });
    if (QAction* AddQuote = ActionByName(QStringLiteral("AAddQuote")))
        connect(AddQuote, &QAction::triggered, this, [this] { AAddQuoteExecute(); });
}

void TMainForm::AClientInfoExecute() {
    ShowClientInfoForm(this, *this);
}

void TMainForm::NAbortSettingsClick() {
    const TAboutForm::TVersion Version{VersionInfo.Major, VersionInfo.Minor, VersionInfo.Release,
                                       VersionInfo.Build};
    ShowAboutForm(
        this, BrokerSettings().About, Version,
        [this](const QString& Question, std::function<void(bool)> Answer) {
            AskQuestion(Question, std::move(Answer));
        },
        [this] { ClearSavedLogins(); });
}

void TMainForm::ClearSavedLogins() {
    if (FProFile) {
        if (TOptionsSection* Clients = FProFile->FindOptionsSection(QStringLiteral("ClientsConnected")))
            delete Clients;
        if (TOption* Last = FProFile->FindOption(QStringLiteral("LastConnectedClient")))
            delete Last;
    }
    // The profile is written from the saved logins at close: they go too, or they would come back.
    if (FConnections) {
        const QList<TConnectionEntry> Entries = FConnections->ArrayConnections();
        for (const TConnectionEntry& Entry : Entries)
            FConnections->Delete(Entry.second.ManagerID, Entry.second.ServerName);
        FConnections->LastConnectionKey.AssignDefaultValues();
    }
    Note(QStringLiteral("ClearSavedLogins"));
}

void TMainForm::AAddQuoteExecute() {
    // Only while a symbol is selected.
    if (SelectedSymbol().isEmpty())
        return;
    ShowAddQuoteForm(this, *this);
}
