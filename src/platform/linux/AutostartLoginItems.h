#pragma once

#include "platform/LoginItems.h"

#include <QByteArray>

// An XDG autostart entry ($XDG_CONFIG_HOME/autostart/quorbelle.desktop) that starts the executable.
// The file is written atomically and only when it differs; an entry the user disabled
// (Hidden=true or X-GNOME-Autostart-enabled=false) is left as it is.
class AutostartLoginItems : public LoginItems {
public:
    AutostartLoginItems(const QString& autostartFolder, const QString& executablePath);

    Outcome registerMainApplication(QString* error) override;

    QString entryPath() const;
    // The entry's content for the executable.
    static QByteArray entryText(const QString& executablePath);
    // The Exec value: the path quoted and escaped as desktop entries require.
    static QString execValue(const QString& executablePath);
    static bool isSwitchedOff(const QByteArray& entry);

private:
    const QString m_folder;
    const QString m_executablePath;
};
