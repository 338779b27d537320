/*
 * Remembers when the last 16-bit character was typed and measures from it how long a following
 * character beyond that range has to wait.
 */
#include "CodePointPause.h"

#include "platform/ApplicationTables.h"

CodePointPause::CodePointPause(const std::optional<QString>& application)
    : m_takesTextAheadOfKeys(!application || ApplicationTables::textAheadOfKeysIdentifiers().contains(*application))
{
}

std::optional<CodePointPause::Clock::duration> CodePointPause::waitBefore(char32_t codePoint,
                                                                          Clock::time_point now) const
{
    if (!m_takesTextAheadOfKeys || !isBeyondSixteenBits(codePoint) || !m_lastSixteenBitKey) {
        return std::nullopt;
    }
    // With a key at 0 ms, a character at 30 ms waits 50 ms, and one at 200 ms gets zero rather
    // than a negative time.
    return std::max(*m_lastSixteenBitKey + kPause - now, Clock::duration::zero());
}

void CodePointPause::typed(char32_t codePoint, Clock::time_point at)
{
    if (!isBeyondSixteenBits(codePoint)) {
        m_lastSixteenBitKey = at;
    }
}
