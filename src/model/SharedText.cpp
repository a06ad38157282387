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
    // A text cut from a larger buffer (a decoded message's texts share a few) is kept as a copy of
    // its own, so that the pool, which lives as long as the program, holds no more than the text.
    const QString Kept = Text.capacity() > Text.size() ? QString(Text.constData(), Text.size()) : Text;
    Pool->insert(Kept);
    return Kept;
}

} // namespace Structure
