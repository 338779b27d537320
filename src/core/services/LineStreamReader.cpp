#include "LineStreamReader.h"

#include "APICall.h"
#include "LineSplitter.h"
#include "TransportError.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTimer>
#include <coroutine>
#include <memory>

namespace {

// What one read takes off the reply at most; the rest stays buffered in the network layer until
// the lines already taken have been handed on.
constexpr qint64 readSize = 64 * 1024;

const QByteArray dataPrefix = QByteArrayLiteral("data: ");

// How long the lines of an answer that arrives faster than it is handled are handed on before the
// event loop gets a turn: the keys, the windows and the rest of the application's work wait no
// longer than this for an answer, however long or fast.
constexpr qint64 sliceMilliseconds = 5;

// Suspends the awaiting coroutine until the event loop has had a turn.
class EventLoopTurn {
public:
    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        QTimer::singleShot(0, m_context.get(), [waiting] { waiting.resume(); });
    }

    void await_resume() const noexcept {}

private:
    // Owns the wait, so it ends with the awaiting coroutine.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

// Suspends the awaiting coroutine until the reply makes progress: its head, more of its body, or
// its end.
class ReplyProgress {
public:
    explicit ReplyProgress(QNetworkReply& reply)
        : m_reply(reply)
        , m_context(std::make_unique<QObject>())
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject* const context = m_context.get();
        const auto resume = [reply = &m_reply, context, waiting] {
            QObject::disconnect(reply, nullptr, context, nullptr);
            waiting.resume();
        };
        QObject::connect(&m_reply, &QNetworkReply::metaDataChanged, context, resume);
        QObject::connect(&m_reply, &QNetworkReply::readyRead, context, resume);
        QObject::connect(&m_reply, &QNetworkReply::finished, context, resume);
    }

    void await_resume() const noexcept {}

private:
    QNetworkReply& m_reply;
    // Owns the connections, so they end with the wait.
    std::unique_ptr<QObject> m_context;
};

} // namespace

LineStreamReader::LineStreamReader(const StreamRequest& request, const APICall& call, std::stop_token stop)
    : m_call(call)
    , m_stop(std::move(stop))
    , m_reply(call.startStream(request.request, request.method, request.body))
{
    // A stop may be requested from any thread and while a consumer runs: the abort is queued to
    // the reply's thread, where it wakes a reader waiting for data.
    QNetworkReply* const reply = m_reply.data();
    m_onStop.emplace(m_stop,
                     [reply] { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); });
}

LineStreamReader::~LineStreamReader() = default;

QCoro::Task<std::optional<int>> LineStreamReader::head()
{
    for (;;) {
        throwIfStopped();
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            co_return status.toInt();
        }
        if (m_reply->isFinished()) {
            throwIfFailed();
            co_return std::nullopt;
        }
        co_await ReplyProgress(*m_reply);
    }
}

QByteArray LineStreamReader::header(const QByteArray& name) const
{
    return m_reply->rawHeader(name);
}

QCoro::Task<> LineStreamReader::readLines(LineConsumer consumer)
{
    LineSplitter lines;
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        while (lines.hasLine()) {
            if (slice.elapsed() >= sliceMilliseconds) {
                co_await EventLoopTurn();
                slice.restart();
            }
            throwIfStopped();
            LineSplitter::Line line = lines.takeLine();
            if (line.droppedLength > 0) {
                m_call.log(LogLevel::error, QStringLiteral("❌ Dropped a streamed line of ") +
                                                QString::number(line.droppedLength) +
                                                QStringLiteral(" bytes: longer than the limit of ") +
                                                QString::number(lines.maximumLength()) + QStringLiteral(" bytes"));
                continue;
            }
            co_await consumer(std::move(line.bytes));
        }
        throwIfStopped();
        if (m_reply->bytesAvailable() > 0) {
            lines.append(m_reply->read(readSize));
        } else if (m_reply->isFinished()) {
            throwIfFailed();
            lines.finish();
            if (!lines.hasLine()) {
                co_return;
            }
        } else {
            co_await ReplyProgress(*m_reply);
            slice.restart();
        }
    }
}

std::optional<QByteArray> LineStreamReader::dataPayload(const QByteArray& line)
{
    if (!line.startsWith(dataPrefix)) {
        return std::nullopt;
    }
    return line.sliced(dataPrefix.size());
}

void LineStreamReader::throwIfStopped() const
{
    if (!m_stop.stop_requested()) {
        return;
    }
    throw TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

void LineStreamReader::throwIfFailed() const
{
    if (m_reply->error() != QNetworkReply::NoError) {
        throw TransportError::of(*m_reply);
    }
}
