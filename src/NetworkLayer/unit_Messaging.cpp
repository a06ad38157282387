#include "NetworkLayer/unit_Messaging.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "model/TextPool.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace {

// A fault of the body or of the value block; the message becomes broken.
class EMessageFormat : public std::runtime_error {
public:
    explicit EMessageFormat(const char* Message) : std::runtime_error(Message) {}
};

enum : int {
    tagSmallInt = 2,
    tagInteger = 3,
    tagDouble = 5,
    tagDate = 7,
    tagBoolean = 11,
    tagByte = 17,
    tagLongWord = 19,
    tagInt64 = 20,
    tagText = 258,
    tagArrayBit = 0x2000,
};

std::atomic<qsizetype> GMaxInflatedSize{qsizetype(64) * 1024 * 1024};

void RegisterMetaTypes() {
    static const bool Done = [] {
        QMetaType::registerConverter<TVarDateTime, double>([](const TVarDateTime& D) { return D.Value; });
        return true;
    }();
    (void)Done;
}

// Payload size of a fixed-size base type, 0 for texts, -1 for types outside the table.
constexpr int PayloadSize(int Base) {
    switch (Base) {
    case tagSmallInt:
        return 2;
    case tagInteger:
        return 4;
    case tagDouble:
        return 8;
    case tagDate:
        return 8;
    case tagBoolean:
        return 1;
    case tagByte:
        return 1;
    case tagLongWord:
        return 4;
    case tagInt64:
        return 8;
    case tagText:
        return 0;
    default:
        return -1;
    }
}

// The same by table, indexed by the tag's low 12 bits: one load per value instead of a chain of
// comparisons in the decoding loops.
constexpr auto PayloadSizes = [] {
    std::array<int8_t, 0x1000> Sizes{};
    for (int Base = 0; Base < 0x1000; ++Base)
        Sizes[size_t(Base)] = int8_t(PayloadSize(Base));
    return Sizes;
}();

// Builds Value into Dest, a null variant (which holds nothing to release), as the variant's own
// constructors would, without their calls through the type's interface: a decoded message has
// hundreds of thousands of values. The state is built where it stays: assigning a built one
// makes the processor wait for its two halves to be stored before it can read them back whole.
template <class T> void SetValue(QVariant& Dest, T&& Value) {
    using TValue = std::decay_t<T>;
    static_assert(QVariant::Private::CanUseInternalSpace<TValue>, "held inside the variant");
    auto* D = new (&Dest.data_ptr()) QVariant::Private(QMetaType::fromType<TValue>());
    new (&D->data.data) TValue(std::forward<T>(Value));
}

// The texts of one block are cut from a few shared buffers (one allocation for many texts instead
// of one each, which was most of a text's decoding).
using Structure::TTextPool;

// Bounds-checked little-endian reader over the value block.
struct TBlockReader {
    const uchar* P;
    const uchar* End;

    qsizetype Left() const { return End - P; }
    void Need(qsizetype N, const char* What) const {
        if (Left() < N)
            throw EMessageFormat(What);
    }
    template <typename T> T Raw() {
        T V = qFromLittleEndian<T>(P);
        P += sizeof(T);
        return V;
    }
    double RawDouble() { return std::bit_cast<double>(Raw<quint64>()); }

    // One fixed-size value of a known base type into Dest (a null variant); the size has been
    // checked.
    void Scalar(int Base, QVariant& Dest) {
        switch (Base) {
        case tagSmallInt:
            SetValue(Dest, Raw<qint16>());
            break;
        case tagInteger:
            SetValue(Dest, Raw<qint32>());
            break;
        case tagDouble:
            SetValue(Dest, RawDouble());
            break;
        case tagDate:
            SetValue(Dest, TVarDateTime{RawDouble()});
            break;
        case tagBoolean:
            SetValue(Dest, *P++ != 0);
            break;
        case tagByte:
            SetValue(Dest, quint8(*P++));
            break;
        case tagLongWord:
            SetValue(Dest, Raw<quint32>());
            break;
        default:
            SetValue(Dest, Raw<qint64>()); // tagInt64
            break;
        }
    }

    QString Text(TTextPool& Pool) {
        Need(4, "text count cut short by the end of the block");
        const qint32 Count = Raw<qint32>();
        if (Count <= 0)
            return QString();
        if (Count > Left() / 2)
            throw EMessageFormat("text longer than the block");
        QString S = Pool.Take(P, Count, Left());
        P += qsizetype(Count) * 2;
        return S;
    }
};

void PutLE16(QByteArray& B, quint16 V) {
    char D[2];
    qToLittleEndian(V, D);
    B.append(D, 2);
}
void PutLE32(QByteArray& B, quint32 V) {
    char D[4];
    qToLittleEndian(V, D);
    B.append(D, 4);
}
void PutLE64(QByteArray& B, quint64 V) {
    char D[8];
    qToLittleEndian(V, D);
    B.append(D, 8);
}

// Tag of a single value's kind, or -1 when the kind has no tag.
int TagOfKind(const QVariant& V) {
    switch (V.typeId()) {
    case QMetaType::Short:
        return tagSmallInt;
    case QMetaType::Int:
        return tagInteger;
    case QMetaType::Double:
        return tagDouble;
    case QMetaType::Bool:
        return tagBoolean;
    case QMetaType::UChar:
        return tagByte;
    case QMetaType::UInt:
        return tagLongWord;
    case QMetaType::LongLong:
        return tagInt64;
    case QMetaType::QString:
        return tagText;
    default:
        return V.metaType() == QMetaType::fromType<TVarDateTime>() ? tagDate : -1;
    }
}

void WritePayload(QByteArray& B, int Tag, const QVariant& V) {
    switch (Tag) {
    case tagSmallInt:
        PutLE16(B, quint16(V.value<qint16>()));
        break;
    case tagInteger:
        PutLE32(B, quint32(V.toInt()));
        break;
    case tagDouble:
        PutLE64(B, std::bit_cast<quint64>(V.toDouble()));
        break;
    case tagDate:
        PutLE64(B, std::bit_cast<quint64>(V.value<TVarDateTime>().Value));
        break;
    case tagBoolean:
        B.append(char(V.toBool() ? 1 : 0));
        break;
    case tagByte:
        B.append(char(V.value<quint8>()));
        break;
    case tagLongWord:
        PutLE32(B, V.toUInt());
        break;
    case tagInt64:
        PutLE64(B, quint64(V.toLongLong()));
        break;
    case tagText: {
        const QString S = V.toString();
        PutLE32(B, quint32(S.size()));
        for (QChar C : S)
            PutLE16(B, C.unicode());
        break;
    }
    }
}

void LogCreationError(int Code, const char* What) {
    LogMessage(QStringLiteral("Error while creating message ") + QString::number(Code) +
                   QStringLiteral(": ") + QString::fromUtf8(What),
               QStringLiteral("Error"), 1);
}

// Number of values from P on, by walking tags and lengths only (stops at the first fault).
qsizetype CountValues(const uchar* P, const uchar* End) {
    qsizetype Count = 0;
    while (End - P >= 2) {
        const int Tag = qFromLittleEndian<quint16>(P);
        P += 2;
        ++Count;
        const int Base = Tag & 0xFFF;
        const int Size = PayloadSizes[size_t(Base)];
        if (Size < 0)
            continue;
        if (Base == tagText || (Tag & tagArrayBit)) {
            if (End - P < 4)
                break;
            const qint32 N = qFromLittleEndian<qint32>(P);
            P += 4;
            const qsizetype Bytes = N <= 0 ? 0 : qsizetype(N) * (Base == tagText ? 2 : Size);
            if (Bytes > End - P)
                break;
            P += Bytes;
        } else {
            if (End - P < Size)
                break;
            P += Size;
        }
    }
    return Count;
}

// Values the list is first given room for: records of numbers and short texts average more than
// 8 bytes a value. Walking the block to count them exactly costs a fifth of the decoding, as each
// step waits for the length read in the step before.
constexpr qsizetype FirstCapacity(qsizetype BlockBytes) {
    return BlockBytes / 8 + 4;
}

// Storage given back by RecycleValues on this thread: empty, with its room.
thread_local QArrayDataPointer<TParameter> SpareValues;
// Room kept at most: the lists of ordinary messages; a bulk message's is not held on to.
constexpr qsizetype cMaxSpareValues = 16 * 1024 * 1024 / qsizetype(sizeof(TParameter));

// Gives the values read to List; a fresh list's room is cut to them, recycled room is kept for the
// next message.
void HandOver(QArrayDataPointer<TParameter>& Values, QList<TParameter>& List, bool Recycled) {
    if (!Recycled) {
        if (Values.size == 0)
            Values.clear();
        else if (Values.size < Values.constAllocatedCapacity())
            Values->reallocate(Values.size, QArrayData::KeepSize); // shrinks in place
    }
    List = QList<TParameter>(std::move(Values));
}

// The value block decoder behind AddParametersInList; raises EMessageFormat on a bounded-read
// fault. A value that cannot be read whole is not listed, nor is anything after it.
void DecodeBlock(const QByteArray& Block, QList<TParameter>& List, bool& Broken) {
    // Filled in order in memory of its own: each value is built where it stays and the list's
    // memory is written once. Should the values outnumber the first room, the rest of the block is
    // counted and the list grown once; the room left over is given back at the end.
    TBlockReader R{reinterpret_cast<const uchar*>(Block.constData()),
                   reinterpret_cast<const uchar*>(Block.constData()) + Block.size()};
    qsizetype Capacity = R.P == R.End ? 0 : FirstCapacity(Block.size());
    QArrayDataPointer<TParameter> Values;
    const bool Recycled = Capacity > 0 && SpareValues.d;
    if (Recycled) {
        // Grown only to what a block holds (counted when the room runs out), not to the guess.
        Values = std::move(SpareValues);
        Capacity = Values.freeSpaceAtEnd();
    } else {
        auto [Header, First] = QTypedArrayData<TParameter>::allocate(Capacity);
        if (Capacity > 0 && !Header)
            throw std::bad_alloc();
        Values = QArrayDataPointer<TParameter>(Header, First, 0);
    }
    TTextPool Texts;
    // What was read stays listed, also when a fault ends the block.
    try {
        while (R.P < R.End) {
            R.Need(2, "tag cut short by the end of the block");
            if (Values.size == Capacity) {
                Capacity = Values.size + std::max<qsizetype>(CountValues(R.P, R.End), 1);
                Values->reallocate(Capacity, QArrayData::KeepSize);
            }
            const int Tag = R.Raw<quint16>();
            const int Base = Tag & 0xFFF;
            const int Size = PayloadSizes[size_t(Base)];
            // Counted once it is read whole; until then it holds nothing, so a fault leaves nothing
            // to release.
            TParameter* Par = new (Values.ptr + Values.size) TParameter{Tag, QVariant()};
            if (Size < 0) {
                Broken = true; // unknown type: no payload consumed
            } else if (Base == tagText) {
                SetValue(Par->Value, R.Text(Texts));
            } else if (Tag & tagArrayBit) {
                R.Need(4, "array count cut short by the end of the block");
                const qint32 Count = R.Raw<qint32>();
                if (Count < 0)
                    throw EMessageFormat("negative array count");
                if (Count > R.Left() / Size)
                    throw EMessageFormat("array longer than the block");
                QVariantList Items(Count);
                for (QVariant& Item : Items)
                    R.Scalar(Base, Item);
                SetValue(Par->Value, std::move(Items));
            } else {
                R.Need(Size, "value cut short by the end of the block");
                R.Scalar(Base, Par->Value);
            }
            ++Values.size;
        }
    } catch (...) {
        HandOver(Values, List, Recycled);
        throw;
    }
    HandOver(Values, List, Recycled);
}

// Deflates Parts in order into one zlib stream (level 1, window bits 15, memory level 8).
QByteArray Deflate(std::initializer_list<QByteArrayView> Parts) {
    z_stream Z{};
    if (deflateInit2(&Z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EZlibError("deflateInit2 failed");
    qsizetype Total = 0;
    for (auto P : Parts)
        Total += P.size();
    QByteArray Out(qsizetype(deflateBound(&Z, uLong(Total))) + 64, Qt::Uninitialized);
    qsizetype Produced = 0;
    const qsizetype Count = qsizetype(Parts.size());
    qsizetype Index = 0;
    int Ret = Z_OK;
    for (auto Part : Parts) {
        const bool Last = ++Index == Count;
        Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Part.data()));
        Z.avail_in = uInt(Part.size());
        do {
            if (Produced == Out.size())
                Out.resize(Out.size() * 2);
            Z.next_out = reinterpret_cast<Bytef*>(Out.data()) + Produced;
            Z.avail_out = uInt(std::min<qsizetype>(Out.size() - Produced, std::numeric_limits<uInt>::max()));
            const uInt Before = Z.avail_out;
            Ret = deflate(&Z, Last ? Z_FINISH : Z_NO_FLUSH);
            Produced += Before - Z.avail_out;
            if (Ret == Z_STREAM_ERROR) {
                deflateEnd(&Z);
                throw EZlibError("deflate failed");
            }
        } while (Last ? Ret != Z_STREAM_END : Z.avail_in > 0);
    }
    deflateEnd(&Z);
    Out.truncate(Produced);
    return Out;
}

} // namespace

void RecycleValues(QList<TParameter>& Values) {
    // A list is its storage pointer and nothing else, and has no call that gives the pointer out.
    static_assert(std::is_standard_layout_v<QList<TParameter>> &&
                  sizeof(QList<TParameter>) == sizeof(QArrayDataPointer<TParameter>));
    QArrayDataPointer<TParameter>& D = *reinterpret_cast<QArrayDataPointer<TParameter>*>(&Values);
    if (!D.d || D.isShared() || D.freeSpaceAtBegin() != 0 || D.constAllocatedCapacity() > cMaxSpareValues)
        return;
    if (SpareValues.d && SpareValues.constAllocatedCapacity() >= D.constAllocatedCapacity())
        return;
    D->truncate(0);
    SpareValues = std::move(D);
}

QVariant DateTimeVariant(double DateTime) {
    RegisterMetaTypes();
    return QVariant::fromValue(TVarDateTime{DateTime});
}

qsizetype MaxInflatedSize() {
    return GMaxInflatedSize.load();
}
void SetMaxInflatedSize(qsizetype Bytes) {
    GMaxInflatedSize.store(std::max<qsizetype>(Bytes, 0));
}

void DecompressStream(QByteArray& Stream) {
    DecompressStream(Stream, MaxInflatedSize());
}

void DecompressStream(QByteArray& Stream, qsizetype MaxSize) {
    z_stream Z{};
    if (inflateInit2(&Z, 15) != Z_OK)
        throw EZlibError("inflateInit2 failed");
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Stream.constData())); // no detach: zlib only reads
    Z.avail_in = uInt(Stream.size());
    qsizetype Capacity = std::min<qsizetype>(std::max<qsizetype>(Stream.size() * 4, 4096), MaxSize);
    QByteArray Out(Capacity, Qt::Uninitialized);
    qsizetype Produced = 0;
    for (;;) {
        if (Produced == Out.size()) {
            if (Out.size() >= MaxSize) {
                inflateEnd(&Z);
                throw EZlibError("inflated body exceeds the size limit");
            }
            Out.resize(std::min<qsizetype>(Out.size() * 2, MaxSize));
        }
        Z.next_out = reinterpret_cast<Bytef*>(Out.data()) + Produced;
        Z.avail_out = uInt(std::min<qsizetype>(Out.size() - Produced, std::numeric_limits<uInt>::max()));
        const uInt Before = Z.avail_out;
        const int Ret = inflate(&Z, Z_NO_FLUSH);
        Produced += Before - Z.avail_out;
        if (Ret == Z_STREAM_END)
            break;
        if (Ret == Z_OK || Ret == Z_BUF_ERROR) {
            if (Z.avail_out == 0 || (Ret == Z_OK && Z.avail_in > 0))
                continue;
            inflateEnd(&Z);
            throw EZlibError("compressed stream cut short");
        }
        const std::string Message = Z.msg ? Z.msg : "inflate failed";
        inflateEnd(&Z);
        throw EZlibError(Message);
    }
    inflateEnd(&Z);
    Out.truncate(Produced);
    Stream = std::move(Out);
}

TBaseMessage::TBaseMessage(int AMessageCode) : MessageCode(AMessageCode) {
    RegisterMetaTypes();
}

TBaseMessage::TBaseMessage(int AMessageCode, const QVariantList& Parameters, bool IsAlgoRequest)
    : TBaseMessage(AMessageCode) {
    FIsAlgoRequest = IsAlgoRequest;
    for (const QVariant& V : Parameters) {
        if (!V.isValid() || V.isNull())
            bHasErrorCreation = true;
        else
            AddParameter(V);
    }
    AddParametersInList();
}

QByteArrayView TBaseMessage::ReadHeader(QByteArrayView Body) {
    // A body cut short inside the header leaves what it lacks as it was: the code MessageCode, the
    // length 0. Only the bytes that are there count.
    uchar Inner[4];
    qToLittleEndian<qint32>(MessageCode, Inner);
    uchar Length[4] = {};
    const qsizetype N = Body.size();
    if (N > 0)
        std::memcpy(Inner, Body.data(), size_t(std::min<qsizetype>(N, 4)));
    if (N > 4)
        std::memcpy(Length, Body.data() + 4, size_t(std::min<qsizetype>(N - 4, 4)));
    FParametersStreamLength = qFromLittleEndian<qint32>(Length);
    if (qFromLittleEndian<qint32>(Inner) != MessageCode)
        bHasErrorCreation = true;
    return N > 12 ? Body.sliced(12) : QByteArrayView();
}

TBaseMessage::TBaseMessage(int MessageCode, QByteArrayView IncomingStream, TKelmCipher* RDLCipher)
    : TBaseMessage(MessageCode) {
    try {
        const QByteArrayView Block = ReadHeader(IncomingStream);
        // A length of zero or less takes no values; the block is still deciphered.
        QByteArray Plain;
        if (RDLCipher) {
            RDLCipher->DecryptStream(Block, Plain);
            if (Plain.size() < FParametersStreamLength)
                throw EMessageFormat("value block shorter than its length");
            if (FParametersStreamLength > 0) {
                Plain.truncate(FParametersStreamLength);
                FParameters = std::move(Plain);
            }
        } else if (FParametersStreamLength > 0) {
            if (Block.size() < FParametersStreamLength)
                throw EMessageFormat("value block shorter than its length");
            FParameters = Block.first(FParametersStreamLength).toByteArray();
        }
        DecodeBlock(FParameters, ListParameters, bHasErrorCreation);
    } catch (const std::exception& E) {
        bHasErrorCreation = true;
        LogCreationError(MessageCode, E.what());
    }
}

TBaseMessage::TBaseMessage(int AMessageCode, QByteArrayView MemoryStream, TKelmCipher* SymmetricCipher,
                           uint8_t& ErrorCode)
    : TBaseMessage(AMessageCode) {
    try {
        QByteArrayView Block = ReadHeader(MemoryStream);
        QByteArray Plain;
        if (SymmetricCipher) {
            SymmetricCipher->DecryptStream(Block, Plain);
            Block = Plain;
        }
        if (Block.size() < 3)
            throw EMessageFormat("result frame cut short");
        if (!bHasErrorCreation)
            ErrorCode = uint8_t(Block[2]);
    } catch (const std::exception&) {
        bHasErrorCreation = true;
    }
}

void TBaseMessage::AddParameter(const QVariant& Value) {
    RegisterMetaTypes();
    if (Value.typeId() == QMetaType::QVariantList) {
        // Array form: every element of one scalar kind (texts have no array form).
        const QVariantList Items = Value.toList();
        const int Base = Items.isEmpty() ? -1 : TagOfKind(Items.first());
        if (Base < 0 || Base == tagText || std::any_of(Items.begin(), Items.end(), [Base](const QVariant& I) {
                return TagOfKind(I) != Base;
            })) {
            bHasErrorCreation = true;
            return;
        }
        PutLE16(FParameters, quint16(Base | tagArrayBit));
        PutLE32(FParameters, quint32(Items.size()));
        for (const QVariant& I : Items)
            WritePayload(FParameters, Base, I);
        return;
    }
    const int Tag = TagOfKind(Value);
    if (Tag < 0) {
        bHasErrorCreation = true;
        return;
    }
    PutLE16(FParameters, quint16(Tag));
    WritePayload(FParameters, Tag, Value);
}

void TBaseMessage::ToErrorMessage(uint8_t bErrorCode) {
    AddParameter(QVariant::fromValue(quint8(bErrorCode)));
}

void TBaseMessage::AddParametersInList() {
    try {
        DecodeBlock(FParameters, ListParameters, bHasErrorCreation);
    } catch (const std::exception& E) {
        bHasErrorCreation = true;
        LogCreationError(MessageCode, E.what());
    }
}

QByteArray TBaseMessage::GenerateMessage(int64_t& iBytesWasWritten, TKelmCipher* RDLCipher) const {
    char Header[12] = {};
    qToLittleEndian<qint32>(MessageCode, Header);
    qToLittleEndian<qint32>(qint32(FParameters.size()), Header + 4);
    QByteArray Body;
    if (RDLCipher) {
        QByteArray Enciphered;
        RDLCipher->EncryptStream(FParameters, Enciphered);
        Body = Deflate({QByteArrayView(Header, 12), Enciphered});
    } else {
        Body = Deflate({QByteArrayView(Header, 12), FParameters});
    }
    iBytesWasWritten = Body.size();
    return Body;
}

QByteArray TBaseMessage::GenerateFrame(TKelmCipher* RDLCipher, int64_t* BodyLength) const {
    int64_t Length = 0;
    const QByteArray Body = GenerateMessage(Length, RDLCipher);
    QByteArray Frame(8, Qt::Uninitialized);
    qToBigEndian<qint32>(MessageCode, Frame.data());
    qToBigEndian<qint32>(qint32(Body.size()), Frame.data() + 4);
    Frame.append(Body);
    if (BodyLength)
        *BodyLength = Length;
    return Frame;
}

int64_t TBaseMessage::SendMessage(IFrameConnection* Connection, TKelmCipher* RDLCipher) const {
    try {
        if (!Connection || !Connection->Connected() || bHasErrorCreation)
            return 0;
        int64_t Length = 0;
        const QByteArray Frame = GenerateFrame(RDLCipher, &Length);
        Connection->Write(Frame);
        return Length;
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("error while sending message ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Error"), 1);
        return 0;
    }
}

std::unique_ptr<TBaseMessage> TBaseMessage::CopyMessage() const {
    auto Copy = std::make_unique<TBaseMessage>(MessageCode);
    Copy->FParameters = FParameters;
    Copy->FParametersStreamLength = FParametersStreamLength;
    Copy->ListParameters = ListParameters;
    Copy->bHasErrorCreation = bHasErrorCreation;
    Copy->PageLoad = PageLoad;
    return Copy;
}
