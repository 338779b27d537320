/*
 * Runs whole updates against a local fake server and a real folder on disk, then checks what is
 * left on disk, what the user was shown and what was logged. Tests build an UpdaterBed, adjust its
 * served release, settings, hooks or scripted driver, and start a check, which creates the manager
 * and, through the manager's factory, the updater. Because settings and hooks are handed over at
 * that moment, they have to be changed before it. The outcome is read back from the log and the
 * recorded relaunches. The last test also exercises the daily schedule on its own with a clock set
 * by hand.
 */
#include "updates/FeedSoftwareUpdater.h"
#include "BackendTestBed.h"
#include "LogLines.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "UpdateEvents.h"
#include "UpdateRelease.h"
#include "fakes/ScriptedUpdateUserDriver.h"
#include "updates/SoftwareUpdateManager.h"
#include "updates/UpdateSchedule.h"
#include "updates/UpdateTransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Response = FakeBackend::Response;

namespace {

// The version the bed claims to run, the same one that oldFiles is built with. An offer has to
// compare above it to count as an update.
const QString current = QStringLiteral("1.16.1");

// How a check ended, read from the wrapper's log.
enum class Ending { relaunched, downloadFailed, aborted, noUpdate, reportOnly };

// Comparing these names with EXPECT_STREQ makes a failed case print words instead of an
// enumerator's number.
const char* endingName(Ending ending)
{
    switch (ending) {
    case Ending::relaunched:
        return "relaunched";
    case Ending::downloadFailed:
        return "download failed";
    case Ending::aborted:
        return "aborted";
    case Ending::noUpdate:
        return "no update";
    case Ending::reportOnly:
        return "report only";
    }
    // Reached only for a value outside the enum. The switch has no default label, so a compiler
    // that warns about unhandled enumerators can point out a new one.
    return "?";
}

} // namespace

// A temporary installation of the old version, a FakeBackend serving the feed and a release
// signed with the test's own key, and the wrapper over the real updater with a scripted driver.
class UpdaterBed {
public:
    // The members are initialised in declaration order before this body runs, so the server, the
    // paths and both file sets already exist here.
    UpdaterBed()
    {
        // The path is the same for every bed under one test home, so it may still hold what an
        // earlier bed installed, and leftover files would upset the later comparison with
        // oldFiles.
        QDir(installation).removeRecursively();
        UpdateRelease::writeFolder(installation, oldFiles);
        newArchive = UpdateRelease::archive(newFiles);
        settings.feedURL = QUrl(bed.backend.rootURL().toString() + QStringLiteral("/appcast.xml"));
        // Has to be the public half of the key that release.sign() uses; otherwise even the good
        // release would end as a failed download, as the case with another key does.
        settings.publicKey = release.publicKeyBase64();
        settings.currentVersion = current;
        settings.installation = installation;
        // Scheduled checks stay out of the way unless a test asks for them.
        settings.firstCheckDelay = 1h;
        // Shorter than the 10 s that check() waits, so a stalled transfer can still end as a
        // reported error before that wait gives up.
        settings.transferTimeout = 5s;
        // Captures the bed and not a time, so a test that assigns `now` changes what the next call
        // returns.
        hooks.now = [this] { return now; };
        // Records the program and its arguments as one list, the program first, and starts
        // nothing.
        hooks.relaunch = [this](const QString& program, const QStringList& arguments) {
            relaunches << (QStringList{program} + arguments);
            return relaunchSucceeds;
        };
        // Counting instead of quitting keeps the test process alive after an install.
        hooks.quit = [this] { ++quits; };
        // Accepting the offer is the default, so the failing cases fail on what they changed and
        // not because the user declined.
        driver.choice = UpdateUserDriver::installNow;
    }

    // The feed lists one release of `archive`, announced with `length` and signed as given.
    void serve(const QByteArray& archive, qint64 length, const QByteArray& signature, QUrl url = QUrl(),
               const QString& version = QStringLiteral("1.17.0"))
    {
        // An empty URL stands for the archive on the local server. The route for that archive is
        // registered below whatever address the feed announces.
        if (url.isEmpty()) {
            url = QUrl(bed.backend.rootURL().toString() + QStringLiteral("/q-1.17.tar.gz"));
        }
        // The announced length goes into the feed as given, independent of the body served below.
        // A test can therefore announce size() + 1 for a body of size() bytes.
        bed.backend.on("GET", "/appcast.xml",
                       Response::text(200, UpdateRelease::feed({{version, QStringLiteral("1.17"), url, length,
                                                                 signature, QStringLiteral("<p>New</p>")}})));
        bed.backend.on("GET", "/q-1.17.tar.gz", Response{200, {{"Content-Type", "application/gzip"}}, archive});
    }
    // Length, signature and body all come from the same bytes, so nothing in the offer contradicts
    // the archive.
    void serveGoodRelease() { serve(newArchive, newArchive.size(), release.sign(newArchive)); }

    void makeManager()
    {
        // The manager calls the factory with its own delegates and owns the result. `updater` is a
        // borrowed pointer and must not be used between manager.reset() and the next
        // makeManager().
        manager = std::make_unique<SoftwareUpdateManager>(
            bed.log.logger(), [this]() -> AnalyticsManager& { return *bed.analytics; }, current,
            [this](SoftwareUpdaterDelegate& updaterDelegate, UpdateUserDriverDelegate& driverDelegate) {
                // The settings and hooks are handed over here, which is why the cases change them
                // before their first check.
                auto made =
                    std::make_unique<FeedSoftwareUpdater>(updaterDelegate, driverDelegate, driver, bed.log.logger(),
                                                          bed.defaults, *bed.network, settings, hooks);
                updater = made.get();
                return made;
            });
    }

    // A check the user asked for, run to its end.
    void check()
    {
        // Creating the manager late leaves room to adjust the bed after its constructor. A second
        // check on the same bed reuses the manager it finds.
        if (!manager) {
            makeManager();
        }
        manager->checkForUpdates();
        // A recorded relaunch also ends the wait, because the quit hook does not end the process
        // and the updater may still count as checking then. When the wait fails, ASSERT_TRUE only
        // returns from check(), and the calling test goes on.
        ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !updater->isChecking() || !relaunches.isEmpty(); }, 10s));
    }

    // The order of the tests below decides when several signs are present. The log covers the
    // bed's whole life, so a line from an earlier check still counts after a second one.
    Ending ending()
    {
        const QStringList lines = bed.log.lines();
        if (!relaunches.isEmpty()) {
            return Ending::relaunched;
        }
        if (lineOf(lines, QStringLiteral("❌ Failed to download update")) >= 0) {
            return Ending::downloadFailed;
        }
        if (lineOf(lines, QStringLiteral("❌ Update check aborted")) >= 0) {
            return Ending::aborted;
        }
        if (lineOf(lines, QStringLiteral("✅ No updates found")) >= 0) {
            return Ending::noUpdate;
        }
        // Means only that none of the signs above was found, so a test that expects this ending
        // also has to look at the offer itself.
        return Ending::reportOnly;
    }

    // Lists the work entries still lying beside the installation. Their names begin with a dot,
    // and entryList() leaves such names out unless QDir::Hidden is given.
    QStringList stagingLeft() const
    {
        return QDir(parent).entryList({QStringLiteral(".quorbelle-update-*")}, QDir::AllEntries | QDir::Hidden);
    }

    // Members are destroyed in reverse order, so the manager and its updater go first, while the
    // log, network, defaults and driver passed to them still exist. Keep `manager` declared after
    // those.
    BackendTestBed bed;
    UpdateRelease release;
    // Kept apart from the installation path because the work folders lie here and the free space
    // is asked for this folder.
    const QString parent = TestEnvironment::home() + QStringLiteral("/apps");
    const QString installation = parent + QStringLiteral("/Quorbelle");
    const UpdateRelease::Files oldFiles = UpdateRelease::applicationFiles("1.16.1");
    const UpdateRelease::Files newFiles = UpdateRelease::applicationFiles("1.17.0");
    QByteArray newArchive;
    // The bed's clock stands still until a test assigns it, which makes computed waiting times
    // exact.
    QDateTime now{QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()};
    FeedUpdaterSettings settings;
    FeedUpdaterHooks hooks;
    ScriptedUpdateUserDriver driver;
    QList<QStringList> relaunches;
    bool relaunchSucceeds = true;
    int quits = 0;
    std::unique_ptr<SoftwareUpdateManager> manager;
    FeedSoftwareUpdater* updater = nullptr;
};

// Follows one update through all its stages and checks the folder, the relaunch command, the
// offer, the order of the log and the analytics events.
TEST(FeedSoftwareUpdaterTest, AGoodUpdateIsVerifiedInstalledAndRelaunched)
{
    UpdaterBed u;
    // Stops here if packing produced nothing, since the failures that followed would point at the
    // updater instead.
    ASSERT_FALSE(u.newArchive.isEmpty());
    u.serveGoodRelease();

    u.check();

    EXPECT_EQ(u.ending(), Ending::relaunched);
    EXPECT_EQ(UpdateRelease::readFolder(u.installation), u.newFiles);
    EXPECT_EQ(u.stagingLeft(), QStringList());
    ASSERT_EQ(u.relaunches.size(), 1);
    // The program is started from the installation path, which now holds 1.17.0, and gets the ID
    // of this process as its last argument.
    EXPECT_EQ(u.relaunches.first(),
              (QStringList{u.installation + QStringLiteral("/quorbelle"), QStringLiteral("--after-update"),
                           QString::number(QCoreApplication::applicationPid())}));
    EXPECT_EQ(u.quits, 1);
    ASSERT_EQ(u.driver.offers.size(), 1);
    // An empty reason means the offer could be installed. The report-only cases of the next test
    // carry a text here.
    EXPECT_EQ(u.driver.offers.first().installBlockedReason, QString());
    EXPECT_EQ(u.driver.offers.first().item.itemDescription, QStringLiteral("<p>New</p>"));

    const QStringList lines = u.bed.log.lines();
    // Fragments of log lines in the order in which they have to appear.
    const QStringList steps{QStringLiteral("🔍 Starting manual update check..."),
                            QStringLiteral("📡 Update feed loaded"),
                            QStringLiteral("🆕 Found a valid update: 1.17"),
                            QStringLiteral("🔔 Showing the update window"),
                            QStringLiteral("👀 User attention received"),
                            QStringLiteral("🎯 User made choice 'Install Now'"),
                            QStringLiteral("⬇️ Starting download for update: 1.17"),
                            QStringLiteral("✅ Successfully downloaded update: 1.17"),
                            QStringLiteral("📦 Installing update: 1.17"),
                            QStringLiteral("🔄 Relaunching")};
    // Each step is checked for presence and then against its successor. The last step needs no
    // presence check of its own: a missing line gives a negative index, which cannot be greater
    // than that of the step before, already known to be 0 or more.
    for (qsizetype i = 1; i < steps.size(); ++i) {
        EXPECT_GE(lineOf(lines, steps[i - 1]), 0) << steps[i - 1].toStdString();
        EXPECT_LT(lineOf(lines, steps[i - 1]), lineOf(lines, steps[i])) << steps[i].toStdString();
    }
    QStringList sent;
    // Technical events carry `event_type` and user actions carry `action`. A missing key reads as
    // an empty string, so joining the two yields whichever one is there.
    for (const QJsonObject& event : receivedUpdateEvents(u.bed, 6)) {
        sent << event.value(QStringLiteral("event_type")).toString() + event.value(QStringLiteral("action")).toString();
    }
    // Only which six events arrived is compared. Their order is covered by the log steps above.
    sent.sort();
    EXPECT_EQ(sent, (QStringList{QStringLiteral("check_started"), QStringLiteral("download_completed"),
                                 QStringLiteral("download_started"), QStringLiteral("install_now"),
                                 QStringLiteral("installation_started"), QStringLiteral("update_found")}));
}

// Each case spoils a working update in its own way and states how the check has to end. Whatever
// the ending, the folder must still equal oldFiles, no work folder may remain and nothing may be
// relaunched.
TEST(FeedSoftwareUpdaterTest, AnythingWrongLeavesTheInstallationAsItWas)
{
    // A second release object signs with a key whose public half is not in the settings.
    const UpdateRelease otherKey;
    const QUrl remoteHttp(QStringLiteral("http://updates.example.com/q-1.17.tar.gz"));
    const QByteArray notAnArchive = QByteArrayLiteral("not a gzip stream at all");
    // Carries a marker with the right version, so it is the missing files and not the version that
    // stop this archive.
    const QByteArray noBinary = UpdateRelease::archive({{QStringLiteral(".quorbelle-installation"), "1.17.0"}});
    // Correctly signed and able to unpack, but it holds 1.16.0 while the feed offers 1.17.0. A
    // valid signature alone must not let an older release in under a newer number.
    const QByteArray olderRelease = UpdateRelease::archive(UpdateRelease::applicationFiles("1.16.0"));
    UpdateRelease::Files unversioned = UpdateRelease::applicationFiles("1.17.0");
    // insert() replaces the entry of that name, so the marker is still present but has no content.
    unversioned.insert(QStringLiteral(".quorbelle-installation"), QByteArray());
    const QByteArray emptyMarker = UpdateRelease::archive(unversioned);

    const struct {
        const char* name;
        std::function<void(UpdaterBed&)> arrange;
        Ending ending;
        // Whether the archive is requested at all.
        bool archiveRequested;
        // What the user is told, when it matters.
        std::optional<UpdateTransfer::Code> told = std::nullopt;
        // Compared as a prefix of the description, and only when `told` is set.
        const char* toldWords = "";
    } cases[] = {
        {"one byte changed",
         [](UpdaterBed& u) {
             // Flips the lowest bit of the middle byte. The length stays right and the signature
             // is the one made for the unchanged bytes, so it no longer matches.
             QByteArray changed = u.newArchive;
             changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x01);
             u.serve(changed, changed.size(), u.release.sign(u.newArchive));
         },
         Ending::downloadFailed, true},
        {"signed with another key",
         [&](UpdaterBed& u) { u.serve(u.newArchive, u.newArchive.size(), otherKey.sign(u.newArchive)); },
         Ending::downloadFailed, true},
        {"announced one byte longer",
         [](UpdaterBed& u) { u.serve(u.newArchive, u.newArchive.size() + 1, u.release.sign(u.newArchive)); },
         Ending::downloadFailed, true},
        {"announced one byte shorter: the body is cut off",
         [](UpdaterBed& u) { u.serve(u.newArchive, u.newArchive.size() - 1, u.release.sign(u.newArchive)); },
         Ending::downloadFailed, true, UpdateTransfer::tooLong},
        {"announced larger than any update may be",
         [](UpdaterBed& u) {
             // The body itself is small, so the refusal rests on the announced length alone and
             // has to come before any request for the archive.
             u.serve(u.newArchive, FeedSoftwareUpdater::archiveSizeLimit + 1, u.release.sign(u.newArchive));
         },
         Ending::downloadFailed, false, UpdateTransfer::tooLong, "The update is too large"},
        {"not enough free space beside the installation",
         [](UpdaterBed& u) {
             u.serveGoodRelease();
             // Reports twice the archive's size for the parent folder and 2^40 bytes for any
             // other. The case ends as expected only if the updater asks about the parent folder
             // and wants more than twice the archive.
             u.hooks.bytesAvailable = [&u](const QString& folder) {
                 return folder == u.parent ? u.newArchive.size() * 2 : qint64(1) << 40;
             };
         },
         Ending::downloadFailed, false, UpdateTransfer::notEnoughSpace,
         "There is not enough free disk space for the update"},
        {"archive over http to another host",
         [&](UpdaterBed& u) { u.serve(u.newArchive, u.newArchive.size(), u.release.sign(u.newArchive), remoteHttp); },
         Ending::downloadFailed, false},
        {"feed over http to another host",
         [](UpdaterBed& u) {
             u.serveGoodRelease();
             u.settings.feedURL = QUrl(QStringLiteral("http://updates.example.com/appcast.xml"));
         },
         Ending::aborted, false},
        {"feed not XML",
         [](UpdaterBed& u) { u.bed.backend.on("GET", "/appcast.xml", Response::text(200, "{\"items\": []}")); },
         Ending::aborted, false},
        {"feed answers HTTP 500",
         [](UpdaterBed& u) { u.bed.backend.on("GET", "/appcast.xml", Response::text(500, "oops")); }, Ending::aborted,
         false},
        {"feed without items",
         [](UpdaterBed& u) { u.bed.backend.on("GET", "/appcast.xml", Response::text(200, UpdateRelease::feed({}))); },
         Ending::noUpdate, false},
        {"item without signature", [](UpdaterBed& u) { u.serve(u.newArchive, u.newArchive.size(), QByteArray()); },
         Ending::noUpdate, false},
        {"item without length", [](UpdaterBed& u) { u.serve(u.newArchive, 0, u.release.sign(u.newArchive)); },
         Ending::noUpdate, false},
        {"only the running version",
         [](UpdaterBed& u) {
             // The offer equals the running version, 1.16.1, and equal does not count as newer.
             u.serve(u.newArchive, u.newArchive.size(), u.release.sign(u.newArchive), QUrl(), current);
         },
         Ending::noUpdate, false},
        {"only an older version",
         [](UpdaterBed& u) {
             u.serve(u.newArchive, u.newArchive.size(), u.release.sign(u.newArchive), QUrl(),
                     QStringLiteral("1.16.0.9"));
         },
         Ending::noUpdate, false},
        {"signed archive that does not unpack",
         [&](UpdaterBed& u) { u.serve(notAnArchive, notAnArchive.size(), u.release.sign(notAnArchive)); },
         Ending::aborted, true},
        {"signed archive without the binary",
         [&](UpdaterBed& u) { u.serve(noBinary, noBinary.size(), u.release.sign(noBinary)); }, Ending::aborted, true},
        {"signed older archive offered as the newer version",
         [&](UpdaterBed& u) { u.serve(olderRelease, olderRelease.size(), u.release.sign(olderRelease)); },
         Ending::aborted, true, UpdateTransfer::wrongVersion},
        {"signed archive whose marker names no version",
         [&](UpdaterBed& u) { u.serve(emptyMarker, emptyMarker.size(), u.release.sign(emptyMarker)); }, Ending::aborted,
         true, UpdateTransfer::wrongVersion},
        {"running from a build folder",
         [](UpdaterBed& u) {
             u.serveGoodRelease();
             // With no installation there is nothing to replace: the update is still offered, but
             // with a reason why it cannot be installed, and the archive is not requested.
             u.settings.installation.reset();
         },
         Ending::reportOnly, false},
        {"no signing key",
         [](UpdaterBed& u) {
             u.serveGoodRelease();
             u.settings.publicKey.clear();
         },
         Ending::reportOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bed for each case rewrites the installation and starts with its own log, driver
        // and request list, on which the counts below rely.
        UpdaterBed u;
        c.arrange(u);

        u.check();

        EXPECT_STREQ(endingName(u.ending()), endingName(c.ending));
        EXPECT_EQ(UpdateRelease::readFolder(u.installation), u.oldFiles);
        EXPECT_EQ(u.stagingLeft(), QStringList());
        EXPECT_TRUE(u.relaunches.isEmpty());
        // Exactly one request also means that a failed download is not tried again within the same
        // check.
        EXPECT_EQ(u.bed.requestsTo("/q-1.17.tar.gz").size(), c.archiveRequested ? 1 : 0);
        // Only a verified archive is ever unpacked.
        EXPECT_EQ(u.bed.log.linesContaining(QStringLiteral("📦 Installing update")).size(),
                  c.ending == Ending::aborted && c.archiveRequested ? 1 : 0);
        if (c.told) {
            // value(0) returns a default-constructed error when the list is empty, so a missing
            // report shows up as a failed comparison and not as an access out of range.
            const UpdateError told = u.driver.errors.value(0);
            EXPECT_EQ(told.code, *c.told) << told.text().toStdString();
            EXPECT_TRUE(told.localizedDescription.startsWith(QString::fromUtf8(c.toldWords)));
        }
        // Checks what the user saw: the running version as up to date, a single error, or an offer
        // with its reason.
        switch (c.ending) {
        case Ending::noUpdate:
            EXPECT_EQ(u.driver.upToDateVersions, QStringList{current});
            break;
        case Ending::downloadFailed:
        case Ending::aborted:
            EXPECT_EQ(u.driver.errors.size(), 1);
            break;
        case Ending::reportOnly:
            // first() needs a list that is not empty. A failure here leaves the whole test, so the
            // remaining cases do not run.
            ASSERT_EQ(u.driver.offers.size(), 1);
            // The two report-only cases are told apart by the setting they cleared: with an
            // installation present it must be the key that is missing.
            EXPECT_EQ(u.driver.offers.first().installBlockedReason, u.settings.installation
                                                                        ? FeedSoftwareUpdater::noKeyReason
                                                                        : FeedSoftwareUpdater::buildFolderReason);
            break;
        // No case in the table expects this ending; the label keeps the switch complete.
        case Ending::relaunched:
            break;
        }
    }
}

// These archives are correctly signed and announced, so it is their content that has to stop them.
// The test ends with a counter-example whose links stay inside and which must install.
TEST(FeedSoftwareUpdaterTest, ASignedArchiveThatReachesBeyondItsFolderIsRefused)
{
    using Member = UpdateRelease::Member;
    // Lies beside the `apps` folder, outside anything an update may write to. It is empty before
    // each case and has to be empty afterwards.
    const QString outside = TestEnvironment::home() + QStringLiteral("/outside");
    // The case with two links shows why targets must be resolved and not read as text. `a/b/up`
    // points to `../..`, which is the top of the archive, so `away`, pointing to `a/b/up/..`, ends
    // one level above the top, although its text looks like `a/b`.
    const struct {
        const char* name;
        // Each member gives name, tar type flag, mode, content and link target. The flags are
        // those of the tar format: '0' file, '1' hard link, '2' symbolic link, '3' character
        // device, '6' FIFO.
        QList<Member> members;
        // Most cases end as unsafeMember. A file written through a link ends as unpackFailed, and
        // a marker that is a link as incompleteArchive.
        UpdateTransfer::Code told;
    } cases[] = {
        {"resources linked to a folder elsewhere",
         {{QStringLiteral("resources"), '2', 0777, {}, outside}},
         UpdateTransfer::unsafeMember},
        {"a relative link out of the folder",
         {{QStringLiteral("resources/data"), '2', 0777, {}, QStringLiteral("../../outside")}},
         UpdateTransfer::unsafeMember},
        {"a link out through another link",
         {{QStringLiteral("a/b/up"), '2', 0777, {}, QStringLiteral("../..")},
          {QStringLiteral("away"), '2', 0777, {}, QStringLiteral("a/b/up/..")}},
         UpdateTransfer::unsafeMember},
        {"a link to nothing",
         {{QStringLiteral("resources/later"), '2', 0777, {}, QStringLiteral("a/b/up/../../nothing")}},
         UpdateTransfer::unsafeMember},
        {"a folder link with a file written through it",
         {{QStringLiteral("through"), '2', 0777, {}, outside},
          {QStringLiteral("through/planted"), '0', 0644, "planted", {}}},
         UpdateTransfer::unpackFailed},
        {"the marker is a link",
         {{QStringLiteral(".quorbelle-installation"), '2', 0777, {}, QStringLiteral("resources/version.txt")}},
         UpdateTransfer::incompleteArchive},
        {"a character device", {{QStringLiteral("resources/null"), '3', 0666, {}, {}}}, UpdateTransfer::unsafeMember},
        {"a FIFO", {{QStringLiteral("resources/pipe"), '6', 0644, {}, {}}}, UpdateTransfer::unsafeMember},
        {"a set-user-ID program",
         {{QStringLiteral("helper"), '0', 04755, "#!/bin/sh\n", {}}},
         UpdateTransfer::unsafeMember},
        {"a set-group-ID program",
         {{QStringLiteral("helper"), '0', 02755, "#!/bin/sh\n", {}}},
         UpdateTransfer::unsafeMember},
        {"an absolute path",
         {{outside + QStringLiteral("/planted"), '0', 0644, "planted", {}}},
         UpdateTransfer::unsafeMember},
        {"a path climbing out",
         {{QStringLiteral("../planted"), '0', 0644, "planted", {}}},
         UpdateTransfer::unsafeMember},
        {"a hard link to a file elsewhere",
         {{QStringLiteral("passwd"), '1', 0644, {}, QStringLiteral("/etc/passwd")}},
         UpdateTransfer::unsafeMember},
    };
    // Without the marker and resources, which some cases replace.
    UpdateRelease::Files files = UpdateRelease::applicationFiles("1.17.0", false);
    // Added back below for the cases that leave `resources` alone. Keeping it here would clash
    // with the case that turns `resources` into a link.
    files.remove(QStringLiteral("resources/version.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdaterBed u;
        // A bed does not touch this folder, so a file written by one case would be blamed on the
        // next. It is created again so that links into it have a real target.
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
        QList<Member> members = c.members;
        const auto names = [&members](const QString& name) {
            return std::any_of(members.begin(), members.end(), [&](const Member& m) { return m.name == name; });
        };
        // A case without a marker of its own gets a valid one, so its refusal cannot come from a
        // missing marker.
        if (!names(QStringLiteral(".quorbelle-installation"))) {
            members.append({QStringLiteral(".quorbelle-installation"), '0', 0644, "1.17.0\n", {}});
        }
        // The name is matched exactly: a case that only adds `resources/data` still gets
        // version.txt, while the one that makes `resources` itself a link does not.
        if (!names(QStringLiteral("resources"))) {
            members.append({QStringLiteral("resources/version.txt"), '0', 0644, "1.17.0", {}});
        }
        const QByteArray archive = UpdateRelease::craftedArchive(files, members);
        ASSERT_FALSE(archive.isEmpty());
        u.serve(archive, archive.size(), u.release.sign(archive));

        u.check();

        // Aborted and not download failed: the archive arrives and passes its signature check, and
        // is refused afterwards.
        EXPECT_STREQ(endingName(u.ending()), endingName(Ending::aborted));
        EXPECT_EQ(u.driver.errors.size(), 1);
        const UpdateError told = u.driver.errors.value(0);
        EXPECT_EQ(told.code, c.told) << told.text().toStdString();
        EXPECT_EQ(UpdateRelease::readFolder(u.installation), u.oldFiles);
        // Hidden entries are listed too, so a planted dot file would be noticed. NoDotAndDotDot
        // keeps the folder's own `.` and `..` out of the result.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // Work folders lie directly under the parent, so `../planted` taken from the top of one
        // would land here.
        EXPECT_FALSE(QFileInfo::exists(u.parent + QStringLiteral("/planted")));
        EXPECT_EQ(u.stagingLeft(), QStringList());
    }

    // Links that stay inside the folder are part of a release like any file.
    UpdaterBed u;
    // `resources/top` points to `..`, which is the top of the release itself. Climbing is allowed
    // as long as the target stays inside.
    const QByteArray archive = UpdateRelease::craftedArchive(
        UpdateRelease::applicationFiles("1.17.0"),
        {{QStringLiteral("resources/current"), '2', 0777, {}, QStringLiteral("version.txt")},
         {QStringLiteral("resources/top"), '2', 0777, {}, QStringLiteral("..")}});
    u.serve(archive, archive.size(), u.release.sign(archive));
    u.check();
    EXPECT_STREQ(endingName(u.ending()), endingName(Ending::relaunched));
    // symLinkTarget() returns an absolute path, so this also shows that the relative link resolves
    // within the installation and not within the work folder it was unpacked in.
    EXPECT_EQ(QFileInfo(u.installation + QStringLiteral("/resources/current")).symLinkTarget(),
              u.installation + QStringLiteral("/resources/version.txt"));
}

// Runs three checks on one bed: a user check that is answered with a skip, a scheduled check after
// a restart that honours it, and a user check that offers the version again.
TEST(FeedSoftwareUpdaterTest, ASkippedVersionIsOfferedAgainOnlyWhenTheUserAsks)
{
    UpdaterBed u;
    u.serveGoodRelease();
    u.driver.choice = UpdateUserDriver::skipThisVersion;
    u.check();
    ASSERT_EQ(u.driver.offers.size(), 1);
    // The stored value is the full version 1.17.0, not the 1.17 that is displayed.
    EXPECT_EQ(u.bed.defaults.stringValue(FeedSoftwareUpdater::skippedVersionKey, QString()), QStringLiteral("1.17.0"));
    // The skip is reported once, as the user's choice.
    EXPECT_EQ(u.bed.log.linesContaining(QStringLiteral("🎯 User made choice 'Skip This Version'")).size(), 1);
    EXPECT_EQ(u.bed.log.linesContaining(QStringLiteral("⏭️")).size(), 0);

    // A scheduled check right after start: due, since no check is on record.
    u.bed.defaults.remove(UpdateSchedule::lastCheckTimeKey);
    u.settings.firstCheckDelay = 1ms;
    // Stands for a restart. The old updater is gone before the new one exists, and the skipped
    // version carries over in the bed's defaults.
    u.manager.reset();
    u.makeManager();
    // The first check found an update and logged no such line, so only the scheduled check can
    // satisfy this wait.
    ASSERT_TRUE(BackendTestBed::waitUntil(
        [&] { return !u.bed.log.linesContaining(QStringLiteral("✅ No updates found")).isEmpty(); }));
    EXPECT_EQ(u.driver.offers.size(), 1);
    // Nothing is shown for a scheduled check that found nothing.
    EXPECT_EQ(u.driver.upToDateVersions, QStringList());

    // Uses the manager made above. The skip is still stored, yet the number of offers rises from 1
    // to 2.
    u.check();
    EXPECT_EQ(u.driver.offers.size(), 2);
}

// Checks the arithmetic of the schedule from a table first, then its effect on the timer of an
// updater that has been restarted.
TEST(FeedSoftwareUpdaterTest, ChecksAreDueOncePerDayAcrossRestarts)
{
    QDateTime now(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());
    UserDefaults defaults(TestEnvironment::home() + QStringLiteral("/schedule.conf"));
    const UpdateSchedule schedule(defaults, [&] { return now; });
    const double nowSeconds = double(now.toSecsSinceEpoch());
    // With a period of 86400 s, a check 86399 s ago leaves 1 s, or 1000 ms, and one exactly 86400
    // s ago is due. A time in the future is due at once; otherwise a clock that was set back could
    // hold up checks for long.
    const struct {
        const char* name;
        std::optional<double> lastCheck;
        bool due;
        std::chrono::milliseconds wait;
    } cases[] = {
        {"no check on record", std::nullopt, true, 0ms},
        {"86399 s ago", nowSeconds - 86399, false, 1000ms},
        {"86400 s ago", nowSeconds - 86400, true, 0ms},
        {"in the future", nowSeconds + 60, true, 0ms},
    };
    for (const auto& c : cases) {
        if (c.lastCheck) {
            defaults.setDouble(UpdateSchedule::lastCheckTimeKey, *c.lastCheck);
        } else {
            // All cases share one defaults file, so having no record must be arranged explicitly.
            defaults.remove(UpdateSchedule::lastCheckTimeKey);
        }
        EXPECT_EQ(schedule.isDue(86400), c.due) << c.name;
        EXPECT_EQ(schedule.timeUntilDue(86400), c.wait) << c.name;
    }

    // A restart a minute after a check waits for the rest of the day, not for the first-check delay.
    UpdaterBed u;
    u.serveGoodRelease();
    // Ends the first check without an install, so the bed can be restarted on the same version.
    u.driver.choice = UpdateUserDriver::remindLater;
    u.settings.firstCheckDelay = 5s;
    u.check();
    u.now = u.now.addSecs(60);
    u.manager.reset();
    u.makeManager();
    ASSERT_TRUE(u.updater->scheduleTimer().isActive());
    // 86400 s less the 60 s that passed on the bed's clock leaves 86340 s, or 86340000 ms. The
    // first-check delay would show as 5000.
    EXPECT_EQ(u.updater->scheduleTimer().interval(), (86400 - 60) * 1000);
}
