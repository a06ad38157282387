// Reads arbitrary bytes as the IP-lookup service's answer body. Only a JSON object with an "ip"
// member gives an address; every other answer gives one of the diagnostics.
#include "ClientLayer/RealIPUnit.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    const QByteArray Body(reinterpret_cast<const char*>(Data), qsizetype(Size));
    QString Text;
    const bool Found = IPFromServiceAnswer(Body, Text);
    if (!Found && !Text.startsWith(QStringLiteral("Error Response ")))
        std::abort();
    return 0;
}
