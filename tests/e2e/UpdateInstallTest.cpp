#include "AppTestBed.h"
#include "TestEnvironment.h"
#include "UpdateRelease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
namespace {

// The built application as an installation of `version`: its binary, its resources and the
// marker holding the version.
UpdateRelease::Files builtApplication(const QString& version)
{
    UpdateRelease::Files files;
    QFile binary(AppLauncher::builtProgram());
    binary.open(QIODevice::ReadOnly);
    files.insert(QStringLiteral("quorbelle"), binary.readAll());
    const QString resources = QFileInfo(AppLauncher::builtProgram()).absolutePath() + QStringLiteral("/resources");
    const UpdateRelease::Files resourceFiles = UpdateRelease::readFolder(resources);
    for (auto file = resourceFiles.begin(); file != resourceFiles.end(); ++file) {
        files.insert(QStringLiteral("resources/") + file.key(), file.value());
    }
    files.insert(QStringLiteral(".quorbelle-installation"), version.toUtf8() + "\n");
    files.insert(QStringLiteral("release.txt"), version.toUtf8());
    return files;
}

// The processes whose binary is `program`, apart from `except`.
QList<qint64> processesRunning(const QString& program, qint64 except)
{
    QList<qint64> found;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && pid != except &&
            QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget() == wanted) {
            found << pid;
        }
    }
    return found;
}

} // namespace

// An installation of 1.16.1 and a feed offering 99.0, signed with the test's own key.
class UpdateInstallTest : public AppTestBed {
protected:
    void SetUp() override
    {
        AppTestBed::SetUp();
        ASSERT_TRUE(UpdateRelease::writeFolder(installation, builtApplication(QStringLiteral("1.16.1"))));
        const QByteArray archive = UpdateRelease::archive(builtApplication(QStringLiteral("99.0.0")));
        ASSERT_FALSE(archive.isEmpty());
        backend.on("GET", "/q-99.0.tar.gz", Response{200, {{"Content-Type", "application/gzip"}}, archive});
        backend.on("GET", "/appcast.xml",
                   Response::text(
                       200, UpdateRelease::feed(
                                {{QStringLiteral("99.0.0"), QStringLiteral("99.0"),
                                  QUrl(backend.rootURL().toString() + QStringLiteral("/q-99.0.tar.gz")), archive.size(),
                                  release.sign(archive), QStringLiteral("<p>Everything is new.</p>")}})));
    }

    // Starts the installed copy with `releaseKey` in place of the build's and waits until the
    // scheduled check, a few seconds after the start, has put the offer in front.
    QProcess& startAndWaitForTheOffer(const QString& releaseKey)
    {
        app.seedSignedUpDevice();
        // The launcher points the update feed at the backend's "/appcast.xml".
        QProcess& process = app.start({{QStringLiteral("QUORBELLE_UPDATE_PUBLIC_KEY"), releaseKey}},
                                      installation + QStringLiteral("/quorbelle"));
        EXPECT_FALSE(app.logOnceItHolds(QStringLiteral("👀 User attention received for update: 99.0"), 30s)
                         .filter(QStringLiteral("👀 User attention received"))
                         .isEmpty());
        return process;
    }

    const QString installation = TestEnvironment::home() + QStringLiteral("/opt/Quorbelle");
    const UpdateRelease release;
};

TEST_F(UpdateInstallTest, ReturnOnTheOfferInstallsTheSignedUpdateAndTheNewVersionRuns)
{
    QProcess& old = startAndWaitForTheOffer(release.publicKeyBase64());
    ASSERT_FALSE(HasFailure());
    const qint64 oldPid = old.processId();
    press({QStringLiteral("Return")});

    // The backend serves the archive from this process's event loop: wait with it running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return old.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(old.exitStatus(), QProcess::NormalExit);
    QFile tag(installation + QStringLiteral("/release.txt"));
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    EXPECT_EQ(tag.readAll(), "99.0.0");
    EXPECT_TRUE(QDir(QFileInfo(installation).absolutePath())
                    .entryList({QStringLiteral(".quorbelle-update-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());

    QList<qint64> relaunched;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            relaunched = processesRunning(installation + QStringLiteral("/quorbelle"), oldPid);
            return !relaunched.isEmpty();
        },
        10000));
    for (const qint64 pid : relaunched) {
        ::kill(pid_t(pid), SIGTERM);
    }
    const QStringList log = app.log();
    EXPECT_FALSE(log.filter(QStringLiteral("🔄 Relaunching")).isEmpty());
}

TEST_F(UpdateInstallTest, WithoutAReleaseKeyTheOfferLeavesTheInstallToTheUser)
{
    QProcess& running = startAndWaitForTheOffer(QString());
    ASSERT_FALSE(HasFailure());
    QGuiApplication::primaryScreen()->grabWindow(0).save(QCoreApplication::applicationDirPath() +
                                                         QStringLiteral("/update-offer-by-hand.png"));

    // Return answers the offer without an install: there is no Install Now to press.
    press({QStringLiteral("Return")});

    EXPECT_TRUE(logs(QStringLiteral("🎯 User made choice 'Dismiss/Cancel' for update: 99.0")));
    EXPECT_TRUE(requestsUnder("/q-99.0.tar.gz").isEmpty());
    EXPECT_EQ(running.state(), QProcess::Running);
    QFile tag(installation + QStringLiteral("/release.txt"));
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    EXPECT_EQ(tag.readAll(), "1.16.1");
}
