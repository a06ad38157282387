#include "components/KELMCalendarPicker/DateTimeInput.h"

#include "ClientLayer/Captions.h"
#include "components/KELMHint/FieldReason.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace DateTimeInput {

namespace {

enum TPart { ptYear, ptMonth, ptDay, ptWeekday, ptHour, ptMinute, ptSecond };

struct TToken {
    std::optional<TPart> Part; // none: literal text
    QString Text;              // the format's letters, or the literal
    bool Name = false;         // a month written as a name
};

// The format split into its parts and literals (quoted text is literal); empty when it holds a part
// Read does not know (AM/PM, zones, milliseconds).
std::vector<TToken> Tokens(const QString& Format) {
    std::vector<TToken> Result;
    QString Literal;
    const auto Flush = [&] {
        if (!Literal.isEmpty())
            Result.push_back({std::nullopt, Literal});
        Literal.clear();
    };
    const qsizetype Size = Format.size();
    for (qsizetype I = 0; I < Size;) {
        const QChar C = Format.at(I);
        if (C == QLatin1Char('\'')) {
            // '' is a quote; anything else up to the next lone quote is literal text.
            qsizetype J = I + 1;
            if (J < Size && Format.at(J) == QLatin1Char('\'')) {
                Literal += C;
                I = J + 1;
                continue;
            }
            for (; J < Size; ++J) {
                if (Format.at(J) != QLatin1Char('\''))
                    Literal += Format.at(J);
                else if (J + 1 < Size && Format.at(J + 1) == QLatin1Char('\''))
                    Literal += Format.at(J++);
                else
                    break;
            }
            I = J + 1;
            continue;
        }
        qsizetype Run = 1;
        while (I + Run < Size && Format.at(I + Run) == C)
            ++Run;
        const QString Letters = Format.mid(I, Run);
        I += Run;
        std::optional<TPart> Part;
        switch (C.unicode()) {
        case 'y':
            if (Run != 2 && Run != 4)
                return {};
            Part = ptYear;
            break;
        case 'M':
            if (Run > 4)
                return {};
            Part = ptMonth;
            break;
        case 'd':
            if (Run > 4)
                return {};
            Part = Run > 2 ? ptWeekday : ptDay;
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
            if (C.isLetter())
                return {};
            Literal += Letters;
            continue;
        }
        if (Run > 2 && *Part != ptYear && *Part != ptMonth && *Part != ptWeekday)
            return {};
        Flush();
        Result.push_back({Part, Letters, *Part == ptMonth && Run > 2});
    }
    Flush();
    return Result;
}

bool IsDatePart(const TToken& T) {
    return T.Part && (*T.Part == ptYear || *T.Part == ptMonth || *T.Part == ptDay);
}
bool IsTimePart(const TToken& T) {
    return T.Part && (*T.Part == ptHour || *T.Part == ptMinute || *T.Part == ptSecond);
}

// The tokens from the first date part to the last: a format's date without its time, or a long
// date without its weekday. Empty when there is no date, or a weekday within it.
std::vector<TToken> DateOf(const std::vector<TToken>& Parts) {
    const auto First = std::find_if(Parts.begin(), Parts.end(), IsDatePart);
    if (First == Parts.end())
        return {};
    const auto Last = std::find_if(Parts.rbegin(), Parts.rend(), IsDatePart).base();
    std::vector<TToken> Result(First, Last);
    for (const TToken& T : Result)
        if (T.Part && !IsDatePart(T))
            return {};
    return Result;
}

// A way a date may be typed.
struct TForm {
    std::vector<TToken> Parts;
    bool ShortYear = false; // a two-digit year is read (only where the year comes last)
    bool Loose = false;     // written with a month name: its dots and commas may be left out
};

bool YearLast(const std::vector<TToken>& Parts) {
    const auto Last = std::find_if(Parts.rbegin(), Parts.rend(), IsDatePart);
    return Last != Parts.rend() && Last->Part == ptYear;
}

TForm MakeForm(const QString& Format, bool ShortYear) {
    TForm Form{DateOf(Tokens(Format))};
    Form.ShortYear = ShortYear && YearLast(Form.Parts);
    Form.Loose = std::any_of(Form.Parts.begin(), Form.Parts.end(), [](const TToken& T) { return T.Name; });
    return Form;
}

// The dates a field reads, whatever it shows: its own date with a four-digit year, the locale's short
// date and its date with the month's name (two-digit years where the year comes last), ISO and the
// console's own year-first date.
std::vector<TForm> DateForms(const QString& Format, const QLocale& Locale) {
    // A field that shows a two-digit year reads what it shows.
    std::vector<TForm> Forms{MakeForm(Format, !Format.contains(QLatin1String("yyyy"))),
                             MakeForm(Locale.dateFormat(QLocale::ShortFormat), true),
                             MakeForm(Locale.dateFormat(QLocale::LongFormat), true),
                             MakeForm(QStringLiteral("yyyy-MM-dd"), false),
                             MakeForm(QStringLiteral("yyyy.MM.dd"), false)};
    Forms.erase(std::remove_if(Forms.begin(), Forms.end(), [](const TForm& F) { return F.Parts.empty(); }),
                Forms.end());
    return Forms;
}

QString WithoutDot(QString Name) {
    if (Name.endsWith(QLatin1Char('.')))
        Name.chop(1);
    return Name;
}

// The month names a manager of the locale may type: long and short, in both grammatical forms,
// without their abbreviation's dot (it may be typed or not).
QStringList MonthNames(const QLocale& Locale, int Month) {
    QStringList Names;
    for (QLocale::FormatType Type : {QLocale::LongFormat, QLocale::ShortFormat})
        Names << Locale.monthName(Month, Type) << Locale.standaloneMonthName(Month, Type);
    for (QString& N : Names)
        N = WithoutDot(N.trimmed());
    Names.removeAll(QString());
    Names.removeDuplicates();
    return Names;
}

int MonthOfName(const QString& Typed, const QLocale& Locale) {
    const QString Name = WithoutDot(Typed);
    for (int Month = 1; Month <= 12; ++Month)
        for (const QString& N : MonthNames(Locale, Month))
            if (N.compare(Name, Qt::CaseInsensitive) == 0)
                return Month;
    return 0;
}

qsizetype LongestName(const QLocale& Locale) {
    qsizetype Longest = 0;
    for (int Month = 1; Month <= 12; ++Month)
        for (const QString& N : MonthNames(Locale, Month))
            Longest = std::max(Longest, N.size() + 1);
    return Longest;
}

bool IsLoosePunctuation(const QString& Literal) {
    return std::all_of(Literal.begin(), Literal.end(),
                       [](QChar C) { return C.isSpace() || C == QLatin1Char('.') || C == QLatin1Char(','); });
}

QString Pattern(const TForm& Form, const QLocale& Locale) {
    QString Result;
    const std::size_t Count = Form.Parts.size();
    for (std::size_t I = 0; I < Count; ++I) {
        const TToken& T = Form.Parts[I];
        if (!T.Part) {
            if (Form.Loose && IsLoosePunctuation(T.Text)) {
                // Beside a name nothing is needed to tell the parts apart; between numbers something is.
                const bool ByName =
                    (I > 0 && Form.Parts[I - 1].Name) || (I + 1 < Count && Form.Parts[I + 1].Name);
                Result += ByName ? QStringLiteral("[\\s.,]*") : QStringLiteral("[\\s.,]+");
                continue;
            }
            for (qsizetype C = 0; C < T.Text.size(); ++C) {
                if (!T.Text.at(C).isSpace()) {
                    Result += QRegularExpression::escape(T.Text.at(C));
                    continue;
                }
                while (C + 1 < T.Text.size() && T.Text.at(C + 1).isSpace())
                    ++C;
                Result += QStringLiteral("\\s+");
            }
        } else if (T.Name) {
            QStringList Names;
            for (int Month = 1; Month <= 12; ++Month)
                Names << MonthNames(Locale, Month);
            // The longest first: "June" before "Jun".
            std::sort(Names.begin(), Names.end(),
                      [](const QString& A, const QString& B) { return A.size() > B.size(); });
            for (QString& N : Names)
                N = QRegularExpression::escape(N);
            Result += QLatin1Char('(') + Names.join(QLatin1Char('|')) + QStringLiteral(")\\.?");
        } else if (T.Part == ptYear) {
            Result += Form.ShortYear ? QStringLiteral("(\\d{4}|\\d{2})") : QStringLiteral("(\\d{4})");
        } else {
            Result += QStringLiteral("(\\d{1,2})");
        }
    }
    return Result;
}

QDate DayOfToday;

QDate Today() {
    return DayOfToday.isValid() ? DayOfToday : QDate::currentDate();
}

// A two-digit year: the one that puts the date within 80 years back and 20 years ahead of today
// (exactly 80 years back is in, exactly 20 ahead is not).
int FullYear(int Short, int Month, int Day) {
    const QDate T = Today();
    const auto Earliest = std::make_tuple(T.year() - 80, T.month(), T.day());
    int Year = (T.year() - 80) / 100 * 100 + Short;
    if (std::make_tuple(Year, Month, Day) < Earliest)
        Year += 100;
    return Year;
}

struct TDates {
    std::vector<QDate> Dates; // every date read, each once, in the order of the forms
    bool Impossible = false;  // a form read a day that does not exist
};

TDates ReadDates(const QString& Text, const std::vector<TForm>& Forms, const QLocale& Locale) {
    TDates Result;
    for (const TForm& Form : Forms) {
        const QRegularExpressionMatch Match =
            QRegularExpression(QRegularExpression::anchoredPattern(Pattern(Form, Locale)),
                               QRegularExpression::CaseInsensitiveOption)
                .match(Text);
        if (!Match.hasMatch())
            continue;
        int Year = 0, Month = 0, Day = 0, Group = 0;
        bool ShortYear = false;
        for (const TToken& T : Form.Parts) {
            if (!T.Part)
                continue;
            const QString Captured = Match.captured(++Group);
            if (T.Part == ptYear) {
                Year = Captured.toInt();
                ShortYear = Captured.size() == 2;
            } else if (T.Part == ptMonth) {
                Month = T.Name ? MonthOfName(Captured, Locale) : Captured.toInt();
            } else {
                Day = Captured.toInt();
            }
        }
        if (ShortYear)
            Year = FullYear(Year, Month, Day);
        const QDate Date(Year, Month, Day);
        if (!Date.isValid())
            Result.Impossible = true;
        else if (std::find(Result.Dates.begin(), Result.Dates.end(), Date) == Result.Dates.end())
            Result.Dates.push_back(Date);
    }
    return Result;
}

// A date as the locale writes it with its month's name, so that two readings cannot be mistaken.
QString Named(const QDate& Date, const QLocale& Locale) {
    QString Format;
    for (const TToken& T : DateOf(Tokens(Locale.dateFormat(QLocale::LongFormat))))
        Format += T.Part
                      ? T.Text
                      : QLatin1Char('\'') + QString(T.Text).replace(QLatin1Char('\''), QStringLiteral("''")) +
                            QLatin1Char('\'');
    return Locale.toString(Date, Format.isEmpty() ? QStringLiteral("d MMMM yyyy") : Format);
}

QString Ambiguity(const QString& First, const QString& Second) {
    QString Text = cMCPAmbiguousDate;
    const qsizetype At = Text.indexOf(QLatin1String("%s"));
    if (At >= 0)
        Text.replace(At, 2, First);
    const qsizetype Next = Text.indexOf(QLatin1String("%s"), At < 0 ? 0 : At + First.size());
    if (Next >= 0)
        Text.replace(Next, 2, Second);
    return Text;
}

const QRegularExpression& TimePattern() {
    // A time after the date, or alone: hours and minutes, seconds when typed.
    static const QRegularExpression Pattern(
        QStringLiteral("(?:^|\\s+)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    return Pattern;
}

} // namespace

void SetToday(const QDate& Day) {
    DayOfToday = Day;
}

bool CanRead(const QString& Format) {
    const std::vector<TToken> Parts = Tokens(Format);
    return !Parts.empty() &&
           std::none_of(Parts.begin(), Parts.end(), [](const TToken& T) { return T.Part == ptWeekday; }) &&
           std::any_of(Parts.begin(), Parts.end(), [](const TToken& T) { return bool(T.Part); });
}

bool MayBecome(const QString& Text, const QString& Format, const QLocale& Locale) {
    if (!CanRead(Format))
        return false;
    const std::vector<TToken> Own = Tokens(Format);
    const bool HasDate = std::any_of(Own.begin(), Own.end(), IsDatePart);
    const bool HasTime = std::any_of(Own.begin(), Own.end(), IsTimePart);
    QString Allowed = HasTime ? QStringLiteral(":") : QString();
    qsizetype Longest = 0;
    if (HasDate) {
        for (const TForm& Form : DateForms(Format, Locale)) {
            qsizetype Length = 0;
            for (const TToken& T : Form.Parts) {
                if (!T.Part) {
                    Allowed += T.Text.toLower();
                    Length += T.Text.size() + (Form.Loose ? 1 : 0);
                } else if (T.Name) {
                    Length += LongestName(Locale);
                    for (int Month = 1; Month <= 12; ++Month)
                        Allowed += MonthNames(Locale, Month).join(QString()).toLower();
                    Allowed += QStringLiteral(".,");
                } else {
                    Length += T.Part == ptYear ? 4 : 2;
                }
            }
            Longest = std::max(Longest, Length);
        }
    }
    if (HasTime)
        Longest += QStringLiteral(" 00:00:00").size();
    const QString Simple = Text.simplified();
    if (Simple.size() > Longest)
        return false;
    return std::all_of(Simple.begin(), Simple.end(),
                       [&](QChar C) { return C.isDigit() || C.isSpace() || Allowed.contains(C.toLower()); });
}

TReading Read(const QString& Text, const QString& Format, const QDateTime& Base, const QLocale& Locale) {
    TReading R;
    const std::vector<TToken> Own = Tokens(Format);
    if (!CanRead(Format)) {
        R.Refusal = cLSWrongFormat;
        return R;
    }
    const bool HasDate = std::any_of(Own.begin(), Own.end(), IsDatePart);
    const bool HasTime = std::any_of(Own.begin(), Own.end(), IsTimePart);
    QString DateText = Text.trimmed();
    // A date typed without its time is the day's start.
    QTime Time = HasDate && HasTime ? QTime(0, 0) : Base.time();
    bool TimeValid = true;
    if (HasTime) {
        const QRegularExpressionMatch Match = TimePattern().match(DateText);
        if (Match.hasMatch() && (HasDate ? Match.capturedStart() > 0 : Match.capturedStart() == 0)) {
            Time = QTime(Match.captured(1).toInt(), Match.captured(2).toInt(), Match.captured(3).toInt());
            TimeValid = Time.isValid();
            DateText.truncate(Match.capturedStart());
        } else if (!HasDate) {
            R.Refusal = cLSWrongFormat;
            return R;
        }
    }
    QDate Date = Base.date().isValid() ? Base.date() : QDate(2000, 1, 1);
    if (HasDate) {
        const TDates Read = ReadDates(DateText, DateForms(Format, Locale), Locale);
        if (Read.Dates.empty()) {
            R.Refusal = Read.Impossible ? cMCPIncorrectDate : cLSWrongFormat;
            return R;
        }
        if (Read.Dates.size() > 1) {
            R.Refusal = Ambiguity(Named(Read.Dates[0], Locale), Named(Read.Dates[1], Locale));
            R.Ambiguous = true;
            return R;
        }
        Date = Read.Dates.front();
    }
    if (!TimeValid) {
        R.Refusal = cMFInvalidValue;
        return R;
    }
    R.Value = QDateTime(Date, Time, Base.timeSpec());
    R.Exact = Locale.toString(R.Value, Format) == Text;
    return R;
}

QString WithFourDigitYear(QString Format) {
    static const QRegularExpression ShortYear(QStringLiteral("(?<!y)yy(?!y)"));
    return Format.replace(ShortYear, QStringLiteral("yyyy"));
}

QString LocaleDateFormat(const QLocale& Locale) {
    return WithFourDigitYear(Locale.dateFormat(QLocale::ShortFormat));
}

void GiveBackRefused(QWidget* Window) {
    static bool Giving = false;
    if (Giving)
        return;
    Giving = true;
    for (const QPointer<QAbstractSpinBox> Field : Window->findChildren<QAbstractSpinBox*>())
        if (Field && Field->property("HasError").toBool()) {
            QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(Field, &Esc);
        }
    Giving = false;
}

QMenu* FieldMenu(QLineEdit* Field) {
    auto* Menu = new QMenu(Field);
    const bool Editable = !Field->isReadOnly();
    const bool Shown = Field->echoMode() == QLineEdit::Normal;
    const auto Add = [Menu](const QString& Text, const char* Name, bool Enabled, auto Slot, QLineEdit* F) {
        QAction* A = Menu->addAction(Text);
        A->setObjectName(QLatin1String(Name));
        A->setEnabled(Enabled);
        QObject::connect(A, &QAction::triggered, F, Slot);
    };
    Add(QLineEdit::tr("&Undo"), "edit-undo", Editable && Field->isUndoAvailable(), &QLineEdit::undo, Field);
    Add(QLineEdit::tr("&Redo"), "edit-redo", Editable && Field->isRedoAvailable(), &QLineEdit::redo, Field);
    Menu->addSeparator();
    Add(QLineEdit::tr("Cu&t"), "edit-cut", Editable && Shown && Field->hasSelectedText(), &QLineEdit::cut,
        Field);
    Add(QLineEdit::tr("&Copy"), "edit-copy", Shown && Field->hasSelectedText(), &QLineEdit::copy, Field);
    Add(QLineEdit::tr("&Paste"), "edit-paste", Editable && !QGuiApplication::clipboard()->text().isEmpty(),
        &QLineEdit::paste, Field);
    Add(QLineEdit::tr("Delete"), "edit-delete", Editable && Field->hasSelectedText(), &QLineEdit::del, Field);
    Menu->addSeparator();
    Add(QLineEdit::tr("Select All"), "select-all",
        !Field->text().isEmpty() && Field->selectedText().size() != Field->text().size(),
        &QLineEdit::selectAll, Field);
    return Menu;
}

bool TTypedText::Key(QKeyEvent* Event, QLineEdit* Field) {
    if (!CanRead(FEdit->displayFormat()))
        return false;
    const int Key = Event->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Tab || Key == Qt::Key_Backtab ||
        Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown) {
        // The picker goes on from the date typed (or from its own, when refused).
        Commit();
        return false;
    }
    if (Key == Qt::Key_Escape) {
        // Gives back the last value taken; only an Esc with nothing to give back reaches the window.
        if (!Owns())
            return false;
        const QDateTime Back = FTyping ? FBefore : FKept;
        FTyping = false;
        ClearError();
        FEdit->setDateTime(Back);
        // The value's own spelling, also where it did not change.
        FEdit->setDateTime(FEdit->dateTime());
        return true;
    }
    if (Event->matches(QKeySequence::Paste)) {
        if (!Field->isReadOnly())
            Insert(QGuiApplication::clipboard()->text(), Field);
        return true;
    }
    const Qt::KeyboardModifiers Modifiers =
        Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool Typed =
        Modifiers == Qt::NoModifier && !Event->text().isEmpty() && Event->text().at(0).isPrint();
    const bool Moves =
        Owns() && (Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Home || Key == Qt::Key_End);
    // A date cut or undone is typed too.
    const bool Edits = Event->matches(QKeySequence::Cut) || Event->matches(QKeySequence::Undo) ||
                       Event->matches(QKeySequence::Redo);
    if (!Typed && !Moves && !Edits && Key != Qt::Key_Backspace && Key != Qt::Key_Delete)
        return false;
    Begin();
    {
        // Straight to the text, unheard by the picker, which would put its own date back over a
        // text it cannot read yet: what is typed stays as typed until it is read.
        const QSignalBlocker Quiet(Field);
        QCoreApplication::sendEvent(Field, Event);
    }
    Reread();
    return true;
}

void TTypedText::Insert(const QString& Text, QLineEdit* Field) {
    if (Field->isReadOnly() || !CanRead(FEdit->displayFormat()))
        return;
    // One line: what a one-line field would show of it.
    const QString Piece = Text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    if (Piece.isEmpty() && !Field->hasSelectedText())
        return;
    Begin();
    QString After = Field->text();
    const int From = Field->hasSelectedText() ? Field->selectionStart() : Field->cursorPosition();
    After.replace(From, Field->hasSelectedText() ? Field->selectedText().size() : 0, Piece);
    {
        // Past the picker's own parser, which would move an impossible day to a nearby one.
        const QSignalBlocker Quiet(Field);
        Field->setText(After);
        Field->setCursorPosition(From + int(Piece.size()));
    }
    if (!MayBecome(After, FEdit->displayFormat(), FEdit->locale())) {
        // No typing can mend it into a date: refused now, as a key would be, but with its reason.
        Commit();
        return;
    }
    Reread();
}

bool TTypedText::FieldEvent(QEvent* Event, QLineEdit* Field) {
    switch (Event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection() ||
            Field->isReadOnly() || !Field->rect().contains(Mouse->position().toPoint()))
            return false;
        // The X selection goes in where the middle button put the caret.
        Field->deselect();
        Insert(QGuiApplication::clipboard()->text(QClipboard::Selection), Field);
        return true;
    }
    case QEvent::Drop: {
        auto* Drop = static_cast<QDropEvent*>(Event);
        if (Field->isReadOnly() || !Drop->mimeData() || !Drop->mimeData()->hasText()) {
            Drop->ignore();
            return true;
        }
        const int At = Field->cursorPositionAt(Drop->position().toPoint());
        {
            const QSignalBlocker Quiet(Field);
            Field->deselect();
            Field->setCursorPosition(At);
        }
        Insert(Drop->mimeData()->text(), Field);
        // Copied, never moved: a move would take the text out of its source past any reader.
        Drop->setDropAction(Qt::CopyAction);
        Drop->accept();
        Field->setFocus(Qt::OtherFocusReason);
        return true;
    }
    default:
        return false;
    }
}

void TTypedText::ContextMenu(QContextMenuEvent* Event, QLineEdit* Field, QAbstractSpinBox::StepEnabled Steps,
                             const std::function<void(int)>& Step) {
    const std::unique_ptr<QMenu> Menu(FieldMenu(Field));
    const QPointer<QAbstractSpinBox> Alive(FEdit);
    // The edits that change the text go through the reader as their keys do.
    const auto Through = [this, Field](const std::function<void()>& Edit) {
        Begin();
        {
            const QSignalBlocker Quiet(Field);
            Edit();
        }
        Reread();
    };
    for (QAction* A : Menu->actions()) {
        const QString Name = A->objectName();
        std::function<void()> Do;
        if (Name == QLatin1String("edit-paste"))
            Do = [this, Field] { Insert(QGuiApplication::clipboard()->text(), Field); };
        else if (Name == QLatin1String("edit-cut"))
            Do = [Through, Field] { Through([Field] { Field->cut(); }); };
        else if (Name == QLatin1String("edit-delete"))
            Do = [Through, Field] { Through([Field] { Field->del(); }); };
        else if (Name == QLatin1String("edit-undo"))
            Do = [Through, Field] { Through([Field] { Field->undo(); }); };
        else if (Name == QLatin1String("edit-redo"))
            Do = [Through, Field] { Through([Field] { Field->redo(); }); };
        if (!Do)
            continue;
        QObject::disconnect(A, &QAction::triggered, nullptr, nullptr);
        QObject::connect(A, &QAction::triggered, A, Do);
    }
    Menu->addSeparator();
    QAction* Up = Menu->addAction(QAbstractSpinBox::tr("&Step up"));
    Up->setEnabled(Steps.testFlag(QAbstractSpinBox::StepUpEnabled));
    QAction* Down = Menu->addAction(QAbstractSpinBox::tr("Step &down"));
    Down->setEnabled(Steps.testFlag(QAbstractSpinBox::StepDownEnabled));
    const QPoint At = Event->reason() == QContextMenuEvent::Mouse
                          ? Event->globalPos()
                          : FEdit->mapToGlobal(QPoint(Event->pos().x(), 0)) +
                                QPoint(FEdit->width() / 2, FEdit->height() / 2);
    FInMenu = true;
    const QAction* Chosen = Menu->exec(At);
    if (!Alive)
        return;
    FInMenu = false;
    if (Chosen == Up)
        Step(1);
    else if (Chosen == Down)
        Step(-1);
    Event->accept();
}

void TTypedText::Begin() {
    if (FTyping)
        return;
    FTyping = true;
    FBefore = FEdit->dateTime();
}

void TTypedText::Reread() {
    const QString Text = FEdit->text();
    const TReading R = Read(Text, FEdit->displayFormat(), FBefore, FEdit->locale());
    const TRange Where = R.Refusal.isEmpty() ? Range(R.Value) : rgInside;
    const bool Taken = R.Refusal.isEmpty() && Where == rgInside;
    // A text that reads is a date again: a refusal shown goes. A day after the latest is refused
    // as it comes: no more typing makes it earlier.
    if (Taken)
        ClearError();
    else if (Where == rgAfterLatest)
        ShowError(RefusalOf(R, Text), Text);
    // The text stays as typed whatever the value becomes (TextFor), until it is read whole.
    FEdit->setDateTime(Taken ? R.Value : FBefore);
}

QDateTime TTypedText::Latest() const {
    QDateTime Latest = FEdit->maximumDateTime();
    const QDateTime Window = FLatest ? FLatest() : QDateTime();
    if (Window.isValid() && Window < Latest)
        Latest = Window;
    return Latest;
}

TTypedText::TRange TTypedText::Range(const QDateTime& Value) const {
    const QDateTime Last = Latest();
    // A date picker's latest is a day: any time of it is in.
    const bool Later =
        FEdit->displayFormat().contains(QLatin1Char('H')) || FEdit->displayFormat().contains(QLatin1Char('h'))
            ? Value > Last
            : Value.date() > Last.date();
    if (Later)
        return rgAfterLatest;
    if (Value < FEdit->minimumDateTime())
        return rgBeforeEarliest;
    return rgInside;
}

QString TTypedText::RefusalOf(const TReading& R, const QString& Text) const {
    const TRange Where = R.Refusal.isEmpty() ? Range(R.Value) : rgInside;
    if (R.Refusal.isEmpty() && Where == rgInside)
        return {};
    const bool Own = !FTexts.NoDate.isEmpty();
    QString Reason;
    if (Where == rgAfterLatest) {
        Reason = Own && !FTexts.AfterLatest.isEmpty() ? FTexts.AfterLatest : cMCPAvailableDates;
        Reason.replace(QLatin1String("%s"), FEdit->locale().toString(Latest(), FEdit->displayFormat()));
    } else if (Own && !R.Ambiguous) {
        return FTexts.NoDate;
    } else {
        Reason = Where == rgBeforeEarliest ? cMFInvalidValue : R.Refusal;
    }
    if (Own)
        return Reason;
    // An emptied field: the reason alone, no colon left with nothing after it.
    const QString Typed = Text.trimmed();
    return Typed.isEmpty() ? Reason : Reason + QStringLiteral(": ") + Typed;
}

QValidator::State TTypedText::Validate(const QString& Text) const {
    const TReading R = Read(Text, FEdit->displayFormat(), FEdit->dateTime(), FEdit->locale());
    // A day after the window's latest is no more acceptable than one past the picker's range: Enter
    // would have the picker take it past the refusal.
    if (R.Refusal.isEmpty() && R.Exact && Range(R.Value) == rgInside)
        return QValidator::Acceptable;
    return MayBecome(Text, FEdit->displayFormat(), FEdit->locale()) ? QValidator::Intermediate
                                                                    : QValidator::Invalid;
}

QDateTime TTypedText::FromText(const QString& Text) const {
    const TReading R = Read(Text, FEdit->displayFormat(), FEdit->dateTime(), FEdit->locale());
    return R.Value.isValid() ? R.Value : FEdit->dateTime();
}

std::optional<QString> TTypedText::TextFor(const QDateTime& Value) const {
    if (FTyping && Value == FEdit->dateTime())
        return FEdit->text();
    if (!FTyping && !FError.isEmpty() && Value == FKept)
        return FRefusedText;
    return std::nullopt;
}

void TTypedText::Commit() {
    if (!FTyping)
        return;
    const QString Text = FEdit->text();
    FTyping = false;
    const TReading R = Read(Text, FEdit->displayFormat(), FBefore, FEdit->locale());
    const QString Refusal = RefusalOf(R, Text);
    if (Refusal.isEmpty()) {
        ClearError();
        FEdit->setDateTime(R.Value);
        // Read whole: shown in the field's own spelling.
        FEdit->setDateTime(FEdit->dateTime());
        return;
    }
    // The value stays as it was before the typing (a date taken on the way, "3" of "30", goes too)
    // while the text stays in view to be mended, with the reason it was not taken.
    ShowError(Refusal, Text);
    FEdit->setDateTime(FBefore);
}

void TTypedText::ShowError(const QString& Reason, const QString& Text) {
    if (FError.isEmpty()) {
        FSavedStyle = FEdit->styleSheet();
        FSavedHint = FEdit->toolTip();
    }
    FError = Reason;
    FKept = FBefore;
    FRefusedText = Text;
    FEdit->setProperty("HasError", true);
    FEdit->setStyleSheet(QStringLiteral("QAbstractSpinBox{border:1px solid #E0393E;background:#FFF0F0;}"));
    FEdit->setToolTip(Reason);
    // Beside the field until it is mended, wherever the pointer and the focus go.
    TellReasonNow(FEdit, Reason);
    // Esc pressed anywhere in the window gives the date back before it could close the window.
    if (QWidget* Window = FEdit->window(); Window != FEdit)
        Window->installEventFilter(FEdit);
    if (FOnRefusalChanged)
        FOnRefusalChanged();
}

void TTypedText::ValueChanged() {
    if (!FTyping && FEdit->dateTime() != FKept)
        ClearError();
}

void TTypedText::GiveBack() {
    if (FError.isEmpty())
        return;
    ClearError();
    // The value in view again, in its own spelling.
    FEdit->setDateTime(FEdit->dateTime());
}

void TTypedText::BeforeStep() {
    Commit();
    GiveBack();
}

void TTypedText::ClearError() {
    if (FError.isEmpty())
        return;
    FError.clear();
    FRefusedText.clear();
    FEdit->setProperty("HasError", false);
    FEdit->setStyleSheet(FSavedStyle);
    FEdit->setToolTip(FSavedHint);
    FEdit->window()->removeEventFilter(FEdit);
    TellReason(FEdit, QString());
    if (FOnRefusalChanged)
        FOnRefusalChanged();
}

} // namespace DateTimeInput
