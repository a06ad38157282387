/*
 * Feeds server monitor messages to the decoders and checks both what lands in the model and which
 * window calls follow. The fixture's Main plays the application: it holds the model data and
 * records calls as text, so a test can compare the whole sequence. Values that cannot be read must
 * leave the stored ones as they were.
 */
#include "messages/Messages_fixture.h"

#include "ClientLayer/all_codes_Unit.h"
#include "model/ModelClock.h"

#include <gtest/gtest.h>

namespace {

class MonitorTest : public ::testing::Test, public TDecoderFixture {
protected:
    // The clock is set globally, so it is reset here, which also happens after a failed assertion;
    // otherwise a fixed time would leak into later tests.
    ~MonitorTest() override { Structure::SetModelClock({}); }
};

TEST_F(MonitorTest, ServerTimeDifferenceInWholeSeconds) {
    const TDateTime Local = 45000.5;
    Structure::SetModelClock([Local] { return Local; });
    struct TCase {
        double OffsetSeconds;
        int Difference;
    };
    // Fractions are cut toward zero: 90.4 gives 90, -90.4 gives -90 and 0.6 gives 0. The exact 90
    // cases guard against rounding error, since adding 90 / 86400 of a day to 45000.5 in floating
    // point may come back as slightly less than 90 seconds.
    for (const TCase& C :
         {TCase{90.4, 90}, TCase{-90.4, -90}, TCase{90, 90}, TCase{-90, -90}, TCase{0, 0}, TCase{0.6, 0}}) {
        SCOPED_TRACE(C.OffsetSeconds);
        const TDateTime Server = Local + C.OffsetSeconds / 86400;
        Main.IsGetAllDataForManager = true;
        Message(11, {DateTimeVariant(Server)});
        EXPECT_EQ(Main.DifferenceServerAndLocalTime, C.Difference);
        EXPECT_EQ(Main.ServerTime, Server);
        EXPECT_EQ(Main.RealServerTime, Server);
        EXPECT_EQ(Main.CorrectionalLocalTime, Local);
    }
}

TEST_F(MonitorTest, QuoteArchiveStateSetsTheUpdateButtons) {
    struct TCase {
        QString Text;
        QStringList Calls;
    };
    const std::vector<TCase> Cases = {
        {"0", {"Disable UpdateArchiveBtn", "UpdateArchiveSetEnabledButton 0"}},
        {"1", {"Enable UpdateArchiveBtn", "UpdateArchiveSetEnabledButton 1"}},
        {"true", {"Enable UpdateArchiveBtn", "UpdateArchiveSetEnabledButton 1"}},
        {"FALSE", {"Disable UpdateArchiveBtn", "UpdateArchiveSetEnabledButton 0"}},
        {"maybe", {}},
    };
    Main.OpenWindows.insert(WindowClass::TUpdateArchiveFrm);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text.toStdString());
        Main.Calls.clear();
        // A marker value shows that rejected text neither overwrites nor clears the state.
        // Accepted text is stored as sent, so "FALSE" stays in capitals.
        Main.OwnData.ServerMonitorInfo.QuoteArchiveState = "before";
        Decode(&TServerMessages::messQuoteArchiveState, 5, {C.Text});
        EXPECT_EQ(Main.OwnData.ServerMonitorInfo.QuoteArchiveState, C.Calls.isEmpty() ? "before" : C.Text);
        // A good message ends by telling the windows; a bad one tells nobody.
        EXPECT_EQ(Main.Calls,
                  C.Calls.isEmpty() ? QStringList{} : C.Calls + QStringList{"RefreshOnMessage 5"});
    }
}

// The connection total does not fit in 32 bits, so a narrowing read would show up. The sixth value
// is the archive flag sent as text.
QVariantList MonitorValues() {
    return {45000.25,
            12,
            40,
            qlonglong(5000000000),
            QString("open"),
            QString("1"),
            true,
            QString("5.1.2"),
            QString("db 3"),
            QString("quotes 4"),
            false};
}

TEST_F(MonitorTest, MonitorParametersFillTheMonitorAndTellTheWindowsTwice) {
    Message(7, MonitorValues());
    const Structure::TServerMonitorInfo& I = Main.OwnData.ServerMonitorInfo;
    EXPECT_EQ(I.StartTime, 45000.25);
    EXPECT_EQ(I.MaxClients, 40);
    EXPECT_EQ(I.TotalConnections, 5000000000);
    EXPECT_EQ(I.DBQuotesVersion, "quotes 4");
    EXPECT_EQ(Main.Calls,
              (QStringList{"Enable UpdateArchiveBtn", "RefreshOnMessage 7", "RefreshOnMessage 7"}));
}

TEST_F(MonitorTest, BadMonitorParametersLeaveTheMonitorAlone) {
    QVariantList V = MonitorValues();
    // The bad value is at index 5 and the client limit at index 2, so a decoder that stored values
    // while reading would already have replaced the 3.
    V[5] = QString("sometimes");
    Main.OwnData.ServerMonitorInfo.MaxClients = 3;
    Decode(&TServerMessages::messMonitorParameters, 7, V);
    EXPECT_EQ(Main.OwnData.ServerMonitorInfo.MaxClients, 3);
    EXPECT_TRUE(Main.Calls.isEmpty());
}

TEST_F(MonitorTest, MonitorParametersBeforeTheModelExistsOnlyTellTheWindows) {
    Main.Data = nullptr;
    Decode(&TServerMessages::messMonitorParameters, 7, MonitorValues());
    EXPECT_EQ(Main.Calls, QStringList{"RefreshOnMessage 7"});
}

TEST_F(MonitorTest, SingleMonitorValues) {
    Message(2, {77});
    Message(3, {qlonglong(1) << 40});
    Message(4, {QString("closed")});
    EXPECT_EQ(Main.OwnData.ServerMonitorInfo.MaxClients, 77);
    EXPECT_EQ(Main.OwnData.ServerMonitorInfo.TotalConnections, qlonglong(1) << 40);
    EXPECT_EQ(Main.OwnData.ServerMonitorInfo.MarketState, "closed");
    // Unreadable text must keep the earlier 77, not turn into 0.
    Message(2, {QString("many")});
    EXPECT_EQ(Main.OwnData.ServerMonitorInfo.MaxClients, 77);
}

} // namespace
