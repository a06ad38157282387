// The dialogs' predicates the dispatchers ask, forwarded to the windows the main window owns.

#include "main/parts/MainDialogs.h"

#include "main/MainForm.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/DeleteOrderMessage.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/TradingDialogHooks.h"
#include "trading/windows/clBuyOption.h"

#include "admin/AddQuote.h"
#include "admin/EditorWait.h"
#include "admin/NewBroker.h"
#include "admin/NewGroup.h"
#include "admin/AddSymbol.h"
#include "admin/UpdateArchive.h"
#include "admin/ClientHedgeForm.h"
#include "admin/DepositOperations.h"
#include "admin/EditHedgeSymbol.h"
#include "admin/ModifyDeposit.h"
#include "admin/NewAccount.h"
#include "admin/ResultOperation.h"

#include "components/KELMMemoMessage/MemoMessageForm.h"
#include "windows/HeldRequests.h"
#include "NetworkLayer/Unit_ServerRequests.h"

// --- the dialogs the window owns ---

bool TMainDialogs::IsWindowOpen(const QString& WindowClass) {
    // A closed window waits for its deletion: only a shown one is open.
    return IsWindowShowing(WindowClass);
}

// Goes through the owned windows until one has the class name and is visible; a hidden window of
// that class does not end the search, so a later visible one still counts. The null test comes
// first because a QPointer empties itself when its window is destroyed.
bool TMainDialogs::IsWindowShowing(const QString& WindowClass) {
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&FMain))
        if (W && W->ClassName() == WindowClass && W->isVisible())
            return true;
    return false;
}

// Does not stop at the first match and does not ask for visibility, so each owned window of the
// class gets the close call. The pointer is tested again at every step, which skips a window
// destroyed by an earlier close. A window may still refuse in its close event, and nothing is
// reported back here.
void TMainDialogs::CloseWindow(const QString& WindowClass) {
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&FMain))
        if (W && W->ClassName() == WindowClass)
            W->close();
}

// Tests that the form object exists, not that it is visible, so the answer can differ from what
// IsWindowShowing would say of the same form.
bool TMainDialogs::IsMemoMessageFormOpen() {
    return !MemoMessageForm.isNull();
}

// With no message form the text is dropped; it is not kept for the next one.
void TMainDialogs::MemoMessageAppend(const QString& Text) {
    if (MemoMessageForm)
        MemoMessageForm->AppendText(Text);
}

void TMainDialogs::MemoMessageClose() {
    if (TMemoMessageForm* Form = MemoMessageForm)
        Form->close();
}

// The old form must be closed before the pointer is overwritten: MemoMessageForm holds one form,
// and after the assignment MemoMessageClose could no longer reach the previous one.
void TMainDialogs::ShowMemoMessage(const std::function<std::pair<QString, QString>()>& Texts,
                                   const QString& MessageText) {
    // One window at a time: a new message replaces one still open.
    MemoMessageClose();
    MemoMessageForm = new TMemoMessageForm(&FMain, Texts, MessageText, true, false, 3000);
    // Shown only after the pointer is set, so an IsMemoMessageFormOpen or MemoMessageAppend call
    // made while the form appears already finds it.
    MemoMessageForm->show();
}

void TMainDialogs::ShowResultOperationForm(const QString& MessageText, int SuccessCount, int UnsuccessCount) {
    ::ShowResultOperationForm(&FMain, MessageText, SuccessCount, UnsuccessCount);
}

void TMainDialogs::AddQuoteFillSymbols(const QString& SymbolToSelect) {
    if (AddQuoteForm)
        AddQuoteForm->FillSymbols(SymbolToSelect);
}

// --- the trading windows by class ---

namespace {

// The new order window when it is the class asked about and it is open.
TNewOrderForm* NewOrderOf(const QString& WindowClass) {
    // The name stands for two things here: alone it is the parameter, before the double colon it
    // is the scope holding the class names, since lookup there skips variables. The result is null
    // both for another class and for a closed window, so callers need one test.
    return WindowClass == WindowClass::TNewOrderForm ? NewOrder::Instance() : nullptr;
}

} // namespace

// The new order window is asked first, then the trading hooks. An empty text can mean that nobody
// answered or that the text itself is empty; callers cannot tell these apart.
QString TMainDialogs::MainButtonText(const QString& WindowClass) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        return Form->Status();
    return TradingDialogHooks::MainButtonText(WindowClass).value_or(QString());
}

// For the new order window the button text and the status are one value: this method and SetStatus
// both write it, and MainButtonText reads it back. Only the three classes listed here are served;
// for others, or when the window is closed, the text is dropped.
void TMainDialogs::SetMainButtonText(const QString& WindowClass, const QString& Text) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        Form->SetStatus(Text);
    else if (WindowClass == WindowClass::TNewChangePositionForm && NewChangePositionForm)
        NewChangePositionForm->SetMainButtonText(Text);
    else if (WindowClass == WindowClass::TDeleteOrderMessageForm && DeleteOrderMessageForm)
        DeleteOrderMessageForm->SetStatus(Text);
}

// Tries the new order window, then the trading hooks, then the account, deposit and hedge forms.
// The hook's true means it dealt with the class and ends the chain. A matching class whose form is
// closed falls through the remaining tests and nothing is unlocked.
void TMainDialogs::UnLockForm(const QString& WindowClass) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        Form->UnLockForm();
    else if (TradingDialogHooks::UnLockForm(WindowClass))
        return;
    else if (WindowClass == WindowClass::TNewAccountForm && NewAccountForm)
        NewAccountForm->UnLockForm();
    else if (WindowClass == WindowClass::TDepositOperationsForm && DepositOperationsForm)
        DepositOperationsForm->UnLockForm();
    else if (WindowClass == WindowClass::TModifyDepositForm && ModifyDepositForm)
        ModifyDepositForm->UnLockForm();
    else if (WindowClass == WindowClass::TEditClientHedgeForm && EditClientHedgeForm)
        EditClientHedgeForm->UnLockForm();
    else if (WindowClass == WindowClass::TEditHedgeSymbolForm && EditHedgeSymbolForm)
        EditHedgeSymbolForm->UnLockForm();
}

void TMainDialogs::SetStatus(const QString& WindowClass, const QString& Status) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        Form->SetStatus(Status);
    else
        TradingDialogHooks::SetStatus(WindowClass, Status);
}

// Returns -1 when no window gives an account. The order is the same as in UnLockForm, but the
// modify deposit and hedge symbol forms are not asked here, so their classes reach the final -1
// unless the hook answers for them.
int TMainDialogs::WindowTraderID(const QString& WindowClass) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        return Form->TraderID();
    // The test is for a held value, not for a non-zero one: a held 0 or -1 is returned as the
    // final answer, and only an empty optional passes the question on to the forms below.
    if (const std::optional<int> TraderID = TradingDialogHooks::WindowTraderID(WindowClass))
        return *TraderID;
    if (WindowClass == WindowClass::TNewAccountForm)
        return NewAccountForm ? NewAccountForm->TraderID() : -1;
    if (WindowClass == WindowClass::TDepositOperationsForm)
        return DepositOperationsForm ? DepositOperationsForm->TraderID() : -1;
    if (WindowClass == WindowClass::TEditClientHedgeForm)
        return EditClientHedgeForm ? EditClientHedgeForm->TraderID() : -1;
    return -1;
}

// The trading hooks are not consulted: only the new order and new account windows can name a
// group, and the rest get an empty text.
QString TMainDialogs::WindowGroupName(const QString& WindowClass) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        return Form->GroupName();
    if (WindowClass == WindowClass::TNewAccountForm && NewAccountForm)
        return NewAccountForm->GroupName();
    return QString();
}

// This call and the two after it carry no class name, so they go straight to the instance. With no
// window open they do nothing and leave nothing behind for the next one.
void TMainDialogs::NewOrderRefreshTrader() {
    if (TNewOrderForm* Form = NewOrder::Instance())
        Form->RefreshTrader();
}

void TMainDialogs::NewOrderCheckNeedToCloseFormAndShowMessage(int OrderType, const QString& SymbolName,
                                                              double OpenPrice) {
    if (TNewOrderForm* Form = NewOrder::Instance())
        Form->CheckNeedToCloseFormAndShowMessage(OrderType, SymbolName, OpenPrice);
}

void TMainDialogs::NewOrderFillSymbolList() {
    if (TNewOrderForm* Form = NewOrder::Instance())
        Form->FillSymbolList(true);
}

void TMainDialogs::BuyOptionSetTerminalOffline(bool Value) {
    TradingDialogHooks::BuyOptionSetTerminalOffline(Value);
}

void TMainDialogs::BuyOptionUpdateSymbolsCmb() {
    TradingDialogHooks::BuyOptionUpdateSymbolsCmb();
}

void TMainDialogs::TradeListsChanged(int TraderID, TTradeList Listed) {
    TradingDialogHooks::TradeListsChanged(TraderID, Listed, FMain.Session().Data);
}

// The trading windows are told first, then the watched accounts are requested, and the editors'
// wait is told last, whatever the paging mode.
void TMainDialogs::TradeListsReloaded() {
    TradingDialogHooks::TradeListsReloaded(FMain.Session().Data, FMain.Session().LocalPagination);
    // Under server paging a request no window follows any more is judged by its account's lists,
    // which nothing else asks for.
    if (TServerRequests* Server = FMain.Session().Server(); Server && !FMain.Session().LocalPagination)
        for (const int TraderID : THeldRequests::Instance().WatchedAccounts()) {
            // Two requests go out per watched account, one for assets and one for limit orders:
            // three watched accounts make six. With local paging or no server object the loop is
            // not entered.
            Server->GetClientAssets(TraderID, FMain.Session().AnswerHandler(), mptHigh, 1);
            Server->GetClientLimitOrders(TraderID, FMain.Session().AnswerHandler(), mptHigh, 1);
        }
    TEditorWait::LinkChanged(true);
}

void TMainDialogs::TradeDeferredResult(int RequestCode, TRequestResult Result) {
    TradingDialogHooks::TradeDeferredResult(RequestCode, Result);
}

void TMainDialogs::TradeLoggedIn() {
    TradingDialogHooks::TradeLoggedIn();
}

// --- The group, manager and option settings editors ---

bool TMainDialogs::IsNewGroupFormShowing(int GroupID) {
    // The leading double colon picks the free function; without it the name would find this method
    // and call itself without end. The same holds for the other forwards below written this way.
    return ::IsNewGroupFormShowing(GroupID);
}

// Called on the class and not on an instance, so no open form is tested for here.
void TMainDialogs::NewGroupCloseAndMessage(const QString& MessageText) {
    TNewGroupForm::CloseAndMessage(FMain.Session(), MessageText);
}

// A closed editor gives an empty list, the same as an open one with no groups. The list is
// returned by value, so the caller's copy does not follow later edits.
std::vector<int> TMainDialogs::NewBrokerGroupsList() {
    return NewBrokerForm ? NewBrokerForm->BrokerGroupsList() : std::vector<int>{};
}

const Unit_QueryTypes::TBrokerParams* TMainDialogs::NewBrokerParams() {
    return ::NewBrokerParams();
}

// --- the change pending order and change position windows ---

bool TMainDialogs::IsChangePendingOrderFormShowing(int TraderID, int OrderID) {
    return ::IsChangePendingOrderFormShowing(TraderID, OrderID);
}

bool TMainDialogs::IsChangePendingOrderExecuting() {
    return ::IsChangePendingOrderExecuting();
}

void TMainDialogs::ChangePendingOrderCloseAndMessage(const QString& MessageText) {
    TradingDialogHooks::ChangePendingOrderCloseAndMessage(MessageText);
}

// Differs from the next method only by the plural in the name; each has its own hook, so take care
// not to swap them.
bool TMainDialogs::IsRefreshedOnPendingOrdersServerMessage() {
    return TradingDialogHooks::IsRefreshedOnPendingOrdersServerMessage();
}

bool TMainDialogs::IsRefreshedOnPendingOrderServerMessage() {
    return TradingDialogHooks::IsRefreshedOnPendingOrderServerMessage();
}

void TMainDialogs::ChangePendingOrderRefreshOnPositionsServerMessage() {
    TradingDialogHooks::ChangePendingOrderRefreshOnPositionsServerMessage();
}

void TMainDialogs::ChangePendingOrderRefreshOnLostPendingOrderReference() {
    TradingDialogHooks::ChangePendingOrderRefreshOnLostPendingOrderReference();
}

void TMainDialogs::ChangePositionMainBtnChangeActive() {
    TradingDialogHooks::ChangePositionMainBtnChangeActive();
}

// The three references are handed on as they are, so whatever the hook writes lands directly in
// the caller's variables.
bool TMainDialogs::ChangePositionValues(int& PositionID, double& TakeProfit, double& StopLoss) {
    return TradingDialogHooks::ChangePositionValues(PositionID, TakeProfit, StopLoss);
}

void TMainDialogs::ChangePositionCheckNeedToCloseFormAndShowMessage() {
    TradingDialogHooks::ChangePositionCheckNeedToCloseFormAndShowMessage();
}

void TMainDialogs::ChangePositionCloseFormPositionClosed() {
    TradingDialogHooks::ChangePositionCloseFormPositionClosed();
}

// --- The close position and delete order windows ---

int TMainDialogs::ClosePositionID() {
    return TradingDialogHooks::ClosePositionID();
}

void TMainDialogs::ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition) {
    TradingDialogHooks::ClosePositionShowMessageAndClose(ClosePrice, IsClosePosition);
}

int TMainDialogs::DeleteOrderID() {
    return TradingDialogHooks::DeleteOrderID();
}

void TMainDialogs::DeleteOrderNeedToCloseFormAndShowMessage() {
    TradingDialogHooks::DeleteOrderNeedToCloseFormAndShowMessage();
}

void TMainDialogs::DeleteOrderShowSMFormOrderPositionAndClose(int PositionID) {
    TradingDialogHooks::DeleteOrderShowSMFormOrderPositionAndClose(PositionID);
}

// --- the symbol editor ---

bool TMainDialogs::AddSymbolEditsExisting() {
    // False covers two cases: the editor is closed, or it is open but not on an existing symbol.
    return AddSymbolForm && AddSymbolForm->EditsExisting();
}

void TMainDialogs::DisableAddSymbolNameEdit() {
    if (AddSymbolForm)
        AddSymbolForm->DisableNameEdit();
}

// --- the quote history import ---

void TMainDialogs::UpdateArchiveSetEnabledButton(bool Enabled) {
    if (UpdateArchiveFrm)
        UpdateArchiveFrm->SetEnabledButton(Enabled);
}

// The last three arguments stay unnamed because the interface requires them but the log line does
// not use them; AddImportMessage below does pass them on. The period arrives as text: "60" becomes
// 60, and text that is not a whole number becomes 0.
void TMainDialogs::UpdateArchiveAddLogMessage(const QString& SymbolName, const QString& Period,
                                              const QString& ErrorMessage, int, int, int) {
    if (UpdateArchiveFrm)
        UpdateArchiveFrm->AddLogMessage(SymbolName, Period.toInt(), ErrorMessage);
}

void TMainDialogs::UpdateArchiveAddImportMessage(const QString& SymbolName, const QString& Period, int QuoteLength,
                                                 const QString& ErrorMessage, int ErrorType, int SourceDigits,
                                                 int OwnDigits) {
    if (UpdateArchiveFrm)
        UpdateArchiveFrm->AddImportMessage(SymbolName, Period.toInt(), QuoteLength, ErrorMessage, ErrorType,
                                           SourceDigits, OwnDigits);
}

void TMainDialogs::UpdateArchiveCountAnswer() {
    if (UpdateArchiveFrm)
        UpdateArchiveFrm->CountAnswer();
}

// --- The account editor, the deposit operations window (admin/) ---

bool TMainDialogs::NewAccountTakeListed(const QString& TraderID) {
    // The order matters: TakeListed runs only on a form that exists and is visible, so a hidden
    // form is never offered the account.
    return NewAccountForm && NewAccountForm->isVisible() && NewAccountForm->TakeListed(TraderID);
}

void TMainDialogs::NewAccountUpdateTrader() {
    if (NewAccountForm)
        NewAccountForm->UpdateTrader();
}

int TMainDialogs::NewAccountGroupID() {
    // Reads a value kept outside the form, so it answers even when NewAccountForm is null. Without
    // the double colon the name would mean this method.
    return ::NewAccountGroupID;
}

void TMainDialogs::DepositOperationsCheckTrader() {
    if (DepositOperationsForm)
        DepositOperationsForm->CheckTrader();
}
