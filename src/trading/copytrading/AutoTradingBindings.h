#pragma once

// Which platform position copies which outside position, per copied account, so that the copies
// are recognised after a restart. The file "Autotrading_<account>.txt" holds one line per binding
// whose both IDs are known: outside ID | symbol | volume | "Buy"/"Sell" | platform position ID,
// lines ended by CR LF, the volume with "." (files of earlier versions wrote the locale's
// separator, "," is read as well), UTF-8 (earlier files in the legacy code page read as well).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace AutoTrading {

inline constexpr qint64 cMaxBindingFileBytes = 4 * 1024 * 1024;

// One binding (TKelmPositionData): the platform position that copies an outside one.
struct TKelmPositionData {
    QString Symbol;
    std::int64_t VolumeUnits = 0; // after the coefficient
    QString OperationType;        // "Buy" / "Sell"
    std::int64_t PositionID = -1; // the platform position; 0 or less while waiting for it
    bool operator==(const TKelmPositionData&) const = default;
};

// The bindings by outside position ID, in the order they were made (the order the file keeps).
class TAutotradingMTPositionsBindingArray {
public:
    const TKelmPositionData* Find(std::int64_t MTPositionID) const;
    TKelmPositionData* Find(std::int64_t MTPositionID);
    // Replaces the binding of that ID in its place, or appends it.
    void Set(std::int64_t MTPositionID, const TKelmPositionData& Data);
    bool Remove(std::int64_t MTPositionID);
    // The outside ID bound to that platform position; -1 when none is.
    std::int64_t GetMTIDByKelmID(std::int64_t KelmPositionID) const;
    int Count() const { return int(FItems.size()); }
    const std::vector<std::pair<std::int64_t, TKelmPositionData>>& Items() const { return FItems; }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::pair<std::int64_t, TKelmPositionData>> FItems;
};

// The file's text: only bindings whose outside and platform IDs are both above 0.
QByteArray FormatBindings(const TAutotradingMTPositionsBindingArray& Bindings);
// Reads every line that holds a binding; a later line replaces an earlier one of the same outside
// ID. Lines that do not are listed in Refused (number and reason) and left out.
TAutotradingMTPositionsBindingArray ParseBindings(const QByteArray& Bytes, QStringList& Refused);

// Folder + "/Autotrading_" + account + ".txt".
QString BindingFilePath(const QString& Folder, int AccountID);
// Through a temporary file and a rename; false with the reason when the file could not be written.
bool SaveBindingsFile(const QString& FileName, const TAutotradingMTPositionsBindingArray& Bindings,
                      QString& Error);
// An empty map when the file does not exist; false with the reason when it exists but cannot be read.
bool LoadBindingsFile(const QString& FileName, TAutotradingMTPositionsBindingArray& Bindings,
                      QStringList& Refused, QString& Error);

} // namespace AutoTrading
