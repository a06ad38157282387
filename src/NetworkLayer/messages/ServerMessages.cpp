/*
 * Carries what the decoders and both dispatchers have in common: handing a message to its decoder,
 * pacing repeated requests, spreading refreshes and closing dialogs. The connection gets its
 * handlers from here as closures over this object. The Decode overloads narrow down to one, where
 * the spy is told before the decoder runs. Failed loads share one count per request code, which
 * sets the delay and ends the retries.
 */
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "model/nlHolidaysList.h"
#include "model/nlSymbolsList.h"

#include <QTimer>

#include <algorithm>

TServerMessages::TServerMessages(IMainForm& MainForm) : FMain(MainForm) {
    FScheduler = [](int DelayMs, std::function<void()> Action) {
        QTimer::singleShot(DelayMs, std::move(Action));
    };
}

TServerMessages::~TServerMessages() {
    nlHolidaysList::SetHolidaysDictionary(nullptr);
    nlSymbolsList::SetSymbolsList(nullptr);
}

// The closure holds a bare pointer to this object, so it must not be called once the object is
// gone.
TRequestAnswerHandler TServerMessages::AnswerHandler() {
    return [this](TBaseMessage* RequestMess, TBaseMessage* AnswerMess, TRequestResult ResultCode) {
        OnServerAnswer(RequestMess, AnswerMess, ResultCode);
    };
}

TOnMessageEvent TServerMessages::MessageHandler() {
    return [this](TReceiver* Sender, TBaseMessage* Mess) { OnServerMessage(Sender, Mess); };
}

void TServerMessages::Decode(const char* Name, TBaseMessage& Mess, const std::function<void()>& Run) {
    if (FDecoderSpy) {
        FDecoderSpy(Name, Mess);
    }
    Run();
}

void TServerMessages::Decode(const char* Name, TMessageDecoder Decoder, TBaseMessage& Mess) {
    // Capturing by reference is enough because Run is called before Decode returns and is not
    // kept.
    Decode(Name, Mess, [&] { (this->*Decoder)(Mess); });
}

// On false nothing has run and the spy has not been told, so the caller can still treat the code
// in its own way.
bool TServerMessages::Decode(int Code, TBaseMessage& Mess) {
    const TMessageDecoderEntry* Entry = FindMessageDecoder(Code);
    if (!Entry) {
        return false;
    }
    Decode(Entry->Name, Entry->Decoder, Mess);
    return true;
}

// With the limit of 5, failures in a row wait 500, 1000, 2000, 4000 and 8000 ms. The sixth finds
// Count at 5, logs "failed 6 times" and returns false.
bool TServerMessages::Reissue(int RequestCode, std::function<void(TServerRequests&)> Send) {
    // A code without an entry gets one here, starting at 0.
    int& Count = FReissues[RequestCode];
    if (Count >= cMaxReissues) {
        // The server keeps refusing: stop asking and say so, instead of circling forever.
        LogMessage(QStringLiteral("TServerMessages: request %1 failed %2 times; not sent again")
                       .arg(RequestCode)
                       .arg(Count + 1),
                   QStringLiteral("Info"), 0);
        // Count refers into the hash, so it must not be read after this. With the entry gone, a
        // later failure starts again at 500 ms.
        FReissues.remove(RequestCode);
        FMain.ShowNotice(cSMTServerError, 3000, false);
        return false;
    }
    const int DelayMs = cFirstReissueDelayMs << Count;
    ++Count;
    FScheduler(DelayMs, [this, Send = std::move(Send)] {
        // The connection is looked up when the delay ends, as it may have changed or gone since.
        // Without one the request is dropped, though its try stays counted.
        if (TServerRequests* Server = FMain.Server()) {
            Send(*Server);
        }
    });
    return true;
}

void TServerMessages::RefreshFormsOnMessage(int messCode) {
    try {
        FMain.RefreshOnMessage(messCode);
    } catch (...) {
        LogMessage(QStringLiteral("Error while RefreshFormsOnMessage: ") +
                       ExceptionText(std::current_exception()),
                   QStringLiteral("Error"), 1);
    }
    // The loop walks the list as it stood before the first window's refresh, so a window opened
    // meanwhile is not visited.
    for (IServerMessageWindow* Window : FMain.ServerMessageWindows()) {
        // A window's refresh may close and free another window of the list.
        const std::vector<IServerMessageWindow*> Open = FMain.ServerMessageWindows();
        // Window may already be freed, so only its address is compared until it is found in the
        // fresh list.
        if (std::find(Open.cbegin(), Open.cend(), Window) == Open.cend())
            continue;
        try {
            Window->RefreshOnMessage(messCode);
        } catch (...) {
            LogMessage(QStringLiteral("Error while RefreshFormsOnMessage: ") +
                           ExceptionText(std::current_exception()),
                       QStringLiteral("Error"), 1);
        }
    }
}

// --- Shared routines ---

bool TServerMessages::IsNewAccountFormShowing() {
    return FMain.Dialogs().IsWindowShowing(WindowClass::TNewAccountForm);
}

bool TServerMessages::IsNewOrderFormShowing() {
    return FMain.Dialogs().IsWindowShowing(WindowClass::TNewOrderForm);
}

namespace {
// The window is showing and its main button reads "Execution": it waits for its own request.
bool IsExecuting(IDialogs& Dialogs, const QString& WindowClass) {
    return Dialogs.IsWindowShowing(WindowClass) &&
           QString::localeAwareCompare(Dialogs.MainButtonText(WindowClass).toLower(),
                                       cMOFExecution.toLower()) == 0;
}
} // namespace

bool TServerMessages::IsNewOrderExecuting() {
    return IsExecuting(FMain.Dialogs(), WindowClass::TNewOrderForm);
}

bool TServerMessages::IsChangePositionExecuting() {
    return IsExecuting(FMain.Dialogs(), WindowClass::TNewChangePositionForm);
}

bool TServerMessages::IsDeleteOrderExecuting() {
    return IsExecuting(FMain.Dialogs(), WindowClass::TDeleteOrderMessageForm);
}

void TServerMessages::CloseAccountWindowWithMessage(const QString& TraderID, const QString& MessageText) {
    bool Ok = false;
    // Surrounding blanks are accepted, so " 123 " gives 123; empty or non-numeric text leaves Ok
    // false and the window stays open.
    const int ID = TraderID.trimmed().toInt(&Ok);
    if (!Ok || !IsNewAccountFormShowing() ||
        FMain.Dialogs().WindowTraderID(WindowClass::TNewAccountForm) != ID) {
        return;
    }
    FMain.Dialogs().CloseWindow(WindowClass::TNewAccountForm);
    FMain.ShowNotice(MessageText, 2000, false);
}

void TServerMessages::CloseGroupWindowWithMessage(int GroupID, const QString& MessageText) {
    // A GroupID of -1 matches the window whichever group it shows.
    if (FMain.Dialogs().IsNewGroupFormShowing(GroupID)) {
        FMain.Dialogs().NewGroupCloseAndMessage(MessageText);
    }
}
