/*
 * Gives the locale tests a fixed set of trades, the text a grid shows for their numbers and times
 * under a given locale, and a reader for the members of a zip file held in memory. The reader goes
 * from the end record to the central directory and from there to each member's data, unpacking it
 * with zlib where needed. One broken member fails the whole read, and no partial set is returned.
 */
#include "LocaleFiles_fixture.h"

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"

#include <QtEndian>

#include <zlib.h>

const std::vector<TTradeRow>& TradeRows() {
    // The values a comma locale spoiled in the workbook: prices of 3 and 5 digits, amounts beyond
    // 10^10, a cent below zero.
    static const std::vector<TTradeRow> Rows = {
        {101, "05.03.2025 12:34:56", "EURUSD", 0.10, 0.88699, 5, 900.25},
        {102, "31.12.2024 23:59:59", "XAUUSD", 1.50, 146.758, 3, -10123456789.99},
        {103, "01.01.2025", "GBPUSD", 1000.00, 1.2345, 4, -0.01},
    };
    return Rows;
}

QString GridNumber(double Value, int Digits, const QLocale& Locale) {
    return MoneyFormat::FormatDigits(Value, Digits, Locale);
}

QString GridTime(const TTradeRow& Row, const QLocale& Locale) {
    const QString Text = QLatin1String(Row.Time);
    const QDateTime When = QDateTime::fromString(Text, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // Deal 103's "01.01.2025" has no time part and does not match the pattern, so it is shown as
    // written in every locale.
    return When.isValid() ? GridDateTimeText(DateTimeUnit::ToDateTime(When), false, true, Locale) : Text;
}

namespace {

quint16 U16(const QByteArray& B, qsizetype At) {
    return qFromLittleEndian<quint16>(B.constData() + At);
}
quint32 U32(const QByteArray& B, qsizetype At) {
    return qFromLittleEndian<quint32>(B.constData() + At);
}

bool Inflate(const QByteArray& In, qsizetype Size, QByteArray& Out) {
    z_stream S{};
    // Zip members are raw deflate data; the negative window size tells zlib to expect no header or
    // checksum around them.
    if (inflateInit2(&S, -MAX_WBITS) != Z_OK)
        return false;
    Out.resize(Size);
    S.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.constData()));
    S.avail_in = uInt(In.size());
    S.next_out = reinterpret_cast<Bytef*>(Out.data());
    S.avail_out = uInt(Out.size());
    const int R = inflate(&S, Z_FINISH);
    inflateEnd(&S);
    // Too small a Size stops inflate before the stream's end, too large a one leaves total_out
    // short; both fail.
    return R == Z_STREAM_END && S.total_out == uLong(Size);
}

} // namespace

// Error is written only on failure, so a caller that tests it afterwards must pass it in empty.
QHash<QString, QByteArray> ZipMembers(const QByteArray& Zip, QString& Error) {
    QHash<QString, QByteArray> Members;
    // The end record, then the central directory it points to.
    const qsizetype End = Zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (End < 0 || End + 22 > Zip.size()) {
        Error = QStringLiteral("no end record");
        return {};
    }
    const int Count = U16(Zip, End + 10);
    qsizetype At = U32(Zip, End + 16);
    for (int I = 0; I < Count; ++I) {
        if (At + 46 > Zip.size() || U32(Zip, At) != 0x02014b50) {
            Error = QStringLiteral("a broken directory entry");
            return {};
        }
        const int Method = U16(Zip, At + 10);
        const quint32 Packed = U32(Zip, At + 20), Size = U32(Zip, At + 24);
        const int NameLength = U16(Zip, At + 28);
        const qsizetype Local = U32(Zip, At + 42);
        const QString Name = QString::fromUtf8(Zip.mid(At + 46, NameLength));
        At += 46 + NameLength + U16(Zip, At + 30) + U16(Zip, At + 32);
        if (Local + 30 > Zip.size() || U32(Zip, Local) != 0x04034b50) {
            Error = QStringLiteral("a broken member header: ") + Name;
            return {};
        }
        // The local header's name and extra lengths can differ from the directory's, so they are
        // read again: lengths 19 and 0 put the data at Local + 49.
        const QByteArray Data = Zip.mid(Local + 30 + U16(Zip, Local + 26) + U16(Zip, Local + 28), Packed);
        QByteArray Plain;
        if (Method == 0) {
            Plain = Data;
        } else if (Method != 8 || !Inflate(Data, Size, Plain)) {
            Error = QStringLiteral("a member that does not inflate: ") + Name;
            return {};
        }
        Members.insert(Name, Plain);
    }
    return Members;
}
