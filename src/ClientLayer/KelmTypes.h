#pragma once

// Small shared types of the main window, the grid services, the dialogs and the user profile, and
// the window-free routines the dialogs share: key filters, text clean-up, short date formats and
// order-type texts. The grid and button-bar routines are in ClientLayer/ui/KelmTypes_Widgets.h.

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/all_codes_Unit.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TStringGrid;

// The kinds of grids and data views: the key of grid refresh, paging, sorting and the per-grid
// column weights. The names are also written as text (column-weight lists): never rename or reorder.
enum TGridType : std::int8_t {
    sPositions,
    sPendingOrders,
    sHistoryOperations,
    sDeposits,
    sExecutedOrders,
    sRegistration,
    sTrade,
    sCoverage,
    sReportGroup,
    sReportAccount,
    sReportTrade,
    sSymbols,
    sBrokers,
    sGroups,
    sBrokerCurrentGroups,
    sQuotes,
    sHedgeAssets,
    sHedgeSymbols,
    sOnline,
    sMonitor,
    sMainSettings,
    sDataFeeds,
    sIPAccess,
    sAdminSymbols,
    sMarketDepth,
    sJournal,
    sSymbolGroups,
    sHolidays,
    sGeneralReport,
    sCoverageHedgePositions,
    sAccountDeposits,
    sOptionsSettings,
    sOptionPositions,
    sOptionDeals,
    sAutoTradingData,
    sCoveragePositions,
    sRiskDeskDeals,
    sRiskDeskAccounts,
    sRiskDeskSymbols,
    sPluginsSettings,
    sRestoreAccounts,
    sPrototypeServers,
    sBTTradesGrid,
    sEmpty
};

// "No grid type" where a lookup finds none (the original's -1).
inline constexpr TGridType sNoGridType = TGridType(-1);

constexpr int GridTypeCount = int(sEmpty) + 1;

// The grid type's name as the column-weight lists spell it; empty for sNoGridType.
QString GridTypeName(TGridType GridType);
// The grid type of a name (exact spelling); nullopt for any other text.
std::optional<TGridType> GridTypeFromName(const QString& Name);

// --- paging and sorting ---------------------------------------------------------------------------

// The remembered sort state of one grid.
struct TSortStatusGrid {
    QString FieldNameSort;             // model field or property sorted by; empty: none
    QString InnerFieldNameSort;        // the field inside the object FieldNameSort names; empty: not nested
    std::int32_t ColNumberBefore = -1; // grid column of the previous sort click; -1: no sort
    std::int32_t SortsCount = 0;       // earlier clicks in a row on that column

    // Turns a click on header column IndexColumn into the sort fields and the grid's sort
    // indicator; SortCount is 0 for a new column, else SortsCount + 1. Lives with the grid code
    // (ClientLayer/ui): only callers that link it may call it.
    void Init(TStringGrid* StringGrid, std::int32_t SortCount, std::int32_t IndexColumn,
              bool ProfitIsInCurrency, TGridType Grid);
};

// The sort field names of a column id (both empty for an id that sorts by no field).
void SortFieldsByColumnID(int ColumnID, bool ProfitIsInCurrency, TGridType Grid, QString& FieldNameSort,
                          QString& InnerFieldNameSort);

// The local paging state of one grid.
struct TPagination {
    std::int32_t CurrentPage = 1; // 1-based
    std::int32_t RowsOnPage = 50;
    std::int32_t RecordCount = 0;
    std::int32_t PreviousPage = 1;
    TSortStatusGrid SortStatus;
};

// --- filter records of the main window's grids ----------------------------------------------------

// Which account texts the search box of a grid compares with.
struct TFilterSearchFields {
    bool IsOnAccountNumber = false;
    bool IsOnFullName = false;
    bool IsOnEmail = false;
    bool IsOnAddress = false;
    bool IsOnComment = false;
    bool IsExactMatch = false;

    // No field chosen (the exact-match flag is no field).
    bool IsNoneSelected() const {
        return !(IsOnAccountNumber || IsOnFullName || IsOnEmail || IsOnAddress || IsOnComment);
    }
    bool operator==(const TFilterSearchFields&) const = default;
};

// The filter of the archived-accounts grid: a group (empty: all) and the search fields.
struct TFilterRestoreAccounts {
    QString GroupName;
    bool AccountNumber = false;
    bool FullName = false;
    bool Email = false;
    bool Currency = false;

    bool IsNoneSelected() const { return !(AccountNumber || FullName || Email || Currency); }
    bool operator==(const TFilterRestoreAccounts&) const = default;
};

// Fields named ...Index hold the position of the chosen item of the matching drop-down list.
struct TFilterRegistration {
    QString GroupName;
    TClientType ClientType = ctAll;
    TDateFilter DateFilter;
    std::int32_t GroupTypeIndex = 0;
    bool operator==(const TFilterRegistration&) const = default;
};

struct TFilterOnline {
    QString GroupName;
    TOnlineStatuses OnlineStatus = osAll;
    std::int32_t GroupTypeIndex = 0;
    bool operator==(const TFilterOnline&) const = default;
};

struct TFilterReportTrade {
    QString GroupName;
    std::int32_t GroupIndex = 0;
    std::int32_t GroupTypeIndex = 0;
    std::int32_t GroupTradeTypeIndex = 0;
    TDateFilter DateFilter;
    std::int32_t PipsConditions = 0;
    TDateFilter SavedDateFilter;
    bool operator==(const TFilterReportTrade&) const = default;
};

struct TFilterReportAccount {
    QString GroupName;
    TDateFilter DateFilter;
    std::int32_t GroupTypeIndex = 0;
    std::int32_t GroupTradeTypeIndex = 0;
    TDateFilter SavedDateFilter;
    bool operator==(const TFilterReportAccount&) const = default;
};

struct TFilterReportGroup {
    TDateFilter DateFilter;
    std::int32_t GroupTypeIndex = 0;
    TDateFilter SavedDateFilter;
    bool operator==(const TFilterReportGroup&) const = default;
};

struct TFilterTrade {
    QString GroupName;
    std::int32_t Balance = 0;
    std::int32_t MoneyOuted = 0;
    std::int32_t Profitable = 0;
    std::int32_t GroupTypeIndex = 0;
    TDateFilter DateFilter;
    bool operator==(const TFilterTrade&) const = default;
};

struct TFilterHedge {
    QString GroupName;
    std::int32_t Balance = 0;
    std::int32_t Hedged = 0;
    std::int32_t MoneyOuted = 0;
    std::int32_t Profitable = 0;
    std::int32_t GroupTypeIndex = 0;
    bool operator==(const TFilterHedge&) const = default;
};

struct TFilterHedgeSymbols {
    QString GroupName;
    bool operator==(const TFilterHedgeSymbols&) const = default;
};

struct TFilterCoverageHedgePositions {
    QString GroupName;
    bool operator==(const TFilterCoverageHedgePositions&) const = default;
};

struct TFilterCoveragePositions {
    QString GroupName;
    QString SymbolName;
    std::int32_t OrderTypeIndex = 0;
    std::int32_t GroupTypeIndex = 0;
    TDateFilter DateFilter;
    bool operator==(const TFilterCoveragePositions&) const = default;
};

// The states of the five check boxes of a risk-desk page's type list.
using TRiskDeskTypeIndex = std::array<bool, 5>;

// The main window owns the period lists; here they are plain values.
struct TFilterRiskDeskDeals {
    QString GroupName;
    QString SymbolName;
    std::int32_t TraderID = 0;
    TDateFilter DateFilter;
    TRiskDeskTypeIndex TypeIndex{};
    QStringList Period;
    TDateFilter SavedDateFilter;
    bool operator==(const TFilterRiskDeskDeals&) const = default;
};

struct TFilterRiskDeskAccounts {
    QString SavedGroupName;
    QString GroupName;
    TDateFilter SavedDateFilter;
    TDateFilter DateFilter;
    bool operator==(const TFilterRiskDeskAccounts&) const = default;
};

struct TFilterRiskDeskSymbols {
    bool IsNeedDownload = false;
    bool IsUpdatingAllowed = false;
    bool IsNeedChangeGrouping = false;
    TDateFilter SavedDateFilter;
    TDateFilter DateFilter;
    TRiskDeskTypeIndex TypeIndex{};
    QString SymbolName;
    QStringList SavedPeriod;
    QStringList Period;
    bool operator==(const TFilterRiskDeskSymbols&) const = default;
};

// --- other records ---------------------------------------------------------------------------------

// Whether profit shows in money and in pips.
struct TProfit {
    bool Currency = false;
    bool Pips = false;
    bool operator==(const TProfit&) const = default;
};

struct TShow {
    bool PendingOrders = false;
    bool Deposits = false;
    bool HistoryOperations = false;
};

// One account bound to a positions file for automatic copy trading.
struct TAccountAutoTradingSettings {
    std::int32_t AccountID = 0;
    QString PathToFile;
    std::uint8_t Coefficient = 1; // volume multiplier
};
using TAccountsAutoTradingSettings = std::vector<TAccountAutoTradingSettings>;

// The closed deal handed to the closed-deal editor.
struct TDealParams {
    std::int32_t OperationID = 0;
    std::int32_t TraderID = 0;
    QString SymbolName;
    QString OperationType;
    double Volume = 0;
    double Margin = 0;
    TDateTime OpenDateTime = 0;
    TDateTime CloseDateTime = 0;
    double OpenPrice = 0;
    double ClosePrice = 0;
    double QuoteClosePrice = 0;
    double DepositClosePrice = 0;
    double TakeProfit = 0;
    double StopLoss = 0;
    double SpendBonus = 0;
    double Swap = 0;
    std::int32_t TypeOfClosure = 0;
    double Commission = 0;
    double Profit = 0;
};

// How a stop-loss or take-profit limit of a pending-order dialog is entered.
enum TRestrictionState : std::uint8_t { rsNoRestriction, rsPips, rsPrice };

// --- key filters ------------------------------------------------------------------------------------
//
// A filter gets the typed character by reference and rejects it by setting it to character 0.
// The filters work on the state of an edit (text, caret, selection) rather than on a widget, so the
// dialogs hand them their edit's state and write back what the filter changed.

inline constexpr char16_t KeyBackspace = 8;
inline constexpr char16_t KeyCopy = 3;   // Ctrl+C
inline constexpr char16_t KeyPaste = 22; // Ctrl+V

// 0 to 9 only. Every digit-only field asks this: QChar::isDigit and \d take the digits of every
// script, which no number reader of the console (nor the server) reads.
inline bool IsDecimalDigit(QChar C) {
    return C >= u'0' && C <= u'9';
}
// Text is not empty and holds nothing but 0 to 9.
bool IsDecimalDigits(const QString& Text);

struct TEditState {
    QString Text;
    int SelStart = 0; // caret position, 0-based
    int SelLength = 0;
};

// A numeric edit: its limits, precision and current value (what a text that is no number reads as).
struct TNumericEditState : TEditState {
    double MinFloatValue = 0;
    double MaxFloatValue = 0;
    int Precision = 0;
    double FloatValue = 0;
};

// The clipboard as the paste guards see it.
struct TClipboardAccess {
    std::function<QString()> Text;
    std::function<void()> Clear;
};

void FilterDigitKey(QChar& Key);
void FilterLeadingBlankKey(const TEditState& Edit, QChar& Key);
void FilterQuoteKey(const TEditState& Edit, QChar& Key);
// Masked numeric edits: digits, separators and the copy/paste keys; a typed digit that would lift the
// value above Maximum is rejected. A limit of -1 means none. Edit may be null (no edit to check).
void FilterNumericKey(const TEditState* Edit, QChar& Key, double Maximum, double Minimum,
                      const TClipboardAccess& Clipboard, const QLocale& Locale = QLocale());
void CheckPasteRange(QChar& Key, const TEditState* Edit, double Maximum, double Minimum,
                     const TClipboardAccess& Clipboard, const QLocale& Locale = QLocale());
// Numeric edits with limits and a precision; the filter may edit Edit itself (then the key is #0).
void FilterEditNumericKey(TNumericEditState& Edit, QChar& Key, const TClipboardAccess& Clipboard,
                          const QLocale& Locale = QLocale());

// --- text routines ----------------------------------------------------------------------------------

// Trimmed of blanks and control characters, every single quote made a double quote.
QString TrimAndReplaceQuotes(const QString& Text);
bool IsFirstCharBlankOrQuote(const QString& Text);
// Cuts the digits after the locale's decimal separator beyond Decimals.
void LimitDecimalPlaces(QString& Text, int Decimals, const QLocale& Locale = QLocale());
// Puts PreviousText back when Text reads as a number above 9999999.9999999.
void RestoreIfAboveMaximum(QString& Text, const QString& PreviousText, const QLocale& Locale = QLocale());

// Date and time patterns with two-digit fields, in Qt's pattern letters (M month, m minute).
struct TShortFormatSettings {
    QString ShortDateFormat;
    QString LongTimeFormat;
};
// From the given patterns ("d.M.yyyy", "H:mm:ss"), or from the locale's short date and long time.
TShortFormatSettings GetShortFormatSettings(bool ShowSeconds, const QString& ShortDateFormat,
                                            const QString& LongTimeFormat);
TShortFormatSettings GetShortFormatSettings(bool ShowSeconds, const QLocale& Locale = QLocale());
// The locale's long time pattern without the time zone Qt puts into it ("h:mm:ss AP").
QString LocaleLongTimeFormat(const QLocale& Locale = QLocale());
// The first character of a date or time pattern that is no field letter, blank or quote; Fallback
// when there is none.
QChar PatternSeparator(const QString& Pattern, QChar Fallback);
// The character between the hours and minutes of the locale's long time (":", "." under fi_FI).
QChar LocaleTimeSeparator(const QLocale& Locale = QLocale());
// The one form every grid, report and export writes a date-time in, and reads back (the sort, the
// sheet's dates): "dd.mm.yyyy hh:nn", "dd.mm.yy hh:nn" with TwoDigitYear, "dd.mm.yyyy hh:nn:ss" with
// WithSeconds, "." between the date's fields and the locale's time separator between the time's
// ("25.12.2025 12.30" under fi_FI); empty for a value that is no date.
QString GridDateTimeText(TDateTime Value, bool TwoDigitYear = false, bool WithSeconds = false,
                         const QLocale& Locale = QLocale());
// Which of the forms a text was read in.
struct TGridDateTimeForm {
    bool TwoDigitYear = false;
    bool WithTime = true;
    bool WithSeconds = false;
    bool TwoDigitFields = true; // as the grids write it, each field of two digits
};
// A text in one of those forms, with ":" or the locale's time separator, or the date alone
// ("dd.mm.yyyy"); a two-digit year is this century's. False when the text is none of them, or names
// no real day or time.
bool ReadGridDateTimeText(const QString& Text, QDateTime& Value, TGridDateTimeForm* Form = nullptr,
                          const QLocale& Locale = QLocale());
// Value in the locale's short date and long time, as the server's clock gives it ("2/26/25 4:38:51 AM");
// empty when it names no valid day. Every text in the locale's short date and long time is written
// by this routine or the one below: none carries the desktop's zone.
QString ShortDateLongTimeText(TDateTime Value, const QLocale& Locale = QLocale());
// The same in the general form: the date alone when the time is midnight ("2/26/25").
QString GeneralDateTimeText(TDateTime Value, const QLocale& Locale = QLocale());
// A text those two write, read back in the same locale; false when it is none.
bool ReadShortDateLongTimeText(const QString& Text, QDateTime& Value, const QLocale& Locale = QLocale());
// The time of day of Value alone in the locale's long time ("2:40:29 PM").
QString LongTimeText(TDateTime Value, const QLocale& Locale = QLocale());
// The same in the long time of the short format settings with seconds, every field of two digits
// ("02:40:29 PM").
QString ShortFormatLongTimeText(TDateTime Value, const QLocale& Locale = QLocale());
// A time of day typed or shown in the locale's long time, or as "HH:mm:ss" (what a time mask holds);
// false when it is neither.
bool ReadLongTimeText(const QString& Text, QTime& Time, const QLocale& Locale = QLocale());

// --- order-type texts -------------------------------------------------------------------------------

// 105 "Buy", 104 "Sell", 100..103 the pending-order captions; 0 for any other text (case matters).
int OrderTypeTextToCode(const QString& Text);
void GetPendingOrderTypeView(int Code, int& ImageIndex, QString& Caption);
void GetDirectionView(int Code, int& ImageIndex, QString& Caption);
QString OrderTypeToText(int Code);
