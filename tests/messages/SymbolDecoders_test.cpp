/*
 * Checks the decoders that fill the symbol list, symbol groups, holidays, hedge tools, data feeds,
 * address ranges and coverage positions. Symbols live in two places, the shared list behind
 * nlSymbolsList and the model list in the form's data, and many tests compare both after a
 * message. Most messages go through the decoder table by code, so the table entries are tested
 * along with the decoders. Later messages build on earlier ones: symbols must be loaded before
 * positions can link to them, and holidays before groups can refer to them. Repeated, damaged and
 * shortened messages show what is replaced and what has to stay.
 */
#include "messages/Messages_fixture.h"
#include "messages/Symbols_fixture.h"

#include "ClientLayer/Captions.h"
#include "model/nlHolidaysList.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <gtest/gtest.h>

namespace {

using Structure::TSymbol;

class SymbolDecodersTest : public ::testing::Test, public TDecoderFixture {
protected:
    // The symbol groups are held outside the fixture, so they would outlive this test and be seen
    // by the next one.
    void TearDown() override { nlSymbolGroups::SetSymbolGroups(nullptr); }

    // The decoder the message table names for the code.
    void Decode(int Code, const QVariantList& Values) {
        // Looks the decoder up by code and calls it through the member pointer in the table entry.
        // The assertion leaves only this helper: with an unknown code the test is marked as failed
        // but goes on with its next line.
        auto Mess = MakeMessage(Code, Values);
        const TMessageDecoderEntry* Entry = FindMessageDecoder(Code);
        ASSERT_NE(Entry, nullptr);
        (Messages.*(Entry->Decoder))(*Mess);
    }
    // Calls the list decoder directly and not through the table. WithPrototypeServer picks the
    // longer of the two record layouts.
    void DecodeList(const QStringList& Names, bool WithPrototypeServer = true) {
        auto Mess = SymbolListMessage(Names, WithPrototypeServer);
        Messages.MessSymbolsList(*Mess);
    }
    // Keeps the order of the model list, so a comparison checks the sorting as well as the names.
    QStringList ModelNames() {
        QStringList Names;
        for (int I = 0; I < Data().Symbols()->Count(); ++I) {
            Names << Data().Symbols()->At(I)->SymbolName();
        }
        return Names;
    }
    QStringList ServerNames() {
        // The list is fetched once, so the null check and the reading concern the same one. The
        // placeholder keeps a missing list apart from a list that is there but empty.
        const auto List = nlSymbolsList::SymbolsList();
        return List ? List->GetSymbolsNamesList() : QStringList{QStringLiteral("<none>")};
    }
};

// --- The symbol list ---

struct TLayoutCase {
    const char* Name;
    QStringList Symbols;
    // True for records of 28 values, which end up with a prototype server ID, and false for those
    // of 27, which have none.
    bool WithPrototypeServer;
};

class SymbolListLayoutTest : public SymbolDecodersTest, public ::testing::WithParamInterface<TLayoutCase> {};

// The same names are expected in two orders. The shared list keeps the order of the message, while
// the model list is sorted: GBPUSD, EURUSD, XAUUSD becomes EURUSD, GBPUSD, XAUUSD.
TEST_P(SymbolListLayoutTest, EveryRecordIsReadInItsLayout) {
    const TLayoutCase& Case = GetParam();
    DecodeList(Case.Symbols, Case.WithPrototypeServer);
    EXPECT_EQ(ServerNames(), Case.Symbols);
    QStringList Sorted = Case.Symbols;
    Sorted.sort();
    EXPECT_EQ(ModelNames(), Sorted);
    for (const QString& Name : Case.Symbols) {
        const nlSymbolsList::TSymbol* S = nlSymbolsList::SymbolsList()->GetFI(Name);
        ASSERT_NE(S, nullptr) << Name.toStdString();
        EXPECT_EQ(S->Digits, 5);
        EXPECT_EQ(S->MinimumLot, ps0_01);
        // A record without the extra value must give 0 and must not take a value from the record
        // behind it.
        EXPECT_EQ(S->PrototypeServerID, Case.WithPrototypeServer ? 42 : 0);
        const TSymbol* M = Data().Symbols()->GetSymbolByName(Name);
        ASSERT_NE(M, nullptr);
        EXPECT_EQ(M->Description, Name + " description");
        EXPECT_EQ(M->ContractSize(), 100000);
        EXPECT_EQ(M->PrototypeServerID, Case.WithPrototypeServer ? 42 : 0);
        EXPECT_TRUE(M->Use);
    }
    EXPECT_EQ(Main.CallsOf("RefreshOrAddQueueGrid"),
              (QStringList{"RefreshOrAddQueueGrid sAdminSymbols", "RefreshOrAddQueueGrid sHedgeSymbols",
                           "RefreshOrAddQueueGrid sSymbols"}));
}

// One and three symbols are tried in both layouts, because a wrong record length shows only from
// the second record on. The Empty case expects a list without names, not the placeholder for a
// missing list.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SymbolListLayoutTest,
    ::testing::Values(TLayoutCase{"OneSymbolOf27", {"EURUSD"}, false},
                      TLayoutCase{"OneSymbolOf28", {"EURUSD"}, true},
                      TLayoutCase{"ThreeSymbolsOf27", {"GBPUSD", "EURUSD", "XAUUSD"}, false},
                      TLayoutCase{"ThreeSymbolsOf28", {"GBPUSD", "EURUSD", "XAUUSD"}, true},
                      TLayoutCase{"Empty", {}, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SymbolDecodersTest, SameNamesKeepTheModelSymbolsAndOneNewNameRebuildsThem) {
    DecodeList({"EURUSD", "USDJPY"});
    TSymbol* Euro = Data().Symbols()->GetSymbolByName("EURUSD");
    // A bid set by hand marks the object: it survives as long as the model symbol is kept and is
    // back at 0 once the symbol has been made anew.
    Euro->SetBid(1.1);
    DecodeList({"EURUSD", "USDJPY"});
    // The same address and the same bid together show that an unchanged set of names leaves the
    // model objects alone.
    EXPECT_EQ(Data().Symbols()->GetSymbolByName("EURUSD"), Euro);
    EXPECT_DOUBLE_EQ(Euro->Bid(), 1.1);

    DecodeList({"EURUSD", "USDJPY", "GBPUSD"});
    EXPECT_EQ(ModelNames(), (QStringList{"EURUSD", "GBPUSD", "USDJPY"}));
    // Looked up by name again, since Euro points to an object that the rebuild has released.
    EXPECT_DOUBLE_EQ(Data().Symbols()->GetSymbolByName("EURUSD")->Bid(), 0);
}

// Positions, pending orders, groups and deals each hold a link to a model symbol. One of each is
// set up here, because a kind left out of the relinking would keep pointing to a freed symbol
// after the next rebuild.
TEST_F(SymbolDecodersTest, RebuiltSymbolsAreRelinkedEverywhere) {
    DecodeList({"EURUSD", "USDJPY"});
    Structure::TTrader* Trader = Data().MainFilter()->AddTrader(7);
    auto* Position = new Structure::TPosition(70);
    Position->Symbol = Data().Symbols()->GetSymbolByName("EURUSD");
    ASSERT_TRUE(Trader->Positions->IsPositionAdded(Position));
    auto* Order = new Structure::TPendingOrder(71);
    Order->Symbol = Data().Symbols()->GetSymbolByName("USDJPY");
    ASSERT_TRUE(Trader->EditPendingOrders().IsPendingOrderAdded(Order));
    auto* Group = Data().Groups()->Add(new Structure::TGroup(3));
    Group->DepositSymbol = Data().Symbols()->GetSymbolByName("USDJPY");
    auto* Deal = Data().Deals()->Add(new Structure::TDeal(72));
    Deal->Symbol = Data().Symbols()->GetSymbolByName("EURUSD");

    // A new name: every model symbol is freed and made anew.
    DecodeList({"EURUSD", "USDJPY", "GBPUSD"});
    // Fetched after the rebuild, as the addresses from before it are no longer valid.
    TSymbol* Euro = Data().Symbols()->GetSymbolByName("EURUSD");
    TSymbol* Yen = Data().Symbols()->GetSymbolByName("USDJPY");
    ASSERT_EQ(Position->Symbol.get(), Euro);
    ASSERT_EQ(Order->Symbol.get(), Yen);
    ASSERT_EQ(Group->DepositSymbol.get(), Yen);
    ASSERT_EQ(Deal->Symbol.get(), Euro);
    // Read through the links: a freed symbol here is what AddressSanitizer would report.
    EXPECT_EQ(Position->Symbol->Digits(), 5);
    EXPECT_EQ(Deal->Symbol->SymbolName(), "EURUSD");

    // A symbol the server dropped leaves no link to a freed object.
    DecodeList({"EURUSD", "GBPUSD"});
    // USDJPY is not in the new list, so its links become null. Code that reads these links has to
    // expect that.
    EXPECT_EQ(Order->Symbol.get(), nullptr);
    EXPECT_EQ(Group->DepositSymbol.get(), nullptr);
    // The set of names changed again, so EURUSD was rebuilt a second time and the position has to
    // follow it once more.
    EXPECT_EQ(Position->Symbol.get(), Data().Symbols()->GetSymbolByName("EURUSD"));
}

TEST_F(SymbolDecodersTest, ConversionSymbolsAreLinkedAndUsdUsdIsOne) {
    // The leading value is 3 although four records follow, and all four are expected to arrive.
    QVariantList Values{qint32(3)};
    Values << SymbolListRecord("USDUSD", true) << SymbolListRecord("EURUSD", true)
           << SymbolListRecord("EURJPY", true, 3, "USDJPY");
    // USDJPY comes after EURJPY, which names it for conversion. The link can be found only once
    // all records have been read, so linking during the reading would leave it null.
    Values << SymbolListRecord("USDJPY", true, 3);
    Decode(17, Values);
    const TSymbol* Cross = Data().Symbols()->GetSymbolByName("EURJPY");
    EXPECT_EQ(Cross->QuoteSymbol.get(), Data().Symbols()->GetSymbolByName("USDJPY"));
    EXPECT_EQ(Cross->MarginSymbol.get(), Data().Symbols()->GetSymbolByName("EURUSD"));
    const TSymbol* One = Data().Symbols()->GetSymbolByName("USDUSD");
    // A currency against itself is worth exactly 1, so both prices are set without waiting for a
    // quote.
    EXPECT_DOUBLE_EQ(One->Bid(), 1);
    EXPECT_DOUBLE_EQ(One->Ask(), 1);
    // Every symbol reached the quote refresh.
    EXPECT_EQ(Main.QuoteThread->Quotes().size(), 4u);
}

TEST_F(SymbolDecodersTest, AListThatCannotBeReadChangesNothing) {
    DecodeList({"EURUSD"});
    // Kept for comparison: the check is for the very same list and not just for equal names.
    const auto Before = nlSymbolsList::SymbolsList();
    // Three values after the header are far too few for a record in either layout.
    Decode(17, {qint32(1), QStringLiteral("XAUUSD"), 1.5, QStringLiteral("x")});
    EXPECT_EQ(nlSymbolsList::SymbolsList(), Before);
    EXPECT_EQ(ModelNames(), QStringList{"EURUSD"});

    // One bad record among good ones is skipped alone.
    QVariantList Values{qint32(2)};
    QVariantList Bad = SymbolListRecord("BAD", true);
    // A text in a number field spoils this record only. It stands between two good ones, so GBPUSD
    // is found only if reading goes on at the right place after it.
    Bad[12] = QStringLiteral("five");
    Values << SymbolListRecord("EURUSD", true) << Bad << SymbolListRecord("GBPUSD", true);
    Decode(17, Values);
    EXPECT_EQ(ServerNames(), (QStringList{"EURUSD", "GBPUSD"}));
}

// --- One symbol added, changed or deleted ---

QVariantList AddedSymbol(const QString& Name, int Digits) {
    // A complete record for one symbol has 28 values. The test relies on the 4 as the group ID,
    // the 9 as the prototype server ID and EUR as the margin currency.
    return {Name,
            QStringLiteral("USD"),
            QStringLiteral("desc"),
            qint32(1),
            qint32(2),
            qint32(0),
            -1.0,
            0.5,
            qint32(100),
            qint32(5),
            qint32(Digits),
            qint32(0),
            qint32(1),
            QStringLiteral("EUR"),
            qint32(1000),
            50.0,
            qint32(2),
            qint32(4),
            3.0,
            true,
            QStringLiteral("q"),
            qint32(1),
            qint32(0),
            QStringLiteral("m"),
            QStringLiteral("feed"),
            QStringLiteral("asset"),
            qint32(9),
            qint32(3)};
}

TEST_F(SymbolDecodersTest, AddedSymbolJoinsBothListsOnceAndChangesInPlace) {
    DecodeList({"EURUSD"});
    Decode(76, AddedSymbol("GBPUSD", 4));
    ASSERT_EQ(Data().Symbols()->Count(), 2);
    // One hedge tool for two symbols: the list message added none for EURUSD, while the message
    // for a single symbol does add one.
    ASSERT_EQ(Data().HedgeTools()->Count(), 1);
    TSymbol* Pound = Data().Symbols()->GetSymbolByName("GBPUSD");
    EXPECT_EQ(Pound->Digits(), 4);
    EXPECT_EQ(Pound->SymbolGroupID, 4);
    EXPECT_EQ(Pound->MinimumLot, ps1);
    EXPECT_EQ(Pound->PrototypeServerID, 9);
    // The record holds only EUR. The margin symbol's name is made from it and then linked to the
    // EURUSD already in the list.
    EXPECT_EQ(Pound->MarginSymbolName, "EURUSD");
    EXPECT_EQ(Pound->MarginSymbol.get(), Data().Symbols()->GetSymbolByName("EURUSD"));
    EXPECT_DOUBLE_EQ(Pound->Bid(), 1);
    EXPECT_DOUBLE_EQ(Pound->Ask(), 1);
    EXPECT_EQ(nlSymbolsList::SymbolsList()->GetFI("GBPUSD")->MarginCurrency, "EUR");
    // The quote refresh gets bid, ask and time in their places.
    const auto Quotes = Main.QuoteThread->Quotes();
    // Calling back() on an empty container is undefined, so the test stops here if no quote was
    // recorded.
    ASSERT_FALSE(Quotes.empty());
    EXPECT_EQ(Quotes.back().SymbolName, "GBPUSD");
    EXPECT_DOUBLE_EQ(Quotes.back().Bid, 1);
    EXPECT_DOUBLE_EQ(Quotes.back().Ask, 1);

    // A bid that differs from the 1 the decoder sets, so that the second message can be seen to
    // write the price again.
    Pound->SetBid(1.25);
    Decode(76, AddedSymbol("GBPUSD", 5));
    EXPECT_EQ(Data().Symbols()->Count(), 2);
    EXPECT_EQ(Data().HedgeTools()->Count(), 1);
    // Unlike a new list, a message for a single symbol keeps the model object. Pound and links to
    // it stay valid, and the digits change from 4 to 5 in the same place.
    EXPECT_EQ(Data().Symbols()->GetSymbolByName("GBPUSD"), Pound);
    EXPECT_EQ(Pound->Digits(), 5);
    EXPECT_DOUBLE_EQ(Pound->Bid(), 1);
    EXPECT_EQ(nlSymbolsList::SymbolsList()->Count(), 2);
}

TEST_F(SymbolDecodersTest, AddedSymbolCutShortChangesNothing) {
    DecodeList({"EURUSD"});
    // The symbol exists and would change from 5 digits to 2. With the last of the 28 values
    // missing, neither list may take over any part of the record.
    QVariantList Values = AddedSymbol("EURUSD", 2);
    Values.removeLast();
    Decode(76, Values);
    EXPECT_EQ(nlSymbolsList::SymbolsList()->GetFI("EURUSD")->Digits, 5);
    EXPECT_EQ(Data().Symbols()->GetSymbolByName("EURUSD")->Digits(), 5);
}

TEST_F(SymbolDecodersTest, DeletedSymbolLeavesBothListsAndRefillsTheOpenWindows) {
    DecodeList({"EURUSD", "GBPUSD"});
    // Only windows that are open get their symbol lists refilled. The option window is not among
    // them, so its call must not appear.
    Main.OpenWindows = {WindowClass::TAddQuoteForm, WindowClass::TNewOrderForm};
    Main.SelectedSymbolName = "GBPUSD";
    Decode(77, {QStringLiteral("GBPUSD")});
    EXPECT_EQ(ServerNames(), QStringList{"EURUSD"});
    EXPECT_EQ(ModelNames(), QStringList{"EURUSD"});
    // The selected symbol is gone: the add-quote window falls back to its first item.
    EXPECT_TRUE(Main.Called("AddQuoteFillSymbols "));
    EXPECT_TRUE(Main.Called("NewOrderFillSymbolList"));
    EXPECT_FALSE(Main.Called("BuyOptionUpdateSymbolsCmb"));
    EXPECT_TRUE(Main.Called("Notice 1000: " + cSMSSuccess));

    Main.SelectedSymbolName = "EURUSD";
    // A name that is in neither list. The open window is still refilled, this time with its
    // selection kept because EURUSD exists.
    Decode(77, {QStringLiteral("XAUUSD")});
    EXPECT_TRUE(Main.Called("AddQuoteFillSymbols EURUSD"));
}

// --- Hedge parameters, groups, holidays ---

TEST_F(SymbolDecodersTest, HedgeParametersUpdateAKnownToolAndAddANewOneWhole) {
    // The known tool is put in by hand. Add() returns the pointer that is read again after
    // decoding, which shows that the tool was updated in place.
    auto* Tool = new Structure::THedgeTool;
    Tool->SymbolName = "EURUSD";
    Structure::THedgeTool* Known = Data().HedgeTools()->Add(Tool);
    // Six values describe one tool after the header. The first name is in lower case and must
    // still match EURUSD, or a third tool would appear. The last record has two of its six values.
    Decode(53, {qint32(0), QStringLiteral("eurusd"), QStringLiteral("EU"), qint32(3), 1.5, -2.5, true,
                QStringLiteral("GBPUSD"), QStringLiteral("GU"), qint32(4), 0.5, 0.25, false,
                QStringLiteral("XAUUSD"), QStringLiteral("XAU")});
    ASSERT_EQ(Data().HedgeTools()->Count(), 2);
    EXPECT_EQ(Known->HedgeName, "EU");
    EXPECT_EQ(Known->Points, 3);
    EXPECT_TRUE(Known->HedgeAllowed);
    const Structure::THedgeTool* Pound = Data().HedgeTools()->GetHedgeToolByName("GBPUSD");
    ASSERT_NE(Pound, nullptr);
    EXPECT_EQ(Pound->HedgeName, "GU");
    EXPECT_DOUBLE_EQ(double(Pound->SvopShort), 0.25);
    // The cut-short third record adds nothing.
    EXPECT_EQ(Data().HedgeTools()->GetHedgeToolByName("XAUUSD"), nullptr);
}

struct THolidayCase {
    const char* Name;
    // The first value of the message: how many of the values after it belong to holidays. It can
    // differ from the number really sent.
    int V;
    int Values; // after value 0
    QList<int> IDs;
};

class HolidaysTest : public SymbolDecodersTest, public ::testing::WithParamInterface<THolidayCase> {};

// A holiday takes four values, and only complete groups of four may become entries. The table is
// replaced even when no holiday is left, so it must exist in the None case too.
TEST_P(HolidaysTest, OnlyWholeHolidaysJoinTheTable) {
    const THolidayCase& Case = GetParam();
    QVariantList Values{qint32(Case.V)};
    // Builds the records from the running index: ID 10 + I / 4, a name and two dates. Index 4
    // starts the second holiday with ID 11, and stopping at 6 leaves it without dates.
    for (int I = 0; I < Case.Values; ++I) {
        switch (I % 4) {
        case 0:
            Values << qint32(10 + I / 4);
            break;
        case 1:
            Values << QStringLiteral("Holiday");
            break;
        default:
            Values << 45000.0 + I;
        }
    }
    Decode(74, Values);
    const auto Table = nlHolidaysList::HolidaysDictionary();
    ASSERT_TRUE(Table);
    QList<int> IDs;
    for (const auto& Holiday : Table->Values()) {
        IDs << Holiday->ID();
    }
    // The test does not depend on the order in which the table returns its values.
    std::sort(IDs.begin(), IDs.end());
    EXPECT_EQ(IDs, Case.IDs);
    if (!Case.IDs.isEmpty()) {
        // The end date is the fourth value of the first holiday, at index 3: 45000 + 3 = 45003.
        EXPECT_DOUBLE_EQ(Table->TryGetValue(10)->EndDate(), 45003.0);
    }
    EXPECT_TRUE(Main.Called("RefreshOrAddQueueGrid sHolidays"));
}

// Six values hold one holiday and two spare values. With a count of 4 and eight values sent, the
// count wins and the second holiday is not read, although it is complete.
INSTANTIATE_TEST_SUITE_P(Counts, HolidaysTest,
                         ::testing::Values(THolidayCase{"TwoHolidays", 8, 8, {10, 11}},
                                           THolidayCase{"OneAndAPart", 6, 6, {10}},
                                           THolidayCase{"CountBelowTheValues", 4, 8, {10}},
                                           THolidayCase{"None", 0, 0, {}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SymbolDecodersTest, HolidayCountPastTheEndKeepsTheOldTable) {
    Decode(74, {qint32(4), qint32(1), QStringLiteral("New year"), 1.0, 2.0});
    const auto Old = nlHolidaysList::HolidaysDictionary();
    // The count announces eight values and only four follow. The one holiday is complete but is
    // not taken, and the old table stays in use.
    Decode(74, {qint32(8), qint32(2), QStringLiteral("Cut"), 1.0, 2.0});
    EXPECT_EQ(nlHolidaysList::HolidaysDictionary(), Old);
    EXPECT_EQ(Old->Count(), 1);
}

TEST_F(SymbolDecodersTest, SymbolGroupsKeepOnlyKnownHolidays) {
    // The holidays must be loaded first, since groups refer to them by ID and the decoder looks
    // them up.
    Decode(74, {qint32(4), qint32(1), QStringLiteral("New year"), 1.0, 2.0});
    // A group is followed by its number of holidays and then their IDs. Holiday 99 is not in the
    // table, so of two IDs one remains, but both must be read past to reach the next group. Metals
    // has a count of 0 and no IDs.
    Decode(73, {qint32(5), QStringLiteral("Forex"), QStringLiteral("FX"), QStringLiteral("2;0;0;23;59;"),
                qint32(2), qint32(1), qint32(99), qint32(6), QStringLiteral("Metals"), QStringLiteral("M"),
                QStringLiteral(""), qint32(0)});
    const auto Groups = nlSymbolGroups::SymbolGroups();
    ASSERT_TRUE(Groups);
    ASSERT_EQ(Groups->Count(), 2);
    const auto Forex = Groups->GetSymbolGroup(5);
    ASSERT_EQ(Forex->Holidays.size(), 1);
    EXPECT_EQ(Forex->Holidays[0]->Name(), "New year");
    EXPECT_EQ(Forex->TradeMode[2].StartTime, 0);
    EXPECT_TRUE(Groups->GetSymbolGroup(6)->Holidays.isEmpty());
    EXPECT_TRUE(Main.Called("Enable NewHolidayAct"));
    EXPECT_TRUE(Main.Called("RefreshOrAddQueueGrid sSymbolGroups"));

    // A holiday count that runs past the end: the groups stay as they were.
    Decode(73,
           {qint32(7), QStringLiteral("Cut"), QStringLiteral(""), QStringLiteral(""), qint32(3), qint32(1)});
    // Three holidays are announced and one ID follows. The comparison is with the same list object
    // as before, so not even a partly read group may have replaced it.
    EXPECT_EQ(nlSymbolGroups::SymbolGroups(), Groups);
}

// --- Data feeds and address ranges ---

TEST_F(SymbolDecodersTest, DataFeedsAndAddressRangesReplaceTheirLists) {
    // Two old entries, so that the empty list afterwards must come from the message. A count of 0
    // is a valid answer that clears the list, unlike a count that does not fit the values.
    Data().DataFeeds.resize(2);
    Decode(59, {qint32(0)});
    EXPECT_TRUE(Data().DataFeeds.empty());
    EXPECT_EQ(Main.CallsOf("Enable"), QStringList{"Enable DataFeedsGrid"});

    Decode(59, {qint32(1), QStringLiteral("Block"), QStringLiteral("10.0.0.1"), qint32(443),
                QStringLiteral("d")});
    // The leading 1 counts the feeds, and each feed takes four values.
    ASSERT_EQ(Data().DataFeeds.size(), 1u);
    EXPECT_EQ(Data().DataFeeds[0].Port, 443);

    Decode(60, {qint32(2), QStringLiteral("1.1.1.1"), QStringLiteral("1.1.1.9"), qint32(17),
                QStringLiteral("2.2.2.1"), QStringLiteral("2.2.2.9"), qint32(18)});
    ASSERT_EQ(Data().IPDiapasons.size(), 2u);
    // Each range takes three values: first address, last address and ID. The second range is
    // checked because a wrong record length would show there.
    EXPECT_EQ(Data().IPDiapasons[1].ID, 18);
    EXPECT_EQ(Data().IPDiapasons[1].FirstIP, "2.2.2.1");
    EXPECT_EQ(Data().IPDiapasons[1].LastIP, "2.2.2.9");

    // A count the values do not hold: the list stays, the grid is usable again.
    Decode(60, {qint32(3), QStringLiteral("3.3.3.1"), QStringLiteral("3.3.3.9"), qint32(19)});
    EXPECT_EQ(Data().IPDiapasons.size(), 2u);
    // Two calls, one for the good message and one for the refused one. Without the second the grid
    // would stay disabled after an error.
    EXPECT_EQ(Main.CallsOf("Enable IPAccessGrid").size(), 2);
}

// --- Coverage positions ---

QVariantList Coverage(int ID, const QString& Side) {
    // One coverage position in eight values. The later ones are derived from the ID, so position
    // 11 can be recognised by 1011 and MT11. Messages that place the account behind the ID use
    // mid(1) to drop the first value and write the ID themselves.
    return {qint32(ID),
            QStringLiteral("EURUSD"),
            1.5,
            1.1,
            45000.5,
            Side,
            qint32(ID + 1000),
            QStringLiteral("MT") + QString::number(ID)};
}

TEST_F(SymbolDecodersTest, AllCoveragePositionsReplaceEveryAccountsOnes) {
    DecodeList({"EURUSD"});
    Structure::TTrader* Old = Data().MainFilter()->AddTrader(1);
    // An old position of account 1. It is not in the message and must disappear, although the
    // account itself gets a new one.
    Old->EditHedgePositions().IsCoveragePositionAdded(new Structure::TCoveragePosition(5));
    QVariantList Values{qint32(0)};
    // In this message each position has its ID, then its account, then the remaining seven values.
    Values << qint32(11) << qint32(2) << Coverage(11, "Buy").mid(1);
    Values << qint32(12) << qint32(2) << Coverage(12, "Sell").mid(1);
    Values << qint32(11) << qint32(2) << Coverage(11, "Buy").mid(1); // repeated: only it is dropped
    Values << qint32(13) << qint32(1) << Coverage(13, "Sell").mid(1);
    Decode(50, Values);
    // Only position 13 is left. The old position 5 would make it 2 if the new ones were added to
    // the old.
    EXPECT_EQ(Old->HedgePositions->Count(), 1);
    // Account 2 was not in the filter before, so the decoder has to create it to have a place for
    // its positions.
    Structure::TTrader* New = Data().MainFilter()->GetTraderByID(2);
    ASSERT_NE(New, nullptr);
    ASSERT_EQ(New->HedgePositions->Count(), 2);
    const Structure::TCoveragePosition* Buy = New->HedgePositions->ByID(11);
    // The side arrives as text and is stored as a number: 105 for Buy and 104 for Sell.
    EXPECT_EQ(Buy->PositionType, 105);
    EXPECT_EQ(New->HedgePositions->ByID(12)->PositionType, 104);
    EXPECT_EQ(Buy->Symbol.get(), Data().Symbols()->GetSymbolByName("EURUSD"));
    EXPECT_EQ(Buy->Client, New);
    EXPECT_EQ(Buy->IDInKELM, 1011);
    EXPECT_EQ(Buy->IDInMT, "MT11");
    EXPECT_EQ(Old->HedgePositions->ByID(13)->Client, Old);
}

TEST_F(SymbolDecodersTest, CoveragePositionsOfSomeAccountsReplaceTheirOwn) {
    Structure::TTrader* Trader = Data().MainFilter()->AddTrader(4);
    Trader->EditHedgePositions().IsCoveragePositionAdded(new Structure::TCoveragePosition(40));
    Trader->EditHedgePositions().IsCoveragePositionAdded(new Structure::TCoveragePosition(41));
    // No accounts in the message means no change, so both positions stay. This differs from an
    // account that is listed with no positions, which loses the ones it had.
    Decode(49, {qint32(0)});
    EXPECT_EQ(Trader->HedgePositions->Count(), 2);

    // The header gives the number of accounts. Each account then has its ID, its hedge history
    // sum, its number of positions and the positions themselves with all eight values.
    QVariantList Values{qint32(2), qint32(4), 12.5, qint32(1)};
    Values << Coverage(41, "Buy");
    Values << qint32(8) << 3.0 << qint32(1) << Coverage(80, "Sell");
    Decode(49, Values);
    EXPECT_DOUBLE_EQ(Trader->CurrentSums.SumHedgeHistory, 12.5);
    // Position 40 is missing from the account's new set and is dropped, while 41 is replaced by
    // the record sent.
    ASSERT_EQ(Trader->HedgePositions->Count(), 1);
    EXPECT_EQ(Trader->HedgePositions->ByID(41)->PositionType, 105);
    // An account that was not loaded is created from the message along with its position.
    ASSERT_NE(Data().MainFilter()->GetTraderByID(8), nullptr);
    EXPECT_EQ(Data().MainFilter()->GetTraderByID(8)->HedgePositions->Count(), 1);

    // An account whose positions run past the end: nothing changes.
    Decode(49, QVariantList{qint32(1), qint32(4), 1.0, qint32(2)} + Coverage(42, "Buy"));
    // Two positions were announced and one was sent. The sum stays at 12.5 and does not become
    // 1.0, so the whole message has to be checked before anything is stored.
    EXPECT_DOUBLE_EQ(Trader->CurrentSums.SumHedgeHistory, 12.5);
    EXPECT_NE(Trader->HedgePositions->ByID(41), nullptr);
}

// The page names its rows by account and position ID and not by address. A position can therefore
// be replaced by a new object while its row stays, and a row whose position is gone has to be
// removed.
TEST_F(SymbolDecodersTest, ServerPageOfCoveragePositionsNeverHoldsAFreedOne) {
    Main.LocalPagination = false;
    Main.PaginatorGrid = sCoverageHedgePositions;
    Structure::TTrader* Trader = Data().MainFilter()->AddTrader(4);
    auto* Kept = new Structure::TCoveragePosition(40);
    auto* Dropped = new Structure::TCoveragePosition(41);
    Trader->EditHedgePositions().IsCoveragePositionAdded(Kept);
    Trader->EditHedgePositions().IsCoveragePositionAdded(Dropped);
    // The positions were made by hand, so their link back to the account is set here as well.
    Kept->Client = Dropped->Client = Trader;
    // The position that will be dropped stands first, so the row that remains has to move up to
    // index 0.
    Main.PaginationHedgePositions = {{4, 41, TPageItem::pkCoveragePosition},
                                     {4, 40, TPageItem::pkCoveragePosition}};

    // 40 is listed again (a new object at its place on the page), 41 is gone.
    QVariantList Values{qint32(1), qint32(4), 0.0, qint32(1)};
    Values << Coverage(40, "Buy");
    Decode(49, Values);
    ASSERT_EQ(Main.PaginationHedgePositions.size(), 1u);
    // The cast fits because the entry was stored with the kind pkCoveragePosition. Resolving it
    // must give the account's present object for ID 40.
    auto* OnPage =
        static_cast<Structure::TCoveragePosition*>(ResolvePageItem(Data(), Main.PaginationHedgePositions[0]));
    ASSERT_NE(OnPage, nullptr);
    EXPECT_EQ(OnPage, Trader->HedgePositions->ByID(40));
    EXPECT_EQ(OnPage->IDInMT, "MT40");
    // One row is still left on the page, so there is no reason to ask the server for it again.
    EXPECT_TRUE(Main.CallsOf("BeginPage").isEmpty());

    // The last entry leaves the page: the page is asked for again.
    Decode(49, {qint32(1), qint32(4), 0.0, qint32(0)});
    // The account is listed with 0 positions, which removes 40 and with it the last row.
    EXPECT_TRUE(Main.PaginationHedgePositions.empty());
    EXPECT_EQ(Main.CallsOf("BeginPage"), QStringList{"BeginPage sCoverageHedgePositions"});

    // All positions anew: the page lets go of every freed one.
    Values = {qint32(1), qint32(4), 0.0, qint32(1)};
    Values << Coverage(40, "Buy");
    Decode(49, Values);
    // The earlier steps emptied the page, so the row for the newly loaded position 40 is put back
    // by hand.
    Main.PaginationHedgePositions = {{4, 40, TPageItem::pkCoveragePosition}};
    // The full list holds only position 43 for account 4. Position 40 is freed by it, and its row
    // must go at the same time.
    Decode(50, QVariantList{qint32(0), qint32(43), qint32(4)} + Coverage(43, "Buy").mid(1));
    EXPECT_TRUE(Main.PaginationHedgePositions.empty());
}

// The message is a single flag. The whole call list is compared, so storing the state may cause
// this one refresh and nothing else.
TEST_F(SymbolDecodersTest, CoverageStateIsStoredAndAnnounced) {
    Decode(138, {true});
    EXPECT_TRUE(Data().ServerMonitorInfo.CoverageState);
    EXPECT_EQ(Main.Calls, QStringList{"RefreshOnMessage 138"});
}

} // namespace
