// The risk desk's account and symbol figures.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

using namespace MessageValues;

namespace {

// Records of Kinds from value 0 (a trailing part of one is logged and not read). The target is
// replaced by the records that can be read; when none of several whole ones can, it stays.
template <class T, std::size_t N, class F>
void ReplaceByRecords(const TBaseMessage& Mess, const TValueKind (&Kinds)[N], const QString& Decoder,
                      std::vector<T>& Target, F&& Read) {
    // The records are gathered apart, so Target keeps its old rows until the outcome is known.
    std::vector<T> Records;
    DecodeRecords::ForEachRecord(Decoder, QStringLiteral("record"), Mess, 0, Kinds,
                                 [&](int P) { Records.push_back(Read(P)); });
    // Tells an empty answer from an unreadable one. With N = 10, a message of 25 values has two
    // whole records and five left over: if neither can be read, the old rows stay. A message with
    // no whole record gives 0 here, so Target becomes empty. If some can be read, they replace the
    // old rows and the bad ones are missing.
    if (Records.empty() && WholeRecords(Mess, 0, int(N)) > 0) {
        DecodeRecords::LogBadMessage(Decoder, Mess, QStringLiteral("no record could be read"));
        return;
    }
    Target = std::move(Records);
}

} // namespace

void TServerMessages::ProcessRiskDeskAccounts(TBaseMessage& Mess) {
    // The length of this array sets the record length, so it has to grow together with the reads
    // below. Ten values from position 0 put accounts at 0, 10, 20, and P + 9 is the last index
    // that belongs to the record.
    constexpr TValueKind Kinds[] = {vkInteger, vkDouble,  vkDouble, vkDouble,  vkInteger,
                                    vkDouble,  vkInteger, vkDouble, vkInteger, vkDouble};
    ReplaceByRecords(Mess, Kinds, QStringLiteral("ProcessRiskDeskAccounts"), Data().RiskDeskAccounts,
                     [&](int P) {
                         Unit_QueryTypes::TRiskDeskAccount Account;
                         Account.AccountID = AsInteger(Mess, P);
                         Account.SumInput = AsDouble(Mess, P + 1);
                         Account.SumOutput = AsDouble(Mess, P + 2);
                         Account.Volume = AsDouble(Mess, P + 3);
                         // Each count follows the sum it belongs to: volume and deals, wins and
                         // their count, losses and their count. The kinds alternate in the same
                         // way.
                         Account.DealsCount = AsInteger(Mess, P + 4);
                         Account.Wins = AsDouble(Mess, P + 5);
                         Account.WinsCount = AsInteger(Mess, P + 6);
                         Account.Losses = AsDouble(Mess, P + 7);
                         Account.LossesCount = AsInteger(Mess, P + 8);
                         Account.Profit = AsDouble(Mess, P + 9);
                         return Account;
                     });
}

void TServerMessages::ProcessRiskDeskSymbols(TBaseMessage& Mess) {
    // Twelve values a record, so symbols start at 0, 12, 24. Kinds and reads must stay in step
    // here as well.
    constexpr TValueKind Kinds[] = {vkInteger, vkText,    vkInteger, vkInteger, vkDouble, vkInteger,
                                    vkDouble,  vkInteger, vkDouble,  vkInteger, vkDouble, vkInteger};
    ReplaceByRecords(Mess, Kinds, QStringLiteral("ProcessRiskDeskSymbols"), Data().RiskDeskSymbols,
                     [&](int P) {
                         Unit_QueryTypes::TRiskDeskSymbol Symbol;
                         // The value is checked as an integer, then read as a byte and cast to the
                         // enumeration.
                         Symbol.OptionType = TOptionType(AsByte(Mess, P));
                         Symbol.SymbolName = AsText(Mess, P + 1);
                         Symbol.Period = AsInteger(Mess, P + 2);
                         Symbol.TradersCount = AsInteger(Mess, P + 3);
                         Symbol.Volume = AsDouble(Mess, P + 4);
                         Symbol.DealsCount = AsInteger(Mess, P + 5);
                         Symbol.Wins = AsDouble(Mess, P + 6);
                         Symbol.WinsCount = AsInteger(Mess, P + 7);
                         Symbol.Losses = AsDouble(Mess, P + 8);
                         Symbol.LossesCount = AsInteger(Mess, P + 9);
                         Symbol.Profit = AsDouble(Mess, P + 10);
                         Symbol.GroupID = AsInteger(Mess, P + 11);
                         return Symbol;
                     });
}
