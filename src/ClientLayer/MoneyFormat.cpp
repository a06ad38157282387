#include "ClientLayer/MoneyFormat.h"

#include <algorithm>
#include <cmath>

namespace MoneyFormat {

namespace {

QString Fixed(double Value, QLocale Locale, bool Groups, int Digits = 2) {
    if (!std::isfinite(Value))
        Value = 0;
    Digits = std::clamp(Digits, 0, 15);
    Locale.setNumberOptions(Groups ? Locale.numberOptions() & ~QLocale::OmitGroupSeparator
                                   : Locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Qt writes the shortest exact decimal of the double, rounded at the last digit asked for: no
    // significant-digit limit drops cents of a large sum.
    QString Text = Locale.toString(Value, 'f', Digits);
    // A value that rounds to zero is not negative.
    if (Text.startsWith(Locale.negativeSign()) && std::fabs(Value) < 0.5 * std::pow(10.0, -Digits))
        Text.remove(0, Locale.negativeSign().size());
    return Text;
}

} // namespace

QString Format(double Value, const QLocale& Locale) {
    // The C locale omits groups by default; the console's locales keep them.
    return Fixed(Value, Locale, Locale.language() != QLocale::C);
}

QString FormatPlain(double Value, const QLocale& Locale) {
    return Fixed(Value, Locale, false);
}

QString FormatDigits(double Value, int Digits, const QLocale& Locale) {
    return Fixed(Value, Locale, false, Digits);
}

bool Parse(const QString& Text, double& Value, const QLocale& Locale) {
    Value = 0;
    QString T = Text.trimmed();
    if (T.isEmpty())
        return false;
    QLocale L = Locale;
    L.setNumberOptions(L.numberOptions() & ~QLocale::RejectGroupSeparator);
    bool Ok = false;
    double V = L.toDouble(T, &Ok);
    if (!Ok) {
        // A group separator the keyboard cannot type (a no-break space) typed as a plain space.
        const QString Group = L.groupSeparator();
        if (Group == QStringLiteral("\u00A0") || Group == QStringLiteral("\u202F")) {
            QString Spaced = T;
            Spaced.replace(QLatin1Char(' '), Group);
            V = L.toDouble(Spaced, &Ok);
        }
    }
    if (!Ok) {
        // One "." or "," typed as the decimal separator, with no group separators.
        const qsizetype Points = T.count(QLatin1Char('.')) + T.count(QLatin1Char(','));
        if (Points == 1) {
            QString Plain = T;
            Plain.replace(QLatin1Char(','), QLatin1Char('.'));
            QLocale C = QLocale::c();
            C.setNumberOptions(QLocale::RejectGroupSeparator);
            V = C.toDouble(Plain, &Ok);
        }
    }
    if (!Ok || !std::isfinite(V))
        return false;
    Value = V;
    return true;
}

double Value(const QString& Text, const QLocale& Locale) {
    double V = 0;
    Parse(Text, V, Locale);
    return V;
}

} // namespace MoneyFormat
