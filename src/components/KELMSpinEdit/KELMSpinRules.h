#pragma once

#include "components/KELMTypesComponents/KELMTypesComponents.h"

#include <QChar>
#include <QString>

#include <optional>

// The kinds of value a spin edit holds: the first four of TKELMType, with the same values.
using TKELMSpinType = TKELMType;

// The separators of the user's locale the spin edit reads and writes with.
struct TSpinLocale {
    QChar Decimal = QLatin1Char('.');
    QChar Thousands = QLatin1Char(',');
    QChar Time = QLatin1Char(':');
    QChar Date = QLatin1Char('/');
    static TSpinLocale FromSystem();
};

// The text of the inner edit with its caret (0-based) and selection (from the caret onward).
struct TSpinText {
    QString Text;
    int Caret = 0;
    int SelLength = 0;
    bool operator==(const TSpinText&) const = default;
};

// What a key did: Handled keys never reach the edit (Beep says whether the refusal is audible);
// otherwise After is the text the edit takes.
struct TSpinKeyResult {
    bool Accepted = false;
    bool Beep = false;
    TSpinText After;
};

// The value rules of the spin edit, kept apart from the widget: reading and writing values with
// the locale's separators, limits, steps, and what each key, paste, cut and clear may change.
// Numbers never carry thousands separators or an exponent.
class TKELMSpinRules {
public:
    TKELMSpinType Kind = kstString;
    TSpinLocale Locale;
    bool Signed = false;
    int Precision = 0;
    int MaxDigitLength = 0;
    int IntIncrement = 1;
    double FloatIncrement = 0.1;
    bool Smart = false;
    bool CheckMin = false, CheckMax = false, CheckMinValid = false, CheckMaxValid = false;
    bool EmptyValueAsZero = false;
    int MinInteger = 0, MinValidInteger = 0, MaxInteger = 0, MaxValidInteger = 0;
    double MinFloat = 0, MinValidFloat = 0, MaxFloat = 0, MaxValidFloat = 0;
    // Days; 0 is no bound.
    double MinTime = 0, MaxTime = 0;
    bool ShowSeconds = true;
    int HoursIncrement = 1, MinutesIncrement = 1, SecondsIncrement = 1;

    void TakeLimits(const TValueConstraints& C);

    // Reading: digits with an optional leading "-" and, for floats, one decimal separator.
    std::optional<int> ParseInt(const QString& Text) const;
    std::optional<double> ParseFloat(const QString& Text) const;
    // Hours, minutes and (with ShowSeconds) seconds of a day, as a fraction of a day.
    std::optional<double> ParseTime(const QString& Text) const;

    // Value reads: empty is 0; unreadable is MinInteger, MinFloat or 0.
    int IntValue(const QString& Text) const;
    double FloatValue(const QString& Text) const;
    double TimeValue(const QString& Text, double Stored) const;

    QString FormatInt(int Value) const { return QString::number(Value); }
    QString FormatFloat(double Value) const;
    QString FormatShortest(double Value) const;
    QString FormatTime(double Value) const;

    bool IsRangeChecked() const;
    int ClampInt(int Value) const;
    double ClampFloat(double Value) const;
    double ClampTime(double Value) const;
    bool IsOutOfValidRange(const QString& Text) const;

    // The text a value write gives (nullopt: the write changes nothing).
    std::optional<QString> WriteInt(const QString& Current, int Value) const;
    std::optional<QString> WriteFloat(const QString& Current, double Value) const;

    // One step up or down; Caret is where the step is aimed at (smart stepping, time part).
    TSpinText Step(const TSpinText& Edit, bool Up) const;
    // Step by the digit left of the caret (integer and float).
    QString SmartStep(const TSpinText& Edit, bool Up) const;

    // The minus key of a signed number: typed over a leading selection or into an empty field it
    // starts a negative number, elsewhere it turns the sign. Unsigned: no change.
    TSpinText TypeSign(const TSpinText& Edit) const;
    // A typed character, Backspace (\b) included.
    TSpinKeyResult TypeChar(const TSpinText& Edit, QChar Key) const;
    // Backspace (true) or Delete (false).
    bool IsDeleteAllowed(const TSpinText& Edit, bool Backspace) const;
    TSpinText Delete(const TSpinText& Edit, bool Backspace) const;

    // Clipboard: the text after the command, or nullopt when it is refused.
    std::optional<TSpinText> Paste(const TSpinText& Edit, const QString& Clipboard) const;
    std::optional<TSpinText> Cut(const TSpinText& Edit) const;
    std::optional<TSpinText> Clear(const TSpinText& Edit) const;
    // The would-be text of a paste (what OnClipboardPaste is shown).
    static QString PastedText(const TSpinText& Edit, const QString& Clipboard);

    // The text after a change: spaces removed, "." and "," made the decimal separator.
    QString Normalize(const QString& Text) const;

    bool IsIntInRange(int Value) const;
    bool IsFloatInRange(double Value) const;

private:
    bool IsSeparator(QChar C) const;
    QString IntegerPart(const QString& Text) const;
    static TSpinText Insert(const TSpinText& Edit, const QString& S);
    bool IsValidChar(const TSpinText& Edit, QChar& Key) const;
    bool IsDigitCountAllowed(const TSpinText& Edit, QChar Key) const;
    bool IsPrecisionAllowed(const TSpinText& Edit, QChar Key) const;
    bool IsRangeAllowed(const TSpinText& Edit, QChar Key) const;
    bool IsReadable(const QString& Text) const;
    bool IsWithinTypedLimits(const QString& Text) const;
    TSpinKeyResult TimeTypeDigit(const TSpinText& Edit, QChar Digit) const;
    TSpinText TimeClearDigit(const TSpinText& Edit) const;
};
