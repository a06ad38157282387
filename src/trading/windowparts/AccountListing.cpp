/*
 * Fetches an account's positions and pending orders from the server and tells the caller once when
 * both answers are in, or when the wait failed. Ask stores the callback, starts the timer and
 * queues two requests; Answered counts their answers down, and End finishes the wait. A nonzero
 * FToken marks a running wait and ties answers to it. Living objects register in one shared list,
 * through which LinkLost ends their waits.
 */
#include "trading/windowparts/AccountListing.h"

#include "NetworkLayer/Unit_ServerRequests.h"
#include "trading/rules/TradeHost.h"
#include "windows/RequestWait.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<TAccountListing*>& AllListings() {
    static std::vector<TAccountListing*> Listings;
    return Listings;
}

} // namespace

TAccountListing::TAccountListing(QObject* Parent) : QObject(Parent), FTimer(new QTimer(this)) {
    AllListings().push_back(this);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (IsAsking())
            End(false);
    });
}

TAccountListing::~TAccountListing() {
    std::erase(AllListings(), this);
}

// Works on a copy of guarded pointers, because a Done callback may destroy listings or cancel
// their waits while the loop runs; hence also the second IsAsking test.
void TAccountListing::LinkLost() {
    std::vector<QPointer<TAccountListing>> Asking;
    for (TAccountListing* Listing : AllListings())
        if (Listing->IsAsking())
            Asking.emplace_back(Listing);
    for (const QPointer<TAccountListing>& Listing : Asking)
        if (Listing && Listing->IsAsking())
            Listing->End(false);
}

bool TAccountListing::Ask(ITradeHost& Host, int TraderID, std::function<void(bool Listed)> Done) {
    Cancel();
    if (Host.LocalPagination()) {
        Done(true);
        return true;
    }
    TServerRequests* Server = Host.Server();
    if (!Server || !Host.IsServerConnected())
        return false;
    // FLastToken keeps counting while Cancel resets FToken to 0. After a wait with token 1 is
    // replaced by one with token 2, a late answer carrying 1 is ignored.
    FToken = ++FLastToken;
    FPending = 2;
    FDone = std::move(Done);
    // The bound, in case an answer never comes while the link stands.
    FTimer->start(TRequestWait::DefaultTimeoutMs());
    const TRequestAnswerHandler Inner = Host.AnswerHandler();
    auto Handler = [Self = QPointer<TAccountListing>(this), Token = FToken,
                    Inner](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
        if (Inner)
            Inner(Request, Answer, Result);
        if (Self)
            Self->Answered(Token, Result == rrSuccess && Answer);
    };
    // Once each: a listing asked again could come after the window sent.
    Server->GetClientAssets(TraderID, Handler, mptHigh, 1);
    Server->GetClientLimitOrders(TraderID, Handler, mptHigh, 1);
    return true;
}

void TAccountListing::Cancel() {
    FToken = 0;
    FPending = 0;
    FTimer->stop();
    FDone = nullptr;
}

void TAccountListing::Answered(quint64 Token, bool Loaded) {
    if (Token != FToken || FToken == 0)
        return;
    if (!Loaded) {
        End(false);
        return;
    }
    if (--FPending == 0)
        End(true);
}

void TAccountListing::End(bool Listed) {
    // Done is taken out before Cancel clears it, and runs last, with no member touched afterwards,
    // so it may call Ask again or delete this object.
    std::function<void(bool)> Done = std::exchange(FDone, nullptr);
    Cancel();
    if (Done)
        Done(Listed);
}
