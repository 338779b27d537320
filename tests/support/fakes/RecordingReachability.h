#pragma once

#include "core/services/ReachabilityMarks.h"

#include <QStringList>

// Records the reachability marks a backend call makes, in order: "healthy" and "unhealthy".
class RecordingReachability : public ReachabilityMarks {
public:
    void markHealthy() override { marks << QStringLiteral("healthy"); }
    void markUnhealthy() override { marks << QStringLiteral("unhealthy"); }

    QString sequence() const { return marks.join(QLatin1Char(',')); }

    QStringList marks;
};
