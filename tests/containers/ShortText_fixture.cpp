/*
 * Keeps a short text inside a container item as a 2-byte length followed by UTF-16 units. Writing
 * builds a complete item image first and hands it to the container, and reading copies the units
 * out into a string. ANSI access goes through the same two paths with a code page conversion.
 */
#include "ShortText_fixture.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

namespace {

// Both lengths are cut to the field's 7 units, so a larger stored number cannot lead the
// comparison past the item.
int CompareText(const void*, const std::byte* A, const std::byte* B) {
    uint16_t La, Lb;
    std::memcpy(&La, A, 2);
    std::memcpy(&Lb, B, 2);
    const QString X(reinterpret_cast<const QChar*>(A + 2), std::min<int>(La, TTShortText::cUnits));
    const QString Y(reinterpret_cast<const QChar*>(B + 2), std::min<int>(Lb, TTShortText::cUnits));
    return X.compare(Y);
}

} // namespace

TTShortText::TTShortText(TCCustom* AContainer) : TTCustom(AContainer, 2 + 2 * cUnits) {
    FIsTextField = true;
    FContainer->SetCompareValue({&CompareText, this});
}

std::vector<std::byte> TTShortText::Item(const QString& Value) {
    // The check comes before the container is touched, so a text that is too long changes nothing.
    if (Value.size() > cUnits)
        throw EConvertError("text too long for the field");
    // The vector starts zeroed, so the units behind the text are always zero and equal texts give
    // equal items.
    std::vector<std::byte> Bytes(2 + 2 * cUnits);
    const auto Length = static_cast<uint16_t>(Value.size());
    std::memcpy(Bytes.data(), &Length, 2);
    std::memcpy(Bytes.data() + 2, Value.utf16(), static_cast<size_t>(Value.size()) * 2);
    return Bytes;
}

QString TTShortText::Value(int32_t Handle) const {
    const std::byte* P = FContainer->Get(Handle);
    uint16_t Length;
    std::memcpy(&Length, P, 2);
    return QString(reinterpret_cast<const QChar*>(P + 2), std::min<int>(Length, cUnits));
}

void TTShortText::Store(int32_t Handle, const QString& Value) {
    FContainer->Put(Handle, Item(Value).data());
}

QVariant TTShortText::GetAsVariant(int32_t Handle) const {
    return Handle == -1 ? QVariant() : QVariant(Value(Handle));
}

// A search from the first item on, so the first of several equal texts is found; -1 means none.
int32_t TTShortText::GetHandleOf(const QVariant& Value) const {
    for (int32_t H = First(); H != -1; Next(H))
        if (this->Value(H) == Value.toString())
            return H;
    return -1;
}

QByteArray TTShortText::GetAsAnsiStr(int32_t Handle) const {
    return UnicodeToAnsi(Value(Handle));
}

void TTShortText::SetAsAnsiStr(int32_t Handle, const QByteArray& Value) {
    Store(Handle, AnsiToUnicode(Value));
}

int32_t TTShortText::AddList(const TConstArray& Items) {
    // The result is the handle of the last item added, or -1 for an empty list.
    int32_t Added = -1;
    for (const TConst& C : Items) {
        const QString Text = C.Kind == TConst::ckString       ? C.Str
                             : C.Kind == TConst::ckAnsiString ? AnsiToUnicode(C.Ansi)
                                                              : ConstToVariant(C).toString();
        Added = FContainer->AddItem(Item(Text).data());
    }
    return Added;
}

int32_t TTShortText::AddTo(int32_t Handle, TTCustom* View) {
    return View->Add({TConst(Value(Handle))});
}
