#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

// Keys and pastes of overlapping pastes take turns, so their keys never interleave: each output
// waits until every output asked for before it has ended.
class OutputTurns : public QObject {
    Q_OBJECT
public:
    // Ends a turn when it goes out of scope.
    class Turn {
    public:
        explicit Turn(OutputTurns& turns)
            : m_turns(&turns)
        {
        }
        Turn(Turn&& other) noexcept
            : m_turns(std::exchange(other.m_turns, nullptr))
        {
        }
        Turn& operator=(Turn&&) = delete;
        ~Turn()
        {
            if (m_turns) {
                m_turns->endTurn();
            }
        }

    private:
        OutputTurns* m_turns;
    };

    // Waits for this caller's turn.
    QCoro::Task<Turn> take();
    bool isBusy() const { return m_next != m_current; }

Q_SIGNALS:
    void turnEnded();

private:
    void endTurn();

    quint64 m_next = 0;
    quint64 m_current = 0;
};
