/*
 * Checks that the message and request tables agree with their lookup functions, row by row, and
 * that codes without a row yield null.
 */
#include "messages/Messages_fixture.h"

#include <gtest/gtest.h>

namespace {

// The lookups search the tables by halving: a row out of order would be unreachable.
TEST(DispatchTablesTest, EveryRowIsFoundByItsCode) {
    int Count = 0;
    const TMessageDecoderEntry* Messages = MessageDecoderTable(Count);
    ASSERT_GT(Count, 0);
    for (int I = 0; I < Count; ++I) {
        // Comparing addresses also catches a duplicate code: the lookup returns one of the two
        // rows, so the other one fails.
        EXPECT_EQ(FindMessageDecoder(Messages[I].Code), &Messages[I]) << Messages[I].Code;
        EXPECT_NE(Messages[I].Decoder, nullptr);
    }
    const TRequestAnswerEntry* Requests = RequestAnswerTable(Count);
    for (int I = 0; I < Count; ++I) {
        EXPECT_EQ(FindRequestAnswer(Requests[I].RequestCode), &Requests[I]) << Requests[I].RequestCode;
        // Holds both ways: a decoding route needs a decoder, and other routes must have none.
        EXPECT_EQ(Requests[I].Route == arDecode, Requests[I].Decoder != nullptr) << Requests[I].RequestCode;
    }
    for (int Code : {0, 14, 28, 29, 43, 69, 78, 152, 999999}) {
        EXPECT_EQ(FindMessageDecoder(Code), nullptr) << Code;
    }
}

} // namespace
