#pragma once

// Records of the account, order and position messages as the server sends them, a text picture of
// the model those decoders write, and a test base that feeds one decoder a message.

#include "messages/Messages_fixture.h"

#include <gtest/gtest.h>

namespace DecoderRecordsFixture {

// 39 values (messages 44, 153, 130); field 37 is the group ID.
QVariantList AccountRecord(int ID, const QString& Name, int GroupID = -1);
// 41 values (messages 140, 1150).
QVariantList PageAccountRecord(int ID, const QString& Name, bool Online = true);
// 29 values (message 19).
QVariantList ClientDataRecord(int ID, const QString& Name);
// 11 values of message 32 and of message 18 (no account ID, one value not read).
QVariantList OrdersRecord(int TraderID, int OrderID, int Kind = 100, const QString& Symbol = "EURUSD");
QVariantList OrderRecord(int OrderID, int Kind = 101, const QString& Symbol = "EURUSD");
// The 9 header values of message 16, and its 15-value position record.
QVariantList PositionsHeader(int TraderID, int AutoPositionID = -1);
QVariantList PositionRecord(int ID, const QString& Symbol = "EURUSD", double OpenPrice = 1.25,
                            int OrderID = 0);
// 15 values of message 31.
QVariantList AllPositionsRecord(int ID, int TraderID, const QString& Symbol = "EURUSD");
// The 4 header values of messages 142 and 143, and their records (19 and 13 values).
QVariantList PageHeader(int Total, double Profit, double Volume, int Page);
QVariantList PagePositionRecord(int ID, int TraderID, const QString& GroupName, int Code = 105);
QVariantList PageHedgeRecord(int ID, int TraderID, const QString& GroupName);
// 8 values of message 131, 6 of 135, 16 of 134.
QVariantList ArchivedAccountRecord(int ID, const QString& GroupName);
QVariantList ArchivedGroupRecord(int ID, const QString& Name);
QVariantList RestoredGroupRecord(int ID, const QString& Name);

} // namespace DecoderRecordsFixture

// What the account decoders can change, as text: the accounts of the main filter with their sums,
// positions and orders, the sub-filters, groups, archives, page lists and counters.
QString ModelPicture(TRecordingMainForm& Main);

class DecoderTest : public ::testing::Test, public TDecoderFixture {
protected:
    DecoderTest();
    Structure::TMainFilter& Accounts() { return *Main.OwnData.MainFilter(); }
    Structure::TTrader* Trader(int ID) { return Accounts().GetTraderByID(ID); }
    // An account 7 in group 3 ("Gold", trading by volume) with position 70 and order 700, a group 4
    // ("Cash") trading in money and the symbol EURUSD.
    void Populate();
    // The IDs of a list of positions or orders, in list order.
    template <class TList> static QList<int> IDsOf(const TList& List) {
        QList<int> IDs;
        List.ForEach([&](const auto* Item) { IDs << Item->ID(); });
        return IDs;
    }
};
