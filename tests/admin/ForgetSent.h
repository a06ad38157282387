#pragma once

#include "messages/Messages_fixture.h"
#include "windows/HeldRequests.h"

// The requests a case sent are dropped unanswered to start the next case afresh: they are no
// requests whose answer a link lost, so the record of held requests forgets them too.
inline void ForgetSent(TRecordingServer& Requests) {
    Requests.Pushed.clear();
    THeldRequests::Instance().Clear();
}
