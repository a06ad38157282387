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
    Pool->insert(Text);
    return Text;
}

} // namespace Structure
