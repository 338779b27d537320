/*
 * Unpacks an update archive with the system's tar, checks what came out, and trades the resulting
 * folder with the installed one by renaming. The installed folder is not touched until swap(), so
 * a failed unpacking or check leaves traces only in the staging folder. Errors travel as return
 * values, and an empty optional means success. The renames need both folders on one file system,
 * since rename does not move anything across file systems.
 */
#include "UpdateInstaller.h"

#include "UpdateTransfer.h"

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

// Two minutes for tar to finish; past that, install() kills it and reports a failure.
constexpr int unpackTimeoutMs = 120'000;

UpdateError failure(UpdateTransfer::Code code, const QString& description)
{
    return UpdateTransfer::error(code, description);
}

} // namespace

std::optional<QString> UpdateInstaller::findInstallation(const QString& executableFolder)
{
    const QDir folder(executableFolder);
    // The empty path is refused first because QDir takes it as the current directory, where a
    // marker would then count as an installation.
    if (executableFolder.isEmpty() || !QFileInfo(folder.filePath(markerName)).isFile()) {
        return std::nullopt;
    }
    return folder.absolutePath();
}

// Parameters are taken by value because the coroutine suspends while tar runs, when a caller's
// references could already dangle.
QCoro::Task<std::optional<UpdateError>> UpdateInstaller::install(QString archive, QString stagingFolder,
                                                                  QString installation)
{
    const QString unpacked = stagingFolder + QStringLiteral("/unpacked");
    if (!QDir().mkpath(unpacked)) {
        co_return failure(UpdateTransfer::stagingFailed, QStringLiteral("Could not make the folder ") + unpacked);
    }
    // From the system's folders only: a program of the same name earlier on PATH is not asked.
    const QString tar = QStandardPaths::findExecutable(QStringLiteral("tar"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (tar.isEmpty()) {
        co_return failure(UpdateTransfer::unpackFailed, QStringLiteral("tar is not installed"));
    }
    QProcess process;
    // With stderr merged into stdout, readAll() below also yields tar's own complaint for the
    // error text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    auto coProcess = qCoro(process);
    QStringList arguments;
    arguments << QStringLiteral("-x") << QStringLiteral("-z") << QStringLiteral("-f") << archive << QStringLiteral("-C")
              << unpacked << QStringLiteral("--no-same-owner");
    const bool started = co_await coProcess.start(tar, arguments);
    const bool finished = started && co_await coProcess.waitForFinished(unpackTimeoutMs);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // After a timeout tar still runs. It is ended and waited for here, so that it writes
        // nothing more into the staging folder once the caller gets the error.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        co_return failure(UpdateTransfer::unpackFailed, QStringLiteral("Could not unpack the update: ") +
                                                            QString::fromLocal8Bit(process.readAll()).trimmed());
    }
    const QFileInfo binary(unpacked + QLatin1Char('/') + executableName);
    // isFile() follows links, so a link to a file elsewhere would pass without the separate
    // isSymLink() test.
    if (!binary.isFile() || binary.isSymLink() || !binary.isExecutable() ||
        !QFileInfo(unpacked + QLatin1Char('/') + markerName).isFile()) {
        co_return failure(UpdateTransfer::incompleteArchive,
                          QStringLiteral("The update lacks the application's binary or its installation marker"));
    }
    co_return swap(unpacked, stagingFolder, installation);
}

std::optional<UpdateError> UpdateInstaller::swap(const QString& unpacked, const QString& stagingFolder,
                                                 const QString& installation)
{
    const QByteArray from = QFile::encodeName(unpacked);
    const QByteArray to = QFile::encodeName(installation);
    // One step: at no moment is there no application folder.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        return std::nullopt;
    }
    const int exchangeError = errno;
    // These two errors lead to the two-step way below; with another, such as a missing permission,
    // nothing has moved yet and the update ends here.
    if (exchangeError != EINVAL && exchangeError != ENOSYS) {
        return failure(UpdateTransfer::replaceFailed,
                       QStringLiteral("Could not replace the installation: ") + QString::fromLocal8Bit(std::strerror(exchangeError)));
    }
    // File systems without the exchange: move the old folder aside, then the new one in.
    const QByteArray previous = QFile::encodeName(stagingFolder + QStringLiteral("/previous"));
    if (::rename(to.constData(), previous.constData()) != 0) {
        return failure(UpdateTransfer::replaceFailed, QStringLiteral("Could not move the installation aside: ") +
                                                          QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        // The reason is read before the old folder is moved back, because that rename may
        // overwrite errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::rename(previous.constData(), to.constData());
        return failure(UpdateTransfer::replaceFailed, QStringLiteral("Could not move the update in place: ") + why);
    }
    return std::nullopt;
}
