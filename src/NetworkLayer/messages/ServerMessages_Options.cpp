// Option deals, option positions, option settings and the option type names.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "model/Unit_QueryTypes_Options.h"
#include "model/nlOptionSettingsList.h"

#include <QSet>

#include <algorithm>

using namespace MessageValues;
using DecodeRecords::CheckRecord;
using DecodeRecords::ForEachRecord;
using DecodeRecords::LogBadMessage;

namespace {

// One closed option deal.
constexpr TValueKind cOptionDealKinds[] = {vkInteger, vkText,   vkText,   vkInteger, vkInteger, vkDouble,
                                           vkDouble,  vkDouble, vkDouble, vkInteger, vkDouble,  vkInteger,
                                           vkDouble,  vkDouble, vkDouble, vkBoolean, vkDouble};
constexpr int cOptionDealValues = int(std::size(cOptionDealKinds));

TOptionDeal ReadOptionDeal(const TBaseMessage& Mess, int P) {
    TOptionDeal Deal;
    Deal.ID = AsInteger(Mess, P);
    Deal.SettingName = AsText(Mess, P + 1);
    Deal.SymbolName = AsText(Mess, P + 2);
    Deal.OptionType = TOptionType(AsByte(Mess, P + 3));
    Deal.Direction = TOptionDirection(AsByte(Mess, P + 4));
    Deal.OpenPrice = AsDouble(Mess, P + 5);
    Deal.OpenDate = AsDouble(Mess, P + 6);
    Deal.ClosePrice = AsDouble(Mess, P + 7);
    Deal.CloseDate = AsDouble(Mess, P + 8);
    Deal.InvestmentSum = AsInteger(Mess, P + 9);
    Deal.Payout = AsDouble(Mess, P + 10);
    Deal.TraderID = AsInteger(Mess, P + 11);
    Deal.Balance = AsDouble(Mess, P + 12);
    Deal.TopBorderPrice = AsDouble(Mess, P + 13);
    Deal.BottomBorderPrice = AsDouble(Mess, P + 14);
    Deal.IsEarlyClosing = AsBoolean(Mess, P + 15);
    Deal.SpendBonus = AsDouble(Mess, P + 16);
    return Deal;
}

// An open option position from its ID on: type, direction, names, row values, prices.
#define OPTION_POSITION_KINDS                                                                                \
    vkInteger, vkInteger, vkInteger, vkText, vkText, vkInteger, vkInteger, vkInteger, vkInteger, vkDouble,   \
        vkDouble, vkDouble, vkInteger, vkBoolean
constexpr TValueKind cOptionPositionKinds[] = {OPTION_POSITION_KINDS};
// The same after its account ID (message 110).
constexpr TValueKind cAccountOptionPositionKinds[] = {vkInteger, OPTION_POSITION_KINDS};
#undef OPTION_POSITION_KINDS

// Whether an account's option positions (message 112) list one the account does not hold yet.
bool ListsNewOptionPosition(const Structure::TTrader* Trader, const TBaseMessage& Mess) {
    constexpr int cRecord = int(std::size(cOptionPositionKinds));
    for (int P = 4; P + cRecord <= ValueCount(Mess); P += cRecord) {
        if (!CanRead(Mess, P, vkInteger)) {
            continue;
        }
        const int ID = AsInteger(Mess, P);
        if (!Trader || !Trader->OptionPositions.IsMade() || Trader->OptionPositions->ByID(ID).ID != ID) {
            return true;
        }
    }
    return false;
}

TOptionPosition ReadOptionPosition(const TBaseMessage& Mess, int P, int TraderID) {
    TOptionPosition Position;
    Position.TraderID = TraderID;
    Position.ID = AsInteger(Mess, P);
    Position.OptionType = TOptionType(AsByte(Mess, P + 1));
    Position.Direction = TOptionDirection(AsByte(Mess, P + 2));
    Position.SettingName = AsText(Mess, P + 3);
    Position.SymbolName = AsText(Mess, P + 4);
    Position.StopLine = AsInteger(Mess, P + 5);
    Position.PayoutPercentage = AsInteger(Mess, P + 6);
    Position.EarlyClosing = AsInteger(Mess, P + 7);
    Position.Interval = AsInteger(Mess, P + 8);
    Position.OpenPrice = AsDouble(Mess, P + 9);
    Position.OpenDate = AsDouble(Mess, P + 10);
    Position.ExpiryDate = AsDouble(Mess, P + 11);
    Position.InvestmentSum = AsInteger(Mess, P + 12);
    Position.IsEarlyClosing = AsBoolean(Mess, P + 13);
    return Position;
}

// An option setting from position P: ID, name, symbol, type, row count, in use, then the rows.
constexpr TValueKind cSettingHeadKinds[] = {vkInt64, vkText, vkText, vkInteger, vkInteger, vkBoolean};
constexpr int cSettingHeadValues = int(std::size(cSettingHeadKinds));
constexpr TValueKind cSettingRowKinds[] = {vkInteger, vkInteger, vkInteger, vkInteger, vkInteger, vkInteger};
constexpr int cSettingRowValues = int(std::size(cSettingRowKinds));

// The number of values of the setting at P; -1 when its row count cannot be read or its rows run
// past the end of the message.
int SettingValues(const TBaseMessage& Mess, int P) {
    if (!CanRead(Mess, P + 4, vkInteger)) {
        return -1;
    }
    const qint64 Rows = AsInteger(Mess, P + 4);
    const qint64 Values = cSettingHeadValues + Rows * cSettingRowValues;
    return Rows < 0 || P + Values > ValueCount(Mess) ? -1 : int(Values);
}

// Whether the setting of that many values at P can be read; the first bad part is logged.
bool CheckSetting(const QString& Decoder, const TBaseMessage& Mess, int P, int Values) {
    if (!CheckRecord(Decoder, QStringLiteral("setting"), Mess, P, cSettingHeadKinds)) {
        return false;
    }
    // The type indexes the type-name table.
    if (AsByte(Mess, P + 3) > otRange) {
        DecodeRecords::Log(Decoder,
                           QStringLiteral("unknown option type ") + QString::number(AsByte(Mess, P + 3)));
        return false;
    }
    for (int R = P + cSettingHeadValues; R < P + Values; R += cSettingRowValues) {
        if (!CheckRecord(Decoder, QStringLiteral("setting row"), Mess, R, cSettingRowKinds)) {
            return false;
        }
    }
    return true;
}

TOptionSettings ReadSetting(const TBaseMessage& Mess, int P) {
    TOptionSettings Setting;
    Setting.ID = AsInt64(Mess, P);
    Setting.Name = AsText(Mess, P + 1);
    Setting.SymbolName = AsText(Mess, P + 2);
    Setting.OptionType = TOptionType(AsByte(Mess, P + 3));
    const int Rows = AsInteger(Mess, P + 4);
    Setting.IsUseSetting = AsBoolean(Mess, P + 5);
    for (int R = 0, V = P + cSettingHeadValues; R < Rows; ++R, V += cSettingRowValues) {
        TOptionSettingParams Row;
        Row.ID = AsInteger(Mess, V);
        Row.Period = AsInteger(Mess, V + 1);
        Row.StopLine = AsInteger(Mess, V + 2);
        Row.PayoutPercentage = AsInteger(Mess, V + 3);
        Row.EarlyClosing = AsInteger(Mess, V + 4);
        Row.Interval = AsInteger(Mess, V + 5);
        Setting.OptionSettingsParams.append(Row);
    }
    Setting.IsShowOption = true;
    return Setting;
}

// The setting of a message of one setting (108, 109) joins the list unless a setting of its name
// and type is there; ReplaceOwn first drops the setting of its ID. The setting is read in full
// first, so one that cannot be read changes nothing. False (logged) when nothing could be done.
bool StoreSetting(const TBaseMessage& Mess, const QString& Decoder, bool ReplaceOwn) {
    const int Values = SettingValues(Mess, 0);
    if (Values < 0 || !CheckSetting(Decoder, Mess, 0, Values)) {
        LogBadMessage(Decoder, Mess, QStringLiteral("not an option setting"));
        return false;
    }
    const TOptionSettings Setting = ReadSetting(Mess, 0);
    const auto List = nlOptionSettingsList::OptionsSettingsList();
    if (!List) {
        DecodeRecords::Log(Decoder, QStringLiteral("no option settings list yet"));
        return false;
    }
    // One step for the readers: a changed setting is never missing while its new record is not there.
    List->Lock();
    if (ReplaceOwn) {
        List->DeleteOptionSettings(Setting.ID);
    }
    if (!List->IsContains(Setting.Name, Setting.OptionType)) {
        List->Add(Setting);
    }
    List->UnLock();
    return true;
}

// Closed option deals into Target: the deals of every account the message names replace that
// account's deals; an empty message clears the accounts flagged for it.
void ApplyOptionDeals(Structure::TData& Data, const TBaseMessage& Mess, std::vector<TOptionDeal>& Target,
                      const QString& Decoder) {
    auto DeleteByTrader = [&](int TraderID) {
        if (&Target == &Data.RiskDeskOptionDeals) {
            Data.DeleteRiskDeskOptionDealsByTrader(TraderID);
        } else {
            Data.DeleteOptionDealsByTrader(TraderID);
        }
    };
    Structure::TMainFilter* Main = Data.MainFilter();
    const int Count = WholeRecords(Mess, 0, cOptionDealValues);
    if (Count == 0) {
        for (int I = 0; I < Main->Count(); ++I) {
            Structure::TTrader* Trader = Main->GetTrader(I);
            if (Trader && Trader->IsOptionDealDeleted) {
                DeleteByTrader(Trader->ID());
                Trader->IsOptionDealDeleted = false;
            }
        }
        return;
    }
    std::vector<TOptionDeal> Deals;
    ForEachRecord(Decoder, QStringLiteral("deal"), Mess, 0, cOptionDealKinds,
                  [&](int P) { Deals.push_back(ReadOptionDeal(Mess, P)); });
    // Every account the message names loses its old deals once, wherever its deals stand in the
    // message, so none of them is lost.
    QSet<int> Replaced;
    for (const TOptionDeal& Deal : Deals) {
        if (Replaced.contains(Deal.TraderID)) {
            continue;
        }
        Replaced.insert(Deal.TraderID);
        DeleteByTrader(Deal.TraderID);
        if (Structure::TTrader* Trader = Main->GetTraderByID(Deal.TraderID)) {
            Trader->IsOptionDealDeleted = false;
        }
    }
    Target.insert(Target.end(), Deals.begin(), Deals.end());
    std::stable_sort(Target.begin(), Target.end(), [](const TOptionDeal& L, const TOptionDeal& R) {
        return L.CloseDate != R.CloseDate ? L.CloseDate > R.CloseDate : L.ID < R.ID;
    });
}

// ApplyOptionDeals with any failure logged.
void DecodeOptionDeals(Structure::TData& Data, const TBaseMessage& Mess, std::vector<TOptionDeal>& Target,
                       const QString& Decoder) {
    DecodeGuard::Run(Decoder + QStringLiteral(": "), [&] { ApplyOptionDeals(Data, Mess, Target, Decoder); });
}

} // namespace

void TServerMessages::ProcessOptionDeals(TBaseMessage& Mess) {
    DecodeOptionDeals(Data(), Mess, Data().OptionDeals, QStringLiteral("ProcessOptionDeals"));
}

void TServerMessages::ProcessRiskDeskOptionDeals(TBaseMessage& Mess) {
    DecodeOptionDeals(Data(), Mess, Data().RiskDeskOptionDeals, QStringLiteral("ProcessRiskDeskOptionDeals"));
}

void TServerMessages::ProcessTraderOptionPositions(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("ProcessTraderOptionPositions");
    // The waiting purchase window closes on its own account's option positions only, and only when
    // they hold one the account did not: an option settled meanwhile lists none new.
    if (CanRead(Mess, 0, vkInteger) && FMain.Dialogs().IsWindowOpen(WindowClass::TBuyOptionFrm) &&
        FMain.LockedWindows().IsLocked(WindowClass::TBuyOptionFrm) &&
        FMain.Dialogs().WindowTraderID(WindowClass::TBuyOptionFrm) == AsInteger(Mess, 0) &&
        ListsNewOptionPosition(Data().MainFilter()->GetTraderByID(AsInteger(Mess, 0)), Mess)) {
        FMain.LockedWindows().CloseForm(WindowClass::TBuyOptionFrm);
    }
    constexpr TValueKind Head[] = {vkInteger, vkDouble, vkDouble, vkDouble};
    if (!CheckRecord(Decoder, QStringLiteral("account and sums"), Mess, 0, Head)) {
        return;
    }
    Structure::TTrader* Trader = Data().MainFilter()->GetTraderByID(AsInteger(Mess, 0));
    if (!Trader) {
        return;
    }
    Trader->CurrentSums.SumOptionPositions = AsDouble(Mess, 1);
    Trader->CurrentSums.SumOptionDeals = AsDouble(Mess, 2);
    Trader->CurrentSums.SumSpendBonus = AsDouble(Mess, 3);
    // Built aside and copied in one step, so a reader never sees the list half filled.
    TOptionPositions Positions;
    ForEachRecord(Decoder, QStringLiteral("position"), Mess, 4, cOptionPositionKinds,
                  [&](int P) { Positions.IsOptionPositionAdded(ReadOptionPosition(Mess, P, Trader->ID())); });
    if (Positions.Length() > 0 || Trader->OptionPositions.IsMade()) {
        Trader->EditOptionPositions().Replace(Positions);
    }
    FMain.Dialogs().TradeListsChanged(Trader->ID(), TTradeList::OptionPositions);
}

void TServerMessages::ProcessOptionsSettings(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("ProcessOptionsSettings");
    if (!CanRead(Mess, 0, vkInteger) || AsInteger(Mess, 0) < 0) {
        LogBadMessage(Decoder, Mess, QStringLiteral("no setting count"));
        return;
    }
    // The whole list is read before it replaces the old one: a message cut short changes nothing.
    auto List = std::make_shared<TOptionsSettingsList>();
    const int Count = AsInteger(Mess, 0);
    int P = 1;
    for (int S = 0; S < Count; ++S) {
        const int Values = SettingValues(Mess, P);
        if (Values < 0) {
            LogBadMessage(Decoder, Mess, QStringLiteral("setting %1 cut short").arg(S));
            return;
        }
        if (CheckSetting(Decoder, Mess, P, Values)) {
            List->Add(ReadSetting(Mess, P));
        }
        P += Values;
    }
    nlOptionSettingsList::SetOptionsSettingsList(std::move(List));
    FMain.SetOptionsVisible();
    if (FMain.Dialogs().IsWindowOpen(WindowClass::TBuyOptionFrm)) {
        FMain.Dialogs().BuyOptionUpdateSymbolsCmb();
    }
}

void TServerMessages::ProcessOptionAliasTypeNames(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("ProcessOptionAliasTypeNames");
    if (!CanRead(Mess, 0, vkInteger)) {
        LogBadMessage(Decoder, Mess, QStringLiteral("no pair count"));
        return;
    }
    const int Count = AsInteger(Mess, 0);
    if (Count < 0 || qint64(Count) * 2 + 1 > ValueCount(Mess)) {
        LogBadMessage(Decoder, Mess, QStringLiteral("%1 pairs announced").arg(Count));
        return;
    }
    for (int K = 0; K < Count; ++K) {
        const int P = 1 + 2 * K;
        constexpr TValueKind Pair[] = {vkText, vkText};
        if (!CheckRecord(Decoder, QStringLiteral("pair"), Mess, P, Pair)) {
            continue;
        }
        // An unknown key renames nothing (the lookup would fall back to the first type).
        const auto Key = std::find(OptionTypeKeys.begin(), OptionTypeKeys.end(), AsText(Mess, P));
        if (Key == OptionTypeKeys.end()) {
            DecodeRecords::Log(Decoder, QStringLiteral("unknown option type key ") + AsText(Mess, P));
            continue;
        }
        OptionTypeNames[size_t(Key - OptionTypeKeys.begin())] = AsText(Mess, P + 1);
    }
}

void TServerMessages::ProcessAddOptionSettings(TBaseMessage& Mess) {
    if (StoreSetting(Mess, QStringLiteral("ProcessAddOptionSettings"), false)) {
        FMain.SetOptionsVisible();
    }
}

void TServerMessages::ProcessChangeOptionSettings(TBaseMessage& Mess) {
    StoreSetting(Mess, QStringLiteral("ProcessChangeOptionSettings"), true);
}

void TServerMessages::ProcessDeleteOptionSettings(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInt64};
    if (!CheckRecord(QStringLiteral("ProcessDeleteOptionSettings"), QStringLiteral("setting ID"), Mess, 0,
                     Kinds)) {
        return;
    }
    if (const auto List = nlOptionSettingsList::OptionsSettingsList()) {
        List->DeleteOptionSettings(AsInt64(Mess, 0));
    }
    FMain.SetOptionsVisible();
}

void TServerMessages::ProcessAllOptionPositions(TBaseMessage& Mess) {
    Structure::TMainFilter* Main = Data().MainFilter();
    IServerPaginator* Paginator = FMain.ServerPaginator();
    ForEachRecord(QStringLiteral("ProcessAllOptionPositions"), QStringLiteral("position"), Mess, 1,
                  cAccountOptionPositionKinds, [&](int P) {
                      const int TraderID = AsInteger(Mess, P);
                      Structure::TTrader* Trader = Main->GetTraderByID(TraderID);
                      // Under server paging only the page's accounts are held: an account of
                      // another page must not join the grids.
                      if (!Trader && Paginator && Paginator->IsSkipMessage(nullptr)) {
                          return;
                      }
                      if (!Trader) {
                          Trader = Main->AddTrader(TraderID);
                      }
                      Trader->EditOptionPositions().IsOptionPositionAdded(
                          ReadOptionPosition(Mess, P + 1, TraderID));
                  });
    if (!FMain.LocalPagination) {
        // The page's accounts are listed whole: one without a record holds no option position,
        // which a window waiting for its account's option listing must learn now.
        for (int I = 0; I < Main->Count(); ++I) {
            if (Structure::TTrader* Trader = Main->Traders(I)) {
                Trader->EditOptionPositions();
            }
        }
    }
    FMain.Dialogs().TradeListsChanged(-1, TTradeList::OptionPositions);
}
