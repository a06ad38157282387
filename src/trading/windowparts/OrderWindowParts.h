#pragma once

// What the order windows share around their body: the caption strip across the top and the
// closing rules (a window waiting for its answer stays open; Escape closes).

#include "components/KELMHint/FieldReason.h"

#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class ILockedWindows;
class ITradeHost;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TKELMButton;
class TSimpleWindow;
struct TOptionPosition;
namespace Structure {
class TData;
class TPendingOrder;
class TPosition;
class TSymbol;
class TTrader;
} // namespace Structure

struct TOrderCaption {
    QWidget* Panel = nullptr;
    QLabel* Caption = nullptr;
    QToolButton* Close = nullptr;
};

// A white strip of Height across the top of Form: the bold title from the left, CaptionWidth wide,
// and the close cross centred in a square of the strip's height at its right end. The cross
// closes Form; the strip is Form's caption strip.
TOrderCaption AddOrderCaption(TSimpleWindow* Form, const QString& PanelName, int Height, int CaptionWidth,
                              const QString& CaptionName = QStringLiteral("FormCaption"),
                              const QString& CloseName = QStringLiteral("BtnClose"));

// The caption strip of the plain look (the pending order's deletion and the close window): a strip
// of Height across the top of Form (its colour from Form's style sheet), the bold title from the
// left and a flat close cross at its right end. The strip is Form's caption strip; the window
// connects the cross.
struct TPlainCaption {
    QWidget* Panel = nullptr;
    QLabel* Caption = nullptr;
    QPushButton* Close = nullptr;
};
TPlainCaption AddPlainCaption(TSimpleWindow* Form, const char* PanelName, int Height, const char* CaptionName,
                              const char* CloseName);

// The filled action button of the plain look at At on Parent: white text on Colour, on DisabledColour
// while it is disabled.
QPushButton* AddPlainActionButton(QWidget* Parent, const char* Name, const QRect& At, const char* Colour,
                                  const char* DisabledColour);

struct TOrderButtons {
    TKELMButton* Main = nullptr;
    TKELMButton* Cancel = nullptr;
};


// The light background of the new order and change windows.
void PaintOrderBackground(QWidget* Form);

// The side (or kind) of the window's order under its symbol: green for a buy, red for a sell.
void ShowSideCaption(QLabel* Label, const QString& Text, bool Buy);

// The window's filled main button at MainAt (Click on a click; Enter in any field of Form presses
// it) and its cancel button at CancelAt (it closes Form), captions centred.
TOrderButtons AddOrderButtons(QWidget* Form, const QString& MainName, const QRect& MainAt,
                              const QString& CancelName, const QRect& CancelAt, std::function<void()> Click);

// The check of a plain input (combo or spin box) of an order window: the error frame and the reason
// told as every input tells it (TellReason), kept as its tool tip; an empty hint clears them. The
// input's "error" property tells the state.
void ShowInputCheck(QWidget* Input, const QString& Hint);

// The close request: refused while Locked (but while its request waits at the send gate), else
// accepted and Form deleted later.
void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked);
// The close request of a window with a close of its own (BaseClose, its window class's): refused
// while Locked (its request is out and waits for its answer), else BaseClose decides, and a window it
// lets close is deleted later.
void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked,
                       const std::function<void()>& BaseClose);

// Every control of Form enabled or disabled, but Except: the lock of a window waiting for its answer.
void SetControlsEnabled(QWidget* Form, bool Enabled, const QWidget* Except = nullptr);

// The one window of a kind left open from before, before another opens: deleted unless it waits for
// its answer (its class is Locked); false, and the window kept, while it waits.
bool DropIdleWindow(TSimpleWindow* Open, ILockedWindows& Locked);
// The one window of a kind already open: brought to the front (and raised with Raise); false when
// none is open. One that is hidden (never shown again) is deleted: a new one is to be made.
bool FocusOpenWindow(QWidget* Open, bool Raise = true);
// The one window of a kind, Made and shown (application-modal with Modal); a failure to build it is
// logged under What. The window made, or none.
QWidget* ShowMadeWindow(const std::function<QWidget*()>& Make, bool Modal, const char* What);
// Escape closes Form; true when the key was taken.
bool CloseOnEscape(QWidget* Form, const QKeyEvent* Event);

// What an order window's own request asks for, taken when it sends. A new position or order of the
// window's account is the window's own outcome only when it first appeared after the window's first
// send (what the account held before is never its own, and what appears later never becomes "held
// before"), of the request's symbol and side, and (a market order) not a fill of any order, (a
// pending order) the new order itself or a position filled from an order the account did not have.
// No clock decides: quote times, the server's time message and the local clock are each of another
// clock than the trade's open date. So the account's positions and orders must all be held when it
// first sends (under server paging the window asks for the account's own listing first:
// TAccountListing).
// Once the server took the request (its success, or "in progress"), the one such record is its own
// at whatever volume the server filled. Until then, or where several could be, a record that matches
// everything the request fixed (the volume too) may be the window's own or a twin another party
// opened: the window says which records may be its outcome and does not say "opened".
struct TOwnOrderMatch {
    QString SymbolName;
    std::uint8_t Side = 0; // cSideBuy or cSideSell
    double Volume = 0;     // lots; 0 (an amount of money): not compared
    // Every ID the account held before the window first sent.
    QSet<int> PositionsBefore, OrdersBefore;
    // The window has sent: the IDs above hold still.
    bool Sent = false;

    // What the request asks for; on the first send the account's IDs held now join those seen before.
    void Take(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol, std::uint8_t OrderSide,
              double Lots);
    // The account's IDs held now join those seen before (only until the window first sends).
    void Observe(const Structure::TTrader* Trader);
    // The request was refused or never sent: nothing of it can appear, and the next send takes the
    // account as it is then.
    void Refused() { Sent = false; }
    // The notice of the window's own outcome in the account's lists, empty while none is listed.
    // Pending: the request placed a pending order. Answered: the server took the request. Asked:
    // what the window asked for ("the order"), for a notice that cannot tell.
    // Held: the server holds the request (176) and has not told its success; only a record with
    // everything it fixed is its own, told as a success.
    QString Outcome(const Structure::TTrader* Trader, bool Pending, bool Answered, const QString& Asked,
                    bool Held = false) const;
    // While the server holds the request: the notice naming the new records of its kind that differ
    // from what it fixed (another volume) and so may be its outcome; empty for none.
    QString MayBe(const Structure::TTrader* Trader, bool Pending, const QString& Asked) const;
    // The notice of the one new record with everything the request fixed, as for a request the server
    // holds; empty while there is none or several could be it.
    QString OwnListed(const Structure::TTrader* Trader, bool Pending) const;

private:
    struct TCandidates;
    // The new records of the request's kind; AnyVolume: whatever their volume.
    TCandidates Candidates(const Structure::TTrader& Trader, bool Pending, bool AnyVolume) const;
};

// What an order request fixed, for the record of held requests: symbol, side, volume (lots or an
// amount) and, for a pending order, its price.
QString OrderFixedText(const QString& SymbolName, std::uint8_t Side, double Volume, double Price = 0);

// The outcome of a pending order gone from a whole listing: the position it filled into (which names
// it), else Deleted.
QString GoneOrderOutcome(const Structure::TTrader* Trader, int OrderID, const QString& Deleted);
// The account of the model, none where the model does not hold it.
const Structure::TTrader* DataTrader(const Structure::TData& Data, int TraderID);

// A notice of a window's own outcome, told without its request's answer.
QString WithAnswerLost(const QString& Notice);
// A listed position or order as such a notice names it.
QString ListedRecordText(const Structure::TPosition& P);
QString ListedRecordText(const Structure::TPendingOrder& O);
QString ListedRecordText(const TOptionPosition& O);
// What a window tells where listed records may be its outcome and it cannot tell (Records: their
// descriptions); with the word that the answer was lost unless Answered.
QString MayBeOutcome(const QStringList& Records, const QString& Asked, bool Answered);
