/*
 * Checks the translation between result codes on the wire, result values and their texts, and the
 * object that holds a request until its answer is delivered. The two meet in Deliver, which takes
 * a wire code and hands the handler a result value, along with the request and the answer. Codes
 * that have a text but no value are the special case in both tests: conversion throws, while
 * delivery goes on with a substitute result.
 */
#include "NetworkLayer/Unit_CallbackedMessage.h"

#include "ClientLayer/LogUnit.h"

#include <gtest/gtest.h>

TEST(RequestResults, WireTable) {
    // Every byte of the range: its value (or none) and its text.
    struct TRow {
        int Wire;
        int Ordinal; // -1: no value
        const char* Text;
    };
    // Values do not follow the order of the codes, so no fixed offset converts one into the other:
    // 169 is 12, 170 is 10 and 193 is 0. Inserting or moving an enumerator shifts the numbers this
    // table relies on.
    const TRow Rows[] = {
        {160, 1, "Error on server"},
        {161, 2, "Message is wrong"},
        {162, 3, "Success"},
        {163, 4, "Quote is changed"},
        {164, 5, "Market closed"},
        {165, 6, "No connection"},
        {166, 7, "Margin level"},
        {167, 8, "Wrong password"},
        {168, 9, "Already authorized"},
        {169, 12, "Trade forbidden"},
        {170, 10, "Operation forbidden"},
        {171, 11, "Stop level"},
        {172, 13, "Broker operation forbidden"},
        {173, 14, "Too much orders"},
        {174, 15, "Ip forbidden"},
        {175, 16, "Archive is not found"},
        {176, 17, "Query processing"},
        {177, 18, "Symbol is used"},
        {178, 19, "Symbol group is used"},
        {179, 20, "Close only allowed"},
        {180, 21, "Long only allowed"},
        {181, 22, "Invalid price"},
        {182, 23, "Invalid volume"},
        {183, 24, "Position freezed"},
        {184, 25, "Order already activated"},
        {185, 26, "Order already deleted"},
        {186, 27, "Invalid new password"},
        {187, 28, "Option settings already exists"},
        {188, 29, "Option settings not exists"},
        {189, 30, "Option settings is used"},
        {190, -1, "No such client in DB"},
        {191, -1, "Precision mismatch"},
        {192, 32, "Symbol not found"},
        {193, 0, "Fake positions recovering is forbidden"},
        {194, 31, "Symbol already exist"},
        {195, 33, "Archive is loading"},
        {196, -1, "Invalid terminal version"},
        {197, 34, "Incorrect minimum lot"},
        {198, 35, "The currency is not the same"},
        {199, 36, "Option position can not be closed after stop time"},
        {200, 37, "Symbol group with that name already exists"},
        {201, 38, "Option with such parameters already exists"},
        {202, 39, "Not enough money"},
        {203, 40, "Maximum number of accounts is exceeded"},
        {204, 41, "Maximum number of groups is exceeded"},
        {205, 42, "Maximum number of managers is exceeded"},
        {206, -1, "Invalid parameter"},
        {207, -1, "Incorrect data"},
        {208, 43, "This group of accounts is already exists"},
        {209, -1, "The allowed number of requests per second has been exceeded"},
        {210, 44, "The log file was not found on the server"},
        {211, -1, "Invalid URI"},
        {212, -1, "Incorrect parameter commandCode value"},
        {213, 45, "Invalid Position Step"},
        {214, 46, "Trade with robots forbidden"},
        {215, -1, "Demo account deposit limit has been reached"},
        {216, -1, "Trading in Investor mode is forbidden"},
        {217, -1, "Trade on live account is forbidden"},
        {218, 47, "Unable to delete this account as there are covered positions"},
        {219, 48, "Unable to delete this group as there are covered positions"},
        {220, 49, "Error when restoring an archive account"},
        {221, -1, "No such position in DB"},
        {222, -1, "Demo/Live type mismatch"},
        {223, -1, "Trading on this symbol is forbidden"},
        {224, -1, "Trade type Mismatch"},
        {225, 50, "This account is unavailable in the desktop version"},
        {226, 51, "Invalid amount"},
        {227, 52, "Access restricted"},
        {228, -1, "No access rights"},
    };
    // Codes 160 to 228 make 228 - 160 + 1 = 69 rows. The loop below visits just the rows present,
    // so a dropped one would go unnoticed without this check.
    ASSERT_EQ(std::size(Rows), 69u);
    int Values = 0;
    for (const TRow& R : Rows) {
        SCOPED_TRACE(R.Wire);
        EXPECT_EQ(ErrorCodeText(R.Wire), QString::fromLatin1(R.Text));
        // DeliveredResult handles the same codes without throwing: a code with no value comes back
        // with HasValue false, rrErrorOnServer and an explaining text.
        const TDeliveredResult D = DeliveredResult(R.Wire);
        if (R.Ordinal < 0) {
            try {
                WireToResultCode(R.Wire);
                ADD_FAILURE();
            } catch (const std::runtime_error& E) {
                EXPECT_EQ(std::string(E.what()), "wrong error code: " + std::to_string(R.Wire));
            }
            EXPECT_FALSE(D.HasValue);
            EXPECT_EQ(D.Result, rrErrorOnServer);
            // Code 190 gives "wrong error code: 190 (No such client in DB)". The part in brackets
            // is the text of the code.
            EXPECT_EQ(
                D.Text,
                QStringLiteral("wrong error code: %1 (%2)").arg(R.Wire).arg(QString::fromLatin1(R.Text)));
        } else {
            ++Values;
            const auto Value = TRequestResult(R.Ordinal);
            EXPECT_EQ(WireToResultCode(R.Wire), Value);
            // Converting back also rules out duplicates: if two rows had the same value, one of
            // them would get the other's code here.
            EXPECT_EQ(ResultCodeToWire(Value), R.Wire);
            EXPECT_EQ(ResultCodeText(Value), QString::fromLatin1(R.Text));
            EXPECT_TRUE(D.HasValue);
            EXPECT_EQ(D.Result, Value);
        }
    }
    // Sixteen of the 69 rows have no value, which leaves 53, numbered 0 to 52. A new enumerator
    // without a row breaks this equality.
    EXPECT_EQ(Values, RequestResultCount);
    // 159 and 229 lie just outside the table, 0 and 255 at the ends of a byte. These codes have no
    // text, so the message ends without brackets.
    for (int Outside : {0, 159, 229, 255}) {
        EXPECT_THROW(WireToResultCode(Outside), std::runtime_error);
        EXPECT_EQ(DeliveredResult(Outside).Text, QStringLiteral("wrong error code: %1").arg(Outside));
        EXPECT_TRUE(ErrorCodeText(Outside).isEmpty());
    }
    // The highest value is 52, so 53 is the first that has no code.
    EXPECT_THROW(ResultCodeToWire(TRequestResult(53)), std::runtime_error);

    int Final = 0;
    // Scanning the whole byte range and requiring exactly seven hits means that the list below is
    // complete: a further final code would raise the count.
    for (int W = 0; W < 256; ++W)
        Final += IsFinalResult(W) ? 1 : 0;
    EXPECT_EQ(Final, 7);
    for (int W : {162, 167, 170, 174, 175, 176, 195})
        EXPECT_TRUE(IsFinalResult(W)) << W;
}

// The pending request takes over both messages through unique_ptr and passes the handler plain
// pointers to them, so the handler sees the very same objects without owning them.
TEST(PendingRequest, OwnershipAndDelivery) {
    std::vector<std::tuple<TBaseMessage*, TBaseMessage*, TRequestResult>> Calls;
    auto Handler = [&](TBaseMessage* Req, TBaseMessage* Ans, TRequestResult R) {
        Calls.emplace_back(Req, Ans, R);
    };

    auto Request = std::make_unique<TBaseMessage>(2001);
    // The address has to be taken before the move, because Request is null afterwards.
    TBaseMessage* RequestPtr = Request.get();
    TCallbackedMessage P(std::move(Request), Handler, mptHigh, 3, 2002);
    EXPECT_EQ(P.Request(), RequestPtr);
    EXPECT_EQ(P.Answer(), nullptr);
    EXPECT_EQ(P.AnswerCode(), 2002);
    EXPECT_EQ(P.RepeatCount(), 3);
    EXPECT_EQ(P.Priority, mptHigh);

    P.SetAnswer(std::make_unique<TBaseMessage>(2002));
    TBaseMessage* AnswerPtr = P.Answer();
    QStringList Log;
    // The sink is global and refers to the local Log, so it must be taken out again before this
    // function ends.
    SetLogSink([&](const QString& Text, const QString&, int, int) { Log << Text; });
    P.Deliver(162);
    P.Deliver(190); // no value: still delivered, as a failure
    SetLogSink({});
    // Only the code without a value leaves a line in the log; the success before it is silent.
    EXPECT_EQ(Log, QStringList{QStringLiteral("FireOnAnswer: wrong error code: 190 (No such client in DB)")});
    // The handler runs once per delivery, and delivering does not use up the request or the
    // answer.
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0], std::make_tuple(RequestPtr, AnswerPtr, rrSuccess));
    EXPECT_EQ(std::get<2>(Calls[1]), rrErrorOnServer);

    TCallbackedMessage NoHandler(std::make_unique<TBaseMessage>(1), nullptr, mptLow, 1, 0);
    NoHandler.Deliver(162); // nothing to call

    // The repeat count must be at least 1, so zero is refused just like a negative number.
    for (int Bad : {0, -1}) {
        try {
            TCallbackedMessage X(std::make_unique<TBaseMessage>(1), Handler, mptLow, Bad, 0);
            ADD_FAILURE();
        } catch (const std::invalid_argument& E) {
            EXPECT_STREQ(E.what(), "can't repeat less then 0 times");
        }
    }
}
