#include "platform/x11/CodePointPause.h"

#include <QList>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The code points of `text` typed 12 ms apart into `application`, each after its wait: which of
// them wait, and how long.
QList<std::pair<char32_t, std::chrono::milliseconds>> waitsTyping(const QString& text,
                                                                  const std::optional<QString>& application)
{
    CodePointPause pause(application);
    QList<std::pair<char32_t, std::chrono::milliseconds>> waits;
    CodePointPause::Clock::time_point now{};
    for (const char32_t codePoint : text.toUcs4()) {
        now += 12ms;
        if (const auto wait = pause.waitBefore(codePoint, now)) {
            waits.append({codePoint, std::chrono::round<std::chrono::milliseconds>(*wait)});
            now += *wait;
        }
        pause.typed(codePoint, now);
    }
    return waits;
}

// An emoji after a letter, one after a blank, and a joined family whose joiners are 16-bit keys.
const QString kText = QStringLiteral("a👍 👨‍👩‍👧");

} // namespace

// Terminals, GTK and Qt editors and Chromium take such text in the order typed: nothing waits.
TEST(CodePointPauseTest, ApplicationsThatReadInOrderTypeEmojiWithoutWaiting)
{
    for (const char* application : {"debian-xterm", "xfce4-terminal", "rxvt-unicode", "org.xfce.mousepad",
                                    "org.gnome.TextEditor", "featherpad", "chromium"}) {
        EXPECT_TRUE(waitsTyping(kText, QString::fromLatin1(application)).isEmpty()) << application;
    }
}

// LibreOffice would insert each of them ahead of the keys before it; an application that cannot be
// told might.
TEST(CodePointPauseTest, EachCharacterBeyondSixteenBitsWaitsForTheKeysBeforeItInWriterAndWhereUnknown)
{
    const QList<std::pair<char32_t, std::chrono::milliseconds>> expected = {
        {U'👍', 68ms}, {U'👨', 68ms}, {U'👩', 68ms}, {U'👧', 68ms}};
    EXPECT_EQ(waitsTyping(kText, QStringLiteral("libreoffice-writer")), expected);
    EXPECT_EQ(waitsTyping(kText, std::nullopt), expected);
}

// Nothing typed before it: there is nothing to overtake, in the run's first emoji nor the next.
TEST(CodePointPauseTest, EmojiThatStartTheRunGoAtOnce)
{
    EXPECT_TRUE(waitsTyping(QStringLiteral("👍😀a"), QStringLiteral("libreoffice-writer")).isEmpty());
}
