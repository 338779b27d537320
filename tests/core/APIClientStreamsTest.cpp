/*
 * Checks how the client turns a streamed HTTP answer into consumer calls, one for each data line
 * that holds a JSON object, and which error ends the call. The fake backend plays an answer as a
 * whole body, as timed chunks or as raw bytes. A consumer records each object as compact JSON, and
 * describe joins these with the error's name into one string that the tables compare. The first
 * tests call processStream with a bare request; later ones use predictStream and also check the
 * multipart body it sends.
 */
#include "LoopbackClient.h"
#include "MultipartParts.h"
#include "OutcomeText.h"
#include "QtPrinters.h"
#include "TaskOutcome.h"
#include "core/VersionManager.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Response = FakeBackend::Response;
using Chunk = FakeBackend::Chunk;

namespace {

const QString deviceId = QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B");
// Serves both as the route registered on the backend and as the path appended to its root address.
const QByteArray streamPath = "/api/v1/stream";

// QJsonObject keeps its keys sorted, so expected texts list members alphabetically whatever order
// was sent: {"t":…,"n":…} comes back with n first.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The list comes in as a pointer parameter, so the coroutine's frame holds it and does not depend
// on the lambda that called it. The list itself has to outlive the stream call.
QCoro::Task<> record(QStringList* into, QJsonObject chunk)
{
    *into << compact(chunk);
    co_return;
}

// The chunks delivered, then the error the call ended with, if any.
QString describe(const QStringList& chunks, const TaskOutcome<void>& outcome)
{
    // With {"a":1} delivered and a closed connection the text is `{"a":1} RemoteHostClosedError`.
    // An empty text therefore says two things: nothing was delivered and the call succeeded.
    QStringList parts = chunks;
    if (outcome.error) {
        parts << errorText(outcome.error);
    }
    return parts.join(QLatin1Char(' '));
}

// Takes a tenth of a millisecond of the thread for each line; at the first, asks for a turn of the
// event loop, which notes how many lines had been handled by then.
QCoro::Task<> handleSlowly(int& handled, int& handledAtFirstTurn)
{
    if (handled++ == 0) {
        // A zero timer fires only when control gets back to the event loop, so the number it
        // stores tells how many lines went by without a turn. Both counters must still exist when
        // it fires.
        QTimer::singleShot(0, [&] { handledAtFirstTurn = handled; });
    }
    QElapsedTimer busy;
    busy.start();
    // Spinning keeps the thread busy without giving the event loop a turn, which a timer or an
    // awaited sleep would do. For 2000 lines this adds up to about 200 ms.
    while (busy.nsecsElapsed() < 100000) {
    }
    co_return;
}

// The delay applies before each piece, not once for the whole list: three pieces at 10 ms go out
// at about 10, 20 and 30 ms.
QList<Chunk> chunks(const QList<QByteArray>& pieces, std::chrono::milliseconds delay)
{
    QList<Chunk> list;
    for (const QByteArray& piece : pieces) {
        list.append({piece, delay});
    }
    return list;
}

} // namespace

class APIClientStreamsTest : public ::testing::Test, protected LoopbackClient {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // backend that is not listening.
        ASSERT_TRUE(backend.listen());
        client = clientAt();
    }

    StreamRequest streamRequest() const
    {
        QNetworkRequest request(QUrl(backend.rootURL().toString() + QString::fromLatin1(streamPath)));
        // Keeps a stalled stream from holding up the test run. Tests whose answers pause for 30 s
        // raise this to 60000 on their own copy of the request.
        request.setTransferTimeout(2000);
        return StreamRequest{request, "POST", "{}"};
    }

    // Streams the answer that the route gives and describes what arrived.
    QString stream(const Response& response, std::stop_token stop = {})
    {
        // Setting the route anew replaces its earlier answer, which lets a test call this helper
        // in a loop.
        backend.on("POST", streamPath, response);
        QStringList delivered;
        // The consumer refers to the local list; this holds because runTask returns only when the
        // stream call has ended.
        const TaskOutcome<void> outcome = runTask(client->processStream(
            streamRequest(), [&delivered](QJsonObject chunk) { return record(&delivered, chunk); }, stop));
        return describe(delivered, outcome);
    }

    // As a member of the derived class it is destroyed before the backend, log and reachability
    // recorder of the base class.
    std::unique_ptr<APIClient> client;
};

TEST_F(APIClientStreamsTest, HandsOnTheJSONObjectOfEveryDataLineAndNothingElse)
{
    struct Case {
        const char* name;
        Response response;
        QString delivered;
    };
    // The prefix has to match exactly, with its space. It is removed once, so `data: data:
    // {"a":1}` leaves `data: {"a":1}`, which is not JSON and is dropped. The case with "é" has no
    // line end, so what remains when the answer ends still counts as a line. Unlike the calls that
    // insist on 200, a stream accepts 201 and 204 too; 300 is already refused.
    const Case cases[] = {
        {"a body without data lines", Response::text(200, "event: update\n: comment\n\nhello\n"), ""},
        {"only lower-case \"data: \" at the start opens a data line",
         Response::text(200, "data:{\"a\":1}\nData: {\"a\":2}\n data: {\"a\":3}\ndata: {\"a\":4}\n"), "{\"a\":4}"},
        {"payloads that are not JSON objects are dropped",
         Response::text(200, "data: \ndata: not json\ndata: 42\ndata: [1,2]\ndata: \"text\"\ndata: {\"a\":1}\n"),
         "{\"a\":1}"},
        {"CR LF, CR and LF end lines", Response::text(200, "data: {\"a\":1}\r\ndata: {\"a\":2}\rdata: {\"a\":3}\n"),
         "{\"a\":1} {\"a\":2} {\"a\":3}"},
        {"values arrive as parsed", Response::text(200, "data: {\"t\":\"é\",\"n\":[1.5,{\"b\":null}]}"),
         "{\"n\":[1.5,{\"b\":null}],\"t\":\"é\"}"},
        {"a later \"data: \" stays in the payload", Response::text(200, "data: data: {\"a\":1}\n"), ""},
        {"any 2xx status", Response::text(201, "data: {\"a\":1}\n"), "{\"a\":1}"},
        {"204 without a body", Response{204}, ""},
        {"300", Response::text(300, "data: {\"refused\":1}\n"), "invalidResponse"},
        {"404", Response::text(404, "data: {\"refused\":1}\n"), "invalidResponse"},
        {"500", Response::text(500, "data: {\"refused\":1}\n"), "invalidResponse"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stream(c.response), c.delivered) << c.name;
    }
    // One line each for 300, 404 and 500.
    EXPECT_EQ(log.linesContaining(QStringLiteral("❌ Stream request failed with status: ")).size(), 3);
    EXPECT_TRUE(log.linesContaining(QStringLiteral("refused")).isEmpty()) << "a refused answer's body is never read";
    EXPECT_TRUE(reachability.marks.isEmpty());
}

TEST_F(APIClientStreamsTest, JoinsLinesSplitAcrossReadsWithoutInventingEmptyOnes)
{
    // The line is 16 + 307200 + 3 bytes long, and the slices cut at 100 and 250 KiB below add up
    // to exactly that.
    const QByteArray big = "data: {\"image\":\"" + QByteArray(300 * 1024, 'A') + "\"}\n";
    // Two of the cuts fall between CR and LF. The reader cannot know at the CR whether an LF
    // follows, so it must remember it and swallow an LF that opens the next read. Another cut
    // falls inside a JSON key. The 20 ms pauses make it likely that the pieces arrive in separate
    // reads.
    const QList<QByteArray> pieces = {
        "data: {\"a\":1}\r", "\ndata: {\"b\"", ":2}\r", "\n" + big.left(100 * 1024), big.mid(100 * 1024, 150 * 1024),
        big.mid(250 * 1024)};
    const QString delivered = stream(Response{200, {}, {}, chunks(pieces, 20ms)});

    EXPECT_EQ(delivered, "{\"a\":1} {\"b\":2} " + compact({{"image", QString(300 * 1024, 'A')}}));
    // An empty line made up between CR and LF would deliver nothing and leave the result above
    // unchanged, so only the log can show it.
    EXPECT_TRUE(log.linesContaining(QStringLiteral("⏭️ Skipping non-data line")).isEmpty());
}

TEST_F(APIClientStreamsTest, DeliversOneChunkAtATimeInLineOrder)
{
    // The second and third lines arrive while the consumer still works on the first.
    backend.on("POST", streamPath,
               Response{200, {}, {}, chunks({"data: {\"n\":1}\n", "data: {\"n\":2}\n", "data: {\"n\":3}\n"}, 10ms)});
    QStringList events;
    // After the sleep the coroutine still reaches events through the closure, so the closure that
    // was called has to exist until then.
    const auto slowConsumer = [&events](QJsonObject chunk) -> QCoro::Task<> {
        const QString n = QString::number(chunk.value("n").toInt());
        events << "start " + n;
        co_await QCoro::sleepFor(60ms);
        events << "end " + n;
    };
    const TaskOutcome<void> outcome = runTask(client->processStream(streamRequest(), slowConsumer));

    ASSERT_FALSE(outcome.error);
    // An overlap would put "start 2" before "end 1". The final "end 3" also shows that the call
    // does not return while the last consumer is still at work.
    EXPECT_EQ(events, QStringList({"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}));
}

TEST_F(APIClientStreamsTest, ABrokenTransferFailsAfterTheChunksBeforeIt)
{
    Response broken{200, {}, {}, chunks({"data: {\"a\":1}\n", "data: {\"b\":2}\ndata: {\"c\"", ":3}\n"}, 20ms)};
    // With a chunked answer closeAfter counts chunks, with a plain body it counts bytes. The first
    // two chunks go out, so the line with "c" stays half finished and must not be delivered.
    broken.closeAfter = 2;

    EXPECT_EQ(stream(broken), "{\"a\":1} {\"b\":2} RemoteHostClosedError");
    EXPECT_TRUE(reachability.marks.isEmpty());
}

// The close comes right behind the last chunk, so the client often reads both at once: the repeats
// make a transport that takes that close for the answer's end fail with near certainty.
TEST_F(APIClientStreamsTest, AChunkedAnswerClosedBeforeItsLastChunkFailsAsAClosedConnection)
{
    for (int round = 0; round < 20; ++round) {
        Response cut{200, {}, {}, chunks({"data: {\"a\":1}\n", "data: {\"b\":2}\n", "data: {\"c\":3}\n"}, 0ms)};
        cut.closeAfter = 2;
        // The assertion ends the test at the first round that goes wrong instead of reporting up
        // to twenty.
        ASSERT_EQ(stream(cut), "{\"a\":1} {\"b\":2} RemoteHostClosedError") << "round " << round;
    }
}

// The network may hand on a chunk's first bytes long before its last: a line they complete is still
// part of an answer that may never arrive whole.
TEST_F(APIClientStreamsTest, NoLineOfAChunkThatNeverCompletesIsHandedOn)
{
    struct Case {
        const char* name;
        QByteArray unfinished;
    };
    // These bytes follow two complete chunks and belong to a third that is cut off. Lines of
    // complete chunks are delivered; a line from the third is held back even when its own
    // terminator has arrived.
    const Case cases[] = {
        {"a whole line, cut after its terminator", "data: {\"c\":3}\n"},
        {"whole lines and part of the next", "data: {\"c\":3}\r\ndata: {\"d\":4}\ndata: {\"e\""},
        {"the chunk's own data only begun", "da"},
    };
    for (const Case& c : cases) {
        // The third entry is not sent because closeAfter is 2; it stands for the part of the
        // answer still owed at the close.
        Response cut{200, {}, {}, chunks({"data: {\"a\":1}\n", "data: {\"b\":2}\n", "data: {\"x\":0}\n"}, 0ms)};
        cut.closeAfter = 2;
        cut.unfinishedChunk = c.unfinished;
        EXPECT_EQ(stream(cut), "{\"a\":1} {\"b\":2} RemoteHostClosedError") << c.name;
    }
}

TEST_F(APIClientStreamsTest, ReadsTheBodyInTheFramingItsHeadAnnounces)
{
    // Each line is 14 bytes, which explains the numbers below: Content-Length 28 and chunk size 1c
    // cover both lines, Content-Length 14 and chunk size e cover the first.
    const QByteArray lines = "data: {\"a\":1}\ndata: {\"b\":2}\n";
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray raw;
        QString outcome;
    };
    // How the body ends depends on the head. Without a length or chunks the close is the regular
    // end and no error; with either of them, bytes past the announced end are ignored. In the
    // broken case "zz" is not a hexadecimal size, so the line of the chunk before it is delivered
    // and then the call fails.
    const Case cases[] = {
        {"neither length nor chunks: the close ends it",
         "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n" + lines, "{\"a\":1} {\"b\":2}"},
        {"a head whose lines end in LF alone", "HTTP/1.1 200 OK\nContent-Length: 28\n\n" + lines,
         "{\"a\":1} {\"b\":2}"},
        {"an interim answer before the real one",
         "HTTP/1.1 100 Continue\r\n\r\n" + chunked + "1c\r\n" + lines + "\r\n0\r\n\r\n", "{\"a\":1} {\"b\":2}"},
        {"bytes beyond the Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n" + lines, "{\"a\":1}"},
        {"bytes beyond the last chunk", chunked + "e\r\ndata: {\"a\":1}\n\r\n0\r\n\r\ndata: {\"b\":2}\n", "{\"a\":1}"},
        {"broken chunk framing after a whole chunk", chunked + "e\r\ndata: {\"a\":1}\n\r\nzz\r\ndata: {\"b\":2}\n",
         "{\"a\":1} ProtocolFailure"},
        {"an answer that is not HTTP", lines, "ProtocolFailure"},
        {"a head cut off", "HTTP/1.1 200 OK\r\nContent-Le", "RemoteHostClosedError"},
    };
    for (const Case& c : cases) {
        Response response;
        // The raw bytes stand for the whole answer, status line and headers included.
        response.raw = c.raw;
        EXPECT_EQ(stream(response), c.outcome) << c.name;
    }
}

TEST_F(APIClientStreamsTest, ABodyShorterThanItsContentLengthFailsAsAClosedConnection)
{
    const QByteArray body = "data: {\"a\":1}\ndata: {\"b\":2}\n";
    struct Case {
        const char* name;
        Response response;
        QString outcome;
    };
    Response shortBody = Response::text(200, body);
    // The head announces 28 bytes but only 14 are sent. That is exactly the first line, so it is
    // delivered before the missing rest is reported.
    shortBody.closeAfter = 14;
    Response complete = Response::text(200, body);
    // The two complete answers are the counter-check: the backend closing after a whole body must
    // not be taken for a failure.
    const Case cases[] = {
        {"shorter than its Content-Length", shortBody, "{\"a\":1} RemoteHostClosedError"},
        {"chunked and whole", Response{200, {}, {}, chunks({body}, 0ms)}, "{\"a\":1} {\"b\":2}"},
        {"as long as its Content-Length", complete, "{\"a\":1} {\"b\":2}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stream(c.response), c.outcome) << c.name;
    }
}

// An answer that is in faster than its lines are handled goes out in slices with turns of the
// event loop between them, so nothing else of the application waits for the whole answer.
TEST_F(APIClientStreamsTest, AnAnswerInFasterThanItIsHandledLeavesTheEventLoopTurnsBetweenItsLines)
{
    constexpr int lines = 2000;
    backend.on("POST", streamPath, Response::text(200, QByteArray("data: {\"n\":1}\n").repeated(lines)));
    int handled = 0;
    // Stays at -1 if the timer does not fire during the call, which the check for more than 0 then
    // reports.
    int handledAtFirstTurn = -1;
    const TaskOutcome<void> outcome = runTask(client->processStream(
        streamRequest(), [&](QJsonObject) { return handleSlowly(handled, handledAtFirstTurn); }, {}));
    EXPECT_FALSE(outcome.error) << errorText(outcome.error).toStdString();
    EXPECT_EQ(handled, lines);
    EXPECT_GT(handledAtFirstTurn, 0);
    // If the whole answer were handled in one go, the timer would fire only afterwards and store
    // 2000.
    EXPECT_LT(handledAtFirstTurn, lines) << "the event loop waited for every line";
}

TEST_F(APIClientStreamsTest, DropsAnOverlongLineWithAnErrorAndGoesOn)
{
    const QByteArray overlong(16 * 1024 * 1024 + 1, 'x');
    // The first overlong line is complete and followed by a good one, which must still come
    // through. The second has no line end, so it can only be dropped while it grows or when the
    // answer ends. Hence two errors and one delivered object.
    const QByteArray body = "data: {\"a\":\"" + overlong + "\"}\ndata: {\"after\":1}\n" + overlong;

    EXPECT_EQ(stream(Response::text(200, body)), "{\"after\":1}");
    const QStringList errors = log.linesContaining(QStringLiteral("❌ Dropped a streamed line of "));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains("[ERROR]"));
    // The reported length includes the 12 bytes of `data: {"a":"` and the closing `"}` but not the
    // line end: 16777217 + 14 = 16777231.
    EXPECT_TRUE(
        errors[0].contains(QString::number(overlong.size() + 14) + " bytes: longer than the limit of 16777216"));
}

TEST_F(APIClientStreamsTest, StopEndsTheTransferWithTheCancellationErrorAfterTheChunksDelivered)
{
    // The fourth line would come only after a long pause: a stop has to end the transfer, not wait.
    const QList<Chunk> pieces = {
        {"data: {\"n\":1}\ndata: {\"n\":2}\n", 0ms}, {"data: {\"n\":3}\n", 100ms}, {"data: {\"n\":4}\n", 30s}};
    struct Case {
        const char* name;
        Response response;
        // Stops when this chunk is delivered (while it is handled), or, when 0, 300 ms after the start.
        int stopAt;
        QString delivered;
    };
    Response silent;
    silent.noAnswer = true;
    const Case cases[] = {
        {"before the head arrives", silent, 0, "OperationCanceledError"},
        {"inside a consumer call, with the next line already read", Response{200, {}, {}, pieces}, 1,
         "{\"n\":1} OperationCanceledError"},
        {"while waiting for the next line", Response{200, {}, {}, pieces}, 0,
         "{\"n\":1} {\"n\":2} {\"n\":3} OperationCanceledError"},
    };
    for (const Case& c : cases) {
        backend.on("POST", streamPath, c.response);
        std::stop_source stop;
        QTimer stopTimer;
        stopTimer.setSingleShot(true);
        // The timer is declared after the stop source and so is destroyed before it, which keeps
        // the captured reference valid for as long as the timer can fire.
        QObject::connect(&stopTimer, &QTimer::timeout, [&stop] { stop.request_stop(); });
        if (c.stopAt == 0) {
            stopTimer.start(300ms);
        }
        QStringList delivered;
        const auto consumer = [&](QJsonObject chunk) {
            // The lines are numbered from 1, so with stopAt 0 this does not match and the timer
            // alone stops the call.
            if (chunk.value("n").toInt() == c.stopAt) {
                stop.request_stop();
            }
            return record(&delivered, chunk);
        };
        // The request's own time-out must not be what ends the wait.
        StreamRequest request = streamRequest();
        request.request.setTransferTimeout(60000);
        QElapsedTimer elapsed;
        elapsed.start();
        const TaskOutcome<void> outcome = runTask(client->processStream(request, consumer, stop.get_token()));

        EXPECT_EQ(describe(delivered, outcome), c.delivered) << c.name;
        EXPECT_LT(elapsed.elapsed(), 10000) << c.name << ": the call waited for the next line after the stop";
        EXPECT_TRUE(backend.waitForNoConnections()) << c.name << ": the transfer went on after the stop";
    }
}

TEST_F(APIClientStreamsTest, AConsumerThatThrowsEndsTheTransferAndTheCallWithItsError)
{
    backend.on("POST", streamPath,
               Response{200, {}, {}, {{"data: {\"n\":1}\ndata: {\"n\":2}\n", 0ms}, {"data: {\"n\":3}\n", 30s}}});
    int calls = 0;
    const auto failing = [&calls](QJsonObject) -> QCoro::Task<> {
        ++calls;
        throw std::runtime_error("consumer failed");
        // Not reached, but it makes the lambda a coroutine: the exception is then kept in the task
        // and surfaces when that is awaited, instead of leaving the call expression directly.
        co_return;
    };
    StreamRequest request = streamRequest();
    request.request.setTransferTimeout(60000);
    const TaskOutcome<void> outcome = runTask(client->processStream(request, failing));

    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(outcome.errorAs<std::runtime_error>());
    EXPECT_TRUE(backend.waitForNoConnections());
}

TEST_F(APIClientStreamsTest, AnIdleTransferTimesOutRatherThanReportingACancellation)
{
    // Replaces the client from SetUp by one with a short time-out, since predictStream builds its
    // own request and takes none from the test.
    client = clientAt(QUrl(), 300ms);
    Response silent;
    silent.noAnswer = true;
    backend.on("POST", "/api/v1/predict/paste", silent);
    QStringList delivered;
    const TaskOutcome<void> outcome = runTask(client->predictStream(
        PredictionRequest{deviceId}, [&](QJsonObject chunk) { return record(&delivered, chunk); }));

    // QNetworkReply reports an expired transfer time-out with the same OperationCanceledError as
    // an abort, so the client has to tell the two apart.
    EXPECT_EQ(describe(delivered, outcome), "TimeoutError");
}

TEST_F(APIClientStreamsTest, AnAnswerThatIsNotHTTPIsRefused)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("answer")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is a perfectly good data line, so an empty delivery can only come from the
    // refusal of a reply without an HTTP status.
    file.write("data: {\"a\":1}\n");
    file.close();
    const QNetworkRequest request(QUrl::fromLocalFile(file.fileName()));
    QStringList delivered;
    const TaskOutcome<void> outcome = runTask(client->processStream(
        StreamRequest{request, "GET", {}}, [&](QJsonObject chunk) { return record(&delivered, chunk); }));

    EXPECT_EQ(describe(delivered, outcome), "invalidResponse");
    EXPECT_EQ(log.linesContaining(QStringLiteral("❌ Invalid response type received")).size(), 1);
}

TEST_F(APIClientStreamsTest, PredictionSendsItsPartsInTheirFixedOrder)
{
    const QString version = VersionManager::shared().currentVersion();
    const QStringList tail = {"stream=true", "mode=basic", "version=" + version};
    struct Case {
        const char* name;
        PredictionRequest request;
        QStringList parts;
    };
    // The four {} leave the hint, selected text, prompt and clipboard without a value, and such
    // parts are left out. The empty session and screenshot are required and are sent as empty
    // parts.
    PredictionRequest required{deviceId, QString(), "{}", QByteArray(), {}, {}, {}, {}, "basic"};
    PredictionRequest emptyHint = required;
    // Now the hint holds a value that happens to be empty. What decides about a part is whether a
    // value is present, not how long it is.
    emptyHint.hint = QString();
    PredictionRequest emptyPaths = required;
    emptyPaths.selectedContextPaths = QSet<QString>();
    const QStringList head = {"device_id=" + deviceId, "session_id=", "window_info={}", "screenshot=<0 bytes png>"};
    const Case cases[] = {
        {"only the required values", required, head + tail},
        {"an empty hint is still sent", emptyHint, head + QStringList{"hint="} + tail},
        {"an empty set of paths is sent as []", emptyPaths,
         head + QStringList{"selected_context_paths_json=[]"} + tail},
    };
    for (const Case& c : cases) {
        backend.clearRequests();
        // A 204 ends the stream at once without lines, so the consumer plays no role and only the
        // request is looked at.
        backend.on("POST", "/api/v1/predict/paste", Response{204});
        ASSERT_FALSE(runTask(client->predictStream(c.request, [](QJsonObject) -> QCoro::Task<> { co_return; })).error);
        ASSERT_EQ(backend.requests().size(), 1);
        EXPECT_EQ(multipartParts(backend.requests()[0]), c.parts) << c.name;
    }
}

TEST_F(APIClientStreamsTest, PredictionWithEveryOptionalValueByteForByteAndTheClipboardKeptOutOfTheLog)
{
    const QString clipboard = QStringLiteral("IBAN DE44 5001 0517 5407 3249 31");
    // The screenshot ends in CR LF itself, so the expected body has CR LF twice before the next
    // boundary. The paths are given as b, a but expected as a, b: a QSet has no order of its own,
    // so the client has to sort them to give the same bytes each time.
    PredictionRequest request{deviceId,
                              "S-1",
                              R"({"appName":"Mail"})",
                              QByteArray("\x89PNG\r\n", 6),
                              R"({"hint":"shorter"})",
                              QStringLiteral("selected words"),
                              QStringLiteral("a prompt"),
                              clipboard,
                              QStringLiteral("basic"),
                              QSet<QString>{"/c/b.png", "/c/a.txt"}};
    backend.on("POST", "/api/v1/predict/paste", Response::text(200, "data: {\"type\":\"text\",\"content\":\"Hi\"}\n"));
    QStringList delivered;
    const TaskOutcome<void> outcome =
        runTask(client->predictStream(request, [&](QJsonObject chunk) { return record(&delivered, chunk); }));

    ASSERT_EQ(describe(delivered, outcome), "{\"content\":\"Hi\",\"type\":\"text\"}");
    ASSERT_EQ(backend.requests().size(), 1);
    const FakeBackend::Request sent = backend.requests()[0];
    const QByteArray boundary = sent.header("Content-Type").mid(QByteArray("multipart/form-data; boundary=").size());
    // The boundary was cut out by length alone, so this comparison is what proves that the header
    // starts with the expected prefix.
    EXPECT_EQ(sent.header("Content-Type"), "multipart/form-data; boundary=" + boundary);
    const auto text = [&](const QByteArray& name, const QByteArray& value) -> QByteArray {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    // The order of the parts is not that of the request's fields: the clipboard goes before the
    // prompt here but comes after it in the initializer above.
    const QByteArray expected =
        text("device_id", deviceId.toUtf8()) + text("session_id", "S-1") +
        text("window_info", R"({"appName":"Mail"})") + "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"screenshot\"; filename=\"screenshot.png\"\r\n"
        "Content-Type: image/png\r\n\r\n\x89PNG\r\n\r\n" +
        text("hint", R"({"hint":"shorter"})") + text("selected_context_paths_json", R"(["/c/a.txt","/c/b.png"])") +
        text("selected_text", "selected words") + text("current_clipboard", clipboard.toUtf8()) +
        text("prompt_override", "a prompt") + text("stream", "true") + text("mode", "basic") +
        text("version", VersionManager::shared().currentVersion().toUtf8()) + "--" + boundary + "--\r\n";
    EXPECT_EQ(sent.body, expected);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/v1/predict/paste");

    EXPECT_TRUE(log.linesContaining(clipboard).isEmpty());
    // Of the clipboard only its length goes into the log: six groups of four characters, one of
    // two and six spaces make 32.
    EXPECT_EQ(log.linesContaining(QStringLiteral("📤 Current clipboard: 32 characters")).size(), 1);
    EXPECT_EQ(log.linesContaining(QStringLiteral("✅ Stream completed after ")).size(), 1);
    EXPECT_TRUE(reachability.marks.isEmpty());
}

TEST_F(APIClientStreamsTest, APredictionRefusedWithStatus500CallsNoConsumerAndMarksNothing)
{
    backend.on("POST", "/api/v1/predict/paste", Response::text(500, "data: {\"a\":1}\n"));
    QStringList delivered;
    const TaskOutcome<void> outcome = runTask(client->predictStream(
        PredictionRequest{deviceId}, [&](QJsonObject chunk) { return record(&delivered, chunk); }));

    EXPECT_EQ(describe(delivered, outcome), "invalidResponse");
    // A refused prediction leaves no mark even for status 500, where the device and configuration
    // calls would mark unhealthy.
    EXPECT_TRUE(reachability.marks.isEmpty());
}
