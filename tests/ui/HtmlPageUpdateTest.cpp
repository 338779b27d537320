#include "ui/HtmlPageUpdate.h"

#include <gtest/gtest.h>

namespace {

// The page given the update between what it shows and what it is to show ends up showing the
// latter, after a trip through the channel; what the update carries is only what changed.
TEST(HtmlPageUpdateTest, CarriesOnlyWhatChangedAndBringsThePageToTheWantedContent)
{
    struct Case {
        const char* what;
        HtmlPageContent shown;
        HtmlPageContent wanted;
        qsizetype keep;
        QStringList blocks;
        QString tail;
        bool tailAppends;
    };
    const QString a = QStringLiteral("<p>a</p>");
    const QString b = QStringLiteral("<p>b</p>");
    const QString c = QStringLiteral("<p>c</p>");
    const QList<Case> cases{
        {"first content", {}, {{a, b}, QStringLiteral("rest")}, 0, {a, b}, QStringLiteral("rest"), true},
        {"the tail grows",
         {{a, b}, QStringLiteral("re")},
         {{a, b}, QStringLiteral("rest")},
         2,
         {},
         QStringLiteral("st"),
         true},
        {"the last block changes", {{a, b}, {}}, {{a, c}, {}}, 1, {c}, {}, true},
        {"a block is added",
         {{a}, QStringLiteral("x")},
         {{a, b}, QStringLiteral("xy")},
         1,
         {b},
         QStringLiteral("y"),
         true},
        {"blocks go", {{a, b, c}, {}}, {{a}, {}}, 1, {}, {}, true},
        {"the tail is another",
         {{a}, QStringLiteral("old")},
         {{a}, QStringLiteral("new")},
         1,
         {},
         QStringLiteral("new"),
         false},
        {"the tail goes", {{a}, QStringLiteral("old")}, {{a}, {}}, 1, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HtmlPageUpdate update = HtmlPageUpdate::fromJson(HtmlPageUpdate::between(c.shown, c.wanted).toJson());
        EXPECT_EQ(update.keep, c.keep);
        EXPECT_EQ(update.blocks, c.blocks);
        EXPECT_EQ(update.tail, c.tail);
        EXPECT_EQ(update.tailAppends, c.tailAppends);
        HtmlPageContent page = c.shown;
        update.applyTo(page);
        EXPECT_EQ(page, c.wanted);
    }
}

TEST(HtmlPageUpdateTest, AnUpdateFromOutsideKeepsNoMoreThanThePageHas)
{
    HtmlPageUpdate update = HtmlPageUpdate::fromJson({{QStringLiteral("keep"), -3}});
    EXPECT_EQ(update.keep, 0);
    HtmlPageContent page{{QStringLiteral("a")}, {}};
    HtmlPageUpdate{5, {QStringLiteral("b")}, QStringLiteral("t"), true}.applyTo(page);
    EXPECT_EQ(page, (HtmlPageContent{{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("t")}));
}

} // namespace
