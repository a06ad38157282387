// Server administration and quote-archive requests.

#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"

using namespace ServerRequestValues;
using namespace Unit_QueryTypes;

// ---------------------------------------------------------------------------------------------
// Main settings and the server

void TServerRequests::Broker_GetMainSettings(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                             int RepeatCount) {
    Queue(1107, 57, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_ApplyMainSettings(const TServerMainSettingsInfo& ServerMainSettingsInfo,
                                               TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                               int RepeatCount) {
    const TServerMainSettingsInfo& S = ServerMainSettingsInfo;
    const TEmailParam& E = S.EMailParam;
    // The order of the main-settings message, so that a record read from it goes back unchanged.
    // The four guard members are not sent.
    QVariantList Values;
    Values.reserve(100);
    Values << String(S.ServerName) << Int32(S.ServerPort) << Int32(S.CloseMarketQuoteDelay)
           << Int32(S.MaxCountOfQuotesInArchive) << Int32(S.ArchivePartSize) << String(S.FirebirdUserName)
           << String(S.FirebirdPassword) << String(S.DBTradePath) << String(S.DBQuotesPath)
           << Int32(S.CheckInterval) // 9
           << Int32(S.Delay) << Int32(S.MaxFails) << Int32(S.MaxThreadsCount) << Int32(S.MaxNoQuotesInterval)
           << Int32(S.ClientLoginForGuard) << String(S.ClientPassword) << Int32(S.QuoteSaveInterval)
           << Int32(S.DelayAfterSpike) << Double(S.CheckBorder) << Int32(S.QuoteTimeOut) // 19
           << Boolean(S.TimeFromCenter) << Int32(S.PriorityDelay) << String(S.LocalBackupPath)
           << Int32(S.BackupInterval) << Boolean(S.MakeDBBackup) << Int32(S.DBBackupDay)
           << Int64(DateTimeToUnixSeconds(S.DBBackupTime)) << Boolean(S.AllowDemoAccounts)
           << Int32(S.PeriodOfCleaningDemoAccount) << Byte(quint8(E.PeriodOfSendReport)) // 29
           << String(E.EmailAuthor) << Int32(E.Port) << String(E.Host) << String(E.Password)
           << Int32(qint32(E.AuthType)) << Int32(S.DBTradeSaveInterval) << String(S.QuotesLocalBackupPath)
           << Boolean(S.QuotesSave) << Int32(S.QuotesSaveDay) << DateTime(S.QuotesSaveTime) // 39
           << String(S.QuotesFTPHost) << Int32(S.QuotesFTPPort) << String(S.QuotesFTPUserName)
           << String(S.QuotesFTPPassword) << Int32(S.QuotesFTPConnectTimeout)
           << String(S.QuotesFTPBackupDirectory) << Boolean(S.MakeDBQuotesBackup)
           << String(S.AmazonBucketName) << String(S.AmazonAccessKey) << String(S.AmazonSecretKey) // 49
           << String(S.AmazonRegion) << Int32(S.AmazonConnectTimeout) << Boolean(S.LogAPISave)
           << Boolean(S.GetMessageLogAPISave) << String(S.AuthToken) << Int32(S.MaxQueryWebSiteInSeconds)
           << String(S.HTTPRequestQBXIPList) << String(S.HTTPRequestQBXProxyIPList) << Int32(S.UseOption)
           << Boolean(S.UseOnlyOptions) // 59
           << Int32(S.UseWebserver) << Int32(S.UseBonuses) << String(S.UniversalPassword)
           << Int32(S.WebSettingsPort) << Boolean(S.WebSettingsUseHTTPS) << String(S.SslCertFile)
           << String(S.SslKeyFile) << String(S.SslRootCertFile) << String(S.SslPassword)
           << String(S.OriginsAllowed) // 69
           << String(S.PathToMt) << String(S.PathToMtFiles) << Boolean(S.CleaningNotActiveDemoAccount)
           << Boolean(S.IsRealizeFailedAuthRegitration) << Int32(S.TryAuthPeriod) << Int32(S.TryAuthLimit)
           << Int32(S.BlockAuthPeriod) << Boolean(S.IsClearM1) << Boolean(S.IsClearM15)
           << Int32(S.AgeM1) // 79
           << Int32(S.AgeM15) << Int32(S.PeriodOfCleaningOfArchivedAccounts) << String(S.ExchangeName)
           << Boolean(S.ForbidRobotsTradingOnLiveAccounts) << Boolean(S.ShowAlgotradingInterface)
           << Int32(S.MinQuoteArchiveLoadPeriod) << Int32(S.MaxQuoteArchiveLoadPeriod)
           << Boolean(S.IsDisplayOfBalance) << Boolean(S.CheckConnectMobileApp)
           << Int32(S.BackupService) // 89
           << String(S.GeolocationServiceLink) << String(S.BlockedCountriesForMobileApp)
           << Int32(S.BlockBackupInterval) << Int32(S.BlockBackupQuoteInterval) << String(S.NTSURL)
           << String(S.TelegramBotToken) << String(S.TelegramChannelID) << Int32(qint32(S.TypeOfCoverage))
           << Boolean(S.TradeInMoney) << Int32(S.JWTLifetime); // 99
    Queue(1056, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_RestartServer(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                           int RepeatCount) {
    Queue(1057, 0, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetMonitorParameters(TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1105, 7, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

// ---------------------------------------------------------------------------------------------
// Data feeds, allowed IP ranges, prototype servers, journal files

void TServerRequests::Broker_GetAllDataFeeds(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                             int RepeatCount) {
    Queue(1052, 59, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_AddDataFeed(const QString& IP, int Port, TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1053, 0, {String(IP), Int32(Port)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_EditDataFeed(const QString& VZTServerBlockName, const QString& IP, int Port,
                                          TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                          int RepeatCount) {
    Queue(1054, 0, {String(VZTServerBlockName), String(IP), Int32(Port)}, std::move(OnAnswer), Priority,
          RepeatCount);
}

void TServerRequests::Broker_DelDataFeed(const QString& VZTServerBlockName, TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1055, 0, {String(VZTServerBlockName)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllowedBrokersIPs(TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1048, 60, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_AddAllowedBrokersIPs(const QString& FirstIP, const QString& LastIP,
                                                  TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1049, 0, {String(FirstIP), String(LastIP)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_EditAllowedBrokersIPs(int IPsDiapasonID, const QString& FirstIP,
                                                   const QString& LastIP, TRequestAnswerHandler OnAnswer,
                                                   TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1050, 0, {Int32(IPsDiapasonID), String(FirstIP), String(LastIP)}, std::move(OnAnswer), Priority,
          RepeatCount);
}

void TServerRequests::Broker_DelAllowedBrokersIPs(int IPsDiapasonID, TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1051, 0, {Int32(IPsDiapasonID)}, std::move(OnAnswer), Priority, RepeatCount);
}

// Prototype-server edits are answered by a message of their own code.
void TServerRequests::Manager_AddPrototypeServer(const QString& ServerName, const QString& ServerAddress,
                                                 TRequestAnswerHandler OnAnswer,
                                                 TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2090, 2090, {String(ServerName), String(ServerAddress)}, std::move(OnAnswer), Priority,
          RepeatCount);
}

void TServerRequests::Manager_EditPrototypeServer(int PrototypeServerID, const QString& ServerName,
                                                  const QString& ServerAddress,
                                                  TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2091, 2091, {Int32(PrototypeServerID), String(ServerName), String(ServerAddress)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_DeletePrototypeServer(int PrototypeServerID, TRequestAnswerHandler OnAnswer,
                                                    TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2092, 2092, {Int32(PrototypeServerID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetJournalFilesInfo(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                          int RepeatCount) {
    Queue(1038, 0, {Byte(0)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetJournalFile(const QString& FileName, TRequestAnswerHandler OnAnswer,
                                     TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1037, 0, {String(FileName)}, std::move(OnAnswer), Priority, RepeatCount);
}

// ---------------------------------------------------------------------------------------------
// Quote archive

void TServerRequests::Broker_ReloadArchive(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                           int RepeatCount) {
    Queue(1106, 0, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_ReloadArchiveBySymbols(const QStringList& Symbols,
                                                     TRequestAnswerHandler OnAnswer,
                                                     TMessagePriorityTypes Priority, int RepeatCount) {
    QVariantList Values{Int32(qint32(Symbols.size()))};
    AppendStrings(Values, Symbols);
    Queue(1113, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_UpdateArchiveFromFile(const QString& SymbolName, int Period,
                                                    bool UpdateD1WithSynchronization, TDateTime StartDate,
                                                    TDateTime FinishDate,
                                                    const QList<TArchiveQuote>& QuotesArray,
                                                    TRequestAnswerHandler OnAnswer,
                                                    TMessagePriorityTypes Priority, int RepeatCount) {
    QVariantList Values{String(SymbolName),
                        Int32(Period),
                        Int32(qint32(QuotesArray.size())),
                        Boolean(UpdateD1WithSynchronization),
                        DateTime(StartDate),
                        DateTime(FinishDate)};
    Values.reserve(6 + 6 * QuotesArray.size());
    // High, low, close on the wire.
    for (const TArchiveQuote& Q : QuotesArray)
        Values << String(Q.Open) << String(Q.High) << String(Q.Low) << String(Q.Close) << String(Q.Volume)
               << DateTime(Q.DateTime);
    Queue(1114, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_UpdateArchiveFromServer(const QString& Host, const QString& Port,
                                                      TDateTime StartDate, TDateTime FinishDate,
                                                      int TimeDifference, bool UpdateD1ByH1,
                                                      const QStringList& Symbols, const QList<int>& Periods,
                                                      TRequestAnswerHandler OnAnswer,
                                                      TMessagePriorityTypes Priority, int RepeatCount) {
    QVariantList Values{String(Host),
                        String(Port),
                        DateTime(StartDate),
                        DateTime(FinishDate),
                        Int32(qint32(Symbols.size())),
                        Int32(qint32(Periods.size())),
                        Int32(TimeDifference),
                        Boolean(UpdateD1ByH1)};
    AppendStrings(Values, Symbols);
    AppendInt32s(Values, Periods);
    Queue(1116, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_ClearArchive(TDateTime StartDate, TDateTime FinishDate,
                                           const QStringList& SymbolsArray, const QList<int>& PeriodsArray,
                                           TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                           int RepeatCount) {
    QVariantList Values{DateTime(StartDate), DateTime(FinishDate), Int32(qint32(SymbolsArray.size())),
                        Int32(qint32(PeriodsArray.size()))};
    AppendStrings(Values, SymbolsArray);
    AppendInt32s(Values, PeriodsArray);
    Queue(1115, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Manager_StopUpdateOrClearArchive(TRequestAnswerHandler OnAnswer,
                                                       TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1117, 0, {}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetArchiveState(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                      int RepeatCount) {
    Queue(2070, 5, {}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetQuoteArchive(const QString& SymbolName, TPeriodCode Period, TDateTime StartDate,
                                      TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority, int RepeatCount, bool IsBacktesting) {
    ArchiveGetQuoteArchive(SymbolName, Period, StartDate, FinishDate, std::move(OnAnswer), Priority,
                           RepeatCount, IsBacktesting);
}

void TServerRequests::GetQuoteArchive(const QString& SymbolName, TPeriodCode Period, int CandleCount,
                                      TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                      int RepeatCount) {
    ArchiveGetQuoteArchiveLast(SymbolName, Period, CandleCount, std::move(OnAnswer), Priority, RepeatCount);
}
