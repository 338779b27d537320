#include "AutostartLoginItems.h"

#include "core/PrivateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

AutostartLoginItems::AutostartLoginItems(const QString& autostartFolder, const QString& executablePath)
    : m_folder(autostartFolder)
    , m_executablePath(executablePath)
{
}

QString AutostartLoginItems::entryPath() const
{
    return m_folder + QStringLiteral("/quorbelle.desktop");
}

QString AutostartLoginItems::execValue(const QString& executablePath)
{
    // Inside the quotes these four are escaped with a backslash; the value as a whole is a string,
    // whose own rule then doubles every backslash. A field code starts with %, so % is doubled.
    QString quoted;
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
    return (QStringLiteral("[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Quorbelle\n"
                           "Comment=Writes, copies and answers for you in any application\n"
                           "Exec=") +
            execValue(executablePath) +
            QStringLiteral("\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n"))
        .toUtf8();
}

bool AutostartLoginItems::isSwitchedOff(const QByteArray& entry)
{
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
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return true;
        }
    }
    return false;
}

LoginItems::Outcome AutostartLoginItems::registerMainApplication(QString* error)
{
    const QByteArray wanted = entryText(m_executablePath);
    QFile existing(entryPath());
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray current = existing.readAll();
        if (isSwitchedOff(current)) {
            return Outcome::leftOffByUser;
        }
        if (current == wanted) {
            return Outcome::registered;
        }
    }
    if (!QDir().mkpath(m_folder)) {
        if (error) {
            *error = QStringLiteral("Cannot create the folder ") + m_folder;
        }
        return Outcome::failed;
    }
    if (!PrivateFile::writeAtomically(entryPath(), wanted, error)) {
        return Outcome::failed;
    }
    return Outcome::registered;
}
