#pragma once

// The identity of the disk that holds the user's profile: the machine part of the saved-password
// key. Read-only; never needs root.

#include <QByteArray>
#include <QString>

struct TDiskIdentity {
    QByteArray Serial;   // 20 bytes, blank-padded
    QByteArray Firmware; // 8 bytes
    QByteArray Model;    // 40 bytes
};

class IDiskIdentitySource {
public:
    virtual ~IDiskIdentitySource() = default;
    // False when the identity cannot be read.
    virtual bool ReadDiskIdentify(TDiskIdentity& Identity) = 0;
};

// Reads sysfs (and udev's database) for the block device holding Path.
class TSysfsDiskIdentitySource : public IDiskIdentitySource {
public:
    explicit TSysfsDiskIdentitySource(QString Path) : FPath(std::move(Path)) {}
    bool ReadDiskIdentify(TDiskIdentity& Identity) override;

private:
    QString FPath;
};

// Blank-pads or cuts Text to Size bytes, as the drive's identify block holds its strings.
QByteArray PadIdentityField(const QByteArray& Text, int Size);
