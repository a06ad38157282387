#pragma once

// What a close position window's own close came to, as the account lists it. The close result
// (message 78) gives the price; what was closed the account's listing tells, which may come after
// it: the server may carry out less than was asked. A position held with less than at the send is a
// part close, whatever was asked; one gone from a whole listing is closed. Main thread only.

#include <QString>

#include <functional>
#include <optional>

namespace Structure {
class TPosition;
}

class TCloseOutcome {
public:
    // VolumeText writes a volume or amount as the window's volume input shows it.
    TCloseOutcome(int PositionID, std::function<QString(double)> VolumeText);

    // The window sends its close: Part whether it asked a part, InMoney whether its group trades in
    // money, Lots and Margin what the position holds now.
    void Sent(bool Part, bool InMoney, double Lots, double Margin);
    // The close result came at Price; its notice waits for the account's listing after the close.
    void Closed(double Price) { FClosedAt = Price; }
    bool HasResult() const { return FClosedAt.has_value(); }
    void DropResult() { FClosedAt.reset(); }

    // A copy that writes volumes plainly, for a check that outlives the window.
    TCloseOutcome Detached() const;

    // Whether the account lists the close: the position gone (none), or held with less than at
    // the send.
    bool Listed(const Structure::TPosition* Position) const;
    // The close's outcome in the account's positions as they stand (Position: none once it is
    // gone; Whole: from a whole listing): its notice, or empty.
    QString Found(const Structure::TPosition* Position, bool Whole) const;
    // The notice of the close at its result's price as the account lists it (the result is taken):
    // without the listing after the close it is told as asked.
    QString TakeNotice(const Structure::TPosition* Position, int PriceDigits);

private:
    // ". Remain: X" of what the position holds now (lots, or the amount in money mode).
    QString RemainNote(const Structure::TPosition& Position) const;

    int FPositionID = -1;
    std::function<QString(double)> FVolumeText;
    bool FSentPart = false;
    bool FInMoney = false;
    // What the position held at the send: its lots, and what the volume input reads (lots or amount).
    double FLotsAtSend = 0;
    double FHeldAtSend = 0;
    std::optional<double> FClosedAt;
};
