// Feeds arbitrary bytes to the TCP client as a proxy's replies to its handshake. The first byte picks
// the proxy (SOCKS4, SOCKS4A, SOCKS5, HTTP CONNECT) and whether a user name is sent. The handshake
// either succeeds or fails with the client's own error; it never waits past the replies.
#include "platform/TCPClient.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1)
        return 0;
    static const TProxyKind Kinds[] = {pkSocks4, pkSocks4A, pkSocks5, pkHttpConnect};
    TTCPClient Client;
    Client.Host = QStringLiteral("127.0.0.1"); // SOCKS4 resolves it here: keep it numeric
    Client.Port = 4901;
    Client.Proxy.Kind = Kinds[Data[0] % 4];
    if (Data[0] & 4) {
        Client.Proxy.UserName = QStringLiteral("manager");
        Client.Proxy.Password = QStringLiteral("secret");
    }
    Client.AttachMemory(QByteArray(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1)));
    try {
        Client.ProxyHandshake(1000);
    } catch (const ETCPError&) {
    }
    return 0;
}
