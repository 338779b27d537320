/*
 * Checks the two escapings that let arbitrary text stand in a page: escapeHTML for markup and
 * escapeForJavaScript for a quoted string in a script. In both, the order of replacements matters,
 * since the escapes contain characters that are themselves escaped.
 */
#include "ui/TranscriptEscaping.h"

#include <gtest/gtest.h>

TEST(TranscriptEscaping, HtmlSpecialsBecomeEntitiesOnce)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    // The ampersand has to be replaced before the rest: done last, it would turn the "&lt;" made
    // from "<" into "&amp;lt;". Text that already reads "&lt;" does become "&amp;lt;", so that the
    // page shows it as typed.
    const Case cases[] = {
        {"a & b", "a &amp; b"},     {"<img src=x onerror='y'>", "&lt;img src=x onerror=&#39;y&#39;&gt;"},
        {"\"q\"", "&quot;q&quot;"}, {"&lt;", "&amp;lt;"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeHTML(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;
    }
}

TEST(TranscriptEscaping, ScriptLiteralsKeepEveryCharacterOnOneLine)
{
    struct Case {
        QString text;
        QString escaped;
    };
    // Backticks and "${" stay as they are, so the result belongs between single or double quotes,
    // not in a template literal.
    const Case cases[] = {
        {QStringLiteral("a\\b"), QStringLiteral("a\\\\b")},
        {QStringLiteral("it's"), QStringLiteral("it\\'s")},
        {QStringLiteral("say \"hi\""), QStringLiteral("say \\\"hi\\\"")},
        {QStringLiteral("1\n2\r3\t4"), QStringLiteral("1\\n2\\r3\\t4")},
        {QString(QChar(0x2028)) + QChar(0x2029), QStringLiteral("\\u2028\\u2029")},
        // The backslash goes first, so an escaped quote is not escaped a second time.
        {QStringLiteral("\\'"), QStringLiteral("\\\\\\'")},
        {QStringLiteral("`${x}`"), QStringLiteral("`${x}`")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeForJavaScript(c.text), c.escaped) << c.text.toStdString();
    }
}
