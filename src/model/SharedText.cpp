#include "model/SharedText.h"

#include <QSet>

#include <mutex>

namespace Structure {

QString SharedText(const QString& Text) {
    if (Text.isEmpty()) {
        return Text;
    }
    static std::mutex Lock;
    static QSet<QString>* Pool = new QSet<QString>; // the texts live as long as the program
    std::lock_guard<std::mutex> Guard(Lock);
    const auto It = Pool->constFind(Text);
    if (It != Pool->constEnd()) {
        return *It;
    }
    // A buffer of the pool's own: Text may be a value of a message read on another thread, whose
    // heap the pool would otherwise pin for good.
    const QString Own(Text.constData(), Text.size());
    Pool->insert(Own);
    return Own;
}

} // namespace Structure
