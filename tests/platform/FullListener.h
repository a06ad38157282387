#pragma once

#include "platform/TCPClient.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A listener on 127.0.0.1 whose one-place queue is taken by a first client: the kernel drops
// further connection requests, so a connect to Port() waits for its whole time-out.
class TFullListener {
public:
    TFullListener() {
        FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (FFd < 0 || bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(FFd, 0) != 0 ||
            getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        FFirst.Host = QStringLiteral("127.0.0.1");
        FFirst.Port = ntohs(a.sin_port);
        FFirst.Connect(2000); // takes the only place in the queue
    }
    ~TFullListener() {
        if (FFd >= 0)
            close(FFd);
    }
    TFullListener(const TFullListener&) = delete;
    TFullListener& operator=(const TFullListener&) = delete;

    bool IsValid() const { return FFirst.Port != 0; }
    QString Host() const { return FFirst.Host; }
    int Port() const { return FFirst.Port; }

private:
    int FFd = -1;
    TTCPClient FFirst;
};
