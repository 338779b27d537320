#include "popup/TranscriptCap.h"

#include <gtest/gtest.h>

namespace {

constexpr qsizetype kCap = TranscriptCap::kShownLength;

} // namespace

// The cap never leaves part of a tag, a comment or a character reference at the end of markup
// shown: the page would show it as text (a stray "<" after the last item). Text that is not
// markup is cut at the cap, never inside a character, and so is reasoning, which is always text.
TEST(TranscriptCap, TheShownPartOfMarkupEndsOutsideAnyTagCommentOrReference)
{
    const QString items = QStringLiteral("<ul><li>Punkt 1</li>") + QString(kCap, u'x');
    const QString wizard = QStringLiteral("\U0001F9D9");
    struct Case {
        const char* what;
        qsizetype before; // the characters before the construct
        QString construct;
        qsizetype shown;
    };
    const Case cases[] = {
        {"an end tag", kCap - 2, QStringLiteral("</li><li>more"), kCap - 2},
        {"a start tag", kCap - 5, QStringLiteral("<li class=\"x\">more"), kCap - 5},
        {"a comment", kCap - 3, QStringLiteral("<!-- note -->more"), kCap - 3},
        {"a lone opening at the cap", kCap - 1, QStringLiteral("</li>more"), kCap - 1},
        {"a character reference", kCap - 3, QStringLiteral("&amp;more"), kCap - 3},
        {"a numeric reference", kCap - 4, QStringLiteral("&#x1F9D9;more"), kCap - 4},
        {"a character", kCap - 1, wizard + QStringLiteral("more"), kCap - 1},
        {"a tag just within", kCap - 5, QStringLiteral("</li>more"), kCap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString answer = items.first(c.before) + c.construct + QString(100, u'y');
        const QString shown = TranscriptCap::shownPart(answer);
        EXPECT_EQ(shown.size(), c.shown);
        EXPECT_TRUE(answer.startsWith(shown));
    }

    const QString text = QString(kCap - 2, u'x') + QStringLiteral("</li> 1 < 2");
    EXPECT_EQ(TranscriptCap::shownPart(text).size(), kCap);
    EXPECT_EQ(TranscriptCap::shownTextPart(items.first(kCap - 2) + QStringLiteral("</li>")).size(), kCap);
}
