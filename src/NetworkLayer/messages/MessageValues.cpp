/*
 * Turns a stored variant into the type a decoder asks for, or throws EDecodeError. The As
 * functions fetch the value through At, which checks the position, and pass it to the matching To
 * function; whole numbers go through Integral with the target's range, apart from an unsigned
 * 32-bit value read as Integer. CanRead answers beforehand: PlainReads settles the plain cases by
 * type alone, and the rest are converted and the result dropped. DecodeGuard::Run turns a failing
 * step into a false result.
 */
#include "NetworkLayer/messages/MessageValues.h"

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/all_codes_Unit.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace MessageValues {
namespace {

// Being noreturn lets the conversions end a branch with this call and return nothing after it. A
// variant without a type name is reported as "Empty".
[[noreturn]] void Fail(const QVariant& Value, const char* Kind) {
    throw EDecodeError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                           .arg(QString::fromLatin1(Value.typeName() ? Value.typeName() : "Empty"),
                                QString::fromLatin1(Kind)));
}

// The reference points into the message's own list, so it holds only while that list is unchanged.
const QVariant& At(const TBaseMessage& Mess, int Index) {
    if (Index < 0 || Index >= Mess.ListParameters.size()) {
        throw EDecodeError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    }
    return Mess.ListParameters[Index].Value;
}

bool IsDateTime(const QVariant& Value) {
    return Value.userType() == qMetaTypeId<TVarDateTime>();
}

// Half to even, as the platform's variant conversion rounds.
qint64 RoundToInteger(double X, qint64 Low, qint64 High, const QVariant& Value, const char* Kind) {
    // NaN compares false with both bounds and would slip through the range check below, so it has
    // to be stopped here.
    if (!std::isfinite(X)) {
        Fail(Value, Kind);
    }
    // 2.5 gives 2 and 3.5 gives 4. The range is checked after rounding, so 2147483647.4 still
    // reads as the Integer 2147483647.
    const double R = std::nearbyint(X); // the default rounding mode is to nearest, ties to even
    if (R < double(Low) || R > double(High)) {
        Fail(Value, Kind);
    }
    return qint64(R);
}

double TextToDouble(const QVariant& Value) {
    const QString Text = Value.toString().trimmed();
    bool Ok = false;
    // The user's locale goes first and wins when both could read the text: where the dot groups
    // thousands, "1.234" is 1234. The C locale is tried only if that fails.
    double X = QLocale().toDouble(Text, &Ok);
    if (!Ok) {
        X = QLocale::c().toDouble(Text, &Ok);
    }
    if (!Ok) {
        Fail(Value, "Double");
    }
    return X;
}

// Low and High are the target's limits, inclusive; a value outside them fails instead of being
// cut. Kind is used only in the error text.
qint64 Integral(const QVariant& Value, qint64 Low, qint64 High, const char* Kind) {
    switch (Value.userType()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::LongLong: {
        const qint64 X = Value.toLongLong();
        if (X < Low || X > High) {
            Fail(Value, Kind);
        }
        return X;
    }
    case QMetaType::Bool:
        // True is -1, not 1, so code that reads a Boolean as a number should test for non-zero.
        return Value.toBool() ? -1 : 0;
    case QMetaType::Double:
        return RoundToInteger(Value.toDouble(), Low, High, Value, Kind);
    case QMetaType::QString: {
        bool Ok = false;
        const qint64 X = Value.toString().trimmed().toLongLong(&Ok, 10);
        if (!Ok || X < Low || X > High) {
            Fail(Value, Kind);
        }
        return X;
    }
    default:
        // The date-time is a registered type whose id comes from qMetaTypeId, so it is tested here
        // and not among the cases. An empty variant also lands here and fails.
        if (IsDateTime(Value)) {
            return RoundToInteger(Value.value<TVarDateTime>().Value, Low, High, Value, Kind);
        }
        Fail(Value, Kind);
    }
}

} // namespace

int ToInteger(const QVariant& Value) {
    // An unsigned 32-bit value above the signed range wraps, as the platform's conversion does.
    if (Value.userType() == QMetaType::UInt) {
        // 4294967295 becomes -1. This must come before Integral, which would refuse anything above
        // 2147483647; ToInt64 has no such step and keeps 4294967295.
        return int(Value.toUInt());
    }
    return int(Integral(Value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "Integer"));
}

qint64 ToInt64(const QVariant& Value) {
    return Integral(Value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), "Int64");
}

bool ToBoolean(const QVariant& Value) {
    switch (Value.userType()) {
    case QMetaType::Bool:
        return Value.toBool();
    case QMetaType::Double:
        // Compared without rounding, so 0.5 is true; through Integral it would round to 0 and read
        // as false.
        return Value.toDouble() != 0;
    case QMetaType::QString: {
        const QString Text = Value.toString().trimmed();
        if (Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (Text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            return false;
        }
        // The two words are tried first because this call throws for text that is not a number.
        // "0.5" is true and "0" is false.
        return TextToDouble(Value) != 0;
    }
    default:
        if (IsDateTime(Value)) {
            return Value.value<TVarDateTime>().Value != 0;
        }
        return Integral(Value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                        "Boolean") != 0;
    }
}

double ToDouble(const QVariant& Value) {
    switch (Value.userType()) {
    case QMetaType::Double:
        return Value.toDouble();
    case QMetaType::QString:
        return TextToDouble(Value);
    case QMetaType::Bool:
        return Value.toBool() ? -1 : 0;
    default:
        if (IsDateTime(Value)) {
            return Value.value<TVarDateTime>().Value;
        }
        // A double holds whole numbers exactly up to 2 to the power 53; larger Int64 values may
        // lose their last digits.
        return double(Integral(Value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                               "Double"));
    }
}

QString ToText(const QVariant& Value) {
    switch (Value.userType()) {
    case QMetaType::QString:
        // Text is returned untrimmed, unlike the number and Boolean conversions, which ignore
        // spaces around it.
        return Value.toString();
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return FloatToStrShortest(Value.toDouble());
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QString::number(Value.toLongLong());
    default:
        if (IsDateTime(Value)) {
            const QString Text = GeneralDateTimeText(Value.value<TVarDateTime>().Value);
            // An empty result counts as a failed conversion, so the caller gets an error and not a
            // blank text.
            if (Text.isEmpty()) {
                Fail(Value, "String");
            }
            return Text;
        }
        Fail(Value, "String");
    }
}

int AsInteger(const TBaseMessage& Mess, int Index) {
    return ToInteger(At(Mess, Index));
}
qint64 AsInt64(const TBaseMessage& Mess, int Index) {
    return ToInt64(At(Mess, Index));
}
bool AsBoolean(const TBaseMessage& Mess, int Index) {
    return ToBoolean(At(Mess, Index));
}
double AsDouble(const TBaseMessage& Mess, int Index) {
    return ToDouble(At(Mess, Index));
}
QString AsText(const TBaseMessage& Mess, int Index) {
    return ToText(At(Mess, Index));
}

namespace {
// Whether a value of a plain type reads as Kind without failing: answered without converting it,
// as every value of a record is checked before the record is read. False: convert to know.
bool PlainReads(const QVariant& Value, TValueKind Kind) {
    switch (Value.userType()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::Bool:
        // This holds for an unsigned value read as Integer as well, because ToInteger wraps it and
        // does not fail.
        return true; // within every kind's range
    case QMetaType::LongLong:
        // A 64-bit value may exceed the Integer range, so that one pairing is left to the real
        // conversion.
        return Kind != vkInteger;
    case QMetaType::Double:
        // A double can be out of range or not finite for the two integer kinds; the other three
        // take it as it is.
        return Kind != vkInteger && Kind != vkInt64;
    case QMetaType::QString:
        return Kind == vkText;
    default:
        return false;
    }
}
} // namespace

bool CanRead(const TBaseMessage& Mess, int Index, TValueKind Kind) {
    // The position is tested before the list is indexed. A bad one falls through to the
    // conversion, where At throws and the answer becomes false.
    if (Index >= 0 && Index < Mess.ListParameters.size() &&
        PlainReads(Mess.ListParameters[Index].Value, Kind)) {
        return true;
    }
    try {
        // The converted values are dropped; only whether the call throws matters.
        switch (Kind) {
        case vkInteger:
            AsInteger(Mess, Index);
            break;
        case vkInt64:
            AsInt64(Mess, Index);
            break;
        case vkBoolean:
            AsBoolean(Mess, Index);
            break;
        case vkDouble:
            AsDouble(Mess, Index);
            break;
        case vkText:
            AsText(Mess, Index);
            break;
        }
        return true;
    } catch (const EDecodeError&) {
        return false;
    }
}

bool CanReadRecord(const TBaseMessage& Mess, int First, const TValueKind* Kinds, int N) {
    for (int I = 0; I < N; ++I) {
        if (!CanRead(Mess, First + I, Kinds[I])) {
            return false;
        }
    }
    return true;
}

} // namespace MessageValues

namespace DecodeGuard {

bool Run(const QString& Prefix, const std::function<void()>& Step) {
    try {
        // An empty Step throws std::bad_function_call, so it ends in the handler and gives false
        // as well.
        Step();
        return true;
    } catch (...) {
        if (!Prefix.isEmpty()) {
            // std::current_exception is only set while the handler runs, so the text has to be
            // made here.
            LogMessage(Prefix + ExceptionText(std::current_exception()), QStringLiteral("Info"), 0);
        }
        return false;
    }
}

} // namespace DecodeGuard
