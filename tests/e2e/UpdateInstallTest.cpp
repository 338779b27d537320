#include "AppTestBed.h"
#include "TestEnvironment.h"
#include "UpdateRelease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
namespace {

// The built application as an installation: its binary, its resources and the marker.
UpdateRelease::Files builtApplication(const QString& releaseTag)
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
    files.insert(QStringLiteral(".quorbelle-installation"), QByteArray());
    files.insert(QStringLiteral("release.txt"), releaseTag.toUtf8());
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

using UpdateInstallTest = AppTestBed;

TEST_F(UpdateInstallTest, ReturnOnTheOfferInstallsTheSignedUpdateAndTheNewVersionRuns)
{
    const QString installation = TestEnvironment::home() + QStringLiteral("/opt/Quorbelle");
    ASSERT_TRUE(UpdateRelease::writeFolder(installation, builtApplication(QStringLiteral("old"))));
    const UpdateRelease release;
    const QByteArray archive = UpdateRelease::archive(builtApplication(QStringLiteral("99.0")));
    ASSERT_FALSE(archive.isEmpty());
    backend.on("GET", "/q-99.0.tar.gz", Response{200, {{"Content-Type", "application/gzip"}}, archive});
    backend.on("GET", "/appcast.xml",
               Response::text(200, UpdateRelease::feed({{QStringLiteral("99.0.0"), QStringLiteral("99.0"),
                                                         QUrl(backend.rootURL().toString() + QStringLiteral("/q-99.0.tar.gz")),
                                                         archive.size(), release.sign(archive),
                                                         QStringLiteral("<p>Everything is new.</p>")}})));

    app.seedSignedUpDevice();
    // The launcher points the update feed at the backend's "/appcast.xml".
    QProcess& old = app.start({{QStringLiteral("QUORBELLE_UPDATE_PUBLIC_KEY"), release.publicKeyBase64()}},
                              installation + QStringLiteral("/quorbelle"));
    const qint64 oldPid = old.processId();

    // The scheduled check runs a few seconds after the start; the offer takes the focus.
    ASSERT_FALSE(app.logOnceItHolds(QStringLiteral("👀 User attention received for update: 99.0"), 30s)
                     .filter(QStringLiteral("👀 User attention received")).isEmpty());
    press({QStringLiteral("Return")});

    // The backend serves the archive from this process's event loop: wait with it running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return old.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(old.exitStatus(), QProcess::NormalExit);
    QFile tag(installation + QStringLiteral("/release.txt"));
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    EXPECT_EQ(tag.readAll(), "99.0");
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
