#pragma once

// Where backend calls report their outcome: reachable or unreachable. Marks are made on the main
// thread; a mark that does not change the state does nothing.
class ReachabilityMarks {
public:
    virtual ~ReachabilityMarks() = default;
    virtual void markHealthy() = 0;
    virtual void markUnhealthy() = 0;
};
