// The administrator's server pages as grids; see ServerGridFill.h.

#include "grids/ServerGridFill.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmTypes_Widgets.h"
#include "platform/grid/StringGrid.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace ServerGridFill {

namespace {

using Info = TServerMainSettingsInfo;

// These texts are both written to cells and compared with them. KELM_EXACT matches cTrue letter
// for letter and DrawMonitorGrid searches the archive state for cFalse, so changing either text
// changes how cells are read, not just how they look.
const QString cTrue = QStringLiteral("True");
const QString cFalse = QStringLiteral("False");

// The choice lists are functions so that a settings row can carry a pointer to one and call it
// when the list is wanted.
QStringList TrueFalse() {
    return {cTrue, cFalse};
}
// KELM_CHOICE stores the position in this list as the setting, 0 for switched off up to 3 for six
// months. A new entry inserted before the end would shift the meaning of the values after it.
QStringList CleaningPeriods() {
    return {cMSGSwitchOff, cMSG1Month, cMSG3Month, cMSG6Month};
}
// The position is cast to TPeriodOfSendReport, so the order here has to follow the numbers of that
// enum.
QStringList ReportPeriods() {
    return {cMSGSwitchOff, cMSGOnceAWeek, cMSGOnceAMonth};
}
// The position is cast to TTypeOfCoverage; reordering the texts would send a different type for
// the same choice.
QStringList CoverageTypes() {
    return {cFixNo, cFixMT4Coverage, cFixFIXAPICoverage};
}
QStringList BackupServices() {
    return {cFixAmazon, cFixYandex};
}
// The position is cast to bool: 0, the first text, reads as false and 1 as true. A third entry
// would also read as true.
QStringList OffOn() {
    return {cMSGOff, cMSGOn};
}
// Used with an offset of 1, so Monday at position 0 is stored as 1 and Sunday at position 6 as 7.
QStringList WeekDays() {
    return {cMSGMonday, cMSGTuesday, cMSGWednesday, cMSGThursday, cMSGFriday, cMSGSaturday, cMSGSunday};
}
// The position is cast to TSMTPAuthenticationType: None is 0, Default 1 and SASL 2.
QStringList AuthTypes() {
    return {QStringLiteral("None"), QStringLiteral("Default"), QStringLiteral("SASL")};
}

// Only the typed text is trimmed, not the entries, and case is ignored, so " sasl " finds SASL at
// 2. With equal entries the first one wins.
int IndexIn(const QStringList& List, const QString& Text) {
    for (int I = 0; I < List.size(); ++I)
        if (List[I].compare(Text.trimmed(), Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

// Value is written only when the whole trimmed text is a decimal number that fits 32 bits. Empty
// text, "2.5" or 3000000000 give false and leave the setting as it was.
bool ToInteger(const QString& Text, std::int32_t& Value) {
    bool Ok = false;
    const int V = Text.trimmed().toInt(&Ok, 10);
    if (Ok)
        Value = V;
    return Ok;
}

// The user's own locale with group separators refused on reading. Where the comma groups digits,
// "1,500" then fails instead of being taken for 1500. The locale's other number options are kept.
QLocale UserLocale() {
    QLocale L;
    L.setNumberOptions(L.numberOptions() | QLocale::RejectGroupSeparator);
    return L;
}

// Reads with the locale's decimal separator, so "0,5" is a half where the comma is that separator.
// Value keeps its old amount when the text is no number.
bool ToDecimal(const QString& Text, double& Value) {
    bool Ok = false;
    const double V = UserLocale().toDouble(Text.trimmed(), &Ok);
    if (Ok)
        Value = V;
    return Ok;
}

// Takes the two words in any case, or else a whole number, where anything but 0 counts as true:
// "2" gives true and "0" false. Empty text or "yes" is refused with Value untouched.
bool ToBoolText(const QString& Text, bool& Value) {
    const QString T = Text.trimmed();
    if (T.compare(cTrue, Qt::CaseInsensitive) == 0 || T.compare(cFalse, Qt::CaseInsensitive) == 0) {
        Value = T.compare(cTrue, Qt::CaseInsensitive) == 0;
        return true;
    }
    bool Ok = false;
    const qlonglong N = T.toLongLong(&Ok, 10);
    if (Ok)
        Value = N != 0;
    return Ok;
}

// The user's long time ("2:40:29 PM", "14:40:29").
QString TimeText(TDateTime Value) {
    return LongTimeText(Value);
}

// What the row shows, or what its time mask holds ("14:40:29").
bool ToTime(const QString& Text, TDateTime& Value) {
    QTime T;
    if (!ReadLongTimeText(Text, T))
        return false;
    // The whole part of a TDateTime is the day and the fraction the time, so the stored day is
    // kept and only the fraction replaced. 14:40:29 is 52829000 of the day's 86400000
    // milliseconds, about 0.6114.
    Value = std::floor(Value) + T.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

// An index outside the list gives false and no text. DrawMainSettingsGrid then writes nothing for
// that row, which is how a value unknown to the list stays out of the grid.
bool ListText(const QStringList& List, int Index, QString& Text) {
    if (Index < 0 || Index >= List.size())
        return false;
    Text = List[Index];
    return true;
}

// Each of these macros expands to the last three initialisers of a settings row, in this order:
// the getter, the setter and the list function (null when the row offers no choices). This setter
// takes the cell's text untrimmed and refuses nothing, so an emptied cell clears the setting.
#define KELM_TEXT(F)                                                                                               \
    [](const Info& I, QString& T) {                                                                                \
        T = I.F;                                                                                                   \
        return true;                                                                                               \
    },                                                                                                             \
        [](Info& I, const QString& T) {                                                                            \
            I.F = T;                                                                                               \
            return true;                                                                                           \
        },                                                                                                         \
        nullptr
// The setter checks only that the text is a 32-bit whole number. Negative values pass, so a
// setting with a narrower range needs its own setter, as the ports have.
#define KELM_INT(F)                                                                                                \
    [](const Info& I, QString& T) {                                                                                \
        T = QString::number(I.F);                                                                                  \
        return true;                                                                                               \
    },                                                                                                             \
        [](Info& I, const QString& T) { return ToInteger(T, I.F); }, nullptr
// A TCP port: what the server cannot listen on or connect to is refused, not sent.
#define KELM_PORT(F)                                                                                         \
    [](const Info& I, QString& T) {                                                                          \
        T = QString::number(I.F);                                                                            \
        return true;                                                                                         \
    },                                                                                                       \
        [](Info& I, const QString& T) {                                                                      \
            std::int32_t V = 0;                                                                              \
            if (!ToInteger(T, V) || V < 0 || V > 65535)                                                      \
                return false;                                                                                \
            I.F = V;                                                                                         \
            return true;                                                                                     \
        },                                                                                                   \
        nullptr
#define KELM_DECIMAL(F)                                                                                            \
    [](const Info& I, QString& T) {                                                                                \
        T = UserLocale().toString(I.F, 'g', QLocale::FloatingPointShortest);                                      \
        return true;                                                                                               \
    },                                                                                                             \
        [](Info& I, const QString& T) { return ToDecimal(T, I.F); }, nullptr
// Unlike KELM_EXACT below, this setter refuses text that is neither one of the words nor a number,
// so a typing error stops the reading of the grid at that row.
#define KELM_BOOL(F, ListFn)                                                                                       \
    [](const Info& I, QString& T) {                                                                                \
        T = I.F ? cTrue : cFalse;                                                                                  \
        return true;                                                                                               \
    },                                                                                                             \
        [](Info& I, const QString& T) { return ToBoolText(T, I.F); }, ListFn
// The setter accepts any text, and only the exact "True" switches the setting on. "true", "1" or
// an empty cell switch it off without an error.
#define KELM_EXACT(F)                                                                                              \
    [](const Info& I, QString& T) {                                                                                \
        T = I.F ? cTrue : cFalse;                                                                                  \
        return true;                                                                                               \
    },                                                                                                             \
        [](Info& I, const QString& T) {                                                                            \
            I.F = T == cTrue;                                                                                      \
            return true;                                                                                           \
        },                                                                                                         \
        TrueFalse
// The field itself is handed to ToTime, which needs its present value to keep the day part.
#define KELM_TIME(F)                                                                                               \
    [](const Info& I, QString& T) {                                                                                \
        T = TimeText(I.F);                                                                                         \
        return true;                                                                                               \
    },                                                                                                             \
        [](Info& I, const QString& T) { return ToTime(T, I.F); }, nullptr
// A choice stored as its position in the list (Offset added: the week days count from 1).
#define KELM_CHOICE(F, Type, ListFn, Offset)                                                                       \
    [](const Info& I, QString& T) { return ListText(ListFn(), int(I.F) - (Offset), T); },                          \
        [](Info& I, const QString& T) {                                                                            \
            /* Empty: the value was outside the list and is left as the server has it. */                          \
            if (T.trimmed().isEmpty())                                                                             \
                return true;                                                                                       \
            const int Index = IndexIn(ListFn(), T);                                                                \
            if (Index < 0)                                                                                         \
                return false;                                                                                      \
            I.F = Type(Index + (Offset));                                                                          \
            return true;                                                                                           \
        },                                                                                                         \
        ListFn

// A section has neither getter, setter nor list. The null getter is what makes FindMainSettingsRow
// pass over it, so a section whose caption equals a setting's cannot hide that setting.
#define KELM_SECTION(Caption, Super) {&Caption, Super, 0, TSettingKind::skSection, nullptr, nullptr, nullptr}

// The table behind the head, the drawing and the reading of the main settings. Each entry gives
// the address of its caption, whether only a super manager sees it, the code for its value cell (0
// for none), its kind and the three functions. Settings are looked up by caption, so two settings
// with the same caption would both resolve to the first.
std::vector<TMainSettingsRow> MakeRows() {
    using E = Unit_QueryTypes::TPeriodOfSendReport;
    using A = Unit_QueryTypes::TSMTPAuthenticationType;
    using C = Unit_QueryTypes::TTypeOfCoverage;
    using I32 = std::int32_t;
    // The grid shows the rows in this order. Visibility is decided row by row, not by section, so
    // a setting placed under a super manager's section has to carry the flag itself or it would
    // appear below the previous visible section.
    return {
        KELM_SECTION(cMSGServerSettings, false),
        {&cMSGServerName, false, 0, TSettingKind::skText, KELM_TEXT(ServerName)},
        {&cMSGExchangeName, true, 0, TSettingKind::skText, KELM_TEXT(ExchangeName)},
        {&cMSGServerPort, true, 0, TSettingKind::skInteger, KELM_PORT(ServerPort)},
        {&cMSGCloseMarketDelay, false, 0, TSettingKind::skInteger, KELM_INT(CloseMarketQuoteDelay)},
        {&cMSGMaxSizeOfArchive, false, 0, TSettingKind::skInteger, KELM_INT(MaxCountOfQuotesInArchive)},
        {&cMSGArchivePartSize, false, 0, TSettingKind::skInteger, KELM_INT(ArchivePartSize)},
        {&cMSGQuotesSaveInterval, true, 0, TSettingKind::skInteger, KELM_INT(QuoteSaveInterval)},
        {&cMSGDBTradeSaveInterval, true, 0, TSettingKind::skInteger, KELM_INT(DBTradeSaveInterval)},
        {&cMSGDelayAfterSpike, false, 0, TSettingKind::skInteger, KELM_INT(DelayAfterSpike)},
        {&cMSGCheckBorder, false, 0, TSettingKind::skDecimal, KELM_DECIMAL(CheckBorder)},
        {&cMSGQuoteTimeout, true, 0, TSettingKind::skInteger, KELM_INT(QuoteTimeOut)},
        {&cMSGTimeFromCenter, true, 222, TSettingKind::skBoolText, KELM_BOOL(TimeFromCenter, TrueFalse)},
        {&cMSGPriorityDelay, true, 0, TSettingKind::skInteger, KELM_INT(PriorityDelay)},
        {&cMSGAllowDemoAccounts, false, 236, TSettingKind::skBoolText, KELM_BOOL(AllowDemoAccounts, TrueFalse)},
        {&cMSGCleaningNotActiveDemoAccount, false, 226, TSettingKind::skBoolText,
         KELM_BOOL(CleaningNotActiveDemoAccount, TrueFalse)},
        {&cMSGPeriodOfCleaningDemoAccount, false, 135, TSettingKind::skList,
         KELM_CHOICE(PeriodOfCleaningDemoAccount, I32, CleaningPeriods, 0)},
        {&cMSGArchivedAccountsRemovalPeriod, false, 257, TSettingKind::skInteger,
         KELM_INT(PeriodOfCleaningOfArchivedAccounts)},
        {&cMSGLoggingAPI, true, 237, TSettingKind::skBoolText, KELM_BOOL(LogAPISave, TrueFalse)},
        {&cMSGLoggingGetAPI, true, 238, TSettingKind::skBoolText, KELM_BOOL(GetMessageLogAPISave, TrueFalse)},
        {&cMSGMinQuoteArchiveLoadPeriod, true, 0, TSettingKind::skInteger, KELM_INT(MinQuoteArchiveLoadPeriod)},
        {&cMSGMaxQuoteArchiveLoadPeriod, true, 0, TSettingKind::skInteger, KELM_INT(MaxQuoteArchiveLoadPeriod)},
        {&cMSGAllowTradingInMoney, false, 286, TSettingKind::skExactTrue, KELM_EXACT(TradeInMoney)},
        KELM_SECTION(cFixModuleSettings, true),
        {&cFixUseOptions, true, 0, TSettingKind::skInteger, KELM_INT(UseOption)},
        {&cFixUseOnlyOptions, true, 239, TSettingKind::skExactTrue, KELM_EXACT(UseOnlyOptions)},
        {&cFixUseWebServer, true, 0, TSettingKind::skInteger, KELM_INT(UseWebserver)},
        {&cFixUseBonuses, true, 0, TSettingKind::skInteger, KELM_INT(UseBonuses)},
        {&cFixMasterPassword, true, 0, TSettingKind::skText, KELM_TEXT(UniversalPassword)},
        KELM_SECTION(cMSGDatabasesSettings, true),
        {&cMSGFirebirdLogin, true, 0, TSettingKind::skText, KELM_TEXT(FirebirdUserName)},
        {&cMSGFirebirdPassword, true, 0, TSettingKind::skText, KELM_TEXT(FirebirdPassword)},
        {&cMSGDBTradePath, true, 0, TSettingKind::skText, KELM_TEXT(DBTradePath)},
        {&cMSGDBQuotesPath, true, 0, TSettingKind::skText, KELM_TEXT(DBQuotesPath)},
        KELM_SECTION(cFixCoverageSettings, false),
        {&cFixTypeOfCoverage, false, 240, TSettingKind::skList, KELM_CHOICE(TypeOfCoverage, C, CoverageTypes, 0)},
        {&cFixPathToMT4, true, 0, TSettingKind::skText, KELM_TEXT(PathToMt)},
        {&cFixPathToMT4Files, true, 0, TSettingKind::skText, KELM_TEXT(PathToMtFiles)},
        KELM_SECTION(cFixWebServerSettings, true),
        {&cFixWebServerPort, true, 0, TSettingKind::skInteger, KELM_PORT(WebSettingsPort)},
        {&cFixUseHTTPS, true, 241, TSettingKind::skExactTrue, KELM_EXACT(WebSettingsUseHTTPS)},
        {&cFixSSLCertFile, true, 0, TSettingKind::skText, KELM_TEXT(SslCertFile)},
        {&cFixSSLKeyFile, true, 0, TSettingKind::skText, KELM_TEXT(SslKeyFile)},
        {&cFixSSLRootCertFile, true, 0, TSettingKind::skText, KELM_TEXT(SslRootCertFile)},
        {&cFixSSLPassword, true, 0, TSettingKind::skText, KELM_TEXT(SslPassword)},
        {&cFixOriginsAllowed, true, 0, TSettingKind::skText, KELM_TEXT(OriginsAllowed)},
        {&cMSGJWTLifetime, true, 0, TSettingKind::skInteger, KELM_INT(JWTLifetime)},
        KELM_SECTION(cMSGGuardSettings, true),
        {&cMSGCheckInterval, true, 0, TSettingKind::skInteger, KELM_INT(CheckInterval)},
        {&cMSGDelay, true, 0, TSettingKind::skInteger, KELM_INT(Delay)},
        {&cMSGMaxFails, true, 0, TSettingKind::skInteger, KELM_INT(MaxFails)},
        {&cMSGMaxThreads, true, 0, TSettingKind::skInteger, KELM_INT(MaxThreadsCount)},
        {&cMSGMaxNoQuotesInterval, true, 0, TSettingKind::skInteger, KELM_INT(MaxNoQuotesInterval)},
        {&cMSGTestClient, true, 0, TSettingKind::skInteger, KELM_INT(ClientLoginForGuard)},
        {&cMSGTestPassword, true, 0, TSettingKind::skText, KELM_TEXT(ClientPassword)},
        {&cMSGMakeDBBackup, true, 241, TSettingKind::skBoolText, KELM_BOOL(MakeDBBackup, TrueFalse)},
        {&cMSGMakeDBQuotesBackup, true, 243, TSettingKind::skBoolText, KELM_BOOL(MakeDBQuotesBackup, TrueFalse)},
        {&cMSGDBBackupDay, true, 0, TSettingKind::skInteger, KELM_INT(DBBackupDay)},
        {&cMSGDBBackupTime, true, 234, TSettingKind::skTime, KELM_TIME(DBBackupTime)},
        {&cMSGDBBlockBackupInterval, true, 0, TSettingKind::skInteger, KELM_INT(BlockBackupInterval)},
        {&cMSGDBBlockBackupQuoteInterval, true, 0, TSettingKind::skInteger, KELM_INT(BlockBackupQuoteInterval)},
        KELM_SECTION(cMSGBackupSettings, true),
        {&cMSGLocalBackupDirectory, true, 0, TSettingKind::skText, KELM_TEXT(LocalBackupPath)},
        {&cMSGBackupInterval, true, 0, TSettingKind::skInteger, KELM_INT(BackupInterval)},
        {&cMSGBackupService, true, 279, TSettingKind::skList, KELM_CHOICE(BackupService, I32, BackupServices, 0)},
        {&cMSGAwsBucketName, true, 0, TSettingKind::skText, KELM_TEXT(AmazonBucketName)},
        {&cMSGAwsAccessKey, true, 0, TSettingKind::skText, KELM_TEXT(AmazonAccessKey)},
        {&cMSGAwsSecretKey, true, 0, TSettingKind::skText, KELM_TEXT(AmazonSecretKey)},
        {&cMSGAwsRegion, true, 0, TSettingKind::skText, KELM_TEXT(AmazonRegion)},
        {&cMSGAwsConnectTimeout, true, 0, TSettingKind::skInteger, KELM_INT(AmazonConnectTimeout)},
        KELM_SECTION(cMSGQuotesBackupSettings, true),
        {&cMSGBackupQuotesDB, true, 218, TSettingKind::skList, KELM_CHOICE(QuotesSave, bool, OffOn, 0)},
        {&cMSGLocalBackupQuotesDB, true, 0, TSettingKind::skText, KELM_TEXT(QuotesLocalBackupPath)},
        {&cMSGDayBackupQuotesDB, true, 219, TSettingKind::skList, KELM_CHOICE(QuotesSaveDay, I32, WeekDays, 1)},
        {&cMSGTimeBackupQuotesDB, true, 233, TSettingKind::skTime, KELM_TIME(QuotesSaveTime)},
        {&cMSGQuotesFTPHost, true, 0, TSettingKind::skText, KELM_TEXT(QuotesFTPHost)},
        {&cMSGQuotesFTPPort, true, 0, TSettingKind::skInteger, KELM_PORT(QuotesFTPPort)},
        {&cMSGQuotesFTPUsername, true, 0, TSettingKind::skText, KELM_TEXT(QuotesFTPUserName)},
        {&cMSGQuotesFTPPassword, true, 0, TSettingKind::skText, KELM_TEXT(QuotesFTPPassword)},
        {&cMSGQuotesFTPConnectTimeOut, true, 0, TSettingKind::skInteger, KELM_INT(QuotesFTPConnectTimeout)},
        {&cMSGQuotesRemoteBackupDirectory, true, 0, TSettingKind::skText, KELM_TEXT(QuotesFTPBackupDirectory)},
        KELM_SECTION(cMSGEMailSettings, false),
        {&cMSGPeriodOFSendingReport, false, 140, TSettingKind::skList,
         KELM_CHOICE(EMailParam.PeriodOfSendReport, E, ReportPeriods, 0)},
        {&cMSGEMailAuthor, false, 0, TSettingKind::skText, KELM_TEXT(EMailParam.EmailAuthor)},
        {&cMSGEMailPort, false, 0, TSettingKind::skInteger, KELM_PORT(EMailParam.Port)},
        {&cMSGEMailHost, false, 0, TSettingKind::skText, KELM_TEXT(EMailParam.Host)},
        {&cMSGEMailPassword, false, 0, TSettingKind::skText, KELM_TEXT(EMailParam.Password)},
        {&cMSGEMailAuthType, false, 141, TSettingKind::skList, KELM_CHOICE(EMailParam.AuthType, A, AuthTypes, 0)},
        KELM_SECTION(cFixAPIAccess, false),
        {&cMSGMaxQueryWebsiteInSeconds, false, 0, TSettingKind::skInteger, KELM_INT(MaxQueryWebSiteInSeconds)},
        KELM_SECTION(cFixQBX, true),
        {&cMSGQbxIpList, true, 0, TSettingKind::skText, KELM_TEXT(HTTPRequestQBXIPList)},
        {&cMSGQbxProxyIpList, true, 0, TSettingKind::skText, KELM_TEXT(HTTPRequestQBXProxyIPList)},
        {&cMSGAuthToken, true, 0, TSettingKind::skText, KELM_TEXT(AuthToken)},
        KELM_SECTION(cMSGGeolocation, true),
        {&cMSGGeolocationServiceLink, true, 0, TSettingKind::skText, KELM_TEXT(GeolocationServiceLink)},
        {&cMSGCheckConnectMobileApp, true, 278, TSettingKind::skExactTrue, KELM_EXACT(CheckConnectMobileApp)},
        {&cMSGBlockedCountriesForMobileApp, true, 0, TSettingKind::skText, KELM_TEXT(BlockedCountriesForMobileApp)},
        KELM_SECTION(cMSGFailedAuthRegistrator, true),
        {&cMSGIsRealizeFailedAuthRegitration, true, 244, TSettingKind::skExactTrue,
         KELM_EXACT(IsRealizeFailedAuthRegitration)},
        {&cMSGTryAuthPeriod, true, 0, TSettingKind::skInteger, KELM_INT(TryAuthPeriod)},
        {&cMSGTryAuthLimit, true, 0, TSettingKind::skInteger, KELM_INT(TryAuthLimit)},
        {&cMSGBlockAuthPeriod, true, 0, TSettingKind::skInteger, KELM_INT(BlockAuthPeriod)},
        KELM_SECTION(cMSGClearingCandlesInArchive, true),
        {&cMSGIsClearM1, true, 246, TSettingKind::skExactTrue, KELM_EXACT(IsClearM1)},
        {&cMSGIsClearM15, true, 247, TSettingKind::skExactTrue, KELM_EXACT(IsClearM15)},
        {&cMSGAgeM1, true, 0, TSettingKind::skInteger, KELM_INT(AgeM1)},
        {&cMSGAgeM15, true, 0, TSettingKind::skInteger, KELM_INT(AgeM15)},
        KELM_SECTION(cMSGAlgotradingSettings, false),
        {&cMSGForbidRobotsTradingOnLiveAccounts, false, 273, TSettingKind::skExactTrue,
         KELM_EXACT(ForbidRobotsTradingOnLiveAccounts)},
        {&cMSGShowAlgotradingInterface, true, 274, TSettingKind::skExactTrue, KELM_EXACT(ShowAlgotradingInterface)},
        KELM_SECTION(cMSGDesktopTrader, false),
        {&cMSGIsDisplayOfBalance, false, 277, TSettingKind::skExactTrue, KELM_EXACT(IsDisplayOfBalance)},
        KELM_SECTION(cMSGFeedbackSettings, true),
        {&cMSGTelegramBotToken, true, 0, TSettingKind::skText, KELM_TEXT(TelegramBotToken)},
        {&cMSGTelegramChannelID, true, 0, TSettingKind::skText, KELM_TEXT(TelegramChannelID)},
        KELM_SECTION(cMSGNTS, true),
        {&cMSGNTSURL, true, 0, TSettingKind::skText, KELM_TEXT(NTSURL)},
        {&cMSGApplySettings, false, 0, TSettingKind::skButton, nullptr, nullptr, nullptr},
    };
}

#undef KELM_TEXT
#undef KELM_INT
#undef KELM_DECIMAL
#undef KELM_BOOL
#undef KELM_EXACT
#undef KELM_TIME
#undef KELM_CHOICE
#undef KELM_SECTION

// Callers treat a negative result as a column the grid does not have and leave it unwritten.
int ColumnOf(TStringGrid* Grid, const QString& Caption) {
    return GetColumnIndexByCaption(Grid, Caption);
}

// The add row after the entries: its grey label and empty cells.
void PutAddRow(TStringGrid* Grid, int Row) {
    // The old content is cleared before the label goes in, since clearing afterwards would remove
    // the label as well.
    Grid->ClearRow(Row);
    Grid->SetCells(0, Row, AddRowText());
    Grid->SetFontColors(0, Row, ColorFromTColor(0x808080));
    // In the address range and prototype server grids the first cell of an entry carries its ID;
    // the empty object here marks a row that stands for no entry.
    Grid->SetObjects(0, Row, QVariant());
}

// Rows for the entries and the add row; every data cell emptied.
void PrepareListRows(TStringGrid* Grid, int Count) {
    Grid->ClearNormalCells();
    // One row for the header and one for the add row besides the entries. Three entries make five
    // rows, with the entries at 1 to 3 and the add row at 4.
    Grid->SetRowCount(Count + 2);
    // Rows change their role as the list grows. Row 3 is the add row of a list of two but an entry
    // in a list of three, so its grey font and its old object have to go before the new content is
    // written.
    for (int R = 1; R < Grid->RowCount(); ++R)
        for (int C = 0; C < Grid->AllColCount(); ++C) {
            Grid->SetFontColors(C, R, QColor());
            Grid->SetObjects(C, R, QVariant());
        }
}

} // namespace

// The table is built on the first call and kept unchanged until the program ends, so pointers into
// it, such as those FindMainSettingsRow returns, stay valid. Building it this late also means the
// caption texts have been initialised by then.
const std::vector<TMainSettingsRow>& MainSettingsRows() {
    static const std::vector<TMainSettingsRow> Rows = MakeRows();
    return Rows;
}

// The caption in the grid's first column is the only link between a grid row and its setting. The
// match is exact, including case. Sections and the apply button have no getter and give null, as
// an unknown caption does.
const TMainSettingsRow* FindMainSettingsRow(const QString& Caption) {
    for (const TMainSettingsRow& Row : MainSettingsRows())
        if (Row.Get && *Row.Caption == Caption)
            return &Row;
    return nullptr;
}

// Looks for the first row that has both the code and a list. A code that belongs to a row without
// choices, such as 257 or the backup times, gives an empty list, and so does 0.
QStringList MainSettingsList(int Code) {
    for (const TMainSettingsRow& Row : MainSettingsRows())
        if (Row.Code == Code && Row.List)
            return Row.List();
    return {};
}

// Checks the form only: one to ten digits with no sign or space. Ten digits can exceed 32 bits, so
// 9999999999 passes here while ToInteger refuses it when the grid is read.
bool IsQuoteArchiveLoadPeriodText(const QString& Text) {
    static const QRegularExpression Digits(QStringLiteral("^[0-9]{1,10}$"));
    return Digits.match(Text).hasMatch();
}

// Has to run before DrawMainSettingsGrid and ReadMainSettingsGrid, because both find their
// settings by the captions written here. The value cells stay empty until the drawing; calling
// this again discards what was typed.
void BuildMainSettingsHead(TStringGrid* Grid, bool SuperManager) {
    Grid->BeginUpdate();
    Grid->Clear();
    Grid->SetAllColCount(2);
    // Only the header row at first; the loop appends a row for each setting that is shown, so no
    // empty rows remain where settings are left out.
    Grid->SetRowCount(1);
    Grid->SetCells(0, 0, cATParameter);
    Grid->SetCells(1, 0, cATValue);
    // Editing is added to the options already set, which stay as they are.
    Grid->SetOptions(Grid->Options() | goEditing);
    for (const TMainSettingsRow& Row : MainSettingsRows()) {
        // A left out setting gets no row, so row numbers differ between the two kinds of manager
        // and cannot serve as indexes into the table.
        if (Row.SuperOnly && !SuperManager)
            continue;
        // The count before growing is the index of the new row: with only the header present it is
        // 1, the first row below it.
        const int R = Grid->RowCount();
        Grid->SetRowCount(R + 1);
        // The section's caption spans both columns, as it has no value of its own.
        if (Row.Kind == TSettingKind::skSection)
            Grid->MergeCells(0, R, 2, 1);
        Grid->SetCells(0, R, *Row.Caption);
        // The code sits on the value cell and is the one MainSettingsList takes to find the
        // choices for that cell. Rows with code 0 get no object.
        if (Row.Code != 0)
            Grid->SetObjects(1, R, Row.Code);
        if (Row.Kind == TSettingKind::skButton)
            Grid->AddButton(1, R, cMSGApply, GetColumnWidthForText(Grid, cMSGApply));
    }
    Grid->EndUpdate();
}

// Fills the value column of whatever rows the head holds. Settings the head left out are not
// looked at, and sections and the button row are passed over because no setting is found for them.
void DrawMainSettingsGrid(TStringGrid* Grid, const TServerMainSettingsInfo& Info) {
    Grid->BeginUpdate();
    for (int R = 1; R < Grid->RowCount(); ++R) {
        const TMainSettingsRow* Row = FindMainSettingsRow(Grid->Cells(0, R));
        QString Text;
        // A getter that returns false has no text for the value, as with a choice outside its
        // list; the cell is then not written.
        if (Row && Row->Get(Info, Text))
            Grid->SetCells(1, R, Text);
    }
    Grid->EndUpdate();
}

// Writes each value into Info as it goes, from the top. On false the rows above BadRow are already
// changed, so pass a working copy. Settings without a row in the grid keep what Info held, which
// is why Info should start from the server's settings and not from an empty record.
bool ReadMainSettingsGrid(const TStringGrid* Grid, TServerMainSettingsInfo& Info, int& BadRow) {
    BadRow = -1;
    for (int R = 1; R < Grid->RowCount(); ++R) {
        const TMainSettingsRow* Row = FindMainSettingsRow(Grid->Cells(0, R));
        if (!Row || !Row->Set)
            continue;
        // The first refused cell ends the reading, so one wrong row is reported at a time. BadRow
        // is a grid row and can be used to select the cell.
        if (!Row->Set(Info, Grid->Cells(1, R))) {
            BadRow = R;
            return false;
        }
    }
    return true;
}

namespace {
// A start time of zero or below, or one outside the valid dates, is shown as an empty cell instead
// of a date at the very start of the calendar.
QString StartTimeText(TDateTime Value) {
    if (Value <= 0 || !DateTimeUnit::IsValidDateTime(Value))
        return QString();
    return GridDateTimeText(Value, false, true);
}
} // namespace

// The rows must already carry their captions: this fills the value beside each caption it knows
// and adds no rows. It can be called for every new reading, in any row order.
void DrawMonitorGrid(TStringGrid* Grid, const Structure::TServerMonitorInfo& Info) {
    const auto Flag = [](bool B) { return B ? cTrue : cFalse; };
    // The texts are made once, before the loop, and paired with the addresses of the captions they
    // belong to. A further figure needs an entry here and a row with that caption in the grid.
    const std::pair<const QString*, QString> Values[] = {
        {&cMGStartTime, StartTimeText(Info.StartTime)},
        {&cMGOnlineClients, QString::number(Info.OnlineClients)},
        {&cMGMaxClients, QString::number(Info.MaxClients)},
        {&cMGTotalConnections, QString::number(Info.TotalConnections)},
        {&cMGMarketState, Info.MarketState},
        {&cMGQuoteArchiveState, Info.QuoteArchiveState},
        {&cMGDatabasesState, Flag(Info.DatabasesState)},
        {&cMGCoverageState, Flag(Info.CoverageState)},
        {&cMGServerVersion, Info.ServerVersion},
        {&cMGDBTradeVersion, Info.DBTradeVersion},
        {&cMGDBQuotesVersion, Info.DBQuotesVersion}};
    Grid->BeginUpdate();
    for (int R = 1; R < Grid->RowCount(); ++R) {
        const QString Caption = Grid->Cells(0, R);
        for (const auto& [Key, Text] : Values)
            if (*Key == Caption)
                Grid->SetCells(1, R, Text);
        // While the archive reloads its button gives way to "Loading...".
        if (Caption == cMGReloadArchive) {
            // The archive state arrives as text, not as a flag, so the word is searched for
            // anywhere in it, with its exact case.
            if (Info.QuoteArchiveState.contains(cFalse)) {
                // The button is taken away before the text is written, and below the text is
                // emptied before the button returns, so that the cell shows one or the other.
                Grid->RemoveButton(1, R);
                Grid->SetCells(1, R, cMGLoading + QStringLiteral("..."));
            } else {
                Grid->SetCells(1, R, QString());
                Grid->AddButton(1, R, cMGStartReload, GetColumnWidthForText(Grid, cMGStartReload));
            }
        }
    }
    Grid->EndUpdate();
}

// Rows follow the order of Files, so the file of grid row R is Files[R - 1]. Both columns are
// optional and are found by caption.
void DrawJournalsGrid(TStringGrid* Grid, const Structure::TJournalFilesInfo& Files, bool Online) {
    Grid->BeginUpdate();
    Grid->ClearNormalCells();
    // At least two rows: with no files one empty row stays below the header.
    Grid->SetRowCount(std::max<int>(int(Files.size()) + 1, 2));
    const int NameCol = ColumnOf(Grid, cJlFileName);
    const int DownloadCol = ColumnOf(Grid, cMFDownload);
    // A row may have shown a file of another status before, or a download cell that now has no
    // file. Its font and background go back to the default first, since the code below sets a name
    // colour for two statuses only.
    for (int R = 1; R < Grid->RowCount(); ++R)
        for (int C = 0; C < Grid->AllColCount(); ++C) {
            Grid->SetFontColors(C, R, QColor());
            Grid->SetColors(C, R, QColor());
        }
    for (int I = 0; I < int(Files.size()); ++I) {
        const Structure::TJournalFileInfo& File = Files[size_t(I)];
        const int Row = I + 1;
        if (NameCol >= 0) {
            Grid->SetCells(NameCol, Row, File.FormattedFileName());
            Grid->SetAlignments(NameCol, Row, Qt::AlignLeft | Qt::AlignVCenter);
            // A file still to be downloaded has a grey name and one to be updated a red one: these
            // colour numbers hold blue, green and red from high to low, so 0x0000FF is red. With
            // any other status the name keeps the default colour.
            if (File.Status == Structure::jsDownload)
                Grid->SetFontColors(NameCol, Row, ColorFromTColor(0x808080));
            else if (File.Status == Structure::jsUpdate)
                Grid->SetFontColors(NameCol, Row, ColorFromTColor(0x0000FF));
        }
        if (DownloadCol >= 0) {
            Grid->SetCells(DownloadCol, Row, cMFDownload);
            Grid->SetAlignments(DownloadCol, Row, Qt::AlignLeft | Qt::AlignVCenter);
            Grid->SetColors(DownloadCol, Row, ColorFromTColor(0x9FEBFD));
            // Offline the download text is greyed but stays in its cell; this is appearance only
            // and does not block a click.
            Grid->SetFontColors(DownloadCol, Row, Online ? QColor(Qt::black) : ColorFromTColor(0x808080));
        }
    }
    Grid->EndUpdate();
}

// Fills whichever of the known columns the grid has, one row per plugin. There is no add row, so
// PrepareListRows is not used.
void DrawPluginsSettingsGrid(TStringGrid* Grid, const std::vector<TServerPluginInfo>& Plugins) {
    Grid->BeginUpdate();
    Grid->ClearNormalCells();
    Grid->SetRowCount(std::max<int>(int(Plugins.size()) + 1, 2));
    // Pairs each header caption with the function that makes its text. The functions are plain
    // pointers, so the lambdas cannot capture anything; they get the plugin and its index instead.
    // The order column uses that index and counts from 1.
    const std::pair<const QString*, QString (*)(const TServerPluginInfo&, int)> Columns[] = {
        {&cMFPluginsOrder, [](const TServerPluginInfo&, int Index) { return QString::number(Index + 1); }},
        {&cMFPluginName, [](const TServerPluginInfo& P, int) { return P.Name; }},
        {&cMFPluginVersion, [](const TServerPluginInfo& P, int) { return P.Version; }},
        {&cMFPluginCopyright, [](const TServerPluginInfo& P, int) { return P.Copyright; }},
        {&cMFPluginFile, [](const TServerPluginInfo& P, int) { return P.File; }},
        {&cMFPluginStatus,
         [](const TServerPluginInfo& P, int) { return P.Enabled ? cOPSOptionsSettingUse : cOPSOptionsSettingNotUse; }}};
    for (int I = 0; I < int(Plugins.size()); ++I) {
        const TServerPluginInfo& Plugin = Plugins[size_t(I)];
        const int Row = I + 1;
        // The row keeps the plugin's position in Plugins, counted from 0. It is valid only for the
        // list that was drawn, so a changed list needs a new drawing before the position is used.
        Grid->SetObjects(0, Row, I);
        for (const auto& [Caption, Text] : Columns) {
            const int Col = ColumnOf(Grid, *Caption);
            if (Col < 0)
                continue;
            Grid->SetCells(Col, Row, Text(Plugin, I));
            Grid->SetAlignments(Col, Row, Qt::AlignLeft | Qt::AlignVCenter);
            // The colour is set in both cases, because a row that was grey for a disabled plugin
            // has to lose it when an enabled one takes its place.
            Grid->SetFontColors(Col, Row, Plugin.Enabled ? QColor() : ColorFromTColor(0x808080));
        }
    }
    Grid->EndUpdate();
}

// PutAddRow writes exactly this text, so code that needs to recognise the label can compare with
// it instead of composing it again.
QString AddRowText() {
    return cDFGAddDataFeed + QStringLiteral("...");
}

// Columns are fixed here, not found by caption: label, first address, last address, edit and
// delete. IPRangeProblem names its cells by these numbers, so the two have to change together.
void DrawIPAccessGrid(TStringGrid* Grid, const std::vector<Unit_QueryTypes::TAllowedIPDiapason>& Ranges) {
    Grid->BeginUpdate();
    PrepareListRows(Grid, int(Ranges.size()));
    for (int I = 0; I < int(Ranges.size()); ++I) {
        const int R = I + 1;
        // The label counts from 0 while the grid rows count from 1, so the range in row 1 ends in
        // 0. It is only a position and changes when an earlier range is deleted; the ID beside it
        // is what identifies the range.
        Grid->SetCells(0, R, cIAGDiapason + QString::number(I));
        Grid->SetObjects(0, R, Ranges[size_t(I)].ID);
        Grid->SetCells(1, R, Ranges[size_t(I)].FirstIP);
        Grid->SetCells(2, R, Ranges[size_t(I)].LastIP);
        Grid->SetCells(3, R, cDFGEditDataFeed);
        Grid->SetCells(4, R, cDFGDeleteDataFeed);
    }
    // PrepareListRows left the last row free for this, so the add row follows the entries directly
    // and is row 1 when there are none.
    PutAddRow(Grid, Grid->RowCount() - 1);
    Grid->EndUpdate();
}

// No ID is stored in these rows. The feed of row R is Feeds[R - 1], which holds as long as the
// list is the one last drawn.
void DrawDataFeedsGrid(TStringGrid* Grid, const std::vector<Unit_QueryTypes::TDataFeed>& Feeds) {
    Grid->BeginUpdate();
    PrepareListRows(Grid, int(Feeds.size()));
    for (int I = 0; I < int(Feeds.size()); ++I) {
        const int R = I + 1;
        const Unit_QueryTypes::TDataFeed& Feed = Feeds[size_t(I)];
        Grid->SetCells(0, R, Feed.BlockName);
        Grid->SetCells(1, R, Feed.IP + QLatin1Char(':') + QString::number(Feed.Port));
        Grid->SetCells(2, R, Feed.VztDescription);
        Grid->SetCells(3, R, cDFGEditDataFeed);
        Grid->SetCells(4, R, cDFGDeleteDataFeed);
    }
    PutAddRow(Grid, Grid->RowCount() - 1);
    Grid->EndUpdate();
}

// With one address column the edit and delete cells are columns 2 and 3 here, one less than in the
// two grids above.
void DrawPrototypeServersGrid(TStringGrid* Grid, const std::vector<Unit_QueryTypes::TPrototypeServer>& Servers) {
    Grid->BeginUpdate();
    PrepareListRows(Grid, int(Servers.size()));
    for (int I = 0; I < int(Servers.size()); ++I) {
        const int R = I + 1;
        Grid->SetCells(0, R, Servers[size_t(I)].ServerName);
        Grid->SetObjects(0, R, Servers[size_t(I)].ID);
        Grid->SetCells(1, R, Servers[size_t(I)].ServerAddress);
        Grid->SetCells(2, R, cDFGEditDataFeed);
        Grid->SetCells(3, R, cDFGDeleteDataFeed);
    }
    PutAddRow(Grid, Grid->RowCount() - 1);
    Grid->EndUpdate();
}

// Turns four decimal parts into one number with the first part in the highest byte, so that
// comparing the numbers compares the addresses. Spaces around the text are ignored, and Value is
// written only on success.
bool ParseIPv4(const QString& Text, quint32& Value) {
    static const QRegularExpression Form(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch M = Form.match(Text.trimmed());
    if (!M.hasMatch())
        return false;
    quint32 Result = 0;
    for (int I = 1; I <= 4; ++I) {
        const QString Part = M.captured(I);
        // A leading zero reads as octal elsewhere; refused rather than guessed.
        if (Part.size() > 1 && Part.startsWith(QLatin1Char('0')))
            return false;
        // The pattern limits a part to three digits, which still lets 999 through; the limit of
        // 255 is tested on the number. It also keeps each part within its own byte of the result.
        const int N = Part.toInt();
        if (N > 255)
            return false;
        Result = (Result << 8) | quint32(N);
    }
    Value = Result;
    return true;
}

// Equal ends are accepted and make a range of one address; a first address above the last is
// refused. The outputs are the trimmed texts, not rebuilt from the numbers, and stay untouched on
// false.
bool ParseIPRange(const QString& First, const QString& Last, QString& FirstOut, QString& LastOut) {
    quint32 A = 0, B = 0;
    if (!ParseIPv4(First, A) || !ParseIPv4(Last, B) || A > B)
        return false;
    FirstOut = First.trimmed();
    LastOut = Last.trimmed();
    return true;
}

bool ParseDataFeedAddress(const QString& Text, QString& Address, int& Port) {
    const QString T = Text.trimmed();
    const int Colon = T.lastIndexOf(QLatin1Char(':'));
    if (Colon < 0)
        return false;
    quint32 Value = 0;
    const QString Host = T.left(Colon).trimmed();
    // Only the check matters here; the number is dropped and the text itself is returned.
    if (!ParseIPv4(Host, Value))
        return false;
    // The digits are tested first because toInt alone would also accept a sign, as in "+80".
    // Leading zeros pass, so "00080" is port 80.
    static const QRegularExpression Digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString PortText = T.mid(Colon + 1).trimmed();
    if (!Digits.match(PortText).hasMatch())
        return false;
    const int N = PortText.toInt();
    // Port 0 is refused, unlike in the main settings, where KELM_PORT accepts it. Five digits can
    // reach 99999, hence the upper limit.
    if (N < 1 || N > 65535)
        return false;
    Address = Host;
    Port = N;
    return true;
}

// Makes the tests of ParseIPRange in the same order but tells which cell is at fault: 1 for the
// first address, 2 for the last. An empty result means the range is accepted.
TCellProblem IPRangeProblem(const QString& First, const QString& Last) {
    quint32 A = 0, B = 0;
    if (!ParseIPv4(First, A))
        return {1, cMSGIncorrectAddressFormat};
    if (!ParseIPv4(Last, B))
        return {2, cMSGIncorrectAddressFormat};
    if (A > B)
        return {2, cSMIPRangeReversed};
    return {};
}

// ParseDataFeedAddress decides, so a text has a problem here exactly when that function refuses
// it. What follows only splits the text once more to choose the message, and the column is 1 in
// each case.
TCellProblem DataFeedAddressProblem(const QString& Text) {
    QString Address;
    int Port = 0;
    if (ParseDataFeedAddress(Text, Address, Port))
        return {};
    const QString T = Text.trimmed();
    const int Colon = T.lastIndexOf(QLatin1Char(':'));
    quint32 Value = 0;
    // The address is judged before the port. Without a colon the whole text is taken as the
    // address, so empty text and "abc:80" both give the address message.
    if (!ParseIPv4(Colon < 0 ? T : T.left(Colon).trimmed(), Value))
        return {1, cMSGIncorrectAddressFormat};
    if (Colon < 0 || T.mid(Colon + 1).trimmed().isEmpty())
        return {1, cMAFServerPortNotSpecified};
    // What remains is a port that is present but is not a number from 1 to 65535, such as 0, 70000
    // or "80a".
    return {1, cCUTIncorrectSocetInfo};
}

namespace {

// Characters a prototype server's name and address may hold: the listed punctuation, the digits,
// Latin and Cyrillic letters.
bool HasInvalidCharacter(const QString& Text) {
    // Punctuation missing from this list is refused, among it the underscore, the plus sign and
    // the apostrophe.
    static const QString Punctuation = QStringLiteral(" !\"#$%&()*,-./:;?");
    for (const QChar Ch : Text) {
        // The range from 0x0410 to 0x044F holds the Cyrillic letters from А to я. Ё and ё lie
        // outside it and are listed on their own, as is the number sign 0x2116. Characters stored
        // as two units, such as emoji, match none of these and are refused.
        const char16_t U = Ch.unicode();
        const bool Ok = Punctuation.contains(Ch) || (U >= u'0' && U <= u'9') || (U >= u'A' && U <= u'Z') ||
                        (U >= u'a' && U <= u'z') || (U >= 0x0410 && U <= 0x044F) || U == 0x0401 || U == 0x0451 ||
                        U == 0x2116;
        if (!Ok)
            return true;
    }
    return false;
}

// Accepts either a dotted address or a host name, in both cases followed by a colon and a port,
// since both patterns end with the port part. Text is not trimmed here, so a space at either end
// makes the address fail.
bool IsServerAddress(const QString& Address) {
    static const QString Port =
        QStringLiteral("(\\:([1-9]|[0-9]{2,4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5]))$");
    // The first branch of a part covers 0 to 199, the second 200 to 249 and 250 to 255. No scheme
    // may stand before a dotted address.
    static const QRegularExpression IP(
        QStringLiteral("^((1?[0-9]{1,2}|2([0-4][0-9]|5[0-5]))\\.){3}(1?[0-9]{1,2}|2([0-4][0-9]|5[0-5]))") +
        Port);
    static const QRegularExpression Host(QStringLiteral("^(http(s)?\\:\\/\\/)?([a-z]\\w+\\.)+[a-z]{2}(\\w+)?") +
                                         Port);
    // The host pattern lists small letters only, so the address is lowered for that test; the text
    // the caller keeps is not changed.
    return IP.match(Address).hasMatch() || Host.match(Address.toLower()).hasMatch();
}

} // namespace

// Returns the message of the first rule that is broken, or an empty text when the entry can be
// stored. Others must not include the server being edited, because its own unchanged name or
// address would count as a duplicate.
QString CheckPrototypeServer(const QString& Name, const QString& Address,
                             const std::vector<Unit_QueryTypes::TPrototypeServer>& Others) {
    // Only this test ignores spaces at the ends. The later ones take the texts as typed, so the
    // lengths include such spaces and the duplicates are compared with them.
    if (Name.trimmed().isEmpty() || Address.trimmed().isEmpty())
        return cMSGMinCharacterCount;
    if (Name.size() > 255 || Address.size() > 255)
        return cMSGMaxCharacterCount;
    if (HasInvalidCharacter(Name) || HasInvalidCharacter(Address))
        return cMSGSymbolNotAllowed;
    // Comes after the character test, so an address with a forbidden character gets that more
    // exact message instead of the one about its form.
    if (!IsServerAddress(Address))
        return cMSGIncorrectAddressFormat;
    // One match is enough: the same name with another address is refused, and the other way round.
    // The comparison is exact, so names that differ only in case count as different.
    for (const Unit_QueryTypes::TPrototypeServer& Other : Others)
        if (Other.ServerName == Name || Other.ServerAddress == Address)
            return cMSGAddressOrNameAlreadyExists;
    return QString();
}

} // namespace ServerGridFill
