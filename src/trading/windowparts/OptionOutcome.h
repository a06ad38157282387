#pragma once

// What a Buy option window's own purchase is, among the account's option positions. A new option
// position is its outcome only when it first appeared after the window's first send (what the
// account held before is never its own, and what appears later never becomes "held before") and
// has the purchase's setting, symbol, direction and sum. Where the server took the purchase and one
// such position is listed, it is the outcome; where several are, or the answer was lost, each may be
// it. While the server holds the purchase, a new position of its setting, symbol and direction with
// another sum is named as what may be it.
//
// Under server paging the console holds the option positions of the page in view only: the window
// asks for the option list (ListOptions) whenever it is held for its outcome, whether or not its
// account is on that page. Main thread only.

#include "model/Unit_QueryTypes_Options.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class ITradeHost;
class TTradeOutcome;
namespace Structure {
class TTrader;
}

class TOptionOutcome {
public:
    // The account's option positions held now join those seen before (only until the first send).
    void Observe(const Structure::TTrader* Trader);
    // The window sends Purchase: what the account holds now joins those seen before, and from then
    // on they hold still.
    void Take(const Structure::TTrader* Trader, const TOptionPosition& Purchase);
    // Refused by the answer or never sent: the next send takes the account
    // as it is then.
    void Refused() { FSentOnce = false; }
    // What a purchase fixed, for the record of held requests.
    static QString FixedText(const TOptionPosition& Purchase);

    // The notice of its own outcome, empty while none is listed. Answered: the server told its
    // success; Held: the server holds it (176) and has not told it.
    QString Outcome(const Structure::TTrader* Trader, bool Answered, bool Held) const;
    // While held: the new positions that differ from the purchase only in their sum.
    QString MayBe(const Structure::TTrader* Trader) const;

    // Under server paging: asks for the option positions once (none while an earlier ask is out).
    void ListOptions(ITradeHost& Host);

    // The window's outcome part looks for the purchase through this one: Trader gives the window's
    // account, Waiting whether it waits for its answer, Pressed the purchase its last press made.
    // What the account holds now is taken as held before.
    void Follow(TTradeOutcome& Outcome, ITradeHost& Host, std::function<const Structure::TTrader*()> Trader,
                std::function<bool()> Waiting, const TOptionPosition& Pressed);

private:
    QSet<int> FBefore;
    TOptionPosition FSent;
    bool FSentOnce = false;
    std::shared_ptr<bool> FAsking;
    qint64 FAskedAt = 0;
};
