/*
 * Gives journal files their local name, by the same rule the receiving thread stores them under,
 * and reads the date out of such a name.
 */
#include "NetworkLayer/messages/JournalFiles.h"

#include "NetworkLayer/listenThread.h"

#include <QStringList>

namespace JournalFiles {

QString LocalName(const QString& ServerName) {
    return TListenThread::JournalStoreName(ServerName);
}

bool FileDate(const QString& FileName, TDateTime& Date) {
    const int Start = FileName.indexOf(QLatin1String("journal"));
    const int Dot = FileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot gives -1 and fails here too, so the length passed to mid is never
    // negative.
    if (Start < 0 || Dot < Start + 7) {
        return false;
    }
    const QStringList Parts = FileName.mid(Start + 7, Dot - Start - 7).split(QLatin1Char('.'));
    if (Parts.size() != 3) {
        return false;
    }
    int Numbers[3] = {};
    for (int I = 0; I < 3; ++I) {
        bool Ok = false;
        Numbers[I] = Parts[I].toInt(&Ok, 10);
        // toInt accepts a sign, so the first character must be a digit: "-5" is refused.
        if (!Ok || Parts[I].isEmpty() || Parts[I].size() > 4 || !Parts[I].front().isDigit()) {
            return false;
        }
    }
    int Year = Numbers[2];
    if (Parts[2].size() <= 2) {
        Year += 2000;
    } else if (Parts[2].size() != 4) {
        return false;
    }
    const QDate Day(Year, Numbers[1], Numbers[0]);
    if (!Day.isValid()) {
        return false;
    }
    // Date is written only on success, as whole days from the epoch.
    Date = double(DateTimeUnit::DateTimeEpoch().daysTo(Day));
    return true;
}

} // namespace JournalFiles
