#pragma once

// What the order windows share around their body: the caption strip across the top and the
// closing rules (a window waiting for its answer stays open; Escape closes).

#include <QRect>
#include <QSet>
#include <QString>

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
namespace Structure {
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
// as its hint (tool tip); an empty hint clears both. The input's "error" property tells the state.
void ShowInputCheck(QWidget* Input, const QString& Hint);

// The close request: refused while Locked, else accepted and Form deleted later.
void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked);
// The close request of a window with a close of its own (BaseClose, its window class's): refused
// while Locked (its request still waits for its answer), else BaseClose decides, and a window it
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
// window's account is the window's own only when it matches: the symbol, the side, the volume, not
// held when the request went out, and not filled from an order the account had before. Anything
// else is someone else's (the copy trading, another manager, a fill of another order). No clock
// decides: quote times, the server's time message and the local clock are each of another clock
// than the trade's open date. So the account's positions and orders must all be held when it takes
// them (under server paging the window asks for the account's own listing first: TAccountListing).
// A match cannot tell a twin opened elsewhere at the same moment from the window's own: the window
// still acts on it only after its own request's answer, or when that answer was lost.
struct TOwnOrderMatch {
    QString SymbolName;
    std::uint8_t Side = 0; // cSideBuy or cSideSell
    double Volume = 0;     // lots; 0 (an amount of money): not compared
    // Every ID the window has seen its account hold before it sent: only ever grows while the
    // window is open, so an ID a later listing leaves out (a listing answer older than a change
    // pushed before it) is still not the window's own.
    QSet<int> PositionsBefore, OrdersBefore;

    // What the request asks for; the account's IDs held now join those seen before.
    void Take(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol, std::uint8_t OrderSide,
              double Lots);
    // The account's IDs held now join those seen before (while the window has not sent).
    void Observe(const Structure::TTrader* Trader);
    // A market order's position, or (FromOrder) the position the request's own new order filled into.
    bool IsOwnPosition(const Structure::TPosition& P, bool FromOrder) const;
    bool IsOwnOrder(const Structure::TPendingOrder& O) const;
    const Structure::TPosition* OwnPosition(const Structure::TTrader* Trader, bool FromOrder) const;
    bool HasOwnOrder(const Structure::TTrader* Trader) const;
};

// The notice an order window closes with once its own position or order is listed and its
// request's answer has come, whichever of the two comes first: the answer and the listing travel
// apart, and a listing alone cannot tell the window's own order from a twin placed elsewhere.
// When the answer never comes (the bound, the link) an outcome listed already is told with the word
// that the answer was lost; one listed later is the window's TTradeOutcome's to find.
class TListedBeforeAnswer {
public:
    // Close: ends the window with its notice (it gets its own copy).
    explicit TListedBeforeAnswer(std::function<void(QString Notice)> Close) : FClose(std::move(Close)) {}

    // The window's own position or order was listed: closes at once when the answer has come
    // (Answered), else keeps the notice for the answer.
    void Listed(QString Notice, bool Answered);
    // The request's success came: a notice kept for it closes the window now.
    void Answered();
    // The request's answer will never come: a notice kept closes the window now (true).
    bool AnswerLost();
    // A new request, or the wait ended otherwise: nothing is kept.
    void Clear() { FNotice.clear(); }

private:
    std::function<void(QString)> FClose;
    QString FNotice;
};

// A notice of a window's own outcome, told without its request's answer.
QString WithAnswerLost(const QString& Notice);
