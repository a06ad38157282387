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
