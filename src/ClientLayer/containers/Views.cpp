/*
 * Presents one field of the stored items as values that can be read, written, sorted, imported and
 * streamed. A view attaches to a storage on construction, making a vector if none is given and a
 * join if the storage already has a field. The typed accessors convert to and from the variant
 * form, so GetAsVariant and SetAsVariant carry most of the traffic. Operations on whole records go
 * through Storage() and address the other fields by position. Deletion notices travel the other
 * way, from the storage to ItemDeleted, while the view has a handler registered. VariantEquals
 * stands apart as a comparison of two loose values.
 */
#include "ClientLayer/containers/Views.h"

#include "ClientLayer/containers/ConsoleOutputStream.h"
#include "ClientLayer/containers/Vector.h"
#include "platform/CodePage.h"

#include <QStringList>

#include <string>

TTCustom::TTCustom(TCCustom* AContainer, int AFieldSize) : FFieldSize(AFieldSize) {
    TCCustom* Target = AContainer ? AContainer : new TCVector;
    // Join is remembered apart from Target because the cleanup below must orphan it before
    // deleting it. The destructor does not run when a constructor throws, so that cleanup has to
    // happen here.
    T_CJoin* Join = nullptr;
    if (Target->FieldCount() > 0)
        Target = Join = T_CJoin::CreateJoined(Target->Root(), this);
    try {
        SetContainer(Target);
    } catch (...) {
        // Nothing was attached; drop what was made for this view only.
        if (Join)
            Join->Orphan();
        if (Target != AContainer)
            delete Target;
        throw;
    }
}

TTCustom::~TTCustom() {
    FState = fsDestroying;
    TCCustom* Own = FContainer;
    // A storage that is already being destroyed is driving this teardown itself, so it is neither
    // deleted nor changed from here.
    if (!Own || Own->State() == fsDestroying)
        return;
    // A storage that reports OnHeap() goes with its view, even when the caller passed it to the
    // constructor.
    if (Own->OnHeap()) {
        delete Own;
        return;
    }
    // The storage lives on without this field.
    Own->RemoveDeleteHandler(this);
    Own->DetachField(this);
}

void TTCustom::SetContainer(TCCustom* AContainer) {
    // Attaching can lead back here; the nested call returns at once and leaves the outer one to
    // finish.
    if (FSetContainerLock > 0)
        return;
    KELM_CASSERT(FContainer == nullptr, cAssertionFailure);
    ++FSetContainerLock;
    // Set before attaching, so that code called by the storage already finds the container, and
    // reset if attaching fails. The assertion above means a view cannot be moved to a second
    // container while it has one.
    FContainer = AContainer;
    try {
        AttachTo(AContainer);
    } catch (...) {
        FContainer = nullptr;
        --FSetContainerLock;
        throw;
    }
    --FSetContainerLock;
}

void TTCustom::AttachTo(TCCustom* AStorage) {
    // Sized first: a storage that refuses the new item size has attached nothing.
    AStorage->SetItemSize(FFieldSize);
    AStorage->SetFieldSize(FFieldSize);
    AStorage->AttachField(this);
    // The handler captures this and is registered under this as its key, which is what the
    // destructor and UpdateDeleteHandler use to take it out again.
    if (FNeedOnDelete > 0)
        AStorage->AddDeleteHandler([this](int32_t H) { ItemDeleted(H); }, this);
}

TTCustom* TTCustom::AddField(TViewClass Class) {
    // Class is a factory function: the view it makes on the existing storage joins it as a further
    // field.
    return Class(Storage());
}

TTCustom* TTCustom::AddFields(std::initializer_list<TViewClass> Classes) {
    for (TViewClass Class : Classes)
        AddField(Class);
    return GetField(0);
}

void TTCustom::SetOptimization(TOptimization Value) {
    if (Value == FOpt)
        return;
    // The storage is switched first, so FOpt keeps its old value if that throws.
    Storage()->SetMemoryManagerType(Value == optSpeed ? mmFixed : mmDefault);
    FOpt = Value;
}

void TTCustom::UpdateDeleteHandler(int Change) {
    const int Was = FNeedOnDelete;
    // FNeedOnDelete counts the reasons for listening, and the storage is told only when the count
    // leaves or reaches zero. Going from 1 to 2 registers nothing new, and 2 to 1 keeps the
    // handler.
    FNeedOnDelete += Change;
    if (Was == 0 && FNeedOnDelete > 0)
        FContainer->AddDeleteHandler([this](int32_t H) { ItemDeleted(H); }, this);
    else if (Was > 0 && FNeedOnDelete == 0)
        FContainer->RemoveDeleteHandler(this);
}

void TTCustom::SetOnDeleted(TOnDeleted Event) {
    // The old callback gives up its count before the new one takes one, so replacing a callback
    // leaves the count unchanged. An empty Event simply ends the listening.
    if (FOnDeleted)
        UpdateDeleteHandler(-1);
    FOnDeleted = std::move(Event);
    if (FOnDeleted)
        UpdateDeleteHandler(+1);
}

void TTCustom::ItemDeleted(int32_t Handle) {
    // The field's own cleanup comes before the user's callback, which therefore sees the item
    // after FieldDeleted has handled it.
    if (FNeedFieldDeleted)
        FieldDeleted(Handle);
    if (FOnDeleted)
        FOnDeleted(Handle);
}

// Does nothing by default; a view that has to act on a value being dropped overrides it and is
// called when FNeedFieldDeleted is set.
void TTCustom::FieldDeleted(int32_t) {}

TTCustom* TTCustom::CloneShell(TStorageClass AClass) {
    // The whole storage is cloned, not just this field, and the view at the same position in the
    // clone is returned.
    const int Position = Storage()->IndexOfField(this);
    return FContainer->CloneShell(AClass)->GetField(Position);
}

TTCustom* TTCustom::Clone(TStorageClass AClass) {
    const int Position = Storage()->IndexOfField(this);
    return FContainer->Clone(AClass)->GetField(Position);
}

void TTCustom::AssignShape(TTCustom*) {}

void TTCustom::Assign(TTCustom* Source) {
    // The shape is taken over before the items arrive. The second step assigns the whole storage,
    // so the other fields change as well.
    AssignShape(Source);
    Storage()->Assign(Source->Storage());
}

QByteArray TTCustom::GetAsAnsiStr(int32_t Handle) const {
    const QVariant Value = GetAsVariant(Handle);
    // A list value becomes its integers with single spaces between them, so 1, 2 and 3 read as "1
    // 2 3". Other values use their ordinary text form.
    if (Value.typeId() == QMetaType::QVariantList) {
        QByteArray Text;
        for (const QVariant& Element : Value.toList()) {
            if (!Text.isEmpty())
                Text += ' ';
            Text += QByteArray::number(Element.toLongLong());
        }
        return Text;
    }
    return UnicodeToAnsi(Value.toString());
}

void TTCustom::SetAsAnsiStr(int32_t Handle, const QByteArray& Value) {
    // Text with more than one token is taken as a list of numbers, each narrowed to 32 bits;
    // anything else is handed on as text for SetAsVariant to convert.
    if (TokenCount(Value.toStdString()) > 1) {
        QVariantList Numbers;
        TStrTokenA Tokens(Value.toStdString(), IntegerSet());
        while (Tokens.Next())
            Numbers.append(static_cast<int32_t>(StrToInt64(QString::fromLatin1(Tokens.Token))));
        SetAsVariant(Handle, Numbers);
        return;
    }
    SetAsVariant(Handle, AnsiToUnicode(Value));
}

QString TTCustom::GetAsWideStr(int32_t Handle) const {
    // The wide and QString accessors are built on the ANSI pair, so a value passes through the
    // ANSI encoding in both directions.
    return AnsiToUnicode(GetAsAnsiStr(Handle));
}
void TTCustom::SetAsWideStr(int32_t Handle, const QString& Value) {
    SetAsAnsiStr(Handle, UnicodeToAnsi(Value));
}
QString TTCustom::GetAsString(int32_t Handle) const {
    return AnsiToUnicode(GetAsAnsiStr(Handle));
}
void TTCustom::SetAsString(int32_t Handle, const QString& Value) {
    SetAsAnsiStr(Handle, UnicodeToAnsi(Value));
}

namespace {

// Being noreturn, it lets the getters below go on after the check as if the conversion had
// succeeded.
[[noreturn]] void CastFailed(const char* Type) {
    throw EVariantTypeCastError(std::string("Could not convert variant into type (") + Type + ")");
}

} // namespace

int32_t TTCustom::GetAsInteger(int32_t Handle) const {
    bool Ok = false;
    const int32_t Value = GetAsVariant(Handle).toInt(&Ok);
    // QVariant returns 0 for a failed conversion, which looks like a real value, so the flag is
    // turned into an exception.
    if (!Ok)
        CastFailed("Integer");
    return Value;
}
void TTCustom::SetAsInteger(int32_t Handle, int32_t Value) {
    SetAsVariant(Handle, QVariant(Value));
}
int64_t TTCustom::GetAsInt64(int32_t Handle) const {
    bool Ok = false;
    const int64_t Value = GetAsVariant(Handle).toLongLong(&Ok);
    if (!Ok)
        CastFailed("Int64");
    return Value;
}
void TTCustom::SetAsInt64(int32_t Handle, int64_t Value) {
    // int64_t is long on some platforms, for which QVariant has no exact constructor; the cast
    // picks the qlonglong one.
    SetAsVariant(Handle, QVariant(static_cast<qlonglong>(Value)));
}
double TTCustom::GetAsDouble(int32_t Handle) const {
    bool Ok = false;
    const double Value = GetAsVariant(Handle).toDouble(&Ok);
    if (!Ok)
        CastFailed("Double");
    return Value;
}
void TTCustom::SetAsDouble(int32_t Handle, double Value) {
    SetAsVariant(Handle, QVariant(Value));
}
bool TTCustom::GetAsBoolean(int32_t Handle) const {
    const QVariant Value = GetAsVariant(Handle);
    // toBool has no success flag, so the check is on whether the type can be converted at all, not
    // on the particular value.
    if (!Value.canConvert<bool>())
        CastFailed("Boolean");
    return Value.toBool();
}
void TTCustom::SetAsBoolean(int32_t Handle, bool Value) {
    SetAsVariant(Handle, QVariant(Value));
}
void* TTCustom::GetAsPointer(int32_t Handle) const {
    return reinterpret_cast<void*>(static_cast<intptr_t>(GetAsInteger(Handle)));
}
void TTCustom::SetAsPointer(int32_t Handle, void* Value) {
    SetAsInteger(Handle, static_cast<int32_t>(reinterpret_cast<intptr_t>(Value)));
}

int32_t TTCustom::AddValueTo(TTCustom* View, int32_t Handle) {
    return AddTo(Handle, View);
}

int32_t TTCustom::AddRangeTo(TTCustom* View, int32_t AFirst, int32_t ALast) {
    int32_t Added = -1;
    // Both ends are included, and the result is what the last AddTo returned, or -1 for an empty
    // range. If ALast is not met on the way, the loop runs to the end of the storage.
    for (int32_t H = AFirst; H != -1; Next(H)) {
        Added = AddTo(H, View);
        if (H == ALast)
            break;
    }
    return Added;
}

void TTCustom::CopyValueTo(TTCustom* View, int32_t Source, int32_t Destination) {
    View->SetAsVariant(Destination, GetAsVariant(Source));
}

void TTCustom::CopyRangeTo(TTCustom* View, int32_t AFirst, int32_t DFirst, int32_t ALast) {
    int32_t D = DFirst;
    // Source and destination advance in step and existing items are overwritten, so the
    // destination needs as many items from DFirst on as the range has. DFirst stands between the
    // two source bounds in the parameter list.
    for (int32_t H = AFirst; H != -1; Next(H), View->Next(D)) {
        CopyValueTo(View, H, D);
        if (H == ALast)
            break;
    }
}

int32_t TTCustom::AddRecord(const TConstArray& Items) {
    TCCustom* Root = Storage();
    KELM_CASSERT(static_cast<int>(Items.size()) == Root->FieldCount(), cAssertionFailure);
    // Field 0 creates the item and yields its handle; the other values are then written to that
    // same item. If the add is refused with -1, nothing else is written.
    const int32_t H = Root->GetField(0)->AddList({Items[0]});
    if (H == -1)
        return -1;
    for (size_t I = 1; I < Items.size(); ++I)
        Root->GetField(static_cast<int>(I))->SetAsVariant(H, ConstToVariant(Items[I]));
    return H;
}

int32_t TTCustom::ImportObject(const TObjectArg& Object, int32_t Default) {
    if (auto* const* View = std::get_if<TTCustom*>(&Object.Object)) {
        TTCustom* Source = *View;
        if (!Source || Source->Count() == 0)
            return Default;
        int32_t Added = -1;
        // With the same view type on both sides the range goes over in one call, which that type
        // may do in its own way; otherwise each value is added singly.
        if (typeid(*Source) == typeid(*this)) {
            Added = Source->AddRangeTo(this, Source->First(), Source->Last());
        } else {
            for (int32_t H = Source->First(); H != -1; Source->Next(H))
                Added = Source->AddTo(H, this);
        }
        return Added;
    }
    if (auto* const* Storage = std::get_if<TCCustom*>(&Object.Object))
        return *Storage ? ImportStorage((*Storage)->Root(), Default) : Default;
    if (auto* const* Lines = std::get_if<const QStringList*>(&Object.Object)) {
        int32_t Added = Default;
        if (*Lines)
            for (const QString& Line : **Lines)
                Added = Add({TConst(Line)});
        return Added;
    }
    if (auto* const* List = std::get_if<const TPointerList*>(&Object.Object)) {
        int32_t Added = Default;
        // The handle so far is passed on as the default, so an empty or null element in the list
        // does not lose the result of an earlier one.
        if (*List)
            for (const TObjectArg& Element : **List)
                Added = ImportObject(Element, Added);
        return Added;
    }
    return Default;
}

int32_t TTCustom::ImportStorage(TCCustom* Source, int32_t Default) {
    if (Source->Count() == 0)
        return Default;
    TCCustom* Mine = Storage();
    // With one field on each side this is a plain view import, which can take the shortcut for
    // equal types.
    if (Source->FieldCount() == 1 && Mine->FieldCount() == 1)
        return ImportObject(Source->GetField(0), Default);
    // Only the fields both sides have are carried over: from three fields into two, N is 2 and the
    // third is not read.
    const int N = std::min(Source->FieldCount(), Mine->FieldCount());
    std::vector<bool> Same(static_cast<size_t>(N));
    for (int I = 0; I < N; ++I) {
        const TTCustom* Theirs = Source->GetField(I);
        const TTCustom* Ours = Mine->GetField(I);
        // The types are the same for each item, so they are compared once here and not inside the
        // copy loop.
        Same[static_cast<size_t>(I)] = typeid(*Theirs) == typeid(*Ours);
    }
    const auto CopyFields = [&](int32_t From, int32_t To) {
        // Starts at 1 because field 0 was filled when the item was added.
        for (int I = 1; I < N; ++I) {
            if (Same[static_cast<size_t>(I)])
                Source->GetField(I)->CopyValueTo(Mine->GetField(I), From, To);
            else
                Mine->GetField(I)->SetAsVariant(To, Source->GetField(I)->GetAsVariant(From));
        }
    };
    // Item by item, so that each item's later fields land on that item whatever the order of
    // this storage.
    int32_t Added = Default;
    for (int32_t From = Source->First(); From != -1; Source->Next(From)) {
        const int32_t To = Same[0] ? Source->GetField(0)->AddValueTo(Mine->GetField(0), From)
                                   : Mine->GetField(0)->AddList({TConst(Source->GetField(0)->GetAsVariant(From))});
        // A refused item has no place for its other fields; Added keeps the last handle that
        // succeeded.
        if (To == -1)
            continue;
        CopyFields(From, To);
        Added = To;
    }
    return Added;
}

void TTCustom::Sort() {
    // The storage's plain Sort serves the first field; a field further back has to be named as the
    // sort key.
    if (Storage()->IndexOfField(this) == 0)
        Storage()->Sort();
    else
        Storage()->Sort(std::vector<TTCustom*>{this});
}

void TTCustom::Sort(int32_t AFirst, int32_t ALast) {
    if (Storage()->IndexOfField(this) == 0)
        Storage()->Sort(AFirst, ALast);
    else
        Storage()->Sort(std::vector<TTCustom*>{this}, AFirst, ALast);
}

void TTCustom::Sort(const THandleCompare& Compare) {
    // The comparer receives this view and two handles, so it can compare by whatever it reads from
    // them.
    FContainer->Sort(this, Compare);
}

void TTCustom::Sort(const THandleCompare& Compare, int32_t AFirst, int32_t ALast) {
    FContainer->Sort(this, Compare, AFirst, ALast);
}

void TTCustom::Sort(const std::vector<TTCustom*>& Fields) {
    Storage()->Sort(Fields);
}

void TTCustom::Sort(const std::vector<TTCustom*>& Fields, int32_t AFirst, int32_t ALast) {
    Storage()->Sort(Fields, AFirst, ALast);
}

QString TTCustom::Joined(const QString& Separator, bool Decorated, bool Wide) const {
    QString Text;
    // A flag is used because Text may still be empty after an empty first item: "" and "x" with a
    // comma must give ",x".
    bool FirstItem = true;
    for (int32_t H = First(); H != -1; Next(H)) {
        if (!FirstItem)
            Text += Separator;
        FirstItem = false;
        if (Decorated)
            Text += FContainer->FieldBeginDecorator();
        // Separators go between items only. With ", " and the decorators [ and ], the items 1 and
        // 2 become "[1], [2]".
        Text += Wide ? GetAsWideStr(H) : AnsiToUnicode(GetAsAnsiStr(H));
        if (Decorated)
            Text += FContainer->FieldEndDecorator();
    }
    return Text;
}

QString TTCustom::Text() const {
    return Joined(FContainer->LineBreak(), true, false);
}

QString TTCustom::TextLine() const {
    return Joined(FContainer->FieldSeparator(), true, false);
}

QString TTCustom::WideText() const {
    return Joined(FContainer->LineBreak(), false, true);
}

QString TTCustom::GetTextDecorated(const QString& Begin, const QString& End) const {
    // The decorators belong to the container, so they are replaced for the duration of Text() and
    // put back afterwards, also on an exception. Other users of the container see the temporary
    // ones meanwhile.
    const QString OldBegin = FContainer->FieldBeginDecorator(), OldEnd = FContainer->FieldEndDecorator();
    FContainer->SetFieldBeginDecorator(Begin);
    FContainer->SetFieldEndDecorator(End);
    const auto Restore = [&] {
        FContainer->SetFieldBeginDecorator(OldBegin);
        FContainer->SetFieldEndDecorator(OldEnd);
    };
    QString Result;
    try {
        Result = Text();
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
    return Result;
}

QString TTCustom::GetTextLineDecorated(const QString& Begin, const QString& End) const {
    const QString OldBegin = FContainer->FieldBeginDecorator(), OldEnd = FContainer->FieldEndDecorator();
    FContainer->SetFieldBeginDecorator(Begin);
    FContainer->SetFieldEndDecorator(End);
    const auto Restore = [&] {
        FContainer->SetFieldBeginDecorator(OldBegin);
        FContainer->SetFieldEndDecorator(OldEnd);
    };
    QString Result;
    // TextLine reads the decorators from the container too, which is why they are set there and
    // not passed in.
    try {
        Result = TextLine();
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
    return Result;
}

void TTCustom::SetPieces(const QString& Value, const QString& Separator, bool Wide) {
    // An empty separator would never advance.
    KELM_CASSERT(!Separator.isEmpty(), cInvalidOperation);
    // The old items go only after the separator has been accepted.
    Clear();
    const auto AddPiece = [&](const QString& Piece) {
        if (Wide)
            Add({TConst(Piece)});
        else
            Add({TConst(UnicodeToAnsi(Piece))});
    };
    qsizetype From = 0;
    // Empty pieces in the middle are kept but one after a final separator is dropped: "a,,b,"
    // gives "a", "" and "b". An empty Value leaves the view with no items.
    for (qsizetype At; (At = Value.indexOf(Separator, From)) >= 0; From = At + Separator.size())
        AddPiece(Value.mid(From, At - From));
    if (From < Value.size())
        AddPiece(Value.mid(From));
}

void TTCustom::SetText(const QString& Value) {
    // Decorators that Text() put round the items are not stripped here and become part of the
    // values.
    SetPieces(Value, FContainer->LineBreak(), false);
}

void TTCustom::SetTextLine(const QString& Value) {
    SetPieces(Value, FContainer->FieldSeparator(), false);
}

void TTCustom::SetWideText(const QString& Value) {
    SetPieces(Value, FContainer->LineBreak(), true);
}

void TTCustom::Print(TFileFormat Format, bool OneLine) {
    TCCustom* Root = Storage();
    const QString Old = Root->LineBreak();
    // The line break is a setting of the storage that saving reads, so one-line output borrows it
    // and restores it afterwards.
    if (OneLine)
        Root->SetLineBreak(QStringLiteral(" "));
    try {
        Root->SaveToStream(&StreamClass<TConsoleOutputStream>, Format);
    } catch (...) {
        Root->SetLineBreak(Old);
        throw;
    }
    Root->SetLineBreak(Old);
}

void TTCustom::Println(TFileFormat Format, bool OneLine) {
    Print(Format, OneLine);
    TConsoleOutputStream::Writeln();
}

void TTCustom::WriteValue(int32_t Handle, TStream& Stream, TFileFormat Format) {
    // Text is quoted only when it shares its record with other fields; a lone text field is
    // written bare.
    const bool Quoted = FIsTextField && Storage()->FieldCount() > 1;
    switch (Format) {
    case ffAnsi: {
        QByteArray Value = GetAsAnsiStr(Handle);
        if (Quoted)
            Value = UnicodeToAnsi(QuoteText(AnsiToUnicode(Value)));
        Stream.WriteBytes(Value);
        return;
    }
    case ffUnicode:
    case ffUTF8: {
        QString Value = GetAsWideStr(Handle);
        if (Quoted)
            Value = QuoteText(Value);
        Stream.WriteBytes(EncodeText(Value, Format));
        return;
    }
    case ffBinary:
        // Exactly FFieldSize bytes are written, the same number that ReadValue takes back.
        Stream.WriteBuffer(FContainer->Get(Handle), FFieldSize);
        return;
    }
    ContainerRaise(cInvalidOperation);
}

int32_t TTCustom::ReadValue(TCCustom* AStorage, int32_t Handle, TFileFormat Format, TStream& Stream) {
    if (Format == ffBinary) {
        std::byte* Scratch = AStorage->TempLoad();
        Stream.ReadBuffer(Scratch, FFieldSize);
        // A Handle of -1 asks for a new item, otherwise the existing one is overwritten; either
        // way the handle of the stored item is returned.
        if (Handle == -1)
            return AStorage->AddItem(Scratch);
        AStorage->Put(Handle, Scratch);
        return Handle;
    }
    // Text input comes from the tokenizer of the root storage, not from Stream directly, so the
    // fields of a record draw on one sequence of tokens.
    const QString Token = AStorage->Root()->NextToken();
    if (Handle == -1)
        return AddList({TConst(Token)});
    SetAsWideStr(Handle, Token);
    return Handle;
}

// Two nulls are equal, and a null differs from everything else.
bool VariantEquals(const QVariant& A, const QVariant& B) {
    if (A.isNull() || B.isNull())
        return A.isNull() && B.isNull();
    const auto Numeric = [](const QVariant& V) {
        switch (V.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    // One numeric side is enough to try a numeric comparison, so 5 equals the text "5.0". Two
    // texts are compared as text, which makes "5" and "5.0" different.
    if (Numeric(A) || Numeric(B)) {
        bool OkA = false, OkB = false;
        const double X = A.toDouble(&OkA), Y = B.toDouble(&OkB);
        if (OkA && OkB) {
            if (X != Y)
                return false;
            // Doubles lose the low bits of large 64-bit integers.
            bool IntA = false, IntB = false;
            // 9007199254740992 and 9007199254740993 become the same double, and only this
            // comparison tells them apart. If either side has no integer form, the equal doubles
            // decide.
            const qlonglong I = A.toLongLong(&IntA), J = B.toLongLong(&IntB);
            return !(IntA && IntB) || I == J;
        }
    }
    return A.toString() == B.toString();
}
