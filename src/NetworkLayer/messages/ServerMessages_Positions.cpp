// Open positions: the complete set of one account with its sums (16), the positions of many
// accounts (31), and the server pages of positions and orders (142) and of coverage positions (143).

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"

#include <climits>

using namespace MessageValues;
using DecodeRecords::CheckRecord;
using DecodeRecords::ForEachRecord;
using DecodeRecords::IsRepeated;
using Structure::TCoveragePosition;
using Structure::TGroup;
using Structure::TPendingOrder;
using Structure::TPosition;
using Structure::TSimpleOrder;
using Structure::TTrader;

Structure::TSimpleOrder* ResolvePageItem(const Structure::TData& Data, const TPageItem& Item) {
    const TTrader* T = Data.MainFilter()->GetTraderByID(Item.TraderID);
    if (!T) {
        return nullptr;
    }
    switch (Item.Kind) {
    case TPageItem::pkPosition:
        return T->Positions->ByID(Item.ID);
    case TPageItem::pkPendingOrder:
        return T->PendingOrders->ByID(Item.ID);
    case TPageItem::pkCoveragePosition:
        return T->HedgePositions->ByID(Item.ID);
    }
    return nullptr;
}

void TServerMessages::DropStalePageItems(const TTrader& T, TPageItem::TKind Kind) {
    std::vector<TPageItem>& Page = FMain.PaginationPositions;
    const size_t Before = Page.size();
    std::erase_if(Page, [&](const TPageItem& I) {
        return I.Kind == Kind && I.TraderID == T.ID() && !ResolvePageItem(Data(), I);
    });
    IServerPaginator* Paginator = FMain.ServerPaginator();
    if (Page.size() != Before && Page.empty() && Paginator &&
        Paginator->CurrentGridType() == sCoveragePositions) {
        Paginator->BeginPage({sCoveragePositions});
    }
}

void TServerMessages::KeepPageItem(const TTrader& T, TPageItem::TKind Kind, int ID) {
    // The entry names the object by ID, so it finds the new object.
    std::vector<TPageItem>& Page = FMain.PaginationPositions;
    auto It = std::find_if(Page.begin(), Page.end(),
                           [&](const TPageItem& I) { return I.Kind == Kind && I.ID == ID; });
    if (It == Page.end()) {
        return;
    }
    const TGroup* Group = T.Group.get();
    if (Group && !Group->TradingInMoney) {
        It->TraderID = T.ID();
    } else {
        Page.erase(It);
    }
}

namespace {

// The caption with its "%s" placeholders replaced by Args in order.
QString FormatS(QString Caption, std::initializer_list<QString> Args) {
    qsizetype From = 0;
    for (const QString& Arg : Args) {
        const qsizetype At = Caption.indexOf(QLatin1String("%s"), From);
        if (At < 0) {
            break;
        }
        Caption.replace(At, 2, Arg);
        From = At + Arg.size();
    }
    return Caption;
}

// Message 142 record: 19 values.
constexpr TValueKind PagePositionKinds[] = {
    vkInteger, vkInteger, vkText,   vkText,   vkText,    vkText,   vkText,    vkDouble,  vkDouble, vkDouble,
    vkDouble,  vkDouble,  vkDouble, vkDouble, vkInteger, vkDouble, vkInteger, vkInteger, vkInteger};
// Message 143 record: 13 values.
constexpr TValueKind PageHedgeKinds[] = {vkInteger, vkInteger, vkText,   vkText,    vkText, vkText,   vkText,
                                         vkDouble,  vkDouble,  vkDouble, vkInteger, vkText, vkInteger};
constexpr TValueKind PageHeader[] = {vkInteger, vkDouble, vkDouble, vkInteger};

// The account of a page record (fields 1 to 5 at P + 1): a held account with a group is used as it
// is; otherwise the account (held or new) takes the record's names, leverage and group. A held
// account is filled in rather than replaced, so nothing that refers to it is left dangling.
TTrader* PageAccount(Structure::TData& Data, const TBaseMessage& M, int P, bool HasLeverage) {
    const int ID = AsInteger(M, P + 1);
    TTrader* T = Data.MainFilter()->GetTraderByID(ID);
    if (T && T->Group) {
        return T;
    }
    if (!T) {
        T = Data.MainFilter()->AddTrader(ID);
    }
    T->Name = AsText(M, P + 2);
    T->Surname = AsText(M, P + 3);
    T->Patronymic = AsText(M, P + 4);
    if (HasLeverage) {
        T->Leverage = AsInteger(M, P + 18);
    }
    if (TGroup* Group = Data.Groups()->GetByName(AsText(M, P + 5))) {
        Group->AddClientInList(ID);
        T->Group = Group;
        T->GroupID = Group->ID;
    }
    return T;
}

bool TradesInMoney(const TTrader& T) {
    const TGroup* Group = T.Group.get();
    return Group && Group->TradingInMoney;
}

// The page's grid, counters and totals (header values 0 to 3) once its records are read.
void EndPositionsPage(IMainForm& Main, const TBaseMessage& Mess, TGridType Grid, int RecordsCount) {
    const double TotalProfit = AsDouble(Mess, 1);
    const double TotalVolume = AsDouble(Mess, 2);
    Main.RefreshOrAddQueueGrid(Grid);
    if (IServerPaginator* Paginator = Main.ServerPaginator()) {
        Paginator->SetFullRecordsCount(Grid, AsInteger(Mess, 0));
        Paginator->SetRecordsCount(Grid, RecordsCount);
        Paginator->SetCurrentPage(Grid, AsInteger(Mess, 3));
        Paginator->EndLoad(Mess.PageLoad);
    }
    Main.FillSummaryLinePositionsInfo(TotalProfit, TotalVolume);
    Main.PaginationPositionsTotalVolume = TotalVolume;
    Main.PaginationPositionsTotalProfit = TotalProfit;
}

} // namespace

void TServerMessages::MesTraderTradePositions(TBaseMessage& Mess) {
    static constexpr TValueKind Header[] = {vkInteger, vkDouble, vkDouble, vkDouble, vkDouble,
                                            vkDouble,  vkDouble, vkText,   vkInteger};
    static constexpr TValueKind Kinds[] = {vkInteger, vkText,    vkDouble, vkDouble,  vkDouble,
                                           vkDouble,  vkDouble,  vkDouble, vkDouble,  vkInteger,
                                           vkDouble,  vkInteger, vkText,   vkInteger, vkInteger};
    constexpr int cFirst = 9;
    constexpr int cRecord = int(std::size(Kinds));
    const QString Decoder = QStringLiteral("MesTraderTradePositions");
    // The message is the account's complete set: a message with any bad record changes nothing,
    // since the positions it fails to list would otherwise be deleted.
    if (!CheckRecord(Decoder, QStringLiteral("header"), Mess, 0, Header)) {
        return;
    }
    if (!DecodeRecords::CheckRecords(Decoder, QStringLiteral("position"), Mess, cFirst, Kinds)) {
        DecodeRecords::LogBadMessage(Decoder, Mess, QStringLiteral("a position cannot be read"));
        return;
    }

    const bool ServerPaging = !FMain.LocalPagination;
    IDialogs& Dialogs = FMain.Dialogs();
    TTrader* T = Data().MainFilter()->AddTrader(AsInteger(Mess, 0));
    const int TraderID = T->ID();
    Structure::TAccountSums& S = T->CurrentSums;
    S.SumInput = AsDouble(Mess, 1);
    S.SumOutput = AsDouble(Mess, 2);
    S.SumInputBonus = AsDouble(Mess, 3);
    S.SumOutputBonus = AsDouble(Mess, 4);
    S.SumSpendBonus = AsDouble(Mess, 5);
    S.SumHistory = AsDouble(Mess, 6);

    QSet<int> Listed;
    QString LastSymbolName;
    double LastOpenPrice = 0;
    for (int P = cFirst; P < ValueCount(Mess); P += cRecord) {
        const int ID = AsInteger(Mess, P);
        if (IsRepeated(Decoder, Mess, Listed, ID)) {
            continue;
        }
        T->Positions->DeleteFromObjectListByID(QString::number(ID));
        auto Position = std::make_unique<TPosition>(ID);
        Position->Client = T;
        const QString SymbolName = AsText(Mess, P + 1);
        Position->Symbol = Data().Symbols()->GetSymbolByName(SymbolName);
        Position->TrailingStop = -1;
        Position->Volume = AsDouble(Mess, P + 2);
        Position->OpenPrice = AsDouble(Mess, P + 3);
        Position->Swap = AsDouble(Mess, P + 4);
        Position->OpenDate = AsDouble(Mess, P + 5);
        Position->TP = AsDouble(Mess, P + 6);
        Position->SL = AsDouble(Mess, P + 7);
        Position->Margin = AsDouble(Mess, P + 8);
        Position->PositionType = AsByte(Mess, P + 9);
        Position->Commission = AsDouble(Mess, P + 10);
        Position->OpenContractSize = AsInteger(Mess, P + 11);
        Position->LabelField = AsText(Mess, P + 12);
        Position->HedgeStrategyID = AsInteger(Mess, P + 13);
        Position->OrderID = AsInteger(Mess, P + 14);
        LastSymbolName = SymbolName;
        LastOpenPrice = Position->OpenPrice;
        const int OrderID = Position->OrderID;
        T->Positions->IsPositionAdded(Position.release());
        if (ServerPaging) {
            KeepPageItem(*T, TPageItem::pkPosition, ID);
        }
        if (Dialogs.IsChangePendingOrderFormShowing(TraderID, OrderID)) {
            Dialogs.ChangePendingOrderCloseAndMessage(
                FormatS(cMPFOrderPosition, {QString::number(ID), QString::number(OrderID)}));
        }
        if (Dialogs.IsWindowShowing(WindowClass::TDeleteOrderMessageForm) &&
            Dialogs.DeleteOrderID() == OrderID &&
            Dialogs.WindowTraderID(WindowClass::TDeleteOrderMessageForm) == TraderID) {
            Dialogs.DeleteOrderShowSMFormOrderPositionAndClose(ID);
        }
    }

    const int AutoPositionID = AsInteger(Mess, 8);
    if (AutoPositionID >= 0) {
        if (IAutoTradingThread* Thread = FMain.FindAccountThread(TraderID)) {
            Thread->SetNewPosition(T->Positions->ByID(AutoPositionID));
        }
    }
    // Value 8 is the copy trading's alone (negative after a manager's own order): the new order
    // window looks among the listed positions for the one its own request opened, and a message
    // listing only older ones leaves it waiting.
    if (IsNewOrderFormShowing() && !Listed.isEmpty() &&
        Dialogs.WindowTraderID(WindowClass::TNewOrderForm) == TraderID) {
        Dialogs.NewOrderCheckNeedToCloseFormAndShowMessage(0, LastSymbolName, LastOpenPrice);
    }
    if (Dialogs.WindowTraderID(WindowClass::TNewChangePositionForm) == TraderID) {
        if (Dialogs.IsWindowShowing(WindowClass::TNewChangePositionForm)) {
            Dialogs.ChangePositionCheckNeedToCloseFormAndShowMessage();
        }
        // Against the positions this message lists: the stale ones are removed only below.
        int PositionID = -1;
        double TakeProfit = 0, StopLoss = 0;
        if (Dialogs.IsWindowOpen(WindowClass::TNewChangePositionForm) &&
            Dialogs.ChangePositionValues(PositionID, TakeProfit, StopLoss) && !Listed.contains(PositionID)) {
            Dialogs.ChangePositionCloseFormPositionClosed();
        }
    }
    if (Dialogs.IsChangePendingOrderFormShowing(TraderID, INT_MIN)) {
        Dialogs.ChangePendingOrderRefreshOnPositionsServerMessage();
    }

    QSet<int> Removed;
    for (int I = T->Positions->Count() - 1; I >= 0; --I) {
        const int ID = T->Positions->Pattern(I)->ID();
        if (!Listed.contains(ID)) {
            T->Positions->DeleteFromObjectList(I);
            Removed.insert(ID);
        }
    }
    // The close-position window goes when its own position was removed; a change that keeps the
    // position leaves it open (its close result, message 78, ends a partial close).
    const int CloseID = Dialogs.ClosePositionID();
    if (CloseID != -1 && Removed.contains(CloseID)) {
        Dialogs.ClosePositionShowMessageAndClose(-1, false);
    }
    if (ServerPaging) {
        DropStalePageItems(*T, TPageItem::pkPosition);
    }
    Dialogs.TradeListsChanged(TraderID, TTradeList::Positions);
}

namespace {
// How many records from P on, one after another, name the account (their value 1): what its list
// grows by in this message, so that it is sized once.
int RecordsOfAccount(const TBaseMessage& Mess, int P, int Record, int AccountID) {
    int Count = 0;
    for (; CanRead(Mess, P + 1, vkInteger) && AsInteger(Mess, P + 1) == AccountID; P += Record) {
        ++Count;
    }
    return Count;
}
} // namespace

void TServerMessages::MesAllTraderTradePositions(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInteger, vkInteger, vkText,    vkDouble, vkDouble,
                                           vkDouble,  vkDouble,  vkDouble,  vkDouble, vkDouble,
                                           vkInteger, vkDouble,  vkInteger, vkText,   vkInteger};
    const QString Decoder = QStringLiteral("MesAllTraderTradePositions");
    Structure::TMainFilter* Main = Data().MainFilter();
    // An account's positions come one after another: its lookup and its joining the sub-filter are
    // done once for them. Nothing frees an account while the message is read.
    int LastAccountID = -1;
    TTrader* LastAccount = nullptr;
    bool LastJoined = false;
    // A few symbols serve thousands of positions: each name is looked up once per message.
    QHash<QString, Structure::TSymbol*> SymbolOf;
    ForEachRecord(Decoder, QStringLiteral("position"), Mess, 1, Kinds, [&](int P) {
        const int ID = AsInteger(Mess, P);
        const int AccountID = AsInteger(Mess, P + 1);
        if (!LastAccount || AccountID != LastAccountID) {
            LastAccount = Main->AddTrader(AccountID);
            LastAccount->Positions->Reserve(LastAccount->Positions->Count() +
                                            RecordsOfAccount(Mess, P, int(std::size(Kinds)), AccountID));
            LastAccountID = AccountID;
            LastJoined = false;
        }
        TTrader* T = LastAccount;
        auto Position = std::make_unique<TPosition>(ID);
        Position->Client = T;
        Position->TrailingStop = -1;
        const QString SymbolName = AsText(Mess, P + 2);
        auto Symbol = SymbolOf.constFind(SymbolName);
        if (Symbol == SymbolOf.constEnd()) {
            Symbol = SymbolOf.insert(SymbolName, Data().Symbols()->GetSymbolByName(SymbolName));
        }
        Position->Symbol = *Symbol;
        Position->Volume = AsDouble(Mess, P + 3);
        Position->OpenPrice = AsDouble(Mess, P + 4);
        Position->Swap = AsDouble(Mess, P + 5);
        Position->OpenDate = AsDouble(Mess, P + 6);
        Position->TP = AsDouble(Mess, P + 7);
        Position->SL = AsDouble(Mess, P + 8);
        Position->Margin = AsDouble(Mess, P + 9);
        Position->PositionType = AsByte(Mess, P + 10);
        Position->Commission = AsDouble(Mess, P + 11);
        Position->OpenContractSize = AsInteger(Mess, P + 12);
        Position->OrderID = AsInteger(Mess, P + 14);
        // A position the account holds already stays as it is; the records after it still count.
        if (!T->Positions->IsPositionAdded(Position.get())) {
            DecodeRecords::Log(
                Decoder,
                QStringLiteral("position %1 of account %2 held already, skipped").arg(ID).arg(T->ID()));
            return;
        }
        Position.release(); // the list owns it now
        if (Main->ClientTrade() && !LastJoined) {
            Main->ClientTrade()->AddTrader(T);
            LastJoined = true;
        }
    });
    FMain.Dialogs().TradeListsChanged(-1, TTradeList::Positions);
}

// --- Server pages of positions ---

void TServerMessages::MessPaginationBrokerGetPositions(TBaseMessage& Mess) {
    if (IsOtherPageLoad(Mess) || !FMain.IsSortFinished(Mess)) {
        return;
    }
    const QString Decoder = QStringLiteral("MessPaginationBrokerGetPositions");
    if (!CheckRecord(Decoder, QStringLiteral("header"), Mess, 0, PageHeader)) {
        return;
    }
    std::vector<TPageItem>& Page = FMain.PaginationPositions;
    Page.clear();
    const Structure::TAdditionalParametersSet Parameters = FMain.AdditionalParametersSet();
    QSet<int> Seen;
    ForEachRecord(Decoder, QStringLiteral("record"), Mess, 4, PagePositionKinds, [&](int P) {
        const int ID = AsInteger(Mess, P);
        const int Code = AsInteger(Mess, P + 14);
        const bool IsOrder = Code >= 100 && Code <= 103;
        if (!IsOrder && Code != 104 && Code != 105) {
            return;
        }
        // Orders and positions have IDs of their own, so a repeat is one within its kind.
        if (IsRepeated(Decoder, Mess, Seen, IsOrder ? -1 - ID : ID)) {
            return;
        }
        TTrader* T = PageAccount(Data(), Mess, P, true);
        std::unique_ptr<TSimpleOrder> Item;
        if (IsOrder) {
            auto Order = std::make_unique<TPendingOrder>(ID);
            Order->SetOrderKind(std::uint8_t(Code));
            Order->AdditionalParametersSet = Parameters;
            Item = std::move(Order);
        } else {
            auto Position = std::make_unique<TPosition>(ID);
            Position->AdditionalParametersSet = Parameters;
            Position->HedgeStrategyID = AsInteger(Mess, P + 16);
            Position->OpenContractSize = AsInteger(Mess, P + 17);
            Item = std::move(Position);
        }
        Item->Client = T;
        Item->TrailingStop = -1;
        Item->PositionType = std::uint8_t(Code);
        Item->Symbol = Data().Symbols()->GetSymbolByName(AsText(Mess, P + 6));
        Item->Volume = AsDouble(Mess, P + 7);
        Item->OpenPrice = AsDouble(Mess, P + 8);
        Item->Swap = AsDouble(Mess, P + 9);
        Item->OpenDate = AsDouble(Mess, P + 10);
        Item->TP = AsDouble(Mess, P + 11);
        Item->SL = AsDouble(Mess, P + 12);
        Item->Margin = AsDouble(Mess, P + 13);
        Item->Commission = AsDouble(Mess, P + 15);
        if (IsOrder) {
            Structure::TPendingOrders& Orders = T->EditPendingOrders();
            Orders.DeleteByID(ID);
            Orders.IsPendingOrderAdded(static_cast<TPendingOrder*>(Item.release()));
        } else {
            T->Positions->DeleteFromObjectListByID(QString::number(ID));
            T->Positions->IsPositionAdded(static_cast<TPosition*>(Item.release()));
        }
        if (!TradesInMoney(*T)) {
            Page.push_back({T->ID(), ID, IsOrder ? TPageItem::pkPendingOrder : TPageItem::pkPosition});
        }
    });
    EndPositionsPage(FMain, Mess, sCoveragePositions, int(Page.size()));
}

void TServerMessages::MessPaginationBrokerGetHedgePositions(TBaseMessage& Mess) {
    if (IsOtherPageLoad(Mess) || !FMain.IsSortFinished(Mess)) {
        return;
    }
    const QString Decoder = QStringLiteral("MessPaginationBrokerGetHedgePositions");
    if (!CheckRecord(Decoder, QStringLiteral("header"), Mess, 0, PageHeader)) {
        return;
    }
    std::vector<TPageItem>& Page = FMain.PaginationHedgePositions;
    Page.clear();
    DecodeRecords::ForEachNewRecord(Decoder, QStringLiteral("record"), Mess, 4, PageHedgeKinds, [&](int P) {
        const int ID = AsInteger(Mess, P);
        TTrader* T = PageAccount(Data(), Mess, P, false);
        auto Position = std::make_unique<TCoveragePosition>(ID);
        Position->Client = T;
        Position->TrailingStop = -1;
        Position->Symbol = Data().Symbols()->GetSymbolByName(AsText(Mess, P + 6));
        Position->Volume = AsDouble(Mess, P + 7);
        Position->OpenPrice = AsDouble(Mess, P + 8);
        Position->OpenDate = AsDouble(Mess, P + 9);
        Position->PositionType = AsByte(Mess, P + 10);
        Position->IDInMT = AsText(Mess, P + 11);
        Position->IDInKELM = AsInteger(Mess, P + 12);
        Structure::THedgePositions& Held = T->EditHedgePositions();
        Held.DeleteFromObjectListByID(QString::number(ID));
        Held.IsCoveragePositionAdded(Position.release());
        if (!TradesInMoney(*T)) {
            Page.push_back({T->ID(), ID, TPageItem::pkCoveragePosition});
        }
    });
    EndPositionsPage(FMain, Mess, sCoverageHedgePositions, int(Page.size()));
}
