#include "core/HtmlTag.h"

#include <gtest/gtest.h>

// A tag is read as a browser's tokenizer reads it: its name ends only at a tab, line feed, form
// feed, carriage return, space, "/" or ">", quoted values are skipped whole, "/>" closes it only
// when the "/" is no part of an unquoted value, and in an element of a drawing or formula a CDATA
// section runs to its "]]>".
TEST(HtmlTag, IsReadAsABrowserReadsIt)
{
    using Kind = HtmlTag::Kind;
    struct Case {
        QString markup;
        Kind kind;
        qsizetype end;
        QString name;
        bool selfClosing;
        bool inForeignElement = false;
    };
    const Case cases[] = {
        {"<div class=x>a", Kind::start, 13, "div", false},
        {"<DIV\r>a", Kind::start, 6, "DIV", false},
        {"<div\v>a", Kind::start, 6, "div\v", false},
        {QStringLiteral("<div\u00a0title=x>a"), Kind::start, 13, QStringLiteral("div\u00a0title=x"), false},
        {"<b title='>'>a", Kind::start, 13, "b", false},
        {"<b title=\v'>'>a", Kind::start, 12, "b", false},
        {QStringLiteral("<b title=\u00a0'>'>a"), Kind::start, 12, "b", false},
        {"<div/>a", Kind::start, 6, "div", true},
        {"<g\v/>a", Kind::start, 5, "g\v", true},
        {"<a href=\"x\"/>", Kind::start, 13, "a", true},
        {"<a href=x/>", Kind::start, 11, "a", false},
        {"<a / >", Kind::start, 6, "a", false},
        {"</div\v>", Kind::end, 7, "div\v", false},
        {"</br/>", Kind::end, 6, "br", false},
        {"<b title='x", Kind::start, -1, "b", false},
        {"<!-- a --!><b>", Kind::comment, 11, "", false},
        {"<!--><b>", Kind::comment, 5, "", false},
        {"</3 <b>x", Kind::comment, 7, "", false},
        {"</>x", Kind::comment, 3, "", false},
        {"<!doctype html>", Kind::comment, 15, "", false},
        {"<![CDATA[a>b]]>c", Kind::comment, 15, "", false, true},
        {"</", Kind::end, -1, "", false},
        {"< b>", Kind::text, 1, "", false},
        {"<", Kind::text, 1, "", false},
    };
    for (const Case& c : cases) {
        const HtmlTag tag = HtmlTag::read(c.markup, 0, c.inForeignElement);
        EXPECT_EQ(tag.kind, c.kind) << c.markup.toStdString();
        EXPECT_EQ(tag.end, c.end) << c.markup.toStdString();
        EXPECT_EQ(tag.name.toString(), c.name) << c.markup.toStdString();
        EXPECT_EQ(tag.selfClosing, c.selfClosing) << c.markup.toStdString();
    }
}

// Only the element's name, in any case of its ASCII letters, followed by what ends a name ends a
// raw-text element; a script's end tag can be hidden by a "<script" after a "<!--"; a plaintext
// element is never ended.
TEST(HtmlTag, RawTextEndsAtItsOwnEndTag)
{
    struct Case {
        const char* markup;
        const char* name;
        qsizetype end;
    };
    const Case cases[] = {
        {"<b></textareas></TEXTAREA\n>", "textarea", 15},
        {"a</title\v></title/>", "title", 10},
        {"a</style", "style", -1},
        {"a</plaintext>", "plaintext", -1},
        {"a</\u017ftyle>b</style>", "style", 10},
        {"<!--<script></script>still script</script>after", "script", 33},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rawTextEndTag(QString::fromUtf8(c.markup), QString::fromLatin1(c.name), 0), c.end) << c.markup;
    }
}
