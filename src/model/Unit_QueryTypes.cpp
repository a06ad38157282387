#include "model/Unit_QueryTypes.h"

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/LogUnit.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <algorithm>
#include <cmath>

namespace Unit_QueryTypes {

QString DateTimeToStr(TDateTime Value) {
    return GeneralDateTimeText(Value);
}

namespace {

// The time of day in whole milliseconds, so that a session's last millisecond is inside it
// whatever the rounding of the date added to it.
qint64 MsOfDay(TDateTime Value) {
    return DateTimeUnit::MSecsOfDay(Value);
}

} // namespace

QString TArchiveQuote::ToString() const {
    return QStringLiteral("[Open = ") + Open + QStringLiteral(", Close = ") + Close +
           QStringLiteral(", High = ") + High + QStringLiteral(", Low = ") + Low +
           QStringLiteral(", Volume = ") + Volume + QStringLiteral(", DateTime = ") +
           DateTimeToStr(DateTime) + QStringLiteral("]");
}

bool IsValidCoverageMarginStrategy(std::uint8_t Value) {
    return Value < 3;
}

bool IsValidCalculationType(std::uint8_t Value) {
    return Value < 4;
}

bool IsValidSpreadType(std::int32_t Value) {
    return Value == 0 || Value == 1;
}

bool IsValidTradeForbidden(std::int32_t Value) {
    return Value == 0 || Value == 1;
}

bool IsNotNegative(std::int32_t Value) {
    return Value >= 0;
}

QString GetFirstIP(const QString& IPText) {
    QString Result = IPText;
    Result.remove(QLatin1Char(' '));
    const qsizetype Comma = Result.indexOf(QLatin1Char(','));
    return Comma >= 0 ? Result.left(Comma) : Result;
}

bool IsHolidayTime(const nlSymbolsList::TSymbol* Symbol, TDateTime Time) {
    const auto Groups = nlSymbolGroups::SymbolGroups();
    if (!Symbol || !Groups)
        return true;
    Groups->Lock();
    bool Result = true; // no group: never trades
    if (const auto Group = Groups->GetSymbolGroup(Symbol->SymbolGroupID)) {
        Result = false;
        for (const auto& Holiday : Group->Holidays)
            if (Holiday && Holiday->StartDate() <= Time && Time <= Holiday->EndDate()) {
                Result = true;
                break;
            }
    }
    Groups->UnLock();
    return Result;
}

bool IsInTradeSession(const nlSymbolsList::TSymbol* Symbol, TDateTime Time) {
    const auto Groups = nlSymbolGroups::SymbolGroups();
    if (!Symbol || !Groups)
        return false;
    Groups->Lock();
    bool Result = false;
    // A time that is no date (not finite, out of range) is outside every session.
    if (const auto Group =
            DateTimeUnit::IsValidDateTime(Time) ? Groups->GetSymbolGroup(Symbol->SymbolGroupID) : nullptr) {
        const TTradeTime& Session = Group->TradeMode[nlSymbolGroups::DayOfWeek(Time)];
        const qint64 TimeOfDay = MsOfDay(Time);
        Result = MsOfDay(Session.StartTime) <= TimeOfDay && TimeOfDay <= MsOfDay(Session.EndTime);
    }
    Groups->UnLock();
    return Result;
}

bool IsTradeTime(const nlSymbolsList::TSymbol* Symbol, TDateTime Time) {
    return Symbol && !IsHolidayTime(Symbol, Time) && IsInTradeSession(Symbol, Time) && !Symbol->IsRemoved;
}

bool IsSymbolTradeTime(const QString& SymbolName, TDateTime Time) {
    const auto List = nlSymbolsList::SymbolsList();
    if (!List)
        return false;
    const nlSymbolsList::TSymbol* Symbol = List->GetFI(SymbolName);
    return Symbol && IsTradeTime(Symbol, Time);
}

bool IsArchiveQuoteTradeTime(const QString& SymbolName, int Period, bool CheckSession, TDateTime BarTime) {
    using namespace nlSymbolGroups;
    if (!DateTimeUnit::IsValidDateTime(BarTime))
        return false;
    // This runs on the import thread: the symbol is read under the list's lock, as the main thread
    // may change or delete it meanwhile.
    bool Known = false;
    std::int32_t GroupID = 0;
    if (const auto List = nlSymbolsList::SymbolsList()) {
        List->LockList();
        if (const nlSymbolsList::TSymbol* Symbol = List->GetFI(SymbolName)) {
            Known = true;
            GroupID = Symbol->SymbolGroupID;
        }
        List->UnlockList();
    }
    if (!Known) {
        LogMessage(QStringLiteral("IsArchiveQuoteTradeTime: symbol ") + SymbolName +
                       QStringLiteral(" not found"),
                   QStringLiteral("Info"), 0);
        return false;
    }
    const auto Groups = SymbolGroups();
    if (!Groups)
        return false;
    Groups->Lock();
    struct TUnlock {
        const TSymbolGroups& G;
        ~TUnlock() { G.UnLock(); }
    } Unlock{*Groups};
    const auto Group = Groups->GetSymbolGroup(GroupID);
    if (!Group) {
        LogMessage(QStringLiteral("IsArchiveQuoteTradeTime: no symbol group %1 of ").arg(GroupID) +
                       SymbolName,
                   QStringLiteral("Info"), 0);
        return false;
    }
    // Holidays recur every year on the same calendar dates; one that crosses a year end moves its
    // end before its start and so never matches.
    const int BarYear = YearOf(BarTime);
    for (const auto& Holiday : Group->Holidays) {
        if (!Holiday)
            continue;
        const TDateTime Start = IncMonth(Holiday->StartDate(), 12 * (BarYear - YearOf(Holiday->StartDate())));
        const TDateTime End = IncMonth(Holiday->EndDate(), 12 * (BarYear - YearOf(Holiday->EndDate())));
        if (Start <= BarTime && BarTime <= End)
            return false;
    }
    if (!CheckSession)
        return true;
    // Compared within the bar's day, in whole milliseconds.
    const TTradeTime& Session = Group->TradeMode[DayOfWeek(BarTime)];
    qint64 Start = MsOfDay(Session.StartTime);
    if (Period == 60)
        Start -= Start % 3600000; // the hourly bar opens at the full hour of the session's start
    const qint64 End = MsOfDay(Session.EndTime);
    const qint64 Bar = MsOfDay(BarTime);
    return std::llabs(End - Start) / 60000 != 0 && Start <= Bar && Bar <= End;
}

} // namespace Unit_QueryTypes
