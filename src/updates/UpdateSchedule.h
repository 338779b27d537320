#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>

class UserDefaults;

// When the next scheduled update check is due. The last check's time is kept in the user
// defaults, so a restart keeps the day instead of checking again at once.
class UpdateSchedule {
public:
    // Seconds since 1970 of the last check's start.
    static inline const QString lastCheckTimeKey = QStringLiteral("updateLastCheckTime");

    UpdateSchedule(UserDefaults& defaults, std::function<QDateTime()> now);

    // Due when no check is on record, `interval` seconds after the last one, or when the last one
    // lies in the future (the clock was turned back).
    bool isDue(double interval) const;
    // How long until a check is due; zero when it is.
    std::chrono::milliseconds timeUntilDue(double interval) const;
    void recordCheck();

private:
    double nowSeconds() const;

    UserDefaults& m_defaults;
    std::function<QDateTime()> m_now;
};
