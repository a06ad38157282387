#pragma once

// Quote-history files of the archive import: the file name (symbol and timeframe in minutes), the
// bar lines ("yyyy.mm.dd,HH:mm,open,high,low,close,volume"), the bar alignment, the time shift
// and the price and volume texts the server takes. Pure functions, any thread (the texts of a
// refusal come with the request). Bar times are
// kept in whole minutes until they are sent, so shifting and range checks are exact.

#include "ClientLayer/all_codes_Unit.h"
#include "model/Unit_QueryTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ArchiveFile {

// Bounds of what one file may hold: larger files are refused, longer lines are invalid.
constexpr qint64 cMaxFileBytes = 256LL * 1024 * 1024;
constexpr int cMaxLineLength = 512;
// Bars one request may carry: a file goes in one request, so a file with more bars is refused.
// 200,000 bars keep a request well below what the server takes in one frame.
constexpr int cMaxBarsPerFile = 200000;

// The timeframes a file may hold, in minutes.
bool IsFileTimeframe(int Minutes);

// Splits a file name without extension into a model symbol and the timeframe: at the shortest
// trailing number that is a file timeframe and whose preceding text SymbolOf names (case
// ignored; SymbolOf returns the model's spelling, or empty). False when there is no such split.
bool ParseArchiveFileName(const QString& BaseName, const std::function<QString(const QString&)>& SymbolOf,
                          QString& Symbol, int& Minutes);

// A line's fields are a bar: at least seven, a date "yyyy.mm.dd", a time "HH:mm" and numbers
// (point as decimal separator) from the third on.
bool StringReviews(const QStringList& Fields);

// The bar time of valid fields in minutes since 30 December 1899.
qint64 BarMinutes(const QStringList& Fields);
// M1: any minute; M15: minutes a multiple of 15; H1 and D1: whole hours.
bool IsBarTimeOfPeriod(qint64 Minutes, int PeriodMinutes);

// The price as a count of the symbol's smallest unit, without a point: "1.2" with 5 digits is
// "120000"; decimals beyond the digits are cut.
QString NormalizePriceText(const QString& Price, int Digits);
// The integer volume scaled by 10^(Digits - decimals of the open price), rounded half to even;
// none when it is not a number or too large to send.
std::optional<QString> ScaleVolume(const QString& Volume, const QString& Open, int Digits);

// The file's text: UTF-8 or UTF-16 with a byte-order mark, else the system's 8-bit code page.
QString DecodeText(const QByteArray& Content);

enum TFileOutcome { foBars, foInvalidFormat, foUnsupportedFormat, foNoData };

// Why a line is refused, in words. The reader runs off the main thread, where a language change
// rewrites the captions: it is handed its copies.
struct TLineReasons {
    QString LineTooLong, LastLineUnended, NotABar, TimeNotOfTimeframe, VolumeNotWhole, PriceNotWhole;
    // The captions in force. Main thread.
    static TLineReasons Current();
};

struct TFileRequest {
    QString Symbol;
    int Minutes = 0;
    int Digits = 0;
    int TimeDifference = 0; // hours added to the file's times
    TDateTime RangeStart = 0; // the window's range, in server time
    TDateTime RangeEnd = 0;
    // Whether the shifted bar time (server time) is trading time; none: every time is.
    std::function<bool(TDateTime BarTime)> IsTradeTime;
    // The file has held still long enough that a last line without its break is whole.
    bool LastLineAtRest = false;
    TLineReasons Reasons;
};

// A line the reader refused: foInvalidFormat (does not read, or a price is no whole number of
// points) or foUnsupportedFormat (its time does not fit the timeframe).
struct TBadLine {
    int Line = 0; // 1 for the file's first
    TFileOutcome Kind = foInvalidFormat;
    QStringList Fields; // the first seven
    QString Why;
};

struct TFileResult {
    // foBars when a bar is to be sent; else the kind of the first refused line, or foNoData.
    TFileOutcome Outcome = foNoData;
    // Oldest first.
    QList<Unit_QueryTypes::TArchiveQuote> Bars;
    // The first unsupported line's fields (foUnsupportedFormat).
    QStringList BadFields;
    // The first refused line: the file stops there and none of it goes.
    QList<TBadLine> BadLines;
    int BarLines = 0; // lines that became bars
};

// Whether a price text as sent is a whole number of points: digits, optionally after a minus.
bool IsWholePriceText(const QString& Price);

// Reads the file's text into bars as the import sends them. The first line that does not read ends
// the file and nothing of it is sent; so does a last line without its line break unless the file is
// at rest (LastLineAtRest: else the writer may be half-way through it, "…,15" cut to "…,1" still
// reads).
TFileResult ReadArchiveText(const QString& Text, const TFileRequest& Request);

} // namespace ArchiveFile
