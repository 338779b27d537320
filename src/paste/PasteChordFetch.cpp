#include "PasteChordFetch.h"

#include "core/Logger.h"
#include "platform/Pasteboard.h"
#include "platform/PreciseDelay.h"

#include <QDeadlineTimer>

namespace {

constexpr std::chrono::milliseconds kFetchPollInterval{5};

} // namespace

QCoro::Task<bool> pressPasteChordAndAwaitFetch(Pasteboard& pasteboard, Logger& logger,
                                               std::function<QCoro::Task<bool>()> press)
{
    // A clipboard manager fetches every new content at once; only a fetch after the chord is
    // the target's.
    pasteboard.forgetEarlierReads();
    if (!co_await press()) {
        co_return false;
    }
    const QDeadlineTimer deadline(kPasteFetchLimit);
    while (!pasteboard.lastWriteWasRead()) {
        if (deadline.hasExpired()) {
            QLOG(logger, LogLevel::warning, "pressPasteChordAndAwaitFetch(_:)",
                 QStringLiteral("⚠️ The application behind the paste did not fetch the pasteboard within %1 ms; "
                                "going on")
                     .arg(kPasteFetchLimit.count()));
            co_return true;
        }
        co_await preciseDelay(kFetchPollInterval);
    }
    co_return true;
}
