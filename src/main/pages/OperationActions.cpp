// The account history actions of the main window and what each opens.

#include "main/pages/OperationActions.h"

#include "admin/ChangeOperation.h"
#include "admin/Operations.h"
#include "admin/OperationsExport.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "main/pages/PageContext.h"
#include "model/Structure.h"
#include "windows/HeldRequests.h"

#include <QAction>
#include <QPointer>

namespace {

// Copies the model's deal field by field into the record the editor takes. Most names match; ID
// becomes OperationID, OpenDate becomes OpenDateTime and CloseDate becomes CloseDateTime. A field
// without a line here does not reach the editor from the deal.
TDealParams DealParamsOf(const Structure::TDeal& D) {
    TDealParams P;
    P.OperationID = D.ID;
    P.TraderID = D.TraderID;
    P.SymbolName = D.SymbolName;
    P.OperationType = D.OperationType;
    P.Volume = D.Volume;
    P.Margin = D.Margin;
    P.OpenDateTime = D.OpenDate;
    P.CloseDateTime = D.CloseDate;
    P.OpenPrice = D.OpenPrice;
    P.ClosePrice = D.ClosePrice;
    P.QuoteClosePrice = D.QuoteClosePrice;
    P.DepositClosePrice = D.DepositClosePrice;
    P.TakeProfit = D.TakeProfit;
    P.StopLoss = D.StopLoss;
    P.SpendBonus = D.SpendBonus;
    P.Swap = D.Swap;
    P.TypeOfClosure = D.TypeOfClosure;
    P.Commission = D.Commission;
    P.Profit = D.Profit;
    return P;
}

} // namespace

TOperationActions::TOperationActions(TPageContext& Context, QObject* Parent)
    : QObject(Parent), Ctx(Context) {}

// Opens nothing for a negative ID or an account the main filter does not find. The new trade's
// parameters start from the server's clock, not this computer's.
void TOperationActions::NewOperation(int TraderID) {
    if (TraderID >= 0 && Ctx.Data()->MainFilter()->GetTraderByID(TraderID))
        ShowChangeOperationForm(Ctx.Window(), Ctx.Session(), NewOperationParams(TraderID, Ctx.ServerTime()));
}

// A negative ID skips the lookup and counts as no deal, so the editor opens only for a deal the
// model holds.
void TOperationActions::ModifyOperation(int DealID) {
    if (const Structure::TDeal* Deal = DealID >= 0 ? Ctx.Data()->DealByID(DealID) : nullptr)
        ShowChangeOperationForm(Ctx.Window(), Ctx.Session(), DealParamsOf(*Deal));
}

void TOperationActions::DeleteOperation(int DealID) {
    if (DealID < 0 || !Ctx.Data()->DealByID(DealID))
        return;
    const QString Number = QString::number(DealID);
    // Arabic reads right to left, so its text is put together in reverse: deal 57 gives "?57# "
    // before the caption, where other languages get the caption followed by " #57?".
    const QString Question = CurrLang == QLatin1String("ar")
                                 ? QStringLiteral("?") + Number + QStringLiteral("# ") + cTODeleteOperation
                                 : cTODeleteOperation + QStringLiteral(" #") + Number + QStringLiteral("?");
    // The answer may come after the context is gone, so the callback holds a guarded pointer and
    // the plain ID, neither this object nor the deal.
    QPointer<TPageContext> Context(&Ctx);
    Ctx.AskQuestion(Question, [Context, DealID](bool Yes) {
        if (!Yes || !Context)
            return;
        // The link is fetched when the answer comes, not when the question is asked; without a
        // connection object a "yes" sends nothing.
        if (TServerRequests* Link = Context->Server())
            Link->Broker_DeleteOperation(DealID, Context->AnswerHandler(), mptMiddle, 1);
    });
}

// The recovery action asks and sends for the trade in its Tag: the trade of the row chosen now.
void TOperationActions::RecoverToPosition(int DealID) {
    QAction* Recover = FActions.ARecoverToPosition;
    if (!Recover || DealID < 0)
        return;
    // Tag must be set before trigger(), which runs directly connected handlers before it returns.
    Recover->setProperty("Tag", DealID);
    Recover->trigger();
}

void TOperationActions::ShowChangeOperation(const TDealParams& Params) {
    ShowChangeOperationForm(Ctx.Window(), Ctx.Session(), Params);
}

TOperationsOpeners TOperationActions::Openers() {
    // The report window may outlive this object while the main window closes.
    QPointer<TOperationActions> Self(this);
    TOperationsOpeners O;
    O.NewOperation = [Self](int TraderID) {
        if (Self)
            Self->NewOperation(TraderID);
    };
    O.ModifyOperation = [Self](int DealID) {
        if (Self)
            Self->ModifyOperation(DealID);
    };
    O.DeleteOperation = [Self](int DealID) {
        if (Self)
            Self->DeleteOperation(DealID);
    };
    O.RecoverToPosition = [Self](int DealID) {
        if (Self)
            Self->RecoverToPosition(DealID);
    };
    // The export also needs the report window itself, since it is passed by reference; without one
    // the call does nothing.
    O.Export = [Self](TStringGrid* Grid, bool Xlsx) {
        if (Self && OperationsForm)
            ExportAccountReport(*OperationsForm, Self->Ctx.Session(), Grid, Xlsx);
    };
    return O;
}

// Call it once: a second call would connect the same actions again and run their handlers twice.
// The actions are kept because RecoverToPosition uses ARecoverToPosition later; that one is not
// connected here.
void TOperationActions::Create(const TActions& Actions) {
    FActions = Actions;
    if (QAction* A = FActions.AClientOperation)
        connect(A, &QAction::triggered, this, [this] {
            if (Ctx.CurrentTraderID() != -1)
                ShowOperationsForm(Ctx.Window(), Ctx.Session(), Ctx.CurrentTraderID(), Openers());
        });
    if (QAction* A = FActions.ANewOperation)
        connect(A, &QAction::triggered, this, [this] {
            // The account comes from the open report window, not from the context's current
            // account.
            if (OperationsForm)
                NewOperation(OperationsForm->TraderID());
        });
    if (QAction* A = FActions.ModifyOperationAct)
        connect(A, &QAction::triggered, this, [this] {
            if (OperationsForm)
                ModifyOperation(OperationsForm->CurrentDealID());
        });
    if (QAction* A = FActions.DeleteOperationAct)
        connect(A, &QAction::triggered, this, [this] {
            if (OperationsForm)
                DeleteOperation(OperationsForm->CurrentDealID());
        });
}
