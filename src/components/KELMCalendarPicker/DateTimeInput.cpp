#include "components/KELMCalendarPicker/DateTimeInput.h"

#include "ClientLayer/Captions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolTip>

#include <optional>
#include <vector>

namespace DateTimeInput {

namespace {

enum TPart { ptYear, ptMonth, ptDay, ptHour, ptMinute, ptSecond };

struct TToken {
    std::optional<TPart> Part; // none: literal text
    QString Text;              // the format's letters, or the literal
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
        // Names of months and days are not typed as numbers.
        if (Run > 2 && *Part != ptYear)
            return {};
        Result.push_back({Part, Letters});
        I += Run;
    }
    return Result;
}

int MaxDigits(const TToken& T) {
    return T.Part == ptYear ? int(T.Text.size()) : 2;
}

} // namespace

bool CanRead(const QString& Format) {
    return !Tokens(Format).empty();
}

bool MayBecome(const QString& Text, const QString& Format) {
    const std::vector<TToken> Parts = Tokens(Format);
    qsizetype Longest = 0;
    QString Literals;
    for (const TToken& T : Parts) {
        Longest += T.Part ? MaxDigits(T) : T.Text.size();
        if (!T.Part)
            Literals += T.Text;
    }
    if (Text.size() > Longest)
        return false;
    for (const QChar C : Text)
        if (!C.isDigit() && !Literals.contains(C) && C != QLatin1Char(' '))
            return false;
    return true;
}

TReading Read(const QString& Text, const QString& Format, const QDateTime& Base) {
    TReading R;
    const std::vector<TToken> Parts = Tokens(Format);
    QString Pattern;
    for (const TToken& T : Parts) {
        if (!T.Part)
            Pattern +=
                T.Text.trimmed().isEmpty() ? QStringLiteral("\\s+") : QRegularExpression::escape(T.Text);
        else if (T.Part == ptYear)
            Pattern += QStringLiteral("(\\d{%1})").arg(T.Text.size());
        else
            Pattern += QStringLiteral("(\\d{1,2})");
    }
    const QRegularExpressionMatch Match =
        QRegularExpression(QRegularExpression::anchoredPattern(Pattern)).match(Text.trimmed());
    if (Parts.empty() || !Match.hasMatch()) {
        R.Refusal = cLSWrongFormat;
        return R;
    }
    const QDate BaseDate = Base.date().isValid() ? Base.date() : QDate(2000, 1, 1);
    int Year = BaseDate.year(), Month = BaseDate.month(), Day = BaseDate.day();
    int Hour = 0, Minute = 0, Second = 0;
    bool HasDate = false, HasTime = false;
    int Group = 0;
    for (const TToken& T : Parts) {
        if (!T.Part)
            continue;
        const int Value = Match.captured(++Group).toInt();
        switch (*T.Part) {
        case ptYear:
            // A two-digit year is one of this century.
            Year = T.Text.size() == 2 ? 2000 + Value : Value;
            HasDate = true;
            break;
        case ptMonth:
            Month = Value;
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
    R.Exact = R.Value.toString(Format) == Text;
    return R;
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
        FEdit->setDateTime(FEdit->dateTime());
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
    const TReading R = Read(Text, FEdit->displayFormat(), FEdit->dateTime());
    if (R.Refusal.isEmpty() && R.Exact && R.Value >= FEdit->minimumDateTime() &&
        R.Value <= FEdit->maximumDateTime())
        return QValidator::Acceptable;
    return MayBecome(Text, FEdit->displayFormat()) ? QValidator::Intermediate : QValidator::Invalid;
}

QDateTime TTypedText::FromText(const QString& Text) const {
    const TReading R = Read(Text, FEdit->displayFormat(), FEdit->dateTime());
    return R.Value.isValid() ? R.Value : FEdit->dateTime();
}

void TTypedText::Commit() {
    if (!FTyping)
        return;
    const QString Text = FEdit->text();
    FTyping = false;
    const TReading R = Read(Text, FEdit->displayFormat(), FEdit->dateTime());
    QString Refusal = R.Refusal;
    if (Refusal.isEmpty() && (R.Value < FEdit->minimumDateTime() || R.Value > FEdit->maximumDateTime()))
        Refusal = cMFInvalidValue;
    if (Refusal.isEmpty()) {
        FEdit->setDateTime(R.Value);
        ClearError();
        return;
    }
    // The value stays as it was and the field says why the text was not taken.
    FEdit->setDateTime(FEdit->dateTime());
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
}

} // namespace DateTimeInput
