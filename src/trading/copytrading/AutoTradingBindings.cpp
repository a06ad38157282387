/*
 * Keeps the pairing of outside and platform positions in a small ordered list and turns it into a
 * text file and back. Saving writes the bytes of FormatBindings; loading reads a bounded number of
 * bytes and hands them to ParseBindings, which checks each line by itself and builds the map
 * through Set. Reading accepts more than is written: bare LF line ends, a comma in the volume, any
 * case of the type. A refused line is reported and does not make the load fail.
 */
#include "trading/copytrading/AutoTradingBindings.h"

#include "platform/BoundedRead.h"
#include "platform/CodePage.h"
#include "trading/copytrading/AutoTradingPositionsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

namespace AutoTrading {

const TKelmPositionData* TAutotradingMTPositionsBindingArray::Find(std::int64_t MTPositionID) const {
    for (const auto& [Key, Data] : FItems) {
        if (Key == MTPositionID) {
            return &Data;
        }
    }
    return nullptr;
}

// The pointer goes into the vector: a Set that appends or a Remove may make it invalid, so it must
// not be kept across them.
TKelmPositionData* TAutotradingMTPositionsBindingArray::Find(std::int64_t MTPositionID) {
    for (auto& [Key, Data] : FItems) {
        if (Key == MTPositionID) {
            return &Data;
        }
    }
    return nullptr;
}

void TAutotradingMTPositionsBindingArray::Set(std::int64_t MTPositionID, const TKelmPositionData& Data) {
    if (TKelmPositionData* Existing = Find(MTPositionID)) {
        *Existing = Data;
        return;
    }
    FItems.emplace_back(MTPositionID, Data);
}

bool TAutotradingMTPositionsBindingArray::Remove(std::int64_t MTPositionID) {
    for (auto It = FItems.begin(); It != FItems.end(); ++It) {
        if (It->first == MTPositionID) {
            FItems.erase(It);
            return true;
        }
    }
    return false;
}

// Ask only for IDs above 0: bindings still waiting hold 0 or less, -1 by default, and would match
// such a value.
std::int64_t TAutotradingMTPositionsBindingArray::GetMTIDByKelmID(std::int64_t KelmPositionID) const {
    for (const auto& [Key, Data] : FItems) {
        if (Data.PositionID == KelmPositionID) {
            return Key;
        }
    }
    return -1;
}

namespace {

// The volume with "." and no more decimals than it has (units are thousandths).
QString FormatUnits(std::int64_t Units) {
    QString Text = QString::number(Units / cVolumeUnitsPerLot);
    const std::int64_t Fraction = Units % cVolumeUnitsPerLot;
    if (Fraction != 0) {
        // Padding keeps the place value: 1050 units leave 50, which becomes "050", then "05", so
        // the text is "1.05" and not "1.5". The loop ends because the fraction is not 0.
        QString Digits = QString::number(Fraction).rightJustified(3, u'0');
        while (Digits.endsWith(u'0')) {
            Digits.chop(1);
        }
        Text += u'.' + Digits;
    }
    return Text;
}

bool ParseID(QStringView Text, std::int64_t& Value) {
    const QStringView Digits = Text.startsWith(u'-') ? Text.mid(1) : Text;
    // A 64-bit number has at most 19 digits; toLongLong still refuses one that overflows, such as
    // 9999999999999999999. A plus sign is refused below, while a minus passes and is left to the
    // caller's range check.
    if (Digits.isEmpty() || Digits.size() > 19) {
        return false;
    }
    for (const QChar C : Digits) {
        if (C < u'0' || C > u'9') {
            return false;
        }
    }
    bool Ok = false;
    Value = Text.toLongLong(&Ok);
    return Ok;
}

} // namespace

QByteArray FormatBindings(const TAutotradingMTPositionsBindingArray& Bindings) {
    QString Text;
    for (const auto& [Key, Data] : Bindings.Items()) {
        // A binding still waiting for its platform position is left out, so this file does not
        // carry it over a restart.
        if (Key <= 0 || Data.PositionID <= 0) {
            continue;
        }
        // Joined, not substituted: a symbol may itself hold "%1".
        Text += QString::number(Key) + u'|' + Data.Symbol + u'|' + FormatUnits(Data.VolumeUnits) + u'|' +
                Data.OperationType + u'|' + QString::number(Data.PositionID) + QStringLiteral("\r\n");
    }
    return Text.toUtf8();
}

TAutotradingMTPositionsBindingArray ParseBindings(const QByteArray& Bytes, QStringList& Refused) {
    TAutotradingMTPositionsBindingArray Result;
    QString Text;
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being kept for a next call.
    QStringDecoder Utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QByteArrayView Body = Bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(Bytes).sliced(3) : QByteArrayView(Bytes);
    // The conversion runs when the result of decode is assigned to the QString, so hasError must
    // be asked after this line. One bad sequence sends the whole file through the legacy code
    // page.
    Text = Utf8.decode(Body);
    if (Utf8.hasError()) {
        Text = AnsiToUnicode(Body); // written by an earlier version in the legacy code page
    }
    const QList<QStringView> Lines = QStringView(Text).split(u'\n');
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        QStringView Line = Lines[I];
        if (Line.endsWith(u'\r')) {
            Line.chop(1);
        }
        if (Line.trimmed().isEmpty()) {
            continue;
        }
        auto Refuse = [&](const QString& Why) { Refused << QStringLiteral("line %1: %2").arg(I + 1).arg(Why); };
        const QList<QStringView> Fields = Line.split(u'|');
        if (Fields.size() != 5) {
            Refuse(QStringLiteral("%1 fields instead of 5").arg(Fields.size()));
            continue;
        }
        std::int64_t MTID = 0, KelmID = 0;
        if (!ParseID(Fields[0].trimmed(), MTID) || !ParseID(Fields[4].trimmed(), KelmID)) {
            Refuse(QStringLiteral("a position ID is not a whole number"));
            continue;
        }
        // Stays -1 when the text cannot be read, so the check for 0 or less below refuses that
        // case too.
        std::int64_t Units = -1;
        {
            // Earlier versions wrote the locale's separator and up to 15 significant digits.
            QString Volume = Fields[2].trimmed().toString();
            // The comma is taken as a decimal sign: "0,25" is 0.25 lots, while "1.000,5" turns
            // into "1.000.5" and is refused.
            Volume.replace(u',', u'.');
            bool Ok = false;
            const double Lots = QLocale::c().toDouble(Volume, &Ok);
            if (Ok && !Volume.contains(u'e', Qt::CaseInsensitive)) {
                Units = LotsToUnits(Lots);
            }
        }
        const QString Type = Fields[3].trimmed().toString();
        const QString Symbol = Fields[1].trimmed().toString();
        if (Units <= 0) {
            Refuse(QStringLiteral("the volume is not a volume"));
            continue;
        }
        if (Type.compare(QLatin1String("Buy"), Qt::CaseInsensitive) != 0 &&
            Type.compare(QLatin1String("Sell"), Qt::CaseInsensitive) != 0) {
            Refuse(QStringLiteral("the type is neither Buy nor Sell"));
            continue;
        }
        // The outside ID may use the full 64 bits; the platform ID must fit an int, the type in
        // which the command thread passes position IDs.
        if (Symbol.isEmpty() || MTID <= 0 || KelmID <= 0 || KelmID > INT32_MAX) {
            Refuse(QStringLiteral("an empty symbol or an ID out of range"));
            continue;
        }
        TKelmPositionData Data;
        Data.Symbol = Symbol;
        Data.VolumeUnits = Units;
        Data.OperationType = OperationTypeText(Type.compare(QLatin1String("Buy"), Qt::CaseInsensitive) == 0);
        Data.PositionID = KelmID;
        Result.Set(MTID, Data);
    }
    return Result;
}

QString BindingFilePath(const QString& Folder, int AccountID) {
    return QDir(Folder).filePath(QStringLiteral("Autotrading_%1.txt").arg(AccountID));
}

bool SaveBindingsFile(const QString& FileName, const TAutotradingMTPositionsBindingArray& Bindings,
                      QString& Error) {
    const QFileInfo Info(FileName);
    if (!QDir().mkpath(Info.absolutePath())) {
        Error = QStringLiteral("cannot create the folder %1").arg(Info.absolutePath());
        return false;
    }
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly)) {
        Error = File.errorString();
        return false;
    }
    const QByteArray Bytes = FormatBindings(Bindings);
    // Without a commit the temporary file is dropped and the old file stays as it was, so a short
    // write loses nothing already saved.
    if (File.write(Bytes) != Bytes.size() || !File.commit()) {
        Error = File.errorString();
        return false;
    }
    return true;
}

bool LoadBindingsFile(const QString& FileName, TAutotradingMTPositionsBindingArray& Bindings,
                      QStringList& Refused, QString& Error) {
    // Cleared first, so a failed load leaves an empty map and not the earlier bindings.
    Bindings.Clear();
    QFile File(FileName);
    if (!File.exists()) {
        return true;
    }
    if (!File.open(QIODevice::ReadOnly)) {
        Error = File.errorString();
        return false;
    }
    const QByteArray Bytes = ReadAtMost(File, cMaxBindingFileBytes);
    // An oversized file is refused whole: parsing only its beginning would drop the later bindings
    // without a word.
    if (Bytes.size() > cMaxBindingFileBytes) {
        Error = QStringLiteral("the file is larger than %1 bytes").arg(cMaxBindingFileBytes);
        return false;
    }
    Bindings = ParseBindings(Bytes, Refused);
    return true;
}

} // namespace AutoTrading
