// Pending orders: those of many accounts (32) and the complete set of one account (18).

#include "NetworkLayer/messages/ServerMessages.h"
#include "NetworkLayer/messages/ServerMessages_Records.h"

#include "NetworkLayer/Unit_ServerRequests.h"

#include <climits>

using namespace MessageValues;
using DecoderRecords::CheckRecord;
using DecoderRecords::IsRepeated;
using DecoderRecords::LogSkipped;
using Structure::TPendingOrder;
using Structure::TTrader;

namespace {

// The order fields of messages 32 and 18: kind, symbol and volume where the message has them, then
// the six values from P + 5 on (messages 32 and 18 agree from the open price on).
void ReadOrder(TPendingOrder& Order, const Structure::TData& Data, const TBaseMessage& M, int KindAt,
               int SymbolAt, int VolumeAt, int P) {
    const std::uint8_t Kind = AsByte(M, KindAt);
    Order.SetOrderKind(Kind);
    Order.PositionType = Kind;
    Order.Symbol = Data.Symbols()->GetSymbolByName(AsText(M, SymbolAt));
    Order.Volume = AsDouble(M, VolumeAt);
    Order.OpenPrice = AsDouble(M, P + 5);
    Order.OpenDate = AsDouble(M, P + 6);
    Order.TP = AsDouble(M, P + 7);
    Order.SL = AsDouble(M, P + 8);
    Order.LabelField = AsText(M, P + 9);
    Order.Amount = AsDouble(M, P + 10);
    Order.TrailingStop = -1;
}

} // namespace

void TServerMessages::MesPendingOrders(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInteger, vkInteger, vkInteger, vkText, vkDouble, vkDouble,
                                           vkDouble,  vkDouble,  vkDouble,  vkText, vkDouble};
    const QString Decoder = QStringLiteral("MesPendingOrders");
    for (int P = 1; P < ValueCount(Mess); P += int(std::size(Kinds))) {
        if (!CheckRecord(Decoder, QStringLiteral("order"), Mess, P, Kinds)) {
            continue;
        }
        const int TraderID = AsInteger(Mess, P);
        const int OrderID = AsInteger(Mess, P + 1);
        TTrader* T = Data().MainFilter()->AddTrader(TraderID);
        // An order the account holds already stays as it is; the records after it still count.
        if (T->PendingOrders->ByID(OrderID)) {
            LogSkipped(
                Decoder +
                QStringLiteral(": order %1 of account %2 held already, skipped").arg(OrderID).arg(TraderID));
            continue;
        }
        auto Order = std::make_unique<TPendingOrder>(OrderID);
        Order->Client = T;
        ReadOrder(*Order, Data(), Mess, P + 2, P + 3, P + 4, P);
        T->PendingOrders->IsPendingOrderAdded(Order.release());
    }
    IDialogs& Dialogs = FMain.Dialogs();
    if (Dialogs.IsChangePendingOrderFormShowing(INT_MIN, INT_MIN) &&
        !Dialogs.IsRefreshedOnPendingOrdersServerMessage()) {
        if (TServerRequests* Server = FMain.Server()) {
            Server->GetClientAssets(Dialogs.WindowTraderID(WindowClass::TChangePendingOrderForm),
                                    AnswerHandler(), mptHigh, 3);
        }
    }
}

void TServerMessages::MesPendingOrder(TBaseMessage& Mess) {
    static constexpr TValueKind Header[] = {vkInteger, vkText};
    static constexpr TValueKind Kinds[] = {vkInteger, vkInteger, vkText,   vkDouble, vkText,  vkDouble,
                                           vkDouble,  vkDouble,  vkDouble, vkText,   vkDouble};
    constexpr int cRecord = int(std::size(Kinds));
    const QString Decoder = QStringLiteral("MesPendingOrder");
    // The message is the account's complete set: one record left out would delete an order the
    // server still holds, so a message with any bad record changes nothing.
    if (!CheckRecord(Decoder, QStringLiteral("header"), Mess, 0, Header)) {
        return;
    }
    for (int P = 2; P < ValueCount(Mess); P += cRecord) {
        if (!CheckRecord(Decoder, QStringLiteral("order"), Mess, P, Kinds)) {
            LogSkipped(Decoder + QStringLiteral(": message skipped"));
            return;
        }
    }

    const bool ServerPaging = !FMain.LocalPagination;
    std::vector<TPageItem>& Page = FMain.PaginationPositions;
    TTrader* T = Data().MainFilter()->AddTrader(AsInteger(Mess, 0));
    QSet<int> Listed;
    QString LastSymbolName;
    bool AnyRead = false;
    for (int P = 2; P < ValueCount(Mess); P += cRecord) {
        const int OrderID = AsInteger(Mess, P);
        if (IsRepeated(Decoder, Listed, OrderID)) {
            continue;
        }
        T->PendingOrders->DeleteByID(OrderID);
        auto Order = std::make_unique<TPendingOrder>(OrderID);
        Order->Client = T;
        ReadOrder(*Order, Data(), Mess, P + 1, P + 2, P + 3, P);
        LastSymbolName = AsText(Mess, P + 2);
        T->PendingOrders->IsPendingOrderAdded(Order.release());
        AnyRead = true;
        if (ServerPaging) {
            // The page entry names the order by ID, so it finds the new object; it stays only for a
            // group that trades by volume.
            auto It = std::find_if(Page.begin(), Page.end(), [OrderID](const TPageItem& I) {
                return I.Kind == TPageItem::pkPendingOrder && I.ID == OrderID;
            });
            if (It != Page.end()) {
                const Structure::TGroup* Group = T->Group.get();
                if (Group && !Group->TradingInMoney) {
                    It->TraderID = T->ID();
                } else {
                    Page.erase(It);
                }
            }
        }
    }

    IDialogs& Dialogs = FMain.Dialogs();
    if (IsNewOrderFormShowing() && AnyRead && Dialogs.WindowTraderID(WindowClass::TNewOrderForm) == T->ID()) {
        Dialogs.NewOrderCheckNeedToCloseFormAndShowMessage(1, LastSymbolName, 0);
    }
    for (int I = T->PendingOrders->Count() - 1; I >= 0; --I) {
        if (!Listed.contains(T->PendingOrders->Pattern(I)->ID())) {
            T->PendingOrders->DeleteFromObjectList(I);
        }
    }
    if (Dialogs.IsChangePendingOrderFormShowing(T->ID(), INT_MIN) &&
        !Dialogs.IsRefreshedOnPendingOrderServerMessage()) {
        if (TServerRequests* Server = FMain.Server()) {
            Server->GetClientAssets(T->ID(), AnswerHandler(), mptHigh, 3);
        }
    }
    const int DeleteOrderID = Dialogs.DeleteOrderID();
    if (DeleteOrderID != -1 && !T->PendingOrders->ByID(DeleteOrderID) && IsDeleteOrderExecuting()) {
        Dialogs.DeleteOrderNeedToCloseFormAndShowMessage();
    }
    if (ServerPaging) {
        const size_t Before = Page.size();
        std::erase_if(Page, [T](const TPageItem& I) {
            return I.Kind == TPageItem::pkPendingOrder && I.TraderID == T->ID() &&
                   !T->PendingOrders->ByID(I.ID);
        });
        IServerPaginator* Paginator = FMain.ServerPaginator();
        if (Page.size() != Before && Page.empty() && Paginator &&
            Paginator->CurrentGridType() == sCoveragePositions) {
            Paginator->BeginPage({sCoveragePositions});
        }
    }
}
