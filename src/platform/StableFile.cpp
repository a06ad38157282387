#include "platform/StableFile.h"

#include <QFileInfo>

TFileStamp StampOf(const QString& Path) {
    QFileInfo Info(Path);
    Info.setCaching(false);
    TFileStamp Stamp;
    if (!Info.exists() || !Info.isFile())
        return Stamp;
    Stamp.Exists = true;
    Stamp.Size = Info.size();
    Stamp.Modified = Info.lastModified().toUTC();
    return Stamp;
}

qint64 StampAgeMs(const TFileStamp& Stamp) {
    return Stamp.Modified.msecsTo(QDateTime::currentDateTimeUtc());
}

bool EndsInsideLine(const QByteArray& Bytes) {
    const bool Le = Bytes.startsWith("\xFF\xFE"), Be = Bytes.startsWith("\xFE\xFF");
    if (Le || Be) {
        if (Bytes.size() <= 2)
            return false;
        return !Bytes.endsWith(Le ? QByteArray("\n\0", 2) : QByteArray("\0\n", 2));
    }
    if (Bytes.startsWith("\xEF\xBB\xBF") && Bytes.size() == 3)
        return false;
    return !Bytes.isEmpty() && !Bytes.endsWith('\n');
}

bool TContentRest::Seen(const QByteArray& Take, std::int64_t Now, bool Long) {
    FLong = Long;
    if (FHas && Take == FContent)
        return false;
    // The first change after a rest starts the run of changes.
    if (FChangingSinceMs < 0)
        FChangingSinceMs = Now;
    FContent = Take;
    FHas = true;
    FSinceMs = Now;
    return true;
}

bool TContentRest::AtRest(std::int64_t Now, int SettleMs, int StableMs) const {
    return FHas && HeldMs(Now) >= (FLong ? StableMs : SettleMs);
}
