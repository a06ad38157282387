/*
 * Keeps a tree of options and sections, writes it as nested object ... end text and reads that
 * text back, from plain files or encoded ones. Each node owns its children and indexes them by
 * name, while the lookups of the sections go by caption. Loading adds to the tree it is given and
 * keeps what could be read even when parts were damaged. A load with errors also remembers its
 * file, and the next save to that file copies it aside before replacing it.
 */
#include "ClientLayer/EnvirenmentSettings_V2.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "platform/BoundedRead.h"
#include "platform/CodePage.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>

// ---------------------------------------------------------------------------------------------
// Nodes

namespace {

// Names are limited to ASCII letters, digits and the underscore, the same set the reader accepts
// in an identifier, so the writer's conversion to Latin-1 loses nothing.
bool IsIdentStart(QChar C) {
    return C == QLatin1Char('_') || (C.unicode() < 128 && C.isLetter());
}
bool IsIdentChar(QChar C) {
    return IsIdentStart(C) || (C.unicode() < 128 && C.isDigit());
}

bool IsValidIdent(const QString& S) {
    if (S.isEmpty() || !IsIdentStart(S[0]))
        return false;
    return std::all_of(S.begin(), S.end(), IsIdentChar);
}

// Being local to the function, the handler is built on first use, whatever order the static
// objects of the program are set up in.
TOptionsNoticeHandler& NoticeHandler() {
    static TOptionsNoticeHandler H;
    return H;
}

} // namespace

void SetOptionsNoticeHandler(TOptionsNoticeHandler Handler) {
    NoticeHandler() = std::move(Handler);
}

// The name has to exist before InsertChild, which files the node in the owner's index under it.
TSimpleOption::TSimpleOption(TSimpleOption* AOwner) : FName(GenerateName()) {
    if (AOwner)
        AOwner->InsertChild(this);
}

// The children are moved to a local list and cut loose first; otherwise each child's destructor
// would call RemoveChild and change the list being walked. The node then leaves its own owner, so
// deleting a node anywhere in the tree leaves no stale pointer in its parent.
TSimpleOption::~TSimpleOption() {
    std::vector<TSimpleOption*> Children;
    Children.swap(FChildren);
    FChildByName.clear();
    for (TSimpleOption* C : Children) {
        C->FOwner = nullptr;
        delete C;
    }
    if (FOwner)
        FOwner->RemoveChild(this);
}

QString TSimpleOption::GenerateName() {
    // The Id128 form is 32 hexadecimal digits without braces or hyphens. The leading letter keeps
    // the name a valid identifier when the first digit is 0 to 9.
    return QLatin1Char('C') + QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

// Both checks come before the first change, so a throw leaves the old name and the index as they
// were. The index key is the case-folded name: siblings "Main" and "MAIN" clash, but a node may
// change the case of its own name. An empty name is allowed and takes the node out of the index.
void TSimpleOption::SetName(const QString& AName) {
    if (AName == FName)
        return;
    if (!AName.isEmpty() && !IsValidIdent(AName))
        throw EEnvirenmentSettingsException(
            QStringLiteral("\"%1\" is not a valid component name").arg(AName));
    if (FOwner && !AName.isEmpty()) {
        const TSimpleOption* Other = FOwner->FChildByName.value(AName.toCaseFolded());
        if (Other && Other != this)
            throw EEnvirenmentSettingsException(
                QStringLiteral("A component named %1 already exists").arg(AName));
    }
    if (FOwner) {
        FOwner->FChildByName.remove(FName.toCaseFolded());
        if (!AName.isEmpty())
            FOwner->FChildByName.insert(AName.toCaseFolded(), this);
    }
    FName = AName;
}

// Searches the owner's list for this node on each call, so a walk over many siblings takes
// quadratic time. This node's IsOfMyClass decides which later siblings count.
TSimpleOption* TSimpleOption::GetNextSiblingOption() const {
    if (!FOwner)
        return nullptr;
    const auto& Siblings = FOwner->FChildren;
    auto It = std::find(Siblings.begin(), Siblings.end(), this);
    if (It == Siblings.end())
        return nullptr;
    for (++It; It != Siblings.end(); ++It)
        if (IsOfMyClass(*It))
            return *It;
    return nullptr;
}

// Takes ownership of Node, moving it from a former owner if it has one. All checks precede the
// move, so after a throw Node is still where it was and still belongs to whoever held it.
void TSimpleOption::InsertChild(TSimpleOption* Node) {
    // The walk starts at this node, so it refuses both a node added to itself and an ancestor
    // added below its descendant. Such a ring would never end in WriteObject or in the destructor.
    for (const TSimpleOption* A = this; A; A = A->FOwner)
        if (A == Node)
            throw EEnvirenmentSettingsException(QStringLiteral("A node cannot own itself"));
    if (Node->FOwner == this) {
        // Adding a node it already owns moves it to the end, like any other add.
        FChildren.erase(std::find(FChildren.begin(), FChildren.end(), Node));
        FChildren.push_back(Node);
        return;
    }
    if (!Node->FName.isEmpty() && FChildByName.contains(Node->FName.toCaseFolded()))
        throw EEnvirenmentSettingsException(
            QStringLiteral("A component named %1 already exists").arg(Node->FName));
    if (Node->FOwner)
        Node->FOwner->RemoveChild(Node);
    FChildren.push_back(Node);
    if (!Node->FName.isEmpty())
        FChildByName.insert(Node->FName.toCaseFolded(), Node);
    Node->FOwner = this;
}

// Only unlinks: Node is not deleted, and the caller becomes responsible for it.
void TSimpleOption::RemoveChild(TSimpleOption* Node) {
    auto It = std::find(FChildren.begin(), FChildren.end(), Node);
    if (It != FChildren.end())
        FChildren.erase(It);
    // The entry is dropped only when it points to this very node, so another node filed under the
    // same key keeps its place.
    if (FChildByName.value(Node->FName.toCaseFolded()) == Node)
        FChildByName.remove(Node->FName.toCaseFolded());
    Node->FOwner = nullptr;
}

// The comparison is exact, including letter case, and covers options and sections alike, so both
// kinds share one set of captions.
TSimpleOption* TOptionsSection::FirstWithCaption(const QString& ACaption) const {
    for (int I = 0; I < ChildCount(); ++I)
        if (Child(I)->Caption() == ACaption)
            return Child(I);
    return nullptr;
}

// A section with the same caption blocks the new option too. The node attaches itself through its
// constructor and belongs to this section; the returned pointer is valid until the node is
// deleted.
TOption* TOptionsSection::AddOption(const QString& ACaption, const QVariant& AValue) {
    if (FirstWithCaption(ACaption))
        throw EEnvirenmentSettingsException(QString::fromUtf8("Опция с таким именем уже существует"));
    auto* O = new TOption(this);
    O->SetCaption(ACaption);
    O->SetValue(AValue);
    return O;
}

TOptionsSection* TOptionsSection::AddOptionsSection(const QString& ACaption) {
    if (FirstWithCaption(ACaption))
        throw EEnvirenmentSettingsException(QString::fromUtf8("Секция опций с таким именем уже существует"));
    auto* S = new TOptionsSection(this);
    S->SetCaption(ACaption);
    return S;
}

// Unlike AddOption, this does not look at captions, so several children may end up with the same
// one. The section takes ownership, and a null argument is simply handed back.
TSimpleOption* TOptionsSection::Add(TSimpleOption* SimpleOption) {
    if (!SimpleOption)
        return nullptr;
    if (SimpleOption->Name().isEmpty())
        throw EEnvirenmentSettingsException(QStringLiteral("An option without a name cannot be added"));
    InsertChild(SimpleOption);
    return SimpleOption;
}

namespace {

void RemoveCaptioned(TOptionsSection& Parent, const QString& Caption) {
    // Runs from the end because each delete removes the child from the list through its destructor
    // and shifts those behind it; the indexes still to be visited stay right.
    for (int I = Parent.ChildCount() - 1; I >= 0; --I)
        if (Parent.Child(I)->Caption() == Caption)
            delete Parent.Child(I);
}

} // namespace

// Every child with the caption goes first, options included, as AddOptionsSection throws when one
// is left. Pointers to the removed nodes and their descendants become invalid.
TOptionsSection* ReplaceSection(TOptionsSection& Parent, const QString& Caption) {
    RemoveCaptioned(Parent, Caption);
    return Parent.AddOptionsSection(Caption);
}

// When the first child with the caption is an option, no section is found, and that option is
// deleted together with any other child of the caption.
TOptionsSection* FindOrAddOptionsSection(TOptionsSection& Parent, const QString& Caption) {
    if (TOptionsSection* Section = Parent.FindOptionsSection(Caption))
        return Section;
    return ReplaceSection(Parent, Caption);
}

void SetOrAddOption(TOptionsSection& Parent, const QString& Caption, const QVariant& Value) {
    // An existing option keeps its node, name and position; only the value changes. ReplaceOption
    // is the way out when there is no such option or a section holds the caption first.
    if (TOption* O = Parent.FindOption(Caption))
        O->SetValue(Value);
    else
        ReplaceOption(Parent, Caption, Value);
}

TOption* ReplaceOption(TOptionsSection& Parent, const QString& Caption, const QVariant& Value) {
    RemoveCaptioned(Parent, Caption);
    return Parent.AddOption(Caption, Value);
}

// Only the first child with the caption is considered: when it is a section the result is null,
// even if an option with the same caption follows.
TOption* TOptionsSection::FindOption(const QString& ACaption) const {
    return dynamic_cast<TOption*>(FirstWithCaption(ACaption));
}

TOptionsSection* TOptionsSection::FindOptionsSection(const QString& ACaption) const {
    return dynamic_cast<TOptionsSection*>(FirstWithCaption(ACaption));
}

bool TOptionsSection::TryToGetOption(const QString& ACaption, QVariant& Value) const {
    // Value is overwritten even when nothing is found, so a default set by the caller beforehand
    // is lost.
    Value = -1;
    if (const TOption* O = FindOption(ACaption)) {
        Value = O->Value();
        return true;
    }
    return false;
}

// The loop runs on after a match, so among equal values the last option wins.
TOption* TOptionsSection::FindOptionByValue(const QVariant& Value) const {
    TOption* Found = nullptr;
    for (int I = 0; I < ChildCount(); ++I)
        if (auto* O = dynamic_cast<TOption*>(Child(I)); O && O->Value() == Value)
            Found = O;
    return Found;
}

namespace {

// Copies captions and values in order. The names are not taken over: each copy keeps the one its
// constructor generated. A child that is neither a section nor an option is copied as an option
// without a value.
void CloneChildren(const TSimpleOption& From, TOptionsSection& To) {
    for (int I = 0; I < From.ChildCount(); ++I) {
        const TSimpleOption* C = From.Child(I);
        if (C->IsSection()) {
            TOptionsSection* S = new TOptionsSection(&To);
            S->SetCaption(C->Caption());
            CloneChildren(*C, *S);
        } else {
            TOption* O = new TOption(&To);
            O->SetCaption(C->Caption());
            if (auto* Src = dynamic_cast<const TOption*>(C))
                O->SetValue(Src->Value());
        }
    }
}

} // namespace

// The copy has no owner and belongs to the caller. Until release the smart pointer holds it, so an
// exception halfway frees the part already built.
TOptionsSection* TOptionsSection::Clone() const {
    auto Copy = std::make_unique<TOptionsSection>();
    Copy->SetCaption(Caption());
    CloneChildren(*this, *Copy);
    return Copy.release();
}

TOptionsSection* TOptionsSection::GetNextOptionWithSectionName(const TOptionsSection* Root, int& Iterator,
                                                               const QString& SectionName) {
    if (!Root || Iterator < 0 || Iterator >= Root->ChildCount())
        return nullptr;
    // Takes one step per call and moves Iterator past the child whether it matches or not. Null
    // may thus mean "not this one"; a caller starting at 0 has to go on until Iterator reaches
    // Root->ChildCount().
    auto* S = dynamic_cast<TOptionsSection*>(Root->Child(Iterator++));
    return S && S->Caption() == SectionName ? S : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

const char* const CRLF = "\r\n";

// Recover works out an object's level from these two blanks, and IsIndented looks for them, so the
// width cannot change here alone.
void Indent(QByteArray& Out, int Level) {
    Out.append(2 * Level, ' ');
}

// "#" and the decimal code, without a temporary per character: long texts are mostly codes.
void AppendCode(QByteArray& Out, char16_t C) {
    // Five places hold the largest code unit, 65535. The digits come out lowest first and are
    // written backwards: 1072 is stored as 2, 7, 0, 1 and becomes #1072.
    char Digits[5];
    int N = 0;
    unsigned V = C;
    do {
        Digits[N++] = char('0' + V % 10);
        V /= 10;
    } while (V);
    Out.append('#');
    while (N > 0)
        Out.append(Digits[--N]);
}

bool NeedsCode(char16_t C) {
    // Control characters, the apostrophe (39) and everything above 127 become codes. The output is
    // therefore plain ASCII that reads the same in any code page, and a quoted run has no
    // apostrophe to double.
    return C < 32 || C == 39 || C > 127;
}

// Level: the nesting level of the property line.
void WriteString(QByteArray& Out, const QString& S, int Level) {
    const qsizetype L = S.size();
    if (L == 0) {
        Out.append("''");
        return;
    }
    // A long text starts on a line of its own, one level deeper than its property.
    if (L > 64) {
        Out.append(CRLF);
        Indent(Out, Level + 1);
    }
    qsizetype I = 0, K = 0;
    while (I < L) {
        const char16_t C = S[I].unicode();
        if (NeedsCode(C)) {
            AppendCode(Out, C);
            ++I;
        } else {
            const qsizetype J = I;
            // A run ends at a character that needs a code or at the line limit, where " +"
            // follows. Two quoted runs never touch, which matters because the reader would take ''
            // between them for an apostrophe.
            while (I < L && !NeedsCode(S[I].unicode()) && I - K < 64)
                ++I;
            Out.append('\'').append(S.mid(J, I - J).toLatin1()).append('\'');
        }
        // A text of 100 letters gives a line of 64, " +" and a line of 36. With nothing left to
        // write no "+" is added, as the reader would expect another string after it.
        if (I - K >= 64 && I < L) {
            Out.append(" +").append(CRLF);
            Indent(Out, Level + 1);
            K = I;
        }
    }
}

// 16 significant digits, then fixed with 18 decimals, "." as separator; the rounding is done on
// the decimal digits so no binary noise shows up (0.1 stays 0.100000000000000000).
QByteArray FloatText(double V) {
    // Covers negative zero as well, which compares equal to 0 and so loses its sign.
    if (V == 0)
        return QByteArrayLiteral("0.000000000000000000");
    char Buf[64];
    const std::to_chars_result End =
        std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::scientific, 15);
    QByteArray E(Buf, End.ptr - Buf);
    const bool Negative = E.startsWith('-');
    if (Negative)
        E.remove(0, 1);
    const qsizetype EPos = E.indexOf('e');
    // For 1234.5 the text is 1.234500000000000e+03: Exp is 3 and PointPos 4, which splits the 16
    // digits into "1234" and "500000000000". For 0.05 Exp is -2 and PointPos -1, so one zero goes
    // before the digits of the fraction.
    const int Exp = E.mid(EPos + 1).toInt();
    QByteArray Digits = E.left(EPos); // d.ddddddddddddddd
    Digits.remove(1, 1);              // 16 digits, value = 0.Digits * 10^(Exp+1)
    const int PointPos = Exp + 1;     // digits before the decimal point
    // All digits as one run with exactly 18 decimals: integer part, then fraction.
    QByteArray Int, Frac;
    if (PointPos <= 0) {
        Int = "0";
        Frac = QByteArray(-PointPos, '0') + Digits;
    } else if (PointPos >= Digits.size()) {
        // The number has no fraction within its 16 digits; zeros fill it up to its size. For 1e20
        // PointPos is 21 and five zeros are added.
        Int = Digits + QByteArray(PointPos - Digits.size(), '0');
    } else {
        Int = Digits.left(PointPos);
        Frac = Digits.mid(PointPos);
    }
    bool RoundUp = false;
    // Reached only by values below 0.001, whose leading zeros push the 16 digits past the 18th
    // decimal. The 19th decimal decides, with 5 rounding away from zero.
    if (Frac.size() > 18) {
        RoundUp = Frac[18] >= '5';
        Frac.truncate(18);
    }
    Frac.append(QByteArray(18 - Frac.size(), '0'));
    QByteArray All = Int + Frac;
    if (RoundUp)
        RoundUpDecimalDigits(All);
    // Counted from the right, where the last 18 digits are the decimals.
    const qsizetype IntLen = All.size() - 18;
    QByteArray Result = All.left(IntLen) + '.' + All.mid(IntLen);
    // A negative value too small for 18 decimals has only zeros left and is written without a
    // sign.
    if (Negative && All.count('0') != All.size())
        Result.prepend('-');
    return Result;
}

void WriteValue(QByteArray& Out, const QVariant& V, int Level) {
    // Null has to be caught before the switch, whose default branch would write it as a string.
    if (TOption::IsNull(V)) {
        Out.append("Null");
        return;
    }
    switch (V.metaType().id()) {
    case QMetaType::Bool:
        Out.append(V.toBool() ? "True" : "False");
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        Out.append(QByteArray::number(V.toLongLong()));
        return;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        Out.append(QByteArray::number(V.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double D = V.toDouble();
        // The text form has no spelling for these; they are kept as null rather than made up.
        Out.append(std::isfinite(D) ? FloatText(D) : QByteArrayLiteral("Null"));
        return;
    }
    case QMetaType::QDateTime:
        // A date is written as its day count, 2 January 1900 at noon as 3.500000000000000000, and
        // so comes back from the reader as a double, not as a date.
        Out.append(FloatText(DateTimeUnit::ToDateTime(V.toDateTime())));
        return;
    case QMetaType::QDate:
        Out.append(FloatText(DateTimeUnit::ToDateTime(V.toDate().startOfDay())));
        return;
    default:
        WriteString(Out, V.toString(), Level);
    }
}

// Caption and Value come before the children because the reader takes properties only between an
// object's header and its first nested object. An empty caption and an invalid value are left out
// altogether, whereas a null value is written as Null.
void WriteObject(QByteArray& Out, const TSimpleOption& Node, int Level) {
    Indent(Out, Level);
    Out.append("object ");
    if (!Node.Name().isEmpty()) // an unnamed node has only its class in the header
        Out.append(Node.Name().toLatin1()).append(": ");
    Out.append(Node.ClassName()).append(CRLF);
    if (!Node.Caption().isEmpty()) {
        Indent(Out, Level + 1);
        Out.append("Caption = ");
        WriteString(Out, Node.Caption(), Level + 1);
        Out.append(CRLF);
    }
    if (auto* O = dynamic_cast<const TOption*>(&Node); O && O->Value().isValid()) {
        Indent(Out, Level + 1);
        Out.append("Value = ");
        WriteValue(Out, O->Value(), Level + 1);
        Out.append(CRLF);
    }
    for (int I = 0; I < Node.ChildCount(); ++I)
        WriteObject(Out, *Node.Child(I), Level + 1);
    Indent(Out, Level);
    Out.append("end").append(CRLF);
}

} // namespace

QByteArray OptionsToText(const TSimpleOption& Root) {
    QByteArray Out;
    WriteObject(Out, Root, 0);
    return Out;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

// Thrown by the reader for damaged text only and caught in ReadRoot. Other exceptions, such as a
// failed allocation, are not taken for damage and pass through.
struct EParse {
    QString Message;
};

enum class TTok { End, Ident, String, Integer, Float, Symbol };

struct TToken {
    TTok Kind = TTok::End;
    QByteArray Text; // identifier, number or symbol
    QString Str;     // decoded string
    qint64 Int = 0;
    quint64 UInt = 0;
    bool IsUnsigned = false; // a decimal integer above the signed 64-bit range, in UInt
    double Float = 0;
    // Set before the token is read, so an error inside a token is reported, and recovered from, at
    // the token's beginning.
    qsizetype Pos = 0;
};

// The reader keeps its own stack, but destroying, cloning and writing a tree call themselves once
// per level; the limit bounds that recursion.
constexpr int MaxDepth = 200;
// A text with more unreadable parts than this is not a damaged profile but something else.
constexpr int MaxSkippedParts = 1000;

} // namespace

// Reads what it can: a part it cannot read (a damaged line, an unknown class, a clashing name) is
// skipped, and reading goes on at the next object or end line. In the writer's indented form the
// indentation of that line says where it belongs; otherwise it continues at the current object.
class TOptionsTextReader {
public:
    // Only a view is kept: the text must outlive the reader.
    explicit TOptionsTextReader(QByteArrayView Text) : T(Text) {}

    // The first error and how many parts were skipped; both empty/zero for a clean text.
    QString FirstError;
    int Skipped = 0;

    // The root is the caller's object, so it goes on the stack before anything is read; even a
    // damaged header leaves Recover a place to attach the children. Its class name is read but not
    // compared with anything.
    void ReadRoot(TOptionsSection& Into) {
        Stack.push_back({&Into, 0});
        ItemLine = 0;
        bool Go = true;
        try {
            Next();
            ReadHeader(&Into, nullptr);
            ReadProperties(Into);
        } catch (const EParse& E) {
            Go = Recover(E);
        }
        // ReadBody either finishes the text or throws, and after a recovery it goes on with the
        // stack and token set there. Recover moves at least one line ahead each time, so the loop
        // ends.
        while (Go) {
            try {
                ReadBody();
                Go = false;
            } catch (const EParse& E) {
                Go = Recover(E);
            }
        }
    }

private:
    struct TOpen {
        TSimpleOption* Node;
        int Level; // the root is at 0
    };

    QByteArrayView T;
    qsizetype P = 0;
    TToken Tok;
    std::vector<TOpen> Stack;  // the objects open at the current position
    qsizetype ItemLine = 0;    // where the part being read began
    int Indented = -1;         // unknown until a recovery asks

    [[noreturn]] void Fail(const QString& Message) const {
        throw EParse{QStringLiteral("%1 at offset %2").arg(Message).arg(Tok.Pos)};
    }

    static bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }
    static bool IsAlpha(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; }
    static bool IsDigit(char C) { return C >= '0' && C <= '9'; }
    static bool IsHex(char C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }

    bool IsKeyword(const char* Word) const {
        return Tok.Kind == TTok::Ident && Tok.Text.compare(Word, Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(char C) const {
        return Tok.Kind == TTok::Symbol && Tok.Text.size() == 1 && Tok.Text[0] == C;
    }

    void Next() {
        while (P < T.size() && IsBlank(T[P]))
            ++P;
        Tok = TToken{};
        Tok.Pos = P;
        // At the end of the text the kind stays End, and further calls change nothing.
        if (P >= T.size())
            return;
        const char C = T[P];
        if (IsAlpha(C)) {
            const qsizetype S = P;
            while (P < T.size() && (IsAlpha(T[P]) || IsDigit(T[P])))
                ++P;
            Tok.Kind = TTok::Ident;
            Tok.Text = T.sliced(S, P - S).toByteArray();
        } else if (C == '\'' || C == '#') {
            ReadStringToken();
        } else if (IsDigit(C) || C == '$' ||
                   ((C == '-' || C == '+') && P + 1 < T.size() && (IsDigit(T[P + 1]) || T[P + 1] == '.'))) {
            ReadNumber();
        } else {
            Tok.Kind = TTok::Symbol;
            Tok.Text = QByteArray(1, C);
            ++P;
        }
    }

    // Quoted runs ('' for an apostrophe) and #codes, with no blanks between them.
    void ReadStringToken() {
        QString S;
        while (P < T.size()) {
            if (T[P] == '\'') {
                ++P;
                QByteArray Run;
                for (;;) {
                    // A string must close on its own line, so a lost quote damages that line and
                    // does not swallow the objects after it.
                    if (P >= T.size() || T[P] == '\r' || T[P] == '\n')
                        Fail(QStringLiteral("Unterminated string"));
                    if (T[P] == '\'') {
                        if (P + 1 < T.size() && T[P + 1] == '\'') {
                            Run.append('\'');
                            P += 2;
                            continue;
                        }
                        ++P;
                        break;
                    }
                    Run.append(T[P++]);
                }
                S += AnsiToUnicode(Run); // hand-edited files may hold 8-bit text
            } else if (T[P] == '#') {
                ++P;
                qint64 Code = 0;
                const qsizetype Start = P;
                // Stops as soon as the code is too large, so a long row of digits cannot overflow.
                // A code is one UTF-16 unit; characters beyond that range arrive as two codes in a
                // row.
                while (P < T.size() && IsDigit(T[P]) && Code <= 0xFFFF)
                    Code = Code * 10 + (T[P++] - '0');
                if (P == Start || Code > 0xFFFF)
                    Fail(QStringLiteral("Invalid character code"));
                S += QChar(char16_t(Code));
            } else {
                break;
            }
        }
        Tok.Kind = TTok::String;
        Tok.Str = S;
    }

    void ReadNumber() {
        const qsizetype S = P;
        if (T[P] == '$') {
            ++P;
            quint64 V = 0;
            const qsizetype Start = P;
            while (P < T.size() && IsHex(T[P])) {
                if (P - Start >= 16)
                    Fail(QStringLiteral("Integer out of range"));
                const char C = T[P++];
                // Setting bit 0x20 turns an upper-case letter into its lower-case one: 'B' becomes
                // 'b' and gives 11.
                V = V * 16 + quint64(IsDigit(C) ? C - '0' : (C | 0x20) - 'a' + 10);
            }
            if (P == Start)
                Fail(QStringLiteral("Invalid hexadecimal number"));
            Tok.Kind = TTok::Integer;
            // The 16 digits are taken as a bit pattern, so $FFFFFFFFFFFFFFFF is -1.
            Tok.Int = qint64(V);
            return;
        }
        // The first character, a digit or a sign, is already checked. What follows is collected
        // generously, and the conversion judges it: "1-2" is taken as one number and then refused.
        ++P;
        while (P < T.size() &&
               (IsDigit(T[P]) || T[P] == '.' || T[P] == 'e' || T[P] == 'E' || T[P] == '+' || T[P] == '-'))
            ++P;
        const QByteArray Text = T.sliced(S, P - S).toByteArray();
        // The search for signs starts at 1 so that a leading one does not make an integer a float.
        const bool IsFloat = Text.indexOf('.') >= 0 || Text.indexOf('e') >= 0 || Text.indexOf('E') >= 0 ||
                             Text.indexOf('+', 1) >= 0 || Text.indexOf('-', 1) >= 0;
        bool Ok = false;
        if (IsFloat) {
            Tok.Kind = TTok::Float;
            Tok.Float = Text.toDouble(&Ok);
            if (Ok && !std::isfinite(Tok.Float))
                Ok = false;
        } else {
            Tok.Kind = TTok::Integer;
            Tok.Int = Text.toLongLong(&Ok);
            // 18446744073709551615 does not fit the signed type and is tried again as unsigned. A
            // negative number out of range stays an error.
            if (!Ok && Text[0] != '-') {
                // The writer spells unsigned 64-bit values in full; read them back as such.
                Tok.UInt = Text.toULongLong(&Ok);
                Tok.IsUnsigned = Ok;
            }
        }
        if (!Ok)
            Fail(QStringLiteral("Invalid number \"%1\"").arg(QString::fromLatin1(Text)));
    }

    // object|inherited|inline [Name ":"] ClassName ["[" integer "]"]; returns the class name.
    QByteArray ReadHeader(TSimpleOption* Root, QString* NameOut) {
        if (!IsKeyword("object") && !IsKeyword("inherited") && !IsKeyword("inline"))
            Fail(QStringLiteral("\"object\" expected"));
        Next();
        if (Tok.Kind != TTok::Ident)
            Fail(QStringLiteral("Identifier expected"));
        // The first identifier is the name if a colon follows, else the class; only the next token
        // tells.
        QByteArray First = Tok.Text, ClassName = First;
        QString Name;
        Next();
        if (IsSymbol(':')) {
            Next();
            if (Tok.Kind != TTok::Ident)
                Fail(QStringLiteral("Class name expected"));
            Name = QString::fromLatin1(First);
            ClassName = Tok.Text;
            Next();
        }
        // An index in brackets is checked for its form and then dropped.
        if (IsSymbol('[')) {
            Next();
            if (Tok.Kind != TTok::Integer)
                Fail(QStringLiteral("Integer expected"));
            Next();
            if (!IsSymbol(']'))
                Fail(QStringLiteral("\"]\" expected"));
            Next();
        }
        // The root already exists and gets its name here. A nested object is created only once its
        // class is known, so its name goes back through NameOut.
        if (Root && !Name.isEmpty())
            SetNameOf(*Root, Name);
        if (NameOut)
            *NameOut = Name;
        return ClassName;
    }

    // Turns the tree's own exception into a parse error, so that a bad or clashing name costs one
    // part and not the whole load.
    void SetNameOf(TSimpleOption& Node, const QString& Name) {
        try {
            Node.SetName(Name);
        } catch (const EEnvirenmentSettingsException& E) {
            Fail(E.Message());
        }
    }

    void AttachTo(TSimpleOption& Parent, TSimpleOption* Child) {
        try {
            Parent.InsertChild(Child);
        } catch (const EEnvirenmentSettingsException& E) {
            // A refused insertion has not taken the child over, so it is freed here before Fail
            // throws.
            delete Child;
            Fail(E.Message());
        }
    }

    // Stops without an error at the first token that cannot begin a property and leaves it for the
    // caller to judge. Values are set as they are read, so a repeated property overwrites the
    // earlier one. Value is known only for options; in a section it fails as an unknown property.
    void ReadProperties(TSimpleOption& Node) {
        while (Tok.Kind == TTok::Ident && !IsKeyword("end") && !IsKeyword("object") &&
               !IsKeyword("inherited") && !IsKeyword("inline")) {
            QByteArray Prop = Tok.Text;
            Next();
            while (IsSymbol('.')) {
                Next();
                if (Tok.Kind != TTok::Ident)
                    Fail(QStringLiteral("Identifier expected"));
                Prop += '.' + Tok.Text;
                Next();
            }
            if (!IsSymbol('='))
                Fail(QStringLiteral("\"=\" expected"));
            Next();
            if (Prop.compare("Caption", Qt::CaseInsensitive) == 0) {
                Node.SetCaption(ReadStringValue());
            } else if (auto* O = dynamic_cast<TOption*>(&Node);
                       O && Prop.compare("Value", Qt::CaseInsensitive) == 0) {
                O->SetValue(ReadVariant());
            } else {
                Fail(QStringLiteral("Unknown property %1").arg(QString::fromLatin1(Prop)));
            }
        }
    }

    QString ReadStringValue() {
        if (Tok.Kind != TTok::String)
            Fail(QStringLiteral("String expected"));
        QString S = Tok.Str;
        Next();
        // Puts together the pieces that WriteString spread over several lines.
        while (IsSymbol('+')) {
            Next();
            if (Tok.Kind != TTok::String)
                Fail(QStringLiteral("String expected"));
            S += Tok.Str;
            Next();
        }
        return S;
    }

    QVariant ReadVariant() {
        switch (Tok.Kind) {
        case TTok::String:
            return ReadStringValue();
        case TTok::Integer: {
            // Has to be asked first, since Int holds no usable number for such a token.
            if (Tok.IsUnsigned) {
                const quint64 U = Tok.UInt;
                Next();
                return QVariant(U);
            }
            const qint64 V = Tok.Int;
            Next();
            // The smallest fitting type is chosen, not the one that was saved: a 64-bit 5 comes
            // back as int, while 2147483648 stays 64-bit.
            if (V >= INT_MIN && V <= INT_MAX)
                return QVariant(int(V));
            return QVariant(V);
        }
        case TTok::Float: {
            const double V = Tok.Float;
            Next();
            return QVariant(V);
        }
        case TTok::Ident: {
            QVariant V;
            if (IsKeyword("True"))
                V = true;
            else if (IsKeyword("False"))
                V = false;
            else if (IsKeyword("Null"))
                V = TOption::Null();
            else if (!IsKeyword("nil"))
                Fail(QStringLiteral("Invalid value %1").arg(QString::fromLatin1(Tok.Text)));
            Next();
            return V;
        }
        default:
            Fail(QStringLiteral("Invalid property value"));
        }
    }

    // Objects and ends until the root's end; then nothing may follow.
    void ReadBody() {
        while (!Stack.empty()) {
            // Noted before each part, so that after a failure Recover knows which line to get
            // past.
            ItemLine = LineStart(Tok.Pos);
            if (Tok.Kind == TTok::End)
                Fail(QStringLiteral("\"end\" expected"));
            if (IsKeyword("end")) {
                // The object is closed before the next token is read; if that token is damaged,
                // this end still counts.
                Stack.pop_back();
                Next();
                continue;
            }
            ReadChild();
        }
        if (Tok.Kind != TTok::End)
            Fail(QStringLiteral("Text after the end of the root object"));
    }

    // A nested object's header and properties; it joins its parent only when both were read.
    void ReadChild() {
        if (int(Stack.size()) > MaxDepth)
            Fail(QStringLiteral("Objects nested too deeply"));
        QString Name;
        const QByteArray ClassName = ReadHeader(nullptr, &Name);
        // Held here until it is complete, so that any failure below discards the unfinished node.
        std::unique_ptr<TSimpleOption> Node;
        if (ClassName.compare("TOptionsSection", Qt::CaseInsensitive) == 0)
            Node = std::make_unique<TOptionsSection>();
        else if (ClassName.compare("TOption", Qt::CaseInsensitive) == 0)
            Node = std::make_unique<TOption>();
        else if (ClassName.compare("TSimpleOption", Qt::CaseInsensitive) == 0)
            Node = std::make_unique<TSimpleOption>();
        else
            Fail(QStringLiteral("Class %1 not found").arg(QString::fromLatin1(ClassName)));
        if (!Name.isEmpty())
            SetNameOf(*Node, Name);
        ReadProperties(*Node);
        // Anything else after the properties is a damaged line: a node it may have cost its caption
        // or its value is not taken.
        if (!IsKeyword("end") && !IsKeyword("object") && !IsKeyword("inherited") && !IsKeyword("inline")) {
            const auto* O = dynamic_cast<const TOption*>(Node.get());
            // A node that has its caption, and for an option its value, is kept. The damaged line
            // then fails in the next ReadHeader call and is skipped on its own.
            if (Node->Caption().isEmpty() || (O && !O->Value().isValid()))
                Fail(QStringLiteral("\"end\" expected"));
        }
        TSimpleOption* Child = Node.release();
        // AttachTo frees the child when it fails, which is why the smart pointer gives it up
        // first. The push comes last, so a rejected node never becomes the parent of later ones.
        AttachTo(*Stack.back().Node, Child);
        Stack.push_back({Child, Stack.back().Level + 1});
    }

    // Lines for the recovery end at a line feed: a lone carriage return is damage, not a line end.
    qsizetype LineStart(qsizetype Pos) const {
        Pos = std::min(Pos, T.size());
        while (Pos > 0 && T[Pos - 1] != '\n')
            --Pos;
        return Pos;
    }

    qsizetype NextLine(qsizetype Pos) const {
        while (Pos < T.size() && T[Pos] != '\n')
            ++Pos;
        // On the last line this gives the text's size, which ends the loops that step by lines.
        return Pos < T.size() ? Pos + 1 : Pos;
    }

    bool OnlyBlanksFrom(qsizetype Pos) const {
        for (; Pos < T.size(); ++Pos)
            if (!IsBlank(T[Pos]))
                return false;
        return true;
    }

    // The writer's form: the root's children two blanks in.
    bool IsIndented() {
        // Worked out once, at the first failure that needs it; an undamaged text never pays for
        // the scan.
        if (Indented < 0) {
            Indented = 0;
            for (qsizetype L = 0; L < T.size(); L = NextLine(L))
                if (T.sliced(L).startsWith("  object ")) {
                    Indented = 1;
                    break;
                }
        }
        return Indented == 1;
    }

    // Skips from the failed part to the next line that opens or ends an object and that has a
    // place among the objects still open; false when none is left.
    bool Recover(const EParse& E) {
        // Only the first message is kept, as later errors are often consequences of it; the rest
        // are just counted.
        if (FirstError.isEmpty())
            FirstError = E.Message;
        if (++Skipped > MaxSkippedParts)
            return false;
        qsizetype Line = LineStart(Tok.Pos);
        // The failing token may lie several lines into the part, and its line may itself be a good
        // object or end line, so the search starts there. If the failure was on the part's first
        // line, that line is passed over.
        if (Line <= ItemLine)
            Line = NextLine(ItemLine);
        for (; Line < T.size() && !Stack.empty(); Line = NextLine(Line)) {
            qsizetype Q = Line;
            while (Q < T.size() && (T[Q] == ' ' || T[Q] == '\t'))
                ++Q;
            const int Level = int((Q - Line) / 2);
            qsizetype W = Q;
            while (W < T.size() && IsAlpha(T[W]))
                ++W;
            // The keyword must stand alone: "end" followed by a blank or the end of the text
            // counts, "end;" or "object1" does not.
            if (W < T.size() && !IsBlank(T[W]))
                continue;
            const QByteArray Word = T.sliced(Q, W - Q).toByteArray().toLower();
            const bool Opens = Word == "object" || Word == "inherited" || Word == "inline";
            if (!Opens && Word != "end")
                continue;
            if (IsIndented()) {
                // An object at level L belongs to the open object at L - 1; an end closes the one at L.
                const int Keep = Opens ? Level - 1 : Level;
                // A line deeper than the open objects allow belongs to a skipped one. If an object
                // at level 2 was dropped, level 1 is on top: its children (Keep 2) and its own end
                // (Keep 2) are passed over, and the next object at level 2 (Keep 1) is taken. An
                // object at level 0 has no parent, and an end at level 0 counts as the root's only
                // if nothing but blanks follows.
                if (Keep < 0 || Keep > Stack.back().Level || (!Opens && Keep == 0 && !OnlyBlanksFrom(W)))
                    continue;
                // Closes the objects whose own end was lost. The root has level 0 and Keep is not
                // negative, so the stack cannot run empty here.
                while (Stack.back().Level > Keep)
                    Stack.pop_back();
            }
            // Reading goes on at the keyword itself, which ReadBody then handles like any other.
            P = Line;
            ItemLine = Line;
            Next();
            return true;
        }
        return false;
    }
};

// False does not mean that Into is unchanged: the parts that could be read are already in it.
// Error is set in either case and is empty after a clean read.
bool OptionsFromText(QByteArrayView Text, TOptionsSection& Into, QString* Error) {
    TOptionsTextReader Reader(Text);
    Reader.ReadRoot(Into);
    if (Error) {
        *Error = Reader.FirstError;
        if (Reader.Skipped > 1)
            *Error += QStringLiteral(" (%1 parts skipped)").arg(Reader.Skipped);
    }
    return Reader.Skipped == 0;
}

// ---------------------------------------------------------------------------------------------
// Files

namespace {

// Finds the first free name, so an earlier backup is never overwritten: options.bak, then
// options.1.bak, options.2.bak for a file named options.
QString BackupName(const QString& FileName) {
    QString Name = FileName + QStringLiteral(".bak");
    for (int N = 1; QFileInfo::exists(Name); ++N)
        Name = FileName + QStringLiteral(".%1.bak").arg(N);
    return Name;
}

QString AbsolutePath(const QString& FileName) {
    const QFileInfo Info(FileName);
    // The canonical path resolves links, so one file reached in two ways compares equal. It is
    // empty for a file that does not exist; the absolute path then has to do.
    const QString Canonical = Info.canonicalFilePath();
    return Canonical.isEmpty() ? Info.absoluteFilePath() : Canonical;
}

} // namespace

namespace {

// A missing file is no error: the tree stays as it is and the user is told.
void NotifyMissingFile(const QString& FileName) {
    if (NoticeHandler())
        NoticeHandler()(cSMSNoExistsFile, 2000);
    else
        LogMessage(cSMSNoExistsFile + QStringLiteral(": ") + FileName, QStringLiteral("Info"), 0, -1);
}

} // namespace

namespace {

std::function<void(const QString&)>& BeforeCommitHook() {
    static std::function<void(const QString&)> Hook;
    return Hook;
}

} // namespace

void SetOptionsBeforeCommitHook(std::function<void(const QString& FileName)> Hook) {
    BeforeCommitHook() = std::move(Hook);
}

// Returns the backup's name, or an empty text when there is nothing to keep. The remembered path
// is cleared only after the copy succeeded: a failed copy throws, which stops the save, and the
// next save tries again.
QString TOptionsSection::KeepFaultyFile() {
    if (FFaultyLoadFile.isEmpty() || !QFileInfo::exists(FFaultyLoadFile))
        return QString();
    const QString Backup = BackupName(FFaultyLoadFile);
    if (!QFile::copy(FFaultyLoadFile, Backup))
        throw EFCreateError(QStringLiteral("Cannot create backup file \"%1\"").arg(Backup));
    FFaultyLoadFile.clear();
    return Backup;
}

void TOptionsSection::WriteFile(const QString& FileName, const QByteArray& Bytes) {
    // What the next start would refuse to read is not written: the file keeps what it held.
    if (Bytes.size() > MaxOptionsFileSize)
        throw EFCreateError(QStringLiteral("The options take %1 bytes, more than the %2 allowed; \"%3\" "
                                           "was not written")
                                .arg(Bytes.size())
                                .arg(MaxOptionsFileSize)
                                .arg(FileName));
    // The user's file held more than the tree shows: keep it before it is replaced.
    if (!FFaultyLoadFile.isEmpty() && FFaultyLoadFile == AbsolutePath(FileName))
        KeepFaultyFile();
    // A temporary file renamed over the old one: a stop at any point leaves the old file or the
    // new one, never a part.
    QSaveFile F(FileName);
    if (!F.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
    // Done while the temporary file is still empty, so its contents are at no time readable by
    // other users.
    if (FOwnerOnly && !F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EFCreateError(QStringLiteral("Cannot protect file \"%1\". %2").arg(FileName, F.errorString()));
    if (F.write(Bytes) != Bytes.size())
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, F.errorString()));
    // At this point the new bytes are handed over but the old file is still in place. If the hook
    // throws, the temporary file is discarded uncommitted and the old one stays.
    if (BeforeCommitHook())
        BeforeCommitHook()(FileName);
    if (!F.commit())
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, F.errorString()));
}

// Parses Text (or takes the error already in FLastLoadError) and remembers a failure for the backup.
bool TOptionsSection::ReadText(const QString& FileName, const QByteArray& Text) {
    // With an error already set the text is not parsed at all, and the tree stays untouched. After
    // a parse error the readable parts are in the tree although the result is false.
    if (FLastLoadError.isEmpty() && OptionsFromText(Text, *this, &FLastLoadError))
        return true;
    FFaultyLoadFile = AbsolutePath(FileName);
    LogMessage(QStringLiteral("LoadComponent exception: ") + FLastLoadError, QStringLiteral("Info"), 0, -1);
    return false;
}

void TOptionsSection::SaveToFile(const QString& FileName, bool Binary) {
    if (Binary)
        throw EEnvirenmentSettingsException(QStringLiteral("Only the text form of options is supported"));
    WriteFile(FileName, OptionsToText(*this));
}

bool TOptionsSection::LoadFromFile(const QString& FileName, bool Binary) {
    if (Binary)
        throw EEnvirenmentSettingsException(QStringLiteral("Only the text form of options is supported"));
    // ReadText takes any text left here for a failure of this load, so it has to be emptied first.
    FLastLoadError.clear();
    if (!QFileInfo::exists(FileName)) {
        NotifyMissingFile(FileName);
        return true;
    }
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
    QByteArray Text;
    // Checked before reading, to avoid loading a huge file, and again on the bytes received, since
    // the file may grow in between.
    if (F.size() > MaxOptionsFileSize) {
        FLastLoadError = QStringLiteral("File too large");
    } else {
        Text = ReadAtMost(F, MaxOptionsFileSize);
        if (Text.size() > MaxOptionsFileSize)
            FLastLoadError = QStringLiteral("File too large");
    }
    return ReadText(FileName, Text);
}

// Encodes the text into a buffer of the same length and writes that, with the same size limit,
// backup and replacement as a plain save.
void TOptionsSection::DecryptSaveToFile(const QString& FileName, const TFourDigitKey& Key) {
    const QByteArray Plain = OptionsToText(*this);
    QByteArray Cipher(Plain.size(), Qt::Uninitialized);
    SettingsCipherEncodeBuffer(Plain.constData(), Plain.size(), Cipher.data(), Cipher.size(), Key);
    WriteFile(FileName, Cipher);
}

bool TOptionsSection::DecryptLoadFromFile(const QString& FileName, const TFourDigitKey& Key) {
    FLastLoadError.clear();
    if (!QFileInfo::exists(FileName)) {
        NotifyMissingFile(FileName);
        return true;
    }
    // The decoded text exists only in memory and is not written to disk.
    QBuffer Plain;
    Plain.open(QIODevice::WriteOnly);
    // The error keeps ReadText from parsing what a broken decoding may have left in the buffer;
    // the file is then remembered as faulty like any other.
    if (!SettingsCipherDecodeFile(FileName, Plain, Key))
        FLastLoadError = QStringLiteral("Cannot read file \"%1\"").arg(FileName);
    return ReadText(FileName, Plain.data());
}
