// The demo peer's plays of the link: what reaches the requester, and when. Requests of a code
// refused as told, left unanswered, muted or answered late (RefuseRequests and its kin); the links
// dropped, before a trading request's result or before its listing, or for another party's position
// opened while the requester's link is down; the requester's messages against the result, a late
// result and a listing of positions answered as it stood before another party's position pushed
// first; the first login after a dropped link refused.

#include "DemoPeer_Context.h"

#include <algorithm>

void TDemoPeer::DropLinks() {
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (auto& [session, state] : FStates)
            state.Dropped = true;
    }
    for (const TPeerSessionPtr& s : FServer.Sessions())
        s->Close();
}

void TDemoPeer::RefuseRequests(int Code, uint8_t Result, int Times) {
    std::lock_guard<std::mutex> guard(FLock);
    FRules[Code] = {true, Result, Times};
}

void TDemoPeer::RefuseLater(int Code, uint8_t Result, int DelayMs, int Times) {
    std::lock_guard<std::mutex> guard(FLock);
    FRules[Code] = {true, Result, Times, std::max(1, DelayMs)};
}

void TDemoPeer::DropRequests(int Code, int Times) {
    std::lock_guard<std::mutex> guard(FLock);
    FRules[Code] = {false, cSuccess, Times};
}

void TDemoPeer::MuteRequests(int Code, int Times) {
    std::lock_guard<std::mutex> guard(FLock);
    FRules[Code] = {false, cSuccess, Times};
    FRules[Code].Mute = true;
}

void TDemoPeer::DelayAnswers(int Code, int DelayMs, int Times) {
    std::lock_guard<std::mutex> guard(FLock);
    FRules[Code] = {false, cSuccess, Times, std::max(1, DelayMs)};
}

void TDemoPeer::ServeRequests(int Code) {
    std::lock_guard<std::mutex> guard(FLock);
    FRules.erase(Code);
}

std::optional<TDemoPeer::TRequestRule> TDemoPeer::TakeRule(int Code) {
    auto it = FRules.find(Code);
    if (it == FRules.end())
        return std::nullopt;
    const TRequestRule rule = it->second;
    if (rule.Times > 0 && --it->second.Times == 0)
        FRules.erase(it);
    return rule;
}

std::optional<TPeerReply> TDemoPeer::ToldReply(const TBaseMessage& Request, bool Deferred,
                                               std::unique_lock<std::mutex>& Guard, int& DelayMs,
                                               std::optional<uint8_t>& Refusal) {
    const std::optional<TRequestRule> rule = TakeRule(Request.MessageCode);
    if (rule && rule->DelayMs > 0 && !rule->Refuse) {
        DelayMs = rule->DelayMs;
    } else if (rule && Deferred && rule->Refuse && rule->DelayMs == 0) {
        Refusal = rule->Result;
    } else if (rule) {
        Guard.unlock();
        TPeerReply reply;
        reply.Result = rule->Result;
        reply.SendResult = !rule->Mute;
        reply.ResultDelayMs = rule->DelayMs;
        Log(Request, rule->Result,
            rule->Mute     ? "(muted as told)"
            : rule->Refuse ? "(refused as told)"
                           : "(left unanswered)");
        return reply;
    }
    return std::nullopt;
}

void TDemoPeer::Arrange(TPeerReply& Reply, const TDemoPlay& Play) {
    Reply.ResultDelayMs = std::max(Reply.ResultDelayMs, Play.AnswerLateMs);
    // Only a request carried out loses its link: a refusal goes as usual.
    if (Reply.Result == cSuccess && Reply.SendResult) {
        if (Play.DropBeforeResult) {
            Reply.SendResult = false;
            Reply.BeforeResult.clear();
            Reply.Answers.clear();
            Reply.Pushes.clear();
            Reply.PushDelayMs = 0;
            Reply.CloseLink = true;
            return;
        }
        if (Play.DropBeforeListing) {
            // The gap lets the client take the result before it sees the link go.
            Reply.CloseLink = true;
            Reply.PushDelayMs = std::max(Reply.PushDelayMs, Play.ListingGapMs);
        }
    }
    if (Reply.Pushes.isEmpty())
        return;
    if (Play.Listing == TDemoPlay::lsFirst) {
        Reply.PushesFirst = true;
        Reply.ResultDelayMs = std::max(Reply.ResultDelayMs, Play.ListingGapMs);
    } else if (Play.Listing == TDemoPlay::lsLast) {
        Reply.PushDelayMs = Play.ListingGapMs;
    }
}

void TDemoPeer::OpenStaleListingTwin(TContext& C, TOutbox& Twin) {
    TDemoAccount* a = C.Account(I(C.R, 0));
    const TDemoSymbol* s = FData.FindSymbol(FPlay.StaleListing.Symbol);
    if (a && s) {
        FStaleListingTwins.push_back(
            OpenElsewhere(*a, *s, FPlay.StaleListing.Type, FPlay.StaleListing.Volume, false, Twin));
        C.Reply.ResultDelayMs = std::max(C.Reply.ResultDelayMs, FPlay.ListingGapMs);
    }
}

uint8_t TDemoPeer::DropForTwin(TContext& C, TDemoAccount& A, const TDemoSymbol& S, int Type, double Volume) {
    // Not carried out: the link goes first, so the twin reaches every other session only.
    C.State.Dropped = true;
    C.Reply.SendResult = false;
    C.Reply.CloseLink = true;
    const int twin = OpenElsewhere(A, S, Type, Volume, false, C.Outbox);
    FTwinsWhileDown.push_back(twin);
    C.NoResult = true;
    C.LogNote =
        QStringLiteral("(link dropped, not carried out; another party's position %1 opened)").arg(twin);
    return cSuccess;
}

bool TDemoPeer::RefusesRelogin(int ManagerID) {
    if (FPlay.RefuseRelogin == 0)
        return false;
    bool refused = false;
    for (const auto& [session, state] : FStates)
        if (state.ManagerID == ManagerID && state.Dropped && FReloginsRefused.insert(session).second)
            refused = true;
    return refused;
}
