#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

class Logger;
class Pasteboard;

// How long the application behind a paste chord may take to fetch what we wrote. A busy machine
// makes editors take more than a second; one that has not fetched by then is taken for one that
// will not paste at all.
inline constexpr std::chrono::milliseconds kPasteFetchLimit{5000};

enum class PasteChordOutcome {
    // The chord could not be posted: nothing will fetch the write.
    notPosted,
    fetched,
    // Posted, but the application had not fetched the write when the limit ran out: it may still
    // do so, so the write must stay on the pasteboard.
    notFetched,
};

// Presses the paste chord through `press` and returns once the application behind it has fetched
// what the pasteboard holds: GTK asks the clipboard's owner for the data only when the chord
// arrives and inserts the answer after every key that reached it meanwhile, so the next key, a
// second paste or the restore of the user's contents must wait for that fetch. An application that
// fetches nothing within `limit` is logged and reported. After a chord that was not posted nothing
// is waited for. `pasteboard` and `logger` must outlive the wait.
QCoro::Task<PasteChordOutcome> pressPasteChordAndAwaitFetch(Pasteboard& pasteboard, Logger& logger,
                                                            std::function<QCoro::Task<bool>()> press,
                                                            std::chrono::milliseconds limit = kPasteFetchLimit);
