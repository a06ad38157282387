/*
 * Checks that close codes 210 to 219 turn into captions and back, and that group error codes give
 * their texts. Both directions read the current caption variables, so a changed language takes
 * effect at once.
 */
#include "ClientLayer/Captions.h"
#include "ClientLayer/CloseTypeTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(CloseTypeTexts, BothWaysInTheCurrentLanguage) {
    QString Text = QStringLiteral("unchanged");
    CloseTypeText(209, Text);
    EXPECT_EQ(Text, "unchanged");
    for (int Code = 210; Code <= 219; ++Code) {
        CloseTypeText(Code, Text);
        EXPECT_EQ(CloseTypeFromText(Text), Code) << Text.toStdString();
    }
    CloseTypeText(213, Text);
    EXPECT_EQ(Text, "Closed by pending order");

    // The caption is a global that other tests may read, so it is put back at the end. While it is
    // replaced, the old English text is no longer recognised and gives 0.
    const QString Saved = cOS_ClosedByClient;
    cOS_ClosedByClient = QStringLiteral("Закрыто клиентом");
    CloseTypeText(210, Text);
    EXPECT_EQ(Text, cOS_ClosedByClient);
    EXPECT_EQ(CloseTypeFromText(QStringLiteral("Closed by user")), 0);
    EXPECT_EQ(CloseTypeFromText(QStringLiteral("Stop out")), 211);
    cOS_ClosedByClient = Saved;
}

TEST(CloseTypeTexts, GroupErrors) {
    EXPECT_EQ(GroupOperationErrorText(1), "");
    EXPECT_EQ(GroupOperationErrorText(2), "Currencies do not match");
    EXPECT_EQ(GroupOperationErrorText(0x109), "Incorrect minimum lot"); // low byte only
    EXPECT_EQ(GroupOperationErrorText(10), "There are covered positions");
    EXPECT_EQ(GroupOperationErrorText(11), "");
}

} // namespace
