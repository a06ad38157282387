#pragma once

// The small types of the data model: the link keys of the linkable objects, the model's lock, the
// enumerations and records the other parts of the model share.

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/all_codes_Unit.h"
#include "model/ModelClock.h"
#include "model/ModelLink.h"
#include "model/ModelRefData.h"
#include "model/Unit_QueryTypes_MainSettings.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

class TOptionPositions;
struct TOptionDeal;
class TSymbolGroup;

namespace Structure {

class TData;
class TTrader;
class TSymbol;
class TGroup;
class TPositions;
class TPendingOrders;
class THedgePositions;
class TCanceledPendingOrders;

template <> struct TLinkKey<TSymbol> {
    using Type = QString;
    static QString Of(const TSymbol& S);
};
template <> struct TLinkKey<TGroup> {
    using Type = int;
    static int Of(const TGroup& G);
};
template <> struct TLinkKey<TTrader> {
    using Type = int;
    static int Of(const TTrader& T);
};

// The model's one lock: held by the background sort of model arrays, by TFilters::Clear and by a
// filter while it frees accounts it owns.
extern std::recursive_mutex StructureLock;

// A reader of one member named by text, resolved once for many objects of a class (GetFieldValue
// looks the name up on every call); empty when the name resolves to nothing.
template <class T> using TFieldReader = std::function<QVariant(const T&)>;
// The member a name resolves to when FieldReader would read a plain floating field, so that one
// who reads it from many objects can fetch ahead; null for every other name. Defined for accounts,
// orders and deals.
template <class T> double T::*FloatMember(const QString& Name, const QString& InnerName);

// ---------------------------------------------------------------------------------------------
// Small types of the module

enum TToolDirection : uint8_t { tdUp, tdDown, tdEmpty };
using Unit_QueryTypes::TPriceStrategy;
using Unit_QueryTypes::TSettingConnectMobileApp;
using Unit_QueryTypes::TSymbolCoverageMarginStrategy;
using enum Unit_QueryTypes::TPriceStrategy;
using enum Unit_QueryTypes::TSettingConnectMobileApp;
using enum Unit_QueryTypes::TSymbolCoverageMarginStrategy;
enum TAdditionalParameter : uint8_t {
    apMargin,
    apVolume,
    apTakeProfit,
    apStopLoss,
    apSwap,
    apCommission,
    apTopBorder,
    apBottomBorder,
    apPayout,
    apOptionExpiration
};
// Bit n stands for the parameter of ordinal n.
using TAdditionalParametersSet = uint16_t;
constexpr TAdditionalParametersSet ApBit(TAdditionalParameter P) {
    return TAdditionalParametersSet(1u << P);
}
using TOrderType = uint8_t;
enum TJournalStatus : uint8_t { jsDownload, jsUpdate, jsOpen };

// Which account texts the account search compares with (the flags the main window keeps).
using ::TFilterSearchFields;

struct TServerMonitorInfo {
    TDateTime StartTime = 0;
    int OnlineClients = 0;
    int MaxClients = 0;
    qint64 TotalConnections = 0;
    QString MarketState;
    QString QuoteArchiveState;
    bool DatabasesState = false;
    QString ServerVersion;
    QString DBTradeVersion;
    QString DBQuotesVersion;
    bool CoverageState = false;
};

struct TJournalFileInfo {
    QString FileName;
    qint64 FileSize = 0;
    TJournalStatus Status = jsDownload;
    double FileDate = 0;
    QString FormattedFileName() const;
};
using TJournalFilesInfo = std::vector<TJournalFileInfo>;

// Raised by an operation a class leaves without an answer (the abstract getters).
class EAbstractError : public std::logic_error {
public:
    EAbstractError() : std::logic_error("Abstract Error") {}
};

} // namespace Structure
