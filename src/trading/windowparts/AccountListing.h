#pragma once

// The account's own listing before a window sends an order whose new position or order it must
// tell from the account's older ones (TOwnOrderMatch). Under server paging the console holds only
// the positions and orders of a page, so the window first asks for the account's positions (2014)
// and pending orders (2015), whose answers replace the account's lists whole, and sends only once
// both are in. Under local paging every one of them is held already. Main thread only.

#include <QObject>

#include <functional>

class ITradeHost;
class QTimer;

class TAccountListing : public QObject {
    Q_OBJECT
public:
    explicit TAccountListing(QObject* Parent);
    ~TAccountListing() override;

    // Asks for the listing of TraderID through Host (its answers go to the host's own handler
    // first, which puts them into the model) and calls Done once: true when both answers are in,
    // false when either was refused or both did not come within the wait bound. Under local
    // paging Done(true) is called at once. False, and Done never called, when nothing could be
    // asked (no link).
    bool Ask(ITradeHost& Host, int TraderID, std::function<void(bool Listed)> Done);
    bool IsAsking() const { return FToken != 0; }
    // Whatever is still to come is not waited for: Done is not called.
    void Cancel();
    // The link went: every listing asked for ends now, not listed (its requests were freed or
    // their answers will not come).
    static void LinkLost();

private:
    void Answered(quint64 Token, bool Loaded);
    void End(bool Listed);

    QTimer* FTimer;
    quint64 FToken = 0;
    quint64 FLastToken = 0;
    int FPending = 0;
    std::function<void(bool)> FDone;
};
