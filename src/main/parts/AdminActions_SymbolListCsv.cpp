// The symbol list CSV commands: the export (administrator symbols page, and the symbols tab with
// the quote columns) and the import window, with the test the import asks before it deletes a
// symbol.

#include "main/parts/AdminActions.h"

#include "admin/SymbolListCsv.h"
#include "admin/UpdateSymbolsList.h"
#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "model/Structure_Data.h"
#include "model/nlSymbolGroups.h"
#include "platform/Desktop.h"

#include <QPushButton>

namespace {

constexpr int cSymbolsTab = 4;
constexpr int cNoticeMs = 3000;
const QString cCsvFilter = QStringLiteral("CSV (*.csv *.CSV)");

} // namespace

void TAdminActions::CreateSymbolListCsvActions() {
    for (QPushButton* Button : FLinks.ExportToCSVButtons)
        if (Button)
            connect(Button, &QPushButton::clicked, this, [this] { ExportToCSVBtnClick(); });
    if (QPushButton* Button = FLinks.ImportFromCSVBtn)
        connect(Button, &QPushButton::clicked, this, [this] { ImportFromCSVBtnClick(); });
}

void TAdminActions::ExportToCSVBtnClick() {
    Structure::TData* Data = FContext.Data();
    if (!Data)
        return;
    // From the symbols tab the file carries the last quotes as well.
    const bool WithQuotes = FHooks.ActiveTab() == cSymbolsTab;
    const QString Proposed = SymbolListCsv::ProposedSymbolCsvFileName(
        WithQuotes ? cWCTSymbolsListWithQuotes : cWCTSymbolList, FContext.Session().ServerName);
    const QString FileName = Desktop::SaveFileName(FContext.Window(), QString(), Proposed, cCsvFilter);
    if (FileName.isEmpty())
        return;
    const std::shared_ptr<TSymbolGroups> Groups = nlSymbolGroups::SymbolGroups();
    const SymbolListCsv::TSymbolCsvExport Result =
        SymbolListCsv::ExportSymbolListToCSV(FileName, Data->Symbols(), Groups.get(), WithQuotes);
    if (!Result.Ok) {
        FContext.ShowNotice(cSMTServerError + QLatin1Char('\n') + Result.Error, cNoticeMs, false);
        return;
    }
    Desktop::FileUsed(FileName);
    QString Text = cSMSSuccess;
    // Symbols whose group the console does not know are written with an empty group, and named.
    if (!Result.SymbolsWithoutGroup.isEmpty())
        Text += QLatin1Char('\n') + cUSFExportedWithoutGroup + QLatin1Char(' ') +
                Result.SymbolsWithoutGroup.join(QStringLiteral(", "));
    FContext.ShowNotice(Text, cNoticeMs, false);
}

void TAdminActions::ImportFromCSVBtnClick() {
    const QString FileName = Desktop::OpenFileName(FContext.Window(), QString(), QString(), cCsvFilter);
    if (FileName.isEmpty())
        return;
    TUpdateSymbolsListFrm::THooks Hooks;
    Hooks.HeldSymbols = [this] { return HeldSymbolNames(); };
    Hooks.IsSuperManager = [this] { return FContext.IsSuperManager(); };
    // The import window stays usable while everything behind it waits.
    Hooks.SetMainEnabled = FHooks.SetMainEnabled;
    ShowUpdateSymbolsList(FContext.Window(), FContext.Session(), FileName, std::move(Hooks));
}

// One walk over the accounts, not one per symbol: an import may delete thousands.
QSet<QString> TAdminActions::HeldSymbolNames() const {
    QSet<QString> Names;
    const Structure::TData* Data = FContext.Data();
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
        T->PendingOrders->ForEach([&](const Structure::TPendingOrder* O) {
            if (const Structure::TSymbol* S = O->Symbol.get())
                Names.insert(S->SymbolName());
        });
    }
    return Names;
}
