#pragma once

// The positions file an outside terminal writes for one copied account, and the snapshot of the
// positions it wants. One line per wanted position: account ID | symbol | side (0 buy, 1 sell) |
// volume in lots ("." or ",") | optional outside position ID.
//
// The file is acted on whole or not at all. A line that cannot be read (a header, a number that is
// not one, a line cut short), a last line without its line break while the file may still be
// being written (the writer may be half-way through it), a file that does not decode or is beyond
// its bounds: nothing of the file is acted on and the copies stay as they are. A line of another account is
// skipped silently: the terminal may write every account into one file. A line of this account that reads but
// does not apply (a symbol not in the list, a side other than 0 or 1, a volume of 0 or finer than the group's
// step) holds its symbol: the copies of that symbol stay as they are, the rest of the file is acted on.

#include "ClientLayer/all_codes_Unit.h"
#include "platform/StableFile.h"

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
inline constexpr int cMaxPositionsFileLines = 100000; // more than this is refused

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
    lvSkipped,    // another account's, or no account: not this reader's
    lvNotApplied, // this account's, reads well, but cannot be acted on: its symbol is held
    lvBlank,      // an empty line
    lvMalformed,  // cannot be read: the file is not acted on
};

TLineVerdict ParsePositionLine(QStringView Line, const TLineContext& Context, TPositionData& Position,
                               QString& Error);

// Same symbol, type, outside ID and volume: one entry counted twice; otherwise appended.
void AddPositionDataForAccount(TPositionsData& Positions, const TPositionData& Position);

// What the command thread is handed: the wanted positions, and the symbols whose copies stay as
// they are whatever the positions say.
struct TPositionsSnapshot {
    TPositionsData Positions;
    QSet<QString> HeldSymbols;
};

struct TPositionsFileResult {
    bool Whole = false; // every line read and the file within its bounds: it may be acted on
    TPositionsData Positions;
    QSet<QString> HeldSymbols; // symbols of lines that did not apply
    int RefusedLine = 0;       // 1-based number of the line that could not be read; 0 for the file
    QString Error;             // why the file is not acted on: "line n: why" or the file's fault
    QStringList NotApplied;    // "line n: why" for each line that did not apply
    // The account's own lines in the file's order, each by its first five fields, read or not:
    // what a rewrite caught half-way is told by (see platform/StableFile.h). LastUnended: the file's
    // last line, whoever's, has no break.
    TTakenLines Lines;
};

// The file's text: UTF-8 or UTF-16 by their byte-order marks, else UTF-8 when it is valid UTF-8,
// else the legacy code page. False for a text that does not decode.
bool DecodePositionsFile(const QByteArray& Bytes, QString& Text);

// LastLineAtRest: the file has held still long enough that a last line without its line break is
// whole (see platform/StableFile.h); otherwise such a line refuses the file.
TPositionsFileResult ParsePositionsFile(const QByteArray& Bytes, const TLineContext& Context,
                                        bool LastLineAtRest = false);

} // namespace AutoTrading
