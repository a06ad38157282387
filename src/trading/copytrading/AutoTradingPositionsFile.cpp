/*
 * Turns the bytes of a positions file into the positions wanted for one account.
 * ParsePositionsFile checks the size, decodes the text, splits it and puts the lines through
 * ParsePositionLine, and equal positions are merged into one entry with a count. A malformed line
 * refuses the whole file, while a readable line that cannot be applied only holds its symbol.
 * Volumes are kept in whole units, so that they can be compared exactly. Beside the positions, the
 * result carries the account's own lines in a normal form, which a later refusal leaves in place.
 */
#include "trading/copytrading/AutoTradingPositionsFile.h"

#include "platform/CodePage.h"

#include <QLocale>
#include <QStringDecoder>

#include <cmath>

namespace AutoTrading {

namespace {

// Only ASCII digits pass; QChar's own digit test would also take those of other scripts. Empty
// text fails, which is how ParseInt32 refuses a lone "-".
bool IsDigits(QStringView Text) {
    if (Text.isEmpty()) {
        return false;
    }
    for (const QChar C : Text) {
        if (C < u'0' || C > u'9') {
            return false;
        }
    }
    return true;
}

// A decimal integer with an optional minus sign, within 32 bits.
bool ParseInt32(QStringView Text, int& Value) {
    const QStringView Digits = Text.startsWith(u'-') ? Text.mid(1) : Text;
    // The largest 32-bit values have ten digits, so longer text is refused, leading zeros
    // included. Ten digits always fit the 64-bit conversion, and the range check then catches a
    // value such as 3000000000.
    if (!IsDigits(Digits) || Digits.size() > 10) {
        return false;
    }
    bool Ok = false;
    const qlonglong V = Text.toLongLong(&Ok);
    if (!Ok || V < INT32_MIN || V > INT32_MAX) {
        return false;
    }
    Value = int(V);
    return true;
}

// Digits, optionally a "." or "," and more digits: the volume exactly, in units, and the number of
// decimals written. False for anything else (thousands separators, signs, exponents, "1.").
bool ParseVolume(QStringView Text, std::int64_t& Units, int& Decimals) {
    // A comma is the decimal mark only when there is no point. "1,000.5" leaves "1,000" as the
    // whole part and is refused, while "1,000" alone reads as 1 with three decimals.
    qsizetype Separator = Text.indexOf(u'.');
    if (Separator < 0) {
        Separator = Text.indexOf(u',');
    }
    const QStringView Whole = Separator < 0 ? Text : Text.left(Separator);
    const QStringView Fraction = Separator < 0 ? QStringView() : Text.mid(Separator + 1);
    // The limit of 12 digits leaves room for the multiplication by the units per lot in 64 bits.
    if (!IsDigits(Whole) || Whole.size() > 12 || (Separator >= 0 && !IsDigits(Fraction))) {
        return false;
    }
    Decimals = int(Fraction.size());
    std::int64_t Value = Whole.toLongLong();
    Value *= cVolumeUnitsPerLot;
    // Decimals past the third only count when they are not zero: "0.1000" is 0.1.
    std::int64_t Scale = cVolumeUnitsPerLot / 10;
    // Each digit adds its share: "0.125" gives 100 + 20 + 5 = 125 units, after which Scale is 0.
    // From there on digits are only tested for being zero, so "0.1255" ends with -1. That still
    // returns true, and ParsePositionLine then holds the symbol instead of refusing the file.
    for (qsizetype I = 0; I < Fraction.size(); ++I) {
        const int Digit = Fraction[I].unicode() - u'0';
        if (Scale > 0) {
            Value += Digit * Scale;
            Scale /= 10;
        } else if (Digit != 0) {
            Units = -1; // finer than any step: the caller skips it
            return true;
        }
    }
    Units = Value;
    return true;
}

// Decimals a volume may carry in a group of that step, trailing zeros not counted.
int SignificantDecimals(QStringView Text) {
    qsizetype Separator = Text.indexOf(u'.');
    if (Separator < 0) {
        Separator = Text.indexOf(u',');
    }
    if (Separator < 0) {
        return 0;
    }
    QStringView Fraction = Text.mid(Separator + 1);
    // "0.150" counts 2 decimals and "1.000" counts 0, so padding with zeros never makes a volume
    // too fine for the step.
    while (Fraction.endsWith(u'0')) {
        Fraction.chop(1);
    }
    return int(Fraction.size());
}

// The account's lines by their first five fields, blanks around them trimmed and empty ones at the
// end dropped: a field after the fifth (a profit) changes nothing, and a line cut short is the start
// of the line it was cut from. A last line cut inside its account field is nobody's yet: the read
// then holds one line fewer.
TTakenLines AccountLines(const QList<QStringView>& Lines, bool LastUnended, int AccountID) {
    TTakenLines Result;
    Result.LastUnended = LastUnended;
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        QStringView Line = Lines[I];
        if (Line.endsWith(u'\r')) {
            Line.chop(1);
        }
        if (Line.trimmed().isEmpty()) {
            continue;
        }
        QList<QStringView> Fields = Line.split(u'|');
        // With no separator after it, "12" may be the beginning of "123"; once a "|" follows, the
        // account number is complete.
        if (Fields.size() == 1 && LastUnended && I + 1 == Lines.size()) {
            continue;
        }
        if (Fields.size() > 5) {
            Fields.resize(5);
        }
        for (QStringView& Field : Fields) {
            Field = Field.trimmed();
        }
        // "7|EURUSD|0|0.1||" and "7|EURUSD|0|0.1" come out the same.
        while (!Fields.isEmpty() && Fields.last().isEmpty()) {
            Fields.removeLast();
        }
        int ID = 0;
        if (Fields.isEmpty() || !ParseInt32(Fields[0], ID) || ID != AccountID) {
            continue;
        }
        QString Taken;
        for (qsizetype F = 0; F < Fields.size(); ++F) {
            if (F > 0) {
                Taken += u'|';
            }
            Taken += Fields[F];
        }
        // Built from decoded text and stored as UTF-8, so saving the same lines in another
        // encoding gives the same bytes here.
        Result.Lines << Taken.toUtf8();
    }
    return Result;
}

} // namespace

// -1 stands for a volume that is not finite or is beyond the maximum; testing first keeps llround
// within its range. Rounding to the nearest unit, not truncating, keeps a double that lies just
// below its decimal value from losing a unit. Callers pass the absolute volume, as a negative one
// would yield negative units.
std::int64_t LotsToUnits(double Lots) {
    if (!std::isfinite(Lots) || std::fabs(Lots) > double(cMaxVolumeUnits) / cVolumeUnitsPerLot) {
        return -1;
    }
    return std::llround(Lots * double(cVolumeUnitsPerLot));
}

double UnitsToLots(std::int64_t Units) {
    return double(Units) / double(cVolumeUnitsPerLot);
}

// The file's positions and the account's both take their text from here, so the two compare equal.
// The strings are static, so the reference stays valid.
const QString& OperationTypeText(bool Buy) {
    static const QString BuyText = QStringLiteral("Buy");
    static const QString SellText = QStringLiteral("Sell");
    return Buy ? BuyText : SellText;
}

// Account, side and volume are parsed before the account is compared, so a malformed line of
// another account refuses the file too. Faults found after that comparison concern this account
// alone and give lvNotApplied.
TLineVerdict ParsePositionLine(QStringView Line, const TLineContext& Context, TPositionData& Position,
                               QString& Error) {
    Error.clear();
    if (Line.trimmed().isEmpty()) {
        return TLineVerdict::lvBlank;
    }
    QList<QStringView> Fields = Line.split(u'|');
    for (QStringView& Field : Fields) {
        Field = Field.trimmed();
    }
    while (!Fields.isEmpty() && Fields.last().isEmpty()) {
        Fields.removeLast(); // empty fields at the end count as absent
    }
    if (Fields.size() < 4) {
        Error = QStringLiteral("the line has %1 of 4 fields").arg(Fields.size());
        return TLineVerdict::lvMalformed;
    }
    // Enough fields but no account number: the line belongs to nobody and is passed over without
    // an error.
    if (Fields[0].isEmpty()) {
        return TLineVerdict::lvSkipped;
    }
    int AccountID = 0;
    if (!ParseInt32(Fields[0], AccountID)) {
        Error = QStringLiteral("\"%1\" is not a valid integer value").arg(Fields[0]);
        return TLineVerdict::lvMalformed;
    }
    int Side = 0;
    if (!ParseInt32(Fields[2], Side)) {
        Error = QStringLiteral("\"%1\" is not a valid integer value").arg(Fields[2]);
        return TLineVerdict::lvMalformed;
    }
    std::int64_t Units = 0;
    int Decimals = 0;
    if (!ParseVolume(Fields[3], Units, Decimals)) {
        Error = QStringLiteral("\"%1\" is not a valid floating point value").arg(Fields[3]);
        return TLineVerdict::lvMalformed;
    }
    if (AccountID != Context.AccountID) {
        return TLineVerdict::lvSkipped;
    }
    // The symbol is filled in before the checks because the caller holds Position.Symbol when the
    // line is not applied. The first check that fails supplies the message.
    Position = TPositionData();
    Position.Symbol = Fields[1].toString();
    if (!Context.Symbols.contains(Position.Symbol)) {
        Error = QStringLiteral("the symbol \"%1\" is not in the symbol list").arg(Position.Symbol);
    } else if (Side != 0 && Side != 1) {
        Error = QStringLiteral("the side %1 is neither 0 (buy) nor 1 (sell)").arg(Side);
    } else if (Units <= 0 || Units > cMaxVolumeUnits) {
        Error = QStringLiteral("the volume %1 is no volume that can be traded").arg(Fields[3]);
    } else if (SignificantDecimals(Fields[3]) > PositionStepDigits(Context.Step, 0)) {
        Error = QStringLiteral("the volume %1 is finer than the group's step").arg(Fields[3]);
    }
    if (!Error.isEmpty()) {
        return TLineVerdict::lvNotApplied;
    }
    Position.OperationType = OperationTypeText(Side == 0);
    Position.VolumeUnits = Units;
    // The ID is optional, and one that does not parse is no error: PositionID then keeps its
    // default. 19 digits is the length of the largest 64-bit value, and toLongLong refuses those
    // beyond it.
    if (Fields.size() >= 5 && IsDigits(Fields[4]) && Fields[4].size() <= 19) {
        bool Ok = false;
        const qlonglong ID = Fields[4].toLongLong(&Ok);
        if (Ok && ID > 0) {
            Position.PositionID = ID;
        }
    }
    return TLineVerdict::lvUsed;
}

// Two equal lines become one entry with Count 2, which ParseSnapshot turns back into two commands.
// A Count already in Position is ignored.
void AddPositionDataForAccount(TPositionsData& Positions, const TPositionData& Position) {
    for (TPositionData& Entry : Positions) {
        if (Entry.Symbol == Position.Symbol && Entry.OperationType == Position.OperationType &&
            Entry.PositionID == Position.PositionID && Entry.VolumeUnits == Position.VolumeUnits) {
            ++Entry.Count;
            return;
        }
    }
    TPositionData Added = Position;
    Added.Count = 1;
    Positions.push_back(Added);
}

bool DecodePositionsFile(const QByteArray& Bytes, QString& Text) {
    // Text is overwritten even when decoding fails, so it is only good after a true result.
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    auto Decode = [&](QStringConverter::Encoding Encoding, qsizetype Skip) {
        QStringDecoder Decoder(Encoding, QStringConverter::Flag::Stateless);
        Text = Decoder.decode(QByteArrayView(Bytes).sliced(Skip));
        return !Decoder.hasError();
    };
    // A byte order mark settles the encoding: if the rest does not decode, the file is refused and
    // no other encoding is tried.
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        return Decode(QStringConverter::Utf8, 3);
    }
    if (Bytes.startsWith("\xFF\xFE")) {
        // An odd number of bytes means the last UTF-16 unit is cut in half.
        return Bytes.size() % 2 == 0 && Decode(QStringConverter::Utf16LE, 2);
    }
    if (Bytes.startsWith("\xFE\xFF")) {
        return Bytes.size() % 2 == 0 && Decode(QStringConverter::Utf16BE, 2);
    }
    // UTF-8 goes before the ANSI code page because it can fail: accented ANSI text is rarely valid
    // UTF-8, while the ANSI reading reports no failure and so has to come last.
    if (Decode(QStringConverter::Utf8, 0)) {
        return true;
    }
    Text = AnsiToUnicode(Bytes);
    return true;
}

TPositionsFileResult ParsePositionsFile(const QByteArray& Bytes, const TLineContext& Context,
                                        bool LastLineAtRest) {
    TPositionsFileResult Result;
    if (Bytes.size() > cMaxPositionsFileBytes) {
        Result.Error = QStringLiteral("the file is larger than %1 bytes").arg(cMaxPositionsFileBytes);
        return Result;
    }
    QString Text;
    if (!DecodePositionsFile(Bytes, Text)) {
        Result.Error = QStringLiteral("the file's text does not decode");
        return Result;
    }
    // UTF-16 text without a byte order mark can end up here: its ASCII characters carry zero
    // bytes, which are valid UTF-8.
    if (Text.contains(QChar(0))) {
        Result.Error = QStringLiteral("the file holds a NUL character");
        return Result;
    }
    // The pieces are views into Text, which must stay unchanged while they are used. Even an empty
    // text gives one piece, so last() is valid.
    QList<QStringView> Lines = QStringView(Text).split(u'\n');
    // The piece after the last line break: nothing when the file ends with one. Anything else is
    // a last line its writer may not have finished ("0.15" cut to "0.1" still reads), unless the
    // file has stayed so long enough.
    const bool Unfinished = !Lines.last().trimmed().isEmpty();
    const int LastLine = int(Lines.size());
    // Taken before the last piece is dropped, so that an unfinished line is on record as well.
    Result.Lines = AccountLines(Lines, Unfinished, Context.AccountID);
    // "a\nb\n" splits into three pieces and loses the empty third. For "a\nb" the piece "b" stays
    // only when the file has been at rest; otherwise it is dropped unread and refused below.
    if (!Unfinished || !LastLineAtRest)
        Lines.removeLast();
    // A dropped unfinished line still counts, so the limit does not depend on whether the file is
    // at rest.
    if (Lines.size() + (Unfinished && !LastLineAtRest ? 1 : 0) > cMaxPositionsFileLines) {
        Result.Error = QStringLiteral("the file has more than %1 lines")
                           .arg(QLocale(QLocale::English).toString(cMaxPositionsFileLines));
        return Result;
    }
    for (qsizetype I = 0; I < Lines.size() && Result.Error.isEmpty(); ++I) {
        QStringView Line = Lines[I];
        if (Line.endsWith(u'\r')) {
            Line.chop(1);
        }
        TPositionData Position;
        QString Error;
        switch (ParsePositionLine(Line, Context, Position, Error)) {
        case TLineVerdict::lvUsed:
            AddPositionDataForAccount(Result.Positions, Position);
            break;
        case TLineVerdict::lvNotApplied:
            // One such line holds its symbol as a whole: ReconcileCommands then also passes over
            // the symbol's good lines and leaves its commands alone.
            Result.HeldSymbols.insert(Position.Symbol);
            Result.NotApplied << QStringLiteral("line %1: %2").arg(I + 1).arg(Error);
            break;
        case TLineVerdict::lvSkipped:
        case TLineVerdict::lvBlank:
            break;
        case TLineVerdict::lvMalformed:
            Result.RefusedLine = int(I + 1);
            Result.Error = QStringLiteral("line %1: %2").arg(I + 1).arg(Error);
            break;
        }
    }
    // Checked last, so a malformed line further up is the one reported.
    if (Result.Error.isEmpty() && Unfinished && !LastLineAtRest) {
        Result.RefusedLine = LastLine;
        Result.Error = QStringLiteral("line %1: it has no line break at its end, the file may still be being written")
                           .arg(LastLine);
    }
    // Positions gathered before the failure must not get out: taken for the full list, they would
    // have the copies of the unread lines closed.
    if (!Result.Error.isEmpty()) {
        // What the file's lines were stays: a refusal may be a rewrite caught half-way.
        Result.Positions.clear();
        Result.HeldSymbols.clear();
        Result.NotApplied.clear();
        return Result;
    }
    // A file with no line for this account gets here too: it is whole and wants no positions.
    Result.Whole = true;
    return Result;
}

} // namespace AutoTrading
