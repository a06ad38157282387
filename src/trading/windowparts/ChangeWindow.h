#pragma once

// What the two change windows (pending order, position) share, as the base both are built on: the
// account they act for, kept as its ID and looked up again whenever it is needed, with its money
// mode and deposit currency read at opening; the changed item's symbol, kept by name, with its
// digits and side; the stops box's context of the market and the conversion rates; the close on
// Esc; and the module's opening of its one window. Each window keeps its own item and fields, its
// request and its answer.

#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/windowparts/OrderWindowParts.h"

#include <QKeyEvent>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

class IMainForm;
class ITradeHost;
class TRequestWait;

namespace ChangeWindow {

// The account's money mode and deposit currency (none without the account or its group).
struct TAccount {
    bool IsTradingInMoney = false;
    QString Currency;
};
TAccount ReadAccount(ITradeHost* Host, int TraderID);

Structure::TTrader* Trader(ITradeHost* Host, int TraderID);
Structure::TSymbol* Symbol(ITradeHost* Host, const QString& SymbolName);
// The account's pending order or position of that ID; none when it is gone.
Structure::TPendingOrder* PendingOrder(const Structure::TTrader* Trader, int OrderID);
Structure::TPosition* Position(const Structure::TTrader* Trader, int PositionID);

// The context the stops box counts from: the market and the symbol's quotes, with the conversion
// rates of the side when they are known. DepositRate (when asked) gets the commission's rate while
// the symbol and the account's group are there, and is left as it is otherwise.
NewOrderChecks::TOrderContext StopsContext(ITradeHost* Host, int TraderID, const QString& SymbolName,
                                           NewOrderChecks::TNewOrderType Type, int Koef, int Digits,
                                           double Open, double Lots, double* DepositRate = nullptr);

// Shows Form modally as its module's one window.
template <class TForm> TForm* ShowOnce(QPointer<TForm>& Slot, TForm* Form) {
    Slot = Form;
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return Form;
}

} // namespace ChangeWindow

template <class TBase> class TChangeWindow : public TBase {
public:
    int TraderID() const { return FTraderID; }

protected:
    // Frameless at Size; BaseArgs go to the window class below.
    template <class... TArgs>
    TChangeWindow(IMainForm& Main, std::unique_ptr<ITradeHost> Host, int TraderID, QSize Size,
                  TArgs&&... BaseArgs)
        : TBase(std::forward<TArgs>(BaseArgs)...), FMain(Main), FHost(std::move(Host)), FTraderID(TraderID) {
        this->setWindowFlag(Qt::FramelessWindowHint);
        this->setFixedSize(Size);
        const ChangeWindow::TAccount Account = ChangeWindow::ReadAccount(FHost.get(), FTraderID);
        FIsTradingInMoney = Account.IsTradingInMoney;
        FCurrency = Account.Currency;
    }

    Structure::TTrader* Trader() const { return ChangeWindow::Trader(FHost.get(), FTraderID); }
    Structure::TSymbol* Symbol() const { return ChangeWindow::Symbol(FHost.get(), FSymbolName); }
    // The changed item's symbol and side, read once at opening; the digits stay when the symbol is
    // not there.
    void SetItemSymbol(const QString& SymbolName, bool Buy);
    std::uint8_t Side() const {
        return FKoefOperationTrade > 0 ? TradeFunction::cSideBuy : TradeFunction::cSideSell;
    }
    NewOrderChecks::TOrderContext StopsContext(NewOrderChecks::TNewOrderType Type, double Open, double Lots,
                                               double* DepositRate = nullptr) const {
        return ChangeWindow::StopsContext(FHost.get(), FTraderID, FSymbolName, Type, FKoefOperationTrade,
                                          FDigits, Open, Lots, DepositRate);
    }

    void keyPressEvent(QKeyEvent* Event) override {
        if (!CloseOnEscape(this, Event))
            TBase::keyPressEvent(Event);
    }

    IMainForm& FMain;
    std::unique_ptr<ITradeHost> FHost;
    // The wait for the change request's own verdict.
    TRequestWait* FWait = nullptr;
    int FTraderID = -1;
    QString FSymbolName;
    int FKoefOperationTrade = 1;
    bool FIsTradingInMoney = false;
    QString FCurrency;
    int FDigits = 5;
    bool FUpdating = false;
};

namespace ChangeWindow {
int SymbolDigits(ITradeHost* Host, const QString& SymbolName, int Default);
} // namespace ChangeWindow

template <class TBase> void TChangeWindow<TBase>::SetItemSymbol(const QString& SymbolName, bool Buy) {
    FSymbolName = SymbolName;
    FKoefOperationTrade = Buy ? 1 : -1;
    FDigits = ChangeWindow::SymbolDigits(FHost.get(), SymbolName, FDigits);
}
