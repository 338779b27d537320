#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

class Logger;
class Pasteboard;

// How long the application behind a paste chord may take to fetch what we wrote.
inline constexpr std::chrono::milliseconds kPasteFetchLimit{1000};

// Presses the paste chord through `press` and returns once the application behind it has fetched
// what the pasteboard holds: GTK asks the clipboard's owner for the data only when the chord
// arrives and inserts the answer after every key that reached it meanwhile, so the next key, a
// second paste or the restore of the user's contents must wait for that fetch. An application that
// fetches nothing holds the caller for kPasteFetchLimit, which is logged. Returns what `press`
// returned; after a chord that was not posted nothing is waited for. `pasteboard` and `logger`
// must outlive the wait.
QCoro::Task<bool> pressPasteChordAndAwaitFetch(Pasteboard& pasteboard, Logger& logger,
                                               std::function<QCoro::Task<bool>()> press);
