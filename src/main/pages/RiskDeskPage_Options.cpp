// The option actions of the trade tab (deleting an option position, closing one early) and the
// risk desk's part of the options switch.

#include "main/pages/RiskDeskPage.h"

#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "NetworkLayer/Unit_Server.h"
#include "grids/AccountGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"
#include "windows/HeldRequests.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace {

// Asks before it deletes or closes an option position, sends the request on a yes, and shows or
// hides the risk desk's buttons. Both actions carry the trader and position IDs into the answer
// and check the page and the server link there, since either may be gone by then. An early close
// also keeps its ID in FClosesSent from sending until a failed result, which blocks a second
// request; a delete keeps no such record.
constexpr int cRightDeleteOption = 218;

} // namespace

// The carriage return puts the fee on a line of its own. With an empty currency the spaces on both
// sides of it stay.
QString TRiskDeskPage::EarlyCloseQuestion(const QString& Currency, double Fee) {
    return cPPCCloseOptionPosition + QLatin1Char('\r') + cPPCCloseOptionPositionFee + QLatin1Char(' ') +
           Currency + QLatin1Char(' ') + MoneyText(Fee) + QLatin1Char('.');
}

void TRiskDeskPage::CloseOptionActExecute() {
    const int ID = FHooks.SelectedOptionID();
    const int TraderID = Ctx.CurrentTraderID();
    if (!Ctx.Access().IsInRights(std::uint8_t(cRightDeleteOption)) || ID < 0 || TraderID < 0 ||
        !Ctx.Data()->MainFilter()->GetTraderByID(TraderID))
        return;
    QPointer<TRiskDeskPage> Self(this);
    Ask(cPPCDeleteOptionPositionFee + QLatin1Char(' ') + QString::number(ID) + QLatin1Char('?'),
        [Self, TraderID, ID](bool Yes) {
            if (!Yes || !Self)
                return;
            // The grid follows when the server's position messages arrive.
            if (TServerRequests* Link = Self->Ctx.Server())
                Link->DeleteOptionPosition(TraderID, ID, Self->Ctx.AnswerHandler(), mptHigh, 1);
        });
}

void TRiskDeskPage::CloseOptionPosition(int TraderID, int OptionPositionID) {
    if (TraderID < 0 || OptionPositionID < 0)
        return;
    const Structure::TTrader* Trader = Ctx.Data()->MainFilter()->GetTraderByID(TraderID);
    if (!Trader)
        return;
    const TOptionPosition Position = Trader->OptionPositions->ByID(OptionPositionID);
    // A position the trader does not have is told by the ID: what ByID returns then does not carry
    // the one asked for.
    if (Position.ID != OptionPositionID)
        return;
    // A close already sent, or one the option's state forbids, is refused.
    if (FClosesSent.contains(OptionPositionID) || Position.IsEarlyClosingForbidden(Ctx.ServerTime())) {
        // A close already sent gets the forbidden text even after the stop time. The stop time
        // text is for an unsent one whose stop time is reached, equal times included.
        const bool AfterStop =
            Position.GetStopTime() <= Ctx.ServerTime() && !FClosesSent.contains(OptionPositionID);
        Notify(AfterStop ? cMFOptionStopTimeError : cSMTOperationForbidden);
        return;
    }
    const Structure::TGroup* Group = Trader->Group.get();
    const QString Currency = Group ? Group->DepositCurrency : QString();
    QPointer<TRiskDeskPage> Self(this);
    Ask(EarlyCloseQuestion(Currency, Position.FeePerEarlyClosing()),
        [Self, TraderID, OptionPositionID](bool Yes) {
            // Tested again, because two questions for one position may be open before either is
            // answered.
            if (!Yes || !Self || Self->FClosesSent.contains(OptionPositionID))
                return;
            TServerRequests* Link = Self->Ctx.Server();
            if (!Link)
                return;
            // Recorded before sending: if the answer handler ran at once, the other order would
            // leave a refused position blocked.
            Self->FClosesSent.insert(OptionPositionID);
            const TRequestAnswerHandler Window = Self->Ctx.AnswerHandler();
            Link->CloseOptionPosition(
                TraderID, OptionPositionID,
                [Self, Window, OptionPositionID](TBaseMessage* Request, TBaseMessage* Answer,
                                                 TRequestResult Result) {
                    if (Window)
                        Window(Request, Answer, Result);
                    // A refused close may be asked for again; one the server holds, after the
                    // manager's word.
                    if (Result != rrSuccess && Self)
                        Self->FClosesSent.remove(OptionPositionID);
                },
                mptHigh, 1);
        });
}

// The label and the buttons start as null and are used unchecked, so the controls must exist
// before the first call.
void TRiskDeskPage::UseNewOptions() {
    const bool Shown = Ctx.UseOptions();
    RiskDeskLabel->setVisible(Shown);
    for (const THolders::TSubPage& S : FHolders.SubPages)
        S.Button->setVisible(Shown);
}
