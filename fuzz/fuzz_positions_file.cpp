// Runs arbitrary bytes through the positions-file reader (ParsePositionsFile, as one copied
// account's reader thread calls it): whatever it takes stays within what a wanted position may be,
// and every line it could not read is named. The account's lines it keeps are the account's, and
// any beginning of a plain-text file reads as that file's rewrite caught half-way, or as the file.
#include "trading/copytrading/AutoTradingPositionsFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1)
        return 0;
    using namespace AutoTrading;
    TLineContext Context;
    Context.AccountID = 1001;
    Context.Step = TPositionStep((Data[0] & 0x7F) % 7);
    const bool LastLineAtRest = (Data[0] & 0x80) != 0;
    Context.Symbols = {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"), QStringLiteral("US500")};
    const QByteArray Bytes(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    const TPositionsFileResult Result = ParsePositionsFile(Bytes, Context, LastLineAtRest);
    Check(Result.Whole || Result.Positions.empty());
    // Whole or not at all: a refused file says why and holds nothing.
    Check(Result.Whole == Result.Error.isEmpty());
    Check(Result.Whole || (Result.HeldSymbols.isEmpty() && Result.NotApplied.isEmpty()));
    Check(Result.RefusedLine == 0 || !Result.Whole);
    Check(Result.NotApplied.size() <= Bytes.count('\n') + 1);
    for (const TPositionData& P : Result.Positions) {
        Check(P.Count >= 1);
        Check(P.VolumeUnits > 0 && P.VolumeUnits <= cMaxVolumeUnits);
        Check(P.OperationType == QLatin1String("Buy") || P.OperationType == QLatin1String("Sell"));
        Check(Context.Symbols.contains(P.Symbol));
        Check(P.PositionID == -1 || P.PositionID > 0);
        // No finer than the group's step.
        const int Digits = PositionStepDigits(Context.Step, 0);
        std::int64_t Step = cVolumeUnitsPerLot;
        for (int I = 0; I < Digits; ++I)
            Step /= 10;
        Check(P.VolumeUnits % Step == 0);
    }
    Check(Result.Lines.Lines.size() <= Bytes.count('\n') + 1);
    for (const QByteArray& Line : Result.Lines.Lines) {
        Check(!Line.contains('\n') && Line.count('|') <= 4);
        Check(Line.split('|').first().toInt() == Context.AccountID);
    }
    const bool Plain = std::all_of(Bytes.begin(), Bytes.end(), [](char C) {
        return (C >= 0x20 && C < 0x7F) || C == '\n' || C == '\r' || C == '\t';
    });
    if (Plain) {
        for (qsizetype Cut = 0; Cut < Bytes.size(); Cut += std::max<qsizetype>(1, Bytes.size() / 16)) {
            const TTakenLines Part = ParsePositionsFile(Bytes.left(Cut), Context, LastLineAtRest).Lines;
            Check(Part == Result.Lines || IsInterruptedRewrite(Part, Result.Lines));
        }
    }
    return 0;
}
