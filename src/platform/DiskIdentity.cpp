/*
 * Identifies the disk under a path by its serial, firmware and model. The path's device number
 * leads through sysfs to the block device's folder, a partition is exchanged for its whole disk,
 * and the attributes are read there, with udev's record as the last resort for the serial.
 * Identity is written only after a serial was found, so a failed call leaves it as it was.
 */
#include "platform/DiskIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

constexpr qint64 MaxAttributeSize = 4096;

QByteArray ReadAttribute(const QString& FileName) {
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    // An attribute that cannot be opened and a blank one both come back empty, so the callers'
    // fallbacks treat them alike.
    return F.read(MaxAttributeSize).trimmed();
}

// ID_SERIAL_SHORT from udev's record of the device, when sysfs has no serial.
QByteArray UdevSerial(unsigned Major, unsigned Minor) {
    QFile F(QStringLiteral("/run/udev/data/b%1:%2").arg(Major).arg(Minor));
    if (!F.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> Lines = F.read(64 * 1024).split('\n');
    for (const QByteArray& Line : Lines)
        if (Line.startsWith("E:ID_SERIAL_SHORT="))
            return Line.mid(18).trimmed();
    return {};
}

} // namespace

QByteArray PadIdentityField(const QByteArray& Text, int Size) {
    QByteArray R = Text.left(Size);
    R.append(QByteArray(Size - R.size(), ' '));
    return R;
}

bool TSysfsDiskIdentitySource::ReadDiskIdentify(TDiskIdentity& Identity) {
    struct stat St {};
    if (::stat(QFile::encodeName(FPath).constData(), &St) != 0)
        return false;
    // A partition's device folder lies inside the whole disk's.
    QString Dev =
        QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(St.st_dev)).arg(minor(St.st_dev)))
            .canonicalFilePath();
    if (Dev.isEmpty())
        return false;
    // For example, block/sda/sda1 holds an entry named partition, and its parent block/sda is the
    // disk.
    if (QFile::exists(Dev + QStringLiteral("/partition")))
        Dev = QFileInfo(Dev).path();
    QByteArray Serial = ReadAttribute(Dev + QStringLiteral("/device/serial"));
    if (Serial.isEmpty())
        Serial = ReadAttribute(Dev + QStringLiteral("/serial"));
    if (Serial.isEmpty()) {
        // Read afresh from the disk's folder, because St may still hold a partition's number.
        const QByteArray DevNo = ReadAttribute(Dev + QStringLiteral("/dev"));
        const QList<QByteArray> MM = DevNo.split(':');
        if (MM.size() == 2)
            Serial = UdevSerial(MM[0].toUInt(), MM[1].toUInt());
    }
    if (Serial.isEmpty())
        return false;
    QByteArray Firmware = ReadAttribute(Dev + QStringLiteral("/device/firmware_rev"));
    if (Firmware.isEmpty())
        Firmware = ReadAttribute(Dev + QStringLiteral("/device/rev"));
    // A missing model or firmware is no failure: it becomes a field of blanks.
    const QByteArray Model = ReadAttribute(Dev + QStringLiteral("/device/model"));
    Identity.Serial = PadIdentityField(Serial, 20);
    Identity.Firmware = PadIdentityField(Firmware, 8);
    Identity.Model = PadIdentityField(Model, 40);
    return true;
}
