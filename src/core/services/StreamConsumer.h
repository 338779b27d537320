#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>

// How a streamed answer reaches the component that asked for it (the enriched paste types each
// chunk, the hint popup adds it to its transcript).
//
// A consumer is a coroutine: the stream call invokes it with one chunk and awaits the task it
// returns before it reads the next line of the answer. So:
// - calls come one at a time and in the order of the lines; a second call never starts before the
//   first one's task has finished;
// - the consumer may take as long as it needs and suspend inside (type with pauses, update a
//   view); meanwhile the network layer keeps buffering the rest of the answer;
// - every call runs on the main thread, and the argument is passed by value, so the consumer may
//   keep it across its own suspensions;
// - the consumer must not throw: an exception it lets out ends the transfer and reaches the
//   caller of the stream call in place of the stream's own outcome;
// - whatever the consumer captures must live until the stream call has finished.
//
// Cancellation: every stream call takes a std::stop_token. A stop request ends the transfer; a
// consumer call already running is not interrupted, no further call starts, and the stream call
// then fails with TransportError(QNetworkReply::OperationCanceledError).

// One chunk of the prediction stream: the JSON object of one data line, as parsed.
using ChunkConsumer = std::function<QCoro::Task<>(QJsonObject chunk)>;

// One payload of the agent chat stream: the text of one data line after "data: ", unparsed (it
// may not even be JSON; the consumer reports that).
using PayloadConsumer = std::function<QCoro::Task<>(QString payload)>;
