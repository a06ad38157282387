// The message dispatcher: every message the server sends on its own, and the data answers the
// answer dispatcher hands on.

#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"

#include <climits>
#include <optional>

using namespace MessageValues;

namespace {
// The coverage right: such a manager's initial load ends with the hedged assets.
constexpr std::uint8_t cCoverageRight = 206;
// The values of message 29 that ProcessServerCommand acts on; other numbers are ignored there.
constexpr int cCommandDisconnect = 101;
constexpr int cCommandConnectionLost = 102;
} // namespace

// Entry point for a message the server sends on its own. The forms are refreshed last, so they see
// what HandleMessage has stored. The refresh also follows messages whose case chose to do nothing.
void TServerMessages::OnServerMessage(TReceiver*, TBaseMessage* Mess) {
    if (!Mess) {
        return;
    }
    LogMessage(QStringLiteral("TServerMessages.OnServerMessage: ") + QString::number(Mess->MessageCode),
               QStringLiteral("Info"), 0);
    LogServerMessage(Mess->MessageCode, QStringLiteral("stNotify"));
    HandleMessage(*Mess);
    RefreshFormsOnMessage(Mess->MessageCode);
}

// Routes by message code. Most cases hand the message to Decode, and what matters is which side of
// that call the other steps stand on: checks that need the held data as it was go before it,
// refreshes and window notices that need the new data go after it.
void TServerMessages::HandleMessage(TBaseMessage& Mess) {
    const int Code = Mess.MessageCode;
    IDialogs& Dialogs = FMain.Dialogs();
    ILockedWindows& Locked = FMain.LockedWindows();
    // This and the coverage right are read once, before any decoding. A message that changes the
    // rights therefore does not alter the choice made for itself.
    const bool ServerPaging = !FMain.LocalPagination;
    const bool Coverage = FMain.Access.IsInRights(cCoverageRight);
    // Evaluated at each call, so case 12 sees the windows as they are after it may have closed the
    // new order window.
    auto AnyTradeWindowOpen = [&] {
        return Dialogs.IsWindowOpen(WindowClass::TNewOrderForm) ||
               Dialogs.IsWindowOpen(WindowClass::TClosePositionFrm) ||
               Dialogs.IsWindowOpen(WindowClass::TNewChangePositionForm);
    };

    switch (Code) {
    case 8: {
        Decode(Code, Mess);
        IServerPaginator* Paginator = FMain.ServerPaginator();
        // This test needs the initial load still running, so it must stay ahead of EndInitialLoad,
        // which clears the flag.
        if (ServerPaging && FMain.IsGetAllDataForManager && Paginator &&
            Paginator->IsAutomaticallyLoadPage()) {
            FMain.UpdateStatusBarServerTime();
            Paginator->SendMessage();
        }
        // Which message ends the initial load depends on the mode. With local pagination it is 24.
        // With server paging it is 8 when there are neither options nor the coverage right, 119
        // when there is no coverage right, and 50 or 144 in any case. Whichever comes first wins.
        if (ServerPaging && !FMain.UseOptions && !Coverage) {
            EndInitialLoad();
        }
        break;
    }
    case 11:
        // Outside the initial load this message is dropped without being decoded.
        if (FMain.IsGetAllDataForManager) {
            Decode(Code, Mess);
        }
        break;
    // The windows are checked before Decode, while the group can still be looked up by its ID.
    // Deleted is not used after Decode, since the object it points to may be gone by then.
    case 12: {
        // The new order window goes with its own account's group only.
        const Structure::TGroup* Deleted =
            CanRead(Mess, 0, vkInteger) ? Data().Groups()->GetByID(AsInteger(Mess, 0)) : nullptr;
        if (Deleted && Dialogs.IsWindowOpen(WindowClass::TNewOrderForm) &&
            Dialogs.WindowGroupName(WindowClass::TNewOrderForm) == Deleted->Name) {
            Locked.CloseForm(WindowClass::TNewOrderForm);
        }
        // The change and close windows go with their own account's group only.
        if (Deleted && AnyTradeWindowOpen()) {
            // Finds the account the window is open for and compares its group by identity. Without
            // a filter, or when the account is not found, the answer is false and the window stays
            // open.
            auto InDeletedGroup = [&](const QString& WindowClass) {
                const Structure::TTrader* T =
                    Data().MainFilter()
                        ? Data().MainFilter()->GetTraderByID(Dialogs.WindowTraderID(WindowClass))
                        : nullptr;
                return T && T->Group.get() == Deleted;
            };
            if (InDeletedGroup(WindowClass::TNewChangePositionForm)) {
                Locked.CloseForm(WindowClass::TNewChangePositionForm);
            }
            if (InDeletedGroup(WindowClass::TClosePositionFrm)) {
                Locked.CloseForm(WindowClass::TClosePositionFrm);
            }
        }
        Decode(Code, Mess);
        break;
    }
    case 16:
        // A change of the account's positions ends what those windows waited for. The close
        // position window waits for its own position's removal or close result (78) only.
        if (Locked.IsLocked(WindowClass::TClosePositionFrm) ||
            Locked.IsLocked(WindowClass::TNewChangePositionForm)) {
            Locked.CloseForm(WindowClass::TNewChangePositionForm);
        }
        Decode(Code, Mess);
        if (FMain.LocalPagination && FMain.IsClientCmbItemIndex() != 0) {
            FMain.RefreshOrAddQueueGrid(sRegistration);
        }
        break;
    case 17:
        Decode(Code, Mess);
        if (FMain.IsGetAllDataForManager) {
            FMain.IsPushSymbolsParamsToServer = true;
        }
        break;
    case 18:
        // The new order window waiting for its order closes itself when its own account lists it
        // (MesPendingOrder), never on the orders of another account.
        Decode(Code, Mess);
        break;
    case 19: {
        // Must run before Decode: the comparison is with the held account, and once the message is
        // stored there would be no difference left to find.
        const bool Changed = IsCheckChangeParameters(Mess);
        Decode(Code, Mess);
        // A change the account editor's held save made is its own, not another user's.
        if (Changed && !Dialogs.NewAccountTakeListed(AsText(Mess, 1))) {
            CloseAccountWindowWithMessage(AsText(Mess, 1), cSMAccountChangedAnother);
        }
        // Runs whether or not a change was found, as it does after an account message 55 and after
        // a deletion.
        CheckDepositTrader();
        break;
    }
    case 24:
        Decode(Code, Mess);
        if (FMain.LocalPagination) {
            EndInitialLoad();
        }
        break;
    case 28:
        if (FMain.IsGetAllDataForManager) {
            // False marks a message the server sent by itself, which also carries the REST port
            // and goes on to start the quotes.
            ProcessServerInformation(Mess, false);
        }
        break;
    case 29:
        ProcessServerCommand(Mess);
        break;
    case 33:
        ProcessAccountDeleted(Mess);
        break;
    case 35: {
        // As with accounts, the comparison has to come before Decode overwrites the held group.
        const bool Changed = IsCheckGroupChangeParameters(Mess);
        Decode(Code, Mess);
        if (Changed) {
            // Value 0 needs no check of its own here: Changed is true only if
            // IsCheckGroupChangeParameters could read it as an integer.
            CloseGroupWindowWithMessage(AsInteger(Mess, 0), cSMGroupChangedAnother);
        }
        // Done even when nothing compared as different, because the comparison covers just the
        // fields listed in GroupChecks.
        for (TGridType Grid : {sRegistration, sTrade, sCoverage, sOnline}) {
            FMain.RefreshOrAddQueueGrid(Grid);
        }
        break;
    }
    case 36:
        Decode(Code, Mess);
        // The rights are applied after Decode so that they are the new ones.
        FMain.ApplyRights();
        if (FMain.IsGetAllDataForManager) {
            FMain.RefreshMainSettingsGridHead();
            FMain.RedrawPrototypeServerGrid();
            FMain.SetControlEnabled(mcAClientInfo, true);
        }
        break;
    case 43:
        ProcessDeferredResult(Mess);
        break;
    case 44:
        ProcessAccountData(Mess);
        break;
    case 50:
    case 144:
        Decode(Code, Mess);
        if (ServerPaging) {
            EndInitialLoad();
        }
        break;
    case 55:
        Decode(Code, Mess);
        // No comparison is made here, unlike in case 19: a readable account ID is enough to close
        // that account's window.
        if (CanRead(Mess, 0, vkText)) {
            CloseAccountWindowWithMessage(AsText(Mess, 0), cSMAccountChangedAnother);
        }
        CheckDepositTrader();
        break;
    case 76:
    case 77:
        Decode(Code, Mess);
        FMain.SubscribeToAllSymbols();
        break;
    case 78:
        ProcessClosePositionResult(Mess);
        break;
    case 119:
        Decode(Code, Mess);
        FMain.SetOptionsVisible();
        if (ServerPaging && !Coverage) {
            EndInitialLoad();
        }
        break;
    case 152:
        ProcessGroupOperation(Mess, gotMoveAccountsToGroup);
        // With local pagination the rows are already held and a redraw is enough. With a server
        // paginator the request is sent again instead, so that the page comes from the server.
        if (FMain.LocalPagination || !FMain.ServerPaginator()) {
            FMain.RefreshGrid(FMain.ActiveTabGridType());
        } else {
            FMain.ServerPaginator()->SendMessage();
        }
        break;
    case 153:
        Decode(Code, Mess);
        FMain.AllLinkTraderGroup(false);
        break;
    case 154:
        ProcessGroupOperation(Mess, gotDeleteAccounts);
        break;
    default:
        Decode(Code, Mess);
        break;
    }
}

// Shared by messages 152 and 154, which differ only in the operation passed on.
void TServerMessages::ProcessGroupOperation(TBaseMessage& Mess, TGroupOperationType Operation) {
    Decode("ProcessingMessGroupOperation", Mess, [&] { ProcessingMessGroupOperation(Mess, Operation); });
}

void TServerMessages::EndInitialLoad() {
    // Only the first of the messages that may end the load ends it.
    if (!FMain.IsGetAllDataForManager) {
        return;
    }
    // Cleared before the calls below, so a second message that could end the load returns at the
    // check above. The subscription and the quotes request are thus made once for each load.
    FMain.IsGetAllDataForManager = false;
    FMain.SubscribeToAllSymbols();
    // Without a server object the quotes are not requested, but the trade lists are still told of
    // the reload.
    if (TServerRequests* Server = FMain.Server()) {
        Server->GetLastQuotes(AnswerHandler(), mptHigh, 1, true);
    }
    FMain.Dialogs().TradeListsReloaded();
}

// --- Server information (message 28 and the answer to 2012) ---

void TServerMessages::ProcessServerInformation(TBaseMessage& Mess, bool FromAnswer) {
    Decode("ProcessServerInformation", Mess, [&] {
        // Everything is read before anything changes: a short message changes nothing.
        QString Name;
        // Defaults for the locals the guarded block fills. They are used only if all of its reads
        // succeed.
        bool Options = false, OnlyOptions = false, Bonuses = false;
        int RESTPort = 0;
        const bool Read = DecodeGuard::Run(QStringLiteral("Error in server information: "), [&] {
            Name = AsText(Mess, 0);
            Options = AsBoolean(Mess, 2);
            OnlyOptions = AsBoolean(Mess, 3);
            Bonuses = AsBoolean(Mess, 5);
            // The port at position 14 is required only of the server's own message, so an answer
            // without it is still accepted.
            if (!FromAnswer) {
                RESTPort = AsInteger(Mess, 14);
            }
        });
        if (!Read) {
            return;
        }
        if (FromAnswer) {
            FMain.SetStatusPanelText(1, Name);
        } else {
            FMain.SetStatusPanelText(1, MakeConnectionKeyString(Name, FMain.UserID));
            FMain.ResizeStatusBar();
        }
        // Compares with the name held so far, so it must stay above the assignment. Below it the
        // test would be true for every message.
        if (Name == FMain.ServerName) {
            Data().Filters()->Clear();
        }
        FMain.ServerName = Name;
        FMain.AfterReceivingServerName(Name);
        FMain.UseOptions = Options;
        FMain.UseBonuses = Bonuses;
        // The previous state is kept because three later steps need it: remembering columns,
        // saving layouts and setting visibility.
        const bool OldUseOnlyOptions = FMain.UseOnlyOptions;
        // The options-only mode needs options at all: OnlyOptions true with Options false gives
        // false.
        FMain.UseOnlyOptions = OnlyOptions && Options;
        FMain.SetOptionsVisible();
        FMain.UseNewOptions();
        if (FMain.Dialogs().IsWindowOpen(WindowClass::TBuyOptionFrm)) {
            FMain.Dialogs().BuyOptionSetTerminalOffline(false);
        }
        // For an answer RESTPort is still its initial 0 and must not be passed on.
        if (!FromAnswer) {
            FMain.UpdateConnectionQBXPort(RESTPort, Name);
        }
        FMain.SetReportTradeButtonText(QStringLiteral("<p align=\"center\">") + cRTReportTrade +
                                       QStringLiteral("</p>"));
        // Taken only on the switch from off to on, and before the layouts are saved and the grid
        // heads redrawn.
        if (FMain.UseOnlyOptions && !OldUseOnlyOptions) {
            FMain.RememberHiddenSymbolColumns();
        }
        FMain.SaveGridLayouts(OldUseOnlyOptions);
        FMain.RedrawReportAccountGridHead();
        FMain.RedrawReportGroupGridHead();
        FMain.DrawTradeGridHead();
        FMain.RedrawCurrentPositionsGridHead();
        FMain.SetOnlyOptionsVisible(OldUseOnlyOptions);
        // Last on purpose: the name, the port and the option flags are all set by the time the
        // quotes start.
        if (!FromAnswer) {
            FMain.RequestProxyModeAndStartQuotes();
        }
    });
}

// --- Server command, deferred result, close result ---

void TServerMessages::ProcessServerCommand(TBaseMessage& Mess) {
    int Command = 0;
    // If the command cannot be read, nothing is done.
    if (!DecodeGuard::Run(QStringLiteral("Error in server command: "),
                          [&] { Command = AsInteger(Mess, 0); })) {
        return;
    }
    if (Command == cCommandDisconnect) {
        // Switched off before disconnecting, so whatever runs during the disconnect already finds
        // reconnecting disabled.
        FMain.Reconnect = false;
        if (FMain.Server()) {
            FMain.DisconnectServer();
        }
    } else if (Command == cCommandConnectionLost) {
        CloseConnectionAndTell();
    }
}

// The result (value 0) and the request code (value 1) are read independently. If only the result
// is unreadable, the request is still recognised by its code, though no result is reported for it.
void TServerMessages::ProcessDeferredResult(TBaseMessage& Mess) {
    int WireByte = 0;
    // Stays empty when value 0 cannot be read. That differs from a byte without a value, which
    // does set a result, namely a failure.
    std::optional<TRequestResult> Result;
    if (DecodeGuard::Run(QStringLiteral("Error in deferred result: "),
                         [&] { WireByte = AsInteger(Mess, 0); })) {
        // A byte without a value arrives as a failure.
        const TDeliveredResult Delivered = DeliveredResult(WireByte);
        if (!Delivered.HasValue) {
            LogMessage(QStringLiteral("Error in deferred result: ") + Delivered.Text, QStringLiteral("Info"),
                       0);
        }
        Result = Delivered.Result;
    }
    if (CanRead(Mess, 1, vkInteger)) {
        const int RequestCode = AsInteger(Mess, 1);
        // The result names only its request's code, not whose request it was: it goes to the record
        // of held requests, whose senders tell it. It never passes the result check, whose unlocks
        // would give back windows waiting on requests of other codes.
        if (Result) {
            TraceAnswer(RequestCode, *Result);
            FMain.Dialogs().TradeDeferredResult(RequestCode, *Result);
        }
        // The data-feed grid was disabled while its change was outstanding.
        if (RequestCode == 1053 || RequestCode == 1054 || RequestCode == 1055) {
            // Stands outside the test for a result, so the grid becomes usable again even if the
            // result byte was unreadable.
            FMain.SetControlEnabled(mcDataFeedsGrid, true);
        }
    }
}

// Both values are checked before either is used, so an incomplete message leaves the window as it
// is.
void TServerMessages::ProcessClosePositionResult(TBaseMessage& Mess) {
    if (!CanRead(Mess, 0, vkInteger) || !CanRead(Mess, 1, vkDouble)) {
        return;
    }
    const int PositionID = AsInteger(Mess, 0);
    IDialogs& Dialogs = FMain.Dialogs();
    // The result may concern another position than the one in the window. With position 12 on
    // screen, a result for 15 is ignored.
    if (Dialogs.IsWindowShowing(WindowClass::TClosePositionFrm) && Dialogs.ClosePositionID() == PositionID) {
        Dialogs.ClosePositionShowMessageAndClose(AsDouble(Mess, 1), true);
    }
}

// --- Accounts ---

void TServerMessages::CloseTradingWindowsOfDeletedAccount(int TraderID) {
    IDialogs& Dialogs = FMain.Dialogs();
    ILockedWindows& Locked = FMain.LockedWindows();
    if (Dialogs.IsChangePendingOrderFormShowing(TraderID, INT_MIN)) {
        Dialogs.ChangePendingOrderCloseAndMessage(cSMAccountDeletedAnother);
    }
    // The open state is taken once and serves both the outer test and the new order check. Of the
    // three windows handled below, only the new order window gets a notice when it is closed.
    const bool NewOrderOpen = Dialogs.IsWindowOpen(WindowClass::TNewOrderForm);
    if (NewOrderOpen || Dialogs.IsWindowOpen(WindowClass::TClosePositionFrm) ||
        Dialogs.IsWindowOpen(WindowClass::TNewChangePositionForm)) {
        if (NewOrderOpen && Dialogs.WindowTraderID(WindowClass::TNewOrderForm) == TraderID) {
            Locked.CloseForm(WindowClass::TNewOrderForm);
            FMain.ShowNotice(cSMAccountDeletedAnother, 4000, false);
        }
        if (Dialogs.WindowTraderID(WindowClass::TNewChangePositionForm) == TraderID) {
            Locked.CloseForm(WindowClass::TNewChangePositionForm);
        }
        // Another account's deletion leaves a close window alone.
        if (TraderID >= 0 && Dialogs.WindowTraderID(WindowClass::TClosePositionFrm) == TraderID) {
            Locked.CloseForm(WindowClass::TClosePositionFrm);
        }
    }
}

// The account ID arrives as text. Windows trading on that account are closed before the message is
// decoded, and the account's own window is closed after it.
void TServerMessages::ProcessAccountDeleted(TBaseMessage& Mess) {
    bool IsNumber = false;
    const int Read = CanRead(Mess, 0, vkText) ? AsText(Mess, 0).trimmed().toInt(&IsNumber) : 0;
    // For example " 15 " is trimmed and gives 15, while "abc", an empty text or a missing value
    // gives -1.
    const int TraderID = IsNumber ? Read : -1;
    CloseTradingWindowsOfDeletedAccount(TraderID);
    Decode(33, Mess);
    CloseAccountWindowWithMessage(QString::number(TraderID), cSMAccountDeletedAnother);
    CheckDepositTrader();
}

// Takes one block of accounts. During an initial load with local pagination, blocks keep coming
// until as many accounts are held as there are IDs in TradersIDs. In the other modes the work ends
// once the block is read.
void TServerMessages::ProcessAccountData(TBaseMessage& Mess) {
    FMain.IsPaginationLoaded = true;
    if (FMain.IsSortFinished()) {
        FMain.HidePreloader();
    }
    // Filled inside the decode call and needed after it, where only this block's accounts are
    // linked.
    QList<int> Block;
    Decode("MesBrokerGetClients", Mess, [&] { Block = ReadAccountList(Mess); });
    if (!FMain.IsGetAllDataForManager || !FMain.LocalPagination) {
        return;
    }
    // With 500 expected IDs and 200 accounts held, this is an intermediate block. When the count
    // reaches 500, the steps after this branch finish the load.
    if (size_t(Data().MainFilter()->Count()) < FMain.TradersIDs.size()) {
        // More blocks are on their way: this one's accounts are linked now, the rest at the end.
        FMain.LinkTraderGroups(Block);
        FMain.RefreshOrAddQueueGrid(FMain.GetActivePaginationGridType());
        FMain.SignLoaderStartStop(true);
        return;
    }
    FinishAccountsLoad();
    FMain.SignLoaderStartStop(false);
    // Unlocked only after the last block has been processed; the intermediate blocks return before
    // this.
    FMain.SetLockMainContent(false);
}

// --- Change checks ---

namespace {

// Compared values of a message by index: each says whether the value differs from the held field.
template <class Object>
using TFieldChecks = std::vector<std::pair<int, std::function<bool(const TBaseMessage&, const Object&)>>>;

// Stops at the first difference. The list must be in ascending index order, because the loop ends
// at the first index the message does not have: with 12 values the group checks 1 to 11 run and 12
// to 15 are skipped.
template <class Object>
bool AnyDiffers(const TBaseMessage& Mess, const Object& Held, const TFieldChecks<Object>& Checks,
                const QString& LogPrefix) {
    for (const auto& [Index, Differs] : Checks) {
        if (Index >= ValueCount(Mess)) {
            break;
        }
        // Guarded one value at a time: a value that does not convert is logged and counts as
        // unchanged, and the remaining ones are still compared.
        try {
            if (Differs(Mess, Held)) {
                return true;
            }
        } catch (...) {
            LogMessage(LogPrefix + ExceptionText(std::current_exception()), QStringLiteral("Error"), 1);
        }
    }
    return false;
}

// The index is a literal pasted into the lambda, so nothing is captured. The generic H lets the
// same macro serve both accounts and groups.
#define TEXT_FIELD(I, Field)                                                                                 \
    {                                                                                                        \
        I, [](const TBaseMessage& M, const auto& H) { return AsText(M, I) != H.Field; }                      \
    }
#define BOOL_FIELD(I, Field)                                                                                 \
    {                                                                                                        \
        I, [](const TBaseMessage& M, const auto& H) { return AsBoolean(M, I) != H.Field; }                   \
    }
// The held field is converted to int first, so fields of other integral or enum types can be
// compared as well.
#define INT_FIELD(I, Field)                                                                                  \
    {                                                                                                        \
        I, [](const TBaseMessage& M, const auto& H) { return AsInteger(M, I) != int(H.Field); }              \
    }
// Exact comparison without a tolerance, so the smallest difference counts as a change.
#define DOUBLE_FIELD(I, Field)                                                                               \
    {                                                                                                        \
        I, [](const TBaseMessage& M, const auto& H) { return AsDouble(M, I) != H.Field; }                    \
    }

// Built on the first call and kept. Positions missing from the list, such as 12, 13 and 21 to 23,
// are not compared, so a change in those alone is not reported. New entries must keep the
// ascending order that AnyDiffers needs.
const TFieldChecks<Structure::TTrader>& TraderChecks() {
    static const TFieldChecks<Structure::TTrader> Checks = {
        TEXT_FIELD(2, Name),
        TEXT_FIELD(3, Patronymic),
        TEXT_FIELD(4, Surname),
        TEXT_FIELD(5, Country),
        TEXT_FIELD(6, Region),
        TEXT_FIELD(7, City),
        TEXT_FIELD(8, Index),
        TEXT_FIELD(9, Address),
        TEXT_FIELD(10, Email),
        BOOL_FIELD(11, TradePermission),
        INT_FIELD(14, Delay),
        INT_FIELD(15, Leverage),
        TEXT_FIELD(16, Comment),
        INT_FIELD(17, StopOut),
        INT_FIELD(18, PercentOnFreeDeposit),
        INT_FIELD(19, MinDeposit),
        INT_FIELD(20, OrderLevel),
        BOOL_FIELD(24, SpendBonuses),
        BOOL_FIELD(26, ShowBonuses),
        INT_FIELD(27, TradeWithRobots),
    };
    return Checks;
}

// Covers positions 1 to 15; position 0 is the ID by which the group was found. PositionStep has a
// lambda of its own because it is read as a byte, for which there is no macro. TradeWithRobots is
// a boolean here but an integer in the account record.
const TFieldChecks<Structure::TGroup>& GroupChecks() {
    static const TFieldChecks<Structure::TGroup> Checks = {
        TEXT_FIELD(1, Name),
        TEXT_FIELD(2, Description),
        DOUBLE_FIELD(3, RegistryDate),
        TEXT_FIELD(4, DepositCurrency),
        {5, [](const TBaseMessage& M, const Structure::TGroup& G) { return AsByte(M, 5) != G.PositionStep; }},
        BOOL_FIELD(6, GroupIsDemo),
        INT_FIELD(7, MinOptionSumm),
        INT_FIELD(8, MaxOptionSumm),
        INT_FIELD(9, OptionSummLevel1),
        INT_FIELD(10, OptionSummLevel2),
        INT_FIELD(11, OptionSummLevel3),
        BOOL_FIELD(12, GroupIsTrust),
        BOOL_FIELD(13, OptionEqualityPrices),
        BOOL_FIELD(14, TradeWithRobots),
        BOOL_FIELD(15, TradingInMoney),
    };
    return Checks;
}

#undef TEXT_FIELD
#undef BOOL_FIELD
#undef INT_FIELD
#undef DOUBLE_FIELD

} // namespace

// True means that the account is already held and that a compared field differs. With 29 or 31
// values the answer is false, whatever they contain.
bool TServerMessages::IsCheckChangeParameters(const TBaseMessage& Mess) {
    // Only the full account record is compared.
    if (ValueCount(Mess) != 30 || !CanRead(Mess, 1, vkInteger)) {
        return false;
    }
    // An account not held yet gives null and so false: a new account is not a change.
    const Structure::TTrader* Trader = Data().MainFilter()->GetTraderByID(AsInteger(Mess, 1));
    return Trader &&
           AnyDiffers(Mess, *Trader, TraderChecks(), QStringLiteral("Error in IsCheckChangeParameters: "));
}

// Unlike the account check, this one accepts any number of values and compares as many as are
// there. A group not held yet gives false, so its arrival closes no window.
bool TServerMessages::IsCheckGroupChangeParameters(const TBaseMessage& Mess) {
    if (!CanRead(Mess, 0, vkInteger)) {
        return false;
    }
    const Structure::TGroup* Group = Data().Groups()->GetByID(AsInteger(Mess, 0));
    return Group &&
           AnyDiffers(Mess, *Group, GroupChecks(), QStringLiteral("Error in IsCheckGroupChangeParameters: "));
}
