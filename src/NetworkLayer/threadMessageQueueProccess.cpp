/*
 * Runs the loop that carries queued requests to the server one at a time and hands back their
 * outcomes. Execute pops a request, ProccessMessage makes one attempt and decides, and the request
 * is then either delivered through FireOnAnswer and freed or pushed back for another try. The loop
 * owns a request from Pop until it deletes it or pushes it back. Terminate sets a flag that is
 * looked at between attempts, so an exchange under way is not cut off.
 */
#include "NetworkLayer/threadMessageQueueProccess.h"

#include "ClientLayer/LogUnit.h"

#include <chrono>
#include <exception>

#include <pthread.h>

bool IsFinalRequestResult(int WireByte) {
    return IsFinalResult(WireByte);
}

TProccessMessageQueueThread::TProccessMessageQueueThread(TMessagePriorityQueue* MeesageQueue,
                                                         IRequestServer* Server,
                                                         TMainThreadCaller Synchronize, bool CreateSuspended)
    : FQueue(MeesageQueue), Server(Server), FSynchronize(std::move(Synchronize)) {
    if (!CreateSuspended)
        Start();
}

TProccessMessageQueueThread::~TProccessMessageQueueThread() {
    Terminate();
    if (FThread.joinable()) {
        if (IsCurrentThread())
            FThread.detach();
        else
            FThread.join();
    }
}

void TProccessMessageQueueThread::Start() {
    // A second call does nothing while the thread has not been joined, even if its loop has
    // already ended.
    if (!FThread.joinable())
        FThread = std::thread([this] {
            // Linux allows 15 characters and a closing null; this name has exactly 15, and a
            // longer one would be refused.
            pthread_setname_np(pthread_self(), "MessageQueueThr");
            Execute();
            FEnded = true;
        });
}

void TProccessMessageQueueThread::Terminate() {
    // Set before the wake-up, so that the woken loop finds it.
    FTerminated = true;
    FQueue->Wake();
}

void TProccessMessageQueueThread::WaitFor() {
    // A thread cannot join itself, so a call from the request thread returns at once.
    if (FThread.joinable() && !IsCurrentThread())
        FThread.join();
}

void TProccessMessageQueueThread::Execute() {
    while (!FTerminated) {
        try {
            TCallbackedMessage* request = FQueue->IsEmpty() ? nullptr : FQueue->Pop();
            if (!request) {
                // Woken by a push or by Terminate; looks again after 10 ms in any case.
                FQueue->WaitForRequest(std::chrono::milliseconds(10), FTerminated);
                continue;
            }
            LastMessage = request;
            const bool finished = ProccessMessage(request);
            LastMessage = nullptr;
            if (finished)
                delete request;
        } catch (...) {
            LastMessage = nullptr;
            LogMessage(QStringLiteral("error in TProccessMessageQueueThread.Execute: ") +
                           ExceptionText(std::current_exception()),
                       QStringLiteral("Error"), 1, -1);
        }
    }
}

bool TProccessMessageQueueThread::ProccessMessage(TCallbackedMessage* CbMess) {
    // Its waiter gave up on it while it was queued and told the manager it was not sent.
    if (!CbMess->MarkTaken())
        return true;
    try {
        std::unique_ptr<TBaseMessage> answer;
        int result;
        if (CbMess->AnswerCode() == 0)
            result = Server->InteractWithServer(CbMess->Request());
        else
            result = Server->InteractAndReadMessage(CbMess->Request(), CbMess->AnswerCode(), answer);
        LastResult = result;
        // Counted only after an exchange that raised nothing. From 3, results that are not final
        // leave 2, 1 and 0, and the third is delivered; from 0 the count drops to -1 after a
        // single attempt.
        CbMess->SetRepeatCount(CbMess->RepeatCount() - 1);
        CbMess->SetAnswer(std::move(answer));
    } catch (...) {
        // Not the server's verdict: no try is used up and the answer stays as it was.
        LastResult = WireOf(rrNoConnection);
        LogMessage(QStringLiteral("error in TProccessMessageQueueThread.ProccessMessage: ") +
                       ExceptionText(std::current_exception()),
                   QStringLiteral("Info"), 0, -1);
    }

    // Reading the state clears it, so it is kept for both tests below.
    const bool broken = Server->TakeBrokenLink();
    // After Terminate a request is dropped without delivery or retry; only cOpenDemoAccountRequest
    // still goes through the usual decision.
    if (FTerminated && CbMess->Request()->MessageCode != cOpenDemoAccountRequest)
        return true;
    if (IsFinalRequestResult(LastResult) || CbMess->RepeatCount() <= 0 || broken) {
        FireOnAnswer(CbMess);
        if (broken)
            Server->DisconnectBrokenLink();
        return true;
    }
    LastMessage = nullptr; // back in the queue, no longer ours
    FQueue->Push(CbMess);
    return false;
}

void TProccessMessageQueueThread::FireOnAnswer(TCallbackedMessage* CbMess) {
    if (!CbMess->OnAnswer())
        return;
    const int result = LastResult;
    auto deliver = [CbMess, result] {
        // Caught inside the call, so a handler's exception does not pass through FSynchronize; the
        // outer catch takes failures of FSynchronize itself.
        try {
            CbMess->Deliver(result);
        } catch (...) {
            LogMessage(QStringLiteral("FireOnAnswer exception: ") + ExceptionText(std::current_exception()),
                       QStringLiteral("Error"), 1, -1);
        }
    };
    try {
        if (FSynchronize)
            FSynchronize(deliver);
        else
            deliver();
    } catch (...) {
        LogMessage(QStringLiteral("FireOnAnswer exception: ") + ExceptionText(std::current_exception()),
                   QStringLiteral("Error"), 1, -1);
    }
}
