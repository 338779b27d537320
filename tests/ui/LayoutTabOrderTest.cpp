#include "ui/LayoutTabOrder.h"

#include <gtest/gtest.h>

// The popup's controls as it lays them out, listed in the order they were made and remade.
TEST(LayoutTabOrder, ReadsRowsTopToBottomAndEachRowLeftToRight)
{
    const QList<QRect> places = {
        QRect(12, 40, 300, 44), // 0: the input field
        QRect(16, 130, 60, 16), // 1: the mode chip
        QRect(90, 130, 80, 16), // 2: the model chip
        QRect(370, 70, 22, 22), // 3: the send button, over the field's bottom right corner
        QRect(300, 4, 12, 12),  // 4: "new thread" in the title bar
        QRect(380, 3, 14, 14),  // 5: the close button, a little higher
        QRect(12, 20, 20, 16),  // 6: "+" of the context row
        QRect(40, 20, 24, 16),  // 7: the web search switch, remade after the others
        QRect(10, 160, 60, 60), // 8: a capture tile
        QRect(10, 230, 90, 14), // 9: "Clear Clipboard" under the tiles
    };
    EXPECT_EQ(LayoutTabOrder::readingOrder(places), (QList<qsizetype>{4, 5, 6, 7, 0, 3, 1, 2, 8, 9}));
}

TEST(LayoutTabOrder, NothingToOrder)
{
    EXPECT_TRUE(LayoutTabOrder::readingOrder({}).isEmpty());
}
