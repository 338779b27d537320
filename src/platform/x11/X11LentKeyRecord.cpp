#include "X11LentKeyRecord.h"

#include "core/Logger.h"
#include "core/QuorbellePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

// Display names hold colons and dots (":0", "host:10.0"); file names get only letters and digits.
QString filePrefix(const QString& displayName)
{
    QString name = displayName;
    for (QChar& c : name) {
        if (!c.isLetterOrNumber()) {
            c = u'_';
        }
    }
    return QStringLiteral("lent-keys-%1-").arg(name);
}

// A process that exists but is not ours counts as running too: its run may be the one lending.
bool isRunning(pid_t process)
{
    return ::kill(process, 0) == 0 || errno == EPERM;
}

// One key a line: its keycode, then its symbols by level in hexadecimal.
QByteArray textOf(const X11LentKeyRecord::LentKeys& lent)
{
    QByteArray text;
    for (auto key = lent.cbegin(); key != lent.cend(); ++key) {
        text += QByteArray::number(key.key());
        for (const unsigned long keysym : key.value()) {
            text += " 0x" + QByteArray::number(keysym, 16);
        }
        text += '\n';
    }
    return text;
}

X11LentKeyRecord::LentKeys keysIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    X11LentKeyRecord::LentKeys lent;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool read = fields.size() > 1;
        const uint keycode = read ? fields.first().toUInt(&read) : 0;
        QList<unsigned long> symbols;
        for (qsizetype i = 1; read && i < fields.size(); ++i) {
            symbols.append(fields[i].toULong(&read, 0));
        }
        if (!read || keycode == 0 || keycode > 255) {
            QLOG(Logger::shared(), LogLevel::warning, "keysIn(_:)",
                 QStringLiteral("%1 holds a line that names no lent key: %2")
                     .arg(path, QString::fromUtf8(line.left(80))));
            continue;
        }
        lent.insert(static_cast<unsigned char>(keycode), symbols);
    }
    return lent;
}

} // namespace

X11LentKeyRecord::X11LentKeyRecord(const QString& folder, const QString& displayName, pid_t process, int run)
    : m_path(QStringLiteral("%1/%2%3-%4").arg(folder, filePrefix(displayName)).arg(process).arg(run))
{
}

// Replaced whole by a rename, so a start never reads half of it, but not synced to the disk: the
// keymap it describes does not outlive the system either, and a sync on a busy disk would hold up
// the typing for as long.
void X11LentKeyRecord::note(const LentKeys& lent)
{
    if (lent.isEmpty()) {
        QFile::remove(m_path);
        return;
    }
    QString error;
    QFile file(m_path + QStringLiteral(".new"));
    const bool noted =
        QuorbellePaths::makePrivateFolder(QFileInfo(m_path).path(), &error) && file.open(QIODevice::WriteOnly) &&
        file.write(textOf(lent)) >= 0 && file.flush() &&
        std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(m_path).constData()) == 0;
    if (!noted) {
        QLOG(Logger::shared(), LogLevel::warning, "note(_:)",
             QStringLiteral("Cannot note the lent keys in %1 (%2): a crash would leave them lent")
                 .arg(m_path, error.isEmpty() ? file.errorString() : error));
    }
}

void X11LentKeyRecord::giveBackWhatEndedRunsLeft(const QString& folder, const QString& displayName,
                                                 const std::function<void(const LentKeys&)>& giveBack)
{
    const QString prefix = filePrefix(displayName);
    const QDir records(folder);
    for (const QString& name : records.entryList({prefix + u'*'}, QDir::Files)) {
        bool named = false;
        const pid_t process = pid_t(name.mid(prefix.size()).section(u'-', 0, 0).toInt(&named));
        if (named && process > 0 && !isRunning(process)) {
            giveBack(keysIn(records.filePath(name)));
            QFile::remove(records.filePath(name));
        }
    }
}
