// Quotes, and the quote-archive update and import lines of the archive-update window.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "model/Quote.h"
#include "model/nlSymbolsList.h"

using namespace MessageValues;

void TServerMessages::OnKELMQuote(TReceiver*, const TKELMQuote& Quote) {
    // Network thread: each step holds what it uses for its own duration, so the main thread may
    // stop the refresh thread or replace the symbol list meanwhile. A quote without a time changes
    // nothing.
    if (Quote.QuoteTime == 0) {
        return;
    }
    if (const auto Thread = FMain.RefreshOnQuoteThread()) {
        Thread->ProcessQuote(Quote.SymbolName, Quote.FBid, Quote.FAsk, Quote.QuoteTime);
    }
    if (const auto List = nlSymbolsList::SymbolsList()) {
        List->UpdateLastQuote(Quote);
    }
}

TOnKELMQuoteEvent TServerMessages::QuoteHandler() {
    return [this](TReceiver* Sender, const TKELMQuote& Quote) { OnKELMQuote(Sender, Quote); };
}

void TServerMessages::ProcessArchiveUpdateLog(TBaseMessage& Mess) {
    constexpr TValueKind Kinds[] = {vkText, vkInteger, vkText};
    if (!DecodeRecords::CheckRecord(QStringLiteral("ProcessArchiveUpdateLog"), QStringLiteral("update line"),
                                    Mess, 0, Kinds)) {
        return;
    }
    if (FMain.Dialogs().IsWindowOpen(WindowClass::TUpdateArchiveFrm)) {
        FMain.Dialogs().UpdateArchiveAddLogMessage(AsText(Mess, 0), QString::number(AsInteger(Mess, 1)),
                                                   AsText(Mess, 2), 0, 0, 0);
    }
}

void TServerMessages::ProcessArchiveImportLog(TBaseMessage& Mess) {
    constexpr TValueKind Kinds[] = {vkText, vkInteger, vkInteger, vkText, vkInteger, vkInteger, vkInteger};
    if (!DecodeRecords::CheckRecord(QStringLiteral("ProcessArchiveImportLog"), QStringLiteral("import line"),
                                    Mess, 0, Kinds)) {
        return;
    }
    IDialogs& Dialogs = FMain.Dialogs();
    if (Dialogs.IsWindowOpen(WindowClass::TUpdateArchiveFrm)) {
        Dialogs.UpdateArchiveCountAnswer();
        Dialogs.UpdateArchiveAddImportMessage(AsText(Mess, 0), QString::number(AsInteger(Mess, 1)),
                                              AsInteger(Mess, 2), AsText(Mess, 3), AsInteger(Mess, 4),
                                              AsInteger(Mess, 5), AsInteger(Mess, 6));
    }
}
