// Parses arbitrary text as a trade-mode text: whatever is accepted must format and parse back to
// the same sessions.
#include "ClientLayer/LogUnit.h"
#include "model/nlSymbolGroups.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TSymbolGroup Group;
    Group.ParseTradeMode(
        QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    TSymbolGroup Again;
    Again.ParseTradeMode(Group.TradeModeToString());
    if (!(Again.TradeMode == Group.TradeMode))
        std::abort();
    return 0;
}
