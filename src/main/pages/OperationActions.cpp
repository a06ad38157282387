// The account history actions of the main window and what each opens.

#include "main/pages/OperationActions.h"

#include "admin/ChangeOperation.h"
#include "admin/Operations.h"
#include "admin/OperationsExport.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "main/Main.h"
#include "main/pages/ReportsPage.h"
#include "model/Structure.h"

#include <QAction>
#include <QPointer>

namespace {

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

void NewOperation(TMainForm& MF, int TraderID) {
    if (TraderID >= 0 && MF.Data->MainFilter()->GetTraderByID(TraderID))
        ShowChangeOperationForm(&MF, MF, NewOperationParams(TraderID, MF.ServerTime));
}

void ModifyOperation(TMainForm& MF, int DealID) {
    if (const Structure::TDeal* Deal = DealID >= 0 ? MF.Data->DealByID(DealID) : nullptr)
        ShowChangeOperationForm(&MF, MF, DealParamsOf(*Deal));
}

void DeleteOperation(TMainForm& MF, int DealID) {
    if (DealID < 0 || !MF.Data->DealByID(DealID))
        return;
    const QString Number = QString::number(DealID);
    const QString Question = CurrLang == QLatin1String("ar")
                                 ? QStringLiteral("?") + Number + QStringLiteral("# ") + cTODeleteOperation
                                 : cTODeleteOperation + QStringLiteral(" #") + Number + QStringLiteral("?");
    QPointer<TMainForm> Main(&MF);
    MF.AskQuestion(Question, [Main, DealID](bool Yes) {
        if (!Yes || !Main)
            return;
        if (TServerRequests* Link = Main->Server())
            Link->Broker_DeleteOperation(DealID, Main->AnswerHandler(), mptMiddle, 1);
    });
}

// The recovery action asks and sends for the trade in its Tag: the trade of the row chosen now.
void RecoverToPosition(TMainForm& MF, int DealID) {
    QAction* Recover = MF.ActionByName(QStringLiteral("ARecoverToPosition"));
    if (!Recover || DealID < 0)
        return;
    Recover->setProperty("Tag", DealID);
    Recover->trigger();
}

TOperationsOpeners Openers(TMainForm& MF) {
    TOperationsOpeners O;
    O.NewOperation = [&MF](int TraderID) { NewOperation(MF, TraderID); };
    O.ModifyOperation = [&MF](int DealID) { ModifyOperation(MF, DealID); };
    O.DeleteOperation = [&MF](int DealID) { DeleteOperation(MF, DealID); };
    O.RecoverToPosition = [&MF](int DealID) { RecoverToPosition(MF, DealID); };
    O.Export = [&MF](TStringGrid* Grid, bool Xlsx) {
        if (OperationsForm)
            ExportAccountReport(*OperationsForm, MF, Grid, Xlsx);
    };
    return O;
}

} // namespace

void CreateOperationActions(TMainForm& MF) {
    QObject::connect(MF.AClientOperation, &QAction::triggered, &MF, [&MF] {
        if (MF.PageContext().CurrentTraderID() != -1)
            ShowOperationsForm(&MF, MF, MF.PageContext().CurrentTraderID(), Openers(MF));
    });
    if (QAction* A = MF.ActionByName(QStringLiteral("ANewOperation")))
        QObject::connect(A, &QAction::triggered, &MF, [&MF] {
            if (OperationsForm)
                NewOperation(MF, OperationsForm->TraderID());
        });
    if (QAction* A = MF.ActionByName(QStringLiteral("ModifyOperationAct")))
        QObject::connect(A, &QAction::triggered, &MF, [&MF] {
            if (OperationsForm)
                ModifyOperation(MF, OperationsForm->CurrentDealID());
        });
    if (QAction* A = MF.ActionByName(QStringLiteral("DeleteOperationAct")))
        QObject::connect(A, &QAction::triggered, &MF, [&MF] {
            if (OperationsForm)
                DeleteOperation(MF, OperationsForm->CurrentDealID());
        });
    // The trade report's change of a closed trade opens the same editor.
    MF.ReportsPage->ShowChangeOperation = [&MF](const TDealParams& Params) {
        ShowChangeOperationForm(&MF, MF, Params);
    };
}
