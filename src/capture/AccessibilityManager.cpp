/*
 * Collects the focused text field and, for known browsers, the page address of an application by
 * asking its accessibility elements. getAccessibilityInfo queues the work on the reader's thread,
 * where readAccessibilityInfo finds the focused window, runs a diagnostic walk if logging is
 * verbose, and then fills the result. Two tree searches serve different ends: traverseElement is
 * bounded by depth, count and time and only logs, while findElement looks for one role and its
 * answer is used. An attribute that cannot be read becomes an empty optional or a null element,
 * which the callers check before going on.
 */
#include "AccessibilityManager.h"

#include "BrowserKind.h"
#include "RecordText.h"

namespace {

// Limits of the diagnostic walk only; findElement does not use them.
constexpr int kMaxDepth = 10;
constexpr int kMaxElementsPerList = 10;

const QSet<QString>& textAreaRoles()
{
    static const QSet<QString> roles = {AccessibleRole::textArea, AccessibleRole::textField, AccessibleRole::comboBox};
    return roles;
}

// Attributes that never hold elements, so the walk does not read them: geometry, and the texts,
// which would include a password field's.
const QSet<QString>& skippedAttributes()
{
    static const QSet<QString> names = {QStringLiteral("AXFrame"), QStringLiteral("AXPosition"),
                                        QStringLiteral("AXSize"), AccessibleAttribute::value,
                                        AccessibleAttribute::selectedText};
    return names;
}

// For log lines only, so the placeholder never reaches a result.
QString nameOrUnknown(const RunningApplication& application)
{
    return application.localizedName.value_or(QStringLiteral("unknown"));
}

std::optional<QString> urlText(const AccessibleValue& value)
{
    // Only a value that is already a QUrl counts; an address given as plain text yields nothing.
    // Full encoding turns a space into %20.
    if (const auto* url = std::get_if<QUrl>(&value)) {
        return url->toString(QUrl::FullyEncoded);
    }
    return std::nullopt;
}

} // namespace

// Both arguments are kept as references and must outlive this object.
AccessibilityManager::AccessibilityManager(Accessibility& accessibility, Logger& logger)
    : m_accessibility(accessibility)
    , m_logger(logger)
{
    // The reader hears of focus changes from when it first reads: from now on, not from the first
    // shortcut the user presses.
    m_accessibility.read(QDeadlineTimer(0), [] { return true; });
}

AccessibilityManager::Read AccessibilityManager::getAccessibilityInfo(const RunningApplication& application)
{
    // The application is captured by value, because the work runs on another thread, where the
    // caller's reference may no longer be valid.
    return m_accessibility.read(QDeadlineTimer(kReadLimit),
                                [this, application] { return readAccessibilityInfo(application); });
}

// Runs on the reading thread.
std::optional<AccessibilityInfo> AccessibilityManager::readAccessibilityInfo(const RunningApplication& application)
{
    // Also guards the dereference of bundleIdentifier further down.
    if (!application.bundleIdentifier) {
        return std::nullopt;
    }
    const AccessibleElementPtr app = m_accessibility.applicationElement(application.processIdentifier);
    const AccessibleElementPtr window = getFocusedWindow(app);
    // No window means no result at all, even if a text field has the focus. Past this point the
    // result is a map, though possibly an empty one.
    if (!window) {
        return std::nullopt;
    }
    // The walk only writes DEBUG lines: without them it would be thousands of requests for nothing.
    if (m_logger.isVerbose()) {
        traverseAccessibilityTree(application, window);
    }

    AccessibilityInfo info;
    // Asks the application, not the window, for its focused element.
    if (const auto textArea = getFocusedTextAreaInfo(application, app)) {
        info.insert(AccessibilityInfoKey::currentTextArea, *textArea);
    }
    if (const auto browser = BrowserKinds::fromRawValue(*application.bundleIdentifier)) {
        const QString browserName = BrowserKinds::displayName(*browser);
        QLOG(m_logger, LogLevel::debug, "getAccessibilityInfo(for:)",
             QStringLiteral("Getting accessibility info for ") + browserName);
        const QVariantMap browserInfo = BrowserKinds::usesDefaultBrowserRoad(*browser)
                                            ? getDefaultBrowserInfo(window, browserName)
                                            : getBrowserURLInfo(window, browserName);
        // A known browser gets this key even when no address was found, then with an empty text;
        // for other applications the key is absent.
        info.insert(AccessibilityInfoKey::browserURL, browserInfo.value(QStringLiteral("url"), QString()).toString());
    }
    return info;
}

AccessibleElementPtr AccessibilityManager::getFocusedWindow(const AccessibleElementPtr& app)
{
    // Null when the attribute holds no element; the caller checks for that.
    return AccessibleElement::element(app->attribute(AccessibleAttribute::focusedWindow));
}

void AccessibilityManager::traverseAccessibilityTree(const RunningApplication& application,
                                                     const AccessibleElementPtr& window)
{
    // One Walk serves both starting points, so the budget of 500 elements and the 100 ms cover
    // them together, and what the first pass visited is not walked again.
    Walk walk;
    traverseElement(window, 0, walk);
    // The focused element may lie beyond the depth or list limits of the walk from the window, so
    // it gets a start of its own at depth 0.
    if (const auto focused = AccessibleElement::element(window->attribute(AccessibleAttribute::focusedElement))) {
        traverseElement(focused, 0, walk);
    }
    QLOG(m_logger, LogLevel::debug, "traverseAccessibilityTree(for:appRef:)",
         QStringLiteral("Accessibility tree traversal completed for app: ") + nameOrUnknown(application));
}

void AccessibilityManager::traverseElement(const AccessibleElementPtr& element, int depth, Walk& walk)
{
    // The limits are checked on entering an element, so the attributes of one already entered are
    // still read after the time is up.
    if (walk.budget <= 0 || walk.deadline.hasExpired() || walk.visited.contains(element->identity())) {
        return;
    }
    // Marked before the depth check: an element first met at the maximum depth counts against the
    // budget and is not opened later by a shorter path.
    walk.visited.insert(element->identity());
    --walk.budget;
    // Depths 0 to 9 have their attributes read; an element at depth 10 is only counted and logged.
    if (depth >= kMaxDepth) {
        QLOG(m_logger, LogLevel::debug, "traverseElement(_:depth:)",
             QStringLiteral("Reached max depth of 10 at depth ") + QString::number(depth));
        return;
    }
    // Follows every attribute that holds elements, not just children. Some may lead back up the
    // tree, which is why visited elements are remembered.
    for (const QString& name : element->attributeNames()) {
        if (skippedAttributes().contains(name)) {
            continue;
        }
        const AccessibleValue value = element->attribute(name);
        if (const auto list = AccessibleElement::elements(value)) {
            // Of 25 elements only those at index 0 to 9 are followed.
            for (qsizetype index = 0; index < list->size() && index < kMaxElementsPerList; ++index) {
                traverseElement(list->at(index), depth + 1, walk);
            }
        } else if (const auto single = AccessibleElement::element(value)) {
            traverseElement(single, depth + 1, walk);
        }
    }
}

std::optional<QVariantMap> AccessibilityManager::getFocusedTextAreaInfo(const RunningApplication& application,
                                                                        const AccessibleElementPtr& app)
{
    const AccessibleElementPtr focused =
        AccessibleElement::element(app->attribute(AccessibleAttribute::focusedElement));
    // Having no focused element and having one without a readable role both end as an empty role,
    // handled by the one check below.
    const std::optional<QString> role =
        focused ? AccessibleElement::text(focused->attribute(AccessibleAttribute::role)) : std::nullopt;
    if (!role || !textAreaRoles().contains(*role)) {
        QLOG(m_logger, LogLevel::debug, "getFocusedTextAreaInfo(for:)",
             QStringLiteral("No focused text area found for ") + nameOrUnknown(application));
        return std::nullopt;
    }
    QVariantMap record{{QStringLiteral("role"), *role}};
    const std::pair<QString, QString> entries[] = {
        {QStringLiteral("description"), AccessibleAttribute::description},
        {QStringLiteral("title"), AccessibleAttribute::title},
        {QStringLiteral("value"), AccessibleAttribute::value},
        {QStringLiteral("placeholder"), AccessibleAttribute::placeholder},
    };
    // An attribute without text leaves its key out, so a reader can tell a missing title from an
    // empty one.
    for (const auto& [key, attribute] : entries) {
        if (const auto text = AccessibleElement::text(focused->attribute(attribute))) {
            record.insert(key, *text);
        }
    }
    QLOG(m_logger, LogLevel::debug, "getFocusedTextAreaInfo(for:)",
         QStringLiteral("Found focused text area: ") + recordText(record));
    return record;
}

QVariantMap AccessibilityManager::getDefaultBrowserInfo(const AccessibleElementPtr& window, const QString& browserName)
{
    QLOG(m_logger, LogLevel::debug, "getDefaultBrowserInfo(windowElement:browserName:)",
         QStringLiteral("Using default browser info fetch for ") + browserName);
    // Both browser routes end in the same lookup; this one only adds a log line.
    return getBrowserURLInfo(window, browserName);
}

QVariantMap AccessibilityManager::getBrowserURLInfo(const AccessibleElementPtr& window, const QString& browserName)
{
    QLOG(m_logger, LogLevel::debug, "getBrowserURLInfo(windowElement:browserName:)",
         QStringLiteral("🔍 Getting ") + browserName + QStringLiteral(" specific info"));
    QVariantMap info;
    // The key is left out when the window offers no tab list; an empty list is kept.
    if (const auto tabs = getTabsInfo(window)) {
        info.insert(QStringLiteral("tabs"), *tabs);
    }

    if (const AccessibleElementPtr webArea = findElement(AccessibleRole::webArea, window)) {
        if (const auto url = urlText(webArea->attribute(AccessibleAttribute::url))) {
            info.insert(QStringLiteral("url"), *url);
            QLOG(m_logger, LogLevel::debug, "getBrowserURLInfo(windowElement:browserName:)",
                 QStringLiteral("Found URL in ") + browserName + QStringLiteral(": ") + *url);
            return info;
        }
        QLOG(m_logger, LogLevel::warning, "getBrowserURLInfo(windowElement:browserName:)",
             QStringLiteral("Failed to retrieve URL from AXWebArea in ") + browserName);
    } else {
        QLOG(m_logger, LogLevel::warning, "getBrowserURLInfo(windowElement:browserName:)",
             QStringLiteral("AXWebArea element not found in ") + browserName + QStringLiteral(" window"));
    }

    // Reached when there was no web area or it gave no address. The search runs again, and this
    // time the parent of the web area is asked.
    if (const AccessibleElementPtr webArea = findElement(AccessibleRole::webArea, window)) {
        const AccessibleElementPtr parent = AccessibleElement::element(webArea->attribute(AccessibleAttribute::parent));
        if (const auto url = parent ? urlText(parent->attribute(AccessibleAttribute::url)) : std::nullopt) {
            info.insert(QStringLiteral("url"), *url);
            QLOG(m_logger, LogLevel::debug, "getBrowserURLInfo(windowElement:browserName:)",
                 QStringLiteral("Found URL from parent: ") + *url);
        }
    }
    // May lack "url"; readAccessibilityInfo then falls back to an empty text.
    return info;
}

// Depth first, the element before its children. The tree comes from another application, so an
// element met twice (a cycle) is not searched again.
AccessibleElementPtr AccessibilityManager::findElement(const QString& role, const AccessibleElementPtr& element)
{
    QSet<QString> visited;
    QList<AccessibleElementPtr> pending{element};
    while (!pending.isEmpty()) {
        // Taking from the end makes the list a stack, which gives the depth-first order without
        // recursion, so a deep tree cannot exhaust the call stack.
        const AccessibleElementPtr candidate = pending.takeLast();
        // Null elements are dropped here, so a null starting element simply finds nothing.
        if (!candidate || visited.contains(candidate->identity())) {
            continue;
        }
        visited.insert(candidate->identity());
        // Compares an optional with a text: an element without a readable role never matches.
        if (AccessibleElement::text(candidate->attribute(AccessibleAttribute::role)) == role) {
            return candidate;
        }
        // Where the application indexes its tree (a browser's page holds thousands of elements), one
        // request answers for the whole subtree in the same order.
        if (const std::optional<AccessibleElementPtr> indexed = candidate->indexedDescendant(role)) {
            // The index has three answers: an element is the match, a null element means the
            // subtree holds none, and an empty optional means there is no index, so the children
            // are walked.
            if (*indexed) {
                return *indexed;
            }
            // Skips this subtree only; elements still pending are searched.
            continue;
        }
        const auto children = AccessibleElement::elements(candidate->attribute(AccessibleAttribute::children));
        if (children) {
            // Pushed in reverse so that the first child is taken next: A, B, C go in as C, B, A,
            // and A's whole subtree is searched before B.
            for (auto child = children->crbegin(); child != children->crend(); ++child) {
                pending.append(*child);
            }
        }
    }
    return nullptr;
}

std::optional<QVariantList> AccessibilityManager::getTabsInfo(const AccessibleElementPtr& window)
{
    // No tab list gives nothing, whereas a list without usable tabs gives an empty one.
    const auto tabs = AccessibleElement::elements(window->attribute(AccessibleAttribute::tabs));
    if (!tabs) {
        return std::nullopt;
    }
    QVariantList records;
    for (const AccessibleElementPtr& tab : *tabs) {
        // Tabs without a record are skipped, so positions in the result may differ from those in
        // the window.
        if (const auto record = getTabInfo(tab)) {
            records.append(*record);
        }
    }
    return records;
}

std::optional<QVariantMap> AccessibilityManager::getTabInfo(const AccessibleElementPtr& tab)
{
    QVariantMap record;
    // Kept in a variable because get_if returns a pointer into it.
    const AccessibleValue selectedValue = tab->attribute(AccessibleAttribute::selected);
    if (const auto* selected = std::get_if<bool>(&selectedValue)) {
        record.insert(QStringLiteral("isSelected"), *selected);
    }
    if (const auto title = AccessibleElement::text(tab->attribute(AccessibleAttribute::title))) {
        record.insert(QStringLiteral("title"), *title);
    }
    // A tab that gives neither entry is left out. isSelected being false still counts as an entry.
    if (record.isEmpty()) {
        return std::nullopt;
    }
    return record;
}

bool AccessibilityManager::ensureAccessibilityPermissions()
{
    // Read before any request, so the result is false even if the user then agrees; call again to
    // learn the new state.
    const bool trusted = m_accessibility.isTrusted();
    if (trusted) {
        QLOG(m_logger, LogLevel::info, "ensureAccessibilityPermissions()",
             QStringLiteral("Accessibility permissions are granted."));
    } else {
        QLOG(m_logger, LogLevel::warning, "ensureAccessibilityPermissions()",
             QStringLiteral("Accessibility permissions not granted. Prompting user."));
        m_accessibility.requestTrust();
    }
    return trusted;
}
