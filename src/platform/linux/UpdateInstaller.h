#pragma once

#include "platform/UpdateItem.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// Puts a verified update archive in place of the installed application folder. The archive is a
// .tar.gz of the folder's contents; it is unpacked into `stagingFolder` (beside the installation,
// on the same file system), checked for the binary and the installation marker, and swapped with
// the installation in one step. On any failure the installation is left as it was.
class UpdateInstaller {
public:
    // The file that marks a folder as an installed copy of the application (release archives
    // carry it; a build folder does not).
    static inline const QString markerName = QStringLiteral(".quorbelle-installation");
    static inline const QString executableName = QStringLiteral("quorbelle");

    // The installation the running executable belongs to: its folder when the marker is there.
    static std::optional<QString> findInstallation(const QString& executableFolder);

    // None once the installation holds the archive's contents; its previous contents are then
    // somewhere inside `stagingFolder`, which the caller removes.
    static QCoro::Task<std::optional<UpdateError>> install(QString archive, QString stagingFolder,
                                                            QString installation);

private:
    static std::optional<UpdateError> swap(const QString& unpacked, const QString& stagingFolder,
                                           const QString& installation);
};
