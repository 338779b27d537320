#include "UpdateArchiveCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isOutsidePath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) || path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

QString specialFile(const QString& name)
{
    return QStringLiteral("The update holds a special file (a device or a pipe): ") + name;
}

QString otherRights(const QString& name)
{
    return QStringLiteral("The update holds a file that would run with other rights (set-user or set-group ID): ") +
           name;
}

QString outsidePath(const QString& name)
{
    return QStringLiteral("The update holds a file outside its folder: ") + name;
}

QString outsideLink(const QString& name)
{
    return QStringLiteral("The update holds a link that leads outside its folder: ") + name;
}

} // namespace

QString UpdateArchiveCheck::refusedInListing(const QByteArray& listing)
{
    for (const QByteArray& line : listing.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        const QString why = refusedMember(QString::fromUtf8(line));
        if (!why.isEmpty()) {
            return why;
        }
    }
    return QString();
}

QString UpdateArchiveCheck::refusedMember(const QString& line)
{
    // "<mode> <uid>/<gid> <size> <date> <time> <name>", a link's name followed by its target.
    static const QRegularExpression member(QStringLiteral("^(\\S{10})\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+ (.*)$"));
    const QRegularExpressionMatch match = member.match(line);
    if (!match.hasMatch()) {
        return QStringLiteral("The update's list of files cannot be read: ") + line;
    }
    const QString mode = match.captured(1);
    QString name = match.captured(2);
    QString hardLinkTarget;
    const QChar type = mode.front();
    if (type == QLatin1Char('l')) {
        // The target is checked once unpacked, where the links it may pass through are known.
        name = name.section(QStringLiteral(" -> "), 0, 0);
    } else if (type == QLatin1Char('h')) {
        hardLinkTarget = name.section(QStringLiteral(" link to "), 1);
        name = name.section(QStringLiteral(" link to "), 0, 0);
    } else if (type != QLatin1Char('-') && type != QLatin1Char('d')) {
        return specialFile(name);
    }
    if (isOutsidePath(name) || isOutsidePath(hardLinkTarget)) {
        return outsidePath(name);
    }
    // On a folder the group ID only passes its group on to what is made inside.
    const auto isSet = [](QChar flag) { return flag == QLatin1Char('s') || flag == QLatin1Char('S'); };
    if (type != QLatin1Char('d') && (isSet(mode.at(3)) || isSet(mode.at(6)))) {
        return otherRights(name);
    }
    return QString();
}

QString UpdateArchiveCheck::refusedInFolder(const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString why = refusedEntry(entries.next(), root);
        if (!why.isEmpty()) {
            return why;
        }
    }
    return QString();
}

QString UpdateArchiveCheck::refusedEntry(const QString& path, const QString& root)
{
    const QString name = QDir(root).relativeFilePath(path);
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return outsidePath(name);
    }
    if (S_ISLNK(status.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
        // A link that leads nowhere now may lead anywhere later; one to an absolute path leads
        // elsewhere once the folder has moved into place.
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (length <= 0 || target.startsWith('/') || resolved.isEmpty() ||
            (resolved != root && !resolved.startsWith(root + QLatin1Char('/')))) {
            return outsideLink(name);
        }
        return QString();
    }
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        return specialFile(name);
    }
    // Folders inherit the group ID from a parent that has it, and pass on nothing else.
    if (S_ISREG(status.st_mode) && (status.st_mode & (S_ISUID | S_ISGID)) != 0) {
        return otherRights(name);
    }
    return QString();
}
