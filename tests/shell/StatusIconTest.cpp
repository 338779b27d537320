/*
 * Judges the tray icon by its pixels instead of comparing it with stored pictures. Each state is
 * drawn at several sizes, laid over a black and a light panel, and must stand out on both. Marks
 * are recognised by the share of red or amber in a quarter of the icon, so small drawing changes
 * don't break the tests.
 */
#include "shell/StatusIcon.h"
#include "core/services/APIConnectionStatus.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

qreal luminance(QRgb pixel)
{
    // The Rec. 709 weights add up to 1, so the result runs from 0 for black to 1 for white. Alpha
    // is ignored, which is why the icon is first painted onto an opaque panel.
    return (0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel)) / 255.0;
}

// The share of the icon's pixels that stand out from a panel of `panel`'s colour.
qreal standingOut(const QImage& icon, const QColor& panel)
{
    QImage shown(icon.size(), QImage::Format_RGB32);
    shown.fill(panel);
    // The painter is a temporary, so painting has ended before the pixels are read. Transparent
    // parts keep the panel's colour and don't count as standing out.
    QPainter(&shown).drawImage(0, 0, icon);
    int distinct = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // On black a pixel needs a luminance above 0.2; on the 0xf0 panel, at about 0.94, it
            // needs one below about 0.74.
            distinct += std::abs(luminance(shown.pixel(x, y)) - luminance(panel.rgb())) > 0.2 ? 1 : 0;
        }
    }
    return qreal(distinct) / (shown.width() * shown.height());
}

int strongestAlpha(const QImage& image)
{
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
        }
    }
    return strongest;
}

bool isRed(const QColor& c)
{
    return c.alpha() > 200 && c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

bool isAmber(const QColor& c)
{
    return c.alpha() > 200 && c.red() > 200 && c.green() > 140 && c.blue() < 80;
}

// The share of a region's pixels in a colour; the region is given in fractions of the icon's side.
qreal shareIn(const QImage& icon, const QRectF& region, bool (*inColour)(const QColor&))
{
    // With a side of 16 the lower right quarter starts at 8 and is 8 wide. QRect's right and
    // bottom are the last pixels inside, 15 here, hence the inclusive loops. A share above 0.2 of
    // those 64 pixels takes at least 13.
    const QRect area(int(region.x() * icon.width()), int(region.y() * icon.height()),
                     int(region.width() * icon.width()), int(region.height() * icon.height()));
    int matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            matching += inColour(icon.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return qreal(matching) / (area.width() * area.height());
}

const QRectF lowerRight(0.5, 0.5, 0.5, 0.5);
const QRectF upperRight(0.5, 0.0, 0.5, 0.5);

} // namespace

TEST(StatusIconTest, EveryStateReadsOnLightAndDarkPanelsAndIsToldApart)
{
    const QImage healthy = statusBarIcon(APIConnectionStatus::healthy);
    ASSERT_FALSE(healthy.isNull());
    const struct {
        const char* name;
        StatusIcon icon;
        bool countBadge;
        bool recordingDot;
        bool warning;
        bool dimmed;
    } cases[] = {
        {"healthy", StatusIcon::decide(true, healthy, 0), false, false, false, false},
        {"unreachable", StatusIcon::decide(true, statusBarIcon(APIConnectionStatus::unhealthy), 0), false, false, false,
         true},
        {"twelve captures", StatusIcon::decide(true, healthy, 12), true, false, false, false},
        {"recording", {StatusIcon::recordingSymbol(), QString()}, false, true, false, false},
        {"permission missing", StatusIcon::decide(false, healthy, 12), false, false, true, false},
    };
    for (const auto& c : cases) {
        for (const int side : {16, 22, 24, 44}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(side));
            const QImage icon = c.icon.trayImage(side);
            ASSERT_EQ(icon.size(), QSize(side, side));
            EXPECT_GT(standingOut(icon, Qt::black), 0.2);
            EXPECT_GT(standingOut(icon, QColor(0xf0, 0xf0, 0xf0)), 0.2);
            // Comparing with the flag checks both ways: the mark is there when expected and absent
            // otherwise.
            EXPECT_EQ(shareIn(icon, lowerRight, isRed) > 0.2, c.countBadge);
            EXPECT_EQ(shareIn(icon, upperRight, isRed) > 0.2, c.recordingDot);
            EXPECT_EQ(shareIn(icon, lowerRight, isAmber) > 0.2, c.warning);
            if (c.dimmed) {
                // About half of full opacity, with some room for rounding; the other states must
                // reach 255 somewhere.
                EXPECT_NEAR(strongestAlpha(icon), 128, 8);
            } else {
                EXPECT_EQ(strongestAlpha(icon), 255);
            }
        }
    }
}

TEST(StatusIconTest, OnlyACaptureCountIsDrawnAsABadge)
{
    const QImage healthy = statusBarIcon(APIConnectionStatus::healthy);
    EXPECT_EQ(StatusIcon::decide(true, healthy, 0).badge(), QString());
    EXPECT_EQ(StatusIcon::decide(true, healthy, 1234).badge(), QStringLiteral("1234"));
    // The warning's "!" is in its symbol; a lone letter is the icon itself.
    EXPECT_EQ(StatusIcon::decide(false, healthy, 3).badge(), QString());
    // Without a status image the icon falls back to a letter, and even a count of 3 adds no badge.
    EXPECT_EQ(StatusIcon::decide(true, QImage(), 3).badge(), QString());

    // Many digits stay inside the icon.
    const QImage crowded = StatusIcon::decide(true, healthy, 1234).trayImage(16);
    // The lower left quarter: four digits make the badge wide enough to reach beyond the right
    // half.
    EXPECT_GT(shareIn(crowded, QRectF(0, 0.5, 0.5, 0.5), isRed), 0.2);
}
