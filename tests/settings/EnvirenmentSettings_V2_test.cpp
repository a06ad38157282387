/*
 * Checks the settings tree of sections and options and its text form, from a single node up to
 * whole files. A tree is written by OptionsToText and read by OptionsFromText; SaveToFile and
 * LoadFromFile handle files in that form, and the Decrypt pair adds a cipher. Many tests compare
 * exact bytes, so line ends, indents, names and the order of children count. The notice handler
 * and the before-commit hook are process-wide, so each test that sets one clears it again.
 */
#include "ClientLayer/Captions.h"
#include "TestPaths.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

QByteArray ReadAll(const QString& Path) {
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    return F.readAll();
}

void WriteAll(const QString& Path, const QByteArray& Bytes) {
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
}

QString Golden() {
    return (TestPaths::Data() + QStringLiteral("/profile_golden.ini"));
}

// Pads the number to 32 hex digits, so Hex(0xA) is "C", 31 zeros and "A". The upper case matters
// because arg writes lower-case digits and the golden file is compared byte by byte.
QString Hex(int N) {
    return QStringLiteral("C%1").arg(N, 32, 16, QLatin1Char('0')).toUpper();
}

TOption* Opt(TOptionsSection* S, int Name, const char* Caption, const QVariant& V) {
    TOption* O = S->AddOption(QString::fromLatin1(Caption), V);
    // Puts a fixed name in place of the one the node already has, so that the written text can be
    // compared with a stored file.
    O->SetName(Hex(Name));
    return O;
}

// The same tree as the golden file, built through the tree's own operations.
std::unique_ptr<TOptionsSection> GoldenTree() {
    auto Root = std::make_unique<TOptionsSection>();
    Root->SetName(Hex(1));
    TOptionsSection* Lang = Root->AddOptionsSection(QStringLiteral("SettingsLang"));
    Lang->SetName(Hex(0xA));
    Opt(Lang, 0xB, "CurrLang", QStringLiteral("en"));
    TOptionsSection* Common = Root->AddOptionsSection(QStringLiteral("CommonSettings"));
    Common->SetName(Hex(0xC));
    Opt(Common, 0xD, "Width", -5);
    Opt(Common, 0xE, "UseProxy", true);
    // Null() and the invalid QVariant under "Unset" are two different values, and they must still
    // be told apart after a load.
    Opt(Common, 0xF, "Nothing", TOption::Null());
    Opt(Common, 0x10, "Comment", QStringLiteral("It's"));
    Opt(Common, 0x11, "Name", QString::fromUtf8("Оля"));
    Opt(Common, 0x12, "Empty", QString(""));
    Opt(Common, 0x13, "Unset", QVariant());
    // This text has 70 characters, so it is written in pieces of 64 and 6. In "Mixed" below, 62
    // letters, the Ж and the b fill the first piece, and ccc goes into the second.
    Opt(Common, 0x14, "Long",
        QStringLiteral("The quick brown fox jumps over the lazy dog while the cat sleeps zz012"));
    Opt(Common, 0x15, "Mixed", QString(62, QLatin1Char('a')) + QString::fromUtf8("Жbccc"));
    Opt(Common, 0x16, "Ratio", 0.5);
    Root->AddOptionsSection(QStringLiteral("ServersSettings"))->SetName(Hex(0x17));
    return Root;
}

TEST(OptionsText, WriterReproducesTheGoldenProfile) {
    const QByteArray Expected = ReadAll(Golden());
    ASSERT_FALSE(Expected.isEmpty());
    EXPECT_EQ(OptionsToText(*GoldenTree()), Expected);
}

TEST(OptionsText, LoadThenSaveIsByteIdentical) {
    QTemporaryDir Dir;
    TOptionsSection Root;
    ASSERT_TRUE(Root.LoadFromFile(Golden()));
    EXPECT_EQ(Root.Name(), Hex(1));
    TOptionsSection* Common = Root.FindOptionsSection(QStringLiteral("CommonSettings"));
    ASSERT_NE(Common, nullptr);
    EXPECT_EQ(Common->FindOption(QStringLiteral("Width"))->Value(), QVariant(-5));
    EXPECT_EQ(Common->FindOption(QStringLiteral("Name"))->Value().toString(), QString::fromUtf8("Оля"));
    EXPECT_TRUE(TOption::IsNull(Common->FindOption(QStringLiteral("Nothing"))->Value()));
    EXPECT_FALSE(Common->FindOption(QStringLiteral("Unset"))->Value().isValid());

    const QString Out = Dir.filePath(QStringLiteral("profile.ini"));
    Root.SaveToFile(Out);
    EXPECT_EQ(ReadAll(Out), ReadAll(Golden()));
    EXPECT_FALSE(QFile::exists(Out + QStringLiteral(".bak")));
}

// ASCII characters from the blank up to code 127 stand in quotes, except the apostrophe; that one
// and the other characters are written as # with their UTF-16 code, so 😀 gives two codes, 55357
// and 56832. Up to 64 units stay on the line of the property. A longer text starts on the next
// line and is cut after every 64 units, so 129 gives 64 + 64 + 1.
TEST(OptionsText, StringForms) {
    struct Case {
        const char* Name;
        QString Value;
        QByteArray Expected; // the property line(s) of an option at level 1
    };
    const QString S64(64, QLatin1Char('x'));
    const Case Cases[] = {
        {"apostrophe", QStringLiteral("It's"), "  Value = 'It'#39's'\r\n"},
        {"cyrillic", QString::fromUtf8("О"), "  Value = #1054\r\n"},
        {"control", QStringLiteral("a\tb"), "  Value = 'a'#9'b'\r\n"},
        {"delete char stays plain", QString(QChar(127)), QByteArray("  Value = '\x7f'\r\n")},
        {"outside the basic plane", QString::fromUtf8("😀"), "  Value = #55357#56832\r\n"},
        {"empty", QString(""), "  Value = ''\r\n"},
        {"exactly 64", S64, "  Value = '" + S64.toLatin1() + "'\r\n"},
        {"70", QString(70, QLatin1Char('y')),
         "  Value = \r\n    '" + QByteArray(64, 'y') + "' +\r\n    '" + QByteArray(6, 'y') + "'\r\n"},
        {"129 splits twice", QString(129, QLatin1Char('z')),
         "  Value = \r\n    '" + QByteArray(64, 'z') + "' +\r\n    '" + QByteArray(64, 'z') +
             "' +\r\n    'z'\r\n"},
        {"codes count toward the 64", QString(65, QChar(0x0416)),
         "  Value = \r\n    " + QByteArray("#1046").repeated(64) + " +\r\n    #1046\r\n"},
    };
    for (const Case& C : Cases) {
        TOption O;
        O.SetName(QStringLiteral("C1"));
        O.SetValue(C.Value);
        const QByteArray Text = OptionsToText(O);
        EXPECT_EQ(Text, "object C1: TOption\r\n" + C.Expected + "end\r\n") << C.Name;

        TOptionsSection Back;
        QString Error;
        // The text is read into a section, so the single option is wrapped in one before it goes
        // back through the reader.
        const QByteArray AsChild = "object R: TOptionsSection\r\n" + Text + "end\r\n";
        ASSERT_TRUE(OptionsFromText(AsChild, Back, &Error)) << C.Name << ": " << Error.toStdString();
        ASSERT_EQ(Back.ChildCount(), 1);
        EXPECT_EQ(static_cast<TOption*>(Back.Child(0))->Value().toString(), C.Value) << C.Name;
    }
}

// The root has no caption and so gets no Caption line. Each level is indented by two blanks, and
// properties come before child objects.
TEST(OptionsText, SmallProfileIsNineLines) {
    TOptionsSection Root;
    Root.SetName(QStringLiteral("C1"));
    TOptionsSection* S = Root.AddOptionsSection(QStringLiteral("SettingsLang"));
    S->SetName(QStringLiteral("C2"));
    S->AddOption(QStringLiteral("CurrLang"), QStringLiteral("en"))->SetName(QStringLiteral("C3"));
    EXPECT_EQ(OptionsToText(Root), QByteArray("object C1: TOptionsSection\r\n"
                                              "  object C2: TOptionsSection\r\n"
                                              "    Caption = 'SettingsLang'\r\n"
                                              "    object C3: TOption\r\n"
                                              "      Caption = 'CurrLang'\r\n"
                                              "      Value = 'en'\r\n"
                                              "    end\r\n"
                                              "  end\r\n"
                                              "end\r\n"));
}

// Floating values get 18 decimals but about 16 significant digits, the rest being zeros: 1/3 gives
// sixteen 3s and then 00. Of 1.23456789e-17 only the digits 12 fit, and negative zero loses its
// sign. A date with time becomes days since 1899-12-30 with the time as the fraction, so noon on
// 1899-12-31 is 1.5 and 06:00 on 2024-01-01 is 45292.25.
TEST(OptionsText, FloatingAndDateTimeValues) {
    struct Case {
        QVariant Value;
        const char* Text;
    } const Cases[] = {
        {0.5, "0.500000000000000000"},
        {0.1, "0.100000000000000000"},
        {1.0 / 3, "0.333333333333333300"},
        {-2.25, "-2.250000000000000000"},
        {1e20, "100000000000000000000.000000000000000000"},
        {123456.7890123456789, "123456.789012345700000000"},
        {1.23456789e-17, "0.000000000000000012"},
        {-0.0, "0.000000000000000000"},
        {QDateTime(QDate(1899, 12, 31), QTime(12, 0)), "1.500000000000000000"},
        {QDateTime(QDate(2024, 1, 1), QTime(6, 0)), "45292.250000000000000000"},
    };
    for (const Case& C : Cases) {
        TOption O;
        O.SetName(QStringLiteral("C1"));
        O.SetValue(C.Value);
        EXPECT_EQ(OptionsToText(O), QByteArray("object C1: TOption\r\n  Value = ") + C.Text + "\r\nend\r\n")
            << C.Text;
    }
}

// The values reach both ends of the 64-bit range, and the last one fits only an unsigned type.
// They are compared as text because the reader picks the type from the number: $1F comes back as
// an int, 9999999999 as a qint64.
TEST(OptionsText, IntegersReadBackWhateverTheirWidth) {
    const QVariant Values[] = {QVariant(-5), QVariant(qint64(-9000000000)),
                               QVariant(std::numeric_limits<qint64>::min()),
                               QVariant(std::numeric_limits<quint64>::max())};
    for (const QVariant& V : Values) {
        TOptionsSection Root;
        Root.AddOption(QStringLiteral("N"), V);
        TOptionsSection Back;
        QString Error;
        ASSERT_TRUE(OptionsFromText(OptionsToText(Root), Back, &Error))
            << V.toString().toStdString() << ": " << Error.toStdString();
        EXPECT_EQ(static_cast<TOption*>(Back.Child(0))->Value().toString(), V.toString());
    }
}

TEST(OptionsText, UnnamedNodeIsWrittenWithItsClassOnly) {
    TOptionsSection Root;
    Root.SetName(QStringLiteral("C1"));
    // Emptying the name also removes the colon from the header and leaves "object TOption". The
    // reader has to accept this form, since the writer can produce it.
    Root.AddOption(QStringLiteral("A"), 1)->SetName(QString());
    const QByteArray Text = OptionsToText(Root);
    EXPECT_EQ(Text, QByteArray("object C1: TOptionsSection\r\n"
                               "  object TOption\r\n"
                               "    Caption = 'A'\r\n"
                               "    Value = 1\r\n"
                               "  end\r\n"
                               "end\r\n"));
    TOptionsSection Back;
    EXPECT_TRUE(OptionsFromText(Text, Back));
    ASSERT_EQ(Back.ChildCount(), 1);
    EXPECT_EQ(Back.Child(0)->Caption(), "A");
}

// Covers forms that the reader takes although the writer does not use them: keywords and property
// names in another case, tabs, bare line feeds, several items on one line, a [0] after the class,
// and INHERITED or inline in place of object. 'A' + #66 + 'C' joins to ABC, a doubled apostrophe
// stands for one, $1F is 31, and NIL gives an invalid value.
TEST(OptionsText, ReaderIsTolerant) {
    const QByteArray Text = "OBJECT Root: TOptionsSection [0]\n"
                            "\tCaption = 'A' + #66 +\n   'C'\n"
                            "  INHERITED X1: toption\n    caption='It''s'\n    value = $1F END\n"
                            "  inline TOption Value = NIL end\n"
                            "  object X3: TOption Value = FALSE end\n"
                            "  object X4: TOption Value = 1.5E2 end\n"
                            "  object X5: TOption Value = 9999999999 end\n"
                            "  object X6: TSimpleOption Caption = '' end\n"
                            "End";
    TOptionsSection Root;
    QString Error;
    ASSERT_TRUE(OptionsFromText(Text, Root, &Error)) << Error.toStdString();
    EXPECT_EQ(Root.Name(), "Root");
    EXPECT_EQ(Root.Caption(), "ABC");
    ASSERT_EQ(Root.ChildCount(), 6);
    // The cast is valid for children 0 to 4 only; child 5 is a TSimpleOption, which is neither a
    // section nor a TOption.
    auto Value = [&](int I) { return static_cast<TOption*>(Root.Child(I))->Value(); };
    EXPECT_EQ(Root.Child(0)->Caption(), "It's");
    EXPECT_EQ(Value(0), QVariant(31));
    EXPECT_FALSE(Value(1).isValid());
    EXPECT_EQ(Value(2), QVariant(false));
    EXPECT_EQ(Value(3), QVariant(150.0));
    EXPECT_EQ(Value(4), QVariant(qint64(9999999999)));
    EXPECT_FALSE(Root.Child(5)->IsSection());
    EXPECT_EQ(dynamic_cast<TOption*>(Root.Child(5)), nullptr);
}

// The texts break these rules in turn: an unclosed string, an unknown class, an unknown property,
// a bare word and a list as values, a Caption that is not a string, a Value on a section, two
// sibling names that differ only in case, a character code above 65535, an integer beyond 64 bits,
// an extra end, missing ends, and no text at all.
TEST(OptionsText, MalformedTextsAreRefused) {
    const char* const Bad[] = {
        "object R: TOptionsSection\r\n  object A: TOption\r\n    Value = 'open\r\n  end\r\nend\r\n",
        "object R: TOptionsSection\r\n  object A: TButton\r\n  end\r\nend\r\n",
        "object R: TOptionsSection\r\n  object A: TOption\r\n    Color = 1\r\n  end\r\nend\r\n",
        "object R: TOptionsSection\r\n  object A: TOption\r\n    Value = clRed\r\n  end\r\nend\r\n",
        "object R: TOptionsSection\r\n  object A: TOption\r\n    Value = (1 2)\r\n  end\r\nend\r\n",
        "object R: TOptionsSection\r\n  object A: TOption\r\n    Caption = 5\r\n  end\r\nend\r\n",
        "object R: TOptionsSection\r\n  Value = 5\r\nend\r\n",
        "object R: TOptionsSection\r\n  object A: TOption\r\n  end\r\n  object a: TOption\r\n  "
        "end\r\nend\r\n",
        "object R: TOptionsSection\r\n  object A: TOption\r\n    Value = #70000\r\n  end\r\nend\r\n",
        "object R: TOptionsSection\r\n  object A: TOption\r\n    Value = 99999999999999999999\r\n  "
        "end\r\nend\r\n",
        "object R: TOptionsSection\r\nend\r\nend\r\n",
        "object R: TOptionsSection\r\n  object A: TOption\r\n",
        "",
    };
    for (const char* B : Bad) {
        TOptionsSection Root;
        QString Error;
        EXPECT_FALSE(OptionsFromText(QByteArray(B), Root, &Error)) << B;
        EXPECT_FALSE(Error.isEmpty()) << B;
    }
}

// A reader that calls itself for each level without a limit would run out of stack on 100000 open
// sections. The refusal has to come as a plain false.
TEST(OptionsText, DeepNestingIsRefusedNotCrashed) {
    QByteArray Text = "object R: TOptionsSection\n";
    for (int I = 0; I < 100000; ++I)
        Text += "object TOptionsSection\n";
    TOptionsSection Root;
    EXPECT_FALSE(OptionsFromText(Text, Root));
}

// The tree as one line: sections as Caption[children], options as Caption=value.
QString Shape(const TSimpleOption& Node) {
    QStringList Parts;
    for (int I = 0; I < Node.ChildCount(); ++I) {
        const TSimpleOption* C = Node.Child(I);
        if (C->IsSection())
            Parts << C->Caption() + QLatin1Char('[') + Shape(*C) + QLatin1Char(']');
        else if (auto* O = dynamic_cast<const TOption*>(C))
            Parts << C->Caption() + QLatin1Char('=') + O->Value().toString();
    }
    return Parts.join(QLatin1Char(' '));
}

// Two sections of two options each, in the writer's form; line by line so a case can spoil one.
QByteArrayList SmallProfileLines() {
    auto Root = std::make_unique<TOptionsSection>();
    for (const char* S : {"A", "B"}) {
        TOptionsSection* Section = Root->AddOptionsSection(QString::fromLatin1(S));
        Section->AddOption(QString::fromLatin1(S) + QLatin1Char('1'), 1);
        Section->AddOption(QString::fromLatin1(S) + QLatin1Char('2'), 2);
    }
    // Splitting at LF keeps the CR at the end of each line, so joining the pieces with LF gives
    // back the exact text.
    return OptionsToText(*Root).split('\n');
}

// The kept trees show how the reader recovers. A damaged header or value costs that one option,
// while a damaged end or root header costs nothing. A section without its header takes its options
// with it; they must not end up in the root or in the section before. The result is false in each
// case, even where the tree is complete.
TEST(OptionsText, DamagedPartsAreSkippedAndTheRestIsKept) {
    // Lines of SmallProfileLines: 0 root header, 1 A header, 2 A caption, 3-6 A1, 7-10 A2, 11 A end,
    // 12 B header, 13 B caption, 14-17 B1, 18-21 B2, 22 B end, 23 root end.
    struct TCase {
        const char* What;
        QList<int> Lines; // spoiled lines
        const char* Kept;
    } const Cases[] = {
        {"root header", {0}, "A[A1=1 A2=2] B[B1=1 B2=2]"},
        {"an option's header", {3}, "A[A2=2] B[B1=1 B2=2]"},
        {"an option's value", {5}, "A[A2=2] B[B1=1 B2=2]"},
        {"an option's end", {6}, "A[A1=1 A2=2] B[B1=1 B2=2]"},
        {"a section's header: its options go with it", {1}, "B[B1=1 B2=2]"},
        {"a section's end", {11}, "A[A1=1 A2=2] B[B1=1 B2=2]"},
        {"a section's header and caption: its options go with it", {12, 13}, "A[A1=1 A2=2]"},
        {"the root's end", {23}, "A[A1=1 A2=2] B[B1=1 B2=2]"},
        {"one line in each section", {8, 16}, "A[A1=1] B[B2=2]"},
    };
    const QByteArrayList Lines = SmallProfileLines();
    ASSERT_EQ(Lines.size(), 25); // the last line end leaves an empty piece
    for (const TCase& C : Cases) {
        QByteArrayList Spoiled = Lines;
        for (int L : C.Lines)
            Spoiled[L] = QByteArray(Spoiled[L].size() / 2, ' ') + "\x01%'\x7f" + Spoiled[L].right(3);
        TOptionsSection Root;
        QString Error;
        EXPECT_FALSE(OptionsFromText(Spoiled.join('\n'), Root, &Error)) << C.What;
        EXPECT_FALSE(Error.isEmpty()) << C.What;
        EXPECT_EQ(Shape(Root).toStdString(), C.Kept) << C.What;
    }
}

// An option cut off before its value is not kept, even when its caption was read. The first "Value
// = 2" belongs to A2, so A keeps only A1. "Caption = " has 10 characters, so the third cut falls
// right before the caption line's text for B2. The last cut takes away the root's end line and the
// LF before it: nothing is lost, yet the result is still false.
TEST(OptionsText, ATruncatedTextKeepsWhatCameBeforeTheCut) {
    const QByteArray Text = SmallProfileLines().join('\n');
    const struct {
        qsizetype Cut;
        const char* Kept;
    } Cases[] = {
        {0, ""},
        {Text.indexOf("Value = 2"), "A[A1=1]"},
        {Text.indexOf("'B2'") - 10, "A[A1=1 A2=2] B[B1=1]"},
        {Text.size() - 6, "A[A1=1 A2=2] B[B1=1 B2=2]"},
    };
    for (const auto& C : Cases) {
        TOptionsSection Root;
        EXPECT_FALSE(OptionsFromText(Text.left(C.Cut), Root)) << C.Cut;
        EXPECT_EQ(Shape(Root).toStdString(), C.Kept) << C.Cut;
    }
}

// 64 random bytes anywhere near the start of a profile: every section whose lines they missed is
// read back whole, and what was read writes back as text that reads cleanly.
TEST(OptionsText, RandomDamageCostsOnlyTheSectionsItHits) {
    auto Source = std::make_unique<TOptionsSection>();
    for (int S = 0; S < 16; ++S) {
        TOptionsSection* Section = Source->AddOptionsSection(QStringLiteral("S%1").arg(S));
        for (int O = 0; O < 6; ++O)
            Section->AddOption(QStringLiteral("O%1").arg(O), QStringLiteral("value %1.%2").arg(S).arg(O));
    }
    const QByteArray Text = OptionsToText(*Source);
    // The fixed seed repeats the same choice of spots and bytes on each run. Spots stay below
    // 3000, and 16 sections of six options make a text much longer than the 3064 bytes that can be
    // touched, so the writes stay inside it.
    std::mt19937 Random(38);
    for (int Round = 0; Round < 150; ++Round) {
        QByteArray Damaged = Text;
        const qsizetype Spot = qsizetype(Random() % 3000);
        for (int I = 0; I < 64; ++I)
            Damaged[Spot + I] = char(Random() % 256);
        // The damaged lines, from the start of the first to the end of the last.
        qsizetype From = Spot, To = Spot + 64;
        // The range is widened to whole lines, measured on the undamaged text, because a bad byte
        // can spoil the entire line it stands in.
        while (From > 0 && Text[From - 1] != '\n')
            --From;
        while (To < Text.size() && Text[To] != '\n')
            ++To;

        TOptionsSection Read;
        OptionsFromText(Damaged, Read);
        for (int S = 0; S < Source->ChildCount(); ++S) {
            const QString Caption = Source->Child(S)->Caption();
            // From the section's header line to the end of its end line.
            const qsizetype At = Text.indexOf(QStringLiteral("Caption = '%1'\r").arg(Caption).toLatin1());
            // At lies in the caption line. The inner search finds the line feed before that line,
            // the outer one the line feed before the header, and + 1 gives the first byte of the
            // header. The closing quote in the caption pattern keeps S1 from matching S10. The
            // section's end line has two blanks where those of its options have four, and the 9
            // added to End is the length of that pattern.
            const qsizetype Begin = Text.lastIndexOf('\n', Text.lastIndexOf('\n', At) - 1) + 1;
            const qsizetype End = Text.indexOf("\r\n  end\r\n", At) + 9;
            if (End < From || Begin > To) {
                const TOptionsSection* Got = Read.FindOptionsSection(Caption);
                ASSERT_NE(Got, nullptr) << "round " << Round << ", " << Caption.toStdString();
                EXPECT_EQ(Shape(*Got).toStdString(), Shape(*Source->Child(S)).toStdString())
                    << "round " << Round;
            }
        }
        // Whatever was salvaged has to be written as clean text, so that a profile saved after a
        // damaged load reads without errors the next time.
        const QByteArray Again = OptionsToText(Read);
        TOptionsSection Back;
        QString Error;
        ASSERT_TRUE(OptionsFromText(Again, Back, &Error)) << "round " << Round << ": " << Error.toStdString();
        EXPECT_EQ(OptionsToText(Back), Again);
    }
}

// Each test gets a fresh temporary folder that is removed with the fixture, so files from one test
// cannot reach another.
class OptionsFile : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const char* Name) { return Dir.filePath(QString::fromLatin1(Name)); }
};

TEST_F(OptionsFile, MalformedProfileKeepsCompleteNodesAndIsBackedUpBeforeTheFirstSave) {
    const QByteArray Original = "object C1: TOptionsSection\r\n"
                                "  object C2: TOptionsSection\r\n"
                                "    Caption = 'SettingsLang'\r\n"
                                "    object C3: TOption\r\n"
                                "      Caption = 'CurrLang'\r\n"
                                "      Value = 'ru'\r\n"
                                "    end\r\n"
                                "  end\r\n"
                                "  object C4: TOptionsSection\r\n"
                                "    Caption = 'ServersSettings'\r\n"
                                "    object C5: TOption\r\n"
                                "      Caption = 'Server1'\r\n"
                                "      Value = 'demo.example:443\r\n" // broken here
                                "    end\r\n"
                                "  end\r\n"
                                "end\r\n";
    const QString File = Path("profile.ini");
    WriteAll(File, Original);

    TOptionsSection Root;
    // The unclosed string costs only C5. Its section stays, though empty, and the tree keeps the
    // error text for the caller.
    EXPECT_FALSE(Root.LoadFromFile(File));
    EXPECT_FALSE(Root.LastLoadError().isEmpty());
    ASSERT_EQ(Root.ChildCount(), 2); // both sections; the damaged option is left out
    EXPECT_EQ(Root.Child(0)->Caption(), "SettingsLang");
    EXPECT_EQ(Root.Child(0)->ChildCount(), 1);
    EXPECT_EQ(Root.Child(1)->Caption(), "ServersSettings");
    EXPECT_EQ(Root.Child(1)->ChildCount(), 0);

    // The tree no longer holds all that the file did, so this save first puts the damaged bytes
    // into .bak.
    Root.SaveToFile(File);
    EXPECT_EQ(ReadAll(File + QStringLiteral(".bak")), Original);
    EXPECT_EQ(ReadAll(File), OptionsToText(Root));

    // Later saves replace the file without piling up backups.
    Root.SaveToFile(File);
    EXPECT_FALSE(QFile::exists(File + QStringLiteral(".1.bak")));
    EXPECT_EQ(ReadAll(File + QStringLiteral(".bak")), Original);
}

// With .bak already taken, the damaged file goes to .1.bak, so neither the older copy nor the
// current bytes are lost.
TEST_F(OptionsFile, AnExistingBackupIsNotOverwritten) {
    const QString File = Path("profile.ini");
    WriteAll(File, "object C1: TOptionsSection\r\n  object");
    WriteAll(File + QStringLiteral(".bak"), "older backup");
    TOptionsSection Root;
    EXPECT_FALSE(Root.LoadFromFile(File));
    Root.SaveToFile(File);
    EXPECT_EQ(ReadAll(File + QStringLiteral(".bak")), "older backup");
    EXPECT_EQ(ReadAll(File + QStringLiteral(".1.bak")), "object C1: TOptionsSection\r\n  object");
}

// A missing file counts as a successful load: the result is true, the tree stays as it is, and the
// handler gets the text to show together with a hide delay.
TEST_F(OptionsFile, MissingFileShowsTheNoticeAndChangesNothing) {
    QString Shown;
    int Delay = 0;
    SetOptionsNoticeHandler([&](const QString& Text, int HideDelay) {
        Shown = Text;
        Delay = HideDelay;
    });
    TOptionsSection Root;
    Root.AddOption(QStringLiteral("Kept"), 1);
    EXPECT_TRUE(Root.LoadFromFile(Path("none.ini")));
    // The handler refers to local variables, so it is removed before they go out of scope.
    SetOptionsNoticeHandler(nullptr);
    EXPECT_EQ(Shown, cSMSNoExistsFile);
    EXPECT_EQ(Delay, 2000);
    EXPECT_EQ(Root.ChildCount(), 1);
}

TEST_F(OptionsFile, SavingAndLoadingKeepToOneSizeLimit) {
    const QString File = Path("profile.ini");
    GoldenTree()->SaveToFile(File);
    const QByteArray Before = ReadAll(File);

    // Every character written as a five-byte code: 13.5 million make a text above the limit.
    TOptionsSection Big;
    Big.AddOption(QStringLiteral("Huge"), QString(13'500'000, QChar(0x0416)));
    EXPECT_THROW(Big.SaveToFile(File), EFCreateError);
    EXPECT_EQ(ReadAll(File), Before);
    // The listing also shows that the refused save left no temporary file or backup behind.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"profile.ini"});

    // A file above the limit is not read.
    const QString Large = Path("large.ini");
    WriteAll(Large, Before);
    // Growing the file leaves a valid profile at its start, so the empty tree shows that the size
    // alone is enough to refuse it.
    ASSERT_TRUE(QFile::resize(Large, MaxOptionsFileSize + 1));
    TOptionsSection Root;
    EXPECT_FALSE(Root.LoadFromFile(Large));
    EXPECT_EQ(Root.ChildCount(), 0);
}

TEST_F(OptionsFile, AStopBeforeTheRenameLeavesTheOldFileOrNone) {
    const QString File = Path("profile.ini");
    // The hook runs before the new content is renamed to the target, so throwing from it stands
    // for a stop at that point. At first there is no target and none may appear; in the second
    // half an old file exists and has to stay byte for byte.
    SetOptionsBeforeCommitHook([](const QString&) { throw std::runtime_error("stopped"); });
    EXPECT_THROW(GoldenTree()->SaveToFile(File), std::runtime_error);
    EXPECT_FALSE(QFile::exists(File));
    SetOptionsBeforeCommitHook(nullptr);

    GoldenTree()->SaveToFile(File);
    const QByteArray Before = ReadAll(File);
    SetOptionsBeforeCommitHook([](const QString&) { throw std::runtime_error("stopped"); });
    TOptionsSection Other;
    Other.AddOption(QStringLiteral("New"), 1);
    EXPECT_THROW(Other.SaveToFile(File), std::runtime_error);
    SetOptionsBeforeCommitHook(nullptr);
    EXPECT_EQ(ReadAll(File), Before);
}

// The save does not make missing folders; the caller learns of the failure through EFCreateError.
TEST_F(OptionsFile, SaveIntoAMissingFolderFailsWithoutWritingAnything) {
    TOptionsSection Root;
    EXPECT_THROW(Root.SaveToFile(Path("no/such/dir/profile.ini")), EFCreateError);
}

TEST_F(OptionsFile, LoadingIntoASectionWithChildrenAppendsAfterThem) {
    TOptionsSection Root;
    Root.AddOption(QStringLiteral("First"), 1);
    ASSERT_TRUE(Root.LoadFromFile(Golden()));
    ASSERT_EQ(Root.ChildCount(), 4);
    EXPECT_EQ(Root.Child(0)->Caption(), "First");
    EXPECT_EQ(Root.Child(1)->Caption(), "SettingsLang");
}

// DecryptSaveToFile writes the enciphered form and DecryptLoadFromFile reads it. The cipher keeps
// the length, so the buffer for decoding can be sized from the stored file, and decoding gives
// exactly the text of the golden profile.
TEST_F(OptionsFile, EncipheredSaveAndLoad) {
    const TFourDigitKey Key{52845, 22719, 0x5A3C, 31};
    const QString File = Path("profile.dat");
    GoldenTree()->DecryptSaveToFile(File, Key);
    const QByteArray Stored = ReadAll(File);
    const QByteArray Plain = ReadAll(Golden());
    ASSERT_EQ(Stored.size(), Plain.size());
    EXPECT_NE(Stored, Plain);
    QByteArray Deciphered(Stored.size(), '\0');
    ASSERT_TRUE(SettingsCipherDecodeBuffer(Stored.constData(), Stored.size(), Deciphered.data(),
                                           Deciphered.size(), Key));
    EXPECT_EQ(Deciphered, Plain);

    TOptionsSection Root;
    ASSERT_TRUE(Root.DecryptLoadFromFile(File, Key)) << Root.LastLoadError().toStdString();
    EXPECT_EQ(OptionsToText(Root), Plain);

    // A wrong key gives text that does not parse: the tree stays as it was.
    TOptionsSection Other;
    Other.AddOption(QStringLiteral("Kept"), 1);
    TFourDigitKey Wrong = Key;
    ++Wrong.RunningKey;
    EXPECT_FALSE(Other.DecryptLoadFromFile(File, Wrong));
    EXPECT_EQ(Other.ChildCount(), 1);

    int Notices = 0;
    SetOptionsNoticeHandler([&](const QString&, int) { ++Notices; });
    EXPECT_TRUE(Other.DecryptLoadFromFile(Path("none.dat"), Key));
    SetOptionsNoticeHandler(nullptr);
    EXPECT_EQ(Notices, 1);
    EXPECT_EQ(Other.ChildCount(), 1);
}

TEST(OptionsTree, CaptionLookupsAndDuplicates) {
    TOptionsSection Root;
    // Options and sections share one set of captions inside a parent, so "Proxy" cannot be used
    // twice in either role, and a refused add leaves no extra child behind. Lookups need the exact
    // case and the right kind of node.
    Root.AddOptionsSection(QStringLiteral("Proxy"));
    EXPECT_THROW(Root.AddOption(QStringLiteral("Proxy"), 1), EEnvirenmentSettingsException);
    EXPECT_THROW(Root.AddOptionsSection(QStringLiteral("Proxy")), EEnvirenmentSettingsException);
    EXPECT_EQ(Root.ChildCount(), 1);
    EXPECT_EQ(Root.FindOption(QStringLiteral("Proxy")), nullptr);
    EXPECT_NE(Root.FindOptionsSection(QStringLiteral("Proxy")), nullptr);
    EXPECT_EQ(Root.FindOptionsSection(QStringLiteral("proxy")), nullptr);

    QVariant V = 7;
    // A miss does not leave V alone: the 7 is overwritten with -1.
    EXPECT_FALSE(Root.TryToGetOption(QStringLiteral("Missing"), V));
    EXPECT_EQ(V, QVariant(-1));
    Root.AddOption(QStringLiteral("Port"), 1080);
    EXPECT_TRUE(Root.TryToGetOption(QStringLiteral("Port"), V));
    EXPECT_EQ(V, QVariant(1080));

    TOption* A = Root.AddOption(QStringLiteral("A"), QStringLiteral("same"));
    TOption* B = Root.AddOption(QStringLiteral("B"), QStringLiteral("same"));
    EXPECT_EQ(Root.FindOptionByValue(QStringLiteral("same")), B);
    EXPECT_EQ(A->GetNextSiblingOption(), B);
    // The walk keeps to one type of node: the first TOption is Port although the section Proxy
    // stands before it, and Proxy has no next sibling although options follow it.
    EXPECT_EQ(Root.GetFirstChildOption<TOption>()->Caption(), "Port");
    EXPECT_EQ(Root.GetFirstChildOption<TOptionsSection>()->GetNextSiblingOption(), nullptr);

    delete A; // a freed node leaves its owner
    EXPECT_EQ(Root.FindOption(QStringLiteral("A")), nullptr);
    EXPECT_EQ(Root.ChildCount(), 3);
}

TEST(OptionsTree, CloneCopiesCaptionsAndValuesUnderNewNames) {
    auto Source = GoldenTree();
    // The caller owns the copy. Its nodes get new names, while captions, values and the order of
    // children are taken over.
    std::unique_ptr<TOptionsSection> Copy(Source->Clone());
    ASSERT_EQ(Copy->ChildCount(), Source->ChildCount());
    EXPECT_NE(Copy->Name(), Source->Name());
    const TOptionsSection* From = Source->FindOptionsSection(QStringLiteral("CommonSettings"));
    const TOptionsSection* To = Copy->FindOptionsSection(QStringLiteral("CommonSettings"));
    ASSERT_NE(To, nullptr);
    ASSERT_EQ(To->ChildCount(), From->ChildCount());
    for (int I = 0; I < From->ChildCount(); ++I) {
        EXPECT_EQ(To->Child(I)->Caption(), From->Child(I)->Caption());
        EXPECT_NE(To->Child(I)->Name(), From->Child(I)->Name());
        EXPECT_EQ(static_cast<TOption*>(To->Child(I))->Value(),
                  static_cast<TOption*>(From->Child(I))->Value());
    }
}

TEST(OptionsTree, AddMovesNodesAndRefusesCyclesAndUnnamedNodes) {
    TOptionsSection Root;
    TOptionsSection* A = Root.AddOptionsSection(QStringLiteral("A"));
    TOptionsSection* B = Root.AddOptionsSection(QStringLiteral("B"));
    TOption* O = A->AddOption(QStringLiteral("X"), 1);
    // Add takes the node out of its old owner before it joins the new one, so it has one owner at
    // a time.
    EXPECT_EQ(B->Add(O), O);
    EXPECT_EQ(A->ChildCount(), 0);
    EXPECT_EQ(O->Owner(), B);
    EXPECT_EQ(B->Add(nullptr), nullptr);
    EXPECT_EQ(Root.Add(A), A); // a node added again goes to the end
    ASSERT_EQ(Root.ChildCount(), 2);
    EXPECT_EQ(Root.Child(0), B);
    EXPECT_EQ(Root.Child(1), A);
    // A is a child of Root, so putting Root under A, or A under itself, would close a ring that
    // has no top.
    EXPECT_THROW(A->Add(&Root), EEnvirenmentSettingsException);
    EXPECT_THROW(A->Add(A), EEnvirenmentSettingsException);
    auto* Unnamed = new TOption();
    Unnamed->SetName(QString());
    EXPECT_THROW(A->Add(Unnamed), EEnvirenmentSettingsException);
    // A refused node stays with the caller, who has to free it.
    delete Unnamed;
    // Generated names have the same form that Hex builds: C and 32 upper-case hex digits.
    EXPECT_TRUE(
        TSimpleOption::GenerateName().contains(QRegularExpression(QStringLiteral("^C[0-9A-F]{32}$"))));
}

} // namespace
