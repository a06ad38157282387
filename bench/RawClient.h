#pragma once

// The console's side of the wire done by hand, without the link: the handshake of both sockets,
// requests with their results and answers, and the frames of the receive socket read and inflated
// but neither deciphered nor decoded. The baseline of the link's benchmarks.

#include "NetworkLayer/cipher/CipherClasses.h"
#include "platform/TCPClient.h"

#include <QVariantList>

#include <cstdint>

class TRawClient {
public:
    // Connects both sockets to the peer on loopback and does the handshake with ciphering.
    explicit TRawClient(int Port);
    ~TRawClient();

    // Sends a request and reads its result byte, then its answer frame when AnswerExpected.
    uint8_t Request(int Code, const QVariantList& Values, bool AnswerExpected);
    // Reads one frame of the receive socket (inflating a message body); returns its code.
    int ReadFrame();
    // Manager 99's login and the request of its initial load (local paging).
    void Login();
    void RequestInitialLoad();

private:
    QByteArray ReadBody(TTCPClient& Socket);
    TTCPClient FQuery, FReceive;
    TKelmRijndael FCipher;
};
