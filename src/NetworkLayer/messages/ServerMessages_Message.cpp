// The message dispatcher: every message the server sends on its own, and the data answers the
// answer dispatcher hands on.

#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/LogUnit.h"

void TServerMessages::OnServerMessage(TReceiver*, TBaseMessage* Mess) {
    if (!Mess) {
        return;
    }
    LogMessage(QStringLiteral("TServerMessages.OnServerMessage: ") + QString::number(Mess->MessageCode),
               QStringLiteral("Info"), 0);
    HandleMessage(*Mess);
    RefreshFormsOnMessage(Mess->MessageCode);
}

void TServerMessages::HandleMessage(TBaseMessage& Mess) {
    Decode(Mess.MessageCode, Mess);
}
