#include "trading/windowparts/OptionOutcome.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "model/Structure.h"
#include "trading/rules/TradeHost.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/HeldRequests.h"
#include "windows/RequestWait.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

namespace {

// The account's new option positions of the purchase's kind that Fits.
QStringList NewRecords(const Structure::TTrader* Trader, const QSet<int>& Before,
                       const std::function<bool(const TOptionPosition&)>& Fits) {
    QStringList Records;
    if (!Trader || !Trader->OptionPositions.IsMade())
        return Records;
    const auto Listed = Trader->OptionPositions->Clone();
    for (int I = 0; I < Listed->Length(); ++I) {
        const TOptionPosition& P = *Listed->GetItem(I);
        if (!Before.contains(P.ID) && Fits(P))
            Records << ListedRecordText(P);
    }
    return Records;
}

} // namespace

void TOptionOutcome::Observe(const Structure::TTrader* Trader) {
    // What appears after the first send may be its outcome: never learned as held before.
    if (FSentOnce || !Trader || !Trader->OptionPositions.IsMade())
        return;
    const auto Listed = Trader->OptionPositions->Clone();
    for (int I = 0; I < Listed->Length(); ++I)
        FBefore.insert(Listed->GetItem(I)->ID);
}

void TOptionOutcome::Take(const Structure::TTrader* Trader, const TOptionPosition& Purchase) {
    Observe(Trader);
    FSent = Purchase;
    FSentOnce = true;
}

QString TOptionOutcome::FixedText(const TOptionPosition& Purchase) {
    return HeldFixedText({{QStringLiteral("setting"), Purchase.SettingName},
                          {QStringLiteral("symbol"), Purchase.SymbolName},
                          {QStringLiteral("direction"), QString::number(int(Purchase.Direction))},
                          {QStringLiteral("sum"), QString::number(Purchase.InvestmentSum)}});
}

QString TOptionOutcome::Outcome(const Structure::TTrader* Trader, bool Answered, bool Held) const {
    const QStringList Records = NewRecords(Trader, FBefore, [this](const TOptionPosition& P) {
        return P.SettingName == FSent.SettingName && P.SymbolName == FSent.SymbolName &&
               P.Direction == FSent.Direction && P.InvestmentSum == FSent.InvestmentSum;
    });
    if (Records.isEmpty())
        return QString();
    return (Answered || Held) && Records.size() == 1 ? QString(cBOOptionBought)
                                                     : MayBeOutcome(Records, cRWAskedOption, Answered || Held);
}

QString TOptionOutcome::MayBe(const Structure::TTrader* Trader) const {
    if (!FSentOnce)
        return QString();
    const QStringList Records = NewRecords(Trader, FBefore, [this](const TOptionPosition& P) {
        return P.SettingName == FSent.SettingName && P.SymbolName == FSent.SymbolName &&
               P.Direction == FSent.Direction && P.InvestmentSum != FSent.InvestmentSum;
    });
    return Records.isEmpty() ? QString() : MayBeOutcome(Records, cRWAskedOption, true);
}

void TOptionOutcome::ListOptions(ITradeHost& Host) {
    // One ask at a time; one whose answer never came (the link went with it) is asked again after
    // the wait bound.
    const qint64 Now = QDateTime::currentMSecsSinceEpoch();
    if (Host.LocalPagination() || (FAsking && *FAsking && Now - FAskedAt < TRequestWait::DefaultTimeoutMs()))
        return;
    TServerRequests* Server = Host.Server();
    if (!Server || !Host.IsServerConnected())
        return;
    FAsking = std::make_shared<bool>(true);
    FAskedAt = Now;
    // The answer makes the option list of every account the console holds, and the windows look
    // at it again.
    Server->GetAllOptionPositions(
        [Asking = FAsking, Inner = Host.AnswerHandler()](TBaseMessage* Request, TBaseMessage* Answer,
                                                         TRequestResult Result) {
            *Asking = false;
            if (Inner)
                Inner(Request, Answer, Result);
        },
        mptHigh, 1);
}

void TOptionOutcome::Follow(TTradeOutcome& Outcome, ITradeHost& Host,
                            std::function<const Structure::TTrader*()> Trader, std::function<bool()> Waiting,
                            const TOptionPosition& Pressed) {
    TTradeOutcome* Part = &Outcome;
    Outcome.Find = [this, Part, Trader](bool) {
        return this->Outcome(Trader(), Part->IsAnswered(), Part->IsHeldOnServer());
    };
    Outcome.MayBe = [this, Trader] { return MayBe(Trader()); };
    // The window gone while the server holds the purchase: the record looks for the one new position
    // with everything it fixed.
    Outcome.Orphan = [this, Trader] {
        const Structure::TTrader* T = Trader();
        return TTradeOutcome::TListedCheck([Own = *this, TraderID = T ? T->ID() : -1](const Structure::TData& Data, bool) {
            const QString Notice = Own.Outcome(DataTrader(Data, TraderID), false, true);
            return Notice == cBOOptionBought ? Notice : QString();
        });
    };
    Outcome.Request = [&Pressed] { return std::pair{2060, FixedText(Pressed)}; };
    Outcome.Observe = [this, Trader, Waiting] {
        if (!Waiting())
            Observe(Trader());
    };
    // Under server paging the account's option positions come after its positions and orders, and
    // only for the page in view: they are asked for.
    ITradeHost* Own = &Host;
    Outcome.Ready = [this, Own, Trader] {
        const Structure::TTrader* T = Trader();
        const bool Made = T && T->OptionPositions.IsMade();
        if (!Made)
            ListOptions(*Own);
        return Made;
    };
    Observe(Trader());
}
