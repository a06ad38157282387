#pragma once

// The positions file an outside terminal writes for one copied account, and the snapshot of the
// positions it wants. One line per wanted position: account ID | symbol | side (0 buy, 1 sell) |
// volume in lots ("." or ",") | optional outside position ID.
//
// A line that cannot be read (a header, a number that is not one, a line cut short) is skipped and
// reported, and the rest of the file is acted on: the terminal's other positions still count. A
// file written half-way is kept out by the reader, which acts only on a file that read the same
// twice. Lines that read well but do not apply (another account, an unknown symbol, a side other
// than 0 or 1, a volume finer than the group's step) are skipped silently, as the terminal may
// legitimately write them. A file that does not decode or is too large is not acted on at all.

#include "ClientLayer/all_codes_Unit.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace AutoTrading {

// Volumes are counted in thousandths of a lot, the finest step there is: 0.1 × 3 is then exactly
// 0.3, and commands compare with positions without a tolerance.
inline constexpr std::int64_t cVolumeUnitsPerLot = 1000;
// Beyond this a volume is no volume anyone trades (and stays far from overflow after a coefficient).
inline constexpr std::int64_t cMaxVolumeUnits = std::int64_t(1000000000) * cVolumeUnitsPerLot;
// A positions file larger than this, or with more lines, is refused whole.
inline constexpr qint64 cMaxPositionsFileBytes = 4 * 1024 * 1024;
inline constexpr int cMaxPositionsFileLines = 100000;

// Lots to units, to the nearest unit; -1 for a value that is no volume.
std::int64_t LotsToUnits(double Lots);
double UnitsToLots(std::int64_t Units);

const QString& OperationTypeText(bool Buy); // "Buy" / "Sell"

// One wanted position (TPositionData), with the symbol by name.
struct TPositionData {
    QString Symbol;
    QString OperationType; // "Buy" or "Sell"
    std::int64_t VolumeUnits = 0;
    int Count = 1;               // identical lines in the file
    std::int64_t PositionID = -1; // the outside terminal's ID; -1: none
    bool operator==(const TPositionData&) const = default;
};
using TPositionsData = std::vector<TPositionData>;

// What a line is read against: the reader's account, its group's position step, the symbols.
struct TLineContext {
    int AccountID = 0;
    TPositionStep Step = ps0_001;
    QSet<QString> Symbols;
};

enum class TLineVerdict {
    lvUsed,      // a wanted position of this account
    lvSkipped,   // reads well but does not apply here
    lvBlank,     // an empty line
    lvMalformed, // cannot be read: skipped and reported
};

TLineVerdict ParsePositionLine(QStringView Line, const TLineContext& Context, TPositionData& Position,
                               QString& Error);

// Same symbol, type, outside ID and volume: one entry counted twice; otherwise appended.
void AddPositionDataForAccount(TPositionsData& Positions, const TPositionData& Position);

struct TPositionsFileResult {
    bool Whole = false; // the file decoded within its bounds: the snapshot may be acted on
    TPositionsData Positions;
    int RefusedLine = 0; // 1-based number of the first line that could not be read
    QString Error;       // why the file is not usable, or why its first refused line is not
    QStringList Refused; // every line that could not be read: "line n: why"
};

// The file's text: UTF-8 or UTF-16 by their byte-order marks, else UTF-8 when it is valid UTF-8,
// else the legacy code page. False for a text that does not decode.
bool DecodePositionsFile(const QByteArray& Bytes, QString& Text);

TPositionsFileResult ParsePositionsFile(const QByteArray& Bytes, const TLineContext& Context);

} // namespace AutoTrading
