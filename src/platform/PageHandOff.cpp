/*
 * Opens a page in the browser by way of a local HTML file whose form posts the device id as soon
 * as it loads. writePage() checks the address and writes the file, and openWrittenPage() opens it
 * and schedules its deletion; an empty path between them means there is nothing to open. The
 * foreground call runs both in turn, while the background call writes on a pool thread and queues
 * the opening to this object's thread.
 */
#include "PageHandOff.h"

#include "Workspace.h"
#include "core/AppSettings.h"
#include "core/Logger.h"
#include "core/PrivateFile.h"
#include "core/QuorbellePaths.h"

#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Logged as the function name by both steps, whichever overload or thread they were reached from.
constexpr char kFunction[] = "openPageWithPostForm(pageAddress:fileName:pageLabel:)";

} // namespace

PageHandOff::PageHandOff(Workspace& workspace, Logger& logger, DeviceId deviceId, const QString& folder,
                         std::chrono::milliseconds removalDelay)
    : m_workspace(workspace)
    , m_logger(logger)
    , m_deviceId(std::move(deviceId))
    , m_folder(folder)
    , m_removalDelay(removalDelay)
{
}

QByteArray PageHandOff::pageText(const QString& pageAddress, const QString& deviceId)
{
    // Escaping keeps a double quote in either value from ending its attribute; "?a=1&b=2" is
    // written as "?a=1&amp;b=2" and the browser turns it back. The script follows the form because
    // the element must exist when getElementById() runs.
    const QStringList lines{
        QStringLiteral("<html>"),
        QStringLiteral("    <body>"),
        QStringLiteral("        <form id=\"postForm\" method=\"POST\" action=\"") + pageAddress.toHtmlEscaped() +
            QStringLiteral("\">"),
        QStringLiteral("            <input type=\"hidden\" name=\"device_id\" value=\"") + deviceId.toHtmlEscaped() +
            QStringLiteral("\">"),
        QStringLiteral("        </form>"),
        QStringLiteral("        <script>"),
        QStringLiteral("            document.getElementById('postForm').submit();"),
        QStringLiteral("        </script>"),
        QStringLiteral("    </body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(QLatin1Char('\n')).toUtf8();
}

PageHandOff::Texts PageHandOff::Texts::forPage(const QString& pageLabel, const QString& pageAddress)
{
    // The label "extensions" puts the address in the failure text; "billing" would give "Failed to
    // create URL for billing page".
    return Texts{
        .urlFailure = pageLabel == QLatin1String("extensions")
                          ? QString(QStringLiteral("Failed to create URL for extensions page: ") + pageAddress)
                          : QString(QStringLiteral("Failed to create URL for ") + pageLabel + QStringLiteral(" page")),
        .writeFailure = QStringLiteral("Failed to create temporary redirect file: "),
        .opened = QStringLiteral("Opening ") + pageLabel + QStringLiteral(" page through browser POST form"),
    };
}

void PageHandOff::openPageWithPostForm(const QString& pageAddress, const QString& fileName, const QString& pageLabel)
{
    openPageWithPostForm(pageAddress, fileName, Texts::forPage(pageLabel, pageAddress));
}

void PageHandOff::openPageWithPostForm(const QString& pageAddress, const QString& fileName, const Texts& texts)
{
    const QString path = writePage(pageAddress, fileName, texts);
    if (!path.isEmpty()) {
        openWrittenPage(path, texts);
    }
}

void PageHandOff::openPageWithPostFormInBackground(const QString& pageAddress, const QString& fileName,
                                                   const QString& pageLabel)
{
    // Checked in the queued call, so nothing is opened once the object is gone.
    QPointer<PageHandOff> self(this);
    // The shared instance lives until the process ends; the opening itself goes back to the main
    // thread, where the removal timer must run.
    std::ignore =
        QtConcurrent::run([this, self, pageAddress, fileName, texts = Texts::forPage(pageLabel, pageAddress)] {
            // The file work and m_deviceId() run on the pool thread here, so that callback must be
            // callable from it.
            const QString path = writePage(pageAddress, fileName, texts);
            if (path.isEmpty()) {
                return;
            }
            QMetaObject::invokeMethod(
                this,
                [self, path, texts] {
                    if (self) {
                        self->openWrittenPage(path, texts);
                    }
                },
                Qt::QueuedConnection);
        });
}

QString PageHandOff::writePage(const QString& pageAddress, const QString& fileName, const Texts& texts)
{
    const QString deviceId = m_deviceId();
    const QUrl url(pageAddress, QUrl::StrictMode);
    // The page receives the device's credential: only over https (or to a loopback stand-in).
    if (!url.isValid() || url.isRelative() || !AppSettings::isAllowedServiceUrl(url)) {
        // An empty urlFailure keeps a refused address out of the log; a write failure is logged
        // regardless.
        if (!texts.urlFailure.isEmpty()) {
            m_logger.log(texts.urlFailure, LogLevel::error, __FILE__, QString::fromLatin1(kFunction), __LINE__);
        }
        return QString();
    }

    const QString path = m_folder + QLatin1Char('/') + fileName;
    QString error;
    // The folder must exist before the file is written; || stops at the first failure, so error
    // holds that step's reason.
    if (!QuorbellePaths::makePrivateFolder(m_folder, &error) ||
        !PrivateFile::writeAtomically(path, pageText(pageAddress, deviceId), &error)) {
        m_logger.log(texts.writeFailure + error, LogLevel::error, __FILE__, QString::fromLatin1(kFunction), __LINE__);
        return QString();
    }
    return path;
}

void PageHandOff::openWrittenPage(const QString& path, const Texts& texts)
{
    // The removal delay counts from this hand-over, and the timer needs this thread's event loop
    // to be running.
    m_workspace.openFile(path);
    // Removed also when the browser has not read it yet; a file already gone is no error.
    QTimer::singleShot(m_removalDelay, this, [path] { QFile::remove(path); });
    if (!texts.opened.isEmpty()) {
        m_logger.log(texts.opened, LogLevel::debug, __FILE__, QString::fromLatin1(kFunction), __LINE__);
    }
}
