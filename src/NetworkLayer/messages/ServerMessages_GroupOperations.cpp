// The results of the operations on many accounts at once: moving them to a group, deleting them.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CloseTypeTexts.h"

using namespace MessageValues;

// Reads (account ID, result) pairs into a list of successes and one text of failures, then lets
// Operation decide how the outcome is shown. Result 1 is a success; every other result adds the
// account ID and an error text to FailureText. All pairs are read before a grid or window is
// touched.
void TServerMessages::ProcessingMessGroupOperation(TBaseMessage& Mess, TGroupOperationType Operation) {
    const QString Decoder = QStringLiteral("ProcessingMessGroupOperation");
    // Value 0 counts the values after it, so it must stay below the total. A message of 5 values
    // allows at most 4, which gives pairs at 1-2 and 3-4. A negative or larger count drops the
    // message.
    if (!CanRead(Mess, 0, vkInteger) || AsInteger(Mess, 0) < 0 || AsInteger(Mess, 0) >= ValueCount(Mess)) {
        DecodeRecords::LogBadMessage(Decoder, Mess, QStringLiteral("the value count does not fit"));
        return;
    }
    const int Values = AsInteger(Mess, 0);
    std::vector<int> Done;
    int Failures = 0;
    QString FailureText;
    // The bound asks for both halves of a pair. With Values = 5 the loop reads P = 1 and P = 3,
    // and position 5 is left for the odd-count check below.
    for (int P = 1; P + 1 <= Values; P += 2) {
        constexpr TValueKind Pair[] = {vkInteger, vkInteger};
        // A pair of the wrong kinds is passed over and enters neither total.
        if (!DecodeRecords::CheckRecord(Decoder, QStringLiteral("result"), Mess, P, Pair)) {
            continue;
        }
        const int AccountID = AsInteger(Mess, P);
        const int Result = AsInteger(Mess, P + 1);
        if (Result == 1) {
            Done.push_back(AccountID);
            continue;
        }
        // The separator goes before each failure except the first, so the text does not end with
        // one.
        if (Failures > 0) {
            FailureText += QStringLiteral("\r\r");
        }
        FailureText += QString::number(AccountID) + QStringLiteral("  ") + GroupOperationErrorText(Result);
        ++Failures;
    }
    if (Values % 2 != 0) {
        DecodeRecords::LogBadRecord(Decoder, Mess, QStringLiteral("result"), Values,
                                    QStringLiteral("cut short by the value count"));
    }

    const TGridType Tab = FMain.ActiveTabGridType();
    if (Tab == sRegistration || Tab == sTrade) {
        FMain.UncheckGridHeaderCheckBox(Tab);
        FMain.RefreshGrid(Tab);
    }
    const int Successes = int(Done.size());
    if (Operation == gotMoveAccountsToGroup) {
        ShowGroupOperationResult(FailureText, Failures, Successes, cMFAccountsSuccessfullyTransferred,
                                 cMFFailedTransfer, cMFAccountsHaveSuccessTransfer);
    } else if (Operation == gotDeleteAccounts) {
        // The accounts are removed whether or not the delete form is still there; only the result
        // message below depends on that form being open and locked.
        RemoveDeletedAccounts(Done);
        if (FMain.Dialogs().IsWindowOpen(WindowClass::TDeleteAccountMessageForm) &&
            FMain.LockedWindows().IsLocked(WindowClass::TDeleteAccountMessageForm)) {
            FMain.LockedWindows().Unlock(WindowClass::TDeleteAccountMessageForm);
            FMain.Dialogs().CloseWindow(WindowClass::TDeleteAccountMessageForm);
            FMain.HidePreloader();
            ShowGroupOperationResult(FailureText, Failures, Successes, cMFAccountsSuccessfullyDeleted,
                                     cMFFailedDeleteAccounts, cMFSuccessfullyDeletedAccounts);
        }
    }
}

void TServerMessages::ShowGroupOperationResult(const QString& Text, int FailCount, int SuccessCount,
                                               const QString& SuccessCaption, const QString& FailCaption,
                                               const QString& AllDoneText) {
    if (FailCount == 0) {
        FMain.ShowNotice(AllDoneText, 3000, false);
        return;
    }
    // With 2 successes and 1 failure this gives the title, the success caption with 2, the failure
    // caption with 1, and then the failure text.
    const QString Message = cMFOperationResult + QLatin1Char('\r') + SuccessCaption + QStringLiteral(": ") +
                            QString::number(SuccessCount) + QLatin1Char('\r') + FailCaption +
                            QStringLiteral(": ") + QString::number(FailCount) + QLatin1Char('\r') + Text;
    FMain.Dialogs().ShowResultOperationForm(Message, SuccessCount, FailCount);
}

void TServerMessages::RemoveDeletedAccounts(const std::vector<int>& AccountIDs) {
    // One batch: the windows and lists let go of every account first, the grids are refreshed once
    // afterwards, and no window message runs in between.
    for (const int ID : AccountIDs) {
        CloseTradingWindowsOfDeletedAccount(ID);
        --Data().TradersCount;
        FMain.DeleteTrader(ID);
        CloseAccountWindowWithMessage(QString::number(ID), cSMAccountDeletedAnother);
    }
    if (!AccountIDs.empty()) {
        CheckDepositTrader();
    }
    FMain.CheckPaginationMode();
    // Held accounts are redrawn locally; otherwise the paginator, if there is one, starts a page
    // for the four grids.
    if (FMain.LocalPagination) {
        FMain.RefreshOnMessage(33);
    } else if (IServerPaginator* Paginator = FMain.ServerPaginator()) {
        Paginator->BeginPage({sRegistration, sTrade, sOnline, sCoverage});
    }
}
