/*
 * Checks how message 57 is decoded into ServerMainSettingsInfo and how request 1056 writes the
 * same settings back. MainSettingsValues builds a full message of 100 values, Decode runs it
 * through the decoder, and several tests change single positions first to see what that does. An
 * unreadable quote backup flag just reads as off, while an unreadable number or a missing value
 * makes the decoder drop the message and leave the old settings untouched. The last test follows
 * the settings into the user interface, to the feedback menu item and the trade type filters.
 */
#include "messages/Messages_fixture.h"

#include "NetworkLayer/Unit_ServerRequests_Values.h"

#include <gtest/gtest.h>

using namespace ServerRequestValues;

namespace {

// Message 57 as the server sends it: every value distinct, each of the kind request 1056 writes.
QVariantList MainSettingsValues() {
    QVariantList V;
    for (int P = 0; P < 100; ++P) {
        switch (P) {
        case 0:
        case 5:
        case 6:
        case 7:
        case 8:
        case 15:
        case 22:
        case 30:
        case 32:
        case 33:
        case 36:
        case 40:
        case 42:
        case 43:
        case 45:
        case 47:
        case 48:
        case 49:
        case 50:
        case 54:
        case 56:
        case 57:
        case 62:
        case 65:
        case 66:
        case 67:
        case 68:
        case 69:
        case 70:
        case 71:
        case 82:
        case 90:
        case 91:
        case 94:
        case 95:
        case 96:
            V << String(QStringLiteral("text %1").arg(P));
            break;
        case 18:
            V << Double(0.25);
            break;
        case 20:
        case 24:
        case 27:
        case 37:
        case 46:
        case 52:
        case 53:
        case 59:
        case 64:
        case 72:
        case 73:
        case 77:
        case 78:
        case 83:
        case 84:
        case 87:
        case 88:
        case 98:
            // Even positions are true and odd ones false, so 46 and 98 start out true.
            V << Boolean(P % 2 == 0);
            break;
        case 26:
            // This is 12600 seconds, or 3.5 hours, which the decoder must turn into day 25569 plus
            // 3.5 / 24.
            V << Int64(3 * 3600 + 30 * 60); // 03:30 on 1 January 1970
            break;
        case 29:
            V << Byte(2);
            break;
        case 34:
            V << Int32(1);
            break;
        case 39:
            V << DateTime(45000.75);
            break;
        case 97:
            V << Int32(2);
            break;
        default:
            // Carrying the position in the number makes a value read from the wrong place show up:
            // JWTLifetime must come out as 1099, from position 99.
            V << Int32(1000 + P);
        }
    }
    return V;
}

class MainSettingsTest : public ::testing::Test {
protected:
    void Decode(const QVariantList& Values) {
        // The message is kept as a member so that a test can compare its raw parameters after
        // decoding.
        Mess = MakeMessage(57, Values);
        Messages.messMainSettings(*Mess);
    }
    const Unit_QueryTypes::TServerMainSettingsInfo& Settings() const {
        return Main.OwnData.ServerMainSettingsInfo;
    }

    TRecordingMainForm Main;
    // Built from Main, so Main must stay declared before it: members are initialised in the order
    // of their declaration.
    TServerMessages Messages{Main};
    std::unique_ptr<TBaseMessage> Mess;
};

TEST_F(MainSettingsTest, DecodedSettingsSentBackReproduceTheMessage) {
    Decode(MainSettingsValues());
    EXPECT_DOUBLE_EQ(Settings().DBBackupTime, 25569 + 3.5 / 24);
    EXPECT_EQ(Settings().EMailParam.PeriodOfSendReport, Unit_QueryTypes::posMonthly);
    EXPECT_EQ(Settings().TypeOfCoverage, Unit_QueryTypes::tocFIXAPICoverage);
    EXPECT_EQ(Settings().JWTLifetime, 1099);

    Main.Requests.Broker_ApplyMainSettings(Settings(), Messages.AnswerHandler());
    TCallbackedMessage* Sent = Main.Requests.Find(1056);
    // Stops here if no request went out, as the next check goes through the pointer.
    ASSERT_NE(Sent, nullptr);
    // Position, member and kind of every value: the value blocks are byte for byte the same.
    EXPECT_EQ(Sent->Request()->Parameters(), Mess->Parameters());
}

TEST_F(MainSettingsTest, BackupTimeZeroIsTheStartOf1970) {
    QVariantList V = MainSettingsValues();
    // Zero is a real time here, not a sign of a missing one.
    V[26] = Int64(0);
    Decode(V);
    EXPECT_DOUBLE_EQ(Settings().DBBackupTime, 25569);
}

TEST_F(MainSettingsTest, UnreadableQuoteBackupFlagReadsAsOffAndTheRestStillArrives) {
    // Set to true beforehand, so that false afterwards can only come from decoding the unreadable
    // value.
    Main.OwnData.ServerMainSettingsInfo.MakeDBQuotesBackup = true;
    QVariantList V = MainSettingsValues();
    // The settings at 47 and 99 come after the spoiled one and must still be read.
    V[46] = String("perhaps");
    Decode(V);
    EXPECT_FALSE(Settings().MakeDBQuotesBackup);
    EXPECT_EQ(Settings().AmazonBucketName, "text 47");
    EXPECT_EQ(Settings().JWTLifetime, 1099);
}

TEST_F(MainSettingsTest, BadMessageLeavesEverySettingAsItWas) {
    struct TCase {
        const char* Name;
        std::function<void(QVariantList&)> Spoil;
    };
    const std::vector<TCase> Cases = {
        {"a number that is text", [](QVariantList& V) { V[60] = String("sixty"); }},
        {"the last value missing", [](QVariantList& V) { V.removeLast(); }},
        {"no values", [](QVariantList& V) { V.clear(); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRecordingMainForm Fresh;
        TServerMessages Decoder{Fresh};
        // Settings from before the message. They may be replaced only once every value has been
        // read, or a bad one at 60 would leave a mix of old and new.
        Fresh.OwnData.ServerMainSettingsInfo.ServerName = "kept";
        Fresh.OwnData.ServerMainSettingsInfo.ServerPort = 443;
        QVariantList V = MainSettingsValues();
        C.Spoil(V);
        auto M = MakeMessage(57, V);
        Decoder.messMainSettings(*M);
        EXPECT_EQ(Fresh.OwnData.ServerMainSettingsInfo.ServerName, "kept");
        EXPECT_EQ(Fresh.OwnData.ServerMainSettingsInfo.ServerPort, 443);
        // Not even the refresh call is made for a refused message.
        EXPECT_TRUE(Fresh.Calls.isEmpty()) << Fresh.Calls.join('\n').toStdString();
    }
}

TEST_F(MainSettingsTest, GuardMembersAreNotCarried) {
    Main.OwnData.ServerMainSettingsInfo.ServerPath = "/srv/kelm";
    Main.OwnData.ServerMainSettingsInfo.ServerPortForGuard = 7;
    Decode(MainSettingsValues());
    EXPECT_EQ(Settings().ServerPath, "/srv/kelm");
    EXPECT_EQ(Settings().ServerPortForGuard, 7);
}

TEST_F(MainSettingsTest, FeedbackMenuAndTradeTypeFilters) {
    struct TCase {
        QString Token, Channel;
        bool TradeInMoney;
        QStringList Calls;
    };
    const QStringList Shown{"Show ReportAccount TypeTrade", "ResizeMenuButton ReportAccount 0 0 75",
                            "Show ReportTrade TypeTrade", "ResizeMenuButton ReportTrade 0 0 75",
                            "RefreshOnMessage 57"};
    const QStringList Hidden{"Hide ReportAccount TypeTrade", "ResizeMenuButton ReportAccount 0 0 75",
                             "Hide ReportTrade TypeTrade", "ResizeMenuButton ReportTrade 0 0 75",
                             "RefreshOnMessage 57"};
    // The menu item needs both token and channel; either one alone leaves it disabled. Value 98
    // decides whether the type filters are shown or hidden.
    const std::vector<TCase> Cases = {
        {"token", "", true, QStringList{"Disable FeedBackMI"} + Shown},
        {"", "channel", false, QStringList{"Disable FeedBackMI"} + Hidden},
        {"token", "channel", false, QStringList{"Enable FeedBackMI"} + Hidden},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE((C.Token + "/" + C.Channel).toStdString());
        // Main is shared by the cases, so old calls must go before the whole list is compared.
        Main.Calls.clear();
        QVariantList V = MainSettingsValues();
        V[95] = String(C.Token);
        V[96] = String(C.Channel);
        V[98] = Boolean(C.TradeInMoney);
        Decode(V);
        EXPECT_EQ(Main.Calls, C.Calls);
    }
}

} // namespace
