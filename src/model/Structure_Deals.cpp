/*
 * Turns stored deals, executed orders and deposits into result figures and readable texts, and
 * defines their orders by date. Price texts take their digits from the linked symbol, and the name
 * and group of the client come from the linked account. Either link may be empty, so these methods
 * fall back to a general number format, to the texts stored in the record or to zero. The two
 * comparison functions put the newest operation first, while the deal list sorts by ascending
 * closing date.
 */
#include "model/Structure_Deals.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/MoneyFormat.h"

#include <QStringList>

#include <cmath>

namespace Structure {

QString TOperationParameters::FormatPrice(double Price) const {
    const TSymbol* S = Symbol.get();
    return S ? MoneyFormat::FormatDigits(Price, S->Digits()) : FormatGeneral(Price);
}

QString TOperationParameters::FormattedTP() const {
    // A level within 1e-12 of zero counts as not set and gives an empty text instead of a zero
    // price.
    return std::fabs(TakeProfit) <= 1e-12 ? QString() : FormatPrice(TakeProfit);
}

QString TOperationParameters::FormattedSL() const {
    return std::fabs(StopLoss) <= 1e-12 ? QString() : FormatPrice(StopLoss);
}

double TDeal::Pips() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    if (OperationType == QLatin1String("Sell")) {
        return RoundHalfEven(S->Precision() * (OpenPrice - ClosePrice));
    }
    // Every type except Sell gains when the price rises. With a Precision of 10000, opening at
    // 1.1000 and closing at 1.1025 gives 25, and -25 for Sell.
    return RoundHalfEven(S->Precision() * (ClosePrice - OpenPrice));
}

QString TDeal::Group() const {
    const TTrader* T = Client.get();
    // An account without a group is treated like a missing account: the stored GroupName is used.
    const TGroup* G = T ? T->Group.get() : nullptr;
    return G ? G->Name : GroupName;
}

QString TDeal::FIO() const {
    const TTrader* T = Client.get();
    return T ? T->FIO() : ClientFIO;
}

QString TDeal::FormattedOpeningType() const {
    const QStringList Parts = OpeningOrder.split(QLatin1Char(' '));
    if (Parts.size() == 2) {
        bool Ok = false;
        const int Kind = Parts.at(0).toInt(&Ok);
        // "101 #57" gives the caption of kind 101 followed directly by "#57"; "104 #57" or a
        // single word gives cCSFMarket.
        if (Ok && Kind >= 100 && Kind <= 103) {
            return KindCaption(uint8_t(Kind)) + Parts.at(1);
        }
    }
    return cCSFMarket;
}

double TExecutedOrder::Pips() const {
    switch (OrderKind) {
    case 100:
    case 102:
        return ClosePrice - OpenPrice;
    case 101:
    case 103:
        return OpenPrice - ClosePrice;
    default:
        return 0;
    }
}

QString TExecutedOrder::FormattedOrderKind(bool IsUseLanguage) const {
    if (OrderKind < 100 || OrderKind > 103) {
        return QString();
    }
    return IsUseLanguage ? KindCaption(OrderKind) : FixedKindText(OrderKind);
}

QString TDeposit::Comment() const {
    if (Status == 4) {
        return cQRFWithdrawFundsByDeal + QStringLiteral(" #") + FComment;
    }
    return FComment;
}

void TDeals::SortByDate() {
    StableSortBy([](const TDeal& A, const TDeal& B) { return A.CloseDate < B.CloseDate; });
}

int CompareDepositsByDate(const TDeposit* Left, const TDeposit* Right) {
    if (Left->OperationDate > Right->OperationDate) {
        return -1;
    }
    if (Left->OperationDate < Right->OperationDate) {
        return 1;
    }
    // Operations of the same date go by ascending ID, so their order does not depend on where they
    // stood before.
    return Left->DepositID < Right->DepositID ? -1 : (Left->DepositID > Right->DepositID ? 1 : 0);
}

int CompareExecutedOrdersByDate(const TExecutedOrder* Left, const TExecutedOrder* Right) {
    if (Left->CloseDate > Right->CloseDate) {
        return -1;
    }
    if (Left->CloseDate < Right->CloseDate) {
        return 1;
    }
    return Left->ID < Right->ID ? -1 : (Left->ID > Right->ID ? 1 : 0);
}

} // namespace Structure
