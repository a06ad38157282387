// The storage text and binary formats: exact bytes, round trips through buffered streams with
// tiny buffers, skipped blank records, string lists, files and the load failures.

#include "Containers_fixture.h"

#include "ClientLayer/containers/BufferedStreams.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

// Every call writes to a fresh stream, so the result holds the bytes of this one save.
QByteArray Saved(TTCustom& View, TFileFormat Format) {
    TMemoryStream Stream;
    View.SaveToStream(Stream, Format);
    return Stream.Data();
}

void Load(TTCustom& View, const QByteArray& Bytes, TFileFormat Format) {
    TMemoryStream Stream(Bytes);
    View.LoadFromStream(Stream, Format);
}

// The units are taken in the machine's own byte order, with no byte order mark in front, which is
// how the tests expect ffUnicode to be written.
QByteArray Utf16(const QString& Text) {
    return QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
}

// A map from integer to integer. Pairs reads key and value through the same handle, so a value
// that ended up with the wrong key shows in the comparison.
struct TMap {
    TTInteger Keys{&StorageClass<TCMap>, {&TTInteger::Class}};
    std::vector<std::pair<int32_t, int32_t>> Pairs() const {
        std::vector<std::pair<int32_t, int32_t>> Seen;
        for (int32_t H = Keys.First(); H != -1; Keys.Next(H))
            Seen.emplace_back(Keys.GetItem(H), Keys.MapValues()->GetAsInteger(H));
        return Seen;
    }
};

TEST(Formats, ExactBytes) {
    TMap M;
    M.Keys.AddPair(1, 10);
    M.Keys.AddPair(2, -20);
    // The line break stands between records and not after the last one: the bytes are "1 10", 0D
    // 0A, "2 -20".
    EXPECT_EQ(Saved(M.Keys, ffAnsi), QByteArray::fromHex("31 20 31 30 0D 0A 32 20 2D 32 30"));
    EXPECT_EQ(Saved(M.Keys, ffUnicode), Utf16(QStringLiteral("1 10\r\n2 -20")));
    EXPECT_EQ(Saved(M.Keys, ffUTF8), QByteArray("\xEF\xBB\xBF" "1 10\r\n2 -20"));
    // The binary form is the bare items, key then value, 4 bytes each, with no count in front: two
    // pairs make 16 bytes.
    const int32_t Raw[] = {1, 10, 2, -20};
    EXPECT_EQ(Saved(M.Keys, ffBinary), QByteArray(reinterpret_cast<const char*>(Raw), sizeof Raw));

    // With no records only UTF-8 writes anything, its three signature bytes.
    struct TCase {
        TFileFormat Format;
        QByteArray Empty;
    } Empty[] = {{ffAnsi, ""}, {ffUnicode, ""}, {ffUTF8, "\xEF\xBB\xBF"}, {ffBinary, ""}};
    for (const TCase& Case : Empty) {
        TMap Nothing;
        EXPECT_EQ(Saved(Nothing.Keys, Case.Format), Case.Empty) << Case.Format;
    }

    // Text values among other fields are quoted with &, ", CR and LF escaped.
    TTInteger Notes(&StorageClass<TCMap>, {&TTShortText::Class});
    // Field 0 is the key, so the first class in the list is field 1.
    auto* Texts = static_cast<TTShortText*>(Notes.GetField(1));
    Texts->Store(Notes.Add(1), QStringLiteral("a&\"b"));
    Texts->Store(Notes.Add(2), QStringLiteral("x\r\ny"));
    Texts->Store(Notes.Add(3), QString());
    // In the stored text & becomes &a, the quote &q, CR &r and LF &n. A value can therefore hold a
    // quote or a line break without ending its field or its record, and an empty text is still
    // visible as a pair of quotes.
    const QByteArray Quoted("1 \"a&a&qb\"\r\n2 \"x&r&ny\"\r\n3 \"\"");
    EXPECT_EQ(Saved(Notes, ffAnsi), Quoted);
    Load(Notes, Quoted, ffAnsi);
    EXPECT_EQ(Texts->Value(Notes.Find(1)), QStringLiteral("a&\"b"));
    EXPECT_EQ(Texts->Value(Notes.Find(2)), QStringLiteral("x\r\ny"));
    EXPECT_EQ(Texts->Value(Notes.Find(3)), QString());
    Load(Notes, "7 \"&A&Q&R&N\"", ffAnsi);
    EXPECT_EQ(Texts->Value(Notes.Find(7)), QStringLiteral("&\"\r\n")) << "escapes in either case";
}

// Random storages saved and loaded again through buffered streams over a QBuffer with buffers of
// a few bytes, with line breaks and separators of every length, so that line breaks straddle the
// 64-byte chunks of the record reader and the buffers' edges.
TEST(Formats, RoundTripsThroughTinyBuffers) {
    // The fixed seed gives the same rounds on every run, so the round number in the trace is
    // enough to find a failure again.
    std::mt19937 Random(138);
    const QString Breaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral(";"),
                              QStringLiteral("<br>"), QStringLiteral("||||||||||||||||||||||||||||||")};
    const QString Separators[] = {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral(","),
                                  QStringLiteral("_______________________"), QString()};
    const TFileFormat Formats[] = {ffAnsi, ffUnicode, ffUTF8, ffBinary};
    const QString Letters = QStringLiteral("ab &\"\r\nZ");
    for (int Round = 0; Round < 300; ++Round) {
        // Shape 0 is a vector of integers, 1 a map with two integer values, 2 a vector of an
        // integer and a text, and 3 a vector of one text field whose records are written without
        // quotes.
        const int Shape = static_cast<int>(Random() % 4);
        const TFileFormat Format = Formats[Random() % 4];
        std::unique_ptr<TTCustom> Keys;
        if (Shape == 0)
            Keys = std::make_unique<TTInteger>(&StorageClass<TCVector>);
        else if (Shape == 1)
            Keys = std::make_unique<TTInteger>(&StorageClass<TCMap>,
                                               std::initializer_list<TViewClass>{&TTInteger::Class, &TTInteger::Class});
        else if (Shape == 2)
            Keys = std::make_unique<TTInteger>(&StorageClass<TCVector>,
                                               std::initializer_list<TViewClass>{&TTShortText::Class});
        else
            Keys = std::make_unique<TTShortText>(new TCVector);
        TCCustom* Storage = Keys->Storage();
        Storage->SetLineBreak(Breaks[Random() % 5]);
        // An empty separator would glue two numbers together.
        Storage->SetFieldSeparator(Shape == 1 ? Separators[Random() % 4] : Separators[Random() % 5]);
        const int Count = static_cast<int>(Random() % 12);
        for (int I = 0; I < Count; ++I) {
            // About one key in five is an extreme of the 32-bit range, which gives the longest
            // numbers; the others lie between -1000 and 1000.
            const int32_t Key = Random() % 5 == 0 ? (Random() % 2 ? INT_MIN : INT_MAX)
                                                  : static_cast<int32_t>(Random() % 2001) - 1000;
            QString Text;
            for (unsigned L = Random() % 8; L > 0; --L)
                Text += Letters[static_cast<qsizetype>(Random() % (Shape == 3 ? 3 : Letters.size()))];
            // Shape 3 drew its letters from the first three only (a, b and space). With the
            // leading x and at most 6 letters the value stays within the 7 units the field can
            // hold.
            if (Shape == 3) {
                // The whole record is the value: no line break inside, never empty (an empty
                // last record is not there to read).
                Keys->Add({TConst(QStringLiteral("x") + Text.left(6))});
                continue;
            }
            const int32_t H = static_cast<TTInteger*>(Keys.get())->Add(Key);
            // Without a handle there is no item whose other fields could be filled.
            if (H == -1)
                continue;
            if (Shape == 1) {
                // Both values are derived from the key without overflow, even at the extremes:
                // ~INT_MIN is INT_MAX, where -INT_MIN would not fit.
                Keys->GetField(1)->SetAsInteger(H, Key / 3);
                Keys->GetField(2)->SetAsInteger(H, ~Key);
            } else if (Shape == 2) {
                static_cast<TTShortText*>(Keys->GetField(1))->Store(H, Text);
            }
        }
        QBuffer Device;
        Device.open(QIODevice::ReadWrite);
        {
            // The writer lives in a block of its own, so it is gone, and its buffered bytes are in
            // the device, before anything is read back. Its buffer has 4 to 63 bytes.
            TBufferedWriteStream Out(&Device, false, 4 + static_cast<int>(Random() % 60));
            Keys->SaveToStream(Out, Format);
        }
        // The expected text and count are taken now, because the steps below add an item and then
        // load over the same storage.
        const QString Before = Storage->Text();
        const int CountBefore = Keys->Count();
        // Writing left the position at the end of the device, and the reader starts from the
        // current position.
        Device.seek(0);
        TBufferedReadStream In(&Device, false, 4 + static_cast<int>(Random() % 60));
        SCOPED_TRACE(testing::Message() << "round " << Round << " shape " << Shape << " format " << Format);
        // Loading replaces what was there; the binary block of a vector is read over its items
        // and refuses more items than the stream holds.
        if (Format != ffBinary || Shape == 1)
            Keys->Add({TConst(QStringLiteral("1"))});
        Keys->LoadFromStream(In, Format);
        EXPECT_EQ(Keys->Count(), CountBefore);
        EXPECT_EQ(Storage->Text(), Before);
    }
}

TEST(Formats, BlankRecordsAndSignature) {
    // With selAuto a list of integers passes over records that are empty or hold only spaces and
    // tabs. A number is looked for inside its record, so "x=12;" gives 12 and "[ -3 ]" gives -3.
    // The one-byte stream "7" is shorter than the three signature bytes, and its byte must still
    // reach the record reader.
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        TFileFormat Format;
        TSkipEmptyLines Skip;
        std::vector<int32_t> Items;
    } Cases[] = {
        {"blank lines skipped", "1\r\n\r\n \t\r\n2\r\n", ffAnsi, selAuto, {1, 2}},
        {"blank lines skipped on demand", "1\r\n\r\n2", ffAnsi, selSkip, {1, 2}},
        {"UTF-8 with its signature", "\xEF\xBB\xBF" "5\r\n-6", ffUTF8, selAuto, {5, -6}},
        {"UTF-8 without it", "5\r\n-6", ffUTF8, selAuto, {5, -6}},
        {"a short stream is no signature", "7", ffUTF8, selAuto, {7}},
        {"junk around numbers", "x=12;\r\n[ -3 ]", ffAnsi, selAuto, {12, -3}},
        {"the last line break ends nothing", "4\r\n", ffAnsi, selAuto, {4}},
    };
    for (const TCase& Case : Cases) {
        TTInteger List;
        List.Storage()->SetSkipEmptyLines(Case.Skip);
        Load(List, Case.Bytes, Case.Format);
        EXPECT_EQ(Walk(List), Case.Items) << Case.Name;
    }
    // Blank records are loaded when asked, and for a storage of one text field.
    TTInteger Strict;
    Strict.Storage()->SetSkipEmptyLines(selLoad);
    // A blank record that is not skipped has to be converted like the others, and it holds no
    // number. Record 1 was added before that and stays.
    EXPECT_THROW(Load(Strict, "1\r\n\r\n2", ffAnsi), EConvertError);
    EXPECT_EQ(Walk(Strict), std::vector<int32_t>{1});
    TTShortText Lines;
    // A lone text field takes the whole record as its value: the empty line is an item of its own
    // and the spaces around b are kept.
    Load(Lines, "a\r\n\r\n b ", ffAnsi);
    EXPECT_EQ(Lines.Text(), QStringLiteral("a\r\n\r\n b "));
}

TEST(Formats, StringLists) {
    TMap M;
    M.Keys.AddPair(1, 10);
    M.Keys.AddPair(2, 20);
    // The line already in the list shows that saving appends to it and does not replace it.
    QStringList Lines{QStringLiteral("x")};
    M.Keys.SaveToStringList(Lines);
    EXPECT_EQ(Lines, (QStringList{"x", "1 10", "2 20"}));
    TMap Empty;
    Empty.Keys.SaveToStringList(Lines);
    EXPECT_EQ(Lines.size(), 3) << "an empty storage adds no line";
    TMap Back;
    // mid(1) leaves out the "x" line, which is no record of the map.
    Back.Keys.LoadFromStringList(Lines.mid(1));
    EXPECT_EQ(Back.Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 10}, {2, 20}}));
    EXPECT_THROW(Back.Keys.LoadFromStringList(Lines), EConvertError) << "x holds no number";
}

TEST(Formats, Files) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Path = Dir.filePath(QStringLiteral("map.txt"));
    TMap M;
    // From -2000 in steps of 3 the last key is 1999, which makes 1334 pairs, the count tested
    // again after the failed load.
    for (int32_t Key = -2000; Key < 2000; Key += 3)
        M.Keys.AddPair(Key, Key * 7);
    // All formats go to the same path. The UTF-8 text is about half as long as the Unicode one
    // written just before, so a save that left the old tail in the file would show up as extra or
    // broken records.
    for (TFileFormat Format : {ffAnsi, ffUnicode, ffUTF8, ffBinary}) {
        M.Keys.SaveToFile(Path, Format);
        TMap Back;
        Back.Keys.LoadFromFile(Path, Format);
        EXPECT_EQ(Back.Pairs(), M.Pairs()) << Format;
    }
    EXPECT_THROW(M.Keys.LoadFromFile(Dir.filePath(QStringLiteral("missing")), ffAnsi), Containers::EFOpenError);
    EXPECT_EQ(M.Keys.Count(), 1334) << "nothing read, nothing cleared";
    // The folder "no/such" does not exist, so the file cannot be created.
    EXPECT_THROW(M.Keys.SaveToFile(Dir.filePath(QStringLiteral("no/such/dir")), ffAnsi), Containers::EFCreateError);
}

TEST(Formats, LoadFailures) {
    // Kept shows how far a load got. The key is converted before its item is added, so a key of 20
    // digits leaves no trace. The value comes after that: "2 x" leaves key 2 with the value 0, and
    // a bad escape in the value leaves key 1 with 0.
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        TFileFormat Format;
        const char* Message; // a container error, or nullptr for a conversion error
        std::vector<std::pair<int32_t, int32_t>> Kept;
    } Cases[] = {
        {"not a number", "1 10\r\n2 x", ffAnsi, nullptr, {{1, 10}, {2, 0}}},
        {"a number too long", "1 10\r\n99999999999999999999 1", ffAnsi, nullptr, {{1, 10}}},
        {"a key that exists", "1 10\r\n1 11\r\n2 20", ffAnsi, "Invalid operation", {{1, 10}}},
        {"a bad escape", "1 \"&z\"", ffAnsi, "Invalid operation", {{1, 0}}},
        {"an escape at the end", "1 \"&", ffAnsi, "Invalid operation", {{1, 0}}},
        {"an unknown format", "1 10", static_cast<TFileFormat>(7), "Invalid operation", {}},
        {"a key that exists, binary", QByteArray::fromHex("01000000 0A000000 01000000 0B000000"), ffBinary,
         "Invalid operation", {{1, 10}}},
    };
    for (const TCase& Case : Cases) {
        TMap M;
        // This pair is in none of the Kept lists: the load clears the storage before it reads, and
        // even before it refuses an unknown format.
        M.Keys.AddPair(5, 50);
        try {
            Load(M.Keys, Case.Bytes, Case.Format);
            ADD_FAILURE() << Case.Name << " was accepted";
        } catch (const EContainerError& E) {
            EXPECT_TRUE(Case.Message && std::string(E.what()).rfind(Case.Message, 0) == 0) << Case.Name << ": " << E.what();
        } catch (const EConvertError&) {
            // A conversion error is right only for the cases without a message; the handler above
            // demands the opposite.
            EXPECT_EQ(Case.Message, nullptr) << Case.Name;
        }
        EXPECT_EQ(M.Pairs(), Case.Kept) << Case.Name << ": what was read before stays";
    }
    TMap Notes;
    Notes.Keys.AddPair(5, 50);
    // An empty line break is refused before the storage is cleared, unlike the unknown format
    // above, so the pair 5, 50 is still there afterwards.
    Notes.Keys.Storage()->SetLineBreak(QString());
    EXPECT_TRUE(RaisesContainerError([&] { Load(Notes.Keys, "1 10", ffAnsi); }, "Invalid operation"))
        << "records without an end are refused";
    EXPECT_EQ(Notes.Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{5, 50}}));
    // A truncated binary item is a short read; a vector refuses fewer items than it holds.
    TMap Short;
    // The 12 bytes are one whole item of 8 and the key of a second. That second item was added
    // before the read ran short, so key 2 stays with its value still 0.
    EXPECT_THROW(Load(Short.Keys, QByteArray::fromHex("01000000 0A000000 02000000"), ffBinary), EReadError);
    EXPECT_EQ(Short.Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 10}, {2, 0}}));
    TTInteger List;
    for (int32_t V : {1, 2, 3})
        List.Add(V);
    // 8 bytes are two integers, fewer than the three the list holds, so the load is refused.
    EXPECT_TRUE(RaisesContainerError([&] { Load(List, QByteArray::fromHex("09000000 08000000"), ffBinary); },
                                     "Invalid capacity"));
    // 17 bytes give 17 / 4 = 4 whole items, and the odd last byte is left out. The list grows from
    // three items to four.
    Load(List, QByteArray::fromHex("09000000 08000000 07000000 06000000 05"), ffBinary);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{9, 8, 7, 6})) << "whole items only";
    // A container with no view on it has no fields to write or read, so both directions are
    // refused, whatever the format.
    TCVector Bare;
    TMemoryStream Stream;
    EXPECT_TRUE(RaisesContainerError([&] { Bare.SaveToStream(Stream, ffAnsi); }, "Invalid operation"));
    EXPECT_TRUE(RaisesContainerError([&] { Bare.LoadFromStream(Stream, ffBinary); }, "Invalid operation"));
}

} // namespace
