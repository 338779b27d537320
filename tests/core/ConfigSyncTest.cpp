/*
 * Runs ConfigSync against a scripted fake backend and a real configuration file in the test home,
 * then checks the requests sent, the log lines, the toasts and the spellsUpdatedOnline flag. A
 * test scripts answers for the routes, lets load() write the file and build the manager and the
 * sync from it, and runs the sync to its end. The flag, the log, the toasts and the recorded
 * requests belong to the fixture and survive a second load(), so tests that loop over cases clear
 * the requests or compare with counts taken beforehand.
 */
#include "core/ConfigSync.h"
#include "BackendTestBed.h"
#include "QtPrinters.h"
#include "TaskOutcome.h"
#include "TestEnvironment.h"
#include "core/ConfigManager.h"
#include "fakes/RecordingToastPresenter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using Response = FakeBackend::Response;

namespace {

// The fetch names the device in its path, while the update goes to the bare route and carries the
// device in its body as device_id.
const QByteArray configRoute = "/api/v1/config/user/" + BackendTestBed::deviceId.toUtf8();
const QByteArray updateRoute = "/api/v1/config/user";
const QByteArray spellsRoute = "/api/v1/spells";

// Two prompts mean two spell requests when the overrides are pushed, and the nested features
// object gives the comparison something deep to walk through.
const QJsonObject twoOverrides{
    {"preferred_screenshot_model", "gemini-1.5-flash"},
    {"preferred_prediction_model", "claude-sonnet-4-20250514"},
    {"features", QJsonObject{{"a", QJsonArray{1, 2}}, {"b", 1}}},
    {"prompt_manager", QJsonArray{QJsonObject{{"name", "Polite"}, {"copy_prompt", "c1"}, {"paste_prompt", "p1"}},
                                  QJsonObject{{"name", "Short"}, {"copy_prompt", "c2"}, {"paste_prompt", "p2"}}}},
};

// Takes the object by value, so the shared constants stay whole. Removing a key that is absent
// changes nothing.
QJsonObject without(QJsonObject object, const QString& key)
{
    object.remove(key);
    return object;
}

} // namespace

class ConfigSyncTest : public ::testing::Test {
protected:
    // Starts from a configuration file holding `config`.
    void load(const QJsonObject& config)
    {
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/config.json"));
        // ASSERT_TRUE can only be used in a function returning void, so load() reports a failure
        // through gtest and not through a result.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(config).toJson());
        // Closing flushes the bytes to disk before the manager below reads the file.
        file.close();
        manager =
            std::make_unique<ConfigManager>(folder, bed.defaults, bed.log.logger(), toasts, [](ConfigManager&) {});
        sync = std::make_unique<ConfigSync>(*manager, *bed.client, *bed.analytics, toasts, bed.log.logger());
    }

    void runSync() { runTask(sync->syncToBackend()); }

    // Decodes the body of each update request in the order they were recorded. A body that is no
    // JSON object still counts, as an empty object.
    QList<QJsonObject> updates() const
    {
        QList<QJsonObject> bodies;
        for (const FakeBackend::Request& request : bed.requestsTo(updateRoute)) {
            bodies << QJsonDocument::fromJson(request.body).object();
        }
        return bodies;
    }

    // Picks out the spell notice by the start of its text, so a toast about something else doesn't
    // disturb the counts.
    QList<RecordingToastPresenter::Toast> spellToasts() const
    {
        QList<RecordingToastPresenter::Toast> found;
        for (const auto& toast : toasts.toasts()) {
            if (toast.message.startsWith(QStringLiteral("Spells are managed"))) {
                found << toast;
            }
        }
        return found;
    }

    // A flag that was never written reads as false, the same as one that was written false.
    bool spellsUpdatedOnline() const { return bed.defaults.boolValue(QStringLiteral("spellsUpdatedOnline"), false); }

    // Members are destroyed in reverse order: sync goes before the manager it was built on, and
    // both go before the toasts and the bed they were given.
    const QString folder = TestEnvironment::home() + QStringLiteral("/.quorbelle");
    BackendTestBed bed;
    RecordingToastPresenter toasts;
    std::unique_ptr<ConfigManager> manager;
    std::unique_ptr<ConfigSync> sync;
};

TEST_F(ConfigSyncTest, TheBackendIsUpdatedOnlyWhenACommonKeyDiffersOrItHasNothing)
{
    // The prompts are passed separately from the file's values, so the expected record spells them
    // out again in the same order.
    const QJsonObject local =
        ConfigSync::localSyncRecord(twoOverrides, {{"Polite", "c1", "p1"}, {"Short", "c2", "p2"}});
    struct Case {
        const char* name;
        Response backend;
        bool updated;
        // Pieces of text that must each appear in the log; an empty list means that no new 💡 line
        // may appear at all.
        QStringList logged;
    };
    // Keys held by one side only don't count as a difference: theme alone triggers no update,
    // although the backend then has none of the local keys. An empty object or a 404 does trigger
    // one.
    const Case cases[] = {
        // Deep equality: members in any order, 1 and 1.0 alike.
        {"equal",
         Response::json(200, R"({"features": {"b": 1.0, "a": [1, 2]}, "theme": "dark",
            "preferred_prediction_model": "claude-sonnet-4-20250514"})"),
         false,
         {}},
        {"empty", Response::json(200, "{}"), true, {"💡 Backend update needed: No existing backend config found"}},
        {"404",
         Response::json(404, R"({"detail": "none"})"),
         true,
         {"💡 Backend update needed: No existing backend config found"}},
        {"other keys only", Response::json(200, R"({"theme": "dark"})"), false, {}},
        {"differs",
         Response::json(200, R"({"preferred_prediction_model": "gpt-4o", "theme": "dark"})"),
         true,
         {"💡 Backend update needed: Value differs for key 'preferred_prediction_model'", "   Backend value: gpt-4o",
          "   Local value: claude-sonnet-4-20250514"}},
        {"list order matters",
         Response::json(200, R"({"features": {"a": [2, 1], "b": 1}})"),
         true,
         {"   Backend value: {\"a\":[2,1],\"b\":1}"}},
    };
    // With the flag already set the sync leaves the spells alone, so no spell route is scripted
    // and the table is about the configuration only.
    bed.defaults.setBool(QStringLiteral("spellsUpdatedOnline"), true);
    bed.backend.on("PUT", updateRoute, Response::json(200, "{}"));
    for (const Case& c : cases) {
        load(twoOverrides);
        bed.backend.clearRequests();
        bed.backend.on("GET", configRoute, c.backend);
        // The log grows over all the cases, so a silent case is recognised by an unchanged count,
        // not by a count of zero.
        const qsizetype linesBefore = bed.log.linesContaining(QStringLiteral("💡")).size();
        runSync();
        const QList<QJsonObject> sent = updates();
        ASSERT_EQ(sent.size(), c.updated ? 1 : 0) << c.name;
        if (c.updated) {
            // The body is the local record plus device_id, so that member is taken out before the
            // comparison and checked on its own.
            EXPECT_EQ(without(sent.first(), "device_id"), local) << c.name;
            EXPECT_EQ(sent.first().value("device_id"), BackendTestBed::deviceId);
        }
        for (const QString& line : c.logged) {
            EXPECT_FALSE(bed.log.linesContaining(line).isEmpty()) << c.name << ": " << line.toStdString();
        }
        if (c.logged.isEmpty()) {
            EXPECT_EQ(bed.log.linesContaining(QStringLiteral("💡")).size(), linesBefore) << c.name;
        }
    }
    // Four of the six cases update the backend: empty, 404, differs and list order matters.
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("✅ Backend config updated from local")).size(), 4);
}

TEST_F(ConfigSyncTest, TheRecordTakesTheFilesValuesAsTheyAreAndDefaultsForWhatIsMissing)
{
    // The missing screenshot model is filled in with its default, features stays 7 though it is no
    // object, and active_sticky_hint is dropped as it isn't part of the record. The prompts come
    // from the second argument, so an empty list gives an empty array.
    const QJsonObject record = ConfigSync::localSyncRecord(
        {{"preferred_prediction_model", "my-own-model"}, {"features", 7}, {"active_sticky_hint", "x"}}, {});
    EXPECT_EQ(record, QJsonObject({{"preferred_screenshot_model", "gemini-1.5-flash"},
                                   {"preferred_prediction_model", "my-own-model"},
                                   {"features", 7},
                                   {"prompt_manager", QJsonArray()}}));
}

TEST_F(ConfigSyncTest, TheOverridesArePushedOnceWithTheFlagAndTheToast)
{
    // The backend lacks features and agrees on the rest, so no update is due and the test sees the
    // spell push alone.
    bed.backend.on("GET", configRoute, Response::json(200, QJsonDocument(without(twoOverrides, "features")).toJson()));
    bed.backend.on("POST", spellsRoute, Response::json(200, "{}"));
    load(twoOverrides);
    runSync();
    const QList<FakeBackend::Request> pushed = bed.requestsTo(spellsRoute);
    // Has to stop the test on a wrong count, as the next line reads the second request. That one
    // carries the paste prompt of the second override, p2, as its content.
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(pushed[1].body).object().value("content"), "p2");
    EXPECT_TRUE(spellsUpdatedOnline());
    ASSERT_EQ(spellToasts().size(), 1);
    EXPECT_EQ(spellToasts().first().kind, ToastKind::warning);
    EXPECT_EQ(spellToasts().first().duration, 10);
    EXPECT_TRUE(updates().isEmpty());

    // The first run has set the flag, so this one finds nothing left to push and shows no second
    // toast.
    runSync();
    EXPECT_EQ(bed.requestsTo(spellsRoute).size(), 2) << "a later sync pushes nothing";
    EXPECT_EQ(spellToasts().size(), 1);
}

TEST_F(ConfigSyncTest, AFileThatCouldNotBeUsedSendsNothingToTheBackend)
{
    bed.backend.on("GET", configRoute, Response::json(200, "{}"));
    bed.backend.on("PUT", updateRoute, Response::json(200, "{}"));
    bed.backend.on("POST", spellsRoute, Response::json(200, "{}"));
    // In turn: JSON that breaks off, an array at the top, a bare null, a prompt whose name is a
    // number, and a prompt list that is an object.
    const QByteArray broken[] = {
        R"({"prompt_manager": [{"name": "Polite", "copy_prompt": "c1", "paste_prompt": "p1"}],)",
        R"([{"name": "Polite", "copy_prompt": "c1", "paste_prompt": "p1"}])",
        "null",
        // A prompt list that lost an entry in reading would erase it from the backend's copy.
        R"({"prompt_manager": [{"name": 3, "copy_prompt": "c1", "paste_prompt": "p1"}]})",
        R"({"prompt_manager": {"name": "Polite", "copy_prompt": "c1", "paste_prompt": "p1"}})",
    };
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.toStdString());
        // Each round starts from an empty folder, so nothing left by the round before can stand in
        // for the broken file.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/config.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Built by hand because load() takes a JSON object and couldn't write these bytes.
        ConfigManager manager(folder, bed.defaults, bed.log.logger(), toasts, [](ConfigManager&) {});
        ConfigSync brokenSync(manager, *bed.client, *bed.analytics, toasts, bed.log.logger());
        // Counted after the manager is built, so warnings logged while it reads the broken file
        // are not taken for the sync's own.
        const qsizetype warningsBefore = bed.log.linesContaining(QStringLiteral("[WARNING]")).size();
        bed.backend.clearRequests();

        runTask(brokenSync.syncToBackend());
        // Not even the fetch is made: the sync gives up before its first request.
        EXPECT_TRUE(bed.backend.requests().isEmpty());
        EXPECT_FALSE(spellsUpdatedOnline());
        const QStringList warnings = bed.log.linesContaining(QStringLiteral("[WARNING]")).mid(warningsBefore);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(QStringLiteral("syncToBackend(): ⚠️ Not syncing with backend")));
    }
    EXPECT_TRUE(spellToasts().isEmpty());
}

TEST_F(ConfigSyncTest, APromptThatCannotBeReadKeepsTheBackendsCopyAndTheFileWhole)
{
    bed.backend.on("GET", configRoute, Response::json(200, QJsonDocument(twoOverrides).toJson()));
    bed.backend.on("PUT", updateRoute, Response::json(200, "{}"));
    bed.backend.on("POST", spellsRoute, Response::json(200, "{}"));
    QJsonObject odd = twoOverrides;
    QJsonArray prompts = odd.value("prompt_manager").toArray();
    QJsonObject ordered = prompts[1].toObject();
    // One member the prompt reader doesn't know is enough to make this entry unreadable, while the
    // first prompt stays readable. That is the one prompt the warning counts.
    ordered.insert("order", 2);
    prompts[1] = ordered;
    odd.insert("prompt_manager", prompts);
    load(odd);
    bed.backend.clearRequests();

    runSync();
    EXPECT_TRUE(bed.backend.requests().isEmpty()) << "neither an emptied list nor a shortened one is sent";
    EXPECT_FALSE(spellsUpdatedOnline());
    EXPECT_EQ(
        bed.log.linesContaining(QStringLiteral("syncToBackend(): ⚠️ Not syncing with backend: 1 prompt(s)")).size(),
        1);

    // A save keeps both entries, the unknown member included.
    manager->setPreferredPredictionModel(LLMModel::openai(QStringLiteral("gpt-4o")));
    // The file is read right after the setter returns, so the save must be done by then.
    QFile file(folder + QStringLiteral("/config.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("prompt_manager"), QJsonValue(prompts));
}

TEST_F(ConfigSyncTest, WithoutOverridesTheFlagIsSetWithoutAPush)
{
    // An answer without common keys asks for no update, so the flag alone is at stake here.
    bed.backend.on("GET", configRoute, Response::json(200, R"({"theme": "dark"})"));
    load(ConfigManager::defaultConfig());
    runSync();
    EXPECT_TRUE(spellsUpdatedOnline());
    EXPECT_TRUE(bed.requestsTo(spellsRoute).isEmpty());
    EXPECT_TRUE(spellToasts().isEmpty());
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("✅ No local spells to sync, marked as updated")).size(), 1);
}

TEST_F(ConfigSyncTest, AFailureEndsTheSyncWithOneWarningAndKeepsTheFlag)
{
    struct Case {
        const char* name;
        Response config;
        Response update;
        int spellStatus;
        int pushes; // spell requests made
    };
    // A 500 on the fetch is a failure, unlike a 404, which counts as an empty backend. An update
    // answered with 204 fails as well, and no spell is sent after it. In the last case theme alone
    // skips the update, and the first spell's 500 stops the push after one request of two.
    const Case cases[] = {
        {"fetch fails", Response::json(500, "{}"), Response::json(200, "{}"), 200, 0},
        {"update fails", Response::json(200, "{}"), Response::json(204, ""), 200, 0},
        {"a spell fails", Response::json(200, R"({"theme": "dark"})"), Response::json(200, "{}"), 500, 1},
    };
    for (const Case& c : cases) {
        bed.backend.clearRequests();
        bed.backend.on("GET", configRoute, c.config);
        bed.backend.on("PUT", updateRoute, c.update);
        bed.backend.on("POST", spellsRoute, Response::json(c.spellStatus, "{}"));
        load(twoOverrides);
        const qsizetype warningsBefore = bed.log.linesContaining(QStringLiteral("[WARNING]")).size();
        runSync();
        const QStringList warnings = bed.log.linesContaining(QStringLiteral("[WARNING]")).mid(warningsBefore);
        ASSERT_EQ(warnings.size(), 1) << c.name;
        EXPECT_TRUE(warnings.first().contains(QStringLiteral("syncToBackend(): ⚠️ Failed to sync with backend: ")));
        EXPECT_TRUE(warnings.first().endsWith(QStringLiteral("ms"))) << warnings.first().toStdString();
        EXPECT_EQ(bed.requestsTo(spellsRoute).size(), c.pushes) << c.name;
        // As the flag stays false, the next case starts with both overrides still to be pushed.
        EXPECT_FALSE(spellsUpdatedOnline()) << c.name;
    }
    EXPECT_TRUE(spellToasts().isEmpty());

    const auto refused = bed.refusedClient();
    ConfigSync offline(*manager, *refused, *bed.analytics, toasts, bed.log.logger());
    bed.backend.clearRequests();
    runTask(offline.syncToBackend());
    // Three failures from the table and this one make four.
    EXPECT_EQ(bed.log.linesContaining(QStringLiteral("⚠️ Failed to sync with backend: ")).size(), 4);
    EXPECT_FALSE(spellsUpdatedOnline());
    EXPECT_TRUE(spellToasts().isEmpty());
}

TEST_F(ConfigSyncTest, ASyncAskedForWhileOneRunsRunsOnceAfterItAndPushesNothingTwice)
{
    bed.backend.on("GET", configRoute, Response::json(200, R"({"theme": "dark"})"));
    bed.backend.on("POST", spellsRoute, Response::json(200, "{}"));
    load(twoOverrides);
    // A QCoro task starts running when it is called, so this sync is already waiting for the
    // backend when the next two are asked for.
    QCoro::Task<> first = sync->syncToBackend();
    // A model change during the start-up sync, twice.
    runTask(sync->syncToBackend());
    runTask(sync->syncToBackend());
    runTask(std::move(first));
    // The two later requests are merged into one more sync, giving two fetches and not three. That
    // sync finds the flag set, so the spell requests stay at two.
    EXPECT_EQ(bed.requestsTo(configRoute).size(), 2) << "one sync, then one more for the requests made meanwhile";
    EXPECT_EQ(bed.requestsTo(spellsRoute).size(), 2) << "each override pushed once";
    EXPECT_EQ(spellToasts().size(), 1);
    EXPECT_TRUE(spellsUpdatedOnline());
}
