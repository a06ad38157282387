// Saving and loading storages in the text formats (ANSI, UTF-16, UTF-8) and the binary format.

#include "ClientLayer/containers/BufferedStreams.h"
#include "ClientLayer/containers/Storage.h"
#include "ClientLayer/containers/Views.h"
#include "platform/CodePage.h"

#include <QFile>

#include <cstring>

namespace {

// Plain data: files are read and written by workers up to the exit.
constexpr char cSignature[] = "\xEF\xBB\xBF";
// The length is given apart because the array also holds a closing zero, which must not reach the
// file.
constexpr qsizetype cSignatureSize = 3;

bool IsTextFormat(TFileFormat Format) {
    return Format == ffAnsi || Format == ffUnicode || Format == ffUTF8;
}

// A blank record holds nothing but spaces and control characters.
bool IsBlankItem(const QString& Text) {
    for (QChar C : Text)
        if (C.unicode() > u' ')
            return false;
    return true;
}

} // namespace

// Gives the bytes of a text in one of the three text formats; the binary format has no text form
// and raises. UTF-16 is copied in the machine's own byte order, two bytes per unit.
QByteArray EncodeText(const QString& Text, TFileFormat Format) {
    switch (Format) {
    case ffAnsi:
        return UnicodeToAnsi(Text);
    case ffUnicode:
        return QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    case ffUTF8:
        return Text.toUtf8();
    case ffBinary:
        break;
    }
    ContainerRaise(cInvalidOperation);
}

QString DecodeText(const QByteArray& Bytes, TFileFormat Format) {
    switch (Format) {
    case ffAnsi:
        return AnsiToUnicode(Bytes);
    case ffUnicode:
        // The length is in code units, so an odd last byte is dropped.
        return QString(reinterpret_cast<const QChar*>(Bytes.constData()), Bytes.size() / 2);
    case ffUTF8:
        return QString::fromUtf8(Bytes);
    case ffBinary:
        break;
    }
    ContainerRaise(cInvalidOperation);
}

// Puts a text in quotes so that NextToken can read it back: a"b becomes "a&qb". The ampersand is
// escaped as well, or a text holding &q would come back as a quote. Carriage returns and line
// feeds are escaped so that they cannot end the record early.
QString QuoteText(const QString& Text) {
    QString Quoted(u'"');
    for (QChar C : Text) {
        switch (C.unicode()) {
        case u'&':
            Quoted += QStringLiteral("&a");
            break;
        case u'"':
            Quoted += QStringLiteral("&q");
            break;
        case u'\r':
            Quoted += QStringLiteral("&r");
            break;
        case u'\n':
            Quoted += QStringLiteral("&n");
            break;
        default:
            Quoted += C;
        }
    }
    return Quoted + u'"';
}

void TCCustom::SaveToStream(TStream& Stream, TFileFormat Format) {
    GeneralSave(Stream, Format);
}

void TCCustom::GeneralSave(TStream& Stream, TFileFormat Format) {
    KELM_CASSERT(FieldCount() > 0, cInvalidOperation);
    if (Format == ffUTF8)
        Stream.WriteBytes(QByteArray::fromRawData(cSignature, cSignatureSize));
    const bool Text = IsTextFormat(Format);
    // Break and separator are encoded once for the whole save. They stand only between records and
    // between fields, so the output has no closing break; the binary format gets neither.
    const QByteArray Break = Text ? EncodeText(FLineBreak, Format) : QByteArray();
    const QByteArray Separator = Text ? EncodeText(FieldSeparator(), Format) : QByteArray();
    bool FirstItem = true;
    for (int32_t H = First(); H != -1; Next(H)) {
        if (!FirstItem)
            Stream.WriteBytes(Break);
        FirstItem = false;
        for (int I = 0; I < FieldCount(); ++I) {
            if (I > 0)
                Stream.WriteBytes(Separator);
            GetField(I)->WriteValue(H, Stream, Format);
        }
    }
}

void TCCustom::LoadFromStream(TStream& Stream, TFileFormat Format) {
    GeneralLoad(Stream, Format);
}

void TCCustom::GeneralLoad(TStream& Stream, TFileFormat Format) {
    KELM_CASSERT(FieldCount() > 0, cInvalidOperation);
    const bool Text = IsTextFormat(Format);
    // Without a line break the records would have no end.
    KELM_CASSERT(!Text || !FLineBreak.isEmpty(), cInvalidOperation);
    // Comes after the checks, so a refused call keeps the old contents. An error further on leaves
    // the records read so far.
    Clear();
    if (Format == ffUTF8) {
        const int64_t Start = Stream.Position();
        char Head[3];
        // Without the signature, or with fewer than three bytes, the bytes just read are data and
        // the stream goes back to them.
        if (Stream.Read(Head, 3) != 3 || std::memcmp(Head, cSignature, cSignatureSize) != 0)
            Stream.Seek(Start, soBeginning);
    }
    // In the automatic mode a blank line is dropped unless the only field is a text, for which a
    // blank line is a value.
    const bool Skip = FSkipEmptyLines == selSkip ||
                      (FSkipEmptyLines == selAuto && !(FieldCount() == 1 && GetField(0)->IsTextField()));
    while (Stream.Position() < Stream.Size()) {
        if (Format != ffBinary) {
            if (!Text)
                ContainerRaise(cInvalidOperation);
            if (!ReadRecord(Stream, Format))
                break; // the stream gives nothing more although it claims to
            if (Skip && IsBlankItem(FTextItem))
                continue;
            // NextToken continues from this position, so each record has to start it at zero.
            FTextPos = 0;
        }
        // The first field is read with handle -1 and returns the record's handle, which the
        // remaining fields then get. The order of the fields must therefore match the one used in
        // saving.
        const int32_t H = GetField(0)->ReadValue(this, -1, Format, Stream);
        for (int I = 1; I < FieldCount(); ++I)
            GetField(I)->ReadValue(GetField(I)->Container(), H, Format, Stream);
    }
}

// Reads up to the next line break, leaves the decoded text in FTextItem and the stream just after
// the break. An empty line still gives true, because its break was consumed; false means that the
// position did not advance.
bool TCCustom::ReadRecord(TStream& Stream, TFileFormat Format) {
    const QByteArray Break = EncodeText(FLineBreak, Format);
    const qsizetype Unit = Format == ffUnicode ? 2 : 1;
    const int64_t Start = Stream.Position();
    QByteArray Record;
    for (;;) {
        char Chunk[64];
        const int64_t Got = Stream.Read(Chunk, sizeof Chunk);
        const qsizetype Before = Record.size();
        Record.append(Chunk, static_cast<qsizetype>(Got));
        // A line break may straddle two chunks.
        qsizetype From = std::max<qsizetype>(0, Before - Break.size());
        // UTF-16 is compared only at whole units, or the second half of one unit and the first of
        // the next could pass for a break. With a break of 4 bytes and 64 bytes already searched,
        // the search resumes at 60 and finds a break that starts at 62.
        From -= From % Unit;
        qsizetype At = -1;
        for (qsizetype I = From; I + Break.size() <= Record.size(); I += Unit)
            if (std::memcmp(Record.constData() + I, Break.constData(), static_cast<size_t>(Break.size())) == 0) {
                At = I;
                break;
            }
        if (At >= 0) {
            // The chunk usually reaches into the following records, so the stream is set back. A
            // break found at 2 that is 2 bytes long puts the next record at Start + 4.
            Stream.Seek(Start + At + Break.size(), soBeginning);
            Record.truncate(At);
            break;
        }
        // A short chunk is taken as the end of the stream; what was gathered is the last record,
        // which needs no break.
        if (Got < static_cast<int64_t>(sizeof Chunk))
            break;
    }
    FTextItem = DecodeText(Record, Format);
    return Stream.Position() > Start;
}

// Takes the next value out of FTextItem and moves FTextPos behind it. A sole text field gets the
// rest of the record as it stands, with no quotes or escapes handled. Otherwise a token is either
// a quoted text or a run of characters from NumberSet, and whatever lies between tokens is
// skipped. If the set has digits but no semicolon, 12;"a&qb" gives 12 and then a"b.
QString TCCustom::NextToken() {
    const qsizetype N = FTextItem.size();
    if (FieldCount() == 1 && GetField(0)->IsTextField()) {
        const QString Whole = FTextItem.mid(FTextPos);
        FTextPos = N;
        return Whole;
    }
    const QString& Set = NumberSet();
    qsizetype I = FTextPos;
    while (I < N && FTextItem[I] != u'"' && !InSet(FTextItem[I], Set))
        ++I;
    // A record with too few values gives empty texts for the missing ones.
    if (I >= N) {
        FTextPos = N;
        return QString();
    }
    if (FTextItem[I] == u'"') {
        QString Token;
        for (++I; I < N && FTextItem[I] != u'"'; ++I) {
            if (FTextItem[I] != u'&') {
                Token += FTextItem[I];
                continue;
            }
            // An ampersand at the end of the record or before an unknown letter raises; the known
            // letters count in either case.
            if (++I >= N)
                ContainerRaise(cInvalidOperation);
            switch (FTextItem[I].toLower().unicode()) {
            case u'a':
                Token += u'&';
                break;
            case u'n':
                Token += u'\n';
                break;
            case u'q':
                Token += u'"';
                break;
            case u'r':
                Token += u'\r';
                break;
            default:
                ContainerRaise(cInvalidOperation);
            }
        }
        // Steps over the closing quote. A text whose quote is never closed runs to the end of the
        // record.
        FTextPos = I < N ? I + 1 : N;
        return Token;
    }
    qsizetype End = I;
    while (End < N && InSet(FTextItem[End], Set))
        ++End;
    FTextPos = End;
    return FTextItem.mid(I, End - I);
}

void TCCustom::SaveToFile(const QString& FileName, TFileFormat Format) {
    // On the heap because the stream below takes it as owned; until that stream exists, a failed
    // open has to delete it here.
    auto* File = new QFile(FileName);
    if (!File->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const std::string Reason = File->errorString().toStdString();
        delete File;
        throw Containers::EFCreateError("Cannot create file \"" + FileName.toStdString() + "\". " + Reason);
    }
    TBufferedWriteStream Stream(File, true, 65536);
    SaveToStream(Stream, Format);
    // A save that did not reach the file is not reported as done.
    Stream.Flush();
    // The stream's flush only hands the bytes to QFile, which may buffer them itself, so this
    // second flush must follow it.
    if (!File->flush())
        throw EWriteError("Stream write error");
}

void TCCustom::LoadFromFile(const QString& FileName, TFileFormat Format) {
    auto* File = new QFile(FileName);
    if (!File->open(QIODevice::ReadOnly)) {
        const std::string Reason = File->errorString().toStdString();
        delete File;
        throw Containers::EFOpenError("Cannot open file \"" + FileName.toStdString() + "\". " + Reason);
    }
    TBufferedReadStream Stream(File, true, 65536);
    LoadFromStream(Stream, Format);
}

void TCCustom::SaveToStringList(QStringList& List) {
    // An empty storage leaves the list as it was, without even the empty string appended below.
    if (Count() == 0)
        return;
    List.append(QString());
    TStringListStream Stream(&List, FLineBreak);
    SaveToStream(Stream, ffUnicode);
}

// Joins the strings with the line break as UTF-16 and loads the result like a file, so a string
// that itself contains the break is split into several records.
void TCCustom::LoadFromStringList(const QStringList& List) {
    TMemoryStream Stream;
    for (qsizetype I = 0; I < List.size(); ++I) {
        if (I > 0)
            Stream.WriteBytes(EncodeText(FLineBreak, ffUnicode));
        Stream.WriteBytes(EncodeText(List[I], ffUnicode));
    }
    // Loading starts at the current position, which after the writes is the end.
    Stream.Seek(int64_t{0}, soBeginning);
    LoadFromStream(Stream, ffUnicode);
}
