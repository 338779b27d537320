/*
 * Checks the way from a feed's bytes to the updates that can be offered. DottedVersion is tested
 * first, for parsing and order; then AppcastParser on a feed built by UpdateRelease, and on bodies
 * that are no feed. A single unusable item is left out without failing the feed, whereas a body
 * that is not a feed gives no result and an error text.
 */
#include "updates/AppcastParser.h"
#include "QtPrinters.h"
#include "UpdateRelease.h"
#include "updates/DottedVersion.h"

#include <QTimeZone>
#include <gtest/gtest.h>

TEST(AppcastParserTest, VersionsCompareNumberByNumber)
{
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1.16.10", "1.16.9", 1}, {"1.16", "1.16.0", 0},  {"1.2", "1.10", -1},
        {"2", "1.99.99", 1},      {"0.0.0", "0.0.1", -1},
    };
    for (const auto& c : cases) {
        const auto a = DottedVersion::parse(QLatin1String(c.a));
        const auto b = DottedVersion::parse(QLatin1String(c.b));
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        // Only the sign of the comparison matters, so a larger difference is cut down to -1 or 1
        // first.
        EXPECT_EQ(std::clamp(DottedVersion::compare(*a, *b), -1, 1), c.order) << c.a << " vs " << c.b;
    }
    // The last entry ends in a digit that is not ASCII, which is refused too; it is also why the
    // texts are read as UTF-8 here.
    for (const char* unparsable : {"", "1..2", "1.2-beta", "v1.2", "1. 2", "-1.2", "1.٣"}) {
        EXPECT_FALSE(DottedVersion::parse(QString::fromUtf8(unparsable)).has_value()) << unparsable;
    }
}

TEST(AppcastParserTest, ReadsItemsAndLeavesOutThoseThatCannotBeInstalled)
{
    const QByteArray signature(64, 's');
    const QUrl url(QStringLiteral("https://dl.example.com/q-1.17.tar.gz"));
    // Of the five items the first two stay. The others each break one rule: a signature of 63
    // bytes instead of 64, a length of 0, and no version, for which the display version does not
    // stand in.
    const QByteArray body = UpdateRelease::feed({
        {QStringLiteral("1.17.0"), QStringLiteral("1.17"), url, 1234, signature,
         QStringLiteral("<p>Notes &amp; more</p>")},
        {QStringLiteral("1.18.0"), QString(), url, 99, signature, QString()},
        {QStringLiteral("1.19.0"), QStringLiteral("1.19"), url, 99, QByteArray(63, 's'), QString()},
        {QStringLiteral("1.20.0"), QStringLiteral("1.20"), url, 0, signature, QString()},
        {QString(), QStringLiteral("1.21"), url, 99, signature, QString()},
    });

    QString error;
    const std::optional<UpdateFeed> parsed = AppcastParser::parse(body, &error);

    ASSERT_TRUE(parsed) << error.toStdString();
    const QList<UpdateItem> items = parsed->items;
    // Asserted, since the lines below index the list.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].version, QStringLiteral("1.17.0"));
    EXPECT_EQ(items[0].displayVersion, QStringLiteral("1.17"));
    EXPECT_EQ(items[0].date, QDateTime(QDate(2026, 12, 14), QTime(10, 0), QTimeZone::utc()));
    // The notes come back as the markup they were, with "&amp;" still an entity.
    EXPECT_EQ(items[0].itemDescription, QStringLiteral("<p>Notes &amp; more</p>"));
    EXPECT_EQ(items[0].fileURL, url);
    EXPECT_EQ(items[0].length, 1234);
    EXPECT_EQ(items[0].signature, signature);
    // Without a display version the version is shown; without notes there are none.
    EXPECT_EQ(items[1].displayVersion, QStringLiteral("1.18.0"));
    EXPECT_EQ(items[1].itemDescription, std::nullopt);
}

TEST(AppcastParserTest, RefusesWhatIsNotAFeed)
{
    // The cases fail at different depths: nothing at all, no XML, XML with another root, a feed
    // cut off midway, and a complete rss element without a channel.
    for (const char* body : {"", "{\"items\": []}", "<html><body>Not found</body></html>",
                             "<rss version=\"2.0\"><channel><item>", "<rss version=\"2.0\"></rss>"}) {
        QString error;
        EXPECT_FALSE(AppcastParser::parse(body, &error)) << body;
        EXPECT_FALSE(error.isEmpty()) << body;
    }
}
