#include "DesktopWorkspace.h"

#include "core/RootOwned.h"

#include <QDesktopServices>
#include <QFileInfo>

Workspace& Workspace::shared()
{
    return RootOwned<Workspace>::shared();
}

bool DesktopWorkspace::openUrl(const QUrl& url)
{
    if (!isOpenableUrl(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopWorkspace::openFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isAbsolute() || !file.isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool DesktopWorkspace::showFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (!folder.isAbsolute() || !folder.isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()));
}
