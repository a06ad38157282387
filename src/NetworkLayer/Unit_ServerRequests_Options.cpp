// Option position and option deal requests.

#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"
#include "model/Unit_QueryTypes_Options.h"

using namespace ServerRequestValues;
using namespace Unit_QueryTypes;

namespace {

// Everything after the first value, the same for add and change.
QVariantList OptionDealTail(const TOptionDeal& D) {
    // Thirteen values, so a full deal request has 14 with the leading ID. The enums are narrowed
    // to quint8 and sent as Bytes, while InvestmentSum is an Int32 among Double prices; the
    // wrapper chosen for each field is part of the layout.
    return {String(D.SettingName),     String(D.SymbolName),     Byte(quint8(D.OptionType)),
            Byte(quint8(D.Direction)), Double(D.OpenPrice),      DateTime(D.OpenDate),
            Double(D.ClosePrice),      DateTime(D.CloseDate),    Int32(D.InvestmentSum),
            Double(D.Payout),          Double(D.TopBorderPrice), Double(D.BottomBorderPrice),
            Boolean(D.IsEarlyClosing)};
}

} // namespace

// Takes only the trader, direction, open price and sum from OptionPosition. The two setting IDs
// come from the separate arguments, params ID first; both are plain ints, so swapped arguments
// would compile.
void TServerRequests::OpenOptionPosition(const TOptionPosition& OptionPosition, int OptionSettingParamsID,
                                         int OptionSettingID, TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2060, 0,
          {Int32(OptionPosition.TraderID), Byte(quint8(OptionPosition.Direction)),
           Double(OptionPosition.OpenPrice), Int32(OptionPosition.InvestmentSum),
           Int32(OptionSettingParamsID), Int32(OptionSettingID)},
          std::move(OnAnswer), Priority, RepeatCount);
}

// The new deal is led by its TraderID; OptionDeal.ID is not sent.
void TServerRequests::Manager_AddOptionDeal(const TOptionDeal& OptionDeal, TRequestAnswerHandler OnAnswer,
                                            TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1119, 0, QVariantList{Int32(OptionDeal.TraderID)} + OptionDealTail(OptionDeal), std::move(OnAnswer),
          Priority, RepeatCount);
}

// Here the deal's own ID leads and TraderID is left out, so this request does not carry a change
// of trader.
void TServerRequests::Manager_ChangeOptionDeal(const TOptionDeal& OptionDeal, TRequestAnswerHandler OnAnswer,
                                               TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1110, 0, QVariantList{Int32(OptionDeal.ID)} + OptionDealTail(OptionDeal), std::move(OnAnswer),
          Priority, RepeatCount);
}
