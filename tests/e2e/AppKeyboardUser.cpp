/*
 * Plays the user from outside the application: xdotool sends the keys, and the result is read back
 * in three ways. focus() and isSelected() ask X11Accessibility for attributes; hasFocusOn() and
 * screenRectOf() search the AT-SPI tree through shownElement(); the ring checks turn a found node
 * into a screen rectangle and look at the pixels around it. Keys take effect in another process,
 * so the steps that depend on them poll or pause before they go on.
 */
#include "AppKeyboardUser.h"

#include "platform/x11/AtspiTree.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

// Searches depth first for an element that has the title and is selected. One with the title alone
// does not end the search, as a label may share its item's name. The window is depth 0; elements
// down to depth 13 are looked at, but the children of those at 13 are not, which bounds the walk.
bool findSelected(const AccessibleElementPtr& element, const QString& title, int depth)
{
    if (AccessibleElement::text(element->attribute(AccessibleAttribute::title)) == title) {
        const AccessibleValue selected = element->attribute(AccessibleAttribute::selected);
        // The attribute may hold another type or nothing; only a bool that is true counts.
        if (std::holds_alternative<bool>(selected) && std::get<bool>(selected)) {
            return true;
        }
    }
    if (depth > 12) {
        return false;
    }
    const auto children = AccessibleElement::elements(element->attribute(AccessibleAttribute::children));
    for (const AccessibleElementPtr& child : children.value_or(QList<AccessibleElementPtr>())) {
        if (child && findSelected(child, title, depth + 1)) {
            return true;
        }
    }
    return false;
}

QString nameOf(const AtspiTree::Node& node)
{
    GError* error = nullptr;
    // The returned string belongs to the caller and is freed below. After a failed call it is
    // null, which gives an empty text, and g_free accepts null.
    gchar* name = atspi_accessible_get_name(node.get(), &error);
    AtspiTree::takeError(error);
    const QString text = QString::fromUtf8(name);
    g_free(name);
    return text;
}

// Adds up the differences of the three channels and allows less than 60 in all: 20, 20 and 19 off
// still match, 20 in each does not.
bool nearColour(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
               std::abs(qBlue(pixel) - colour.blue()) <
           60;
}

} // namespace

void AppKeyboardUser::pressKeys(const QStringList& keys)
{
    // Returns once xdotool has ended, which does not mean the application has handled the keys
    // yet. The arguments go to it as a list, without a shell to interpret them.
    QProcess::execute(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keys);
}

void AppKeyboardUser::typeText(const QString& text)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}

AccessibleElementPtr AppKeyboardUser::application()
{
    return m_accessibility.applicationElement(m_app.process().processId());
}

AppKeyboardUser::Focus AppKeyboardUser::focus()
{
    const AccessibleElementPtr app = application();
    const AccessibleElementPtr focused =
        app ? AccessibleElement::element(app->attribute(AccessibleAttribute::focusedElement)) : nullptr;
    if (!focused) {
        // No application or no focused element gives empty strings, so a caller waiting for a
        // title simply keeps waiting.
        return {};
    }
    return {AccessibleElement::text(focused->attribute(AccessibleAttribute::role)).value_or(QString()),
            AccessibleElement::text(focused->attribute(AccessibleAttribute::title)).value_or(QString())};
}

bool AppKeyboardUser::waitForFocusOn(const QString& title, int timeout)
{
    return QTest::qWaitFor([&] { return focus().title == title; }, timeout);
}

AtspiTree::Node AppKeyboardUser::shownElement(const std::function<bool(const AtspiTree::Node&)>& matches)
{
    const AtspiTree::Node root = AtspiTree::adopt(atspi_get_desktop(0));
    // The desktop's children are all accessible applications, so the one under test is picked by
    // its process id. A null result means either that it is not listed or that nothing in it
    // matched.
    for (const AtspiTree::Node& application : AtspiTree::children(root)) {
        GError* error = nullptr;
        const qint64 pid = atspi_accessible_get_process_id(application.get(), &error);
        AtspiTree::takeError(error);
        if (pid == m_app.process().processId()) {
            return AtspiTree::findDescendant(application, matches, 5000);
        }
    }
    return nullptr;
}

bool AppKeyboardUser::hasFocusOn(const QString& title)
{
    return shownElement([&](const AtspiTree::Node& node) {
               return AtspiTree::hasState(node, ATSPI_STATE_FOCUSED) && nameOf(node) == title;
           }) != nullptr;
}

std::optional<QRect> AppKeyboardUser::screenRectOf(const QString& name)
{
    return screenRect(shownElement([&](const AtspiTree::Node& node) {
        // Asks for the showing state too, so that a hidden element of the same name is passed
        // over.
        return AtspiTree::hasState(node, ATSPI_STATE_SHOWING) && nameOf(node) == name;
    }));
}

std::optional<QRect> AppKeyboardUser::screenRect(const AtspiTree::Node& element)
{
    AtspiComponent* component = element ? atspi_accessible_get_component_iface(element.get()) : nullptr;
    if (!component) {
        return std::nullopt;
    }
    GError* error = nullptr;
    AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    // The interface is a reference of its own, released here, before the early return, so that
    // both ways out give it back.
    g_object_unref(component);
    AtspiTree::takeError(error);
    if (!extents) {
        return std::nullopt;
    }
    const QRect rect(extents->x, extents->y, extents->width, extents->height);
    g_free(extents);
    return rect;
}

bool AppKeyboardUser::signInUpToPersona(const QString& email)
{
    // The sign-in window comes up in front, its welcome button focused; Return presses it, as in
    // any dialog.
    if (!waitForFocusOn(QStringLiteral("Get Started"), 15000)) {
        return false;
    }
    pressKeys({QStringLiteral("Return")});
    if (!QTest::qWaitFor([&] { return focus().role == QStringLiteral("AXTextField"); }, 10000)) {
        return false;
    }
    typeText(email);
    pressKeys({QStringLiteral("Return")});
    // The e-mail page goes; the persona page follows.
    return QTest::qWaitFor([&] { return focus().role != QStringLiteral("AXTextField"); }, 10000);
}

bool AppKeyboardUser::tabTo(const QString& title, int presses)
{
    for (int press = 0; press < presses; ++press) {
        // Looks before each press, so nothing is pressed if the focus is already there. The check
        // after the loop covers the last press.
        if (hasFocusOn(title)) {
            return true;
        }
        pressKeys({QStringLiteral("Tab")});
        // Gives the focus time to move; looking too early would see the old element and press Tab
        // once too often.
        QTest::qWait(150);
    }
    return hasFocusOn(title);
}

bool AppKeyboardUser::isSelected(const QString& title)
{
    const AccessibleElementPtr app = application();
    const AccessibleElementPtr window =
        app ? AccessibleElement::element(app->attribute(AccessibleAttribute::focusedWindow)) : nullptr;
    return window && findSelected(window, title, 0);
}

bool AppKeyboardUser::showsFocusRingAround(const QString& title)
{
    // The focused one: a card's title label has the card's name too.
    const std::optional<QRect> rect = screenRect(shownElement([&](const AtspiTree::Node& node) {
        return AtspiTree::hasState(node, ATSPI_STATE_FOCUSED) && nameOf(node) == title;
    }));
    return rect && ringAround(*rect);
}

std::optional<QString> AppKeyboardUser::ringedFocus(int timeout)
{
    std::optional<QString> name;
    // The wait's own result is not needed: name stays empty if the time runs out.
    QTest::qWaitFor(
        [&] {
            // More than one element may say it is focused (a list keeps its current item so), but
            // only the one with the keyboard is ringed.
            const AtspiTree::Node ringed = shownElement([&](const AtspiTree::Node& node) {
                if (!AtspiTree::hasState(node, ATSPI_STATE_FOCUSED)) {
                    return false;
                }
                const std::optional<QRect> rect = screenRect(node);
                return rect && ringAround(*rect);
            });
            if (ringed) {
                name = nameOf(ringed);
            }
            return name.has_value();
        },
        timeout);
    return name;
}

QStringList AppKeyboardUser::tabLookingAtTheRing(int presses, const QString& shots)
{
    QStringList visited;
    for (int press = 1; press <= presses; ++press) {
        pressKeys({QStringLiteral("Tab")});
        // Waits for the ring first, so the screenshot shows the settled state. A press that leads
        // to no ring costs the whole timeout.
        const std::optional<QString> ringed = ringedFocus();
        saveScreen(shots + QStringLiteral("-%1").arg(press));
        visited << ringed.value_or(QStringLiteral("(no ring)"));
    }
    return visited;
}

void AppKeyboardUser::saveScreen(const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool AppKeyboardUser::ringAround(const QRect& elementRect)
{
    const std::optional<QRect> rect = elementRect;
    if (rect->isEmpty()) {
        return false;
    }
    // The application and the tests run with the same style, so with the same highlight.
    const QColor ring = QApplication::palette().color(QPalette::Highlight);
    constexpr int kBand = 3;
    // Grows the rectangle by the band on each side: a 100 by 40 element gives a 106 by 46 image,
    // whose band has 4876 - 4000 = 876 pixels.
    const QRect around = rect->adjusted(-kBand, -kBand, kBand, kBand);
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                             .toImage();
    // The band just outside the element's edges, where the element itself draws nothing.
    int edge = 0;
    int ringed = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const bool inBand = x < kBand || y < kBand || x >= image.width() - kBand || y >= image.height() - kBand;
            if (!inBand) {
                continue;
            }
            ++edge;
            ringed += nearColour(image.pixel(x, y), ring) ? 1 : 0;
        }
    }
    // A quarter of the band is enough, 219 of 876 pixels in the example above, so the ring may be
    // thinner than the band. An empty image has no band pixels, and without the first test 0 >= 0
    // would count as a ring.
    return edge > 0 && ringed * 4 >= edge;
}
