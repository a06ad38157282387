/*
 * Carries the server's settings as one passive value: the struct has no methods, checks or locks,
 * so range rules and thread safety rest with the code that fills or reads it. Numbers start at 0,
 * flags at false, strings empty and the coverage type at tocNo. A member nobody has filled
 * therefore looks the same as one that was set to that value.
 */
#pragma once

// The trade server's main settings, as the administrator reads (message 57) and writes them
// (request 1056). Members in declaration order; the wire order is the decoder's and the request's.

#include "ClientLayer/all_codes_Unit.h"
#include "model/Unit_QueryTypes.h"

#include <QString>

#include <cstdint>

namespace Unit_QueryTypes {

// The struct is an aggregate, so a positional brace initialiser would depend on the declaration
// order; assign members by name when adding or moving one.
struct TServerMainSettingsInfo {
    QString ServerName;
    QString ExchangeName;
    // Ports are plain signed 32-bit numbers here and in the other port members; the struct does
    // not confine them to 0..65535.
    std::int32_t ServerPort = 0;
    std::int32_t CloseMarketQuoteDelay = 0;
    std::int32_t MaxCountOfQuotesInArchive = 0;
    std::int32_t ArchivePartSize = 0;
    QString FirebirdUserName;
    QString FirebirdPassword;
    QString DBTradePath;
    QString DBQuotesPath;
    // The four guard members travel in neither direction.
    QString ServerNameForGuard;
    QString ServerHostForGuard;
    // Since the guard members do not travel, they keep their defaults in a freshly read record
    // unless local code fills them.
    std::int32_t ServerPortForGuard = 0;
    QString ServerPath;
    std::int32_t CheckInterval = 0;
    std::int32_t Delay = 0;
    std::int32_t MaxFails = 0;
    std::int32_t MaxThreadsCount = 0;
    std::int32_t MaxNoQuotesInterval = 0;
    std::int32_t ClientLoginForGuard = 0;
    QString ClientPassword;
    std::int32_t QuoteSaveInterval = 0;
    std::int32_t DelayAfterSpike = 0;
    double CheckBorder = 0;
    std::int32_t QuoteTimeOut = 0;
    bool TimeFromCenter = false;
    std::int32_t PriorityDelay = 0;
    QString LocalBackupPath;
    QString QuotesLocalBackupPath;
    bool QuotesSave = false;
    std::int32_t QuotesSaveDay = 0;
    // TDateTime counts in days, so a time of day is a fraction: 0.25 stands for 06:00.
    TDateTime QuotesSaveTime = 0;
    std::int32_t BackupInterval = 0;
    QString QuotesFTPHost;
    std::int32_t QuotesFTPPort = 0;
    QString QuotesFTPUserName;
    QString QuotesFTPPassword;
    std::int32_t QuotesFTPConnectTimeout = 0;
    QString QuotesFTPBackupDirectory;
    bool MakeDBBackup = false;
    std::int32_t DBBackupDay = 0;
    TDateTime DBBackupTime = 0; // a time of day
    bool AllowDemoAccounts = false;
    std::int32_t PeriodOfCleaningDemoAccount = 0;
    bool CleaningNotActiveDemoAccount = false;
    // A nested value without an initialiser here; its starting content comes from TEmailParam's
    // own definition.
    TEmailParam EMailParam;
    std::int32_t DBTradeSaveInterval = 0;
    bool MakeDBQuotesBackup = false;
    bool LogAPISave = false;
    bool GetMessageLogAPISave = false;
    std::int32_t BackupService = 0;
    QString AmazonBucketName;
    std::int32_t AmazonConnectTimeout = 0;
    QString AmazonAccessKey;
    QString AmazonSecretKey;
    QString AmazonRegion;
    std::int32_t MaxQueryWebSiteInSeconds = 0;
    QString HTTPRequestQBXIPList;
    QString HTTPRequestQBXProxyIPList;
    QString AuthToken;
    std::int32_t UseOption = 0;
    bool UseOnlyOptions = false;
    std::int32_t UseWebserver = 0;
    std::int32_t UseBonuses = 0;
    QString UniversalPassword;
    QString PathToMt;
    QString PathToMtFiles;
    // The explicit tocNo matters: an enum member without an initialiser would hold an
    // indeterminate value in a default-initialised record.
    TTypeOfCoverage TypeOfCoverage = tocNo;
    std::int32_t WebSettingsPort = 0;
    bool WebSettingsUseHTTPS = false;
    QString SslCertFile;
    QString SslKeyFile;
    QString SslRootCertFile;
    QString SslPassword;
    QString OriginsAllowed;
    std::int32_t JWTLifetime = 0;
    bool IsRealizeFailedAuthRegitration = false;
    std::int32_t TryAuthPeriod = 0;
    std::int32_t TryAuthLimit = 0;
    std::int32_t BlockAuthPeriod = 0;
    bool IsClearM1 = false;
    bool IsClearM15 = false;
    std::int32_t AgeM1 = 0;
    std::int32_t AgeM15 = 0;
    std::int32_t PeriodOfCleaningOfArchivedAccounts = 0;
    std::int32_t MinQuoteArchiveLoadPeriod = 0;
    std::int32_t MaxQuoteArchiveLoadPeriod = 0;
    bool ForbidRobotsTradingOnLiveAccounts = false;
    bool ShowAlgotradingInterface = false;
    bool IsDisplayOfBalance = false;
    bool CheckConnectMobileApp = false;
    QString GeolocationServiceLink;
    QString BlockedCountriesForMobileApp;
    std::int32_t BlockBackupInterval = 0;
    std::int32_t BlockBackupQuoteInterval = 0;
    QString NTSURL;
    QString TelegramBotToken;
    QString TelegramChannelID;
    bool TradeInMoney = false;
};

} // namespace Unit_QueryTypes
