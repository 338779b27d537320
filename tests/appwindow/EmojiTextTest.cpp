/*
 * Checks how emoji made of several code points become rich text: each such sequence goes whole
 * into a span naming the emoji font, while the text around it is only HTML-escaped.
 */
#include "appwindow/EmojiText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(EmojiTextTest, SetsEachEmojiSequenceWholeInTheEmojiFontAndKeepsTheRestAsItWas)
{
    const QString manMage = QString::fromUtf8("\U0001F9D9\u200D\u2642\uFE0F");
    const QString technologist = QString::fromUtf8("\U0001F468\u200D\U0001F4BB");
    const QString span = QStringLiteral("<span style=\"font-family: 'Noto Color Emoji'\">%1</span>");
    // The wand in the last case is a single code point, so it counts as no sequence and gets no
    // span, yet its ampersand is still escaped.
    const struct {
        QString text;
        bool sequence;
        QString rich;
    } cases[] = {
        {QStringLiteral("Your Style ") + manMage, true, QStringLiteral("Your Style ") + span.arg(manMage)},
        {technologist + QStringLiteral(" & ") + manMage, true,
         span.arg(technologist) + QStringLiteral(" &amp; ") + span.arg(manMage)},
        {QString::fromUtf8("\u270D\uFE0F <b>\nnext"), true,
         span.arg(QString::fromUtf8("\u270D\uFE0F")) + QStringLiteral(" &lt;b&gt;<br>next")},
        {QStringLiteral("Magic Copy & Paste 🪄"), false, QStringLiteral("Magic Copy &amp; Paste 🪄")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmojiText::hasEmojiSequence(c.text), c.sequence) << c.text.toStdString();
        EXPECT_EQ(EmojiText::richText(c.text), c.rich);
    }
}
