// The option actions of the trade tab (deleting an option position, closing one early) and the
// switch that shows or hides the option features when the server reports them.

#include "main/pages/RiskDeskPage.h"

#include "main/Main.h"
#include "main/pages/PositionsPane.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "NetworkLayer/Unit_Server.h"
#include "grids/AccountGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace {

enum : int { cpCoverageAccounts = 0, cpCoverageSymbols = 1, cpCoverageHedgePositions = 2, cpRiskDeskFirst = 4 };
constexpr int cRightDeleteOption = 218;

} // namespace

QString TRiskDeskPage::EarlyCloseQuestion(const QString& Currency, double Fee) {
    return cPPCCloseOptionPosition + QLatin1Char('\r') + cPPCCloseOptionPositionFee + QLatin1Char(' ') + Currency +
           QLatin1Char(' ') + MoneyText(Fee) + QLatin1Char('.');
}

void TRiskDeskPage::CloseOptionActExecute() {
    const int ID = MF.PositionsPane->GetSelectedOptionID();
    const int TraderID = MF.PageContext().CurrentTraderID();
    if (!MF.Access.IsInRights(std::uint8_t(cRightDeleteOption)) || ID < 0 || TraderID < 0 ||
        !MF.Data->MainFilter()->GetTraderByID(TraderID))
        return;
    QPointer<TRiskDeskPage> Self(this);
    Ask(cPPCDeleteOptionPositionFee + QLatin1Char(' ') + QString::number(ID) + QLatin1Char('?'),
        [Self, TraderID, ID](bool Yes) {
            if (!Yes || !Self)
                return;
            // The grid follows when the server's position messages arrive.
            if (TServerRequests* Link = Self->MF.Server())
                Link->DeleteOptionPosition(TraderID, ID, Self->MF.AnswerHandler(), mptHigh, 1);
        });
}

void TRiskDeskPage::CloseOptionPosition(int TraderID, int OptionPositionID) {
    if (TraderID < 0 || OptionPositionID < 0)
        return;
    const Structure::TTrader* Trader = MF.Data->MainFilter()->GetTraderByID(TraderID);
    if (!Trader || !Trader->OptionPositions)
        return;
    const TOptionPosition Position = Trader->OptionPositions->ByID(OptionPositionID);
    if (Position.ID != OptionPositionID)
        return;
    // A close already sent, or one the option's state forbids, is refused.
    if (FClosesSent.contains(OptionPositionID) || Position.IsEarlyClosingForbidden(MF.ServerTime)) {
        const bool AfterStop = Position.GetStopTime() <= MF.ServerTime && !FClosesSent.contains(OptionPositionID);
        Notify(AfterStop ? cMFOptionStopTimeError : cSMTOperationForbidden);
        return;
    }
    const Structure::TGroup* Group = Trader->Group.get();
    const QString Currency = Group ? Group->DepositCurrency : QString();
    QPointer<TRiskDeskPage> Self(this);
    Ask(EarlyCloseQuestion(Currency, Position.FeePerEarlyClosing()), [Self, TraderID, OptionPositionID](bool Yes) {
        if (!Yes || !Self || Self->FClosesSent.contains(OptionPositionID))
            return;
        TServerRequests* Link = Self->MF.Server();
        if (!Link)
            return;
        Self->FClosesSent.insert(OptionPositionID);
        const TRequestAnswerHandler Window = Self->MF.AnswerHandler();
        Link->CloseOptionPosition(
            TraderID, OptionPositionID,
            [Self, Window, OptionPositionID](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
                if (Window)
                    Window(Request, Answer, Result);
                // A refused close may be asked for again.
                if (Result != rrSuccess && Self)
                    Self->FClosesSent.remove(OptionPositionID);
            },
            mptHigh, 1);
    });
}

void TRiskDeskPage::UseNewOptions() {
    MF.RiskDeskLabel->setVisible(MF.UseOptions);
    for (int I = cpRiskDeskFirst; I < cpRiskDeskFirst + 3 && I < MF.CoveragePages.size(); ++I)
        MF.CoveragePages[I].Button->setVisible(MF.UseOptions);
}

void TRiskDeskPage::SetOnlyOptionsVisible(bool OldUseOnlyOptions) {
    const bool Ordinary = !MF.UseOnlyOptions;
    for (int I : {cpCoverageAccounts, cpCoverageHedgePositions, cpCoverageSymbols})
        MF.CoveragePages[I].Button->setVisible(Ordinary);
    if (QAction* NewOrder = MF.ActionByName(QStringLiteral("ANewMarketOrder"))) {
        NewOrder->setVisible(Ordinary);
        for (QAction* Separator : MF.findChildren<QAction*>(QStringLiteral("ANewOrderBtnSeparator")))
            Separator->setVisible(NewOrder->isVisible());
    }
    if (MF.UseOptions) {
        MF.Filters.Profit = {true, false};
        MF.Filters.ProfitPositions = {true, false};
    }
    if (OldUseOnlyOptions != MF.UseOnlyOptions) {
        if (auto* Types = MF.findChild<QComboBox*>(QStringLiteral("CoveragePositionsTypeCmbx")))
            FillOrderTypeFilterCombo(Types, *MF.Data);
        MF.RefreshOnMessage(32);
    }
}
