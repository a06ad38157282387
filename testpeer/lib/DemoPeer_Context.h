#pragma once

// What one request of the demo peer has to work with, and the readers of its values: shared by the
// peer's own files (DemoPeer.cpp, DemoPeer_Held.cpp, DemoPeer_Link.cpp), no one else's.

#include "DemoPeer.h"

#include "NetworkLayer/unit_Messaging.h"

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Values of a request, read by position; absent values read as the given default.
inline int I(const TBaseMessage& R, int K, int Default = 0) {
    return K < R.ListParameters.size() ? R.ListParameters[K].Value.toInt() : Default;
}
inline double D(const TBaseMessage& R, int K, double Default = 0) {
    return K < R.ListParameters.size() ? R.ListParameters[K].Value.toDouble() : Default;
}
inline QString S(const TBaseMessage& R, int K) {
    return K < R.ListParameters.size() ? R.ListParameters[K].Value.toString() : QString();
}
inline bool B(const TBaseMessage& R, int K) {
    return K < R.ListParameters.size() && R.ListParameters[K].Value.toBool();
}

inline double Round(double V, int Digits) {
    const double f = std::pow(10.0, Digits);
    return std::round(V * f) / f;
}

} // namespace

// What one request has to work with, and what it produces besides its result.
struct TDemoPeer::TContext {
    TContext(TDemoPeer& APeer, TPeerSession& ASession, const TBaseMessage& ARequest, TSessionState& AState,
             TDemoManager* AManager, TDemoDataSet& AData)
        : Peer(APeer), Session(ASession), R(ARequest), State(AState), Manager(AManager), Data(AData) {}

    TDemoPeer& Peer;
    TPeerSession& Session;
    const TBaseMessage& R;
    TSessionState& State;
    TDemoManager* Manager = nullptr;
    TDemoDataSet& Data;
    TPeerReply Reply;
    std::vector<std::pair<TPeerSessionPtr, QByteArray>> Outbox; // pushes to other sessions
    bool LoadRequested = false; // an initial load to start, for this manager and paging
    TDemoManager LoadManager;
    bool LoadLocal = true, LoadReference = true;
    std::vector<QString> QuotesToPush;
    // For the log: a request that got no result (it was not carried out), and why.
    bool NoResult = false;
    QString LogNote;
    // The requester's pushes that tell an account's state, by their place in Reply.Pushes, with
    // the way to make them again: sent later (a deferred result's messages), they tell the account
    // as it stands then, never over what was pushed in between.
    using TRemake = std::function<std::optional<TDemoMessage>(const TDemoDataSet&)>;
    std::vector<std::pair<qsizetype, TRemake>> OwnRemakes;

    int Code() const { return R.MessageCode; }
    bool Has(TDemoRight Right) const { return Manager && Manager->Has(Right); }
    void Answer(const TDemoMessage& M) { Reply.Answers << Session.BlockFrame(M.Code, M.Block); }
    void PushSelf(const TDemoMessage& M) { Reply.Pushes << Session.BlockFrame(M.Code, M.Block); }
    // To every logged-in session whose manager sees the group (GroupID 0: every session); the
    // requester's copy follows its result.
    // Masked, when given, goes to the managers without the contacts right instead of M.
    void Notify(int GroupID, const TDemoMessage& M, bool AdministratorsOnly = false,
                const TDemoMessage* Masked = nullptr) {
        for (auto& [session, state] : Peer.FStates) {
            if (state.ManagerID == 0 || state.Dropped)
                continue;
            const TDemoManager* m = Data.FindManager(state.ManagerID);
            if (!m || (GroupID != 0 && !Data.Sees(*m, GroupID)) ||
                (AdministratorsOnly && !m->Has(drAdministration)))
                continue;
            const TDemoMessage& Sent = Masked && m->MaskContacts() ? *Masked : M;
            if (session == &Session)
                PushSelf(Sent);
            else if (TPeerSessionPtr shared = Peer.Shared(session))
                Outbox.emplace_back(shared, shared->BlockFrame(Sent.Code, Sent.Block));
        }
    }
    // A message of the account's state, made by Make (Masked: for a manager without the contacts
    // right), to every session that sees the account.
    using TAccountMessage =
        std::function<TDemoMessage(const TDemoDataSet&, const TDemoAccount&, bool Masked)>;
    void NotifyOf(const TDemoAccount& A, const TAccountMessage& Make, bool MaskedDiffers = false) {
        const qsizetype before = Reply.Pushes.size();
        if (MaskedDiffers) {
            const TDemoMessage masked = Make(Data, A, true);
            Notify(A.GroupID, Make(Data, A, false), false, &masked);
        } else {
            Notify(A.GroupID, Make(Data, A, false));
        }
        if (Reply.Pushes.size() > before)
            OwnRemakes.emplace_back(before,
                                    [ID = A.ID, Make, masked = MaskedDiffers && MaskContacts()](
                                        const TDemoDataSet& D) -> std::optional<TDemoMessage> {
                                        const TDemoAccount* a = D.FindAccount(ID);
                                        if (!a)
                                            return std::nullopt;
                                        return Make(D, *a, masked);
                                    });
    }
    // Message 19 of the account to every session that sees it.
    void NotifyAccount(const TDemoAccount& A) {
        NotifyOf(
            A,
            [](const TDemoDataSet& D, const TDemoAccount& X, bool Masked) {
                return D.AccountData(X, 19, Masked);
            },
            true);
    }
    bool MaskContacts() const { return !Manager || Manager->MaskContacts(); }
    // The account, when it exists and the manager sees it.
    TDemoAccount* Account(int ID) {
        TDemoAccount* a = Data.FindAccount(ID);
        return a && Manager && Data.Sees(*Manager, a->GroupID) ? a : nullptr;
    }
    std::vector<const TDemoAccount*> Visible(int GroupID = 0) const {
        std::vector<const TDemoAccount*> list;
        for (const TDemoAccount& a : Data.Accounts)
            if (Manager && Data.Sees(*Manager, a.GroupID) && (GroupID <= 0 || a.GroupID == GroupID))
                list.push_back(&a);
        return list;
    }
    std::vector<const TDemoAccount*> VisibleOf(const std::vector<int>& IDs) {
        std::vector<const TDemoAccount*> list;
        for (int id : IDs)
            if (const TDemoAccount* a = Account(id))
                list.push_back(a);
        return list;
    }
    // The account's sums and positions after a change of them.
    void AccountChanged(const TDemoAccount& A, int NewPositionID = -1) {
        NotifyOf(A, [NewPositionID](const TDemoDataSet& D, const TDemoAccount& X, bool) {
            return D.AccountPositions(X, NewPositionID);
        });
    }
    void OrdersChanged(const TDemoAccount& A) {
        NotifyOf(A, [](const TDemoDataSet& D, const TDemoAccount& X, bool) { return D.AccountOrders(X); });
    }
    void OptionPositionsChanged(const TDemoAccount& A) {
        NotifyOf(A, [](const TDemoDataSet& D, const TDemoAccount& X, bool) {
            return D.AccountOptionPositions(X);
        });
    }
    void DealsChanged(const TDemoAccount& A) {
        NotifyOf(A, [](const TDemoDataSet& D, const TDemoAccount& X, bool) {
            return D.AccountDeals(X, -1e9, 1e9);
        });
    }
    void DepositsChanged(const TDemoAccount& A) {
        NotifyOf(A, [](const TDemoDataSet& D, const TDemoAccount& X, bool) { return D.AccountDeposits(X); });
    }
};
