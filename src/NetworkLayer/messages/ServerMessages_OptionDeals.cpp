// Closed option deals: message 113 and the answer to request 1111 fill TData.OptionDeals, the
// answer to request 1120 fills TData.RiskDeskOptionDeals. Each message replaces the deals of the
// accounts it names.

#include "NetworkLayer/messages/ServerMessages.h"

#include "NetworkLayer/messages/ServerMessages_Records.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QSet>

#include <algorithm>

using namespace MessageValues;

namespace {

// One deal takes 17 values, and this table's length is also the step from one record to the next.
// ReadOptionDeal reads by fixed offsets, so a kind added or moved here needs the same change
// there.
constexpr TValueKind OptionDealKinds[] = {vkInteger, vkText,   vkText,   vkInteger, vkInteger, vkDouble,
                                          vkDouble,  vkDouble, vkDouble, vkInteger, vkDouble,  vkInteger,
                                          vkDouble,  vkDouble, vkDouble, vkBoolean, vkDouble};

// Checks nothing itself: P must be the start of a record that CanReadRecord has accepted against
// OptionDealKinds.
TOptionDeal ReadOptionDeal(const TBaseMessage& M, int P) {
    TOptionDeal D;
    D.ID = AsInteger(M, P);
    D.SettingName = AsText(M, P + 1);
    D.SymbolName = AsText(M, P + 2);
    D.OptionType = TOptionType(AsByte(M, P + 3));
    D.Direction = TOptionDirection(AsByte(M, P + 4));
    D.OpenPrice = AsDouble(M, P + 5);
    D.OpenDate = AsDouble(M, P + 6);
    D.ClosePrice = AsDouble(M, P + 7);
    D.CloseDate = AsDouble(M, P + 8);
    D.InvestmentSum = AsInteger(M, P + 9);
    D.Payout = AsDouble(M, P + 10);
    D.TraderID = AsInteger(M, P + 11);
    D.Balance = AsDouble(M, P + 12);
    D.TopBorderPrice = AsDouble(M, P + 13);
    D.BottomBorderPrice = AsDouble(M, P + 14);
    D.IsEarlyClosing = AsBoolean(M, P + 15);
    D.SpendBonus = AsDouble(M, P + 16);
    return D;
}

using TDeleteByTrader = void (Structure::TData::*)(int TraderID);

// DeleteByTrader has to delete from the same vector that is passed as Target; otherwise an
// account's old deals would stay beside its new ones.
void DecodeOptionDeals(Structure::TData& Data, const TBaseMessage& Mess, std::vector<TOptionDeal>& Target,
                       TDeleteByTrader DeleteByTrader, const QString& Prefix) {
    Structure::TMainFilter& Main = *Data.MainFilter();
    // A trailing partial deal is not read.
    const int Whole =
        WholeRecords(Mess, 0, int(std::size(OptionDealKinds))) * int(std::size(OptionDealKinds));
    // Deals are gathered aside first, so the accounts to clear are known before Target is touched.
    // With 40 values Whole is 34: two deals are read and the last six values are ignored.
    std::vector<TOptionDeal> Deals;
    for (int P = 0; P < Whole; P += int(std::size(OptionDealKinds))) {
        if (CanReadRecord(Mess, P, OptionDealKinds)) {
            Deals.push_back(ReadOptionDeal(Mess, P));
        } else {
            // Only this record is dropped; the deals after it still count.
            DecodeRecords::LogBadRecord(Prefix, Mess, P);
        }
    }
    // With no whole deal the message names no account, so the flag on the accounts tells whose
    // deals to clear. A message whose deals are all unreadable has Whole above 0 and clears
    // nothing.
    if (Whole == 0) {
        for (int I = 0; I < Main.Count(); ++I) {
            Structure::TTrader* T = Main.GetTrader(I);
            if (T && T->IsOptionDealDeleted) {
                (Data.*DeleteByTrader)(T->ID());
                T->IsOptionDealDeleted = false;
            }
        }
    }
    // Each account's old deals go once per message, so that deals of one account arriving in two
    // separate runs are all kept.
    QSet<int> Replaced;
    for (const TOptionDeal& D : Deals) {
        if (Replaced.contains(D.TraderID)) {
            continue;
        }
        Replaced.insert(D.TraderID);
        (Data.*DeleteByTrader)(D.TraderID);
        // An account missing from the main filter still gets its deals replaced; it just has no
        // flag to reset.
        if (Structure::TTrader* T = Main.GetTraderByID(D.TraderID); T && T->IsOptionDealDeleted) {
            T->IsOptionDealDeleted = false;
        }
    }
    Target.insert(Target.end(), Deals.begin(), Deals.end());
    // Latest close first, equal closes by rising ID: closes 5, 7, 7 with IDs 3, 9, 4 end up as IDs
    // 4, 9, 3. The whole vector is sorted again because the new deals were appended at its end.
    std::stable_sort(Target.begin(), Target.end(), [](const TOptionDeal& A, const TOptionDeal& B) {
        return A.CloseDate != B.CloseDate ? A.CloseDate > B.CloseDate : A.ID < B.ID;
    });
}

} // namespace

void TServerMessages::ProcessOptionDeals(TBaseMessage& Mess) {
    DecodeOptionDeals(Data(), Mess, Data().OptionDeals, &Structure::TData::DeleteOptionDealsByTrader,
                      QStringLiteral("Error while ProcessOptionDeals: "));
}

void TServerMessages::ProcessRiskDeskOptionDeals(TBaseMessage& Mess) {
    DecodeOptionDeals(Data(), Mess, Data().RiskDeskOptionDeals,
                      &Structure::TData::DeleteRiskDeskOptionDealsByTrader,
                      QStringLiteral("Error while ProcessRiskDeskOptionDeals: "));
}
