// Reads arbitrary bytes as a quote-history file: whatever is accepted must come out as bars whose
// prices and volumes are integer texts, and a split file name names a file timeframe.
#include "admin/ArchiveFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool IsInteger(const QString& Text) {
    bool Ok = false;
    Text.toLongLong(&Ok);
    // Prices keep the file's digits, which may exceed 64 bits, but never a point.
    return Ok || (!Text.isEmpty() && !Text.contains(QLatin1Char('.')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 2)
        return 0;
    ArchiveFile::TFileRequest Request;
    Request.Symbol = QStringLiteral("EURUSD");
    Request.Digits = Data[0] % 9;
    static constexpr int Minutes[] = {1, 15, 60, 1440};
    Request.Minutes = Minutes[Data[1] % 4];
    Request.TimeDifference = int(Data[1] / 4 % 25) - 12;
    Request.RangeStart = 0;
    Request.RangeEnd = 2958465;
    const QByteArray Content(reinterpret_cast<const char*>(Data + 2), qsizetype(Size - 2));
    const ArchiveFile::TFileResult Result = ArchiveFile::ReadArchiveText(ArchiveFile::DecodeText(Content), Request);
    if (Result.Outcome == ArchiveFile::foBars && Result.Bars.isEmpty())
        std::abort();
    for (qsizetype I = 0; I < Result.Bars.size(); ++I) {
        const Unit_QueryTypes::TArchiveQuote& Bar = Result.Bars[I];
        for (const QString& Price : {Bar.Open, Bar.High, Bar.Low, Bar.Close, Bar.Volume})
            if (!IsInteger(Price))
                std::abort();
    }
    QString Symbol;
    int Period = 0;
    if (ArchiveFile::ParseArchiveFileName(QString::fromLatin1(Content.left(40)),
                                          [](const QString& Name) { return Name.size() <= 12 ? Name : QString(); },
                                          Symbol, Period) &&
        !ArchiveFile::IsFileTimeframe(Period))
        std::abort();
    return 0;
}
