// Loads arbitrary bytes as a storage in the text and binary formats. The first byte picks the
// storage (integer list, integer map, map of integers to short texts, one short text field,
// three integer fields) and the format (one value past the four); the second the line break,
// the treatment of blank records and the read buffer's size. Whatever loads must save and load
// again to the same items, and a map must walk its keys in ascending order.
#include "ShortText_fixture.h"

#include "ClientLayer/containers/AATree.h"
#include "ClientLayer/containers/BufferedStreams.h"
#include "ClientLayer/containers/Vector.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

std::unique_ptr<TTCustom> NewStorage(int Shape) {
    switch (Shape) {
    case 0:
        return std::make_unique<TTInteger>(&StorageClass<TCVector>);
    case 1:
        return std::make_unique<TTInteger>(&StorageClass<TCMap>, std::initializer_list<TViewClass>{&TTInteger::Class});
    case 2:
        return std::make_unique<TTInteger>(&StorageClass<TCMap>, std::initializer_list<TViewClass>{&TTShortText::Class});
    case 3:
        return std::make_unique<TTShortText>(new TCVector);
    default:
        return std::make_unique<TTInteger>(&StorageClass<TCVector>,
                                           std::initializer_list<TViewClass>{&TTInteger::Class, &TTInteger::Class});
    }
}

// Every field of every item, in storage order.
QVariantList Items(TTCustom& View) {
    QVariantList All;
    TCCustom* Storage = View.Storage();
    for (int32_t H = Storage->First(); H != -1; Storage->Next(H))
        for (int I = 0; I < Storage->FieldCount(); ++I)
            All.append(Storage->GetField(I)->GetAsVariant(H));
    return All;
}

// The load errors a storage reports for bad input; anything else escapes and is a finding.
template <class F> bool Loads(F&& Load) {
    try {
        Load();
        return true;
    } catch (const EContainerError&) {
    } catch (const EConvertError&) {
    } catch (const EReadError&) {
    } catch (const EVariantTypeCastError&) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 2)
        return 0;
    const int Shape = Data[0] % 5;
    const auto Format = static_cast<TFileFormat>(Data[0] / 5 % 5);
    static const QString Breaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral(";"),
                                     QStringLiteral("<br>")};
    const QString& Break = Breaks[Data[1] % 4];
    const auto Skip = static_cast<TSkipEmptyLines>(Data[1] / 4 % 3);
    const int BufSize = 1 + Data[1] / 12;
    const auto Prepare = [&](TTCustom& View) {
        View.Storage()->SetLineBreak(Break);
        View.Storage()->SetSkipEmptyLines(Skip);
    };

    std::unique_ptr<TTCustom> View = NewStorage(Shape);
    Prepare(*View);
    QByteArray Bytes(reinterpret_cast<const char*>(Data + 2), static_cast<qsizetype>(Size - 2));
    QBuffer Device(&Bytes);
    Device.open(QIODevice::ReadOnly);
    TBufferedReadStream In(&Device, false, BufSize);
    if (!Loads([&] { View->LoadFromStream(In, Format); }))
        return 0;

    if (Shape == 1 || Shape == 2) {
        int Count = 0;
        int32_t Previous = 0;
        for (int32_t H = View->First(); H != -1; View->Next(H), ++Count) {
            Check(Count == 0 || Previous < View->GetAsInteger(H));
            Previous = View->GetAsInteger(H);
        }
        Check(Count == View->Count());
    }
    const QVariantList Loaded = Items(*View);
    // One text field: the whole record is the value, and an empty last record is not there
    // to read back.
    if (Shape == 3 && !Loaded.isEmpty() && Loaded.last().toString().isEmpty())
        return 0;

    TMemoryStream Out;
    View->SaveToStream(Out, Format);
    std::unique_ptr<TTCustom> Again = NewStorage(Shape);
    Prepare(*Again);
    Out.Seek(int64_t{0}, soBeginning);
    Check(Loads([&] { Again->LoadFromStream(Out, Format); }));
    Check(Items(*Again) == Loaded);
    return 0;
}
