#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class Logger;
class Workspace;

// Opens a page of the web application that must know the device: a small local HTML page whose
// form posts the device identifier to the page and submits itself is opened in the default
// browser and removed shortly after. The identifier is the installation's credential, so the page
// is written privately (0600 in a 0700 folder) and only to an https page (http on loopback only).
// Lives on the main thread.
class PageHandOff : public QObject {
    Q_OBJECT
public:
    using DeviceId = std::function<QString()>;

    // What a hand-off logs; each caller names its page in its own words.
    struct Texts {
        // ERROR when the page address makes no URL; empty: dropped without a line.
        QString urlFailure;
        // ERROR when the file cannot be written, followed by the reason.
        QString writeFailure;
        // DEBUG once the page is opened; empty: no line.
        QString opened;

        // The shell's lines for a page it names `pageLabel` ("tutorials").
        static Texts forPage(const QString& pageLabel, const QString& pageAddress);
    };

    PageHandOff(Workspace& workspace, Logger& logger, DeviceId deviceId, const QString& folder,
                std::chrono::milliseconds removalDelay = std::chrono::seconds(2));

    QString folder() const { return m_folder; }

    // Writes `fileName` in the folder (the same name every time, so a later hand-off of the page
    // replaces it), opens it and removes it after the delay. Failures are logged, never shown.
    void openPageWithPostForm(const QString& pageAddress, const QString& fileName, const QString& pageLabel);
    void openPageWithPostForm(const QString& pageAddress, const QString& fileName, const Texts& texts);
    // The same, with the page written off the main thread; returns at once.
    void openPageWithPostFormInBackground(const QString& pageAddress, const QString& fileName,
                                          const QString& pageLabel);

    // The ten lines of the page, the values escaped for an HTML attribute.
    static QByteArray pageText(const QString& pageAddress, const QString& deviceId);

private:
    // The page's path once written; empty after a failure (logged).
    QString writePage(const QString& pageAddress, const QString& fileName, const Texts& texts);
    void openWrittenPage(const QString& path, const Texts& texts);

    Workspace& m_workspace;
    Logger& m_logger;
    const DeviceId m_deviceId;
    const QString m_folder;
    const std::chrono::milliseconds m_removalDelay;
};
