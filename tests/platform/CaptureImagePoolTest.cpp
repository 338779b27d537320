#include "platform/x11/CaptureImagePool.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(CaptureImagePool, AnImageComesBackOnlyOnceNoCallerHoldsIt)
{
    CaptureImagePool pool;
    const QSize size(64, 32);
    QImage first = pool.take(size, QImage::Format_RGB32);
    ASSERT_EQ(first.size(), size);
    first.fill(Qt::red);
    pool.keep(first);
    const uchar* firstPixels = first.constBits();

    // Still held by its caller: a different image, and filling it leaves the caller's red.
    QImage second = pool.take(size, QImage::Format_RGB32);
    EXPECT_NE(second.constBits(), firstPixels);
    second.fill(Qt::blue);
    pool.keep(second);
    EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::red));

    // Let go of: the same pixels again, written in place without a copy.
    first = QImage();
    QImage again = pool.take(size, QImage::Format_RGB32);
    EXPECT_EQ(again.constBits(), firstPixels);
    again.fill(Qt::green);
    EXPECT_EQ(again.constBits(), firstPixels);

    // Another size or format is never handed out for it.
    const QImage other = pool.take(QSize(64, 33), QImage::Format_RGB32);
    EXPECT_EQ(other.size(), QSize(64, 33));
    const QImage alpha = pool.take(size, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(alpha.format(), QImage::Format_ARGB32_Premultiplied);
}

TEST(CaptureImagePool, KeepsAtMostTwoAndNoneAfterAPause)
{
    CaptureImagePool pool;
    QList<QImage> held;
    for (int i = 0; i < 3; ++i) {
        held.append(pool.take(QSize(8, 8), QImage::Format_RGB32));
        pool.keep(held.last());
    }
    EXPECT_EQ(pool.keptCount(), CaptureImagePool::kMostKept);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pool.keptCount() == 0; }, int(CaptureImagePool::kKeptFor.count()) + 2000));
}

// An image made ready ahead (for a size the caller announced, or a moment after a capture the size
// just kept while its caller still holds it) is handed out once, and only for its own size and
// format.
TEST(CaptureImagePool, AnImageMadeAheadServesOnlyItsOwnSize)
{
    const QSize size(64, 32);
    const struct {
        const char* name;
        QSize taken;
        QImage::Format format;
    } cases[] = {
        {"its size", size, QImage::Format_RGB32},
        {"another size", QSize(32, 64), QImage::Format_RGB32},
        {"another format", size, QImage::Format_ARGB32_Premultiplied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureImagePool pool;
        pool.prepare(size, QImage::Format_RGB32);
        EXPECT_TRUE(pool.isMakingSpare());
        const QImage image = pool.take(c.taken, c.format);
        EXPECT_EQ(image.size(), c.taken);
        EXPECT_EQ(image.format(), c.format);
        EXPECT_FALSE(pool.isMakingSpare());
    }

    CaptureImagePool pool;
    QImage held = pool.take(size, QImage::Format_RGB32);
    held.fill(Qt::red);
    pool.keep(held);
    EXPECT_FALSE(pool.isMakingSpare()) << "not while the capture just kept is encoded";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pool.isMakingSpare(); }, int(CaptureImagePool::kNextImageAfter.count()) + 1000))
        << "the next capture of that size is made ready";
    QImage next = pool.take(size, QImage::Format_RGB32);
    EXPECT_NE(next.constBits(), held.constBits());
    next.fill(Qt::blue);
    EXPECT_EQ(held.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pool.isMakingSpare() && pool.keptCount() == 0; },
                                int(CaptureImagePool::kKeptFor.count()) + 2000));
}
