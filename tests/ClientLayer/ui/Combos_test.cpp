/*
 * Checks the functions that fill the combo boxes of the client: which items they offer, in which
 * order, and which one is selected afterwards. Most tests fill a combo, change its selection or
 * the model, and fill it again, since a refill takes the former selection from the combo itself.
 * Some fillers restore it by index and others by text, and the expected values depend on that
 * difference. The group tests also turn the shown text back into a group name.
 */
#include "Combos_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "model/nlOptionSettingsList.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace Structure;

namespace {

QStringList Items(const QComboBox& Combo) {
    QStringList L;
    for (int I = 0; I < Combo.count(); ++I)
        L << Combo.itemText(I);
    return L;
}

// The group is used without a null check, so the ID has to be one that the model still has.
QString Desc(const TComboModel& M, int ID) {
    return M.Group(ID)->GetCharactersDescription();
}

// googletest builds a new fixture for each test, so groups removed or settings changed in one test
// do not reach the next. The application object, by contrast, is shared by them.
class Combos : public ::testing::Test, public TApplicationFirst {
protected:
    TComboModel M;
    QComboBox Combo;
};

TEST_F(Combos, GroupsComboListsGroupsByIDWithMoneyAndArchivedOnRequest) {
    // The groups were added as 7, 2, 5, 3, 9 and come out as 2, 3, 7, 9. Group 5 trades in money
    // and is left out while the fifth argument is false.
    FillGroupsCombo(&Combo, M.Data, true, QString(), false, nullptr);
    EXPECT_EQ(Items(Combo), (QStringList{cAllGroup, Desc(M, gLiveUSD), Desc(M, gLiveEUR), Desc(M, gDemoUSD),
                                         Desc(M, gDemoUsdLower)}));
    EXPECT_EQ(Combo.currentIndex(), 0);

    TGroups Archived;
    auto* Old = new TGroup(50);
    Old->Name = QStringLiteral("Old");
    Archived.Add(Old);
    // Without the "All" item and with money groups allowed, group 5 takes its place between 3 and
    // 7. The archived group follows the live ones.
    FillGroupsCombo(&Combo, M.Data, false, QString(), true, &Archived);
    EXPECT_EQ(Items(Combo),
              (QStringList{Desc(M, gLiveUSD), Desc(M, gLiveEUR), Desc(M, gLiveUSDMoney), Desc(M, gDemoUSD),
                           Desc(M, gDemoUsdLower), Old->GetCharactersDescription()}));
}

TEST_F(Combos, GroupsComboWithOneGroupHasNoAll) {
    M.KeepOnlyGroup(gLiveEUR);
    // "All" is asked for but left out, since with a single group it would offer the same choice
    // twice.
    FillGroupsCombo(&Combo, M.Data, true, QString(), true, nullptr);
    EXPECT_EQ(Items(Combo), QStringList{Desc(M, gLiveEUR)});
    SavePng(&Combo, QStringLiteral("groups-one-group"));
}

TEST_F(Combos, GroupsComboSelection) {
    TGroups Archived;
    // An archived group with the same description as a live one: the name selects the later item.
    auto* Twin = new TGroup(60);
    Twin->Name = QStringLiteral("LiveEUR");
    Twin->DepositCurrency = QStringLiteral("EUR");
    Archived.Add(Twin);
    // A group name, when given, takes precedence over the former text: with DemoUSD selected
    // before, the name LiveUSD moves the index from 3 to 1. An empty name leaves the choice to the
    // former text.
    struct Case {
        QString Former; // text selected before the refill
        QString GroupName;
        int Expected;
    };
    // Items: All, LiveUSD, LiveEUR, DemoUSD, DemoUsd2, LiveEUR (archived).
    const Case Cases[] = {
        {QString(), QString(), 0},
        {Desc(M, gDemoUSD), QString(), 3},      // the former text is selected again
        {QStringLiteral("gone"), QString(), 0}, // a text that is no longer offered
        {Desc(M, gDemoUSD), QStringLiteral("LiveUSD"), 1},
        {Desc(M, gDemoUSD), QStringLiteral("LiveEUR"), 5},      // the last item with its description
        {Desc(M, gDemoUSD), QStringLiteral("Nobody"), 0},       // an unknown name gives the first
        {Desc(M, gDemoUSD), QStringLiteral("LiveUSDMoney"), 3}, // its item is not offered: unchanged
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(QStringLiteral("former '%1', name '%2'").arg(C.Former, C.GroupName).toStdString());
        Combo.clear();
        // A single item with the former text stands in for the earlier selection, as the refill
        // reads that text before it replaces the items.
        Combo.addItem(C.Former);
        Combo.setCurrentIndex(0);
        FillGroupsCombo(&Combo, M.Data, true, C.GroupName, false, &Archived);
        EXPECT_EQ(Combo.currentIndex(), C.Expected);
    }
    SavePng(&Combo, QStringLiteral("groups-selected"));
}

TEST_F(Combos, GroupNameOfTheComboText) {
    const TGroups& G = *M.Data.Groups();
    struct Case {
        QString Name;   // shown with ShowGroupInCombo
        QString Shown;  // the single item then shown
        QString Filter; // GetFilterGroupName
        QString Selected;
    };
    const Case Cases[] = {
        {QStringLiteral("LiveUSD"), Desc(M, gLiveUSD), QStringLiteral("LiveUSD"), QStringLiteral("LiveUSD")},
        // A group the model does not know is shown by name; only the selected name reads it back.
        {QStringLiteral("Future"), QStringLiteral("Future"), QString(), QStringLiteral("Future")},
        {QString(), cAllGroup, QString(), QString()},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name.toStdString());
        // Replaces the items with a single one, so the combo shows this group and offers no other;
        // an empty name shows "All".
        ShowGroupInCombo(&Combo, G, C.Name);
        EXPECT_EQ(Items(Combo), QStringList{C.Shown});
        EXPECT_EQ(Combo.currentIndex(), 0);
        // The two readers differ on a text that matches no group: the filter name is empty, while
        // the selected name falls back to the text itself. "All" gives an empty name in both.
        EXPECT_EQ(GetFilterGroupName(&Combo, G), C.Filter);
        EXPECT_EQ(GetSelectedGroupName(&Combo, G), C.Selected);
    }
    // An unknown text counts only while it is the first item.
    Combo.clear();
    Combo.addItems({cAllGroup, QStringLiteral("Future")});
    Combo.setCurrentIndex(1);
    // The same text "Future" was returned above as item 0; at index 1 it gives an empty name.
    EXPECT_EQ(GetSelectedGroupName(&Combo, G), QString());
    // Descriptions compare without regard to case.
    Combo.setItemText(1, Desc(M, gLiveEUR).toLower());
    EXPECT_EQ(GetFilterGroupName(&Combo, G), QStringLiteral("LiveEUR"));
}

TEST_F(Combos, OrderTypeFilterIndexFollowsTheItemCount) {
    struct Case {
        bool OnlyOptionsBefore;
        int IndexBefore; // -1: nothing filled yet
        bool OnlyOptionsAfter;
        int Expected;
    };
    // The index survives a refill only when the number of items stays the same. Index 3 of seven
    // is kept at 3, but when the list shrinks to one item or grows from one to seven the selection
    // goes back to 0.
    const Case Cases[] = {
        {false, -1, false, 0}, {false, 3, false, 3}, {false, 6, false, 6},
        {false, 3, true, 0},   {false, 6, true, 0}, // seven items shrink to "All"
        {true, 0, false, 0},   {true, 0, true, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2 -> %3")
                         .arg(C.OnlyOptionsBefore)
                         .arg(C.IndexBefore)
                         .arg(C.OnlyOptionsAfter)
                         .toStdString());
        Combo.clear();
        // -1 skips the first fill, so the fill under test meets an empty combo.
        if (C.IndexBefore >= 0) {
            M.Data.ServerMainSettingsInfo.UseOnlyOptions = C.OnlyOptionsBefore;
            FillOrderTypeFilterCombo(&Combo, M.Data);
            Combo.setCurrentIndex(C.IndexBefore);
        }
        M.Data.ServerMainSettingsInfo.UseOnlyOptions = C.OnlyOptionsAfter;
        FillOrderTypeFilterCombo(&Combo, M.Data);
        EXPECT_EQ(Combo.count(), C.OnlyOptionsAfter ? 1 : 7);
        EXPECT_EQ(Combo.currentIndex(), C.Expected);
    }
    M.Data.ServerMainSettingsInfo.UseOnlyOptions = false;
    FillOrderTypeFilterComboAt(&Combo, M.Data, 4);
    EXPECT_EQ(Combo.currentText(), cWCTSellLimit);
    // A negative index is taken as the first item, not as no selection.
    FillOrderTypeFilterComboAt(&Combo, M.Data, -3);
    EXPECT_EQ(Combo.currentIndex(), 0);
}

// These fillers take nothing but the combo, so one table can run them all: first on an empty box,
// then on one whose second item is selected.
TEST_F(Combos, RefillsKeepTheIndex) {
    struct Case {
        const char* Name;
        std::function<void(QComboBox*)> Fill;
        QStringList Expected;
    };
    const QString More = cCMBMore + QStringLiteral(" "), Less = cCMBLess + QStringLiteral(" ");
    const Case Cases[] = {
        {"demo/live", RefillDemoLiveCombo, {cAllGroup, cGGDemo, cGGLive}},
        {"trade type", RefillGroupTradeTypeCombo, {cAllGroup, cNGTradingInLots, cNGTradingInMoney}},
        {"amount",
         FillAmountFilterCombo,
         {cAllGroup, More + QStringLiteral("300"), More + QStringLiteral("1000"),
          Less + QStringLiteral("300"), Less + QStringLiteral("1000")}},
        {"coverage",
         FillCoverageTypeCombo,
         {QStringLiteral("No coverage"), QStringLiteral("Market coverage")}},
        {"no/yes", FillNoYesCombo, {CWCtNO, CWCtYes}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        QComboBox Box;
        C.Fill(&Box);
        EXPECT_EQ(Items(Box), C.Expected);
        EXPECT_EQ(Box.currentIndex(), 0); // nothing selected before: the first
        Box.setCurrentIndex(1);
        C.Fill(&Box);
        // The count shows that the refill replaced the items and did not append a second set.
        EXPECT_EQ(Box.count(), C.Expected.size());
        EXPECT_EQ(Box.currentIndex(), 1);
    }
    // The index counts "All" as 0, so 2 is the live item; -1 falls back to the first.
    FillDemoLiveCombo(&Combo, 2);
    EXPECT_EQ(Combo.currentText(), cGGLive);
    FillDemoLiveCombo(&Combo, -1);
    EXPECT_EQ(Combo.currentIndex(), 0);
    FillGroupTradeTypeCombo(&Combo, 2);
    EXPECT_EQ(Combo.currentText(), cNGTradingInMoney);
}

// The index does move here, from -1 on the empty combo to 1, and a QComboBox normally reports
// that. The fillers have to suppress the signal, or a handler connected to it would take a refill
// for a choice by the user.
TEST_F(Combos, FillingSendsNoChangeSignal) {
    QSignalSpy Changed(&Combo, &QComboBox::currentIndexChanged);
    FillDemoLiveCombo(&Combo, 1);
    FillGroupsCombo(&Combo, M.Data, true, QStringLiteral("LiveEUR"), false, nullptr);
    ShowGroupInCombo(&Combo, *M.Data.Groups(), QStringLiteral("LiveUSD"));
    EXPECT_EQ(Changed.count(), 0);
}

TEST_F(Combos, SymbolCombosOfferTradableSymbols) {
    struct Sym {
        const char* Name;
        bool Use;
        TCalculationType Type;
        bool Forbidden;
    };
    // Each symbol after the first, except AAPL, fails one condition: OFF is not in use, INDEX has
    // a type that cannot be traded, and HALTED is forbidden to trade. The true argument below
    // admits the last two, but not OFF.
    for (const Sym& S : {Sym{"EURUSD", true, ctForex, false}, Sym{"OFF", false, ctForex, false},
                         Sym{"INDEX", true, ctNotTradable, false}, Sym{"HALTED", true, ctCFD, true},
                         Sym{"AAPL", true, ctStock, false}}) {
        auto* Symbol = new TSymbol;
        Symbol->SetSymbolName(QString::fromLatin1(S.Name));
        Symbol->Use = S.Use;
        Symbol->CalculationTypeID = S.Type;
        Symbol->TradeForbidden = S.Forbidden;
        M.Data.Symbols()->Add(Symbol);
    }
    FillSymbolCombo(&Combo, M.Data, false);
    EXPECT_EQ(Items(Combo), (QStringList{QStringLiteral("EURUSD"), QStringLiteral("AAPL")}));
    // AAPL is at index 1 in the short list and at 3 in the longer one, so it can be found again
    // only by its text.
    Combo.setCurrentIndex(1);
    FillSymbolCombo(&Combo, M.Data, true);
    EXPECT_EQ(Items(Combo), (QStringList{QStringLiteral("EURUSD"), QStringLiteral("INDEX"),
                                         QStringLiteral("HALTED"), QStringLiteral("AAPL")}));
    EXPECT_EQ(Combo.currentText(), QStringLiteral("AAPL")); // the former symbol again

    QComboBox Filter;
    // The filter list has "All" in front and holds HALTED but not INDEX. A name that is not
    // offered, such as OFF below, selects "All".
    SelectSymbolFilter(&Filter, M.Data, QStringLiteral("HALTED"));
    EXPECT_EQ(Items(Filter), (QStringList{cAllGroup, QStringLiteral("EURUSD"), QStringLiteral("HALTED"),
                                          QStringLiteral("AAPL")}));
    EXPECT_EQ(Filter.currentText(), QStringLiteral("HALTED"));
    SelectSymbolFilter(&Filter, M.Data, QStringLiteral("OFF"));
    EXPECT_EQ(Filter.currentIndex(), 0);
    EXPECT_FALSE(IsSymbolTradable(nullptr, true));
}

TEST_F(Combos, OptionCombos) {
    QComboBox Types, Directions;
    FillOptionTypeCombo(&Types);
    ASSERT_EQ(Types.count(), 4);
    // Uses the enum value as the item index, so the types have to be listed in enum order; the
    // item data checked further down confirms it for this type.
    Types.setCurrentIndex(otRange);
    FillOptionDirectionCombo(&Types, &Directions);
    EXPECT_EQ(Items(Directions), (QStringList{QStringLiteral("Outside"), QStringLiteral("Inside")}));
    EXPECT_EQ(Directions.itemData(1).toInt(), int(odInside));
    EXPECT_EQ(Directions.currentIndex(), 0);

    RefillOptionTypeCombo(&Types);
    EXPECT_EQ(Types.count(), 4);
    EXPECT_EQ(Types.currentData().toInt(), int(otRange));

    // The directions follow the selected type, so with no type selected the list is emptied and
    // keeps no directions from the range.
    Types.setCurrentIndex(-1);
    FillOptionDirectionCombo(&Types, &Directions);
    EXPECT_EQ(Directions.count(), 0);

    std::array<bool, 5> Flags{false, false, false, false, false};
    // With no flag set, this variant turns on the first one, both in the caller's array and as a
    // tick in the list.
    FillOptionTypeCheckListChecked(&Combo, Flags);
    EXPECT_TRUE(Flags[0]);
    auto* Model = qobject_cast<QStandardItemModel*>(Combo.model());
    ASSERT_TRUE(Model);
    EXPECT_EQ(Model->item(0)->checkState(), Qt::Checked);
    Flags = {false, false, true, false, true};
    FillOptionTypeCheckList(&Combo, Flags);
    EXPECT_EQ(Combo.count(), 5);
    // Model was fetched before the refill, so the check relies on the refill keeping the combo's
    // item model and changing only its items.
    for (int K = 0; K < 5; ++K)
        EXPECT_EQ(Model->item(K)->checkState() == Qt::Checked, Flags[size_t(K)]) << K;
}

TEST_F(Combos, OptionSettingsComboKeepsSettingIDs) {
    auto List = std::make_shared<TOptionsSettingsList>();
    TOptionSettings A;
    A.ID = 11;
    A.Name = QStringLiteral("Fast");
    TOptionSettings B;
    B.ID = 12;
    B.Name = QStringLiteral("Slow");
    List->Add(A);
    List->Add(B);
    // The list is global to the process. It is taken out again right after the fill, before the
    // checks, so it does not reach other tests, and the combo has to hold its own names and IDs by
    // then.
    nlOptionSettingsList::SetOptionsSettingsList(List);
    FillOptionSettingsCombo(&Combo);
    nlOptionSettingsList::SetOptionsSettingsList(nullptr);
    EXPECT_EQ(Items(Combo), (QStringList{QStringLiteral("Fast"), QStringLiteral("Slow")}));
    // The item data carries the ID of the setting, 12, and not its position, 1.
    EXPECT_EQ(Combo.itemData(1).toLongLong(), 12);
    EXPECT_EQ(Combo.currentIndex(), 0);
}

TEST_F(Combos, SmallChoiceCombos) {
    FillTradeConditionsCombo(&Combo);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("5"));
    Combo.setCurrentIndex(2);
    FillTradeConditionsCombo(&Combo);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("12"));
    // Renaming the selected item shows that this combo restores by text: "7" is not among the
    // conditions, so the refill ends with index -1 and not with the first item.
    Combo.setItemText(2, QStringLiteral("7"));
    FillTradeConditionsCombo(&Combo);
    EXPECT_EQ(Combo.currentIndex(), -1); // a text no longer offered selects nothing

    QComboBox Deposit;
    FillDepositTypeCombo(&Deposit, M.Data);
    EXPECT_EQ(Items(Deposit), (QStringList{cDOFStatusIO, cDOFStatusTransfer}));
    // The bonus item is offered only while the server setting is on, so the combo has to be filled
    // again after the setting changes.
    M.Data.ServerMainSettingsInfo.UseBonuses = 1;
    FillDepositTypeCombo(&Deposit, M.Data);
    EXPECT_EQ(Items(Deposit), (QStringList{cDOFStatusIO, cDOFStatusTransfer, cWCTBonusCompletion}));

    QComboBox Close;
    FillCloseTypeCombo(&Close);
    EXPECT_EQ(Close.count(), 8);
    EXPECT_EQ(Close.itemText(1), QStringLiteral("Stop out"));
    EXPECT_EQ(Close.itemText(2), cWCTTradePositionsFormTP);
    EXPECT_EQ(Close.currentIndex(), 0);

    QComboBox BuySell;
    FillBuySellCombo(&BuySell);
    EXPECT_EQ(Items(BuySell), (QStringList{QStringLiteral("Buy"), QStringLiteral("Sell")}));
}

} // namespace
