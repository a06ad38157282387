#pragma once

// A small model for the trade calculations (symbols with quotes, groups, accounts with positions, the
// server's symbol list) and a recording host for the trade requests.

#include "NetworkLayer/ServerRequests_fixture.h"
#include "model/Structure.h"
#include "model/nlSymbolsList.h"
#include "trading/copytrading/AutoTradingAnswerSlot.h"
#include "trading/rules/TradeHost.h"

#include <QHash>
#include <QStringList>

#include <memory>

struct TTradeModel {
    Structure::TData Data;
    std::shared_ptr<nlSymbolsList::TSymbolsList> ServerSymbols =
        std::make_shared<nlSymbolsList::TSymbolsList>();

    // A quoted symbol (time 1) with 5 digits unless told otherwise; also put in the server's list.
    Structure::TSymbol*
    AddSymbol(const QString& Name, TCalculationType Type, int ContractSize, double Percentage, double Bid,
              double Ask, int Digits = 5,
              Unit_QueryTypes::TSymbolCoverageMarginStrategy Strategy = Unit_QueryTypes::cmsOff);
    Structure::TGroup* AddGroup(int ID, const QString& Currency, TPositionStep Step = ps0_01,
                                bool TradingInMoney = false, Structure::TSymbol* DepositSymbol = nullptr,
                                int DepositLocation = 0);
    // An account of the main filter with that balance (SumInput).
    Structure::TTrader* AddTrader(int ID, Structure::TGroup* Group, int Leverage = 100,
                                  double Balance = 10000);
    // A position whose open price is the current closing price: no profit.
    Structure::TPosition* AddPosition(Structure::TTrader* Trader, int ID, Structure::TSymbol* Symbol,
                                      std::uint8_t Side, double Volume, double Margin);
    Structure::TPendingOrder* AddPendingOrder(Structure::TTrader* Trader, int ID, Structure::TSymbol* Symbol,
                                              std::uint8_t Kind, double Volume, double Price);
};

// The host of the trade requests: the model above, a recording connection object, and what the
// requests showed and released.
class TRecordingTradeHost : public ITradeHost {
public:
    explicit TRecordingTradeHost(TTradeModel& Model) : FModel(Model) {}

    Structure::TData* Data() override { return &FModel.Data; }
    std::shared_ptr<nlSymbolsList::TSymbolsList> ServerSymbols() override {
        return HasServerSymbols ? FModel.ServerSymbols : nullptr;
    }
    TServerRequests* Server() override { return HasServer ? &Requests : nullptr; }
    bool IsServerConnected() override { return Connected; }
    TRequestAnswerHandler AnswerHandler() override {
        return [this](TBaseMessage*, TBaseMessage*, TRequestResult R) { Answers << int(R); };
    }
    void UnlockAllWindows() override { Events << QStringLiteral("UnlockAll"); }
    void UnlockWindow(const QString& WindowClass) override {
        Events << QStringLiteral("Unlock ") + WindowClass;
    }
    void ShowNotice(const QString& Text, int HideDelayMs) override {
        Events << QStringLiteral("Notice %1 %2").arg(HideDelayMs).arg(Text);
    }
    bool UseStopLevel() override { return StopLevelSetting; }
    std::shared_ptr<TAutoTradingAnswerSlot> FindAccountThread(int AccountID) override {
        return Slots.value(AccountID);
    }
    int CurrentTraderID() override { return SelectedTraderID; }
    bool LocalPagination() override { return IsLocalPagination; }
    std::vector<TPageItem> PaginationPositions() override { return Page; }
    QStringList NearOpenPriceMarks() override { return Marks; }

    TRecordingRequests Requests;
    bool HasServer = true;
    bool Connected = true;
    bool HasServerSymbols = true;
    bool StopLevelSetting = true;
    QHash<int, std::shared_ptr<TAutoTradingAnswerSlot>> Slots;
    int SelectedTraderID = -1;
    bool IsLocalPagination = true;
    std::vector<TPageItem> Page;
    QStringList Marks;

    QStringList Events; // notices and releases, in order
    QList<int> Answers; // results that reached the answer handler

    // The values of the last queued request.
    const QList<TParameter>& LastValues() { return Requests.Last().Request()->ListParameters; }
    int LastCode() { return Requests.Last().Request()->MessageCode; }
    // Delivers the last queued request's verdict, as the request thread does.
    void AnswerLast(TRequestResult Result) { Requests.Last().Deliver(WireOf(Result)); }

private:
    TTradeModel& FModel;
};
