/*
 * Hands out numbers in call order; each ended turn wakes all waiters, which recheck their number.
 */
#include "OutputTurns.h"

#include <QCoro/QCoroSignal>

QCoro::Task<OutputTurns::Turn> OutputTurns::take()
{
    const quint64 mine = m_next++;
    while (mine != m_current) {
        co_await qCoro(this, &OutputTurns::turnEnded);
    }
    co_return Turn(*this);
}

void OutputTurns::endTurn()
{
    ++m_current;
    Q_EMIT turnEnded();
}
