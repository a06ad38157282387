// Equal texts passed through SharedText share one buffer; the texts themselves are unchanged.

#include "model/SharedText.h"

#include <gtest/gtest.h>

using Structure::SharedText;

TEST(SharedText, EqualTextsShareOneBufferAndKeepTheirValue) {
    // Built apart, as two decoded messages build them.
    const QString First = SharedText(QStringLiteral("Lis") + QStringLiteral("bon"));
    const QString Second = SharedText(QStringLiteral("Lisb") + QStringLiteral("on"));
    const QString Other = SharedText(QStringLiteral("lisbon"));
    EXPECT_EQ(First, QStringLiteral("Lisbon"));
    EXPECT_EQ(Second.constData(), First.constData());
    EXPECT_EQ(Other, QStringLiteral("lisbon")); // case counts
    EXPECT_NE(Other.constData(), First.constData());
    EXPECT_TRUE(SharedText(QString()).isEmpty());
    EXPECT_TRUE(SharedText(QStringLiteral("")).isEmpty());
}

TEST(SharedText, KeepsNoMoreThanTheTextOfALargerBuffer) {
    // A decoded message's texts are cut from shared buffers; the pool lives as long as the program
    // and must not hold such a buffer whole for one text of it.
    QString Cut(4000, QChar(u'x'));
    Cut.replace(0, 6, QStringLiteral("Faro, "));
    Cut.truncate(4);
    const QString Kept = SharedText(Cut);
    EXPECT_EQ(Kept, QStringLiteral("Faro"));
    EXPECT_LT(Kept.capacity(), 100);
    EXPECT_EQ(SharedText(QStringLiteral("Fa") + QStringLiteral("ro")).constData(), Kept.constData());
}
