#pragma once

// How an order window hands its request over to its wait, and how it tells the manager that the
// wait ended without success: one rule for every order window, so that the notice, its tip on the
// window's button and how long it stays change in one place.

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

class IMainForm;
class ITradeHost;
class QWidget;
class TRequestWait;

// The wait of Form: it holds CloseControls (may be empty: none) while it waits, calls Accepted
// (may be empty) on the request's success and Released when it ends without one (a refusal, the
// bound or a lost link); the window returns to editing there.
TRequestWait* AddOrderWait(QWidget* Form, std::function<QList<QWidget*>()> CloseControls,
                           std::function<void(const QString& Reason, bool TimedOut)> Released,
                           std::function<void()> Accepted = {});

// The end of a wait without success: the reason (after the bound, with the outcome unknown) as the
// tip of the window's buttons that send, and as a notice that stays until it can have been read.
void TellWaitEnded(IMainForm& Main, std::initializer_list<QWidget*> Buttons, const QString& Reason,
                   bool TimedOut);
void TellWaitEnded(ITradeHost& Host, std::initializer_list<QWidget*> Buttons, const QString& Reason,
                   bool TimedOut);
