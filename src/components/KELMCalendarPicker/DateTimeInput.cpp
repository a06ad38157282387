#include "components/KELMCalendarPicker/DateTimeInput.h"

#include "ClientLayer/Captions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>
#include <optional>
#include <vector>

namespace DateTimeInput {

namespace {

enum TPart { ptYear, ptMonth, ptDay, ptHour, ptMinute, ptSecond };

struct TToken {
    std::optional<TPart> Part; // none: literal text
    QString Text;              // the format's letters, or the literal
    bool Name = false;         // a month written as a name
};

// The format split into its parts and literals; empty when it holds a part Read does not know.
std::vector<TToken> Tokens(const QString& Format) {
    std::vector<TToken> Result;
    for (qsizetype I = 0; I < Format.size();) {
        const QChar C = Format.at(I);
        qsizetype Run = 1;
        while (I + Run < Format.size() && Format.at(I + Run) == C)
            ++Run;
        const QString Letters = Format.mid(I, Run);
        std::optional<TPart> Part;
        switch (C.unicode()) {
        case 'y':
            if (Run != 2 && Run != 4)
                return {};
            Part = ptYear;
            break;
        case 'M':
            Part = ptMonth;
            break;
        case 'd':
            Part = ptDay;
            break;
        case 'H':
        case 'h':
            Part = ptHour;
            break;
        case 'm':
            Part = ptMinute;
            break;
        case 's':
            Part = ptSecond;
            break;
        default:
            if (C.isLetter() || C == QLatin1Char('\''))
                return {};
            Result.push_back({std::nullopt, Letters});
            I += Run;
            continue;
        }
        const bool Name = *Part == ptMonth && (Run == 3 || Run == 4);
        // Names of days are not typed.
        if (Run > 2 && *Part != ptYear && !Name)
            return {};
        Result.push_back({Part, Letters, Name});
        I += Run;
    }
    return Result;
}

bool IsDatePart(const TToken& T) {
    return T.Part && (*T.Part == ptYear || *T.Part == ptMonth || *T.Part == ptDay);
}

// The month names a manager of the locale may type: long and short, in both grammatical forms.
QStringList MonthNames(const QLocale& Locale, int Month) {
    QStringList Names;
    for (QLocale::FormatType Type : {QLocale::LongFormat, QLocale::ShortFormat})
        Names << Locale.monthName(Month, Type) << Locale.standaloneMonthName(Month, Type);
    for (QString& N : Names)
        N = N.trimmed();
    Names.removeAll(QString());
    Names.removeDuplicates();
    return Names;
}

int MaxDigits(const TToken& T, const QLocale& Locale) {
    if (T.Name) {
        qsizetype Longest = 0;
        for (int Month = 1; Month <= 12; ++Month)
            for (const QString& N : MonthNames(Locale, Month))
                Longest = std::max(Longest, N.size());
        return int(Longest);
    }
    // A year may be typed with four digits where the format shows two.
    return T.Part == ptYear ? 4 : 2;
}

// The formats a date may be typed in: the display format, and the documents' year-first date
// in place of its date (a time picker has only its own).
QStringList TypedFormats(const QString& Format) {
    QStringList Result{Format};
    const std::vector<TToken> Parts = Tokens(Format);
    qsizetype First = -1, Last = -1, At = 0;
    for (const TToken& T : Parts) {
        if (IsDatePart(T)) {
            if (First < 0)
                First = At;
            Last = At + T.Text.size();
        }
        At += T.Text.size();
    }
    if (First < 0)
        return Result;
    const QString Document = Format.left(First) + QStringLiteral("yyyy.MM.dd") + Format.mid(Last);
    if (Document != Format)
        Result << Document;
    return Result;
}

} // namespace

bool CanRead(const QString& Format) {
    return !Tokens(Format).empty();
}

bool MayBecome(const QString& Text, const QString& Format, const QLocale& Locale) {
    qsizetype Longest = 0;
    QString Literals;
    bool Names = false;
    for (const QString& F : TypedFormats(Format)) {
        qsizetype Length = 0;
        for (const TToken& T : Tokens(F)) {
            Length += T.Part ? MaxDigits(T, Locale) : T.Text.size();
            if (!T.Part)
                Literals += T.Text;
            Names = Names || T.Name;
        }
        Longest = std::max(Longest, Length);
    }
    if (Text.size() > Longest)
        return false;
    for (const QChar C : Text)
        if (!C.isDigit() && !Literals.contains(C) && C != QLatin1Char(' ') && !(Names && C.isLetter()))
            return false;
    return true;
}

namespace {

// Text read in one format: nullopt when it does not have the format's shape.
std::optional<TReading> ReadAs(const QString& Text, const QString& Format, const QDateTime& Base,
                               const QLocale& Locale) {
    const std::vector<TToken> Parts = Tokens(Format);
    if (Parts.empty())
        return std::nullopt;
    QString Pattern;
    for (const TToken& T : Parts) {
        if (!T.Part) {
            Pattern +=
                T.Text.trimmed().isEmpty() ? QStringLiteral("\\s+") : QRegularExpression::escape(T.Text);
        } else if (T.Name) {
            QStringList Names;
            for (int Month = 1; Month <= 12; ++Month)
                for (const QString& N : MonthNames(Locale, Month))
                    Names << QRegularExpression::escape(N);
            // The longest first: "June" before "Jun".
            std::sort(Names.begin(), Names.end(),
                      [](const QString& A, const QString& B) { return A.size() > B.size(); });
            Pattern += QLatin1Char('(') + Names.join(QLatin1Char('|')) + QLatin1Char(')');
        } else if (T.Part == ptYear) {
            Pattern += QStringLiteral("(\\d{4}|\\d{2})");
        } else {
            Pattern += QStringLiteral("(\\d{1,2})");
        }
    }
    const QRegularExpressionMatch Match = QRegularExpression(QRegularExpression::anchoredPattern(Pattern),
                                                             QRegularExpression::CaseInsensitiveOption)
                                              .match(Text.trimmed());
    if (!Match.hasMatch())
        return std::nullopt;
    TReading R;
    const QDate BaseDate = Base.date().isValid() ? Base.date() : QDate(2000, 1, 1);
    int Year = BaseDate.year(), Month = BaseDate.month(), Day = BaseDate.day();
    int Hour = 0, Minute = 0, Second = 0;
    bool HasDate = false, HasTime = false;
    int Group = 0;
    for (const TToken& T : Parts) {
        if (!T.Part)
            continue;
        const QString Captured = Match.captured(++Group);
        const int Value = Captured.toInt();
        switch (*T.Part) {
        case ptYear:
            // A two-digit year is one of this century; four digits are the year as typed.
            Year = Captured.size() == 2 ? 2000 + Value : Value;
            HasDate = true;
            break;
        case ptMonth:
            Month = Value;
            if (T.Name)
                for (int M = 1; M <= 12; ++M)
                    for (const QString& N : MonthNames(Locale, M))
                        if (N.compare(Captured, Qt::CaseInsensitive) == 0)
                            Month = M;
            HasDate = true;
            break;
        case ptDay:
            Day = Value;
            HasDate = true;
            break;
        case ptHour:
            Hour = Value;
            HasTime = true;
            break;
        case ptMinute:
            Minute = Value;
            HasTime = true;
            break;
        case ptSecond:
            Second = Value;
            HasTime = true;
            break;
        }
    }
    const QDate Date(Year, Month, Day);
    if (HasDate && !Date.isValid()) {
        R.Refusal = cMCPIncorrectDate;
        return R;
    }
    const QTime Time = HasTime ? QTime(Hour, Minute, Second) : Base.time();
    if (!Time.isValid()) {
        R.Refusal = cMFInvalidValue;
        return R;
    }
    R.Value = QDateTime(Date, Time, Base.timeSpec());
    return R;
}

} // namespace

TReading Read(const QString& Text, const QString& Format, const QDateTime& Base, const QLocale& Locale) {
    for (const QString& F : TypedFormats(Format)) {
        if (std::optional<TReading> R = ReadAs(Text, F, Base, Locale)) {
            R->Exact = R->Value.isValid() && Locale.toString(R->Value, Format) == Text;
            return *R;
        }
    }
    TReading R;
    R.Refusal = cLSWrongFormat;
    return R;
}

QString WithFourDigitYear(QString Format) {
    static const QRegularExpression ShortYear(QStringLiteral("(?<!y)yy(?!y)"));
    return Format.replace(ShortYear, QStringLiteral("yyyy"));
}

QString LocaleDateFormat(const QLocale& Locale) {
    return WithFourDigitYear(Locale.dateFormat(QLocale::ShortFormat));
}

bool TTypedText::Key(QKeyEvent* Event, QWidget* Field) {
    if (!CanRead(FEdit->displayFormat()))
        return false;
    const int Key = Event->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Tab || Key == Qt::Key_Backtab ||
        Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown) {
        // The picker goes on from the date typed (or from its own, when refused).
        Commit();
        return false;
    }
    if (Key == Qt::Key_Escape && FTyping) {
        FTyping = false;
        FEdit->setDateTime(FBefore);
        return false;
    }
    const Qt::KeyboardModifiers Modifiers = Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool Typed =
        Modifiers == Qt::NoModifier && !Event->text().isEmpty() && Event->text().at(0).isPrint();
    const bool Moves =
        FTyping && (Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Home || Key == Qt::Key_End);
    if (!Typed && !Moves && Key != Qt::Key_Backspace && Key != Qt::Key_Delete)
        return false;
    if (!FTyping) {
        FTyping = true;
        FBefore = FEdit->dateTime();
        ClearError();
    }
    {
        // Straight to the text, unheard by the picker, which would put its own date back over a
        // text it cannot read yet: what is typed stays as typed until it is read.
        const QSignalBlocker Quiet(Field);
        QCoreApplication::sendEvent(Field, Event);
    }
    // Complete in the format's own spelling: the date at once, as a picked one.
    const QString Text = FEdit->text();
    if (Validate(Text) == QValidator::Acceptable)
        FEdit->setDateTime(FromText(Text));
    return true;
}

QValidator::State TTypedText::Validate(const QString& Text) const {
    const TReading R = Read(Text, FEdit->displayFormat(), FEdit->dateTime(), FEdit->locale());
    if (R.Refusal.isEmpty() && R.Exact && R.Value >= FEdit->minimumDateTime() &&
        R.Value <= FEdit->maximumDateTime())
        return QValidator::Acceptable;
    return MayBecome(Text, FEdit->displayFormat(), FEdit->locale()) ? QValidator::Intermediate
                                                                    : QValidator::Invalid;
}

QDateTime TTypedText::FromText(const QString& Text) const {
    const TReading R = Read(Text, FEdit->displayFormat(), FEdit->dateTime(), FEdit->locale());
    return R.Value.isValid() ? R.Value : FEdit->dateTime();
}

void TTypedText::Commit() {
    if (!FTyping)
        return;
    const QString Text = FEdit->text();
    FTyping = false;
    const TReading R = Read(Text, FEdit->displayFormat(), FBefore, FEdit->locale());
    QString Refusal = R.Refusal;
    if (Refusal.isEmpty() && (R.Value < FEdit->minimumDateTime() || R.Value > FEdit->maximumDateTime()))
        Refusal = cMFInvalidValue;
    if (Refusal.isEmpty()) {
        FEdit->setDateTime(R.Value);
        ClearError();
        return;
    }
    // The value stays as it was before the typing (a date taken on the way, "3" of "30", goes too)
    // and the field says why the text was not taken.
    FEdit->setDateTime(FBefore);
    ShowError(Refusal + QStringLiteral(": ") + Text.trimmed());
}

void TTypedText::ShowError(const QString& Reason) {
    if (FError.isEmpty()) {
        FSavedStyle = FEdit->styleSheet();
        FSavedHint = FEdit->toolTip();
    }
    FError = Reason;
    FKept = FEdit->dateTime();
    FEdit->setProperty("HasError", true);
    FEdit->setStyleSheet(QStringLiteral("QAbstractSpinBox{border:1px solid #E0393E;background:#FFF0F0;}"));
    FEdit->setToolTip(Reason);
    if (FEdit->isVisible())
        QToolTip::showText(FEdit->mapToGlobal(QPoint(0, FEdit->height())), Reason, FEdit);
    if (FOnRefusalChanged)
        FOnRefusalChanged();
}

void TTypedText::ValueChanged() {
    if (!FTyping && FEdit->dateTime() != FKept)
        ClearError();
}

void TTypedText::ClearError() {
    if (FError.isEmpty())
        return;
    FError.clear();
    FEdit->setProperty("HasError", false);
    FEdit->setStyleSheet(FSavedStyle);
    FEdit->setToolTip(FSavedHint);
    QToolTip::hideText();
    if (FOnRefusalChanged)
        FOnRefusalChanged();
}

} // namespace DateTimeInput
