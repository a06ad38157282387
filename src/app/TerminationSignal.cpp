/*
 * Brings SIGTERM out of signal context into the event loop: one byte in the pipe wakes the
 * notifier, which empties the pipe and runs the callback as ordinary code. The pipe is shared by
 * the whole program, so only one object may exist at a time.
 */
#include "TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

int Pipe[2] = {-1, -1};

void OnTerm(int) {
    // The handler can interrupt code that is about to read errno, so the old value is put back.
    const int Saved = errno;
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = ::write(Pipe[1], &Byte, 1);
    errno = Saved;
}

} // namespace

TTerminationSignal::TTerminationSignal(std::function<void()> OnSignal, QObject* Parent)
    : QObject(Parent), FOnSignal(std::move(OnSignal)) {
    if (::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char Bytes[16];
        // The pipe is non-blocking, so the loop ends once it is empty; several waiting signals
        // give one callback.
        while (::read(Pipe[0], Bytes, sizeof Bytes) > 0) {
        }
        if (FOnSignal)
            FOnSignal();
    });
    struct sigaction Action = {};
    Action.sa_handler = OnTerm;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &Action, nullptr);
}

TTerminationSignal::~TTerminationSignal() {
    // Back to the default before the pipe goes: a late signal ends the program as usual.
    struct sigaction Action = {};
    Action.sa_handler = SIG_DFL;
    sigemptyset(&Action.sa_mask);
    ::sigaction(SIGTERM, &Action, nullptr);
    delete FNotifier;
    if (Pipe[0] >= 0) {
        ::close(Pipe[0]);
        ::close(Pipe[1]);
        Pipe[0] = Pipe[1] = -1;
    }
}
