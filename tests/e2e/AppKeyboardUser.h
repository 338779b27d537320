#pragma once

#include "AppLauncher.h"

#include "platform/x11/AtspiTree.h"
#include "platform/x11/X11Accessibility.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A keyboard user of the running application: keys pressed into whatever window has the focus,
// and what the application's accessibility tree says of the element that has it.
class AppKeyboardUser {
public:
    struct Focus {
        QString role;
        QString title;
    };

    explicit AppKeyboardUser(AppLauncher& app)
        : m_app(app)
    {
    }

    bool isTrusted() { return m_accessibility.isTrusted(); }

    // Keys ("Tab", "space", "alt+F4") pressed one after the other.
    static void pressKeys(const QStringList& keys);
    static void typeText(const QString& text);

    Focus focus();
    bool waitForFocusOn(const QString& title, int timeout = 10000);
    // Whether an element named `title` has the keyboard focus. (The focused element above may be
    // another one: a list keeps its current item marked focused while the focus is elsewhere.)
    bool hasFocusOn(const QString& title);
    // From the first start's sign-in window, its welcome button focused, past the e-mail page by
    // Return: whether the persona page came.
    bool signInUpToPersona(const QString& email);
    // Tabs through the window until `title` has the focus.
    bool tabTo(const QString& title, int presses = 12);
    // Whether an item named `title` is selected somewhere in the application's focused window.
    bool isSelected(const QString& title);
    // Where an element named `name` is drawn on the screen, while one is shown.
    std::optional<QRect> screenRectOf(const QString& name);
    // Whether the accent-coloured focus ring is drawn just outside the element named `title`.
    bool showsFocusRingAround(const QString& title);
    // The name of the element that has the keyboard focus and shows the focus ring around it;
    // none while the focus shows nowhere (waiting a while for the ring to come).
    std::optional<QString> ringedFocus(int timeout = 3000);
    // Presses Tab `presses` times; after each, saves the screen as "`shots`-<n>.png" and notes
    // where the focus went: its name, or "(no ring)" where the focus showed nowhere.
    QStringList tabLookingAtTheRing(int presses, const QString& shots);
    // The whole screen, saved as <test folder>/screenshots/`name`.png.
    static void saveScreen(const QString& name);

private:
    AccessibleElementPtr application();
    // The application's first shown element that `matches`.
    AtspiTree::Node shownElement(const std::function<bool(const AtspiTree::Node&)>& matches);
    static std::optional<QRect> screenRect(const AtspiTree::Node& element);
    static bool ringAround(const QRect& rect);

    AppLauncher& m_app;
    X11Accessibility m_accessibility;
};
