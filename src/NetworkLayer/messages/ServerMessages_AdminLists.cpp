// The administrator's server lists: data feeds, allowed address ranges and prototype servers.

#include "NetworkLayer/messages/DecodeLog.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"

using namespace MessageValues;

namespace {

// A counted list: value 0 is the number of records of Kinds that follow. Read calls Add for every
// record that can be read and logs the others; false (logged) when the count does not fit the message.
template <std::size_t N, class F>
bool ReadCountedList(const TBaseMessage& Mess, const TValueKind (&Kinds)[N], const QString& Prefix, F&& Add) {
    if (!CanRead(Mess, 0, vkInteger) || AsInteger(Mess, 0) < 0 ||
        1 + qint64(AsInteger(Mess, 0)) * qint64(N) > ValueCount(Mess)) {
        DecodeLog::BadMessage(Prefix, Mess, QStringLiteral("the record count does not fit"));
        return false;
    }
    const int Count = AsInteger(Mess, 0);
    for (int R = 0; R < Count; ++R) {
        const int P = 1 + R * int(N);
        if (CanReadRecord(Mess, P, Kinds)) {
            Add(P);
        } else {
            DecodeLog::BadRecord(Prefix, P, int(N));
        }
    }
    return true;
}

} // namespace

void TServerMessages::messAllDataFeeds(TBaseMessage& Mess) {
    constexpr TValueKind Kinds[] = {vkText, vkText, vkInteger, vkText};
    std::vector<Unit_QueryTypes::TDataFeed> Feeds;
    if (ReadCountedList(Mess, Kinds, QStringLiteral("Error while messAllDataFeeds: "), [&](int P) {
            Unit_QueryTypes::TDataFeed Feed;
            Feed.BlockName = AsText(Mess, P);
            Feed.IP = AsText(Mess, P + 1);
            Feed.Port = AsInteger(Mess, P + 2);
            Feed.VztDescription = AsText(Mess, P + 3);
            Feeds.push_back(Feed);
        })) {
        Data().DataFeeds = std::move(Feeds);
    }
    // The grid was disabled while it waited; it is usable again either way.
    FMain.SetControlEnabled(mcDataFeedsGrid, true);
    FMain.RefreshOrAddQueueGrid(sDataFeeds);
}

void TServerMessages::messAllowedIPDiapason(TBaseMessage& Mess) {
    constexpr TValueKind Kinds[] = {vkText, vkText, vkInteger};
    std::vector<Unit_QueryTypes::TAllowedIPDiapason> Ranges;
    if (ReadCountedList(Mess, Kinds, QStringLiteral("Error while messAllowedIPDiapason: "), [&](int P) {
            Unit_QueryTypes::TAllowedIPDiapason Range;
            Range.FirstIP = AsText(Mess, P);
            Range.LastIP = AsText(Mess, P + 1);
            Range.ID = AsInteger(Mess, P + 2);
            Ranges.push_back(Range);
        })) {
        Data().IPDiapasons = std::move(Ranges);
    }
    FMain.SetControlEnabled(mcIPAccessGrid, true);
    FMain.RefreshOrAddQueueGrid(sIPAccess);
}

void TServerMessages::ProcessPrototypeServers(TBaseMessage& Mess) {
    if (ValueCount(Mess) == 0) {
        return;
    }
    constexpr TValueKind Kinds[] = {vkInteger, vkText, vkText};
    std::vector<Unit_QueryTypes::TPrototypeServer> Servers;
    if (!ReadCountedList(Mess, Kinds, QStringLiteral("Error while ProcessPrototypeServers: "), [&](int P) {
            Unit_QueryTypes::TPrototypeServer Server;
            Server.ID = AsInteger(Mess, P);
            Server.ServerName = AsText(Mess, P + 1);
            Server.ServerAddress = AsText(Mess, P + 2);
            Servers.push_back(Server);
        })) {
        FMain.ShowNotice(cSMTServerError, 3000, false);
        return;
    }
    Data().PrototypeServers = std::move(Servers);
    // An entry an add was pending for may be gone or elsewhere now.
    FMain.AddedPrototypeServerIndex = -1;
    FMain.SetControlEnabled(mcPrototypeServersGrid, true);
    FMain.RefreshGrid(sPrototypeServers);
}

void TServerMessages::ProcessAddPtototypeServer(TBaseMessage& Mess) {
    const QString Prefix = QStringLiteral("Exception in TServerMessages.ProcessAddPtototypeServer");
    if (ValueCount(Mess) == 0) {
        return;
    }
    // The ID goes to the entry the add was sent for, not to whatever row is selected now.
    const int Index = FMain.AddedPrototypeServerIndex;
    FMain.AddedPrototypeServerIndex = -1;
    auto& Servers = Data().PrototypeServers;
    if (!CanRead(Mess, 0, vkInteger)) {
        DecodeLog::BadMessage(Prefix, Mess, QStringLiteral("no ID"));
        return;
    }
    if (Index < 0 || Index >= int(Servers.size())) {
        DecodeLog::Error(Prefix, QStringLiteral("no entry %1 for the new ID").arg(Index));
        return;
    }
    Servers[size_t(Index)].ID = AsInteger(Mess, 0);
    FMain.RefreshGrid(sPrototypeServers);
    FMain.SetControlEnabled(mcPrototypeServersGrid, true);
}
