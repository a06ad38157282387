// What a request's verdict means before the request's own handling: the user notice of a refusal, the windows to unlock, the controls to enable again, a dropped link.

#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"

#include <climits>

namespace {
// The request codes that CheckRequestResult treats specially. They are compared with RequestCode,
// while the switch itself runs on the verdict.
constexpr int cChangeSymbolRequest = 1070;
constexpr int cDeleteSymbolRequest = 1040;
constexpr int cDeleteBrokerRequest = 1085;
constexpr int cLoginRequest = 2001;
} // namespace

// Returning true leaves the answer to the request's own handling, even where a notice has been
// shown and windows unlocked already; returning false means the verdict was dealt with here. A new
// case therefore has to choose its result as carefully as its notice.
bool TServerMessages::CheckRequestResult(TRequestResult ResultCode, int RequestCode) {
    ILockedWindows& Locked = FMain.LockedWindows();
    IDialogs& Dialogs = FMain.Dialogs();
    // Notices are not modal unless asked for; of the cases below, just rrMarketIsClosed asks.
    auto Notice = [this](const QString& Text, int Ms, bool Modal = false) {
        FMain.ShowNotice(Text, Ms, Modal);
    };
    // Shared by the two ways a symbol deletion is turned down: a server error on that request and
    // rrSymbolIsUsed.
    auto EnableSymbolActions = [this] {
        FMain.SetControlEnabled(mcADeleteSymbol, true);
        FMain.SetControlEnabled(mcAEditSymbol, true);
        FMain.SetControlEnabled(mcAChangeSymbol, true);
    };
    auto EnableOptionControls = [this] {
        FMain.SetControlEnabled(mcDeleteOptionSettingsMI, true);
        FMain.SetControlEnabled(mcModifyOptionSettingsAct, true);
    };
    // For verdicts that release certain windows and leave the other locks in place, where
    // UnlockAll would drop them all.
    auto UnlockClasses = [&Locked](std::initializer_list<QString> Classes) {
        for (const QString& Class : Classes) {
            Locked.Unlock(Class);
        }
    };
    // The "missing connection" notice about the link, unless the main window reconnects anyway.
    auto DropLink = [&] {
        // Reconnect is read after the disconnect, so a change made to it while disconnecting
        // counts for the notice.
        if (FMain.Server()) {
            FMain.DisconnectServer();
        }
        if (!FMain.Reconnect) {
            Notice(cSMSNoConnections, 1000);
        }
    };

    // A refused login is the login's own, told by its answer in the login dialog's words: the rows
    // below speak of orders and the windows waiting on them, which keep their own notices. The
    // link's end and a forbidden address keep their rows.
    if (RequestCode == cLoginRequest && ResultCode != rrNoConnection && ResultCode != rrIpForbidden) {
        // A login refused with rrOperationForbidden leaves here without a notice and without
        // unlocking anything, while one that ends in rrNoConnection goes on to the switch and
        // reaches DropLink.
        return true;
    }
    switch (ResultCode) {
    // A login with one of these verdicts has already returned above, so here they belong to other
    // requests.
    case rrSuccess:
    case rrWrongPassword:
    case rrAlreadyAuthorized:
        return true;
    case rrFakePositionsRecoveringIsForbidden:
        Locked.UnlockAll();
        Notice(cSMTFakePositionsRecoveringIsForbidden, 1000);
        return true;
    case rrErrorOnServer:
        Notice(cMOFOrderNotExecuted, 3000);
        Locked.UnlockAll();
        // The delete-order window is released through Dialogs as well, in addition to the general
        // unlocking.
        if (IsDeleteOrderExecuting()) {
            Dialogs.UnLockForm(WindowClass::TDeleteOrderMessageForm);
        }
        // Comes after UnlockAll, so the name edit ends up disabled whatever the unlocking did to
        // it. It applies when the window edits an existing symbol; for a new symbol the name stays
        // open.
        if (RequestCode == cChangeSymbolRequest && Dialogs.IsWindowOpen(WindowClass::TAddSymbol) &&
            Dialogs.AddSymbolEditsExisting()) {
            Dialogs.DisableAddSymbolNameEdit();
        }
        if (RequestCode == cDeleteSymbolRequest) {
            EnableSymbolActions();
        }
        return false;
    // The windows are released without a word to the user, and the answer goes no further.
    case rrMessageWrong:
        Locked.UnlockAll();
        return false;
    case rrQuoteIsChanged:
        Locked.UnlockAll();
        Notice(cSMSQuoteIsChanged, 1000);
        return true;
    case rrMarketIsClosed:
        Locked.UnlockAll();
        Notice(cSMSMarketIsClosed, 1000, true);
        return true;
    case rrNoConnection:
        Locked.UnlockAll();
        if (IsDeleteOrderExecuting()) {
            Dialogs.UnLockForm(WindowClass::TDeleteOrderMessageForm);
            // This can be the first of two notices: DropLink adds its own when the main window
            // does not reconnect.
            Notice(cMCPNoConnectToServer, 5000);
        }
        DropLink();
        return true;
    case rrMarginLevel:
    case rrErrorDeposit:
        Locked.UnlockAll();
        Notice(cOS_ErrorDeposit, 1000);
        return true;
    case rrOperationForbidden:
        // The verdict is the same, but the text and time depend on the window: an open
        // pending-order form gets the failed-operation notice for 3000, anything else the
        // forbidden notice for 2000.
        if (Dialogs.IsChangePendingOrderFormShowing(INT_MIN, INT_MIN)) {
            Notice(cMCPOperationHasFailed, 3000);
        } else {
            Notice(cSMTOperationForbidden, 2000);
        }
        // An open new-account window takes the release for itself, and the list in the other
        // branch is then left locked.
        if (Dialogs.IsWindowOpen(WindowClass::TNewAccountForm)) {
            Locked.Unlock(WindowClass::TNewAccountForm);
        } else {
            UnlockClasses({WindowClass::TChangePendingOrderForm, WindowClass::TNewOrderForm,
                           WindowClass::TClosePositionFrm, WindowClass::TDeleteOrderMessageForm,
                           WindowClass::TBuyOptionFrm, WindowClass::TNewChangePositionForm,
                           WindowClass::TDepositOperationsForm, WindowClass::TNewBrokerForm,
                           WindowClass::TEditHedgeSymbolForm});
        }
        // Needed although the list above names this class too: with the new-account and
        // close-position windows both open, the first branch unlocks the former alone, and this
        // test releases the latter.
        if (Dialogs.IsWindowOpen(WindowClass::TClosePositionFrm)) {
            Locked.Unlock(WindowClass::TClosePositionFrm);
        }
        // The password window is in neither branch above, so it is tested by itself.
        if (Dialogs.IsWindowOpen(WindowClass::TChangePasswordForm)) {
            Locked.Unlock(WindowClass::TChangePasswordForm);
        }
        // Concerns the broker deletion alone, so another forbidden request does not touch the menu
        // item.
        if (RequestCode == cDeleteBrokerRequest) {
            FMain.SetControlEnabled(mcDeletebrokerBrokersMenuItem, true);
        }
        return false;
    case rrStopLevelError:
        Locked.UnlockAll();
        Notice(cTFWErrorStolLevel, 3000);
        return true;
    case rrTradeForbidden:
        // The text is the one of rrOperationForbidden, but the release is narrower: the account,
        // deposit, broker and password windows keep their locks.
        Notice(cSMTOperationForbidden, 5000);
        UnlockClasses({WindowClass::TNewOrderForm, WindowClass::TChangePendingOrderForm,
                       WindowClass::TClosePositionFrm, WindowClass::TDeleteOrderMessageForm,
                       WindowClass::TBuyOptionFrm, WindowClass::TNewChangePositionForm,
                       WindowClass::TEditHedgeSymbolForm});
        return false;
    case rrNotEnaughRigths:
        // The first operation found running decides. The order matters, since a later branch is
        // not looked at once an earlier one holds, and the general text is left for when none of
        // them is running.
        if (IsNewOrderExecuting() || Dialogs.IsChangePendingOrderExecuting()) {
            Notice(cMOFNotRightTrade, 3000);
        } else if (IsChangePositionExecuting()) {
            Notice(cMOFNotRightTrade, 3000);
            Dialogs.ChangePositionMainBtnChangeActive();
        } else if (IsDeleteOrderExecuting()) {
            Notice(cMOFNotRightTrade, 3000);
            Dialogs.UnLockForm(WindowClass::TDeleteOrderMessageForm);
        } else {
            Notice(cSMTOperationForbidden, 3000);
        }
        Locked.UnlockAll();
        return false;
    case rrTooManyOrders:
        Notice(cWCTPendingOrderForm, 1000);
        Locked.UnlockAll();
        return true;
    case rrIpForbidden:
        Locked.UnlockAll();
        FMain.OnAuthorizationFailed(cseIPForbidden);
        // Cleared before the link is dropped, so whatever runs on the disconnect already finds
        // reconnecting turned off. DropLink, in contrast, leaves this flag as it is.
        FMain.Reconnect = false;
        if (FMain.Server()) {
            FMain.DisconnectServer();
        }
        return false;
    case rrQueryProcessing:
        Locked.UnlockAll();
        Notice(cSMTQueryProcessing, 5000);
        return true;
    case rrSymbolIsUsed:
        Notice(cMFSymbolIsUsed, 5000);
        // Locked windows are not touched by this verdict or by rrSymbolGroupIsUsed; both give back
        // just the controls of the refused action.
        EnableSymbolActions();
        return false;
    case rrSymbolGroupIsUsed:
        Notice(cMFSymbolGroupIsUsed, 5000);
        FMain.SetControlEnabled(mcDeleteSymbolGroupMI, true);
        FMain.SetControlEnabled(mcAModifySymbolGroup, true);
        return false;
    case rrInvalidVolume:
        Locked.UnlockAll();
        Notice(cSMSInvalidVolume, 3000);
        return true;
    case rrOptionSettingsAlreadyExists:
    case rrOptionSettingsNotExists:
    case rrOptionSettingsIsUsed:
    case rrOptionParameterAlreadyExists: {
        // The last branch stands for rrOptionParameterAlreadyExists without testing for it, so a
        // verdict added to these labels needs its own test here or it gets that text. The braces
        // around the case are required, because later labels may not jump past the initialised
        // Text.
        const QString& Text = ResultCode == rrOptionSettingsAlreadyExists ? cMFOptionSettingsAlreadyExists
                              : ResultCode == rrOptionSettingsNotExists   ? cMFOptionSettingsNotExists
                              : ResultCode == rrOptionSettingsIsUsed      ? cMFOptionSettingsIsUsed
                                                                          : cMFOptionParameterAlreadyExists;
        Notice(Text, 5000);
        Locked.UnlockAll();
        EnableOptionControls();
        return false;
    }
    case rrSymbolAlreadyExists:
        Locked.UnlockAll();
        Notice(cMFSymbolAlreadyExists, 3000);
        return true;
    case rrErrorGroupStep:
        // Two captions make one notice: the general transfer error, then a full stop and a
        // carriage return, then the cause. rrGroupDepositCurrency is built the same way.
        Notice(cSMTTransferError + QStringLiteral(".\r") + cSMTErrorGroupStep, 3000);
        Locked.UnlockAll();
        return false;
    case rrGroupDepositCurrency:
        Notice(cSMTTransferError + QStringLiteral(".\r") + cSMTGroupDepositCurrency, 3000);
        Locked.UnlockAll();
        return false;
    case rrOptionStopTimeError:
        Locked.UnlockAll();
        Notice(cMFOptionStopTimeError, 3000);
        return true;
    case rrSymbolGroupAlreadyExists:
        Notice(cMFSymbolGroupAlreadyExists, 5000);
        Locked.UnlockAll();
        return false;
    case rrErrorMaxCountAccountExceeded:
    case rrErrorMaxCountGroupsExceeded:
    case rrErrorMaxCountManagersExceeded:
    case rrErrorGroupExists:
    case rrErrorLogFileNotFound:
    case rrErrorHighPositionStep: {
        // As with the option settings, the final branch is the untested remainder, here
        // rrErrorHighPositionStep.
        const QString& Text = ResultCode == rrErrorMaxCountAccountExceeded    ? cSMSMaxCountAccountExceeded
                              : ResultCode == rrErrorMaxCountGroupsExceeded   ? cSMSMaxCountGroupsExceeded
                              : ResultCode == rrErrorMaxCountManagersExceeded ? cSMSMaxCountManagersExceeded
                              : ResultCode == rrErrorGroupExists              ? cSMSGroupExists
                              : ResultCode == rrErrorLogFileNotFound          ? cSMSLogFileNotFound
                                                                              : cSMSHighPositionStep;
        Locked.UnlockAll();
        Notice(Text, 3000);
        return false;
    }
    // Nothing is unlocked or shown on this path, so the windows keep their locks when the handler
    // gets the answer.
    default:
        // The remaining verdicts (and any value beyond the named ones) are the answer handler's.
        return true;
    }
}
