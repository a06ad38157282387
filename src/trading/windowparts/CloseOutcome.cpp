/*
 * Judges a close by comparing the position as listed now with the amounts Sent recorded. Sent
 * comes first, since it sets that baseline and drops any earlier result. After Closed stores a
 * price, TakeNotice words the notice and uses the price up; Found works from the listing alone.
 */
#include "trading/windowparts/CloseOutcome.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "model/Structure.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"

#include <cmath>
#include <utility>

using namespace Structure;

TCloseOutcome::TCloseOutcome(int PositionID, std::function<QString(double)> VolumeText)
    : FPositionID(PositionID), FVolumeText(std::move(VolumeText)) {}

// The replacement formatter captures nothing, so the copy does not depend on what the window's own
// one refers to.
TCloseOutcome TCloseOutcome::Detached() const {
    TCloseOutcome Copy = *this;
    Copy.FVolumeText = [](double Value) { return FormatGeneral(Value); };
    return Copy;
}

void TCloseOutcome::Sent(bool Part, bool InMoney, double Lots, double Margin) {
    FSentPart = Part;
    FInMoney = InMoney;
    FLotsAtSend = Lots;
    FHeldAtSend = InMoney ? Margin : Lots;
    FClosedAt.reset();
}

bool TCloseOutcome::Listed(const TPosition* P) const {
    if (!P)
        return true;
    // Volume may be signed, so sizes are compared; lots count here even in money mode.
    const double Now = std::fabs(P->Volume);
    return Now < FLotsAtSend && !TradeFunction::IsSameValue(Now, FLotsAtSend);
}

QString TCloseOutcome::Found(const TPosition* P, bool Whole) const {
    if (!P) {
        // Gone from a whole listing: closed. Its close result (with the price) never came.
        if (!Whole)
            return QString();
        // A position that vanished after only a part was asked is reported as not found, not as
        // fully closed.
        return FSentPart ? NewOrderChecks::FormatS(cMCPPositionNotFound,
                                                   {QStringLiteral("#") + QString::number(FPositionID)})
                         : cMCFullClosePositionDone;
    }
    // Less than at the send: a part closed, whatever was asked.
    const double Now = FInMoney ? P->Margin : std::fabs(P->Volume);
    // 1.0 lots at the send and 0.4 now gives the part notice with 0.4 remaining; a difference
    // IsSameValue accepts gives none.
    if (Now < FHeldAtSend && !TradeFunction::IsSameValue(Now, FHeldAtSend))
        return cMCPartClosePositionDone + RemainNote(*P);
    return QString();
}

// Requires HasResult, as the stored price is read unconditionally.
QString TCloseOutcome::TakeNotice(const TPosition* P, int PriceDigits) {
    const QString Price = FormatFixed(*std::exchange(FClosedAt, std::nullopt), PriceDigits);
    // The listing after the close never came: told as asked.
    const bool Part = P ? Listed(P) || FSentPart : false;
    QString Text =
        NewOrderChecks::FormatS(Part ? cMCPartClosePositionMessage : cMCFullClosePositionMessage, {Price});
    if (P && Listed(P))
        Text += RemainNote(*P);
    return Text;
}

QString TCloseOutcome::RemainNote(const TPosition& P) const {
    return QStringLiteral(". ") + cMCPRemain + QStringLiteral(": ") +
           FVolumeText(FInMoney ? P.Margin : std::fabs(P.Volume));
}
