/*
 * Connects an order window's callbacks to a request wait made on its form, and words the end of a
 * wait that brought no success. Both TellWaitEnded overloads take their text from WaitEndedText,
 * which also sets it as the buttons' tip, so tip and notice read the same.
 */
#include "trading/windowparts/OrderWait.h"

#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "trading/rules/TradeHost.h"
#include "windows/RequestWait.h"

#include <QWidget>

TRequestWait* AddOrderWait(QWidget* Form, std::function<QList<QWidget*>()> CloseControls,
                           std::function<void(const QString& Reason, bool TimedOut)> Released,
                           std::function<void()> Accepted) {
    auto* Wait = new TRequestWait(Form);
    if (CloseControls)
        Wait->CloseControls = std::move(CloseControls);
    if (Accepted)
        Wait->OnAccepted = [Accepted = std::move(Accepted)](TBaseMessage*, TBaseMessage*) { Accepted(); };
    // Released is called unchecked, so it must be set, unlike the other two callbacks, which are
    // passed on only when given.
    Wait->OnReleased = [Released = std::move(Released)](const QString& Reason, bool TimedOut, bool) {
        Released(Reason, TimedOut);
    };
    return Wait;
}

namespace {

// The first button leads to the window and so to its wait; with no buttons, or no wait found, the
// name of what was asked stays empty.
QString WaitEndedText(std::initializer_list<QWidget*> Buttons, const QString& Reason, bool TimedOut) {
    // The buttons are the waiting window's: its wait names what it asked.
    const TRequestWait* Wait = Buttons.size() ? TRequestWait::Of((*Buttons.begin())->window()) : nullptr;
    const QString Text = TradeWaitNotice(Reason, TimedOut, Wait ? Wait->Asked() : QString());
    for (QWidget* Button : Buttons)
        Button->setToolTip(Text);
    return Text;
}

} // namespace

void TellWaitEnded(IMainForm& Main, std::initializer_list<QWidget*> Buttons, const QString& Reason,
                   bool TimedOut) {
    Main.ShowNotice(WaitEndedText(Buttons, Reason, TimedOut), TradeWaitNoticeMs(TimedOut), false);
}

void TellWaitEnded(ITradeHost& Host, std::initializer_list<QWidget*> Buttons, const QString& Reason,
                   bool TimedOut) {
    Host.ShowNotice(WaitEndedText(Buttons, Reason, TimedOut), TradeWaitNoticeMs(TimedOut));
}
