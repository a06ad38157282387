/*
 * Holds the records for account groups, manager logins and coverage settings, with an owning list
 * for each kind. Add derives a text key from the object, either its ID in decimal or its symbol
 * name, and the lookups by ID or symbol build the same key, so that field must be set before Add.
 * Pattern and GetPattern take a position in the list instead. Short names such as ByID and
 * AddGroup forward to their Get versions.
 */
#pragma once

// Account groups, manager logins (brokers) and the coverage settings per symbol (hedge tools).

#include "model/Structure_Lists.h"
#include "model/Structure_Symbols.h"
#include "model/Structure_Types.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace Structure {

// Can be moved but not copied, because declaring the move operations removes the copy ones.
class TGroup {
public:
    explicit TGroup(int AID = 0) : ID(AID) {}
    TGroup(TGroup&&) = default;
    TGroup& operator=(TGroup&&) = default;

    // The dictionary serves as a set: TraderInFilter tests the key alone, and adding an ID twice
    // leaves one entry.
    void AddClientInList(int IDClient) { TraderIDDictionary.insert(IDClient, 0); }
    void DelClientInList(int IDClient) { TraderIDDictionary.remove(IDClient); }
    bool TraderInFilter(int IDClient) const { return TraderIDDictionary.contains(IDClient); }
    QString GetCharactersDescription() const;
    QString MainCharactersDescription() const { return GetCharactersDescription(); }

    QVariant GetFieldValue(const QString& Name) const;
    const TLifeToken& LifeToken() const { return FLife; }

    int ID = 0;
    QString Name;
    QString Description;
    QString DepositCurrency;
    TPositionStep PositionStep = ps0_001;
    bool GroupIsDemo = false;
    TDateTime RegistryDate = 0;
    QHash<int, uint8_t> TraderIDDictionary;
    double SumInput = 0;
    double SumOutput = 0;
    double InOut = 0;
    double SumInputBonus = 0;
    double SumOutputBonus = 0;
    double SumSpendBonus = 0;
    double SumHistory = 0;
    double SumHedgeHistory = 0;
    double SumBalanceStar = 0;
    int DepositLocation = 0;
    TLink<TSymbol> DepositSymbol;
    int MaxOptionSumm = 0;
    int MinOptionSumm = 0;
    int OptionSummLevel1 = 0;
    int OptionSummLevel2 = 0;
    int OptionSummLevel3 = 0;
    bool GroupIsTrust = false;
    bool OptionEqualityPrices = false;
    bool TradeWithRobots = false;
    bool TradingInMoney = false;
    // The lookups by name, description and account in TGroups do not test this, so they also
    // return a group that has it set.
    bool Deleted = false;
    TDateTime DelDate = 0;

private:
    TLifeToken FLife;
};

// Inline because it is defined in a header that several source files may include.
inline int TLinkKey<TGroup>::Of(const TGroup& G) {
    return G.ID;
}

// The account groups, keyed by ID; owns them (TData holds the list). Accounts link to their group.
class TGroups : public TKELMObjectList<TGroup> {
public:
    // The key is the ID as it is at this moment; changing the public ID field afterwards does not
    // change the key.
    TGroup* Add(TGroup* Group) { return AddToObjectList(QString::number(Group->ID), Group); }
    TGroup* GetByID(int ID) const { return ObjectByKey(QString::number(ID)); }
    TGroup* ByID(int ID) const { return GetByID(ID); }
    TGroup* GetByName(const QString& Name) const;
    TGroup* ByName(const QString& Name) const { return GetByName(Name); }
    TGroup* GetByCharactersDescription(const QString& CharactersDescription) const;
    TGroup* ByCharactersDescription(const QString& Text) const { return GetByCharactersDescription(Text); }
    int GetFindGroupID(int IDClient) const;
    int FindGroupID(int IDClient) const { return GetFindGroupID(IDClient); }
    int GetFindGroupIDByName(const QString& Name) const;
    int FindGroupIDByName(const QString& Name) const { return GetFindGroupIDByName(Name); }
    TGroup* GetPattern(int Index) const { return At(Index); }
    TGroup* Pattern(int Index) const { return At(Index); }
};

class TBroker {
public:
    explicit TBroker(int ID = 0) : BrokerId(ID), FID(ID) {}
    int ID() const { return FID; }
    bool IsUseGroup(int GroupID) const;
    // Changes the login's list despite its name; false means the ID was already there and nothing
    // was added.
    bool GetAddGroup(int p_idGroup);
    bool GetDelGroup(int GroupID);
    bool AddGroup(int GroupID) { return GetAddGroup(GroupID); }
    bool DelGroup(int GroupID) { return GetDelGroup(GroupID); }

    // Starts equal to ID() but can be changed freely; the list key comes from the private FID,
    // which has no setter.
    int BrokerId = 0;
    QString name;
    QString Password;
    // Every Allow flag starts false, so a login has a permission only once its flag is set; the
    // class stores the flags and tests none of them.
    bool AllowObserverGroup = false;
    bool AllowCreateTraderAcccount = false;
    bool AllowDeleteAccount = false;
    bool AllowInOutMoney = false;
    bool AllowChangeDepositOperation = false;
    bool AllowDeleteDepositOperation = false;
    bool AllowTrade = false;
    bool AllowChangeAccount = false;
    bool AllowSendMail = false;
    bool AllowUseHedge = false;
    bool AllowAddOperation = false;
    bool AllowChangeOperation = false;
    bool AllowDeleteOperation = false;
    bool AllowAdministration = false;
    bool AllowChangeSymbols = false;
    bool IPControl = false;
    bool AllowExportToHTML = false;
    bool AllowShowContacts = false;
    bool AllowAddQuote = false;
    TDateTime RegistryDate = 0;
    // GetAddGroup keeps the IDs free of repeats; code that pushes here directly must check with
    // IsUseGroup first.
    std::vector<int> Groups;
    TDateTime AuthorizationDate = 0;
    TDateTime LogoutDate = 0;
    bool IsOnline = false;
    QString IP;

private:
    int FID = 0;
};

// The manager logins, keyed by ID; owns them (TData holds the list).
class TBrokers : public TKELMObjectList<TBroker> {
public:
    TBroker* Add(TBroker* Broker) { return AddToObjectList(QString::number(Broker->ID()), Broker); }
    TBroker* GetByID(int ID) const { return ObjectByKey(QString::number(ID)); }
    TBroker* ByID(int ID) const { return GetByID(ID); }
    TBroker* GetByName(const QString& Name) const;
    TBroker* ByName(const QString& Name) const { return GetByName(Name); }
    TBroker* GetPattern(int Index) const { return At(Index); }
    TBroker* Pattern(int Index) const { return At(Index); }
};

class THedgeTool {
public:
    // Doubles as the key in THedgeTools, read once by Add, so a later rename does not change the
    // key.
    QString SymbolName;
    QString HedgeName;
    int Points = 0;
    long double SvopLong = 0;
    long double SvopShort = 0;
    bool HedgeAllowed = false;
};

// The coverage settings, keyed by symbol name; owns them (TData holds the list).
class THedgeTools : public TKELMObjectList<THedgeTool> {
public:
    THedgeTool* Add(THedgeTool* Tool) { return AddToObjectList(Tool->SymbolName, Tool); }
    THedgeTool* GetHedgeToolByName(const QString& SymbolName) const { return ObjectByKey(SymbolName); }
    THedgeTool* ByName(const QString& SymbolName) const { return GetHedgeToolByName(SymbolName); }
    THedgeTool* GetPattern(int Index) const { return At(Index); }
    THedgeTool* Pattern(int Index) const { return At(Index); }
};

} // namespace Structure
