/*
 * Checks the caption table that Captions.def feeds: its size, the uniqueness of its keys, a
 * variable shared by two keys, and a few start texts. The entries are counted at compile time by
 * including the .def with counting macros, then compared with what CaptionKeyCount gives at run
 * time.
 */
#include "ClientLayer/Captions.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Each table entry expands to "0,", so three entries give {0, 0, 0,} and the result 3.
constexpr int Count(std::initializer_list<int> L) {
    return static_cast<int>(L.size());
}

// Counted straight from the table, independent of the code that uses it.
constexpr int CaptionVariables = Count({
#define KELM_CAPTION(Name, Text) 0,
#define KELM_OPTION_CAPTION(Name, Text)
#include "ClientLayer/Captions.def"
});
constexpr int AliasKeys = Count({
#define KELM_CAPTION_ALIAS(Key, Name) 0,
#include "ClientLayer/Captions.def"
});
constexpr int OptionCaptions = Count({
#define KELM_OPTION_CAPTION(Name, Text) 0,
#include "ClientLayer/Captions.def"
});
constexpr int FixedTexts = Count({
#define KELM_FIXED_TEXT(Name, Text) 0,
#include "ClientLayer/Captions.def"
});

// Two aliases bring 1227 variables to 1229 keys, and six option captions bring them to 1235. An
// entry added to the table changes these numbers too.
TEST(Captions, TableIsComplete) {
    EXPECT_EQ(CaptionVariables, 1227);
    EXPECT_EQ(CaptionVariables + AliasKeys, 1229);
    EXPECT_EQ(FixedTexts, 37);
    EXPECT_EQ(OptionCaptions, 6);
    EXPECT_EQ(CaptionKeyCount(), std::size_t(1229 + 6));
}

TEST(Captions, KeysAreUniqueWhateverTheCaseAndEveryDefaultIsSet) {
    QSet<QString> Seen;
    for (std::size_t I = 0; I < CaptionKeyCount(); ++I) {
        const TCaptionKey& K = CaptionKeys()[I];
        const QString Lower = QString::fromLatin1(K.Key).toLower();
        EXPECT_FALSE(Seen.contains(Lower)) << K.Key;
        Seen.insert(Lower);
        EXPECT_FALSE(K.EnglishDefault->trimmed().isEmpty()) << K.Key;
    }
}

TEST(Captions, SharedVariablesAreNamedByTheLaterKey) {
    const TCaptionKey* Keys = CaptionKeys();
    int Early = -1, Late = -1;
    for (std::size_t I = 0; I < CaptionKeyCount(); ++I) {
        if (qstrcmp(Keys[I].Key, "cWCTTradePositionsFormComission") == 0)
            Early = int(I);
        if (qstrcmp(Keys[I].Key, "cWCTTradePositionsFormCommission") == 0)
            Late = int(I);
    }
    // Both positions start at -1, so these two checks also prove that both keys were found before
    // they are used as indexes.
    ASSERT_GE(Early, 0);
    ASSERT_GT(Late, Early);
    EXPECT_EQ(Keys[Early].Variable, &cWCTTradePositionsFormCommission);
    EXPECT_EQ(Keys[Late].Variable, &cWCTTradePositionsFormCommission);
}

TEST(Captions, StartWithTheirEnglishTexts) {
    EXPECT_EQ(cMOFNoConnectionServer, "Connection to the server is missing");
    EXPECT_EQ(cCPFPassMust, "The password must be at least 8 characters long and ");
    // The first letter is the Cyrillic one, hence fromUtf8; a Latin T would not compare equal.
    EXPECT_EQ(cWCTOperationDepositInputMoneyBonuses, QString::fromUtf8("Тotal deposit / funds / bonuses"));
    EXPECT_EQ(cFixTS, "TS: ");
    EXPECT_EQ(OptionDirectionCaptions[1], "Low");
    EXPECT_TRUE(CurrLang.isEmpty());
}

} // namespace
