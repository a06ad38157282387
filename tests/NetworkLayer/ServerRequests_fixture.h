#pragma once

// Recording connection object for the request catalogue: keeps every pending request instead of
// queuing it, answers the archive hand-over and the clock from fields.

#include "NetworkLayer/Unit_ServerRequests.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// The clock a test connection object answers CurrentDateTime from.
class TTestClock {
public:
    virtual ~TTestClock() = default;
    TDateTime Now = 0;
};

class TRecordingRequests : public TServerRequests, public TTestClock {
public:
    struct TArchiveCall {
        bool Last = false;
        QString SymbolName;
        TPeriodCode Period{};
        TDateTime StartDate = 0, FinishDate = 0;
        int CandleCount = 0;
        TMessagePriorityTypes Priority = mptLow;
        int RepeatCount = 0;
        bool IsBacktesting = false;
        bool HasHandler = false;
    };

    std::vector<std::unique_ptr<TCallbackedMessage>> Pushed;
    std::vector<TArchiveCall> ArchiveCalls;

    TCallbackedMessage& Last() { return *Pushed.back(); }

protected:
    // Recorded as the link's request thread takes it up: it was sent.
    void PushRequest(TCallbackedMessage* Request) override {
        Request->MarkTaken();
        Pushed.emplace_back(Request);
    }
    TDateTime CurrentDateTime() const override { return Now; }
    void ArchiveGetQuoteArchive(const QString& SymbolName, TPeriodCode Period, TDateTime StartDate,
                                TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                                TMessagePriorityTypes Priority, int RepeatCount,
                                bool IsBacktesting) override {
        ArchiveCalls.push_back({false, SymbolName, Period, StartDate, FinishDate, 0, Priority, RepeatCount,
                                IsBacktesting, bool(OnAnswer)});
    }
    void ArchiveGetQuoteArchiveLast(const QString& SymbolName, TPeriodCode Period, int CandleCount,
                                    TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                    int RepeatCount) override {
        ArchiveCalls.push_back(
            {true, SymbolName, Period, 0, 0, CandleCount, Priority, RepeatCount, false, bool(OnAnswer)});
    }
};

// One expected value: its wire tag and value. An invalid Value with tag 3 stands for the random
// filler (any Int32 from 0 to 2147483646).
struct TWireValue {
    int Tag;
    QVariant Value;
};

inline TWireValue I(qint32 V) {
    return {3, QVariant::fromValue<qint32>(V)};
}
inline TWireValue B(quint8 V) {
    return {17, QVariant::fromValue<uint>(V)};
}
inline TWireValue J(qint64 V) {
    return {20, QVariant::fromValue<qlonglong>(V)};
}
inline TWireValue D(double V) {
    return {5, QVariant::fromValue<double>(V)};
}
inline TWireValue T(double V) {
    return {7, QVariant::fromValue<double>(V)};
}
inline TWireValue L(bool V) {
    return {11, QVariant::fromValue<bool>(V)};
}
inline TWireValue S(const QString& V) {
    return {258, QVariant::fromValue<QString>(V)};
}
inline TWireValue S(const char* V) {
    return S(QString::fromUtf8(V));
}
inline TWireValue Random() {
    return {3, QVariant()};
}

namespace RequestCatalogue {

using TCall = std::function<void(TServerRequests&, TRequestAnswerHandler)>;

// One request method called with sample arguments, and what it must queue.
struct TCase {
    const char* Name;
    TCall Call;
    int Code;
    int AnswerCode;
    TMessagePriorityTypes Priority;
    int RepeatCount;
    std::vector<TWireValue> Values;
    bool IsAlgoRequest = false;
};

void PrintTo(const TCase& Case, std::ostream* Out);

// Every request method at least once; the priority and tries are the defaults.
std::vector<TCase> Cases();
// The case of that name (the catalogue's names are unique).
const TCase& CaseNamed(const char* Name);

::testing::AssertionResult SameValue(const TParameter& Got, const TWireValue& Want);

// The passwords and keys the sample arguments below carry.
QStringList SecretTexts();

// Sample arguments that carry secrets.
Unit_QueryTypes::TRealClientParams ClientParams();
Unit_QueryTypes::TBrokerParams BrokerParams();
Unit_QueryTypes::TServerMainSettingsInfo MainSettings();

} // namespace RequestCatalogue
