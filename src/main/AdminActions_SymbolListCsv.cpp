// The main window's symbol list CSV commands: the export (administrator symbols page, and the
// symbols tab with the quote columns) and the import window, with the test the import asks before
// it deletes a symbol.

#include "main/Main.h"

#include "admin/SymbolListCsv.h"
#include "admin/UpdateSymbolsList.h"

#include "ClientLayer/Captions.h"
#include "model/Structure_Data.h"
#include "model/nlSymbolGroups.h"
#include "platform/Desktop.h"

#include <QMenuBar>
#include <QPushButton>

namespace {

constexpr int cSymbolsTab = 4;
constexpr int cNoticeMs = 3000;
const QString cCsvFilter = QStringLiteral("CSV (*.csv *.CSV)");
// Symbols whose group the console does not know are written with an empty group, and named.
const QString cSymbolsWithoutGroup = QStringLiteral("Exported without a symbol group:");

} // namespace

void TMainForm::CreateSymbolListCsvActions() {
    for (const char* Name : {"ExportToCSVBtn", "ExportToCSVSymbolsBtn"})
        if (auto* Button = findChild<QPushButton*>(QLatin1String(Name)))
            connect(Button, &QPushButton::clicked, this, [this] { ExportToCSVBtnClick(); });
    if (auto* Button = findChild<QPushButton*>(QStringLiteral("ImportFromCSVBtn")))
        connect(Button, &QPushButton::clicked, this, [this] { ImportFromCSVBtnClick(); });
}

void TMainForm::ExportToCSVBtnClick() {
    if (!Data)
        return;
    // From the symbols tab the file carries the last quotes as well.
    const bool WithQuotes = ActiveTab() == cSymbolsTab;
    const QString Proposed = SymbolListCsv::ProposedSymbolCsvFileName(
        WithQuotes ? cWCTSymbolsListWithQuotes : cWCTSymbolList, ServerName);
    const QString FileName = Desktop::SaveFileName(this, QString(), Proposed, cCsvFilter);
    if (FileName.isEmpty())
        return;
    const std::shared_ptr<TSymbolGroups> Groups = nlSymbolGroups::SymbolGroups();
    const SymbolListCsv::TSymbolCsvExport Result =
        SymbolListCsv::ExportSymbolListToCSV(FileName, Data->Symbols(), Groups.get(), WithQuotes);
    if (!Result.Ok) {
        ShowNotice(cSMTServerError + QLatin1Char('\n') + Result.Error, cNoticeMs, false);
        return;
    }
    QString Text = cSMSSuccess;
    if (!Result.SymbolsWithoutGroup.isEmpty())
        Text += QLatin1Char('\n') + cSymbolsWithoutGroup + QLatin1Char(' ') +
                Result.SymbolsWithoutGroup.join(QStringLiteral(", "));
    ShowNotice(Text, cNoticeMs, false);
}

void TMainForm::ImportFromCSVBtnClick() {
    const QString FileName = Desktop::OpenFileName(this, QString(), QString(), cCsvFilter);
    if (FileName.isEmpty())
        return;
    TUpdateSymbolsListFrm::THooks Hooks;
    Hooks.HeldSymbols = [this] { return HeldSymbolNames(); };
    Hooks.IsSuperManager = [this] { return IsSuperManager(); };
    // The import window stays usable while everything behind it waits.
    Hooks.SetMainEnabled = [this](bool Enabled) {
        if (QWidget* Central = centralWidget())
            Central->setEnabled(Enabled);
        if (QMenuBar* Menu = menuBar())
            Menu->setEnabled(Enabled);
    };
    ShowUpdateSymbolsList(this, *this, FileName, std::move(Hooks));
}

// One walk over the accounts, not one per symbol: an import may delete thousands.
QSet<QString> TMainForm::HeldSymbolNames() const {
    QSet<QString> Names;
    const Structure::TMainFilter* Accounts = Data ? Data->MainFilter() : nullptr;
    for (int I = 0; Accounts && I < Accounts->Count(); ++I) {
        const Structure::TTrader* T = Accounts->GetTrader(I);
        if (!T)
            continue;
        if (T->Positions)
            T->Positions->ForEach([&](const Structure::TPosition* P) {
                if (const Structure::TSymbol* S = P->Symbol.get())
                    Names.insert(S->SymbolName());
            });
        if (T->PendingOrders)
            T->PendingOrders->ForEach([&](const Structure::TPendingOrder* O) {
                if (const Structure::TSymbol* S = O->Symbol.get())
                    Names.insert(S->SymbolName());
            });
    }
    return Names;
}
