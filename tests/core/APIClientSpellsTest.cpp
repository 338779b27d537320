/*
 * Runs the client's spell list and spell push against a fake backend and checks the outcome, the
 * reachability marks and the log of each. A test sets the answer for a route on the test bed, lets
 * runTask carry the coroutine to its end, then compares what the bed recorded. Marks, requests and
 * log lines pile up in the bed, so tests that make several calls clear the marks in between, while
 * their log counts cover the calls made so far.
 */
#include "BackendTestBed.h"
#include "OutcomeText.h"
#include "QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using Response = FakeBackend::Response;

namespace {

// The two routes differ only in the final slash. The list route is registered without a query
// although the request's target carries ?device_id=.
const QByteArray listRoute = "/api/v1/spells/";
const QByteArray pushRoute = "/api/v1/spells";

QList<PromptOverride> overrides(int count)
{
    QList<PromptOverride> spells;
    for (int i = 1; i <= count; ++i) {
        // The third value is what travels as "content". Spell 1 gets a null string there to show
        // that it is sent as "" rather than left out; overrides(3) gives contents "", "paste 2"
        // and "paste 3".
        spells.append({QStringLiteral("Spell %1").arg(i), QStringLiteral("copy %1").arg(i),
                       i == 1 ? QString() : QStringLiteral("paste %1").arg(i)});
    }
    return spells;
}

} // namespace

class APIClientSpellsTest : public ::testing::Test {
protected:
    TaskOutcome<QList<SpellSummary>> fetch()
    {
        return runTask(bed.client->fetchSpellSummaries(BackendTestBed::deviceId));
    }
    // Without a second argument the bed's own client is used; a client passed in is only borrowed
    // and has to live until the call returns.
    TaskOutcome<void> push(const QList<PromptOverride>& spells, APIClient* on = nullptr)
    {
        return runTask((on ? on : bed.client.get())->pushSpellsToBackend(BackendTestBed::deviceId, spells));
    }

    BackendTestBed bed;
};

TEST_F(APIClientSpellsTest, TheListIsReadInTheBackendsOrder)
{
    // The first entry has members the summary does not need and the second writes its time with an
    // offset instead of Z; neither may make decoding fail.
    bed.backend.on("GET", listRoute, Response::json(200, R"([
        {"name": "Polite", "is_active": false, "updated_at": "2025-03-01T14:05:09Z", "id": 4, "content": "x"},
        {"name": "Short", "is_active": true, "updated_at": "2025-03-02T09:00:00+01:00"}])"));
    const auto outcome = fetch();
    ASSERT_TRUE(outcome.value) << outcomeText(outcome).toStdString();
    ASSERT_EQ(outcome.value->size(), 2);
    EXPECT_EQ(outcome.value->at(0).name, QStringLiteral("Polite"));
    EXPECT_TRUE(outcome.value->at(1).isActive);
    EXPECT_EQ(bed.reachability.sequence(), QStringLiteral("healthy"));
    const FakeBackend::Request request = bed.backend.requests().last();
    EXPECT_EQ(request.target, "/api/v1/spells/?device_id=" + BackendTestBed::deviceId.toUtf8());
    EXPECT_FALSE(request.hasHeader("Content-Type"));
}

TEST_F(APIClientSpellsTest, EmptyAnswersAreEmptyListsAndBadOnesFailTheWholeList)
{
    struct Case {
        Response answer;
        QString expected; // "n spells" or how the error's text starts
        // The marks of one call in the order they were made, joined by commas.
        QString marks;
        QString detail; // how the decoding error's text starts
    };
    // Only status 200 is accepted, so 201 fails even with a valid body. A refused status leaves
    // two unhealthy marks; a decoding failure leaves healthy for the status first and then the
    // same two. One bad entry costs the whole list: in the first decoding case entry 0 is valid,
    // yet the missing key at index 1 fails the call. Fractional seconds count as corrupted data.
    const Case cases[] = {
        {Response::json(200, ""), "0 spells", "healthy", ""},
        {Response::json(200, "[]"), "0 spells", "healthy", ""},
        {Response::json(404, "[]"), R"(serverError("Server returned 404"))", "unhealthy,unhealthy", ""},
        {Response::json(201, "[]"), R"(serverError("Server returned 201"))", "unhealthy,unhealthy", ""},
        {Response::json(200, R"([{"name": "A", "is_active": true, "updated_at": "2025-03-01T14:05:09Z"},
                                 {"name": "B", "updated_at": "2025-03-01T14:05:09Z"}])"),
         "decodingError(", "healthy,unhealthy,unhealthy", "Missing key: is_active\nCoding path: Index 1 -> is_active"},
        {Response::json(200, R"([{"name": "A", "is_active": true, "updated_at": "2025-03-01T14:05:09.250Z"}])"),
         "decodingError(", "healthy,unhealthy,unhealthy", "Data corrupted\nCoding path: Index 0 -> updated_at"},
        {Response::json(200, R"([{"name": "A", "is_active": "yes", "updated_at": "2025-03-01T14:05:09Z"}])"),
         "decodingError(", "healthy,unhealthy,unhealthy",
         "Type mismatch: Expected Bool\nCoding path: Index 0 -> is_active"},
        {Response::json(200, R"([{"name": null, "is_active": true, "updated_at": "2025-03-01T14:05:09Z"}])"),
         "decodingError(", "healthy,unhealthy,unhealthy",
         "Missing value: Expected String\nCoding path: Index 0 -> name"},
        {Response::json(200, R"({"spells": []})"), "decodingError(", "healthy,unhealthy,unhealthy", "Type mismatch: "},
        {Response::json(200, "not json"), "decodingError(", "healthy,unhealthy,unhealthy",
         "Data corrupted\nCoding path: \nDebug description: The given data was not valid JSON"},
    };
    for (const Case& c : cases) {
        bed.reachability.marks.clear();
        bed.backend.on("GET", listRoute, c.answer);
        const auto outcome = fetch();
        const QString text =
            outcome.value ? QStringLiteral("%1 spells").arg(outcome.value->size()) : outcomeText(outcome);
        // Only the start is compared, because the wording after "decodingError(" is left open here
        // and the part that matters is checked through detail below.
        EXPECT_TRUE(text.startsWith(c.expected)) << text.toStdString();
        EXPECT_EQ(bed.reachability.sequence(), c.marks) << c.answer.body.constData();
        if (!c.detail.isEmpty()) {
            const auto error = outcome.errorAs<APIError>();
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->text().startsWith(c.detail)) << error->text().toStdString();
        }
    }
    // The log is not cleared between cases, so these are totals: six cases fail to decode. Only
    // the "[]" with status 200 is logged as decoded, since the empty body takes its own path and
    // refused answers are not decoded.
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("=== Spell Summaries Decoding Error Details ===")).size(), 6);
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("✅ Successfully decoded 0 spell summaries")).size(), 1);
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("📥 Empty response data - returning empty array")).size(), 1);
}

TEST_F(APIClientSpellsTest, SpellsArePushedOneByOneAndTheFirstFailureStopsThePush)
{
    int answered = 0;
    bed.backend.on("POST", pushRoute, [&answered](const FakeBackend::Request&) {
        // The handler counts requests across the whole test: the first gets 200, the second 500.
        return Response::json(++answered == 2 ? 500 : 200, R"({"id": "x"})");
    });
    EXPECT_EQ(outcomeText(push(overrides(3))), R"(serverError("Server returned 500"))");
    const QList<FakeBackend::Request> sent = bed.requestsTo(pushRoute);
    ASSERT_EQ(sent.size(), 2) << "the third spell is never sent";
    // Comparing parsed objects leaves the order of the members in the body open.
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object(), QJsonObject({{"device_id", BackendTestBed::deviceId},
                                                                           {"name", "Spell 1"},
                                                                           {"content", ""},
                                                                           {"targets", QJsonArray()},
                                                                           {"is_active", false}}));
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(sent[1].body).object().value("content"), "paste 2");
    // A push marks once for the whole list: the success of spell 1 left no healthy mark of its
    // own.
    EXPECT_EQ(bed.reachability.sequence(), QStringLiteral("unhealthy"));
    // Two lines, but one failed spell: the same failure is logged twice.
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("❌ Failed to push spell 'Spell 2': ")).size(), 2);

    bed.reachability.marks.clear();
    // The next two requests count as 11 and 12, so neither hits the failing 2.
    answered = 10;
    EXPECT_EQ(outcomeText(push(overrides(2))), "ok");
    EXPECT_EQ(bed.reachability.sequence(), QStringLiteral("healthy"));

    bed.reachability.marks.clear();
    bed.backend.clearRequests();
    // An empty list succeeds and marks healthy without any request being sent, which is why the
    // recorded requests are cleared first.
    EXPECT_EQ(outcomeText(push({})), "ok");
    EXPECT_TRUE(bed.backend.requests().isEmpty());
    EXPECT_EQ(bed.reachability.sequence(), QStringLiteral("healthy"));
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("✅ Successfully pushed all 0 spells in ")).size(), 1);

    // Not the backend's doing: no mark.
    bed.reachability.marks.clear();
    const auto refused = bed.refusedClient();
    EXPECT_EQ(outcomeText(push(overrides(2), refused.get())), "ConnectionRefusedError");
    EXPECT_TRUE(bed.reachability.marks.isEmpty());
}
