/*
 * Replaces the installed application folder with the contents of an update archive. install() runs
 * tar twice through runTar(), first to list the archive and then to unpack it, with a check after
 * each run, and hands the result to swap(). The order matters: the listing is judged before
 * anything is written, and the installation is not touched until checkUnpacked() has passed.
 * Failures travel back as UpdateError values, and an empty optional means success.
 */
#include "UpdateInstaller.h"

#include "DottedVersion.h"
#include "UpdateArchiveCheck.h"
#include "UpdateTransfer.h"
#include "platform/linux/ShortTimeSlices.h"

#include <QCoro/QCoroProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

// Two minutes for each run of tar, so listing and unpacking together may wait up to four.
constexpr int tarTimeoutMs = 120'000;
// A version is a short line; anything longer is not one.
constexpr qint64 maxMarkerLength = 64;

UpdateError failure(UpdateTransfer::Code code, const QString& description)
{
    return UpdateTransfer::error(code, description);
}

} // namespace

// An empty path is refused because QDir would take it for the current folder. A folder bearing the
// marker's name does not count, as isFile() is false for it.
std::optional<QString> UpdateInstaller::findInstallation(const QString& executableFolder)
{
    const QDir folder(executableFolder);
    if (executableFolder.isEmpty() || !QFileInfo(folder.filePath(markerName)).isFile()) {
        return std::nullopt;
    }
    return folder.absolutePath();
}

// The parameters are taken by value because the coroutine suspends while tar runs, and references
// to the caller's strings might not last that long.
QCoro::Task<std::optional<UpdateError>> UpdateInstaller::install(QString archive, QString stagingFolder,
                                                                 QString installation, QString version)
{
    // mkpath() also succeeds on a folder that already exists, so `stagingFolder` is expected to be
    // fresh: whatever lies in "unpacked" is swapped in along with the update.
    const QString unpacked = stagingFolder + QStringLiteral("/unpacked");
    if (!QDir().mkpath(unpacked)) {
        co_return failure(UpdateTransfer::stagingFailed, QStringLiteral("Could not make the folder ") + unpacked);
    }
    // From the system's folders only: a program of the same name earlier on PATH is not asked.
    const QString tar =
        QStandardPaths::findExecutable(QStringLiteral("tar"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (tar.isEmpty()) {
        co_return failure(UpdateTransfer::unpackFailed, QStringLiteral("tar is not installed"));
    }
    // Modes and names are read as stored, before unpacking: unpacking drops set-user IDs and
    // leading slashes without a word.
    // GCC 12 mishandles temporaries inside a co_await expression: the arguments are named locals.
    QStringList listArguments;
    // --absolute-names keeps leading slashes visible in the listing, and --numeric-owner prints
    // IDs in place of the owner names stored in the archive.
    listArguments << QStringLiteral("-t") << QStringLiteral("-v") << QStringLiteral("-z")
                  << QStringLiteral("--absolute-names") << QStringLiteral("--numeric-owner") << QStringLiteral("-f")
                  << archive;
    const TarRun listing = co_await runTar(tar, listArguments);
    // Comes before the check of the listing, since a failed run may have printed just a part of
    // it.
    if (!listing.succeeded) {
        co_return failure(UpdateTransfer::unpackFailed, QStringLiteral("Could not read the update: ") + listing.errors);
    }
    if (const QString why = UpdateArchiveCheck::refusedInListing(listing.output); !why.isEmpty()) {
        co_return failure(UpdateTransfer::unsafeMember, why);
    }
    QStringList unpackArguments;
    // Files go to the user running the application and their modes pass through the umask. Both
    // are spelled out because tar does the opposite by default when run as root.
    unpackArguments << QStringLiteral("-x") << QStringLiteral("-z") << QStringLiteral("-f") << archive
                    << QStringLiteral("-C") << unpacked << QStringLiteral("--no-same-owner")
                    << QStringLiteral("--no-same-permissions");
    const TarRun unpacking = co_await runTar(tar, unpackArguments);
    if (!unpacking.succeeded) {
        co_return failure(UpdateTransfer::unpackFailed,
                          QStringLiteral("Could not unpack the update: ") + unpacking.errors);
    }
    // The last check before the installation is touched; every return up to here leaves it alone.
    if (const std::optional<UpdateError> wrong = checkUnpacked(unpacked, version)) {
        co_return wrong;
    }
    co_return swap(unpacked, stagingFolder, installation);
}

// Waits for tar without blocking the event loop. A run counts as succeeded when tar started, ended
// within the time limit, did not crash and returned 0.
QCoro::Task<UpdateInstaller::TarRun> UpdateInstaller::runTar(QString tar, QStringList arguments)
{
    QProcess process;
    // The listing is read by its words ("link to"), which other languages translate.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    // Runs in the child between fork and exec, so it acts on tar's process and not on the
    // application's.
    process.setChildProcessModifier([] { ShortTimeSlices::resetToDefault(); });
    auto coProcess = qCoro(process);
    const bool started = co_await coProcess.start(tar, arguments);
    const bool finished = started && co_await coProcess.waitForFinished(tarTimeoutMs);
    TarRun run;
    // Settled before the kill below, so a run that timed out stays a failure. The exit code means
    // something after a normal exit alone, hence both tests.
    run.succeeded = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // After a timeout tar is still at work. It is killed and waited for, so that it does not go on
    // writing into the staging folder. This wait blocks the thread, unlike the two above.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    run.output = process.readAllStandardOutput();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    co_return run;
}

std::optional<UpdateError> UpdateInstaller::checkUnpacked(const QString& unpacked, const QString& version)
{
    if (const QString why = UpdateArchiveCheck::refusedInFolder(unpacked); !why.isEmpty()) {
        return failure(UpdateTransfer::unsafeMember, why);
    }
    const QFileInfo binary(unpacked + QLatin1Char('/') + executableName);
    const QFileInfo marker(unpacked + QLatin1Char('/') + markerName);
    // isFile() and isExecutable() follow symbolic links, so a link to a suitable file would pass
    // them; isSymLink() looks at the entry itself.
    if (!binary.isFile() || binary.isSymLink() || !binary.isExecutable() || !marker.isFile() || marker.isSymLink()) {
        return failure(UpdateTransfer::incompleteArchive,
                       QStringLiteral("The update lacks the application's binary or its installation marker"));
    }
    // The feed's version is not signed, the archive is: a replayed older release names its own.
    QFile markerFile(marker.filePath());
    // At most 64 bytes are read, however large the file is. A marker that cannot be opened leaves
    // `held` empty.
    const QString held = markerFile.open(QIODevice::ReadOnly)
                             ? QString::fromUtf8(markerFile.read(maxMarkerLength)).trimmed()
                             : QString();
    const std::optional<DottedVersion> heldVersion = DottedVersion::parse(held);
    const std::optional<DottedVersion> offeredVersion = DottedVersion::parse(version);
    // Both versions must parse and be equal: a newer release than the one offered is refused just
    // like an older one.
    if (!heldVersion || !offeredVersion || !(*heldVersion == *offeredVersion)) {
        return failure(
            UpdateTransfer::wrongVersion,
            QStringLiteral("The update holds version \"%1\", not the %2 it was offered as").arg(held, version));
    }
    return std::nullopt;
}

// On success the old contents end up under `stagingFolder`: as "unpacked" after the exchange, as
// "previous" after the two renames.
std::optional<UpdateError> UpdateInstaller::swap(const QString& unpacked, const QString& stagingFolder,
                                                 const QString& installation)
{
    // The encoded names are kept in locals because the system calls use pointers into them.
    const QByteArray from = QFile::encodeName(unpacked);
    const QByteArray to = QFile::encodeName(installation);
    // One step: at no moment is there no application folder.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        return std::nullopt;
    }
    // Copied at once, as later calls may change errno.
    const int exchangeError = errno;
    // EINVAL is the answer of a file system without the exchange, ENOSYS that of a kernel without
    // the call. Any other error, such as EXDEV for folders on two file systems, ends here with the
    // installation untouched.
    if (exchangeError != EINVAL && exchangeError != ENOSYS) {
        return failure(UpdateTransfer::replaceFailed, QStringLiteral("Could not replace the installation: ") +
                                                          QString::fromLocal8Bit(std::strerror(exchangeError)));
    }
    // File systems without the exchange: move the old folder aside, then the new one in.
    const QByteArray previous = QFile::encodeName(stagingFolder + QStringLiteral("/previous"));
    if (::rename(to.constData(), previous.constData()) != 0) {
        return failure(UpdateTransfer::replaceFailed, QStringLiteral("Could not move the installation aside: ") +
                                                          QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        // Read before the old folder is moved back, because that rename can change errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::rename(previous.constData(), to.constData());
        return failure(UpdateTransfer::replaceFailed, QStringLiteral("Could not move the update in place: ") + why);
    }
    return std::nullopt;
}
