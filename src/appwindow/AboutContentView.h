#pragma once

#include "AppWindowServices.h"
#include "LinkOpener.h"

#include <QList>
#include <QWidget>

class AppTabState;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The About tab: the icon and version, an update check, the keys of the three main features'
// shortcuts and the quick actions.
class AboutContentView : public QWidget {
    Q_OBJECT
public:
    AboutContentView(AppTabState& tabState, const AppWindowServices& services, QWidget* parent = nullptr);

    struct ShortcutEntry {
        QString feature;
        QString shortcut;
        bool operator==(const ShortcutEntry&) const = default;
    };
    // Magic Copy, Magic Paste and Cast Spell, in that order, each with its key's text; a feature
    // whose shortcut has no key is left out.
    static QList<ShortcutEntry> shortcutRows(const AppWindowServices& services);

    void openSlack();
    void openDiscord();

    QPushButton* button(const QString& text) const;

    // Shown under "Where is Quorbelle?" while no tray shows the icon.
    static const QString missingTrayText;
    bool isMissingTrayShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the shortcuts' keys as they are now: a sign-up that has just completed binds them
    // while the tab is already on screen.
    void fillShortcutRows();

    AppTabState& m_tabState;
    AppWindowServices m_services;
    LinkOpener m_links;
    QVBoxLayout* m_shortcutRows;
    QLabel* m_missingTray = nullptr;
};
