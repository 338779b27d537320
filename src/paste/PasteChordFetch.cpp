/*
 * Sends a paste chord and then polls the pasteboard until its last write has been read or the
 * limit runs out. Earlier reads are forgotten first, so they cannot pass for the target's.
 */
#include "PasteChordFetch.h"

#include "core/Logger.h"
#include "platform/Pasteboard.h"
#include "platform/PreciseDelay.h"

#include <QDeadlineTimer>

namespace {

constexpr std::chrono::milliseconds kFetchPollInterval{5};

} // namespace

QCoro::Task<PasteChordOutcome> pressPasteChordAndAwaitFetch(Pasteboard& pasteboard, Logger& logger,
                                                            std::function<QCoro::Task<bool>()> press,
                                                            std::chrono::milliseconds limit)
{
    // A clipboard manager fetches every new content at once; only a fetch after the chord is
    // the target's.
    pasteboard.forgetEarlierReads();
    if (!co_await press()) {
        co_return PasteChordOutcome::notPosted;
    }
    // Started after the press, so time spent posting the chord does not count against the limit.
    const QDeadlineTimer deadline(limit);
    // The read is tested before the deadline, so a fetch during the last pause still counts.
    while (!pasteboard.lastWriteWasRead()) {
        if (deadline.hasExpired()) {
            QLOG(logger, LogLevel::error, "pressPasteChordAndAwaitFetch(_:)",
                 QStringLiteral("❌ The application behind the paste did not fetch the pasteboard within %1 ms; "
                                "the paste stops")
                     .arg(limit.count()));
            co_return PasteChordOutcome::notFetched;
        }
        co_await preciseDelay(kFetchPollInterval);
    }
    co_return PasteChordOutcome::fetched;
}
