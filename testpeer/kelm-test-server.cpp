// kelm-test-server --port P [--seconds N]: plays the trade server on 127.0.0.1 until N seconds have
// passed (or until interrupted). Every request is answered with success.

#include "testpeer/lib/KelmTestServer.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    int port = -1;
    int seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s --port P [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    if (port < 0 || port > 65535 || seconds < 0) {
        std::fprintf(stderr, "usage: %s --port P [--seconds N]\n", argv[0]);
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr); // the server's threads inherit the mask

    TKelmTestServer server;
    try {
        port = server.Start(port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("kelm-test-server listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    if (seconds > 0)
        alarm(static_cast<unsigned>(seconds));
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
