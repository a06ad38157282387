// Reads arbitrary bytes as a quote-history file, through DecodeText and ReadArchiveText as the
// import's worker does: whatever is accepted must come out as bars whose prices and volumes are
// integer texts, every line is either a bar, a refused line or left out, and a split file name
// names a file timeframe.
#include "admin/ArchiveFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Digits, optionally after a minus: prices keep the file's digits, which may exceed 64 bits.
bool IsInteger(const QString& Text) {
    const qsizetype First = Text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (Text.size() <= First)
        return false;
    for (qsizetype I = First; I < Text.size(); ++I)
        if (!Text.at(I).isDigit() || Text.at(I).unicode() > 0x7F)
            return false;
    return true;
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
    if (Result.BarLines != Result.Bars.size())
        std::abort();
    // A file with a refused line sends nothing.
    if (Result.BadLines.size() > 1 || (!Result.BadLines.isEmpty() && !Result.Bars.isEmpty()))
        std::abort();
    for (const ArchiveFile::TBadLine& Bad : Result.BadLines)
        if (Bad.Line < 1 || Bad.Fields.size() > 7)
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
