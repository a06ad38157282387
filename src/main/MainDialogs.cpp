// The dialogs' predicates the dispatchers ask, forwarded to the windows the main window owns.

#include "main/MainDialogs.h"

#include "main/Main.h"
#include "trading/NewOrder.h"
#include "trading/dialogs/NewPendingOrder.h"
#include "trading/dialogs/clBuyOption.h"

#include "admin/AddQuote.h"
#include "admin/ClientHedgeForm.h"
#include "admin/DepositOperations.h"
#include "admin/EditHedgeSymbol.h"
#include "admin/ModifyDeposit.h"
#include "admin/NewAccount.h"
#include "admin/ResultOperation.h"

// --- the dialogs the window owns ---

bool TMainDialogs::IsWindowOpen(const QString& WindowClass) {
    // A closed window waits for its deletion: only a shown one is open.
    return IsWindowShowing(WindowClass);
}

// A match needs a live pointer, the same class name and visibility all at once. With two windows
// of one class, one hidden and one shown, the answer is true.
bool TMainDialogs::IsWindowShowing(const QString& WindowClass) {
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&FMain))
        if (W && W->ClassName() == WindowClass && W->isVisible())
            return true;
    return false;
}

// Closes each owned window of the class, hidden ones too, since visibility is not tested here as
// it is in IsWindowShowing.
void TMainDialogs::CloseWindow(const QString& WindowClass) {
    // A QPointer turns null when its window is deleted, so the test also covers a window that goes
    // away while an earlier one is closing.
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&FMain))
        if (W && W->ClassName() == WindowClass)
            W->close();
}

// Shown as one notice instead of a form. The three texts are joined by line breaks, so an empty
// label leaves a blank line between the caption and the message.
void TMainDialogs::ShowMemoMessage(const QString& Caption, const QString& LabelText,
                                const QString& MessageText) {
    FMain.ShowNotice(Caption + QStringLiteral("\n") + LabelText + QStringLiteral("\n") + MessageText, 0, false);
}

// The leading :: picks the free function; inside the class the bare name would find this method,
// which takes three arguments and not four.
void TMainDialogs::ShowResultOperationForm(const QString& MessageText, int SuccessCount, int UnsuccessCount) {
    ::ShowResultOperationForm(&FMain, MessageText, SuccessCount, UnsuccessCount);
}

// Does nothing while the add quote window does not exist, so a caller need not ask first.
void TMainDialogs::AddQuoteFillSymbols(const QString& SymbolToSelect) {
    if (AddQuoteForm)
        AddQuoteForm->FillSymbols(SymbolToSelect);
}

// --- the trading windows by class ---

namespace {

// The new order window when it is the class asked about and it is open.
TNewOrderForm* NewOrderOf(const QString& WindowClass) {
    // Null means either another class or no instance, so one test of the result covers both cases
    // for the callers below.
    return WindowClass == WindowClass::TNewOrderForm ? NewOrder::Instance() : nullptr;
}

} // namespace

// The new order window's status serves as its main button text; for other classes the answer is a
// null string.
QString TMainDialogs::MainButtonText(const QString& WindowClass) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        return Form->Status();
    return QString();
}

// For the new order window this ends in the same Form->SetStatus call as SetStatus below, so
// button text and status are one value there.
void TMainDialogs::SetMainButtonText(const QString& WindowClass, const QString& Text) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        Form->SetStatus(Text);
}

// Each branch pairs a class name with that dialog's own global pointer. A null pointer lets the
// chain fall through and nothing is unlocked; a further lockable dialog needs its own branch here.
void TMainDialogs::UnLockForm(const QString& WindowClass) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        Form->UnLockForm();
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
    else if (WindowClass == WindowClass::TBuyOptionFrm && BuyOptionFrm)
        BuyOptionFrm->ShowQueryStatus(Status);
}

// The answer -1 covers both a class that is not listed and a listed class whose window does not
// exist, so a caller cannot tell the two apart. The pending order window supplies its ClientID
// here.
int TMainDialogs::WindowTraderID(const QString& WindowClass) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        return Form->TraderID();
    if (WindowClass == WindowClass::TBuyOptionFrm)
        return BuyOptionFrm ? BuyOptionFrm->TraderID() : -1;
    if (WindowClass == WindowClass::TNewPendingOrderForm)
        return NewPendingOrderForm ? NewPendingOrderForm->ClientID() : -1;
    if (WindowClass == WindowClass::TNewAccountForm)
        return NewAccountForm ? NewAccountForm->TraderID() : -1;
    if (WindowClass == WindowClass::TDepositOperationsForm)
        return DepositOperationsForm ? DepositOperationsForm->TraderID() : -1;
    if (WindowClass == WindowClass::TEditClientHedgeForm)
        return EditClientHedgeForm ? EditClientHedgeForm->TraderID() : -1;
    return -1;
}

// Just two classes have a group name to give; the others, and a window that does not exist, yield
// a null string.
QString TMainDialogs::WindowGroupName(const QString& WindowClass) {
    if (TNewOrderForm* Form = NewOrderOf(WindowClass))
        return Form->GroupName();
    if (WindowClass == WindowClass::TNewAccountForm && NewAccountForm)
        return NewAccountForm->GroupName();
    return QString();
}

// The NewOrder methods take no class name: they go straight to the single instance and do nothing
// when there is none.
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
    if (BuyOptionFrm)
        BuyOptionFrm->SetTerminalOffline(Value);
}

void TMainDialogs::BuyOptionUpdateSymbolsCmb() {
    if (BuyOptionFrm)
        BuyOptionFrm->UpdateSymbolsCmb();
}

// --- The account editor, the deposit operations window (admin/) ---

void TMainDialogs::NewAccountUpdateTrader() {
    if (NewAccountForm)
        NewAccountForm->UpdateTrader();
}

// Reads the global variable, which needs no open form. Without the :: the name would mean this
// method itself.
int TMainDialogs::NewAccountGroupID() {
    return ::NewAccountGroupID;
}

void TMainDialogs::DepositOperationsCheckTrader() {
    if (DepositOperationsForm)
        DepositOperationsForm->CheckTrader();
}
