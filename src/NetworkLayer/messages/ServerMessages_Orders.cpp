// Pending orders: those of many accounts (32) and the complete set of one account (18).

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "NetworkLayer/Unit_ServerRequests.h"

#include <climits>

using namespace MessageValues;
using DecodeRecords::CheckRecord;
using DecodeRecords::IsRepeated;
using Structure::TPendingOrder;
using Structure::TTrader;

namespace {

// The order fields of messages 32 and 18: kind, symbol and volume where the message has them, then
// the six values from P + 5 on (messages 32 and 18 agree from the open price on).
void ReadOrder(TPendingOrder& Order, const Structure::TData& Data, const TBaseMessage& M, int KindAt,
               int SymbolAt, int VolumeAt, int P) {
    // The one kind byte sets both the order kind and PositionType, so the two agree.
    const std::uint8_t Kind = AsByte(M, KindAt);
    Order.SetOrderKind(Kind);
    Order.PositionType = Kind;
    Order.Symbol = Data.Symbols()->GetSymbolByName(AsText(M, SymbolAt));
    Order.Volume = AsDouble(M, VolumeAt);
    // In message 32 the volume stands at P + 4, right before the price. In message 18 it stands at
    // P + 3, and the text at P + 4 is not read.
    Order.OpenPrice = AsDouble(M, P + 5);
    Order.OpenDate = AsDouble(M, P + 6);
    Order.TP = AsDouble(M, P + 7);
    Order.SL = AsDouble(M, P + 8);
    Order.LabelField = AsText(M, P + 9);
    Order.Amount = AsDouble(M, P + 10);
    // No value is read for the trailing stop, so each order from these messages starts with -1.
    Order.TrailingStop = -1;
}

} // namespace

// Only adds orders: one that the message leaves out stays with its account, unlike in
// MesPendingOrder, which removes it.
void TServerMessages::MesPendingOrders(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInteger, vkInteger, vkInteger, vkText, vkDouble, vkDouble,
                                           vkDouble,  vkDouble,  vkDouble,  vkText, vkDouble};
    const QString Decoder = QStringLiteral("MesPendingOrders");
    DecodeRecords::ForEachRecord(Decoder, QStringLiteral("order"), Mess, 1, Kinds, [&](int P) {
        const int TraderID = AsInteger(Mess, P);
        const int OrderID = AsInteger(Mess, P + 1);
        TTrader* T = Data().MainFilter()->AddTrader(TraderID);
        // An order the account holds already stays as it is; the records after it still count.
        if (T->PendingOrders->ByID(OrderID)) {
            DecodeRecords::Log(
                Decoder,
                QStringLiteral("order %1 of account %2 held already, skipped").arg(OrderID).arg(TraderID));
            // Leaves the lambda for this record only, not the method.
            return;
        }
        auto Order = std::make_unique<TPendingOrder>(OrderID);
        Order->Client = T;
        ReadOrder(*Order, Data(), Mess, P + 2, P + 3, P + 4, P);
        // The list takes over the order here; the unique_ptr owned it while its fields were being
        // filled.
        T->EditPendingOrders().IsPendingOrderAdded(Order.release());
    });
    IDialogs& Dialogs = FMain.Dialogs();
    // This message covers many accounts, so the account to ask for comes from the open window and
    // not from the message.
    if (Dialogs.IsChangePendingOrderFormShowing(INT_MIN, INT_MIN) &&
        !Dialogs.IsRefreshedOnPendingOrdersServerMessage()) {
        if (TServerRequests* Server = FMain.Server()) {
            Server->GetClientAssets(Dialogs.WindowTraderID(WindowClass::TChangePendingOrderForm),
                                    AnswerHandler(), mptHigh, 3);
        }
    }
    Dialogs.TradeListsChanged(-1, TTradeList::Orders);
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
    // Done before AddTrader, so a rejected message does not even add the account.
    if (!DecodeRecords::CheckRecords(Decoder, QStringLiteral("order"), Mess, 2, Kinds)) {
        DecodeRecords::LogBadMessage(Decoder, Mess, QStringLiteral("an order cannot be read"));
        return;
    }

    const bool ServerPaging = !FMain.LocalPagination;
    TTrader* T = Data().MainFilter()->AddTrader(AsInteger(Mess, 0));
    // Filled through IsRepeated while the orders are read, and used below to find the orders to
    // remove. Of two records with the same ID the first one counts.
    QSet<int> Listed;
    QString LastSymbolName;
    bool AnyRead = false;
    // Records start after the two header values and are 11 long: the first at 2, the second at 13.
    // A message with the header alone skips the loop.
    for (int P = 2; P < ValueCount(Mess); P += cRecord) {
        const int OrderID = AsInteger(Mess, P);
        if (IsRepeated(Decoder, Mess, Listed, OrderID)) {
            continue;
        }
        Structure::TPendingOrders& Orders = T->EditPendingOrders();
        // An order already held is replaced by a new object with the message's values, where
        // MesPendingOrders would keep the old one. Pointers to the old order must not be kept
        // across this call.
        Orders.DeleteByID(OrderID);
        auto Order = std::make_unique<TPendingOrder>(OrderID);
        Order->Client = T;
        ReadOrder(*Order, Data(), Mess, P + 1, P + 2, P + 3, P);
        LastSymbolName = AsText(Mess, P + 2);
        Orders.IsPendingOrderAdded(Order.release());
        AnyRead = true;
        if (ServerPaging) {
            KeepPageItem(*T, TPageItem::pkPendingOrder, OrderID);
        }
    }

    IDialogs& Dialogs = FMain.Dialogs();
    // An empty set leaves the new-order window alone. Otherwise the window is given the symbol of
    // the last record read, as the message has it.
    if (IsNewOrderFormShowing() && AnyRead && Dialogs.WindowTraderID(WindowClass::TNewOrderForm) == T->ID()) {
        Dialogs.NewOrderCheckNeedToCloseFormAndShowMessage(1, LastSymbolName, 0);
    }
    // Runs from the end because a deletion shifts the orders behind it. With 5, 6, 7 held and 5, 7
    // listed, index 1 is deleted and index 0 is still order 5. When nothing is listed, all of the
    // account's orders go.
    for (int I = T->PendingOrders->Count() - 1; I >= 0; --I) {
        if (!Listed.contains(T->PendingOrders->Pattern(I)->ID())) {
            T->EditPendingOrders().DeleteFromObjectList(I);
        }
    }
    if (Dialogs.IsChangePendingOrderFormShowing(T->ID(), INT_MIN) &&
        !Dialogs.IsRefreshedOnPendingOrderServerMessage()) {
        if (TServerRequests* Server = FMain.Server()) {
            Server->GetClientAssets(T->ID(), AnswerHandler(), mptHigh, 3);
        }
    }
    // Has to follow the removal loop: until then the deleted order would still be found by ByID
    // and its window would stay open.
    const int DeleteOrderID = Dialogs.DeleteOrderID();
    if (DeleteOrderID != -1 && Dialogs.WindowTraderID(WindowClass::TDeleteOrderMessageForm) == T->ID() &&
        !T->PendingOrders->ByID(DeleteOrderID) && IsDeleteOrderExecuting()) {
        Dialogs.DeleteOrderNeedToCloseFormAndShowMessage();
    }
    // Must come after the reading loop, which has passed each order it stored to KeepPageItem.
    if (ServerPaging) {
        DropStalePageItems(*T, TPageItem::pkPendingOrder);
    }
    // Comes last, so the windows are told once the account's set is complete.
    Dialogs.TradeListsChanged(T->ID(), TTradeList::Orders);
}
