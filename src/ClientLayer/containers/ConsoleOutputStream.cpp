/*
 * Writes UTF-16 text to standard output as UTF-8, one code unit at a time. Write and Writeln both
 * go through Put, while reading, seeking and the size calls raise.
 */
#include "ClientLayer/containers/ConsoleOutputStream.h"

#include "ClientLayer/containers/ContainerErrors.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

void Put(const QByteArray& Utf8) {
    // The flush brings a failure that stdio would otherwise hold back to this call, where it
    // raises.
    if (std::fwrite(Utf8.constData(), 1, static_cast<size_t>(Utf8.size()), stdout) != static_cast<size_t>(Utf8.size()) ||
        std::fflush(stdout) != 0)
        throw std::system_error(errno, std::generic_category(), "console output");
}

} // namespace

int64_t TConsoleOutputStream::Write(const char* Buffer, int64_t Count) {
    // An odd last byte is not sent: Count 5 sends the units at 0 and 2.
    for (int64_t I = 0; I + 1 < Count; I += 2) {
        char16_t Unit;
        std::memcpy(&Unit, Buffer + I, 2);
        Put(QString(QChar(Unit)).toUtf8());
    }
    return Count;
}

int64_t TConsoleOutputStream::Read(char*, int64_t) {
    ContainerRaise(cInvalidOperation);
}
int64_t TConsoleOutputStream::Seek(int64_t, TSeekOrigin) {
    ContainerRaise(cInvalidOperation);
}
int64_t TConsoleOutputStream::Size() {
    ContainerRaise(cInvalidOperation);
}
void TConsoleOutputStream::SetSize(int64_t) {
    ContainerRaise(cInvalidOperation);
}

void TConsoleOutputStream::Writeln() {
    Put("\n");
}
