// Runs arbitrary bytes through the binding-file reader: what it takes is written back and reads
// the same.
#include "trading/copytrading/AutoTradingBindings.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    using namespace AutoTrading;
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    QStringList Refused;
    const TAutotradingMTPositionsBindingArray Read = ParseBindings(Bytes, Refused);
    for (const auto& [Key, B] : Read.Items()) {
        Check(Key > 0 && B.PositionID > 0 && B.VolumeUnits > 0 && !B.Symbol.isEmpty());
    }
    QStringList Again;
    const TAutotradingMTPositionsBindingArray Back = ParseBindings(FormatBindings(Read), Again);
    Check(Again.isEmpty());
    Check(Back.Items() == Read.Items());
    return 0;
}
