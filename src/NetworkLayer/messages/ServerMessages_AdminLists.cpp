// The administrator's server lists: data feeds, allowed address ranges and prototype servers.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"

using namespace MessageValues;

namespace {

// A counted list: value 0 is the number of records of Kinds that follow. Target is replaced by
// the records Read makes of those that can be read (the others are logged); false (logged, Target
// kept) when the count does not fit the message.
template <class T, std::size_t N, class F>
bool ReplaceByCountedList(const TBaseMessage& Mess, const TValueKind (&Kinds)[N], const QString& Decoder,
                          std::vector<T>& Target, F&& Read) {
    if (!CanRead(Mess, 0, vkInteger) || AsInteger(Mess, 0) < 0 ||
        1 + qint64(AsInteger(Mess, 0)) * qint64(N) > ValueCount(Mess)) {
        DecodeRecords::LogBadMessage(Decoder, Mess, QStringLiteral("the record count does not fit"));
        return false;
    }
    const int Count = AsInteger(Mess, 0);
    std::vector<T> Records;
    for (int R = 0; R < Count; ++R) {
        const int P = 1 + R * int(N);
        if (DecodeRecords::CheckRecord(Decoder, QStringLiteral("record"), Mess, P, Kinds)) {
            Records.push_back(Read(P));
        }
    }
    Target = std::move(Records);
    return true;
}

} // namespace

void TServerMessages::messAllDataFeeds(TBaseMessage& Mess) {
    constexpr TValueKind Kinds[] = {vkText, vkText, vkInteger, vkText};
    ReplaceByCountedList(Mess, Kinds, QStringLiteral("messAllDataFeeds"), Data().DataFeeds, [&](int P) {
        return Unit_QueryTypes::TDataFeed{AsText(Mess, P), AsText(Mess, P + 1), AsInteger(Mess, P + 2),
                                          AsText(Mess, P + 3)};
    });
    // The grid was disabled while it waited; it is usable again either way.
    FMain.SetControlEnabled(mcDataFeedsGrid, true);
    FMain.RefreshOrAddQueueGrid(sDataFeeds);
}

void TServerMessages::messAllowedIPDiapason(TBaseMessage& Mess) {
    constexpr TValueKind Kinds[] = {vkText, vkText, vkInteger};
    // The ID comes last on the wire.
    ReplaceByCountedList(Mess, Kinds, QStringLiteral("messAllowedIPDiapason"), Data().IPDiapasons,
                         [&](int P) {
                             return Unit_QueryTypes::TAllowedIPDiapason{AsInteger(Mess, P + 2),
                                                                        AsText(Mess, P), AsText(Mess, P + 1)};
                         });
    FMain.SetControlEnabled(mcIPAccessGrid, true);
    FMain.RefreshOrAddQueueGrid(sIPAccess);
}

void TServerMessages::ProcessPrototypeServers(TBaseMessage& Mess) {
    if (ValueCount(Mess) == 0) {
        return;
    }
    constexpr TValueKind Kinds[] = {vkInteger, vkText, vkText};
    if (!ReplaceByCountedList(Mess, Kinds, QStringLiteral("ProcessPrototypeServers"), Data().PrototypeServers,
                              [&](int P) {
                                  return Unit_QueryTypes::TPrototypeServer{
                                      AsInteger(Mess, P), AsText(Mess, P + 1), AsText(Mess, P + 2)};
                              })) {
        FMain.ShowNotice(cSMTServerError, 3000, false);
        return;
    }
    // An entry an add was pending for may be gone or elsewhere now.
    FMain.AddedPrototypeServerIndex = -1;
    FMain.SetControlEnabled(mcPrototypeServersGrid, true);
    FMain.RefreshGrid(sPrototypeServers);
}
void TServerMessages::ProcessAddPtototypeServer(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("ProcessAddPtototypeServer");
    if (ValueCount(Mess) == 0) {
        return;
    }
    // The ID goes to the entry the add was sent for, not to whatever row is selected now.
    const int Index = FMain.AddedPrototypeServerIndex;
    FMain.AddedPrototypeServerIndex = -1;
    auto& Servers = Data().PrototypeServers;
    if (!CanRead(Mess, 0, vkInteger)) {
        DecodeRecords::LogBadMessage(Decoder, Mess, QStringLiteral("no ID"));
        return;
    }
    if (Index < 0 || Index >= int(Servers.size())) {
        DecodeRecords::Log(Decoder, QStringLiteral("no entry %1 for the new ID").arg(Index));
        return;
    }
    Servers[size_t(Index)].ID = AsInteger(Mess, 0);
    FMain.RefreshGrid(sPrototypeServers);
    FMain.SetControlEnabled(mcPrototypeServersGrid, true);
}
