/*
 * Exercises the view model that fetches a device's spells, sorts and caches them, casts one and
 * opens the web editor. Tests that need a model build it on the services of a shared test bed,
 * then judge it by its state, the captured log, the requests the fake backend received and the
 * casts or files recorded. Constructing a model already starts a fetch, so the backend's answer is
 * set first and the loading flag awaited before the list is used. The cache's age follows the
 * bed's own clock, which a test moves by hand, while fetches and delayed casts take real time.
 */
#include "paste/SpellbookViewModel.h"

#include "QtPrinters.h"
#include "SpellbookTestBed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;
using Spell = SpellbookTestBed::Spell;

namespace {

// Reduces a list to its names in order, so one comparison checks both membership and sequence.
// Names serve as identity here because summary() gives each spell a random id.
QStringList namesOf(const QList<SpellSummary>& spells)
{
    QStringList names;
    for (const SpellSummary& spell : spells) {
        names << spell.name;
    }
    return names;
}

// The date is ISO text and may carry an offset, which the parsed value keeps as part of the
// instant it names.
SpellSummary summary(const QString& name, bool isActive, const QString& updatedAt)
{
    return SpellSummary{QUuid::createUuid(), name, isActive, QDateTime::fromString(updatedAt, Qt::ISODate)};
}

} // namespace

// Models live in the test bodies, so they are destroyed before the bed whose services they were
// given.
class SpellbookViewModelTest : public ::testing::Test {
protected:
    // A model whose first load has ended.
    std::unique_ptr<SpellbookViewModel> loadedModel(SpellbookController* controller = nullptr)
    {
        auto model = std::make_unique<SpellbookViewModel>(controller, spellbook.services());
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one. A load that never ends is therefore reported, and the test
        // goes on with the model.
        EXPECT_TRUE(BackendTestBed::waitUntil([&] { return !model->isLoadingSpells(); }));
        return model;
    }
    // Counts the lines that contain the text, so a prefix such as "SpellbookViewModel: Loaded"
    // covers every line that goes on from there.
    qsizetype logged(const QString& text) { return spellbook.bed.log.linesContaining(text).size(); }

    SpellbookTestBed spellbook;
};

TEST_F(SpellbookViewModelTest, SortsActiveFirstThenTheLaterUpdateKeepingTheBackendsOrderOtherwise)
{
    // In the third case 10:00+02:00 is 08:00 UTC and so earlier than 09:00Z, although its text
    // sorts later. The tied spells are named so that neither alphabetical nor reversed order gives
    // the expected result; only a stable sort does.
    const struct {
        const char* description;
        QList<SpellSummary> received;
        QStringList shown;
    } cases[] = {
        {"active before inactive whatever the date",
         {summary("old active", true, "2024-01-01T00:00:00Z"), summary("new inactive", false, "2025-06-01T00:00:00Z")},
         {"old active", "new inactive"}},
        {"inactive ones after every active one, the later-updated first",
         {summary("i-old", false, "2025-01-01T00:00:00Z"), summary("a", true, "2025-01-01T00:00:00Z"),
          summary("i-new", false, "2025-03-01T00:00:00Z")},
         {"a", "i-new", "i-old"}},
        {"dates compare as instants, not as text",
         {summary("earlier", true, "2025-03-01T10:00:00+02:00"), summary("later", true, "2025-03-01T09:00:00Z")},
         {"later", "earlier"}},
        {"equal activity and date keep the backend's order",
         {summary("second", true, "2025-01-01T00:00:00Z"), summary("first", true, "2025-01-01T00:00:00Z"),
          summary("third", true, "2025-01-01T00:00:00Z")},
         {"second", "first", "third"}},
        {"an empty list stays empty", {}, {}},
    };
    for (const auto& c : cases) {
        // Sorting works in place, so it gets a copy of the constant table's list.
        QList<SpellSummary> spells = c.received;
        SpellbookViewModel::sortSpells(spells);
        EXPECT_EQ(namesOf(spells), c.shown) << c.description;
    }
}

TEST_F(SpellbookViewModelTest, LoadingPublishesTheSortedListAndClearsTheFlag)
{
    // The delay keeps the first load running long enough to see the flag set. The backend sends
    // the inactive, newer spell first, so the published order shows that the model sorted it.
    spellbook.answerLater({{"Inactive", false, "2025-03-02T09:00:00Z"}, {"Active", true, "2025-03-01T09:00:00Z"}},
                          100ms);
    SpellbookViewModel model(nullptr, spellbook.services());
    // The constructor starts the first load.
    EXPECT_TRUE(model.isLoadingSpells());
    // Attached after construction, the spies miss the flag going up. The single change they count
    // is the flag going down at the end of the load.
    QSignalSpy spells(&model, &SpellbookViewModel::spellsChanged);
    QSignalSpy loading(&model, &SpellbookViewModel::isLoadingSpellsChanged);

    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model.isLoadingSpells(); }));
    EXPECT_EQ(namesOf(model.spells()), (QStringList{"Active", "Inactive"}));
    EXPECT_EQ(spells.size(), 1);
    EXPECT_EQ(loading.size(), 1);
    // The fetch is stamped from the bed's clock, which nobody moves in this test, so the two can
    // be compared exactly.
    EXPECT_EQ(model.lastSpellFetchTime(), spellbook.now);
    EXPECT_EQ(logged("SpellbookViewModel: Loaded 2 spells from API (Active: 1, Inactive: 1)"), 1);
    const auto requests = spellbook.bed.requestsTo(SpellbookTestBed::listRoute);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().target, SpellbookTestBed::listRoute + "?device_id=" + BackendTestBed::deviceId.toUtf8());
}

// A device may hold thousands of spells: the list shows the first ones in display order and says
// how many more the web editor has.
TEST_F(SpellbookViewModelTest, TheListShowsTheFirstSpellsAndCountsTheRest)
{
    const struct {
        // The list shows 200 at most: 20000 leaves 19800 to mention, 201 leaves one and needs the
        // singular, and exactly 200 leaves no note at all.
        int spells;
        std::optional<QString> note;
    } cases[] = {
        {20000, QStringLiteral("19800 more spells. Open Spellbook to see them all.")},
        {201, QStringLiteral("1 more spell. Open Spellbook to see them all.")},
        {200, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& c : cases) {
        QList<Spell> spells;
        // Every third spell is inactive and each is a second newer than the one before, so there
        // are no ties and display order differs from the order sent. With 201 spells the one left
        // out is "Spell 0", the oldest inactive one.
        for (int i = 0; i < c.spells; ++i) {
            spells.append({QStringLiteral("Spell %1").arg(i), i % 3 != 0,
                           QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC).addSecs(i).toString(Qt::ISODate)});
        }
        spellbook.answer(spells);
        const auto model = loadedModel();
        // The model keeps the whole list; the limit applies to what shownSpells() returns.
        ASSERT_EQ(model->spells().size(), c.spells);
        const QList<SpellSummary> shown = model->shownSpells();
        EXPECT_EQ(shown.size(), std::min<qsizetype>(c.spells, SpellbookViewModel::shownSpellLimit)) << c.spells;
        // The part shown is the start of the sorted list, so the cut comes after sorting. Cutting
        // first could drop active spells in favour of inactive ones.
        EXPECT_EQ(namesOf(shown), namesOf(model->spells().first(shown.size())));
        EXPECT_EQ(model->moreSpellsNote(), c.note);
    }
}

TEST_F(SpellbookViewModelTest, TheCacheLastsAnHourOnTheMonotonicClock)
{
    spellbook.answer({});
    auto model = loadedModel();
    // An empty list fetched within the hour is a valid cache too.
    model->loadSpells(false);
    // Whether there is a cache is decided by the fetch time and not by the list's length.
    // Otherwise a device without spells would ask the backend on each showing.
    EXPECT_EQ(logged("SpellbookViewModel: Using cached spells (0 spells)"), 1);
    EXPECT_EQ(spellbook.listRequests(), 1);

    const auto fetched = spellbook.now;
    // Minutes are rounded down on both sides: after 125 s the age is 2 minutes and the remaining
    // 3475 s are 57, so the two need not add up to 60. The hour itself is already too old: 3599999
    // ms is valid, 3600 s is not.
    const struct {
        std::chrono::milliseconds elapsed;
        bool valid;
        const char* line;
    } cases[] = {
        {0ms, true, "Cache is valid (fetched 0 minutes ago, expires in 60 minutes)"},
        {125s, true, "Cache is valid (fetched 2 minutes ago, expires in 57 minutes)"},
        {3599s, true, "Cache is valid (fetched 59 minutes ago, expires in 0 minutes)"},
        {3599999ms, true, "Cache is valid (fetched 59 minutes ago, expires in 0 minutes)"},
        {3600s, false, "Cache expired (fetched 60 minutes ago)"},
        {7325s, false, "Cache expired (fetched 122 minutes ago)"},
    };
    for (const auto& c : cases) {
        // Set from the time of the fetch and not added to the previous case, so the rows do not
        // depend on their order.
        spellbook.now = fetched + c.elapsed;
        // Two rows expect the same line, so the check is that the count rises by one with this
        // call, not that it equals one.
        const qsizetype before = logged(QString::fromUtf8(c.line));
        EXPECT_EQ(model->isCacheValid(), c.valid) << c.elapsed.count();
        EXPECT_EQ(logged(QString::fromUtf8(c.line)), before + 1) << c.line;
    }
}

TEST_F(SpellbookViewModelTest, AskTheBackendOnceAnHour)
{
    spellbook.answer({{"One", true, "2025-03-01T09:00:00Z"}});
    auto model = loadedModel();
    // Half an hour is within the limit, so this load is answered from the cache without a request.
    // The second half hour below brings the age to exactly 60 minutes, which counts as expired.
    spellbook.now += 30min;
    model->loadSpells(false);
    EXPECT_EQ(spellbook.listRequests(), 1);
    EXPECT_EQ(logged("SpellbookViewModel: Using cached spells (1 spells)"), 1);

    spellbook.now += 30min;
    model->loadSpells(false);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model->isLoadingSpells(); }));
    EXPECT_EQ(spellbook.listRequests(), 2);
    // The new fetch moves the stamp forward, so the manual refresh that follows finds a cache of
    // age zero and still has to go to the backend.
    EXPECT_EQ(model->lastSpellFetchTime(), spellbook.now);

    // A refresh asked for by the user ignores the cache.
    model->refreshSpells();
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model->isLoadingSpells(); }));
    EXPECT_EQ(spellbook.listRequests(), 3);
    EXPECT_EQ(logged("SpellbookViewModel: Manual refresh requested"), 1);
}

TEST_F(SpellbookViewModelTest, ARefreshDuringALoadIsSkippedEvenWhenForced)
{
    // The slow answer keeps the constructor's load running while the two calls below come in.
    spellbook.answerLater({}, 200ms);
    SpellbookViewModel model(nullptr, spellbook.services());
    ASSERT_TRUE(model.isLoadingSpells());
    model.refreshSpells();
    model.loadSpells(false);
    // One line for the forced refresh and one for the ordinary load: the check for a running load
    // comes before the question of whether the cache may be used. Neither call is queued, as the
    // single request at the end shows.
    EXPECT_EQ(logged("SpellbookViewModel: Spell loading already in progress, skipping"), 2);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model.isLoadingSpells(); }));
    EXPECT_EQ(spellbook.listRequests(), 1);
}

TEST_F(SpellbookViewModelTest, AFailedFetchKeepsTheListAndItsTimeSoTheNextShowingFetchesAgain)
{
    spellbook.answer({{"Kept", true, "2025-03-01T09:00:00Z"}});
    auto model = loadedModel();
    const auto stamp = model->lastSpellFetchTime();

    // Two ways to fail: an HTTP error, and a successful status whose JSON lacks fields a spell
    // needs. The second must not replace the list with a partly read one.
    const QList<FakeBackend::Response> failures = {
        FakeBackend::Response::json(500, "{}"),
        FakeBackend::Response::json(200, R"([{"name": "Broken"}])"),
    };
    for (const FakeBackend::Response& failure : failures) {
        spellbook.bed.backend.on("GET", SpellbookTestBed::listRoute, failure);
        // The clock has not moved since the first load, so an ordinary load would be answered from
        // the cache and never meet the failure.
        model->refreshSpells();
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model->isLoadingSpells(); }));
        EXPECT_EQ(namesOf(model->spells()), QStringList{"Kept"});
        EXPECT_EQ(model->lastSpellFetchTime(), stamp);
    }
    EXPECT_EQ(spellbook.bed.log.linesContaining(QStringLiteral("[ERROR]"))
                  .filter(QStringLiteral("SpellbookViewModel: Failed to load spells from API: "))
                  .size(),
              2);
}

TEST_F(SpellbookViewModelTest, AModelMadeWithoutABackendShowsNothingAndTriesAgainOnTheNextLoad)
{
    // Declared before the model, so it is still there when the model is destroyed.
    auto refused = spellbook.bed.refusedClient();
    SpellbookServices services = spellbook.services();
    SpellbookViewModel model(nullptr,
                             SpellbookServices{services.logger, *refused, services.deviceId, services.webappURL,
                                               services.pageHandOff, services.performSpellCast, services.now});
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model.isLoadingSpells(); }));
    EXPECT_TRUE(model.spells().isEmpty());
    // A failed first load leaves no fetch time, which sets this empty list apart from the empty
    // list of a device without spells.
    EXPECT_FALSE(model.lastSpellFetchTime());

    // Even an unforced load starts a fetch now, because without a fetch time there is no cache to
    // use.
    model.loadSpells(false);
    EXPECT_TRUE(model.isLoadingSpells());
    // Once for the load the constructor started and once for this one.
    EXPECT_EQ(logged("SpellbookViewModel: No previous fetch time found"), 2);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model.isLoadingSpells(); }));
}

TEST_F(SpellbookViewModelTest, AModelDroppedWhileItsFetchIsOutIsLeftAlone)
{
    // Success and failure reach the model by different paths, and either could touch it after it
    // is gone.
    for (const bool fails : {false, true}) {
        if (fails) {
            FakeBackend::Response failure = FakeBackend::Response::json(500, QByteArray());
            // The body comes 100 ms late, which leaves time to drop the model while the reply is
            // still incomplete.
            failure.chunks = {{"{}", 100ms}};
            spellbook.bed.backend.on("GET", SpellbookTestBed::listRoute, failure);
        } else {
            spellbook.answerLater({{"Late", true, "2025-03-01T09:00:00Z"}}, 100ms);
        }
        // Requests add up over both rounds, so the count is taken relative to the start of the
        // round.
        const qsizetype before = spellbook.listRequests();
        auto model = std::make_unique<SpellbookViewModel>(nullptr, spellbook.services());
        // The model is dropped only after the backend has the request. Dropped sooner, it might
        // never have had a fetch under way.
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return spellbook.listRequests() == before + 1; }));
        model.reset();
        ASSERT_TRUE(spellbook.bed.backend.waitForNoConnections());
        // The condition is never true, so this is a plain wait of 100 ms in which a late
        // continuation could still run and show itself in the log.
        BackendTestBed::waitUntil([] { return false; }, 100ms);
        EXPECT_EQ(spellbook.listRequests(), before + 1);
    }
    EXPECT_EQ(logged("SpellbookViewModel: Loaded"), 0);
    EXPECT_EQ(logged("SpellbookViewModel: Failed to load spells"), 0);
}

TEST_F(SpellbookViewModelTest, EditorAddressesCarryTheNameAsOneQueryValue)
{
    const QUrl webapp(QStringLiteral("https://app.example.com"));
    // No name gives no query at all, while an empty name still gives "name=". A bare & would start
    // a second parameter and a bare + is read as a space by form decoding, so both are
    // percent-encoded, and a space becomes %20.
    const struct {
        std::optional<QString> name;
        const char* address;
    } cases[] = {
        {std::nullopt, "https://app.example.com/spellbook"},
        {QString(""), "https://app.example.com/spellbook?name="},
        {QString("Q&A"), "https://app.example.com/spellbook?name=Q%26A"},
        {QString("C++ tips"), "https://app.example.com/spellbook?name=C%2B%2B%20tips"},
        {QString("a=b;c"), "https://app.example.com/spellbook?name=a%3Db%3Bc"},
        {QString("héllo wörld"), "https://app.example.com/spellbook?name=h%C3%A9llo%20w%C3%B6rld"},
    };
    for (const auto& c : cases) {
        const QString address = SpellbookViewModel::spellbookEditorAddress(webapp, c.name);
        EXPECT_EQ(address, QString::fromUtf8(c.address));
        // What a browser or server makes of it: the one name, never a second parameter.
        const QUrl url(address, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << c.address;
        // Parsing the address and writing it out again must not change it, so the encoding
        // survives being handled as a QUrl.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.address));
        const QUrlQuery query(url);
        if (c.name) {
            EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1) << c.address;
            EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), *c.name);
        } else {
            EXPECT_FALSE(url.hasQuery());
        }
    }
}

TEST_F(SpellbookViewModelTest, TheEditorOpensThroughThePrivateHandOffPage)
{
    spellbook.answer({});
    auto model = loadedModel();
    model->openSpellbookEditor(QStringLiteral("Q&A"));

    const QString page = spellbook.handOffFolder + QStringLiteral("/spellbook_redirect.html");
    // What gets opened is the local page and not the web address, which stands inside the page.
    ASSERT_EQ(spellbook.workspace.openedFiles, QStringList{page});
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole page is compared with what pageText gives for the encoded address and the device
    // id, so both must have been handed over unchanged.
    EXPECT_EQ(file.readAll(), PageHandOff::pageText(QStringLiteral("https://app.example.com/spellbook?name=Q%26A"),
                                                    BackendTestBed::deviceId));
    EXPECT_EQ(logged("SpellbookViewModel: Opening spellbook editor in browser."), 1);
    EXPECT_EQ(logged("SpellbookViewModel: Opening spellbook page through browser POST form"), 1);
}

TEST_F(SpellbookViewModelTest, AnEditorAddressThatIsNotSafeOpensNothing)
{
    const struct {
        QUrl webapp;
        const char* line;
    } cases[] = {
        {QUrl(), "SpellbookViewModel: Failed to create URL for spellbook editor: /spellbook"},
        // The page receives the device's credential: never in the clear to another host.
        {QUrl(QStringLiteral("http://app.example.com")),
         "SpellbookViewModel: Failed to create URL for spellbook editor: http://app.example.com/spellbook?name=x"},
        {QUrl(QStringLiteral("file:///tmp")),
         "SpellbookViewModel: Failed to create URL for spellbook editor: file:///tmp/spellbook?name=x"},
    };
    // Each model below loads its list on construction, so the route needs an answer although the
    // list plays no part here.
    spellbook.answer({});
    for (const auto& c : cases) {
        SpellbookViewModel model(nullptr, spellbook.services(c.webapp));
        // Called while the first load is still running: opening the editor does not wait for the
        // list. The case without a web address also passes no name, hence the bare "/spellbook" in
        // its log line.
        model.openSpellbookEditor(c.webapp.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("x")));
        EXPECT_EQ(spellbook.bed.log.linesContaining(QStringLiteral("[ERROR]")).filter(QString::fromUtf8(c.line)).size(),
                  1)
            << c.line;
        // Lets the load finish before the model goes out of scope and the next round begins.
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !model.isLoadingSpells(); }));
    }
    EXPECT_TRUE(spellbook.workspace.openedFiles.isEmpty());

    // The loopback stand-in of the web application is reached over plain http.
    SpellbookViewModel local(nullptr, spellbook.services(QUrl(QStringLiteral("http://127.0.0.1:8080"))));
    local.openSpellbookEditor(std::nullopt);
    EXPECT_EQ(spellbook.workspace.openedFiles.size(), 1);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !local.isLoadingSpells(); }));
}

TEST_F(SpellbookViewModelTest, ACastClosesThePopupFirstAndCastsOnceTheServedWindowIsBack)
{
    spellbook.answer({{"Polite", true, "2025-03-01T09:00:00Z"}});
    QStringList steps;
    auto controller = std::make_unique<RecordingSpellbookController>(steps);
    auto model = loadedModel(controller.get());

    model->castSpecificSpell(model->spells().first());
    // Both steps are recorded by the time the call returns, the preview being closed before the
    // popup. The cast itself follows later, so it has to be waited for.
    EXPECT_EQ(steps, (QStringList{"closeLargePreview", "closePopupForPaste"}));
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !spellbook.casts.isEmpty(); }));
    EXPECT_EQ(spellbook.casts, (QList<PromptOverride>{{"Polite", "", ""}}));
    EXPECT_EQ(logged("SpellbookViewModel: Signaling cast request for spell: Polite"), 1);

    // The window did not come back: the keys would go elsewhere, so nothing is cast.
    controller->servedWindowComesBack = false;
    model->castSpecificSpell(model->spells().first());
    // Gives a cast that was wrongly started the chance to run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(spellbook.casts.size(), 1);

    // Without the popup controller only the cast happens, a moment later.
    controller.reset();
    // The model does not own the controller and notices its destruction, so the pointer reads null
    // instead of dangling.
    EXPECT_EQ(model->controller(), nullptr);
    QElapsedTimer clock;
    // Started before the call, so the time measured cannot come out shorter than the delay itself.
    clock.start();
    model->castSpecificSpell(model->spells().first());
    // Nothing is cast within the call; the cast comes at least 200 ms later, as the clock confirms
    // below.
    EXPECT_EQ(spellbook.casts.size(), 1);
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return spellbook.casts.size() == 2; }));
    EXPECT_GE(clock.elapsed(), 200);
    // Two steps from the first cast and two from the one whose window stayed away. The cast
    // without a controller added none.
    EXPECT_EQ(steps.size(), 4);

    // The cast does not depend on the list still being there.
    model->castSpecificSpell(model->spells().first());
    // Dropped while the cast is still waiting out its delay, so the pending cast must hold what it
    // needs itself and not reach back into the model or its list.
    model.reset();
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return spellbook.casts.size() == 3; }));
}

TEST_F(SpellbookViewModelTest, ClearingTheSavableHintResetsTheSaveAsSpellState)
{
    spellbook.answer({});
    auto model = loadedModel();
    // All three values are set beforehand, so that a later reset can be told apart from a state
    // that was empty anyway.
    model->setShowingSaveSpellPopover(true);
    model->setNewSpellName(QStringLiteral("name"));
    model->setInputToSaveAsSpell(QStringLiteral("input"));

    // Setting an actual hint leaves the popover and both texts as they are; the reset belongs to
    // clearing alone.
    model->setSavableHintInput(QStringLiteral("a hint"));
    EXPECT_EQ(model->savableHintInput(), QStringLiteral("a hint"));
    EXPECT_TRUE(model->showingSaveSpellPopover());
    EXPECT_EQ(model->newSpellName(), QStringLiteral("name"));

    // Attached once the popover is already showing, so the one change counted is its closing.
    QSignalSpy popover(model.get(), &SpellbookViewModel::showingSaveSpellPopoverChanged);
    model->setSavableHintInput(std::nullopt);
    EXPECT_FALSE(model->savableHintInput());
    EXPECT_FALSE(model->showingSaveSpellPopover());
    EXPECT_TRUE(model->newSpellName().isEmpty());
    EXPECT_TRUE(model->inputToSaveAsSpell().isEmpty());
    EXPECT_EQ(popover.size(), 1);
}
