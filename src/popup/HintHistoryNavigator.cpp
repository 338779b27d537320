/*
 * Keeps a position in a history list that the caller passes in anew with each step. An unset index
 * means no navigation is under way: the first up sets it and saves the typed text, and stepping
 * down past the newest entry, or calling end, clears both. A step that answers none leaves the
 * index as it was.
 */
#include "popup/HintHistoryNavigator.h"

#include "core/Logger.h"

namespace {

QString indexText(std::optional<qsizetype> index)
{
    // In the log, -1 stands for an unset index; a real one starts at 0.
    return QString::number(index.value_or(-1));
}

} // namespace

HintHistoryNavigator::HintHistoryNavigator(Logger& logger)
    : m_logger(logger)
{
}

std::optional<QString> HintHistoryNavigator::up(const QStringList& history, const QString& currentInput)
{
    QLOG(m_logger, LogLevel::debug, "navigateHistoryUp()",
         QStringLiteral("Navigating history UP. Current index: ") + indexText(m_index));
    if (history.isEmpty()) {
        QLOG(m_logger, LogLevel::debug, "navigateHistoryUp()", QStringLiteral("History is empty, cannot navigate up."));
        return std::nullopt;
    }
    // An index past the end, possible when a shorter list is passed in, restarts like an unset one
    // and keeps the at() below in range. With three entries, up shows 2, then 1, then 0, and a
    // fourth step answers none.
    if (!m_index || *m_index >= history.size()) {
        m_originalInput = currentInput;
        m_index = history.size() - 1;
        QLOG(m_logger, LogLevel::debug, "navigateHistoryUp()",
             QStringLiteral("Starting navigation. Saved original input: '") + m_originalInput +
                 QStringLiteral("'. Index set to ") + indexText(m_index));
    } else if (*m_index == 0) {
        QLOG(m_logger, LogLevel::debug, "navigateHistoryUp()",
             QStringLiteral("Already at the oldest history item (index 0)."));
        return std::nullopt;
    } else {
        --*m_index;
        QLOG(m_logger, LogLevel::debug, "navigateHistoryUp()",
             QStringLiteral("Moved to previous history item. Index now ") + indexText(m_index));
    }
    const QString shown = history.at(*m_index);
    QLOG(m_logger, LogLevel::debug, "navigateHistoryUp()",
         QStringLiteral("Updated hintInput from history: '") + shown + QStringLiteral("'"));
    return shown;
}

std::optional<QString> HintHistoryNavigator::down(const QStringList& history)
{
    QLOG(m_logger, LogLevel::debug, "navigateHistoryDown()",
         QStringLiteral("Navigating history DOWN. Current index: ") + indexText(m_index));
    if (!m_index) {
        QLOG(m_logger, LogLevel::debug, "navigateHistoryDown()",
             QStringLiteral("Not currently navigating history, cannot navigate down."));
        return std::nullopt;
    }
    // With three entries, index 1 moves to 2; at index 2 the test 3 < 3 fails and the typed text
    // comes back.
    if (*m_index + 1 < history.size()) {
        ++*m_index;
        const QString shown = history.at(*m_index);
        QLOG(m_logger, LogLevel::debug, "navigateHistoryDown()",
             QStringLiteral("Moved to next history item. Index now ") + indexText(m_index) +
                 QStringLiteral(". Updated hintInput: '") + shown + QStringLiteral("'"));
        return shown;
    }
    // Copied first because end() clears the member.
    const QString restored = m_originalInput;
    end();
    QLOG(m_logger, LogLevel::debug, "navigateHistoryDown()",
         QStringLiteral("Reached end of history navigation. Restored original input: '") + restored +
             QStringLiteral("'"));
    return restored;
}

void HintHistoryNavigator::end()
{
    m_index.reset();
    m_originalInput.clear();
}
