/*
 * Filters keys typed into volume fields, for whole numbers, for general decimals and for volumes
 * whose decimals depend on the position step. A handler either leaves the character in Key for the
 * caller to act on, or sets Key to 0. FilterVolumeEditKey builds on FilterDecimalKey and has a
 * third outcome: it edits the text and caret itself and clears Key, so a cleared key does not
 * always mean a refusal. A caller must therefore take over the edit state as well as the key.
 */
#include "trading/inputs/VolumeKeyFilters.h"

#include <cmath>

namespace VolumeKeyFilters {

namespace {

QChar VolumeSeparator(const QLocale& Locale) {
    const QString Point = Locale.decimalPoint();
    return Point.isEmpty() ? QChar(u'.') : Point.at(0);
}

bool ReadVolumeNumber(const QString& Text, const QLocale& Locale, double& Value) {
    QLocale L = Locale;
    // Refusing group separators keeps "1,234" from being read as 1234 where the comma groups
    // digits.
    L.setNumberOptions(QLocale::RejectGroupSeparator);
    bool Ok = false;
    Value = L.toDouble(Text, &Ok);
    return Ok && std::isfinite(Value);
}

// The caret needs no change, because SelStart is where the removed text began.
void DeleteSelection(TEditState& Edit) {
    if (Edit.SelLength > 0) {
        Edit.Text.remove(Edit.SelStart, Edit.SelLength);
        Edit.SelLength = 0;
    }
}

struct TStepInput {
    int Decimals;   // decimals of the step
    QString Filler; // typed after a new separator
};

TStepInput StepInput(TPositionStep Step) {
    switch (Step) {
    case ps0_01:
        return {2, QStringLiteral("00")};
    case ps0_1:
        return {1, QStringLiteral("0")};
    case ps1:
        return {0, QString()};
    default:
        return {2, QStringLiteral("00")};
    }
}

// The decimals a volume may be typed with: 2 for ps0_01, 1 for ps0_1, none otherwise.
int TypedPlaces(TPositionStep Step) {
    return Step == ps0_01 ? 2 : (Step == ps0_1 ? 1 : 0);
}

double RoundHalfAway(double Value, int Decimals) {
    const double F = std::pow(10.0, Decimals);
    // std::round takes halves away from zero: 2.5 with no decimals gives 3, and -2.5 gives -3.
    return std::round(Value * F) / F;
}

// Types Ch over the character at the caret (appends at the end) and moves the caret on.
void Overwrite(TEditState& Edit, QChar Ch) {
    if (Edit.SelStart < Edit.Text.size()) {
        Edit.Text[Edit.SelStart] = Ch;
    } else {
        Edit.Text.append(Ch);
    }
    ++Edit.SelStart;
}

} // namespace

void FilterIntegerKey(QChar& Key) {
    if (Key != QChar(KeyBackspace) && !(Key >= u'0' && Key <= u'9')) {
        Key = QChar(0);
    }
}

void FilterDecimalKey(const QString& Text, int CaretPos, QChar& Key, int MaxDecimals, const QLocale& Locale) {
    const QChar Dec = VolumeSeparator(Locale);
    // Either character is turned into the locale's separator before the tests, so both keys work
    // in every locale that uses one of them.
    if (Key == u',' || Key == u'.') {
        Key = Dec;
    }
    const bool Allowed = Key == QChar(KeyBackspace) || Key == QChar(KeyEnter) || Key == u'-' ||
                         (Key >= u'0' && Key <= u'9') || Key == Dec;
    if (Key.unicode() > 255 || !Allowed) {
        Key = QChar(0);
        return;
    }
    if (Key == Dec && Text.contains(Dec)) {
        Key = QChar(0);
        return;
    }
    // A minus sign is taken once, and only at the very start.
    if (Key == u'-' && (Text.contains(u'-') || CaretPos != 0)) {
        Key = QChar(0);
        return;
    }
    const qsizetype P = Text.indexOf(Dec); // 0-based; the caret is after it when CaretPos > P
    // MaxDecimals 0 means no limit. With a limit of 2, "1.25" refuses another digit at caret 4,
    // but at caret 1 the digit belongs to the integer part and passes.
    if (MaxDecimals != 0 && P >= 0 && CaretPos > P && Text.size() - (P + 1) >= MaxDecimals &&
        Key != QChar(KeyBackspace)) {
        Key = QChar(0);
    }
}

void FilterVolumeEditKey(TEditState& Edit, QChar& Key, TPositionStep StepCode, bool IsTradingInMoney,
                         const TClipboardAccess& Clipboard, const QLocale& Locale) {
    const QChar Dec = VolumeSeparator(Locale);
    const TStepInput Input = StepInput(StepCode);
    const int Places = IsTradingInMoney ? 10 : TypedPlaces(StepCode);
    // Copy has to return before DeleteSelection, or the text to be copied would be gone.
    if (Key == QChar(KeyCopy)) {
        return;
    }
    if (Key == QChar(KeyPaste)) {
        QString Clip = Clipboard.Text ? Clipboard.Text() : QString();
        Clip.replace(u',', Dec).replace(u'.', Dec);
        const qsizetype P = Clip.indexOf(Dec);
        if (P >= 0 && Edit.Text.contains(Dec)) {
            Key = QChar(0);
            return;
        }
        if (P > 0) {
            // The whole text must be a volume: a number with no more decimals than the input takes.
            double Value = 0;
            // "1,25" first becomes "1.25" where the dot is the separator. Its two decimals suit
            // ps0_01 but are too many for ps0_1. An accepted paste leaves Key set and the text
            // unchanged.
            const bool IsVolume = ReadVolumeNumber(Clip, Locale, Value) && Value >= 0 && Clip.size() - (P + 1) <= Places &&
                                  !Clip.contains(u'-');
            if (!IsVolume) {
                Key = QChar(0);
            }
            return;
        }
        // Without a separator, or with it first: the selection goes, the paste does not happen.
    }
    DeleteSelection(Edit);
    // No decimal limit is passed, since digits after the separator replace existing ones below; a
    // limit here would refuse typing over the 2 in "1.25".
    FilterDecimalKey(Edit.Text, Edit.SelStart, Key, 0, Locale);
    // FilterDecimalKey lets a minus through at the start, but a volume has no sign.
    if (Key == u'-' && Edit.SelStart == 0) {
        Key = QChar(0);
    }
    if (Key.isNull()) {
        return;
    }
    const qsizetype P = Edit.Text.indexOf(Dec);
    if (Key == Dec && P < 0 && !Input.Filler.isEmpty()) {
        // What stood after the caret is dropped in favour of the filler: a separator at caret 1 in
        // "123" with ps0_01 gives "1.00" and caret 2, ready to type over the zeros.
        Edit.Text = Edit.Text.left(Edit.SelStart) + Dec + Input.Filler;
        Edit.SelStart += 1;
        Key = QChar(0);
        return;
    }
    if (IsDecimalDigit(Key)) {
        QString Typed = Edit.Text;
        Typed.insert(Edit.SelStart, Key);
        double Value = 0;
        // An amount of money has the money limit; lots stay below 1000.
        const double Cap = IsTradingInMoney ? cMaxMoneyVolume : RoundHalfAway(999.98, Input.Decimals);
        // A value equal to the cap passes. Rounding leaves 999.98 as it is for two decimals but
        // makes it 1000 for one or none.
        if (ReadVolumeNumber(Typed, Locale, Value) && Value > Cap) {
            Key = QChar(0);
            return;
        }
        if (Key == u'0' && Edit.SelStart == 0) {
            Key = QChar(0); // no leading zero
            return;
        }
    }
    if (P >= 0 && Edit.SelStart > P && Key != QChar(KeyBackspace) && Key != QChar(KeyEnter)) {
        const QChar Ch = Key;
        Key = QChar(0);
        // In "1.00" a 5 at caret 2 gives "1.50" and caret 3. At caret 4 both decimals of ps0_01
        // are behind the caret, so the key is dropped without a change.
        if (Edit.SelStart - (P + 1) < Places) {
            Overwrite(Edit, Ch);
        }
    }
}

// Only the caret moves. With "1.25" and the caret at 1 it goes to 2, so a Delete carried out from
// there takes the 2 and the separator stays. With a selection nothing is moved.
void SkipDecimalSeparatorOnDelete(TEditState& Combo, int VirtualKey, const QLocale& Locale) {
    if (VirtualKey != VirtualKeyDelete) {
        return;
    }
    const qsizetype P = Combo.Text.indexOf(VolumeSeparator(Locale));
    if (P >= 0 && Combo.SelStart == P && Combo.SelLength == 0) {
        Combo.SelStart = int(P) + 1;
    }
}

} // namespace VolumeKeyFilters
