#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Logger;

// Stepping through earlier questions with the arrow keys. Up starts at the newest question and
// remembers what was typed; down past the newest question gives that typed text back. Each step
// answers the text the input should now show, or none when the input stays as it is.
class HintHistoryNavigator {
public:
    explicit HintHistoryNavigator(Logger& logger);

    std::optional<QString> up(const QStringList& history, const QString& currentInput);
    std::optional<QString> down(const QStringList& history);

    // The user edited the input: the next up starts again from the newest question.
    void end();

    std::optional<qsizetype> index() const { return m_index; }
    QString originalInput() const { return m_originalInput; }

private:
    Logger& m_logger;
    std::optional<qsizetype> m_index;
    QString m_originalInput;
};
