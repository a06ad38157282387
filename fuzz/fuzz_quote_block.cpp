// Reads arbitrary bytes as a quote block. The first byte picks which optional parts the block
// carries; a block that is read must write back to the same size.
#include "model/Quote.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size == 0)
        return 0;
    const TQuoteBlockLayout Layout{(Data[0] & 1) != 0, (Data[0] & 2) != 0, (Data[0] & 4) != 0};
    const QByteArray Block(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1));
    const auto Quote = TKELMQuote::FromQuoteBlock(Block, Layout);
    if (!Quote || Quote->bHasErrorCreation)
        return 0;
    QByteArray Again;
    Quote->QuoteStreamFill(&Again, Layout.SendTime, Layout.SendPriority, Layout.SendNumber);
    if (Again.size() != Block.size())
        std::abort();
    return 0;
}
