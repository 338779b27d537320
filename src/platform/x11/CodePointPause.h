#pragma once

#include <QString>
#include <chrono>
#include <optional>

// Which typed code points wait for the keys typed just before them, and how long. A character
// beyond the 16-bit range reaches an application as text, not as a key. LibreOffice holds back the
// characters of keys while more keys wait, but inserts such text at once: there it waits until
// the keys before it have had time to land, or it overtakes them. Terminals and GTK, Qt and
// Chromium fields take it in the order typed, and it goes at once. An application that cannot be
// told gets the pause.
class CodePointPause {
public:
    using Clock = std::chrono::steady_clock;

    // How long such a character waits after the last key of a 16-bit one; a busy LibreOffice
    // takes more than 30 ms to get to the next key after drawing an emoji.
    static constexpr std::chrono::milliseconds kPause{80};

    // For keys that go to the application with this identifier (RunningApplication's
    // bundleIdentifier); none: one that cannot be told.
    explicit CodePointPause(const std::optional<QString>& application = std::nullopt);

    // How long `codePoint`, about to be typed at `now`, waits for the keys before it; none when it
    // goes at once. One that waits also waits for the application to tell that it has taken the
    // characters before it, where it tells.
    std::optional<Clock::duration> waitBefore(char32_t codePoint, Clock::time_point now) const;
    // `codePoint` was typed at `at`.
    void typed(char32_t codePoint, Clock::time_point at);

private:
    static bool isBeyondSixteenBits(char32_t codePoint) { return codePoint > 0xffff; }

    bool m_takesTextAheadOfKeys;
    // When a character of the 16-bit range was last typed.
    std::optional<Clock::time_point> m_lastSixteenBitKey;
};
