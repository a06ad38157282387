// Runs arbitrary bytes through the symbol list CSV reader, the row checks and the change list as
// the import window makes it (ParseSymbolCsvText, then PrepareSymbolsUpdate with every option):
// whatever it reads stays within the file's bounds, every row has all its columns, a row the checks
// pass converts whole, and no symbol is deleted or forbidden that the file names.
#include "admin/SymbolListCsv.h"
#include "admin/UpdateSymbolsList.h"

#include "model/Structure_Symbols.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

struct TWorld {
    std::shared_ptr<TSymbolGroups> Groups = std::make_shared<TSymbolGroups>();
    Structure::TSymbols Symbols;
    nlSymbolsList::TSymbolsList Server;
    TWorld() {
        auto G = std::make_shared<TSymbolGroup>();
        G->ID = 1;
        G->Name = QStringLiteral("Forex");
        Groups->Add(G);
        for (const char* Name : {"EURUSD", "GBPUSD", "XAUUSD"}) {
            auto* New = new Structure::TSymbol;
            New->SetSymbolName(QString::fromLatin1(Name));
            auto* M = Symbols.Add(New);
            M->QuoteSymbolCurrency = QStringLiteral("USD");
            M->MarginCurrency = QStringLiteral("USD");
            M->SymbolGroupID = 1;
            M->SetContractSize(100000);
            M->Percentage = 100;
            auto* S = Server.AddSymbol(QString::fromLatin1(Name));
            S->QuoteSymbolCurrency = QStringLiteral("USD");
            S->MarginCurrency = QStringLiteral("USD");
            S->SymbolGroupID = 1;
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    using namespace SymbolListCsv;
    using namespace UpdateSymbolsList;
    static TWorld* World = new TWorld;
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TSymbolCsvFile File;
    QString Error;
    if (!ParseSymbolCsvText(Bytes, File, Error)) {
        Check(!Error.isEmpty());
        return 0;
    }
    Check(!File.Lines.isEmpty());
    Check(File.Lines.size() <= cMaxSymbolCsvLines);
    QStringList Errors;
    QSet<QString> Names;
    for (const TSymbolCsvLine& Line : File.Lines) {
        Check(Line.Fields.size() == File.Header.size());
        const QStringList Row = ParseSymbolCsvRow(File, Line, &World->Symbols);
        Check(Row.size() == sccCount);
        Check(Row.at(sccAsset).size() <= 15 || !File.HasAsset);
        Names.insert(Row.at(sccName).trimmed().toUpper());
        const qsizetype Before = Errors.size();
        const bool Ok = ValidateImportedSymbol(Row, File.HasMinimumLot, World->Groups.get(), Errors);
        Check(Ok == (Errors.size() == Before));
        if (!Ok)
            continue;
        for (int C : {sccSpreadBid, sccDelay, sccDigits, sccCalculationTypeID, sccTradeForbidden}) {
            int V = 0;
            Check(CsvToInt(Row.at(C), V));
        }
        double V = 0;
        Check(CsvToDouble(Row.at(sccPercentage), V));
        TPositionStep Step = ps0_001;
        Check(!File.HasMinimumLot || CsvToPositionStep(Row.at(sccMinimumLot), Step));
    }
    // The import as the window runs it: with every option, the missing symbols deleted or forbidden.
    TSymbolImportContext Context;
    Context.Symbols = &World->Symbols;
    Context.SymbolsList = &World->Server;
    Context.SymbolGroups = World->Groups.get();
    Context.IsOrderWithSymbolExist = [](const QString&) { return false; };
    for (bool Delete : {true, false}) {
        const TPrepareResult R = PrepareSymbolsUpdate(File, {true, true, Delete, !Delete}, Context);
        Check(!R.Send || (!R.ChangeList.isEmpty() && R.ErrorString.isEmpty()));
        for (const TUpdateSymbolParams& E : R.ChangeList)
            if (E.Action == Unit_QueryTypes::uslaDel || E.Action == Unit_QueryTypes::uslaDis)
                Check(!Names.contains(E.SymbolParams.SymbolName.toUpper()));
    }
    return 0;
}
