#pragma once

// Many texts cut from a few shared buffers: one allocation for many texts instead of one each. The
// message decoder cuts a block's texts this way, and an account keeps its own texts in one buffer.

#include <QString>
#include <QStringView>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace Structure {

// Each text holds its own reference to its buffer, so a buffer lives as long as any text cut from
// it; a text that is changed gets a buffer of its own first, as any shared text does. Buffers start
// small and grow, and never exceed what the texts still to come can need, so that a few texts hold
// little memory. Each text is followed by a zero, as a text of its own is.
class TTextPool {
public:
    TTextPool() = default;
    TTextPool(const TTextPool&) = delete;
    TTextPool& operator=(const TTextPool&) = delete;
    ~TTextPool() { Release(); }

    // A text of Count (> 0) little-endian units at Units; Left: the block's bytes from Units on.
    QString Take(const uchar* Units, qint32 Count, qsizetype Left) {
        const qsizetype Need = qsizetype(Count) + 1; // and its terminating zero
        if (Need > MaxUnits / 4) {
            QString Own(Count, Qt::Uninitialized);
            CopyUnits(reinterpret_cast<char16_t*>(Own.data()), Units, Count);
            return Own;
        }
        if (Need > FFree) {
            // Each text still to come takes its count's units and at least six bytes more in the
            // block, so half the bytes left, and one, hold them all with their zeros.
            NewBuffer(std::max(Need, std::min(FNextSize, Left / 2 + 1)));
            FNextSize = std::min(FNextSize * 2, MaxUnits);
        }
        CopyUnits(FNext, Units, Count);
        return Placed(Count);
    }

    // One buffer of exactly Units units for the texts Copy places next: each takes its size and
    // one more. Units of 0 makes none.
    void Reserve(qsizetype Units) {
        if (Units > 0) {
            NewBuffer(Units);
        } else {
            Release();
        }
    }
    // Text in the buffer Reserve made; an empty text stays as it is.
    QString Copy(const QString& Text) {
        const qsizetype Count = Text.size();
        if (Count == 0) {
            return Text;
        }
        if (Count + 1 > FFree) {
            return QString(Text.constData(), Count); // more than was reserved
        }
        std::memcpy(FNext, Text.constData(), size_t(Count) * 2);
        return Placed(Count);
    }
    // The units Reserve needs for Text.
    static qsizetype UnitsFor(const QString& Text) { return Text.isEmpty() ? 0 : Text.size() + 1; }

private:
    static constexpr qsizetype MaxUnits = 32 * 1024;

    static void CopyUnits(char16_t* Dest, const uchar* Units, qint32 Count) {
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(Dest, Units, size_t(Count) * 2);
        else
            for (qint32 I = 0; I < Count; ++I)
                Dest[I] = qFromLittleEndian<quint16>(Units + 2 * I);
    }
    void NewBuffer(qsizetype Size) {
        Release();
        auto [Header, Data] = QTypedArrayData<char16_t>::allocate(Size);
        if (!Header)
            throw std::bad_alloc();
        FHeader = Header;
        FNext = Data;
        FFree = Size;
    }
    // The Count units just written at FNext as a text holding its own reference to the buffer.
    QString Placed(qsizetype Count) {
        char16_t* Text = FNext;
        Text[Count] = 0;
        FNext += Count + 1;
        FFree -= Count + 1;
        // No other thread knows the buffer before its texts are handed on.
        FHeader->ref_.storeRelaxed(FHeader->ref_.loadRelaxed() + 1);
        return QString(QStringPrivate(FHeader, Text, Count));
    }
    // Drops the pool's own reference to its buffer.
    void Release() {
        if (FHeader && !FHeader->deref())
            QTypedArrayData<char16_t>::deallocate(FHeader);
        FHeader = nullptr;
        FFree = 0;
    }

    QTypedArrayData<char16_t>* FHeader = nullptr;
    char16_t* FNext = nullptr;
    qsizetype FFree = 0;
    qsizetype FNextSize = 256;
};

} // namespace Structure
