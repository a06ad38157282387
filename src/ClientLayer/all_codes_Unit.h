#pragma once

// Codes shared by the server link, the data model, the grids and the dialogs. The ordinal values of
// the enumerations travel in requests and answers: never reorder them.

#include "ClientLayer/DateTimeUnit.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

enum TCalculationType : std::uint8_t { ctForex, ctCFD, ctNotTradable, ctForexNonLeverage, ctStock };

enum TOptionType : std::uint8_t { otExpress, otClassic, otOneTouch, otRange };

// Two directions per option type, in the order of TOptionType.
enum TOptionDirection : std::uint8_t {
    odHighExpress,
    odLowExpress,
    odHighClassic,
    odLowClassic,
    odTop,
    odBottom,
    odOutside,
    odInside
};

enum TPaginationSortDirection : std::uint8_t { psdAscending, psdDescending };

enum TPaginationSortParam : std::uint8_t {
    pspGroup,
    pspID,
    pspTraderName,
    pspCity,
    pspRegistrationDate,
    pspEmail,
    pspAddress,
    pspComment,
    pspIPReg,
    pspCurrentIP,
    pspTraderOnlineStatus,
    pspTraderAuthorizationDate,
    pspTraderLogoutDate,
    pspLeverage,
    pspDepositInputMoney,
    pspDepositOutputMoney,
    pspBonusInOut,
    pspInOut,
    pspDeals,
    pspOptionDeals,
    pspMarginLevel,
    pspSpentBonus,
    pspProfitByPosition,
    pspMarginByPosition,
    pspFree,
    pspEquity,
    pspBalance,
    pspPersonalEquity,
    pspAccountID,
    pspSymbol,
    pspOperationType,
    pspVolume,
    pspOpenDate,
    pspOpenPrice,
    pspAdditionalParams,
    pspCurrentPrice,
    pspStrategy,
    pspMTPositionID,
    pspPips,
    pspQuoteStatus,
    pspAccountListFormDelay,
    pspRisk,
    pspScalp,
    pspHedgeDeals,
    pspHedgeProfit,
    pspTradePositionsFormResult,
    pspPriceStrategy,
    pspHedgePips,
    pspOperationNumberOperation,
    pspOperationCloseDate,
    pspOperationClosePrice,
    pspOperationCloseType,
    pspTradePositionsFormSwap,
    pspTradePositionsFormCommission,
    pspTradePositionsFormProfitByPosition,
    pspVolumeWithCondition,
    pspPositionOpeningType,
    pspVolumeOfTransactions
};

enum TTableName : std::uint8_t {
    tnRegistration,
    tnOnline,
    tnTrade,
    tnCoverage,
    tnReportTrade,
    tnReportAccount,
    tnCoveragePositions,
    tnCoverageHedgePositions
};

enum TFiltrType : std::uint8_t {
    ftGroupName,
    ftIsTheClient,
    ftRegistrationDate,
    ftIsDemo,
    ftOnlineStatus,
    ftEquity,
    ftMoneyBack,
    ftProfitable,
    ftSymbolName,
    ftPositionType,
    ftPositionsPeriod,
    ftCoverageCovered,
    ftPips,
    ftIsTradeInMoney
};

enum TPaginationAdditionalParameter : std::uint8_t {
    papMargin,
    papTakeProfit,
    papStopLoss,
    papSwap,
    papCommission
};

// A set of TPaginationAdditionalParameter, one bit per value (bit 0 = papMargin), as it travels.
class TPaginationAdditionalParametersSet {
public:
    constexpr TPaginationAdditionalParametersSet() = default;
    constexpr TPaginationAdditionalParametersSet(
        std::initializer_list<TPaginationAdditionalParameter> Items) {
        for (auto Item : Items)
            Include(Item);
    }
    static constexpr TPaginationAdditionalParametersSet FromBits(std::uint8_t Bits) {
        TPaginationAdditionalParametersSet Result;
        Result.FBits = Bits & AllBits;
        return Result;
    }
    constexpr std::uint8_t Bits() const { return FBits; }
    constexpr bool Contains(TPaginationAdditionalParameter Item) const { return (FBits >> Item) & 1u; }
    constexpr void Include(TPaginationAdditionalParameter Item) { FBits |= std::uint8_t(1u << Item); }
    constexpr void Exclude(TPaginationAdditionalParameter Item) { FBits &= std::uint8_t(~(1u << Item)); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr bool operator==(const TPaginationAdditionalParametersSet&) const = default;

private:
    static constexpr std::uint8_t AllBits = 0x1F;
    std::uint8_t FBits = 0;
};

enum TPaginationType : std::uint8_t { ptLocal, ptServer, ptAuto };

enum TClientType : std::uint8_t { ctAll, ctIsClient, ctIsNotClient };

enum TOnlineStatuses : std::uint8_t { osAll, osOnline, osOffline };

enum TGroupOperationType : std::uint8_t { gotMoveAccountsToGroup, gotDeleteAccounts, gotChangeAccounts };

enum TPositionStep : std::uint8_t { ps0_001, ps0_01, ps0_1, ps1, ps10, ps100, ps1000 };

// As the server counts connections: the console's receive socket announces ctSend, its archive
// socket ctArchive, its query socket ctReceive.
enum TConnectionType : std::uint8_t { ctSend, ctArchive, ctReceive, ctNone };

enum TMarketState : std::uint8_t { msOpened, msClosed };

// Codes that travel as their own byte values.
using TErrorCode = std::uint8_t; // 160..228, a request result as the server sends it
constexpr TErrorCode cErrorCodeFirst = 160;
constexpr TErrorCode cErrorCodeLast = 228;

using TTradeOperationCode = std::uint8_t; // 'h' (104) sell, 'i' (105) buy
constexpr TTradeOperationCode cTradeOperationSell = 'h';
constexpr TTradeOperationCode cTradeOperationBuy = 'i';

using TPendingOrderTypeCode = std::uint8_t; // 'd' (100) .. 'g' (103)
constexpr TPendingOrderTypeCode cPendingOrderTypeFirst = 'd';
constexpr TPendingOrderTypeCode cPendingOrderTypeLast = 'g';

using TPeriodCode = std::uint8_t; // 50 M1, 51 M15, 52 H1, 53 D1
constexpr TPeriodCode cPeriodM1 = 50;
constexpr TPeriodCode cPeriodM15 = 51;
constexpr TPeriodCode cPeriodH1 = 52;
constexpr TPeriodCode cPeriodD1 = 53;

// An IPv4 address in text order.
struct TIP {
    std::uint8_t FirstNum = 0;
    std::uint8_t SecondNum = 0;
    std::uint8_t ThirdNum = 0;
    std::uint8_t FourthNum = 0;

    QString ToString() const;
    bool operator==(const TIP&) const = default;
};

struct TDateFilter {
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
    std::int32_t DateComboIndex = 0; // chosen item of the period combo
    bool operator==(const TDateFilter&) const = default;
};

struct TFilterServerPagination {
    QString GroupName;
    TClientType ClientType = ctAll;
    TDateFilter DateFilter;
    std::int32_t GroupTypeIndex = 0;
    std::int32_t GroupTradeTypeIndex = 0;
    TOnlineStatuses OnlineStatus = osAll;
    // Each the index of a choice of the filter.
    std::int32_t Balance = 0;
    std::int32_t MoneyOuted = 0;
    std::int32_t Profitable = 0;
    std::int32_t Pips = 0;
    std::int32_t CoverageCovered = 0;
    QString SymbolName;
    std::int32_t OperationTypeCode = 0;

    // Resets every field but Pips, which belongs to a filter that survives the reset.
    void Init();
    bool operator==(const TFilterServerPagination&) const = default;
};

struct TSearcFilterServerPagination {
    QString SearchLine;
    // Which account fields the search line is matched against.
    bool ExactMatch = false;
    bool IDFilter = false;
    bool FullNameFilter = false;
    bool AddressFilter = false;
    bool CommentFilter = false;
    bool EmailFilter = false;
    bool operator==(const TSearcFilterServerPagination&) const = default;
};

// The paging state of one server-paged grid.
struct TPaginationSortSave {
    TPaginationSortDirection SortDirection = psdAscending;
    TPaginationSortParam SortParam = pspGroup;
    std::int32_t RowCount = 0;
    std::int32_t CurrentPage = 0;
    std::int32_t RecordsCount = 0;
    std::int32_t FullRecordsCount = 0;
    std::int32_t ColumNumber = 0;
    TFilterServerPagination FiltrType;
    TSearcFilterServerPagination SearcFiltrType;
    bool ChangeFiltr = false; // the filter changed since the last request
};

// The keys by which the server names option types.
extern const std::array<QString, 4> OptionTypeKeys;
// Display names of the option types; the one writable table: the decoder of the server's rename
// message overwrites the entry whose key in OptionTypeKeys matches. Main thread only.
extern std::array<QString, 4> OptionTypeNames;
extern const std::array<QString, 8> OptionDirectionNames;
extern const std::array<QString, 8> OptionDirectionCodes;
extern const std::array<QString, 5> CalculationTypeNames;
// Indexed by period code - cPeriodM1.
extern const std::array<QString, 4> TimeframeNames;
// Deposit currencies offered when a group is created.
extern const std::array<QString, 8> DepositCurrencies;

// Account coverage codes stored in an account's coverage field.
constexpr int cNoCoverage = 1;
constexpr int cMarketCoverage = 2;

// Tolerant equality of the number library: |A - B| <= max(min(|A|, |B|) * 1e-12, 1e-12).
bool SameValue(double A, double B);
// The same in extended precision with 1e-16.
bool SameValue(long double A, long double B);

// Timeframes: total functions, anything unknown falls to the daily timeframe.
int PeriodCodeToMinutes(TPeriodCode Code);
TPeriodCode MinutesToPeriodCode(int Minutes);
QString TimeframeName(TPeriodCode Code);
int TimeframeMinutes(const QString& Name);
QString MinutesToTimeframeName(int Minutes);

// Position steps. A value outside the enumeration gives 0.
double PositionStepToValue(TPositionStep Step);
double PositionStepValue(TPositionStep Step);
// 0 and any number that equals no step give ps0_001.
TPositionStep ValueToPositionStep(double Value);
TPositionStep MaxPositionStep(TPositionStep A, TPositionStep B);
int PositionStepDigits(TPositionStep Step, int Default);

// "i" gives "Buy", any other code "Sell".
QString DirectionName(TTradeOperationCode Code);

// --- Number formatting, volume check and profit arithmetic ---

// The user's locale is QLocale() (the system locale unless a default was set); tests pass their own.

// The platform's shortest float text: 15 significant digits, the locale's decimal separator.
QString FloatToStrShortest(double X, const QLocale& Locale = QLocale());
// X with N significant fraction digits, e.g. (3, 0.000123456) gives 0.000123; numbers with an
// integer part get two decimals.
QString FloatToStrSignificant(int N, double X, const QLocale& Locale = QLocale());
// Fixed-point text with Digits decimals at a precision of Precision significant digits, the user's
// decimal separator and no thousands separators.
QString FormatFixed(double Value, int Digits, int Precision = 10);
// The shortest general text (up to 15 significant digits) with the user's decimal separator.
QString FormatGeneral(double Value);
// Adds one in the last place of a run of decimal digits, carrying to the left; when the carry runs
// off the first digit (or the run is empty), a '1' goes in front and the result is true.
bool RoundUpDecimalDigits(QByteArray& Digits);
bool IsValidVolume(TPositionStep Step, double Maximum, double Volume, const QLocale& Locale = QLocale());
// Factor from the symbol's currency into the deposit currency; 0 on a zero divisor.
double ConversionRate(int SymbolLocation, int DepositLocation, double RateA, double RateB);

// The contract size of a symbol of the server symbol list, which lives in the model layer; the model
// installs the lookup. Without one, CalcProfit keeps the contract size it is given.
using TContractSizeLookup = std::function<bool(const QString& SymbolName, int& ContractSize)>;
void SetContractSizeLookup(TContractSizeLookup Lookup);

double CalcProfit(const QString& SymbolName, int SymbolLocation, int DepositLocation, int ContractSize,
                  double Swap, double ClosePrice, double OpenPrice, double Volume,
                  TTradeOperationCode PositionType, double RateA, double RateB);

// Size in bytes; -1 when the file cannot be examined.
qint64 FileSizeByName(const QString& FileName);
inline int PreIncrement(int& Value) {
    return ++Value;
}
