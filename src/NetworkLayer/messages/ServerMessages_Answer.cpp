// The answer dispatcher: every request's verdict and answer.

#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/LogUnit.h"

void TServerMessages::OnServerAnswer(TBaseMessage* RequestMess, TBaseMessage* AnswerMess,
                                     TRequestResult ResultCode) {
    try {
        if (RequestMess) {
            CheckResultForAutoTrading(*RequestMess, ResultCode);
        } else {
            LogMessage(QStringLiteral("TServerMessages.OnServerAnswer not Assigned(RequestMess): ") +
                           QString::number(int(ResultCode)),
                       QStringLiteral("Info"), 0);
        }
        const int RequestCode = RequestMess ? RequestMess->MessageCode : 0;
        if (!CheckRequestResult(ResultCode, RequestCode) || !RequestMess) {
            return;
        }
        HandleAnswer(*RequestMess, AnswerMess, ResultCode);
        RefreshFormsOnMessage(RequestCode);
    } catch (...) {
        LogMessage(QStringLiteral("Error in on server answer: ") + ExceptionText(std::current_exception()),
                   QStringLiteral("Error"), 1);
    }
}

void TServerMessages::HandleAnswer(TBaseMessage& RequestMess, TBaseMessage* AnswerMess,
                                   TRequestResult ResultCode) {
    const TRequestAnswerEntry* Entry = FindRequestAnswer(RequestMess.MessageCode);
    if (!Entry || !AnswerMess || ResultCode != rrSuccess) {
        return;
    }
    if (Entry->Route == arDecode) {
        Decode(Entry->DecoderName, Entry->Decoder, *AnswerMess);
    } else {
        OnServerMessage(nullptr, AnswerMess);
    }
}
