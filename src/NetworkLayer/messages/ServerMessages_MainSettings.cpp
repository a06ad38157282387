// The server's main settings (message 57, the answer to request 1107). Request 1056 writes the
// same 100 values in the same order, so the positions here are the wire layout both ways.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

using namespace MessageValues;

namespace {

// Positions run from 0 to 99. The count check in messMainSettings relies on this number covering
// the highest index read below.
constexpr int cMainSettingsValues = 100;
// Used to turn seconds into a day count with the time as its fraction: 0 seconds gives 25569.0,
// 43200 gives 25569.5 (noon of the same day) and 86400 gives 25570.0, 2 January 1970.
constexpr double cUnixEpochDay = 25569; // 1 January 1970 as a day count

// Reads the 100 values into S; raises EDecodeError at the first value that does not convert.
void ReadMainSettings(const TBaseMessage& M, Unit_QueryTypes::TServerMainSettingsInfo& S) {
    using namespace Unit_QueryTypes;
    // Each value is found by position alone, so a wrong index is noticed only if the kinds happen
    // to differ. When a read raises, S keeps the fields already assigned, which is why the caller
    // passes a copy.
    S.ServerName = AsText(M, 0);
    S.ServerPort = AsInteger(M, 1);
    S.CloseMarketQuoteDelay = AsInteger(M, 2);
    S.MaxCountOfQuotesInArchive = AsInteger(M, 3);
    S.ArchivePartSize = AsInteger(M, 4);
    S.FirebirdUserName = AsText(M, 5);
    S.FirebirdPassword = AsText(M, 6);
    S.DBTradePath = AsText(M, 7);
    S.DBQuotesPath = AsText(M, 8);
    S.CheckInterval = AsInteger(M, 9);
    S.Delay = AsInteger(M, 10);
    S.MaxFails = AsInteger(M, 11);
    S.MaxThreadsCount = AsInteger(M, 12);
    S.MaxNoQuotesInterval = AsInteger(M, 13);
    S.ClientLoginForGuard = AsInteger(M, 14);
    S.ClientPassword = AsText(M, 15);
    S.QuoteSaveInterval = AsInteger(M, 16);
    S.DelayAfterSpike = AsInteger(M, 17);
    S.CheckBorder = AsDouble(M, 18);
    S.QuoteTimeOut = AsInteger(M, 19);
    S.TimeFromCenter = AsBoolean(M, 20);
    S.PriorityDelay = AsInteger(M, 21);
    S.LocalBackupPath = AsText(M, 22);
    S.BackupInterval = AsInteger(M, 23);
    S.MakeDBBackup = AsBoolean(M, 24);
    S.DBBackupDay = AsInteger(M, 25);
    // Whole seconds since 1970, no time-zone shift.
    S.DBBackupTime = cUnixEpochDay + double(AsInt64(M, 26)) / 86400.0;
    S.AllowDemoAccounts = AsBoolean(M, 27);
    S.PeriodOfCleaningDemoAccount = AsInteger(M, 28);
    // The byte becomes the enumerator with that number, so the numbering of the enum is part of
    // the wire format. The same holds for AuthType and TypeOfCoverage below.
    S.EMailParam.PeriodOfSendReport = TPeriodOfSendReport(AsByte(M, 29));
    S.EMailParam.EmailAuthor = AsText(M, 30);
    S.EMailParam.Port = AsInteger(M, 31);
    S.EMailParam.Host = AsText(M, 32);
    S.EMailParam.Password = AsText(M, 33);
    S.EMailParam.AuthType = TSMTPAuthenticationType(AsByte(M, 34));
    S.DBTradeSaveInterval = AsInteger(M, 35);
    S.QuotesLocalBackupPath = AsText(M, 36);
    S.QuotesSave = AsBoolean(M, 37);
    S.QuotesSaveDay = AsInteger(M, 38);
    // Unlike DBBackupTime above, this time arrives as a double and is stored as it comes, with no
    // conversion from seconds.
    S.QuotesSaveTime = AsDouble(M, 39);
    S.QuotesFTPHost = AsText(M, 40);
    S.QuotesFTPPort = AsInteger(M, 41);
    S.QuotesFTPUserName = AsText(M, 42);
    S.QuotesFTPPassword = AsText(M, 43);
    S.QuotesFTPConnectTimeout = AsInteger(M, 44);
    S.QuotesFTPBackupDirectory = AsText(M, 45);
    // Older servers put something else here: it alone may fail and reads as off.
    S.MakeDBQuotesBackup = CanRead(M, 46, vkBoolean) && AsBoolean(M, 46);
    // From here on reading is strict again: a value that does not convert abandons the whole
    // message.
    S.AmazonBucketName = AsText(M, 47);
    S.AmazonAccessKey = AsText(M, 48);
    S.AmazonSecretKey = AsText(M, 49);
    S.AmazonRegion = AsText(M, 50);
    S.AmazonConnectTimeout = AsInteger(M, 51);
    S.LogAPISave = AsBoolean(M, 52);
    S.GetMessageLogAPISave = AsBoolean(M, 53);
    S.AuthToken = AsText(M, 54);
    S.MaxQueryWebSiteInSeconds = AsInteger(M, 55);
    S.HTTPRequestQBXIPList = AsText(M, 56);
    S.HTTPRequestQBXProxyIPList = AsText(M, 57);
    S.UseOption = AsInteger(M, 58);
    S.UseOnlyOptions = AsBoolean(M, 59);
    S.UseWebserver = AsInteger(M, 60);
    S.UseBonuses = AsInteger(M, 61);
    S.UniversalPassword = AsText(M, 62);
    S.WebSettingsPort = AsInteger(M, 63);
    S.WebSettingsUseHTTPS = AsBoolean(M, 64);
    S.SslCertFile = AsText(M, 65);
    S.SslKeyFile = AsText(M, 66);
    S.SslRootCertFile = AsText(M, 67);
    S.SslPassword = AsText(M, 68);
    S.OriginsAllowed = AsText(M, 69);
    S.PathToMt = AsText(M, 70);
    S.PathToMtFiles = AsText(M, 71);
    S.CleaningNotActiveDemoAccount = AsBoolean(M, 72);
    S.IsRealizeFailedAuthRegitration = AsBoolean(M, 73);
    S.TryAuthPeriod = AsInteger(M, 74);
    S.TryAuthLimit = AsInteger(M, 75);
    S.BlockAuthPeriod = AsInteger(M, 76);
    S.IsClearM1 = AsBoolean(M, 77);
    S.IsClearM15 = AsBoolean(M, 78);
    S.AgeM1 = AsInteger(M, 79);
    S.AgeM15 = AsInteger(M, 80);
    S.PeriodOfCleaningOfArchivedAccounts = AsInteger(M, 81);
    S.ExchangeName = AsText(M, 82);
    S.ForbidRobotsTradingOnLiveAccounts = AsBoolean(M, 83);
    S.ShowAlgotradingInterface = AsBoolean(M, 84);
    S.MinQuoteArchiveLoadPeriod = AsInteger(M, 85);
    S.MaxQuoteArchiveLoadPeriod = AsInteger(M, 86);
    S.IsDisplayOfBalance = AsBoolean(M, 87);
    S.CheckConnectMobileApp = AsBoolean(M, 88);
    S.BackupService = AsInteger(M, 89);
    S.GeolocationServiceLink = AsText(M, 90);
    S.BlockedCountriesForMobileApp = AsText(M, 91);
    S.BlockBackupInterval = AsInteger(M, 92);
    S.BlockBackupQuoteInterval = AsInteger(M, 93);
    S.NTSURL = AsText(M, 94);
    S.TelegramBotToken = AsText(M, 95);
    S.TelegramChannelID = AsText(M, 96);
    S.TypeOfCoverage = TTypeOfCoverage(AsByte(M, 97));
    S.TradeInMoney = AsBoolean(M, 98);
    // The last position, one less than cMainSettingsValues. A value read after this one needs the
    // constant raised too, or a message that is too short would pass the count check and fail only
    // while being decoded.
    S.JWTLifetime = AsInteger(M, 99);
}

} // namespace

// Works in three steps: check the count, decode into a copy, then store it and update the
// interface. Both early returns come before the store, so a rejected message changes neither the
// settings nor the menus.
void TServerMessages::messMainSettings(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("messMainSettings");
    // Only too few values are refused: 99 is logged and dropped, while 100 or 120 is decoded and
    // whatever follows position 99 is ignored.
    if (ValueCount(Mess) < cMainSettingsValues) {
        DecodeRecords::LogBadMessage(Decoder, Mess, QStringLiteral("%1 expected").arg(cMainSettingsValues));
        return;
    }
    // Decoded into a copy: a value that does not convert leaves the settings as they were, instead
    // of half old and half new.
    Unit_QueryTypes::TServerMainSettingsInfo Settings = Data().ServerMainSettingsInfo;
    // Run gives false when the reader raised. The half-filled copy is then discarded with the
    // return.
    if (!DecodeGuard::Run(Decoder + QStringLiteral(": "), [&] { ReadMainSettings(Mess, Settings); })) {
        return;
    }
    // Stored before the interface calls, so that forms refreshed at the end find the new settings
    // in Data().
    Data().ServerMainSettingsInfo = Settings;
    // Both the token and the channel must be filled; with just one of them the menu item is
    // disabled.
    FMain.SetFeedBackMIEnabled(!Settings.TelegramBotToken.isEmpty() && !Settings.TelegramChannelID.isEmpty());
    // One flag drives both report types, account and trade, so the two calls must be kept in step.
    FMain.SetReportTypeTradeVisible(rpReportAccount, Settings.TradeInMoney);
    FMain.ResizeMenuButton(rpReportAccount, 0, 0, 75);
    FMain.SetReportTypeTradeVisible(rpReportTrade, Settings.TradeInMoney);
    FMain.ResizeMenuButton(rpReportTrade, 0, 0, 75);
    RefreshFormsOnMessage(57);
}
