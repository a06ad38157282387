// The server's monitor values (messages 2, 3, 4, 5, 7) and its clock (message 11). Each monitor
// decoder tells the windows itself, so the monitor grid is redrawn.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "model/ModelClock.h"

#include <cmath>

using namespace MessageValues;
using DecodeRecords::CheckRecord;

namespace {

const QString cArchiveStateUnknown =
    QStringLiteral("the quote-archive state is neither a number nor True/False");

// The quote-archive state as the server words it: a number (true when not zero) or True/False in
// any letter case. False when it is neither.
bool ArchiveStateText(const QString& Text, bool& Value) {
    try {
        Value = ToBoolean(QVariant(Text));
        return true;
    } catch (const EDecodeError&) {
        return false;
    }
}

// The monitor messages of one value: value 0 is stored by Store when it reads as Kind (and the
// model exists), then the windows are told. A bad value is logged and tells nobody.
template <class F>
void StoreMonitorValue(TServerMessages& Messages, const TBaseMessage& Mess, TValueKind Kind,
                       const char* Decoder, F&& Store) {
    if (!CheckRecord(QLatin1String(Decoder), QStringLiteral("value"), Mess, 0, &Kind, 1)) {
        return;
    }
    if (Messages.MainForm().Data) {
        Store(Messages.Data().ServerMonitorInfo);
    }
    Messages.RefreshFormsOnMessage(Mess.MessageCode);
}

} // namespace

void TServerMessages::messMonitorParameters(TBaseMessage& Mess) {
    if (FMain.Data) {
        static const TValueKind Kinds[] = {vkDouble,  vkInteger, vkInteger, vkInt64, vkText,   vkText,
                                           vkBoolean, vkText,    vkText,    vkText,  vkBoolean};
        const QString Decoder = QStringLiteral("messMonitorParameters");
        bool ArchiveState = false;
        // Nothing is stored and the windows keep what they show.
        if (!CheckRecord(Decoder, QStringLiteral("values"), Mess, 0, Kinds)) {
            return;
        }
        if (!ArchiveStateText(AsText(Mess, 5), ArchiveState)) {
            DecodeRecords::LogBadMessage(Decoder, Mess, cArchiveStateUnknown);
            return;
        }
        Structure::TServerMonitorInfo& Info = Data().ServerMonitorInfo;
        Info.StartTime = AsDouble(Mess, 0);
        Info.OnlineClients = AsInteger(Mess, 1);
        Info.MaxClients = AsInteger(Mess, 2);
        Info.TotalConnections = AsInt64(Mess, 3);
        Info.MarketState = AsText(Mess, 4);
        Info.QuoteArchiveState = AsText(Mess, 5);
        FMain.SetUpdateArchiveBtnEnabled(ArchiveState);
        Info.DatabasesState = AsBoolean(Mess, 6);
        Info.ServerVersion = AsText(Mess, 7);
        Info.DBTradeVersion = AsText(Mess, 8);
        Info.DBQuotesVersion = AsText(Mess, 9);
        Info.CoverageState = AsBoolean(Mess, 10);
    }
    RefreshFormsOnMessage(Mess.MessageCode);
}

void TServerMessages::messMaxClientsInSession(TBaseMessage& Mess) {
    StoreMonitorValue(*this, Mess, vkInteger, "messMaxClientsInSession",
                      [&](Structure::TServerMonitorInfo& I) { I.MaxClients = AsInteger(Mess, 0); });
}

void TServerMessages::messTotalConnections(TBaseMessage& Mess) {
    StoreMonitorValue(*this, Mess, vkInt64, "messTotalConnections",
                      [&](Structure::TServerMonitorInfo& I) { I.TotalConnections = AsInt64(Mess, 0); });
}

void TServerMessages::messMarketState(TBaseMessage& Mess) {
    StoreMonitorValue(*this, Mess, vkText, "messMarketState",
                      [&](Structure::TServerMonitorInfo& I) { I.MarketState = AsText(Mess, 0); });
}

void TServerMessages::messQuoteArchiveState(TBaseMessage& Mess) {
    bool ArchiveState = false;
    if (!CanRead(Mess, 0, vkText) || !ArchiveStateText(AsText(Mess, 0), ArchiveState)) {
        DecodeRecords::LogBadMessage(QStringLiteral("messQuoteArchiveState"), Mess, cArchiveStateUnknown);
        return;
    }
    if (FMain.Data) {
        Data().ServerMonitorInfo.QuoteArchiveState = AsText(Mess, 0);
    }
    FMain.SetUpdateArchiveBtnEnabled(ArchiveState);
    if (FMain.Dialogs().IsWindowOpen(WindowClass::TUpdateArchiveFrm)) {
        FMain.Dialogs().UpdateArchiveSetEnabledButton(ArchiveState);
    }
    RefreshFormsOnMessage(Mess.MessageCode);
}

double IMainForm::ServerTimeNow() const {
    if (!ServerTimeReceived)
        return 0;
    return RealServerTime + (Structure::ModelNow() - CorrectionalLocalTime);
}

void TServerMessages::messServerTime(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkDouble};
    if (!CheckRecord(QStringLiteral("messServerTime"), QStringLiteral("time"), Mess, 0, Kinds)) {
        return;
    }
    const TDateTime T = AsDouble(Mess, 0);
    FMain.ServerTime = T;
    FMain.RealServerTime = T;
    FMain.CorrectionalLocalTime = Structure::ModelNow();
    FMain.ServerTimeReceived = true;
    // Whole seconds, counted in milliseconds first so that an exact second is not lost to the
    // floating-point day fraction.
    const double Diff = FMain.ServerTime - FMain.CorrectionalLocalTime;
    const double Smaller = std::min(std::fabs(FMain.ServerTime), std::fabs(FMain.CorrectionalLocalTime));
    const bool Equal = std::fabs(Diff) <= std::max(Smaller * 1e-12, 1e-12);
    const qint64 Seconds = Equal ? 0 : std::llround(std::fabs(Diff) * 86400000.0) / 1000;
    FMain.DifferenceServerAndLocalTime = int(Diff < 0 && !Equal ? -Seconds : Seconds);
}
