/*
 * Turns the text form of a group's weekly sessions into times of day and back, keeps the shared
 * list of symbol groups, and supplies the date arithmetic for trading-time tests. Session text is
 * first split into items, then read five at a time, and a group of five reaches the weekly table
 * only once it has passed its checks. The list guards its vector with a recursive mutex, so a
 * thread already holding Lock can still call the lookups. The current list sits in one global slot
 * and is replaced as a whole.
 */
#include "model/nlSymbolGroups.h"

#include "ClientLayer/LogUnit.h"
#include "ClientLayer/SharedGlobal.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

using DateTimeUnit::cMSecsPerDay;

// Splits like a delimited text list: items end at ";" or at blanks and control characters, an
// item in double quotes is one item (a doubled quote inside stands for one), and a text ending in
// ";" yields one more, empty item.
QStringList SplitDelimited(const QString& Text) {
    QStringList Items;
    const qsizetype N = Text.size();
    qsizetype P = 0;
    auto IsBlank = [&](qsizetype I) {
        return I < N && Text.at(I).unicode() >= 1 && Text.at(I).unicode() <= ' ';
    };
    while (IsBlank(P))
        ++P;
    // A NUL character ends the text early: IsBlank excludes it and an unquoted item stops at it,
    // so what follows is dropped.
    while (P < N && Text.at(P).unicode() != 0) {
        QString Item;
        if (Text.at(P) == QLatin1Char('"')) {
            ++P;
            // Without a closing quote the item runs to the end of the text.
            while (P < N) {
                if (Text.at(P) == QLatin1Char('"')) {
                    if (P + 1 < N && Text.at(P + 1) == QLatin1Char('"')) {
                        Item += QLatin1Char('"');
                        P += 2;
                        continue;
                    }
                    ++P;
                    break;
                }
                Item += Text.at(P++);
            }
        } else {
            const qsizetype Start = P;
            while (P < N && Text.at(P).unicode() > ' ' && Text.at(P) != QLatin1Char(';'))
                ++P;
            Item = Text.mid(Start, P - Start);
        }
        Items << Item;
        while (IsBlank(P))
            ++P;
        if (P < N && Text.at(P) == QLatin1Char(';')) {
            // "1;0;0;23;59;" therefore gives six items, the last one empty; the loop bound in
            // ParseTradeMode allows for it.
            if (P + 1 >= N)
                Items << QString();
            do
                ++P;
            while (IsBlank(P));
        }
    }
    return Items;
}

// One session group, checked as a whole before anything is written.
bool ParseSessionGroup(const QStringList& Items, qsizetype First, int& Day, TTradeTime& Session) {
    // The caller must ensure that five items exist from First on. Day and Session may be partly
    // filled when the result is false, so they are usable only after true.
    int Values[5];
    for (int K = 0; K < 5; ++K) {
        bool Ok = false;
        Values[K] = Items.at(First + K).toInt(&Ok);
        if (!Ok)
            return false;
    }
    Day = Values[0];
    if (Day < 1 || Day > 7)
        return false;
    // 9;0;17;30 ends at 17:30:59.999, making the end minute inclusive, while 0;0;0;0 stays a
    // session of no length instead of lasting a minute.
    const bool ZeroLength = Values[1] == Values[3] && Values[2] == Values[4];
    return nlSymbolGroups::TryEncodeTime(Values[1], Values[2], 0, 0, Session.StartTime) &&
           nlSymbolGroups::TryEncodeTime(Values[3], Values[4], ZeroLength ? 0 : 59, ZeroLength ? 0 : 999,
                                         Session.EndTime);
}

// constinit guarantees initialization before any dynamic initializer runs, so start-up order
// cannot matter here.
constinit TSharedGlobal<TSymbolGroups> GGroups;

} // namespace

void TSymbolGroup::ParseTradeMode(const QString& StringTradeMode) {
    const QStringList Items = SplitDelimited(StringTradeMode);
    // The size is signed, so an empty list gives the bound -1 and no pass. Stepping by five even
    // after a rejected group keeps the following groups aligned.
    for (qsizetype I = 0; I < Items.size() - 1; I += 5) {
        if (I + 5 > Items.size()) {
            LogError(QStringLiteral("TSymbolGroup.ParseTradeMode"),
                     QStringLiteral("incomplete session at item %1 of \"%2\" ignored")
                         .arg(I)
                         .arg(StringTradeMode));
            break;
        }
        int Day = 0;
        TTradeTime Session;
        if (!ParseSessionGroup(Items, I, Day, Session)) {
            LogError(
                QStringLiteral("TSymbolGroup.ParseTradeMode"),
                QStringLiteral("invalid session \"%1\" ignored").arg(Items.mid(I, 5).join(QLatin1Char(';'))));
            continue;
        }
        // Day is within 1 to 7 here, so the index cannot throw. When a day is named twice, the
        // later session wins.
        TradeMode[Day] = Session;
    }
}

// Seconds are dropped, yet ParseTradeMode restores them: 17:30:59.999 is written as 17;30 and read
// back as the same end.
QString TSymbolGroup::TradeModeToString() const {
    QString Result;
    for (int Day = 1; Day <= 7; ++Day) {
        int SH = 0, SM = 0, EH = 0, EM = 0;
        nlSymbolGroups::DecodeHourMinute(TradeMode[Day].StartTime, SH, SM);
        nlSymbolGroups::DecodeHourMinute(TradeMode[Day].EndTime, EH, EM);
        Result += QStringLiteral("%1;%2;%3;%4;%5;").arg(Day).arg(SH).arg(SM).arg(EH).arg(EM);
    }
    return Result;
}

// Null groups are refused because the lookups dereference every entry unchecked.
void TSymbolGroups::Add(std::shared_ptr<TSymbolGroup> Group) {
    if (!Group)
        return;
    std::lock_guard<std::recursive_mutex> Guard(FAccessCS);
    FItems.push_back(std::move(Group));
}

int TSymbolGroups::Count() const {
    std::lock_guard<std::recursive_mutex> Guard(FAccessCS);
    return static_cast<int>(FItems.size());
}

std::shared_ptr<TSymbolGroup> TSymbolGroups::GetItem(int Index) const {
    std::lock_guard<std::recursive_mutex> Guard(FAccessCS);
    // The sign is tested before the cast, which would turn a negative index into a huge one. An
    // index taken from Count can be outdated unless Lock is held across both calls.
    if (Index < 0 || static_cast<size_t>(Index) >= FItems.size()) {
        LogError(QStringLiteral("TSymbolGroups.GetItem"), QStringLiteral("index %1 out of range").arg(Index));
        return nullptr;
    }
    return FItems[static_cast<size_t>(Index)];
}

// The returned list is a snapshot: later additions don't show in it, but its groups are the same
// shared objects.
QList<std::shared_ptr<TSymbolGroup>> TSymbolGroups::Items() const {
    std::lock_guard<std::recursive_mutex> Guard(FAccessCS);
    return QList<std::shared_ptr<TSymbolGroup>>(FItems.begin(), FItems.end());
}

std::shared_ptr<TSymbolGroup> TSymbolGroups::GetSymbolGroup(std::int32_t GroupID) const {
    std::lock_guard<std::recursive_mutex> Guard(FAccessCS);
    for (const auto& Group : FItems)
        if (Group->ID == GroupID)
            return Group;
    return nullptr;
}

std::shared_ptr<TSymbolGroup> TSymbolGroups::GetSymbolGroup(const QString& GroupName) const {
    // Upper-cased once, before locking, to keep the work under the lock small.
    const QString Upper = GroupName.toUpper();
    std::lock_guard<std::recursive_mutex> Guard(FAccessCS);
    for (const auto& Group : FItems)
        if (Group->Name.toUpper() == Upper)
            return Group;
    return nullptr;
}

std::int32_t TSymbolGroups::GetSymbolGroupID(const QString& GroupName) const {
    const auto Group = GetSymbolGroup(GroupName);
    return Group ? Group->ID : -1;
}

bool TSymbolGroups::IsContains(std::int32_t GroupID) const {
    return GetSymbolGroup(GroupID) != nullptr;
}

bool TSymbolGroups::IsContains(const QString& GroupName) const {
    return GetSymbolGroup(GroupName) != nullptr;
}

namespace nlSymbolGroups {

// The caller becomes a co-owner, so a list in use survives being replaced. Keep the pointer for a
// series of calls, as a second call may return another list.
std::shared_ptr<TSymbolGroups> SymbolGroups() {
    return GGroups.Get();
}

void SetSymbolGroups(std::shared_ptr<TSymbolGroups> Groups) {
    GGroups.Set(std::move(Groups));
}

int DayOfWeek(TDateTime Value) {
    const QDate Date = DateTimeUnit::DateOfDateTime(Value);
    // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to 1, Monday to 2 and
    // Saturday to 7. The 0 for an invalid date must not be used as a TTradeMode index, which would
    // throw.
    return Date.isValid() ? Date.dayOfWeek() % 7 + 1 : 0;
}

double TimeOf(TDateTime Value) {
    return DateTimeUnit::TimeOfDay(Value);
}

TDateTime DateOf(TDateTime Value) {
    // Truncation goes towards zero, so -1.25 gives day -1; rounding down would give -2, the day
    // before.
    return std::trunc(Value);
}

// Time is left as it was on failure. 24:00 is refused, so the latest value is 23:59:59.999, just
// below 1.
bool TryEncodeTime(int Hour, int Minute, int Second, int MilliSecond, double& Time) {
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || MilliSecond < 0 ||
        MilliSecond > 999)
        return false;
    Time = (Hour * 3600000.0 + Minute * 60000.0 + Second * 1000.0 + MilliSecond) / double(cMSecsPerDay);
    return true;
}

void DecodeHourMinute(double Time, int& Hour, int& Minute) {
    // Negative values become midnight, and a time that rounds up to a full day wraps to 0:00
    // instead of giving hour 24.
    const qint64 Ms = std::max<qint64>(DateTimeUnit::MSecsOfDay(Time), 0) % cMSecsPerDay;
    Hour = static_cast<int>(Ms / 3600000);
    Minute = static_cast<int>(Ms % 3600000 / 60000);
}

int YearOf(TDateTime Value) {
    const QDate Date = DateTimeUnit::DateOfDateTime(Value);
    return Date.isValid() ? Date.year() : 0;
}

TDateTime IncMonth(TDateTime Value, int Months) {
    const QDate Date = DateTimeUnit::DateOfDateTime(Value);
    if (!Date.isValid())
        return Value;
    const double Days = static_cast<double>(DateTimeUnit::DateTimeEpoch().daysTo(Date.addMonths(Months)));
    // Before the epoch the time of day is still counted forward within its day, so it is
    // subtracted: day -1 at 06:00 is -1.25, not -0.75.
    return Days >= 0 ? Days + TimeOf(Value) : Days - TimeOf(Value);
}

} // namespace nlSymbolGroups
