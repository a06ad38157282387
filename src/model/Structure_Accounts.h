#pragma once

// Accounts: their personal data, settings and sums, the lists of what they hold, and the account
// arithmetic (margin, equity, free equity, balance).

#include "model/FilterSums.h"
#include "model/LazyList.h"
#include "model/Structure_Groups.h"
#include "model/Structure_Numbers.h"
#include "model/Structure_Orders.h"
#include "model/Structure_Symbols.h"
#include "model/Structure_Types.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Structure {

struct TAccountSums {
    double SumInput = 0;
    double SumOutput = 0;
    double SumInputBonus = 0;
    double SumOutputBonus = 0;
    double SumHistory = 0;
    double SumHedgeHistory = 0;
    double SumOptionPositions = 0;
    double SumOptionDeals = 0;
    double SumSpendBonus = 0;
};

struct TReportSums {
    double SumInput = 0;
    double SumOutput = 0;
    double SumInputBonus = 0;
    double SumOutputBonus = 0;
    double SumSpendBonus = 0;
    double SumHistory = 0;
    double SumDealsVolume = 0;
    int OrderID = 0;
};

// Told when an account's link to its group is pointed at another group.
class TAccountGroupWatcher {
public:
    virtual void AccountGroupChanged(TTrader* Account) = 0;

protected:
    ~TAccountGroupWatcher() = default;
};

// An account's link to its group. Whoever counts the account's positions by group (the main filter's
// hedge sums) watches it, since the decoders point accounts at other groups directly; the filters'
// sum rows are told too.
class TAccountGroupLink : public TLink<TGroup> {
public:
    explicit TAccountGroupLink(TTrader* Account) : FAccount(Account) {}
    TAccountGroupLink(const TAccountGroupLink&) = delete;
    TAccountGroupLink& operator=(const TAccountGroupLink&) = delete;
    TAccountGroupLink& operator=(TGroup* Target) {
        TGroup* Old = get();
        TLink<TGroup>::operator=(Target);
        if (Old != Target) {
            NoteAccountSumsChanged(FAccount);
            if (FWatcher) {
                FWatcher->AccountGroupChanged(FAccount);
            }
        }
        return *this;
    }
    void SetWatcher(TAccountGroupWatcher* Watcher) { FWatcher = Watcher; }
    TAccountGroupWatcher* Watcher() const { return FWatcher; }
    // A number the watcher keeps with the account (the hedge sums: the slot its positions count under).
    uint16_t WatcherSlot() const { return FWatcherSlot; }
    void SetWatcherSlot(uint16_t Slot) { FWatcherSlot = Slot; }

private:
    uint16_t FWatcherSlot = 0; // first: it takes the padding at the end of the link, not a word more
    TAccountGroupWatcher* FWatcher = nullptr;
    TTrader* FAccount = nullptr;
};

class TSimpleTrader {
public:
    explicit TSimpleTrader(int ID = 0) : FID(ID) {}
    virtual ~TSimpleTrader() = default;
    int ID() const { return FID; }

    QString Password;
    QString Surname;

private:
    int FID = 0;
};

class TTrader : public TSimpleTrader {
public:
    explicit TTrader(int ID = 0);
    ~TTrader() override;
    TTrader(const TTrader&) = delete;
    TTrader& operator=(const TTrader&) = delete;

    int ID() const { return FID; }
    // Where the ID lies, for a reader of many accounts that fetches them ahead.
    const int* IDPlace() const { return &FID; }
    bool OnlineStatus() const { return FOnlineStatus; }
    void SetOnlineStatus(bool Value);

    double Margin() const;
    double PersonalEquity() const;
    double Equity() const;
    double FreeEquity() const;
    double Profit() const;
    double InputEquity() const;
    double BonusBalance() const;
    QString FIO() const;
    double InOut() const;
    double ReportInOut() const;
    double BalanceStar() const;
    TPositionStep PositionStep() const;
    QString FormattedProfit() const { return FormatFixed(Profit(), 2); }
    QString FormattedMargin() const { return FormatFixed(Margin(), 2); }
    QString FormattedFreeEquity() const { return FormatFixed(FreeEquity(), 2); }
    QString FormattedEquity() const { return FormatFixed(Equity(), 2); }
    QString FormattedPersonalEquity() const;
    QString FormattedBalance() const { return FormatFixed(InputEquity(), 2); }
    double HedgeProfit() const;
    long double HedgeResult() const;
    TPriceStrategy PriceStrategy() const { return TPriceStrategy(PriceStrategyID); }
    void SetPriceStrategy(TPriceStrategy Value) { PriceStrategyID = uint8_t(Value); }
    QString FormattedPriceStrategy() const;
    double Pips() const;

    bool IsDemo() const;
    bool HasClient() const;
    bool GetHasPosition(const QString& SymbolName) const;
    bool GetHasPendingOrder(const QString& SymbolName) const;
    bool GetHasOptionPosition(const QString& SymbolName) const;
    bool HasPosition(const QString& S) const { return GetHasPosition(S); }
    bool HasPendingOrder(const QString& S) const { return GetHasPendingOrder(S); }
    bool HasOptionPositon(const QString& S) const { return GetHasOptionPosition(S); }
    int GetHasPositionAndResultID(const QString& SymbolName) const;
    int GetHasPendingOrderAndResultID(const QString& SymbolName) const;
    int GetHasHedgePositionAndResultID(const QString& SymbolName) const;
    int HasPositionAndResultID(const QString& S) const { return GetHasPositionAndResultID(S); }
    int HasPendingOrderAndResultID(const QString& S) const { return GetHasPendingOrderAndResultID(S); }
    int HasHedgePositionAndResultID(const QString& S) const { return GetHasHedgePositionAndResultID(S); }
    int GetHedgePositionIndexByIDInMT(const QString& IDInMT) const;
    // Whether a quote of one of the Quoted symbols moves a figure of the account: a quote of its
    // deposit symbol, or one that moves a position, pending order or coverage position of it.
    bool IsMovedByQuotes(const QSet<QString>& Quoted) const;
    QStringList GetFieldsForSearch(const TFilterSearchFields& FilterSearchFields) const;

    // The value of a field or property named by text (the grids sort by these names). A nested
    // member ("CurrentSums", "ReportSums", "Group", "Positions", "ToolOfDeposit") is "Outer.Inner" or
    // the second argument; an unknown name gives an invalid value.
    QVariant GetFieldValue(const QString& Name, const QString& InnerName = QString()) const;
    // The same lookup done once: the reader gives what GetFieldValue gives for every object.
    static TFieldReader<TTrader> FieldReader(const QString& Name, const QString& InnerName = QString());

    const TLazyLifeToken& LifeToken() const { return FLife; }

    // The lists to change, made now if the account has none yet (attached as if made with it).
    TPendingOrders& EditPendingOrders() { return PendingOrders.Make(this); }
    THedgePositions& EditHedgePositions() { return HedgePositions.Make(this); }
    TOptionPositions& EditOptionPositions();

    // The wide members first and the narrow ones side by side at the end, so that no padding lies
    // between them: a broker's accounts are many.
    QString Name;
    QString Patronymic;
    QString Address;
    QString Index;
    QString Email;
    QString Country;
    QString Region;
    QString City;
    QString IP;
    QString RegistrationIP;
    QString Comment;
    QString ClientCode;
    QString InvestorPassword;
    std::unique_ptr<TPositions> Positions;
    // Made when something is put in them, through the Edit calls below; read through the members.
    TLazyList<TPendingOrders> PendingOrders;
    TLazyList<THedgePositions> HedgePositions;
    std::unique_ptr<TCanceledPendingOrders> CanceledPendingOrders;
    TLazyList<TOptionPositions> OptionPositions;
    TLink<TSymbol> ToolOfDeposit;
    TAccountSums CurrentSums;
    TReportSums ReportSums;
    TAccountGroupLink Group{this};
    TDateTime RegistrationDate = 0;
    TDateTime AuthorizationDate = 0;
    TDateTime LogoutDate = 0;
    TDateTime DelDate = 0;

private:
    TLazyLifeToken FLife;

public:
    int Leverage = 0;
    int Delay = 0;
    int StopOut = 0;
    int MinDeposit = 0;
    int PercentOnFreeDeposit = 0;
    int OrderLevel = 0;
    int GroupID = -1;
    int TradeWithRobots = 0;

protected:
    int FID = 0;

public:
    uint8_t PriceStrategyID = 0;
    uint8_t HedgeStrategyID = 0;
    TSettingConnectMobileApp AllowAuthorizationMobileApp = cmaForbidden;
    bool TradePermission = false;
    bool SpendBonuses = false;
    bool ShowBonuses = false;
    bool IsLoggedInByInvestorPassword = true;
    bool IsLoggedInFundAccount = true;
    bool IsOptionDealDeleted = false;

protected:
    bool FOnlineStatus = false;

private:
    double OptionProfit() const;
    double OptionInvestments() const;
};

// How many accounts have been freed so far: a filter that refers to accounts it does not own compares
// it with the figure it last saw to know when to drop the entries of freed ones.
uint64_t FreedAccountCount();

inline int TLinkKey<TTrader>::Of(const TTrader& T) {
    return T.ID();
}

} // namespace Structure
