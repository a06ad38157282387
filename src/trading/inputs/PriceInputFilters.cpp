/*
 * Decides which keys and pasted texts price edits and money edits take, working on a copy of the
 * edit's state instead of a widget. The price handlers only pass a key or clear it, whereas the
 * money handlers can also rewrite the text and caret themselves and then clear the key so that it
 * is not typed a second time. Key-down and key-press are separate steps: key-down screens key
 * codes coarsely, and key-press judges the character against decimals and limits. PasteMoneyText
 * is the common gate for pasted money and for typed money digits.
 */
#include "trading/inputs/PriceInputFilters.h"

#include "model/Structure.h"

#include <cmath>

namespace {

// Falls back to a dot when the locale names no separator, and uses only the first character of a
// longer one.
QChar Separator(const QLocale& Locale) {
    const QString Point = Locale.decimalPoint();
    return Point.isEmpty() ? QChar(u'.') : Point.at(0);
}

// Group separators are refused, so with an English locale "1,234" is not read as 1234. The finite
// test keeps out texts such as "inf" and "nan", which QLocale can parse.
bool ReadNumber(const QString& Text, const QLocale& Locale, double& Value) {
    QLocale L = Locale;
    L.setNumberOptions(QLocale::RejectGroupSeparator);
    bool Ok = false;
    Value = L.toDouble(Text.trimmed(), &Ok);
    return Ok && std::isfinite(Value);
}

bool IsDigitKey(int Key) {
    return Key >= Qt::Key_0 && Key <= Qt::Key_9;
}

QString WithoutSelection(const TEditState& Edit) {
    QString T = Edit.Text;
    if (Edit.SelLength > 0) {
        T.remove(Edit.SelStart, Edit.SelLength);
    }
    return T;
}

// The integer part has more than 6 characters and the caret is not after the separator: an eighth
// digit would follow. A digit typed over a selection replaces it: what is selected does not count.
bool IsIntegerPartFull(const TEditState& Edit, QChar Dec) {
    const QString Text = WithoutSelection(Edit);
    const qsizetype P = Text.indexOf(Dec);
    // The selection is cut out from SelStart onward, so a separator before the caret keeps its
    // index. In "1234567.5" the separator is at 7: a caret at 8 may still add decimals, while a
    // caret at 3 finds the integer part full.
    const bool CaretAfterSeparator = P >= 0 && Edit.SelStart > P;
    const qsizetype IntegerPart = P >= 0 ? P : Text.size();
    return !CaretAfterSeparator && IntegerPart > 6;
}

constexpr int cMoneyIntegerDigits = 13;
constexpr int cMoneyDecimals = 2;

QString NormalisedMoney(QString Text, QChar Dec) {
    // Dots and commas both become the separator, so "1.234,5" ends up with two of them and
    // ReadNumber refuses it.
    Text.replace(u',', Dec).replace(u'.', Dec);
    return Text;
}

// The characters between a leading minus sign and the separator.
qsizetype MoneyIntegerPart(const QString& Text, QChar Dec) {
    // "-123.45" has its separator at 4 and starts at 1, which gives 3.
    const qsizetype Start = Text.startsWith(u'-') ? 1 : 0;
    const qsizetype P = Text.indexOf(Dec);
    return (P >= 0 ? P : Text.size()) - Start;
}

} // namespace

TPriceEditPrecision SetSpinEditPrecision(const Structure::TSymbol* Symbol) {
    TPriceEditPrecision Result;
    if (!Symbol) {
        // Without a symbol both precision and increment are 0.
        return Result;
    }
    Result.Precision = Symbol->Digits();
    // Two digits give 0.01. The power is computed in float, so the result has only float accuracy.
    Result.IncrementFloat = double(std::pow(10.0f, -float(Symbol->Digits())));
    return Result;
}

void TSpinEditActions::PriceSpinEditKeyDown(const TNumericEditState& Edit, int& Key, Qt::KeyboardModifiers Shift,
                                            const QLocale& Locale) {
    const QChar Dec = Separator(Locale);
    // Paste keys pass here because the pasted text is judged separately, by IsPastablePriceText.
    if ((Key == Qt::Key_V && (Shift & Qt::ControlModifier)) || (Key == Qt::Key_Insert && (Shift & Qt::ShiftModifier))) {
        return;
    }
    switch (Key) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    // Keys the dialog itself handles (focus, default and cancel buttons).
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return;
    default:
        break;
    }
    if (IsDigitKey(Key)) {
        if (IsIntegerPartFull(Edit, Dec)) {
            Key = 0;
        }
        return;
    }
    // The keypad's decimal key passes whichever character it yields; key-press then compares that
    // character with the separator.
    if ((Key == Qt::Key_Period || Key == Qt::Key_Comma) && (Shift & Qt::KeypadModifier)) {
        return;
    }
    // With a dot as separator only the period passes, and with a comma only the comma.
    if (Key == Qt::Key_Comma && Dec != u'.') {
        return;
    }
    if (Key == Qt::Key_Period && Dec != u',') {
        return;
    }
    Key = 0;
}

void TSpinEditActions::PriceSpinEditKeyPress(const TNumericEditState& Edit, QChar& Key, const QLocale& Locale) {
    const QChar Dec = Separator(Locale);
    if (Key == QChar(KeyBackspace) || Key == QChar(KeyPaste)) {
        return;
    }
    if (Key == u',' || Key == u'.') {
        const QString Before = Edit.Text.left(Edit.SelStart);
        const QString After = Edit.Text.mid(Edit.SelStart + Edit.SelLength);
        // The characters behind the caret would become decimals. With precision 2, a separator
        // typed into "1234" at caret 1 would leave three and is refused, but at caret 2 it gives
        // "12.34".
        const bool Passes = !Edit.Text.isEmpty() && Key == Dec && !Edit.Text.contains(Dec) &&
                            !(Before.size() >= 8 && Edit.MaxFloatValue == 0) && !(After.size() > Edit.Precision);
        if (!Passes) {
            Key = QChar(0);
        }
        return;
    }
    if (Key >= u'0' && Key <= u'9') {
        if (IsIntegerPartFull(Edit, Dec)) {
            Key = QChar(0);
            return;
        }
        // The tests below look at the text as it would be after the key, not as it is now.
        QString Typed = WithoutSelection(Edit);
        Typed.insert(Edit.SelStart, Key);
        // No more decimals than the symbol's prices have.
        const qsizetype P = Typed.indexOf(Dec);
        if (P >= 0 && Typed.size() - (P + 1) > Edit.Precision) {
            Key = QChar(0);
            return;
        }
        double Value = 0;
        if (!ReadNumber(Typed, Locale, Value)) {
            Key = QChar(0);
            return;
        }
        // Rounding to the edit's precision keeps tiny binary errors from pushing a value at the
        // limit over it.
        const double F = std::pow(10.0, Edit.Precision);
        const double Rounded = std::round(Value * F) / F;
        // A maximum of 0 means no upper limit, and the minimum counts only when negative. A
        // positive minimum is not tested, as the first digits of a larger number may lie below it.
        if ((Edit.MaxFloatValue > 0 && Rounded > Edit.MaxFloatValue) ||
            (Edit.MinFloatValue < 0 && Rounded < Edit.MinFloatValue)) {
            Key = QChar(0);
        }
        return;
    }
    Key = QChar(0);
}

bool IsPastablePriceText(const QString& Text, const QLocale& Locale) {
    double Value = 0;
    // Unlike money text, the separators are not converted first, so the text must already use the
    // locale's own.
    return ReadNumber(Text, Locale, Value) && Value >= 0 && Value <= 9999999;
}

// Text replaces the whole content of the edit instead of going in at the caret. On false Edit is
// unchanged, which lets callers try a text without saving the state first.
bool PasteMoneyText(TNumericEditState& Edit, const QString& Text, const QLocale& Locale) {
    const QChar Dec = Separator(Locale);
    const QString Normal = NormalisedMoney(Text.trimmed(), Dec);
    const qsizetype P = Normal.indexOf(Dec);
    if (P >= 0 && Normal.size() - (P + 1) > cMoneyDecimals) {
        return false;
    }
    double Value = 0;
    // Both limits always apply here; a maximum of 0 really means 0, unlike in the price filter.
    if (!ReadNumber(Normal, Locale, Value) || Value < Edit.MinFloatValue || Value > Edit.MaxFloatValue ||
        MoneyIntegerPart(Normal, Dec) > cMoneyIntegerDigits) {
        return false;
    }
    Edit.Text = Normal;
    Edit.SelLength = 0;
    // The old caret may lie beyond a shorter text: caret 8 with five characters becomes 5.
    Edit.SelStart = std::min<int>(Edit.SelStart, int(Normal.size()));
    Edit.FloatValue = Value;
    return true;
}

void MoneyEditKeyDown(const TNumericEditState& Edit, int& Key, const QLocale& Locale) {
    if (Key != Qt::Key_Delete) {
        return;
    }
    const QChar Dec = Separator(Locale);
    QString After = Edit.Text;
    // Rebuilds what Delete would leave: the selection is removed, or else the one character after
    // the caret.
    if (Edit.SelLength > 0) {
        After.remove(Edit.SelStart, Edit.SelLength);
    } else {
        After.remove(Edit.SelStart, 1);
    }
    After = NormalisedMoney(After, Dec);
    double Value = 0;
    if (!ReadNumber(After, Locale, Value)) {
        // An empty or unreadable rest counts as 0, so the edit can be cleared only when 0 lies
        // within its limits.
        Value = 0;
    }
    // Deleting the separator joins both parts: "123456789012.34" would become 14 digits, so the
    // key is refused.
    if (Value < Edit.MinFloatValue || Value > Edit.MaxFloatValue || MoneyIntegerPart(After, Dec) > cMoneyIntegerDigits) {
        Key = 0;
    }
}

void MoneyEditKeyPress(TNumericEditState& Edit, QChar& Key, const TClipboardAccess& Clipboard, const QLocale& Locale) {
    const QChar Dec = Separator(Locale);
    if (Key == QChar(KeyBackspace)) {
        QString After = Edit.Text;
        if (Edit.SelLength > 0) {
            After.remove(Edit.SelStart, Edit.SelLength);
        } else if (Edit.SelStart > 0) {
            After.remove(Edit.SelStart - 1, 1);
        }
        // Removing the separator by Backspace can lengthen the integer part, so the text is tested
        // as it would be afterwards; up to 13 characters pass on to the general filter.
        if (MoneyIntegerPart(NormalisedMoney(After, Dec), Dec) < cMoneyIntegerDigits + 1) {
            FilterEditNumericKey(Edit, Key, Clipboard, Locale);
        } else {
            Key = QChar(0);
        }
        return;
    }
    if (Key == QChar(KeyPaste)) {
        // The key is cleared whether or not the text was taken, because the paste has already been
        // dealt with here.
        PasteMoneyText(Edit, Clipboard.Text ? Clipboard.Text() : QString(), Locale);
        Key = QChar(0);
        return;
    }
    if (Key >= u'0' && Key <= u'9') {
        // The digit is tried on a copy, so a refused one leaves the edit's text, selection and
        // caret alone.
        TNumericEditState Typed = Edit;
        Typed.Text = WithoutSelection(Edit);
        Typed.SelLength = 0;
        const qsizetype P = Typed.Text.indexOf(Dec);
        // In "12.34" a 9 typed at caret 3 gives "12.94". At the end it is appended, and
        // PasteMoneyText refuses the third decimal.
        if (P >= 0 && Typed.SelStart > P) {
            // After the separator a digit types over the next one: the decimals keep their number.
            if (Typed.SelStart < Typed.Text.size()) {
                Typed.Text[Typed.SelStart] = Key;
            } else {
                Typed.Text.append(Key);
            }
        } else {
            Typed.Text.insert(Typed.SelStart, Key);
        }
        const QString Old = Edit.Text;
        const int Caret = Typed.SelStart;
        // When the text would not change, as with a 3 typed over a 3, nothing is written back and
        // the caret stays too.
        if (PasteMoneyText(Typed, Typed.Text, Locale) && Typed.Text != Old) {
            Edit = Typed;
            Edit.SelStart = Caret + 1;
        }
        Key = QChar(0);
        return;
    }
    FilterEditNumericKey(Edit, Key, Clipboard, Locale);
}
