/*
 * Finds the desktop entry that a window belongs to, from two maps filled by reading the .desktop
 * files in the applications folders. One map goes by entry id, the other by the window class an
 * entry declares. find() refreshes both before it looks, but rereads the folders only when the
 * last scan is at least a minute old.
 */
#include "DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// Applications get installed while we run; looking again now and then is cheap.
constexpr qint64 kRescanAfterSeconds = 60;

struct DesktopEntryKeys {
    QString name;
    QString startupWMClass;
    bool hidden = false;
};

// Only the keys we need, from the [Desktop Entry] group. Entries are files anyone can install, so
// a malformed one just yields fewer keys.
DesktopEntryKeys readDesktopEntry(const QString& path)
{
    DesktopEntryKeys keys;
    QFile file(path);
    // A file above 1 MiB (1 << 20 bytes) is not read and yields no keys, so add() lists it under
    // its id.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20) {
        return keys;
    }
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Another group's header turns this off again, so the Name of an action's group cannot
            // replace the application's.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Covers lines without "=" (-1), such as most comments and blank lines, and lines with
        // nothing before it (0).
        if (equals <= 0) {
            continue;
        }
        // The key is compared whole, so a translated "Name[de]" does not match "Name" and is
        // passed over.
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Name")) {
            keys.name = value;
        } else if (key == QStringLiteral("StartupWMClass")) {
            keys.startupWMClass = value;
        } else if (key == QStringLiteral("Hidden")) {
            keys.hidden = value == QStringLiteral("true");
        }
    }
    return keys;
}

} // namespace

std::optional<DesktopEntryIndex::Entry>
DesktopEntryIndex::find(const QString& applicationId, const QString& windowInstance, const QString& windowClass)
{
    scanIfStale();
    if (!applicationId.isEmpty() && m_byId.contains(applicationId)) {
        return m_byId.value(applicationId);
    }
    // A class the entry itself declares counts for more than the guess below, that the class or
    // instance equals an entry's id. Matching is case-sensitive: with class "Gimp" and instance
    // "gimp", gimp.desktop is found through the instance.
    if (!windowClass.isEmpty() && m_byWindowClass.contains(windowClass)) {
        return m_byWindowClass.value(windowClass);
    }
    for (const QString& id : {windowClass, windowInstance}) {
        if (!id.isEmpty() && m_byId.contains(id)) {
            return m_byId.value(id);
        }
    }
    return std::nullopt;
}

void DesktopEntryIndex::scanIfStale()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_scannedAt.isValid() && m_scannedAt.secsTo(now) < kRescanAfterSeconds) {
        return;
    }
    m_scannedAt = now;
    m_byId.clear();
    m_byWindowClass.clear();
    // Earlier folders win: the user's own entries shadow the system's.
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // Walked backwards, so that an earlier folder is added last and its entry overwrites one with
    // the same id.
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        scanFolder(*folder, QString(), 0);
    }
}

void DesktopEntryIndex::scanFolder(const QString& folder, const QString& idPrefix, int depth)
{
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir()) {
            // Entries in subfolders have ids with the folder names joined by dashes.
            if (depth < 3) {
                // "kde/viewer.desktop" gets the id "kde-viewer". Going at most three levels down
                // also ends a loop of linked folders.
                scanFolder(info.filePath(), idPrefix + info.fileName() + QLatin1Char('-'), depth + 1);
            }
        } else if (info.suffix() == QStringLiteral("desktop")) {
            // completeBaseName() cuts only the last suffix: "org.example.App.desktop" gives
            // "org.example.App", where baseName() would give "org".
            add(idPrefix + info.completeBaseName(), info.filePath());
        }
    }
}

void DesktopEntryIndex::add(const QString& id, const QString& path)
{
    const DesktopEntryKeys keys = readDesktopEntry(path);
    if (keys.hidden) {
        // Takes out the id that a folder of lower rank has put in, so a user's hidden entry also
        // stops the system's from being found by id.
        m_byId.remove(id);
        return;
    }
    const Entry entry{id, keys.name.isEmpty() ? id : keys.name};
    m_byId.insert(id, entry);
    if (!keys.startupWMClass.isEmpty()) {
        m_byWindowClass.insert(keys.startupWMClass, entry);
    }
}
