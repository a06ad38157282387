#pragma once

// The demo peer's request table: for every request code it serves, how many values the request
// carries, of which kinds, and which values are allowed. Written from the protocol's request
// layouts, not from the console's request builders, so that a console fault shows as a refusal.
//
// A request that breaks the table is refused and logged as malformed, with 161 "Message is wrong"
// (a value missing or left over, of the wrong kind, or outside its range or set: an order kind, an
// option type, a sort column, the ID of a symbol group or prototype server that does not exist),
// or, where the protocol has a result of its own for the broken value, with that one: 170 a group
// that does not exist, 181 a price, 182 a volume, 186 a password, 197 a minimum lot, 213 a
// position step, 226 an amount.

#include "DemoDataSet.h"

#include "NetworkLayer/unit_Messaging.h"

#include <QString>

#include <cstdint>
#include <optional>

struct TDemoMalformed {
    int Index = -1; // the value that breaks the rule (0-based); -1: the request as a whole
    uint8_t Result = 161;
    QString Rule;
};

// Checks a request against the table; none when it is well formed. ManagerID: the logged-in
// manager (0 before the login), for the requests whose layout depends on it.
std::optional<TDemoMalformed> DemoCheckRequest(const TBaseMessage& Request, const TDemoDataSet& Data,
                                               int ManagerID);

// A value as it was sent, for the log: dates as dates, texts quoted.
QString DemoValueText(const TParameter& Value);

// Whether the value at Index of a request of that code is a password (kept out of the log).
bool DemoIsSecretValue(int Code, int Index);

// The password rules: the normal one of account passwords, the strict one of manager logins.
bool DemoPasswordAllowed(const QString& Password, bool Strict);
