#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

// The installed applications' desktop entries (the XDG applications folders), to name a window's
// application by its desktop-file id and the Name its entry gives.
class DesktopEntryIndex {
public:
    struct Entry {
        QString id;   // the desktop-file id: "org.gnome.Terminal" for org.gnome.Terminal.desktop
        QString name; // the entry's Name
    };

    // The entry for a window: the one whose id is `applicationId` (set by the toolkit), else the one
    // whose StartupWMClass is the window class, else the one whose id is the window class or
    // instance.
    std::optional<Entry> find(const QString& applicationId, const QString& windowInstance, const QString& windowClass);

private:
    void scanIfStale();
    void scanFolder(const QString& folder, const QString& idPrefix, int depth);
    void add(const QString& id, const QString& path);

    QHash<QString, Entry> m_byId;
    QHash<QString, Entry> m_byWindowClass;
    QDateTime m_scannedAt;
};
