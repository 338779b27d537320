#pragma once

#include "platform/LoginItems.h"

#include <QByteArray>

// An XDG autostart entry ($XDG_CONFIG_HOME/autostart/quorbelle.desktop) that starts the executable.
// The file is written atomically and only when it differs; an entry the user disabled
// (Hidden=true or X-GNOME-Autostart-enabled=false) is left as it is.
// Alongside it, the same application's entry in the applications menu
// ($XDG_DATA_HOME/applications/quorbelle.desktop) and the icon both entries name, installed in the
// user's icon theme folder ($XDG_DATA_HOME/icons/hicolor/scalable/apps/quorbelle.svg).
class AutostartLoginItems : public LoginItems {
public:
    // Where the menu entry and its icon go; none of it is written while `applicationsFolder` is empty.
    struct MenuEntry {
        QString applicationsFolder;
        // The theme's root, …/icons/hicolor.
        QString iconThemeFolder;
        // The icon's SVG file as shipped.
        QString iconSource;
    };

    static inline const QString iconName = QStringLiteral("quorbelle");

    AutostartLoginItems(const QString& autostartFolder, const QString& executablePath, MenuEntry menu = {});

    Outcome registerMainApplication(QString* error) override;

    QString entryPath() const;
    QString menuEntryPath() const;
    QString iconPath() const;
    // The entry's content for the executable.
    static QByteArray entryText(const QString& executablePath);
    // The applications menu's entry: the same without the start at login.
    static QByteArray menuEntryText(const QString& executablePath);
    // The Exec value: the path quoted and escaped as desktop entries require.
    static QString execValue(const QString& executablePath);
    static bool isSwitchedOff(const QByteArray& entry);

private:
    // Puts the menu entry and its icon in place; failing that, `error` says why.
    bool writeMenuEntry(QString* error) const;

    const QString m_folder;
    const QString m_executablePath;
    const MenuEntry m_menu;
};
