#include "ClientLayer/MoneyFormat.h"


#include <algorithm>
#include <cmath>
#include <optional>

namespace MoneyFormat {

namespace {

// The locale with or without its group separators. Setting the option copies the locale's data, so
// the two variants of the last locale asked for are kept (per thread, as QLocale is not shared
// across threads here).
const QLocale& WithGroups(const QLocale& Locale, bool Groups) {
    struct TVariants {
        QLocale Source, Grouped, Plain;
    };
    thread_local std::optional<TVariants> Last;
    if (!Last || !(Last->Source == Locale)) {
        QLocale Grouped = Locale, Plain = Locale;
        Grouped.setNumberOptions(Locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        Plain.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
        Last.emplace(TVariants{Locale, Grouped, Plain});
    }
    return Groups ? Last->Grouped : Last->Plain;
}

QString Fixed(double Value, const QLocale& Source, bool Groups, int Digits = 2) {
    if (!std::isfinite(Value))
        Value = 0;
    Digits = std::clamp(Digits, 0, 15);
    const QLocale& Locale = WithGroups(Source, Groups);
    // Qt writes the shortest exact decimal of the double, rounded at the last digit asked for: no
    // significant-digit limit drops cents of a large sum.
    QString Text = Locale.toString(Value, 'f', Digits);
    // A value that rounds to zero is not negative.
    if (std::fabs(Value) < 0.5 * std::pow(10.0, -Digits)) {
        const QString Minus = Locale.negativeSign();
        if (Text.startsWith(Minus))
            Text.remove(0, Minus.size());
    }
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

QString WithAsciiMinus(const QString& Text, const QLocale& Locale) {
    const QString Minus = Locale.negativeSign();
    if (Minus == QLatin1String("-") || Minus.isEmpty())
        return Text;
    qsizetype At = 0;
    while (At < Text.size() && Text.at(At).isSpace())
        ++At;
    if (!QStringView(Text).mid(At).startsWith(Minus))
        return Text;
    return QString(Text).replace(At, Minus.size(), QLatin1String("-"));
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
        // The minus Qt writes and cannot read back where it is a direction mark and a minus
        // ("\u200E-" in he_IL).
        V = L.toDouble(WithAsciiMinus(T, L), &Ok);
    }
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

namespace {

QChar FirstOf(const QString& Text, QChar Default) {
    return Text.isEmpty() ? Default : Text.at(0);
}

// Why a typed amount was refused.
const QString cFixAmountNotANumber = QStringLiteral("Not an amount");
const QString cFixAmountWholeOnly = QStringLiteral("Whole amounts only");
const QString cFixAmountDecimals = QStringLiteral("At most %s decimals");
const QString cFixAmountCentsAfter = QStringLiteral("Type the cents after \"%s\"");
const QString cFixAmountOneSeparator = QStringLiteral("Type one decimal separator only");
const QString cFixAmountGroups = QStringLiteral("Group separators stand between groups of three digits");
const QString cFixAmountNegative = QStringLiteral("No negative amounts");

QString FillCaption(QString Caption, const QString& Arg) {
    const qsizetype At = Caption.indexOf(QStringLiteral("%s"));
    return At < 0 ? Caption : Caption.replace(At, 2, Arg);
}

bool IsBlank(QChar C) {
    return C == u' ' || C == QChar(0x00A0) || C == QChar(0x202F);
}

} // namespace

bool IsTypedAmountKey(QChar Key, bool Signed, const QLocale& Locale) {
    if (Key.isDigit() && Key.unicode() < 128)
        return true;
    const QChar Point = FirstOf(Locale.decimalPoint(), u'.');
    const QChar Group = FirstOf(Locale.groupSeparator(), u',');
    if (Key == u'.' || Key == u',' || Key == Point || Key == Group)
        return true;
    if (IsBlank(Key) && IsBlank(Group))
        return true;
    return Signed && Key == u'-';
}

TTypedAmount ReadTyped(const QString& Text, int Decimals, bool Signed, const QLocale& Locale) {
    TTypedAmount R;
    QString T = Text.trimmed();
    if (T.isEmpty())
        return R;
    auto Refuse = [&R](const QString& Reason) {
        R.Reason = Reason;
        return R;
    };
    bool Negative = false;
    if (T.startsWith(u'-') || T.startsWith(Locale.negativeSign())) {
        // A field of amounts from 0 says so of a minus typed into it.
        if (!Signed)
            return Refuse(cFixAmountNegative);
        Negative = true;
        T.remove(0, T.startsWith(u'-') ? 1 : Locale.negativeSign().size());
    }
    const QChar Point = FirstOf(Locale.decimalPoint(), u'.');
    QChar Group = FirstOf(Locale.groupSeparator(), u',');
    const bool BlankGroup = IsBlank(Group);
    auto IsGroup = [&](QChar C) { return C == Group || (BlankGroup && IsBlank(C)); };
    // The dot marks the cents too where the locale does not group with it.
    auto IsPoint = [&](QChar C) { return C == Point || (C == u'.' && !IsGroup(C)); };

    qsizetype PointAt = -1;
    for (qsizetype I = 0; I < T.size(); ++I) {
        const QChar C = T.at(I);
        if (C.isDigit() && C.unicode() < 128)
            continue;
        if (IsPoint(C)) {
            if (PointAt >= 0)
                return Refuse(cFixAmountOneSeparator);
            PointAt = I;
            continue;
        }
        if (IsGroup(C))
            continue;
        // A separator of another locale: "," or "." where this one neither groups nor marks cents with it.
        if (C == u',' || C == u'.')
            return Refuse(FillCaption(cFixAmountCentsAfter, QString(Point)));
        return Refuse(cFixAmountNotANumber);
    }
    const QString Whole = PointAt < 0 ? T : T.left(PointAt);
    const QString Cents = PointAt < 0 ? QString() : T.mid(PointAt + 1);
    for (QChar C : Cents)
        if (IsGroup(C))
            return Refuse(FillCaption(cFixAmountCentsAfter, QString(Point)));
    // Groups: one to three digits first, then threes; a group separator nowhere else.
    QString Digits;
    if (Whole.isEmpty() && Cents.isEmpty())
        return Refuse(cFixAmountNotANumber);
    {
        const QStringList Parts = [&] {
            QStringList P;
            QString Cur;
            for (QChar C : Whole) {
                if (IsGroup(C)) {
                    P << Cur;
                    Cur.clear();
                } else {
                    Cur += C;
                }
            }
            P << Cur;
            return P;
        }();
        for (qsizetype I = 0; I < Parts.size(); ++I) {
            const qsizetype N = Parts[I].size();
            const bool Good = Parts.size() == 1 || (I == 0 ? N >= 1 && N <= 3 : N == 3);
            if (!Good) {
                // "25,50" where "," groups: the cents were typed after the wrong separator.
                if (Parts.size() == 2 && PointAt < 0 && I == 1 && N >= 1 && N <= 2 && !IsBlank(Group))
                    return Refuse(FillCaption(cFixAmountCentsAfter, QString(Point)));
                return Refuse(cFixAmountGroups);
            }
            Digits += Parts[I];
        }
    }
    if (Digits.isEmpty())
        Digits = QStringLiteral("0");
    if (Cents.size() > Decimals)
        return Refuse(Decimals <= 0 ? cFixAmountWholeOnly
                                    : FillCaption(cFixAmountDecimals, QString::number(Decimals)));
    bool Ok = false;
    double V = QLocale::c().toDouble(Digits + (Cents.isEmpty() ? QString() : QStringLiteral(".") + Cents), &Ok);
    if (!Ok || !std::isfinite(V))
        return Refuse(cFixAmountNotANumber);
    R.Ok = true;
    R.Value = Negative ? -V : V;
    return R;
}

} // namespace MoneyFormat
