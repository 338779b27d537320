#pragma once

#include <QList>
#include <QString>
#include <optional>

// What a running process holds in memory, read from /proc: resident (RSS) and proportional (PSS,
// shared pages divided among their sharers) sizes, in all and per mapping.
struct ProcessMemory {
    double residentMB = 0;
    double proportionalMB = 0;

    struct Mapping {
        // A file's name, "[heap]", "[anonymous]", "[stack]", or a shared memory segment's name.
        QString name;
        double residentMB = 0;
        double proportionalMB = 0;
    };

    // The process's totals; none when it is gone or its figures cannot be read.
    static std::optional<ProcessMemory> of(qint64 processId);
    // The process's mappings grouped by what they map, largest resident first.
    static QList<Mapping> byMapping(qint64 processId);
};
