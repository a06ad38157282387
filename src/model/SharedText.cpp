#include "model/SharedText.h"
#include "platform/NeverDestroyed.h"

#include <QSet>

#include <mutex>

namespace Structure {

QString SharedText(const QString& Text) {
    if (Text.isEmpty()) {
        return Text;
    }
    // Both live as long as the program: threads share them up to its last moment.
    static std::mutex& Lock = NeverDestroyed<std::mutex>();
    static QSet<QString>* Pool = new QSet<QString>;
    std::lock_guard<std::mutex> Guard(Lock);
    const auto It = Pool->constFind(Text);
    if (It != Pool->constEnd()) {
        return *It;
    }
    // A buffer of the pool's own: Text may be cut from a decoded message's shared buffer, made on
    // the thread that read it, which the pool (it lives as long as the program) would otherwise pin.
    const QString Own(Text.constData(), Text.size());
    Pool->insert(Own);
    return Own;
}

} // namespace Structure
