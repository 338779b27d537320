#pragma once

#include <QList>
#include <memory>

class QProcess;

// Keeps every core of the machine busy while it lives, with two spinning processes per core, as a
// build running beside the user's applications does: they then answer late and out of step.
class BusyCores {
public:
    BusyCores();
    ~BusyCores();
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

    bool isRunning() const;

private:
    QList<std::shared_ptr<QProcess>> m_loops;
};
