#pragma once

#include "updates/UpdateItem.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// Puts a verified update archive in place of the installed application folder. The archive is a
// .tar.gz of the folder's contents; its listing is checked (UpdateArchiveCheck), it is unpacked
// into `stagingFolder` (beside the installation, on the same file system), the unpacked folder is
// checked again, and for the binary and the installation marker holding the offered version, and
// it is swapped with the installation in one step. On any failure the installation is left as it
// was.
class UpdateInstaller {
public:
    // The file that marks a folder as an installed copy of the application (release archives
    // carry it, holding their version; a build folder does not).
    static inline const QString markerName = QStringLiteral(".quorbelle-installation");
    static inline const QString executableName = QStringLiteral("quorbelle");

    // The installation the running executable belongs to: its folder when the marker is there.
    static std::optional<QString> findInstallation(const QString& executableFolder);

    // None once the installation holds the archive's contents; its previous contents are then
    // somewhere inside `stagingFolder`, which the caller removes.
    static QCoro::Task<std::optional<UpdateError>> install(QString archive, QString stagingFolder, QString installation,
                                                           QString version);

private:
    struct TarRun {
        bool succeeded = false;
        QByteArray output;
        QString errors;
    };

    static QCoro::Task<TarRun> runTar(QString tar, QStringList arguments);
    static std::optional<UpdateError> checkUnpacked(const QString& unpacked, const QString& version);
    static std::optional<UpdateError> swap(const QString& unpacked, const QString& stagingFolder,
                                           const QString& installation);
};
