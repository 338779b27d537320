/*
 * Opens addresses, files and folders by turning each into a URL for the desktop's opener, after
 * checking that a path exists and is of the expected kind.
 */
#include "DesktopWorkspace.h"

#include "ShortTimeSlices.h"
#include "core/RootOwned.h"

#include <QDesktopServices>
#include <QFileInfo>

Workspace& Workspace::shared()
{
    return RootOwned<Workspace>::shared();
}

bool DesktopWorkspace::openAddress(const QUrl& url)
{
    return open(url);
}

bool DesktopWorkspace::openFile(const QString& path)
{
    const QFileInfo file(path);
    // A relative path is refused, since its meaning would depend on the current directory.
    if (!file.isAbsolute() || !file.isFile())
        return false;
    return open(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool DesktopWorkspace::showFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (!folder.isAbsolute() || !folder.isDir())
        return false;
    return open(QUrl::fromLocalFile(folder.absoluteFilePath()));
}

bool DesktopWorkspace::open(const QUrl& url)
{
    // The opener, and the browser it starts, are not ours to hurry.
    const ShortTimeSlices::DefaultWhileStarting defaultSlice;
    // The guard lives until this call has returned.
    return QDesktopServices::openUrl(url);
}
