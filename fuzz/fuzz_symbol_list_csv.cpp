// Runs arbitrary bytes through the symbol list CSV reader and the row checks as the import does:
// whatever it reads stays within the file's bounds, every row has all its columns, and a row the
// checks pass converts whole.
#include "admin/SymbolListCsv.h"

#include "model/nlSymbolGroups.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    using namespace SymbolListCsv;
    static const std::shared_ptr<TSymbolGroups> Groups = [] {
        auto List = std::make_shared<TSymbolGroups>();
        auto G = std::make_shared<TSymbolGroup>();
        G->ID = 1;
        G->Name = QStringLiteral("Forex");
        List->Add(G);
        return List;
    }();
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TSymbolCsvFile File;
    QString Error;
    if (!ParseSymbolCsvText(Bytes, File, Error)) {
        Check(!Error.isEmpty());
        return 0;
    }
    Check(File.Lines.size() <= cMaxSymbolCsvLines);
    QStringList Errors;
    for (const TSymbolCsvLine& Line : File.Lines) {
        const QStringList Row = ParseSymbolCsvRow(File, Line, nullptr);
        Check(Row.size() == sccCount);
        Check(Row.at(sccAsset).size() <= 15 || !File.HasAsset);
        const qsizetype Before = Errors.size();
        const bool Ok = ValidateImportedSymbol(Row, File.HasMinimumLot, Groups.get(), Errors);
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
    return 0;
}
