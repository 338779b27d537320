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
    };
    const QString a = QStringLiteral("<p>a</p>");
    const QString b = QStringLiteral("<p>b</p>");
    const QString c = QStringLiteral("<p>c</p>");
    const QList<Case> cases{
        {"first content", {}, {{a, b}}, 0, {a, b}},
        {"nothing changes", {{a, b}}, {{a, b}}, 2, {}},
        {"the last block changes", {{a, b}}, {{a, c}}, 1, {c}},
        {"a block is added", {{a}}, {{a, b}}, 1, {b}},
        {"blocks go", {{a, b, c}}, {{a}}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HtmlPageUpdate update = HtmlPageUpdate::fromJson(HtmlPageUpdate::between(c.shown, c.wanted).toJson());
        EXPECT_EQ(update.keep, c.keep);
        EXPECT_EQ(update.blocks, c.blocks);
        HtmlPageContent page = c.shown;
        update.applyTo(page);
        EXPECT_EQ(page, c.wanted);
    }
}

TEST(HtmlPageUpdateTest, AnUpdateFromOutsideKeepsNoMoreThanThePageHas)
{
    HtmlPageUpdate update = HtmlPageUpdate::fromJson({{QStringLiteral("keep"), -3}});
    EXPECT_EQ(update.keep, 0);
    HtmlPageContent page{{QStringLiteral("a")}};
    HtmlPageUpdate{5, {QStringLiteral("b")}}.applyTo(page);
    EXPECT_EQ(page, (HtmlPageContent{{QStringLiteral("a"), QStringLiteral("b")}}));
}

} // namespace
