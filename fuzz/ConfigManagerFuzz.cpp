// config.json through the configuration manager over any bytes: loading never crashes, and the
// user's bytes are always still on disk afterwards, in config.json itself or in a kept copy.
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/UserDefaults.h"
#include "fakes/RecordingToastPresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// A file that cannot be opened gives empty bytes, the same result as an empty file.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // These three are made on the first input and reused for later ones, so settings written to
    // the defaults carry over between inputs. The directory is declared first and so destroyed
    // last, after the two objects whose paths lie inside it.
    static QTemporaryDir home;
    static Logger logger(home.filePath(QStringLiteral("logs")), QDate(2026, 1, 2), QLocale::c());
    static UserDefaults defaults(home.filePath(QStringLiteral("Quorbelle.conf")));
    const QString folder = home.filePath(QStringLiteral("quorbelle"));
    // Clears what the previous input left, so that an old kept copy cannot pass for this one's.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        // The inner scope closes the file, which flushes Qt's write buffer before the manager
        // reads it.
        QFile file(folder + QStringLiteral("/config.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::abort();
        }
    }

    RecordingToastPresenter toasts;
    ConfigManager config(folder, defaults, logger, toasts, [](ConfigManager&) {});
    // The results are dropped: these calls only have to survive whatever was loaded.
    config.promptOverrides();
    config.activeStickyHint();
    config.preferredPredictionModel();

    bool kept = contentOf(folder + QStringLiteral("/config.json")) == bytes;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("config.json.invalid*")}, QDir::Files)) {
        kept = kept || contentOf(folder + QLatin1Char('/') + name) == bytes;
    }
    if (!kept) {
        std::abort();
    }
    return 0;
}
