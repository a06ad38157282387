#include "ClientLayer/PasswordPolicy.h"

#include <gtest/gtest.h>

namespace {

struct PolicyCase {
    const char* Password; // UTF-8
    bool Normal;
    bool Strict;
};

} // namespace

TEST(PasswordPolicy, NormalAndStrictRules) {
    const PolicyCase Cases[] = {
        {"Abcdef12", true, false},             // 8 characters: long enough for the normal rule only
        {"Abcde12", false, false},             // 7 characters
        {"abcdef12", false, false},            // no upper-case letter
        {"ABCDEF12", false, false},            // no lower-case letter
        {"Abcdefgh", false, false},            // no digit
        {"Abcdefgh12345678", false, false},    // 16 characters
        {"Abcdefgh1234567", true, false},      // 15 characters, no special
        {"Abcdefgh1!", true, true},            // 10 characters with a special
        {"Abcdefgh12", true, false},           // 10 characters, no special
        {"Abcdefgh1*", true, false},           // the asterisk lies only in the normal rule's range
        {"Abcdefgh1!Abcdefgh1!", false, true}, // 20 characters
        {"Abcdefgh1!Abcdefgh1!x", false, false},
        {"Abc1*+,./", true, false},
        {"Abc1^\\_[]", true, false}, // the caret is not one of the strict specials
        {"Abcd1\\_[]/-()", true, true},
        {"Abc1 defg", false, false}, // a space is not allowed
        {"Abc1{};:=@#$%", true, true},
        {"Abcdéfg1", false, false}, // no letters outside the Latin alphabet
        {"Abcdefgh1!ж", false, false},
        {"Абвгдеж1Z", false, false},
        {"", false, false},
        {"Abcdef12\n", false, false}, // a trailing line feed is not part of a valid password
        {"Abcdefgh1!\n", false, false},
    };
    for (const PolicyCase& C : Cases) {
        const QString Password = QString::fromUtf8(C.Password);
        SCOPED_TRACE(C.Password);
        EXPECT_EQ(CheckPasswordPolicy(Password, false), C.Normal);
        EXPECT_EQ(CheckPasswordPolicy(Password, true), C.Strict);
    }
}
