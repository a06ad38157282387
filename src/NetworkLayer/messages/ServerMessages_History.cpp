// History: the balance operations (20), closed trades (21) and executed pending orders (37) of one
// account, the closed trades of many accounts (10, 39), and the trade report in chained parts
// (141) or as one server page (145).

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "NetworkLayer/Unit_ServerRequests.h"

#include <QSet>

#include <algorithm>
#include <array>

using namespace MessageValues;
using DecodeRecords::CheckRecord;
using DecodeRecords::ForEachRecord;
using Structure::TDeal;
using Structure::TDeposit;
using Structure::TExecutedOrder;

namespace {

// The members of a deal record, in the order of their kinds below.
enum TDealField : std::uint8_t {
    dfID,
    dfTraderID,
    dfSymbolName,
    dfVolume,
    dfOpenPrice,
    dfClosePrice,
    dfSwap,
    dfOpenDate,
    dfCloseDate,
    dfTypeOfClosure,
    dfClosedPositionID,
    dfTakeProfit,
    dfStopLoss,
    dfOperationType,
    dfProfit,
    dfCommission,
    dfBalance,
    dfDepositClosePrice,
    dfQuoteClosePrice,
    dfSpendBonus,
    dfLabelField,
    dfMargin,
    dfOpeningOrder,
    dfGroupName,
    dfClientFIO,
    dfCount
};

constexpr TValueKind DealFieldKinds[dfCount] = {
    vkInteger, vkInteger, vkText,   vkDouble, vkDouble, vkDouble, vkDouble, vkDouble, vkDouble,
    vkInteger, vkInteger, vkDouble, vkDouble, vkText,   vkDouble, vkDouble, vkDouble, vkDouble,
    vkDouble,  vkDouble,  vkText,   vkDouble, vkText,   vkText,   vkText};

// Where each member sits in a record of one message (-1: not carried).
struct TDealLayout {
    int Length;
    int First;
    int Pos[dfCount];
    // The kind of each value of a record; every value carries one member.
    constexpr std::array<TValueKind, dfCount> Kinds() const {
        std::array<TValueKind, dfCount> K{};
        for (int F = 0; F < dfCount; ++F) {
            if (Pos[F] >= 0) {
                K[size_t(Pos[F])] = DealFieldKinds[F];
            }
        }
        return K;
    }
    constexpr bool CarriesEveryValue() const {
        for (int P = 0; P < Length; ++P) {
            int Members = 0;
            for (int F = 0; F < dfCount; ++F) {
                Members += Pos[F] == P ? 1 : 0;
            }
            if (Members != 1) {
                return false;
            }
        }
        return true;
    }
};

// clang-format off
//                                     ID  Tr Sy Vo OP CP Sw OD CD TC CI  TP  SL  OT  Pr  Co  Ba  DC  QC  SB  La  Ma  OO  GN  CF
constexpr TDealLayout Layout21  = {22, 2, {0, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, -1, -1}};
constexpr TDealLayout Layout10  = {21, 1, {0,  1, 2, 3, 6, 7, 8, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, -1, 19, -1, 20, -1, -1}};
constexpr TDealLayout Layout141 = {22, 0, {0,  1, 2, 3, 6, 7, 8, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, -1, 19, 21, 20, -1, -1}};
constexpr TDealLayout Layout145 = {24, 5, {0,  1, 2, 3, 6, 7, 8, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, -1, 19, 23, 20, 21, 22}};
// clang-format on
static_assert(Layout21.CarriesEveryValue() && Layout10.CarriesEveryValue() && Layout141.CarriesEveryValue() &&
              Layout145.CarriesEveryValue());

// Fills the members the layout carries; the record was checked against the layout's kinds.
void ReadDeal(const TBaseMessage& M, int Start, const TDealLayout& L, const Structure::TData& Data,
              TDeal& D) {
    auto Has = [&](TDealField F) { return L.Pos[F] >= 0; };
    auto I = [&](TDealField F) { return AsInteger(M, Start + L.Pos[F]); };
    auto R = [&](TDealField F) { return AsDouble(M, Start + L.Pos[F]); };
    auto T = [&](TDealField F) { return AsText(M, Start + L.Pos[F]); };
    D.ID = I(dfID);
    if (Has(dfTraderID)) {
        D.TraderID = I(dfTraderID);
    }
    D.SymbolName = T(dfSymbolName);
    D.Symbol = Data.Symbols()->GetSymbolByName(D.SymbolName);
    D.Volume = R(dfVolume);
    D.OpenPrice = R(dfOpenPrice);
    D.ClosePrice = R(dfClosePrice);
    D.Swap = R(dfSwap);
    D.OpenDate = R(dfOpenDate);
    D.CloseDate = R(dfCloseDate);
    D.TypeOfClosure = I(dfTypeOfClosure);
    D.ClosedPositionID = I(dfClosedPositionID);
    D.TakeProfit = R(dfTakeProfit);
    D.StopLoss = R(dfStopLoss);
    D.OperationType = T(dfOperationType);
    D.Profit = R(dfProfit);
    D.Commission = R(dfCommission);
    D.Balance = R(dfBalance);
    D.DepositClosePrice = R(dfDepositClosePrice);
    D.QuoteClosePrice = R(dfQuoteClosePrice);
    if (Has(dfSpendBonus)) {
        D.SpendBonus = R(dfSpendBonus);
    }
    D.LabelField = T(dfLabelField);
    if (Has(dfMargin)) {
        D.Margin = R(dfMargin);
    }
    D.OpeningOrder = T(dfOpeningOrder);
    if (Has(dfGroupName)) {
        D.GroupName = T(dfGroupName);
        D.ClientFIO = T(dfClientFIO);
    }
}

// Reads every whole, well-formed deal record of the layout; OnDeal decides what becomes of it.
// Returns false when a record was skipped.
template <class F>
bool ForEachDeal(const TBaseMessage& M, const TDealLayout& L, const Structure::TData& Data,
                 const QString& Decoder, F&& OnDeal) {
    const std::array<TValueKind, dfCount> Kinds = L.Kinds();
    return ForEachRecord(Decoder, QStringLiteral("deal"), M, L.First, Kinds.data(), L.Length, [&](int Start) {
        auto D = std::make_unique<TDeal>();
        ReadDeal(M, Start, L, Data, *D);
        OnDeal(std::move(D));
    });
}

// Lists a deal under its ID (the key is taken before the deal is handed over).
void AddDeal(Structure::TDeals& Deals, std::unique_ptr<TDeal> D) {
    const QString Key = QString::number(D->ID);
    Deals.AddOwned(Key, std::move(D));
}

// Value 0 of the one-account messages (20, 21, 37): the account whose history the message replaces.
// False (and logged) when it is not an account ID: the message is then ignored.
bool ReadHistoryAccount(const TBaseMessage& Mess, const QString& Decoder, int& TraderID) {
    static constexpr TValueKind Kinds[] = {vkInteger};
    if (!CheckRecord(Decoder, QStringLiteral("account ID"), Mess, 0, Kinds)) {
        return false;
    }
    TraderID = AsInteger(Mess, 0);
    return true;
}

template <class T> void SortPointers(std::vector<T*>& Items, int (*Compare)(const T*, const T*)) {
    std::stable_sort(Items.begin(), Items.end(),
                     [Compare](const T* A, const T* B) { return Compare(A, B) < 0; });
}

} // namespace

void TServerMessages::mesHistoryDeposit(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("mesHistoryDeposit");
    int TraderID = 0;
    if (!ReadHistoryAccount(Mess, Decoder, TraderID)) {
        return;
    }
    Data().DeleteDepositsByTrader(TraderID);
    static const TValueKind Kinds[] = {vkInteger, vkDouble, vkDouble, vkText, vkInteger, vkText};
    ForEachRecord(Decoder, QStringLiteral("deposit"), Mess, 2, Kinds, [&](int P) {
        auto* D = new TDeposit;
        D->DepositID = AsInteger(Mess, P);
        D->TraderID = TraderID;
        D->OperationDate = AsDouble(Mess, P + 1);
        D->Equity = AsDouble(Mess, P + 2);
        D->SetComment(AsText(Mess, P + 3));
        D->Status = AsByte(Mess, P + 4);
        D->Manager = AsText(Mess, P + 5);
        Data().Deposits.push_back(D);
    });
    SortPointers(Data().Deposits, &Structure::CompareDepositsByDate);
}

void TServerMessages::mesHistoryOperation(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("mesHistoryOperation");
    int TraderID = 0;
    if (!ReadHistoryAccount(Mess, Decoder, TraderID)) {
        return;
    }
    Data().DeleteDealsByTrader(TraderID);
    Structure::TTrader* Client = Data().MainFilter()->GetTraderByID(TraderID);
    ForEachDeal(Mess, Layout21, Data(), Decoder, [&](std::unique_ptr<TDeal> D) {
        D->TraderID = TraderID;
        D->Client = Client;
        AddDeal(*Data().Deals(), std::move(D));
    });
    Data().Deals()->SortByDate();
}

void TServerMessages::mesHistoryDelayedOrders(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("mesHistoryDelayedOrders");
    int TraderID = 0;
    if (!ReadHistoryAccount(Mess, Decoder, TraderID)) {
        return;
    }
    Data().DeleteExecutedOrdersByTrader(TraderID);
    static const TValueKind Kinds[] = {vkInteger, vkInteger, vkText,   vkDouble,  vkDouble,
                                       vkDouble,  vkDouble,  vkDouble, vkInteger, vkDouble,
                                       vkDouble,  vkText,    vkDouble, vkDouble,  vkDouble};
    ForEachRecord(Decoder, QStringLiteral("order"), Mess, 2, Kinds, [&](int P) {
        auto* O = new TExecutedOrder;
        O->ID = AsInteger(Mess, P);
        O->TraderID = TraderID;
        O->OrderKind = AsByte(Mess, P + 1);
        O->SymbolName = AsText(Mess, P + 2);
        O->Symbol = Data().Symbols()->GetSymbolByName(O->SymbolName);
        O->Volume = AsDouble(Mess, P + 3);
        O->OpenPrice = AsDouble(Mess, P + 4);
        O->OpenDate = AsDouble(Mess, P + 5);
        O->CloseDate = AsDouble(Mess, P + 6);
        O->ClosePrice = AsDouble(Mess, P + 7);
        O->Status = AsInteger(Mess, P + 8);
        O->TakeProfit = AsDouble(Mess, P + 9);
        O->StopLoss = AsDouble(Mess, P + 10);
        O->LabelField = AsText(Mess, P + 11);
        O->Margin = AsDouble(Mess, P + 12);
        O->Amount = AsDouble(Mess, P + 13);
        O->ExecutedContractSize = AsDouble(Mess, P + 14);
        Data().ExecutedOrders.push_back(O);
    });
    SortPointers(Data().ExecutedOrders, &Structure::CompareExecutedOrdersByDate);
}

void TServerMessages::messAllHistoryOperation(TBaseMessage& Mess) {
    const Structure::TMainFilter* Main = Data().MainFilter();
    ForEachDeal(Mess, Layout10, Data(), QStringLiteral("messAllHistoryOperation"),
                [&](std::unique_ptr<TDeal> D) {
                    D->Client = Main->GetTraderByID(D->TraderID);
                    AddDeal(*Data().Deals(), std::move(D));
                });
}

void TServerMessages::MessPartOfHistoryOperations(TBaseMessage& Mess) {
    const Structure::TMainFilter* Main = Data().MainFilter();
    const int Held = Data().Deals()->Count();
    const bool AllRead = ForEachDeal(Mess, Layout141, Data(), QStringLiteral("MessPartOfHistoryOperations"),
                                     [&](std::unique_ptr<TDeal> D) {
                                         D->Client = Main->GetTraderByID(D->TraderID);
                                         AddDeal(*Data().Deals(), std::move(D));
                                     });
    Data().Deals()->SortByDate();
    FMain.IsReportTradeLoaded = true;
    if (FMain.LocalPagination) {
        FMain.HidePreloader();
        FMain.SignLoaderStartStop(true);
    }
    TServerRequests* Server = FMain.Server();
    // An empty part ends the report. So does a bad one: the next part is asked for by the number of
    // deals held, which a skipped record would put out of step. So does a part of deals held
    // already: asking again by the same number would repeat it for ever.
    if (ValueCount(Mess) == 0 || !AllRead || !Server || Data().Deals()->Count() <= Held) {
        FMain.SignLoaderStartStop(false);
        FMain.SetControlEnabled(mcReportTradeDownloadButton, true);
        FMain.ChangeStateComponent(mcReportTradeDownloadButton);
        FMain.SetLockMainContent(false);
        FMain.LockedWindows().Unlock(WindowClass::TMainForm);
        return;
    }
    const Structure::TGroup* Group =
        Data().Groups()->GetByCharactersDescription(FMain.ReportTradeGroupsCmbText());
    Server->Broker_GetPartOfOperationsByGroupAndDate(
        Group ? Group->ID : 0, FMain.FilterReportTrade.DateFilter.StartDate,
        FMain.FilterReportTrade.DateFilter.EndDate, Data().Deals()->Count(), AnswerHandler(), mptHigh, 1);
}

void TServerMessages::messPaginationHistoryOperation(TBaseMessage& Mess) {
    if (IsOtherPageLoad(Mess)) {
        return;
    }
    const QString Decoder = QStringLiteral("messPaginationHistoryOperation");
    IServerPaginator* Paginator = FMain.ServerPaginator();
    static const TValueKind Header[] = {vkInteger, vkDouble, vkDouble, vkInteger};
    if (!CheckRecord(Decoder, QStringLiteral("header"), Mess, 1, Header)) {
        // The page stays as it was, but its load ends.
        if (Paginator) {
            Paginator->EndLoad(Mess.PageLoad);
        }
        return;
    }
    Structure::TDeals& Deals = *Data().Deals();
    Deals.Clear();
    const int FullCount = AsInteger(Mess, 1);
    Deals.SumProfitDeals = AsDouble(Mess, 2);
    Deals.SumVolumeDeals = AsDouble(Mess, 3);
    const int Page = AsInteger(Mess, 4);
    QList<int> TraderIDs; // distinct, in the order first met
    QSet<int> Seen;
    ForEachDeal(Mess, Layout145, Data(), Decoder, [&](std::unique_ptr<TDeal> D) {
        if (!Seen.contains(D->TraderID)) {
            Seen.insert(D->TraderID);
            TraderIDs << D->TraderID;
        }
        AddDeal(Deals, std::move(D));
    });
    FMain.RefreshOrAddQueueGrid(sReportTrade);
    if (Paginator) {
        Paginator->SetFullRecordsCount(sReportTrade, FullCount);
        Paginator->SetRecordsCount(sReportTrade, Deals.Count());
        Paginator->SetCurrentPage(sReportTrade, Page);
        Paginator->EndLoad(Mess.PageLoad);
    }
    if (!FMain.LocalPagination) {
        if (TServerRequests* Server = FMain.Server()) {
            Server->Broker_GetTradersDataByArrayID(TraderIDs, AnswerHandler(), mptHigh, 1);
        }
    }
}
