/*
 * Tests and looks up trading groups and symbols, and fills the combo boxes that choose or filter
 * by them from the TData model. The fillers work with the combo's signals blocked, so no slot
 * hears of a refill and a caller that depends on the new selection must act on it itself. After
 * rebuilding the list most of them choose an item through SelectIndexOrFirst, which falls back to
 * the first one. Filters work on the displayed captions: the match tests compare with the same
 * constants the fillers insert, and the group getters turn a description back into a group name.
 */
#include "ClientLayer/ui/CommonFunctions_Combos.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CloseTypeTexts.h"
#include "ClientLayer/KelmFunctions.h"
#include "model/CommonFunctions_Model.h"
#include "model/Structure.h"
#include "model/nlOptionSettingsList.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>

using Structure::TData;
using Structure::TGroup;
using Structure::TGroups;
using Structure::TSymbol;
using Structure::TTrader;

// --- Group tests ---

bool IsTraderTradingInMoney(const TTrader* Trader) {
    return IsTradingInMoney(Trader);
}

// FilterText is the caption shown in the combo, so it must be one of the texts from DemoLiveItems;
// another text matches no group.
bool GroupMatchesDemoLive(const TGroup* Group, const QString& FilterText) {
    if (!Group)
        return false;
    if (FilterText == cAllGroup)
        return true;
    return Group->GroupIsDemo ? FilterText == cGGDemo : FilterText == cGGLive;
}

bool TraderMatchesDemoLive(const TTrader* Trader, const QString& FilterText) {
    // A trader without a group matches nothing, not even cAllGroup, because the group is tested
    // before the filter.
    return Trader && GroupMatchesDemoLive(Trader->Group.get(), FilterText);
}

bool TraderMatchesTradeType(const TData& Data, const TTrader* Trader, const QString& FilterText) {
    const TGroup* Group = Trader ? Trader->Group.get() : nullptr;
    if (!Group)
        return false;
    // While the server does not trade in money the filter has no effect: a lots group passes even
    // when the text is cNGTradingInMoney.
    if (!Data.ServerMainSettingsInfo.TradeInMoney || FilterText == cAllGroup)
        return true;
    return Group->TradingInMoney ? FilterText == cNGTradingInMoney : FilterText == cNGTradingInLots;
}

bool IsGroupTradeTypeAvailable(const TData& Data, const TGroup* Group) {
    // Groups trading in lots are available on any server; those trading in money need the server
    // setting as well.
    return Group && (Data.ServerMainSettingsInfo.TradeInMoney || !Group->TradingInMoney);
}

bool IsGroupCompatible(const TGroup* Group, bool IsDemo, bool IsMoney, const QString& Currency) {
    // compare gives 0 for equal texts, and case is ignored, so "usd" and "USD" count as one
    // currency.
    return Group && Group->DepositCurrency.compare(Currency, Qt::CaseInsensitive) == 0 &&
           Group->GroupIsDemo == IsDemo && Group->TradingInMoney == IsMoney;
}

// --- Group lookups ---

QString GetGroupDescription(const TGroups& Groups, const QString& GroupName) {
    const TGroup* G = Groups.GetByName(GroupName);
    // An empty text stands for an unknown group, and the callers below rely on that to choose
    // their fallback.
    return G ? G->GetCharactersDescription() : QString();
}

QString GetGroupNameByDescription(const TGroups& Groups, const QString& Description) {
    const TGroup* G = Groups.GetByCharactersDescription(Description);
    return G ? G->Name : QString();
}

int GetGroupIDByName(const TGroups& Groups, const QString& Name, int Default) {
    // An empty name and an unknown one both give Default, so pass a number that no group uses if
    // the caller must recognise a miss.
    if (Name.isEmpty())
        return Default;
    const TGroup* G = Groups.GetByName(Name);
    return G ? G->ID : Default;
}

QVector<int> GetSortedGroupIDs(const TGroups& Groups) {
    QVector<int> IDs;
    IDs.reserve(Groups.Count());
    Groups.ForEach([&](const TGroup* G) { IDs.push_back(G->ID); });
    // Makes the combo order independent of the order in which ForEach visits the groups: IDs 7, 2,
    // 5 come out as 2, 5, 7.
    std::sort(IDs.begin(), IDs.end());
    return IDs;
}

// --- Shared steps ---

namespace {

void SelectIndexOrFirst(QComboBox* Combo, int Index) {
    // With three items an index of 5 or -1 selects item 0. An empty combo gets -1, Qt's value for
    // no selection.
    Combo->setCurrentIndex(Index >= 0 && Index < Combo->count() ? Index : (Combo->count() > 0 ? 0 : -1));
}

// Refills Combo with Items and selects the item at the former index (none or gone → the first).
void RefillKeepingIndex(QComboBox* Combo, const QStringList& Items) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    // Must be read before clear(), which resets it. Keeping the position instead of the text
    // preserves the choice even when the captions themselves have changed.
    const int Index = Combo->currentIndex();
    Combo->clear();
    Combo->addItems(Items);
    SelectIndexOrFirst(Combo, Index);
}

void FillAndSelect(QComboBox* Combo, const QStringList& Items, int Index) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    Combo->clear();
    Combo->addItems(Items);
    SelectIndexOrFirst(Combo, Index);
}

QStringList GroupTradeTypeItems() {
    // The position is what callers pass as Index and what a refill keeps, so reordering these
    // items changes the meaning of existing indexes: 1 is lots, 2 is money.
    return {cAllGroup, cNGTradingInLots, cNGTradingInMoney};
}

QStringList DemoLiveItems() {
    return {cAllGroup, cGGDemo, cGGLive};
}

void AddGroupItems(QComboBox* Combo, const QVector<const TGroup*>& Groups, bool WithMoneyGroups) {
    for (const TGroup* G : Groups)
        if (WithMoneyGroups || !G->TradingInMoney)
            Combo->addItem(G->GetCharactersDescription());
}

} // namespace

// --- Group combos ---

void FillGroupTradeTypeCombo(QComboBox* Combo, int Index) {
    FillAndSelect(Combo, GroupTradeTypeItems(), Index);
}

void RefillGroupTradeTypeCombo(QComboBox* Combo) {
    RefillKeepingIndex(Combo, GroupTradeTypeItems());
}

void FillDemoLiveCombo(QComboBox* Combo, int Index) {
    FillAndSelect(Combo, DemoLiveItems(), Index);
}

void RefillDemoLiveCombo(QComboBox* Combo) {
    RefillKeepingIndex(Combo, DemoLiveItems());
}

void FillGroupsCombo(QComboBox* Combo, const TData& Data, bool WithAll, const QString& GroupName,
                     bool WithMoneyGroups, const TGroups* ArchivedGroups) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    const TGroups& Groups = *Data.Groups();
    // Remembered by text, not by index, because the set of groups may differ after the refill and
    // shift the positions.
    const QString Former = Combo->currentText();
    Combo->clear();
    // With a single group "All" would only repeat it.
    if (WithAll && Groups.Count() != 1)
        Combo->addItem(cAllGroup);
    QVector<const TGroup*> Sorted;
    // AddGroupItems uses the pointers without a null test, which relies on an ID taken from Groups
    // being found in Groups again.
    for (int ID : GetSortedGroupIDs(Groups))
        Sorted.push_back(Groups.GetByID(ID));
    AddGroupItems(Combo, Sorted, WithMoneyGroups);
    if (ArchivedGroups) {
        QVector<const TGroup*> Archived;
        // Archived groups follow the current ones in the order ForEach gives them; they are not
        // sorted by ID.
        ArchivedGroups->ForEach([&](const TGroup* G) { Archived.push_back(G); });
        AddGroupItems(Combo, Archived, WithMoneyGroups);
    }
    const int FormerIndex = Combo->findText(Former, Qt::MatchExactly | Qt::MatchCaseSensitive);
    SelectIndexOrFirst(Combo, FormerIndex);
    // Without a requested group the former selection, or the first item if it is gone, stands.
    if (GroupName.isEmpty())
        return;
    const QString Description = GetGroupDescription(Groups, GroupName);
    if (Description.isEmpty()) {
        SelectIndexOrFirst(Combo, 0);
        return;
    }
    // Searching from the end means that the last of several equal descriptions wins. If none
    // matches, the selection made above stays.
    for (int I = Combo->count() - 1; I >= 0; --I)
        if (Combo->itemText(I) == Description) {
            Combo->setCurrentIndex(I);
            break;
        }
}

void ShowGroupInCombo(QComboBox* Combo, const TGroups& Groups, const QString& GroupName) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    QString Text = GroupName.isEmpty() ? cAllGroup : GetGroupDescription(Groups, GroupName);
    // A group that yields no description is shown under its raw name, which GetSelectedGroupName
    // can read back.
    if (Text.isEmpty())
        Text = GroupName;
    Combo->clear();
    Combo->addItem(Text);
    Combo->setCurrentIndex(0);
}

QString GetFilterGroupName(const QComboBox* Combo, const TGroups& Groups) {
    // An empty result means no restriction by group; a text that matches no description gives the
    // same result.
    if (!Combo || Combo->currentText() == cAllGroup)
        return QString();
    return GetGroupNameByDescription(Groups, Combo->currentText());
}

QString GetSelectedGroupName(const QComboBox* Combo, const TGroups& Groups) {
    if (!Combo)
        return QString();
    // The text itself is accepted as a name only at index 0, where ShowGroupInCombo puts its
    // single item. At a higher index an unmatched text gives an empty name.
    const QString Text = Combo->currentText();
    const QString Name = GetGroupNameByDescription(Groups, Text);
    if (!Name.isEmpty())
        return Name;
    // A group the model does not know (yet), shown alone by ShowGroupInCombo.
    return Text != cAllGroup && Combo->currentIndex() == 0 ? Text : QString();
}

// --- Symbol combos ---

bool IsSymbolTradable(const TSymbol* Symbol, bool All) {
    // All lifts only the trading restrictions below; a symbol whose Use is not set is refused
    // either way.
    if (!Symbol || !Symbol->Use)
        return false;
    return All || (Symbol->CalculationTypeID != ctNotTradable && !Symbol->TradeForbidden);
}

namespace {

// Refills Combo with First (when not empty) and the names of the symbols Take accepts; the former
// symbol is selected again, else the first item.
template <class Pred>
void FillSymbols(QComboBox* Combo, const TData& Data, const QString& First, Pred&& Take) {
    const QSignalBlocker Quiet(Combo);
    // The name is read from the item data. The leading item, such as cAllGroup, is added without
    // data, so if it was chosen Former is empty and the first item is selected again.
    const QString Former = Combo->currentData().toString();
    Combo->clear();
    if (!First.isEmpty())
        Combo->addItem(First);
    const Structure::TSymbols& Symbols = *Data.Symbols();
    // Take gets the pointer before any test, so a predicate must handle null itself, as both
    // callers' do.
    for (int I = 0; I < Symbols.Count(); ++I)
        if (const TSymbol* S = Symbols.At(I); Take(S))
            Combo->addItem(S->SymbolName(), S->SymbolName());
    SelectIndexOrFirst(Combo, Former.isEmpty() ? -1 : Combo->findData(Former));
}

} // namespace

void FillSymbolCombo(QComboBox* Combo, const TData& Data, bool All) {
    if (Combo)
        FillSymbols(Combo, Data, QString(), [All](const TSymbol* S) { return IsSymbolTradable(S, All); });
}

// Unlike the tradable test, this keeps symbols with TradeForbidden set, so they can still be
// filtered by.
void FillSymbolFilterCombo(QComboBox* Combo, const TData& Data) {
    if (Combo)
        FillSymbols(Combo, Data, cAllGroup,
                    [](const TSymbol* S) { return S && S->Use && S->CalculationTypeID != ctNotTradable; });
}

void SelectSymbolFilter(QComboBox* Combo, const TData& Data, const QString& SymbolName) {
    if (!Combo)
        return;
    FillSymbolFilterCombo(Combo, Data);
    // The blocker inside the filler ended when it returned, so the selection below needs one of
    // its own.
    const QSignalBlocker Quiet(Combo);
    SelectIndexOrFirst(Combo, SymbolName.isEmpty() ? -1 : Combo->findText(SymbolName, Qt::MatchExactly));
}

// --- Option combos ---

void FillOptionTypeCombo(QComboBox* Combo) {
    if (!Combo)
        return;
    // Items are appended to what the combo already holds, which is why the refill clears it first.
    // The type value goes in as item data, and FillOptionDirectionCombo reads it from there.
    const QSignalBlocker Quiet(Combo);
    for (int T = otExpress; T <= otRange; ++T)
        Combo->addItem(OptionTypeNames[size_t(T)], T);
    Combo->setCurrentIndex(0);
}

void RefillOptionTypeCombo(QComboBox* Combo) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    const QVariant Former = Combo->currentData();
    Combo->clear();
    // The inner blocker restores the state it found, which is blocked, so signals stay off until
    // this function ends.
    FillOptionTypeCombo(Combo);
    SelectIndexOrFirst(Combo, Former.isValid() ? Combo->findData(Former) : -1);
}

void FillOptionDirectionCombo(const QComboBox* TypeCombo, QComboBox* DirectionCombo) {
    if (!DirectionCombo)
        return;
    const QSignalBlocker Quiet(DirectionCombo);
    DirectionCombo->clear();
    bool IsType = false;
    // IsType stays false when there is no type combo or its current item holds no number; the
    // direction list is then left empty.
    const int Type = TypeCombo ? TypeCombo->currentData().toInt(&IsType) : -1;
    // A type of value 1 gets directions 2 and 3, so OptionDirectionNames must keep two
    // neighbouring entries per type in the order of the types.
    if (IsType && Type >= otExpress && Type <= otRange) {
        // Two directions per type, in the order of the types.
        for (int D = 2 * Type; D <= 2 * Type + 1; ++D)
            DirectionCombo->addItem(OptionDirectionNames[size_t(D)], D);
        DirectionCombo->setCurrentIndex(0);
    }
    DirectionCombo->update();
}

void FillOptionSettingsCombo(QComboBox* Combo) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    // Without a settings list nothing is added. The ID is stored as qlonglong item data, so it can
    // be read back whatever the name.
    if (const auto List = nlOptionSettingsList::OptionsSettingsList())
        for (const TOptionSettings& S : List->GetAllOptionsSettings(false))
            Combo->addItem(S.Name, QVariant::fromValue<qlonglong>(S.ID));
    SelectIndexOrFirst(Combo, 0);
}

void FillOptionTypeCheckList(QComboBox* Combo, const std::array<bool, 5>& Flags) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    Combo->clear();
    Combo->addItem(cAllGroup);
    for (const QString& Name : OptionTypeNames)
        Combo->addItem(Name);
    // Row 0 is cAllGroup and the types start at row 1, so Flags[0] belongs to "All" and Flags[K]
    // to OptionTypeNames[K - 1].
    if (auto* Model = qobject_cast<QStandardItemModel*>(Combo->model()))
        for (int K = 0; K < Model->rowCount() && K < int(Flags.size()); ++K) {
            QStandardItem* Item = Model->item(K);
            // This replaces the item's whole set of flags, so it can be checked but no longer
            // selected.
            Item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            Item->setCheckState(Flags[size_t(K)] ? Qt::Checked : Qt::Unchecked);
        }
    SelectIndexOrFirst(Combo, 0);
}

void FillOptionTypeCheckListChecked(QComboBox* Combo, std::array<bool, 5>& Flags) {
    // With nothing checked, "All" is switched on in the caller's own array, which is passed by
    // reference, so the flags and the shown marks agree.
    if (std::none_of(Flags.begin(), Flags.end(), [](bool F) { return F; }))
        Flags[0] = true;
    FillOptionTypeCheckList(Combo, Flags);
}

// --- Other combos ---

void FillOrderTypeFilterCombo(QComboBox* Combo, const TData& Data) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    int Index = Combo->currentIndex();
    const int Count = Combo->count();
    Combo->clear();
    Combo->addItem(cAllGroup);
    if (!Data.ServerMainSettingsInfo.UseOnlyOptions)
        Combo->addItems({cFixBuy, cFixSell, cWCTBuyLimit, cWCTSellLimit, cWCTBuyStop, cWCTSellStop});
    // Going from 7 items to 1 turns a choice of 3 into 0, since 3 < 7 - 1. With an unchanged count
    // the index is kept.
    const int NewCount = Combo->count();
    // The list grows or shrinks at its top: the chosen type keeps its place from the end.
    if (Index < 0)
        Index = 0;
    else if (Index > 0 && NewCount != Count)
        Index = NewCount < Count && Index < Count - NewCount ? 0 : Index + (NewCount - Count);
    SelectIndexOrFirst(Combo, Index);
}

void FillOrderTypeFilterComboAt(QComboBox* Combo, const TData& Data, int Index) {
    // The filler copes with a null combo itself, so the test may come after it. Index then
    // overrides the choice the filler kept.
    FillOrderTypeFilterCombo(Combo, Data);
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    SelectIndexOrFirst(Combo, Index);
}

void FillAmountFilterCombo(QComboBox* Combo) {
    const QString Space = QStringLiteral(" ");
    // The choice is kept by position, so the limits must stay in this order for it to keep its
    // meaning.
    RefillKeepingIndex(Combo,
                       {cAllGroup, cCMBMore + Space + QStringLiteral("300"),
                        cCMBMore + Space + QStringLiteral("1000"), cCMBLess + Space + QStringLiteral("300"),
                        cCMBLess + Space + QStringLiteral("1000")});
}

void FillTradeConditionsCombo(QComboBox* Combo) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    const QString Former = Combo->currentText();
    Combo->clear();
    Combo->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("12")});
    // Unlike the other refills, a former text that is no longer listed gives -1 and leaves nothing
    // selected; only an empty one leads to the first item.
    Combo->setCurrentIndex(Former.isEmpty() ? 0 : Combo->findText(Former, Qt::MatchExactly));
}

void FillDepositTypeCombo(QComboBox* Combo, const TData& Data) {
    if (!Combo)
        return;
    // Positions equal the codes given to DepositTypeText, which holds because the optional code 2
    // comes last.
    QStringList Items{DepositTypeText(0), DepositTypeText(1)};
    if (Data.ServerMainSettingsInfo.UseBonuses != 0)
        Items << DepositTypeText(2);
    FillAndSelect(Combo, Items, 0);
}

void FillCoverageTypeCombo(QComboBox* Combo) {
    // Plain texts: the coverage kinds are not translated.
    RefillKeepingIndex(Combo, {QStringLiteral("No coverage"), QStringLiteral("Market coverage")});
}

void FillNoYesCombo(QComboBox* Combo) {
    RefillKeepingIndex(Combo, {CWCtNO, CWCtYes});
}

void FillBuySellCombo(QComboBox* Combo) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    Combo->addItems({cFixBuy, cFixSell});
    Combo->setCurrentIndex(0);
}

void FillCloseTypeCombo(QComboBox* Combo) {
    if (!Combo)
        return;
    QStringList Items;
    // Only the text goes into the combo, so a selected position has to be mapped back through this
    // order: index 2 is code 214, not 212.
    for (int Code : {210, 211, 214, 215, 216, 217, 218, 219}) {
        QString Text;
        CloseTypeText(Code, Text);
        Items << Text;
    }
    FillAndSelect(Combo, Items, 0);
}
