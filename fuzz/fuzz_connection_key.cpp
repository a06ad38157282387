// Reads arbitrary bytes as what the server sends on the query socket for the key exchange: the
// modulus and exponent lines and the counted key block, through the modular exponentiation and the
// unpadding. A key comes out whole (16 bytes) or the exchange fails with an error.
#include "NetworkLayer/Unit_ServerRequester.h"
#include "NetworkLayer/cipher/CipherUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TTCPClient Query;
    Query.AttachMemory(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    try {
        if (TServerRequester::ReadConnectionKey(Query).size() != 16)
            std::abort();
    } catch (const ETCPError&) {
    } catch (const EKelmCipherError&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
