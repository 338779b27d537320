/*
 * Installs up to three files for the application: the login entry, the icon and the applications
 * menu entry. registerMainApplication() first reads the existing login entry to learn whether the
 * user switched it off, then writes what is needed. Both entries come from one template and differ
 * only in their last lines. Files that already hold the right bytes are left alone, so registering
 * again after a success or a partial failure repeats only the missing work.
 */
#include "AutostartLoginItems.h"

#include "core/PrivateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Writes `bytes` to `path` (making its folder) unless the file holds them already.
bool writeIfDifferent(const QString& path, const QByteArray& bytes, QString* error)
{
    // A file that is missing or cannot be opened counts as different and goes on to the write.
    // `error` may be null here and in the callers.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
        return true;
    }
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        if (error) {
            *error = QStringLiteral("Cannot create the folder ") + folder;
        }
        return false;
    }
    return PrivateFile::writeAtomically(path, bytes, error);
}

// `extraLines` is appended as it is, so it has to consist of whole lines, each with its own line
// end.
QString desktopEntry(const QString& executablePath, const QString& extraLines)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quorbelle\n"
                          "Comment=Writes, copies and answers for you in any application\n"
                          "Exec=") +
           AutostartLoginItems::execValue(executablePath) + QStringLiteral("\nIcon=") + AutostartLoginItems::iconName +
           QStringLiteral("\nTerminal=false\n") + extraLines;
}

} // namespace

AutostartLoginItems::AutostartLoginItems(const QString& autostartFolder, const QString& executablePath, MenuEntry menu)
    : m_folder(autostartFolder)
    , m_executablePath(executablePath)
    , m_menu(std::move(menu))
{
}

QString AutostartLoginItems::entryPath() const
{
    return m_folder + QStringLiteral("/quorbelle.desktop");
}

QString AutostartLoginItems::menuEntryPath() const
{
    return m_menu.applicationsFolder + QStringLiteral("/quorbelle.desktop");
}

QString AutostartLoginItems::iconPath() const
{
    return m_menu.iconThemeFolder + QStringLiteral("/scalable/apps/") + iconName + QStringLiteral(".svg");
}

QString AutostartLoginItems::execValue(const QString& executablePath)
{
    // Inside the quotes these four are escaped with a backslash; the value as a whole is a string,
    // whose own rule then doubles every backslash. A field code starts with %, so % is doubled.
    QString quoted;
    // Two passes, and their order matters: the second must also double the backslashes the first
    // one added. /opt/a$b 50% becomes /opt/a\$b 50% and then /opt/a\\$b 50%%, while a single
    // backslash in the path ends up as four.
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\')) {
            value += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            // A raw line break would end the Exec line and turn the rest of the path into a line
            // of its own.
            value += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\t')) {
            value += QStringLiteral("\\t");
        } else if (c == QLatin1Char('\r')) {
            value += QStringLiteral("\\r");
        } else if (c == QLatin1Char('%')) {
            value += QStringLiteral("%%");
        } else {
            value += c;
        }
    }
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QByteArray AutostartLoginItems::entryText(const QString& executablePath)
{
    return desktopEntry(executablePath, QStringLiteral("X-GNOME-Autostart-enabled=true\n")).toUtf8();
}

QByteArray AutostartLoginItems::menuEntryText(const QString& executablePath)
{
    return desktopEntry(executablePath, QStringLiteral("Categories=Utility;\nStartupNotify=false\n")).toUtf8();
}

bool AutostartLoginItems::isSwitchedOff(const QByteArray& entry)
{
    // Only keys of the main group count; a Hidden=true under another group, such as an action's,
    // does not switch the entry off.
    bool inMainGroup = false;
    for (const QByteArray& rawLine : entry.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            continue;
        }
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // Key and value are compared exactly, including case. The first match decides, whatever
        // later lines say.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return true;
        }
    }
    return false;
}

bool AutostartLoginItems::writeMenuEntry(QString* error) const
{
    if (m_menu.applicationsFolder.isEmpty()) {
        // Without a menu folder there is nothing to install, which counts as success.
        return true;
    }
    // The icon first: an entry naming an icon that is not there shows a blank.
    QFile source(m_menu.iconSource);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("Cannot read the icon ") + m_menu.iconSource;
        }
        return false;
    }
    // The second write runs only if the first succeeded, so a failed icon leaves the menu entry
    // untouched.
    return writeIfDifferent(iconPath(), source.readAll(), error) &&
           writeIfDifferent(menuEntryPath(), menuEntryText(m_executablePath), error);
}

LoginItems::Outcome AutostartLoginItems::registerMainApplication(QString* error)
{
    QFile existing(entryPath());
    // This has to be read before anything is written: the generated text enables the entry and
    // would erase the user's choice. On a first run there is no file, so it counts as not switched
    // off.
    const bool switchedOff = existing.open(QIODevice::ReadOnly) && isSwitchedOff(existing.readAll());
    if (!switchedOff && !writeIfDifferent(entryPath(), entryText(m_executablePath), error)) {
        return Outcome::failed;
    }
    // The menu entry is the way to start the application by hand, whether or not it starts at login.
    if (!writeMenuEntry(error)) {
        // The login entry may already be in place at this point; it is not taken back.
        return Outcome::failed;
    }
    // An entry left off is reported apart from a failure, and by now the menu entry and icon have
    // been handled in both cases.
    return switchedOff ? Outcome::leftOffByUser : Outcome::registered;
}
