/*
 * Parses and compares short texts for the windows: whole numbers, boolean words, decimal
 * separators, ASCII case, address sort keys and price marks. The parsers report bad input through
 * their result and throw nothing themselves. The routines share no state except the list of marks,
 * which the two mark lookups search by the text built in MarkText.
 */
#include "ClientLayer/CommonFunctions.h"

QStringList NearOpenPriceMarks;

bool IsWhiteSpaceOnly(const QString& Text) {
    // QChar::isSpace covers tab to carriage return, space, 133, 160 and the Unicode separators.
    return !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.isSpace(); });
}

// Value is written only on success, so a caller's default survives bad text. An empty text or a
// lone sign fails.
bool TryTextToInt(const QString& Text, int& Value) {
    qsizetype I = 0;
    bool Negative = false;
    if (I < Text.size() && (Text[I] == QLatin1Char('+') || Text[I] == QLatin1Char('-'))) {
        Negative = Text[I] == QLatin1Char('-');
        ++I;
    }
    if (I == Text.size())
        return false;
    long long Result = 0;
    for (; I < Text.size(); ++I) {
        const char16_t C = Text[I].unicode();
        if (C < u'0' || C > u'9')
            return false;
        Result = Result * 10 + (C - u'0');
        // Stops before Result can overflow on a long row of digits. The limit is one above the
        // largest int so that -2147483648 passes; +2147483648 is refused after the sign is
        // applied.
        if (Result > 2147483648LL)
            return false;
    }
    if (Negative)
        Result = -Result;
    if (Result > 2147483647LL)
        return false;
    Value = static_cast<int>(Result);
    return true;
}

void NormalizeDecimalSeparators(QString& Text, const QLocale& Locale) {
    const QString Separator = Locale.decimalPoint();
    if (Separator.isEmpty())
        return;
    for (qsizetype I = 0; I + 1 < Text.size(); ++I) {
        const QChar C = Text[I];
        if (C < QLatin1Char('0') || C > QLatin1Char('9'))
            Text[I] = Separator[0];
    }
}

namespace {

QString MarkText(int ID, int TypeCode) {
    return QString::number(ID) + QLatin1Char('_') + QString::number(TypeCode);
}

} // namespace

QString AsciiUpper(const QString& Text) {
    QString Result = Text;
    for (QChar& C : Result)
        if (C.unicode() >= 'a' && C.unicode() <= 'z')
            C = QChar(C.unicode() - 'a' + 'A');
    return Result;
}

QString IPSortKey(const QString& Address) {
    const QStringList Parts = Address.split(QLatin1Char('.'));
    if (Parts.size() != 4)
        return QStringLiteral("a");
    QString Key;
    for (const QString& Part : Parts)
        Key += Part.rightJustified(3, QLatin1Char('0'));
    return Key;
}

int MarkedNearOpenPriceIndex(int ID, int TypeCode, const QStringList& Marks) {
    return static_cast<int>(Marks.indexOf(MarkText(ID, TypeCode)));
}

bool IsMarkedNearOpenPrice(int ID, int TypeCode, const QStringList& Marks) {
    return MarkedNearOpenPriceIndex(ID, TypeCode, Marks) >= 0;
}

std::optional<bool> BooleanFromVariant(const QVariant& Value) {
    if (Value.typeId() == QMetaType::Bool)
        return Value.toBool();
    // Numbers go through their text as well: 2 gives true, while 1.5 is no whole number and gives
    // nullopt.
    const QString Text = Value.toString().trimmed();
    if (Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (Text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool Ok = false;
    const qlonglong N = Text.toLongLong(&Ok);
    if (!Ok)
        return std::nullopt;
    return N != 0;
}
