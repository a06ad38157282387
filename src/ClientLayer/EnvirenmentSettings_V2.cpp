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
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

// ---------------------------------------------------------------------------------------------
// Nodes

namespace {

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

TOptionsNoticeHandler& NoticeHandler() {
    static TOptionsNoticeHandler H;
    return H;
}

} // namespace

void SetOptionsNoticeHandler(TOptionsNoticeHandler Handler) {
    NoticeHandler() = std::move(Handler);
}

TSimpleOption::TSimpleOption(TSimpleOption* AOwner) : FName(GenerateName()) {
    if (AOwner)
        AOwner->InsertChild(this);
}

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
    return QLatin1Char('C') + QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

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

void TSimpleOption::InsertChild(TSimpleOption* Node) {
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

void TSimpleOption::RemoveChild(TSimpleOption* Node) {
    auto It = std::find(FChildren.begin(), FChildren.end(), Node);
    if (It != FChildren.end())
        FChildren.erase(It);
    if (FChildByName.value(Node->FName.toCaseFolded()) == Node)
        FChildByName.remove(Node->FName.toCaseFolded());
    Node->FOwner = nullptr;
}

TSimpleOption* TOptionsSection::FirstWithCaption(const QString& ACaption) const {
    for (int I = 0; I < ChildCount(); ++I)
        if (Child(I)->Caption() == ACaption)
            return Child(I);
    return nullptr;
}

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

TSimpleOption* TOptionsSection::Add(TSimpleOption* SimpleOption) {
    if (!SimpleOption)
        return nullptr;
    if (SimpleOption->Name().isEmpty())
        throw EEnvirenmentSettingsException(QStringLiteral("An option without a name cannot be added"));
    InsertChild(SimpleOption);
    return SimpleOption;
}

TOption* TOptionsSection::FindOption(const QString& ACaption) const {
    return dynamic_cast<TOption*>(FirstWithCaption(ACaption));
}

TOptionsSection* TOptionsSection::FindOptionsSection(const QString& ACaption) const {
    return dynamic_cast<TOptionsSection*>(FirstWithCaption(ACaption));
}

bool TOptionsSection::TryToGetOption(const QString& ACaption, QVariant& Value) const {
    Value = -1;
    if (const TOption* O = FindOption(ACaption)) {
        Value = O->Value();
        return true;
    }
    return false;
}

TOption* TOptionsSection::FindOptionByValue(const QVariant& Value) const {
    TOption* Found = nullptr;
    for (int I = 0; I < ChildCount(); ++I)
        if (auto* O = dynamic_cast<TOption*>(Child(I)); O && O->Value() == Value)
            Found = O;
    return Found;
}

namespace {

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
    auto* S = dynamic_cast<TOptionsSection*>(Root->Child(Iterator++));
    return S && S->Caption() == SectionName ? S : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

const char* const CRLF = "\r\n";

void Indent(QByteArray& Out, int Level) {
    Out.append(QByteArray(2 * Level, ' '));
}

bool NeedsCode(char16_t C) {
    return C < 32 || C == 39 || C > 127;
}

// Level: the nesting level of the property line.
void WriteString(QByteArray& Out, const QString& S, int Level) {
    const qsizetype L = S.size();
    if (L == 0) {
        Out.append("''");
        return;
    }
    if (L > 64) {
        Out.append(CRLF);
        Indent(Out, Level + 1);
    }
    qsizetype I = 0, K = 0;
    while (I < L) {
        const char16_t C = S[I].unicode();
        if (NeedsCode(C)) {
            Out.append('#').append(QByteArray::number(int(C)));
            ++I;
        } else {
            const qsizetype J = I;
            while (I < L && !NeedsCode(S[I].unicode()) && I - K < 64)
                ++I;
            Out.append('\'').append(S.mid(J, I - J).toLatin1()).append('\'');
        }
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
    if (V == 0)
        return QByteArrayLiteral("0.000000000000000000");
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%.15e", V);
    QByteArray E(Buf);
    const bool Negative = E.startsWith('-');
    if (Negative)
        E.remove(0, 1);
    const qsizetype EPos = E.indexOf('e');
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
        Int = Digits + QByteArray(PointPos - Digits.size(), '0');
    } else {
        Int = Digits.left(PointPos);
        Frac = Digits.mid(PointPos);
    }
    bool RoundUp = false;
    if (Frac.size() > 18) {
        RoundUp = Frac[18] >= '5';
        Frac.truncate(18);
    }
    Frac.append(QByteArray(18 - Frac.size(), '0'));
    QByteArray All = Int + Frac;
    if (RoundUp)
        RoundUpDecimalDigits(All);
    const qsizetype IntLen = All.size() - 18;
    QByteArray Result = All.left(IntLen) + '.' + All.mid(IntLen);
    if (Negative && All.count('0') != All.size())
        Result.prepend('-');
    return Result;
}

void WriteValue(QByteArray& Out, const QVariant& V, int Level) {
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
        Out.append(FloatText(DateTimeUnit::ToDateTime(V.toDateTime())));
        return;
    case QMetaType::QDate:
        Out.append(FloatText(DateTimeUnit::ToDateTime(V.toDate().startOfDay())));
        return;
    default:
        WriteString(Out, V.toString(), Level);
    }
}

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
    qsizetype Pos = 0;
};

constexpr int MaxDepth = 200;

} // namespace

class TOptionsTextReader {
public:
    explicit TOptionsTextReader(QByteArrayView Text) : T(Text) { Next(); }

    void ReadRoot(TOptionsSection& Into) {
        ReadHeader(&Into, nullptr);
        ReadProperties(Into);
        while (!IsKeyword("end")) {
            TSimpleOption* Child = ReadObject(1);
            AttachTo(Into, Child);
        }
        Next();
        if (Tok.Kind != TTok::End)
            Fail(QStringLiteral("Text after the end of the root object"));
    }

private:
    QByteArrayView T;
    qsizetype P = 0;
    TToken Tok;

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
                V = V * 16 + quint64(IsDigit(C) ? C - '0' : (C | 0x20) - 'a' + 10);
            }
            if (P == Start)
                Fail(QStringLiteral("Invalid hexadecimal number"));
            Tok.Kind = TTok::Integer;
            Tok.Int = qint64(V);
            return;
        }
        ++P;
        while (P < T.size() &&
               (IsDigit(T[P]) || T[P] == '.' || T[P] == 'e' || T[P] == 'E' || T[P] == '+' || T[P] == '-'))
            ++P;
        const QByteArray Text = T.sliced(S, P - S).toByteArray();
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
        if (IsSymbol('[')) {
            Next();
            if (Tok.Kind != TTok::Integer)
                Fail(QStringLiteral("Integer expected"));
            Next();
            if (!IsSymbol(']'))
                Fail(QStringLiteral("\"]\" expected"));
            Next();
        }
        if (Root && !Name.isEmpty())
            SetNameOf(*Root, Name);
        if (NameOut)
            *NameOut = Name;
        return ClassName;
    }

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
            delete Child;
            Fail(E.Message());
        }
    }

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
            if (Tok.IsUnsigned) {
                const quint64 U = Tok.UInt;
                Next();
                return QVariant(U);
            }
            const qint64 V = Tok.Int;
            Next();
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

    // A nested object, complete with its children; the caller attaches it.
    TSimpleOption* ReadObject(int Depth) {
        if (Depth > MaxDepth)
            Fail(QStringLiteral("Objects nested too deeply"));
        QString Name;
        const QByteArray ClassName = ReadHeader(nullptr, &Name);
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
        while (!IsKeyword("end")) {
            if (Tok.Kind == TTok::End)
                Fail(QStringLiteral("\"end\" expected"));
            TSimpleOption* Child = ReadObject(Depth + 1);
            AttachTo(*Node, Child);
        }
        Next();
        return Node.release();
    }
};

bool OptionsFromText(QByteArrayView Text, TOptionsSection& Into, QString* Error) {
    try {
        TOptionsTextReader(Text).ReadRoot(Into);
        if (Error)
            Error->clear();
        return true;
    } catch (const EParse& E) {
        if (Error)
            *Error = E.Message;
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Files

namespace {

QString BackupName(const QString& FileName) {
    QString Name = FileName + QStringLiteral(".bak");
    for (int N = 1; QFileInfo::exists(Name); ++N)
        Name = FileName + QStringLiteral(".%1.bak").arg(N);
    return Name;
}

QString AbsolutePath(const QString& FileName) {
    const QFileInfo Info(FileName);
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

void TOptionsSection::WriteFile(const QString& FileName, const QByteArray& Bytes) {
    // The user's file held more than the tree shows: keep it before it is replaced.
    if (!FFaultyLoadFile.isEmpty() && FFaultyLoadFile == AbsolutePath(FileName) &&
        QFileInfo::exists(FileName)) {
        const QString Backup = BackupName(FileName);
        if (!QFile::copy(FileName, Backup))
            throw EFCreateError(QStringLiteral("Cannot create backup file \"%1\"").arg(Backup));
        FFaultyLoadFile.clear();
    }
    QSaveFile F(FileName);
    if (!F.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
    if (F.write(Bytes) != Bytes.size() || !F.commit())
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, F.errorString()));
}

// Parses Text (or takes the error already in FLastLoadError) and remembers a failure for the backup.
bool TOptionsSection::ReadText(const QString& FileName, const QByteArray& Text) {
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
    FLastLoadError.clear();
    if (!QFileInfo::exists(FileName)) {
        NotifyMissingFile(FileName);
        return true;
    }
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
    QByteArray Text;
    if (F.size() > MaxOptionsFileSize) {
        FLastLoadError = QStringLiteral("File too large");
    } else {
        Text = ReadAtMost(F, MaxOptionsFileSize);
        if (Text.size() > MaxOptionsFileSize)
            FLastLoadError = QStringLiteral("File too large");
    }
    return ReadText(FileName, Text);
}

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
    QBuffer Plain;
    Plain.open(QIODevice::WriteOnly);
    if (!SettingsCipherDecodeFile(FileName, Plain, Key))
        FLastLoadError = QStringLiteral("Cannot read file \"%1\"").arg(FileName);
    return ReadText(FileName, Plain.data());
}
