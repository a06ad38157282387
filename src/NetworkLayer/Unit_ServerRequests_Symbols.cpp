// Symbol, symbol-group, holiday, quote and option requests.

#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"

using namespace ServerRequestValues;
using namespace Unit_QueryTypes;

namespace {

// Add and change send the same layout; no symbol ID travels.
QVariantList SymbolValues(const TSymbolParams& S) {
    // Builds 24 values. With no ID among them, SymbolName in first place is what names the symbol
    // in a change. QuoteSymbolName and MarginSymbolName are not sent here, though
    // Broker_UpdateSymbolsList does send them. PrototypeServerID always travels, while in the list
    // update it depends on the mode.
    return {String(S.SymbolName),
            String(S.QuoteSymbolCurrency),
            String(S.Description),
            Int32(S.SpreadBid),
            Int32(S.SpreadAsk),
            Int32(S.SpreadType),
            Double(S.SwapLong),
            Double(S.SwapShort),
            Int32(S.Delay),
            Int32(S.StopLevel),
            Int32(S.Digits),
            Int32(S.GapLevel),
            Byte(quint8(S.CalculationTypeID)),
            String(S.MarginCurrency),
            Int32(S.ContractSize),
            Double(S.Percentage),
            Byte(quint8(S.CoverageMarginStrategy)),
            Int32(S.SymbolGroupID),
            Double(S.Commission),
            Byte(quint8(S.TradeForbidden)),
            String(S.QuotesFeed),
            Int32(S.PrototypeServerID),
            String(S.Asset),
            Byte(quint8(S.MinimumLot))};
}

// Gives the name, the two dates and then the symbol groups. The groups go last because their
// number varies, which keeps the first three values at fixed places. Broker_ChangeHoliday puts the
// holiday ID in front.
QVariantList HolidayValues(const THolidayParam& H, const QList<int>& SymbolGroupsIDs) {
    QVariantList Values{String(H.Name), DateTime(H.StartDate), DateTime(H.EndDate)};
    AppendCountedIDs(Values, SymbolGroupsIDs);
    return Values;
}

// Builds five fixed values and then five for each row of OptionSettingsParams, so two rows make 15
// values. With no rows the count is 0 and the list ends after IsUseSetting.
QVariantList OptionSettingsValues(const TOptionSettings& O) {
    // The row count is the fourth value, and IsUseSetting stands between it and the first row. The
    // count is taken from the same list the loop walks, so the two agree as long as the loop skips
    // nothing.
    QVariantList Values{String(O.Name), String(O.SymbolName), Byte(quint8(O.OptionType)),
                        Int32(qint32(O.OptionSettingsParams.size())), Boolean(O.IsUseSetting)};
    for (const TOptionSettingParams& Row : O.OptionSettingsParams)
        Values << Int32(Row.Period) << Int32(Row.StopLine) << Int32(Row.PayoutPercentage)
               << Int32(Row.EarlyClosing) << Int32(Row.Interval);
    return Values;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Symbols, symbol groups, holidays, quotes

void TServerRequests::Broker_AddSymbol(const TSymbolParams& SymbolParam, TRequestAnswerHandler OnAnswer,
                                       TMessagePriorityTypes Priority, int RepeatCount) {
    // Differs from Broker_ChangeSymbol only in the request number, so a new field in SymbolValues
    // reaches both requests together.
    Queue(1041, 0, SymbolValues(SymbolParam), std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_ChangeSymbol(const TSymbolParams& SymbolParam, TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1070, 0, SymbolValues(SymbolParam), std::move(OnAnswer), Priority, RepeatCount);
}

// Packs many symbol updates into one request as rows laid end to end, each led by its Action. The
// field order is not that of SymbolValues: QuotesFeed is third in a row here but 21st there, so
// neither list can be built from the other.
void TServerRequests::Broker_UpdateSymbolsList(const QList<TUpdateSymbolParams>& UpdateSymbolsListParams,
                                               TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                               int RepeatCount, bool IsSuperManagerMode) {
    QVariantList Values;
    // The 26 and 27 are the values in one row, without and with PrototypeServerID. Three updates
    // make 78 values, or 81 in super manager mode. This only reserves memory, so a wrong figure
    // would not change the request, but it should follow the row when fields are added.
    Values.reserve(UpdateSymbolsListParams.size() * (IsSuperManagerMode ? 27 : 26));
    for (const TUpdateSymbolParams& Update : UpdateSymbolsListParams) {
        const TSymbolParams& S = Update.SymbolParams;
        // No row count is written before the rows, so the row length alone separates one update
        // from the next. A field added for some updates only would shift all rows after them. An
        // empty list still queues a request, with no values in it.
        Values << Byte(quint8(Update.Action)) << String(S.SymbolName) << String(S.QuotesFeed)
               << String(S.QuoteSymbolCurrency) << String(S.QuoteSymbolName) << String(S.Description)
               << Int32(S.SpreadBid) << Int32(S.SpreadAsk) << Int32(S.SpreadType) << Double(S.SwapLong)
               << Double(S.SwapShort) << Int32(S.Delay) << Int32(S.StopLevel) << Int32(S.Digits)
               << Int32(S.GapLevel) << Byte(quint8(S.CalculationTypeID)) << String(S.MarginCurrency)
               << String(S.MarginSymbolName) << Int32(S.ContractSize) << Double(S.Percentage)
               << Byte(quint8(S.CoverageMarginStrategy)) << Int32(S.SymbolGroupID) << Double(S.Commission)
               << Byte(quint8(S.TradeForbidden)) << String(S.Asset) << Byte(quint8(S.MinimumLot));
        // The flag is the same for the whole call, so all rows have equal length. The extra value
        // closes each row; it is not added once at the end of the request.
        if (IsSuperManagerMode)
            Values << Int32(S.PrototypeServerID);
    }
    Queue(1147, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_DeleteSymbol(const QString& SymbolName, TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority, int RepeatCount) {
    // Symbols are deleted by name, in line with add and change, which carry no symbol ID either.
    Queue(1040, 0, {String(SymbolName)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_AddSymbolGroup(const TSymbolGroupParam& SymbolGroupParam,
                                            TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                            int RepeatCount) {
    const TSymbolGroupParam& G = SymbolGroupParam;
    // G.ID is not sent for a new group. Broker_ChangeSymbolGroup sends the same three strings
    // behind the ID.
    Queue(1034, 0, {String(G.Name), String(G.Description), String(G.TradeMode)}, std::move(OnAnswer),
          Priority, RepeatCount);
}

void TServerRequests::Broker_ChangeSymbolGroup(const TSymbolGroupParam& SymbolGroupParam,
                                               TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                               int RepeatCount) {
    const TSymbolGroupParam& G = SymbolGroupParam;
    Queue(1035, 0, {Int32(G.ID), String(G.Name), String(G.Description), String(G.TradeMode)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_DeleteSymbolGroup(int GroupID, TRequestAnswerHandler OnAnswer,
                                               TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1036, 0, {Int32(GroupID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_AddHoliday(const THolidayParam& HolidayParam, const QList<int>& SymbolGroupsIDs,
                                        TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                        int RepeatCount) {
    // HolidayParam.ID is ignored when adding.
    Queue(1033, 0, HolidayValues(HolidayParam, SymbolGroupsIDs), std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_ChangeHoliday(const THolidayParam& HolidayParam,
                                           const QList<int>& SymbolGroupsIDs, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority, int RepeatCount) {
    // The ID becomes the first value and moves the name, dates and groups up by one place.
    // SymbolGroupsIDs is sent as passed in, so the caller should give the full set of groups and
    // not just the newly chosen ones.
    Queue(1032, 0, QVariantList{Int32(HolidayParam.ID)} + HolidayValues(HolidayParam, SymbolGroupsIDs),
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_DeleteHoliday(int HolidayID, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1031, 0, {Int32(HolidayID)}, std::move(OnAnswer), Priority, RepeatCount);
}

// Both prices are whole numbers and go out as Int32 without any scaling, so the caller must
// already have them in the integer form used for quotes. Bid goes before ask.
void TServerRequests::Broker_AddQuote(const QString& SymbolName, int PriceBid, int PriceAsk,
                                      TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                      int RepeatCount) {
    Queue(1047, 0, {String(SymbolName), Int32(PriceBid), Int32(PriceAsk)}, std::move(OnAnswer), Priority,
          RepeatCount);
}

// The record is named by SymbolName, with no ID sent. All six fields travel each time, so the
// caller must also fill those that are not changing.
void TServerRequests::Broker_ChangeSymbolHedgeParams(const TSymbolHedgeParams& SymbolHedgeParams,
                                                     TRequestAnswerHandler OnAnswer,
                                                     TMessagePriorityTypes Priority, int RepeatCount) {
    const TSymbolHedgeParams& H = SymbolHedgeParams;
    Queue(1099, 0,
          {String(H.SymbolName), String(H.SymbolHedgeName), Int32(H.Points), Double(H.SvopLong),
           Double(H.SvopShort), Boolean(H.HedgeAllowed)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetSymbolHedgeParams(TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1094, 53, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

// ---------------------------------------------------------------------------------------------
// Option settings, option deals, risk desk

void TServerRequests::Manager_AddOptionSettings(const TOptionSettings& OptionSettings,
                                                TRequestAnswerHandler OnAnswer,
                                                TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1002, 0, OptionSettingsValues(OptionSettings), std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_ChangeOptionSettings(const TOptionSettings& OptionSettings,
                                                   TRequestAnswerHandler OnAnswer,
                                                   TMessagePriorityTypes Priority, int RepeatCount) {
    // The settings ID is a 64-bit value and is sent as Int64, as it is in
    // Manager_DeleteOptionSettings; Int32 would cut large IDs short. With this value in front, the
    // row count moves from fourth to fifth place.
    Queue(1001, 0, QVariantList{Int64(OptionSettings.ID)} + OptionSettingsValues(OptionSettings),
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_DeleteOptionSettings(qint64 OptionSettingsID, TRequestAnswerHandler OnAnswer,
                                                   TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1000, 0, {Int64(OptionSettingsID)}, std::move(OnAnswer), Priority, RepeatCount);
}

// Sends each option type as a pair, its key and then its alias.
void TServerRequests::Manager_ChangeOptionAliasName(const TOptionTypeArray& OptionAliasNames,
                                                    TRequestAnswerHandler OnAnswer,
                                                    TMessagePriorityTypes Priority, int RepeatCount) {
    // The server knows the option types by their fixed keys.
    QVariantList Values{Int32(4)};
    // Key and alias are matched by index alone, so OptionAliasNames must keep the order of
    // OptionTypeKeys and have an entry for each of its positions. An alias in the wrong place
    // would be saved under another type's key.
    for (size_t Type = 0; Type < OptionTypeKeys.size(); ++Type)
        Values << String(OptionTypeKeys[Type]) << String(OptionAliasNames[Type]);
    Queue(2068, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_DeleteOptionDeal(qint64 OptionDealID, TRequestAnswerHandler OnAnswer,
                                               TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1109, 0, {Int64(OptionDealID)}, std::move(OnAnswer), Priority, RepeatCount);
}

// All seven values are sent on every call, and none is left out when a filter is unused. Symbol,
// period and option type are passed as text exactly as given, three strings in a row that are easy
// to swap at the call.
void TServerRequests::Manager_GetAllOptionDealsByFilter(int GroupID, TDateTime StartDate,
                                                        TDateTime FinishDate, int TraderID,
                                                        const QString& SymbolName, const QString& Period,
                                                        const QString& TypeOption,
                                                        TRequestAnswerHandler OnAnswer,
                                                        TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1120, 121,
          {Int32(GroupID), DateTime(StartDate), DateTime(FinishDate), Int32(TraderID), String(SymbolName),
           String(Period), String(TypeOption)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_GetRiskDeskAccounts(const QString& GroupName, TDateTime StartDate,
                                                  TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority, int RepeatCount) {
    // Takes the group by name, unlike the deal requests, which take a numeric GroupID.
    Queue(1121, 122, {String(GroupName), DateTime(StartDate), DateTime(FinishDate)}, std::move(OnAnswer),
          Priority, RepeatCount);
}

// Sends the two dates and then the grouping levels, one Byte each.
void TServerRequests::Manager_GetRiskDeskSymbols(
    TDateTime StartDate, TDateTime FinishDate,
    const TRiskDeskSymbolsGroupByOrder& RiskDeskSymbolsGroupByOrder, TRequestAnswerHandler OnAnswer,
    TMessagePriorityTypes Priority, int RepeatCount) {
    QVariantList Values{DateTime(StartDate), DateTime(FinishDate)};
    // The levels go out in the order the container holds them, and no count is written first. The
    // caller's order is therefore kept as it is.
    for (auto Level : RiskDeskSymbolsGroupByOrder)
        Values << Byte(quint8(Level));
    Queue(1122, 123, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_GetAllOptionDealsByGroupAndDate(int GroupID, TDateTime StartDate,
                                                              TDateTime FinishDate,
                                                              TRequestAnswerHandler OnAnswer,
                                                              TMessagePriorityTypes Priority,
                                                              int RepeatCount) {
    Queue(1111, 114, {Int32(GroupID), DateTime(StartDate), DateTime(FinishDate)}, std::move(OnAnswer),
          Priority, RepeatCount);
}

void TServerRequests::GetOptionDealsByTrader(int TraderID, TDateTime StartDate, TDateTime FinishDate,
                                             TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                             int RepeatCount) {
    // Has the same shape as Manager_GetAllOptionDealsByGroupAndDate, an Int32 and two dates, but
    // the first value is a trader ID. Passing a group ID here would compile and ask for the wrong
    // deals.
    Queue(2063, 113, {Int32(TraderID), DateTime(StartDate), DateTime(FinishDate)}, std::move(OnAnswer),
          Priority, RepeatCount);
}

void TServerRequests::GetOptionPositionsByTrader(int TraderID, TRequestAnswerHandler OnAnswer,
                                                 TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2062, 112, {}, std::move(OnAnswer), Priority, RepeatCount);
}
