/*
 * Checks what an accessibility read reports for an application: the focused text field's
 * attributes under current_text_area and, for a browser, the page address under browser_url. The
 * fixture registers a fake application under pid 10; a test grows the tree below its window, sets
 * the focus and then calls read(), which runs the manager's coroutine to its end. Tree and focus
 * must be in place before that call. The fakes keep count of the attributes read from them, so
 * tests can also assert what was left alone and how much work the diagnostic walk caused.
 */
#include "CaptureFixture.h"

namespace {

using Element = std::shared_ptr<FakeAccessibleElement>;

// An application (pid 10) with one focused window whose tree a test fills.
class AccessibilityManagerTest : public CaptureFixture {
protected:
    AccessibilityManagerTest()
    {
        app = FakeAccessibleElement::make(AccessibleRole::application);
        window = app->addChild(AccessibleRole::window);
        app->set(AccessibleAttribute::focusedWindow, AccessibleElementPtr(window));
        accessibility.applications.insert(10, app);
    }

    void focus(const Element& element) { app->set(AccessibleAttribute::focusedElement, AccessibleElementPtr(element)); }

    // A browser window: a toolbar with a button, then a group holding the page.
    Element addWebArea()
    {
        // The toolbar comes first in child order and holds no page, so a search has to pass a
        // fruitless branch before it meets the web area.
        window->addChild(QStringLiteral("AXToolbar"))->addChild(QStringLiteral("AXButton"));
        return window->addChild(QStringLiteral("AXGroup"))->addChild(AccessibleRole::webArea);
    }

    std::optional<AccessibilityInfo> read(const QString& identifier)
    {
        return read(application(10, QStringLiteral("App"), identifier));
    }
    std::optional<AccessibilityInfo> read(const RunningApplication& application)
    {
        // Blocks until the coroutine has finished while events keep being handled, so a test can
        // assert on the result directly after the call.
        return QCoro::waitFor(AccessibilityManager::result(accessibilityManager.getAccessibilityInfo(application)));
    }

    Element app;
    Element window;
};

} // namespace

TEST_F(AccessibilityManagerTest, FocusedTextAreaWithTheAttributesItOffers)
{
    const Element area = window->addChild(AccessibleRole::textArea);
    area->set(AccessibleAttribute::value, QStringLiteral("Dear team,\nthe report"))
        .set(AccessibleAttribute::title, QStringLiteral("Body"))
        .set(AccessibleAttribute::description, true); // not text: left out
    focus(area);

    const auto info = read(QStringLiteral("org.example.Editor"));

    ASSERT_TRUE(info);
    // The role is expected although the test never sets it as an attribute: it comes from the kind
    // of element that addChild made.
    const QVariantMap expected{{QStringLiteral("role"), QStringLiteral("AXTextArea")},
                               {QStringLiteral("value"), QStringLiteral("Dear team,\nthe report")},
                               {QStringLiteral("title"), QStringLiteral("Body")}};
    // Compares the whole map, so a stray description entry or a browser_url for this editor would
    // fail the test too.
    EXPECT_EQ(*info, (AccessibilityInfo{{QStringLiteral("current_text_area"), expected}}));
}

TEST_F(AccessibilityManagerTest, QualifyingRolesOnly)
{
    struct Case {
        QString role;
        bool qualifies;
    };
    // The last case differs from a qualifying role only in its letter case, which shows that roles
    // are compared exactly.
    const Case cases[] = {{AccessibleRole::textField, true},   {AccessibleRole::comboBox, true},
                          {AccessibleRole::textArea, true},    {AccessibleRole::secureTextField, false},
                          {QStringLiteral("AXButton"), false}, {QStringLiteral("axtextfield"), false}};
    // Fields of earlier rounds stay in the window. When the secure field gets the focus, three
    // qualifying fields are still there, so an entry may come only from the focused element and
    // not from a search for a suitable one.
    for (const Case& c : cases) {
        const Element field = window->addChild(c.role);
        field->set(AccessibleAttribute::value, QStringLiteral("content"))
            .set(AccessibleAttribute::placeholder, QStringLiteral("Type here"));
        focus(field);
        const auto info = read(QStringLiteral("org.example.Editor"));
        // A field that does not qualify still gives a result, only one without the text area
        // entry.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->contains(QStringLiteral("current_text_area")), c.qualifies) << c.role.toStdString();
        if (c.qualifies) {
            EXPECT_EQ(info->value(QStringLiteral("current_text_area")).toMap().value(QStringLiteral("placeholder")),
                      QStringLiteral("Type here"));
        } else {
            // It is not enough to leave the content out of the result: for a password field the
            // value must not even be requested.
            EXPECT_FALSE(field->readNames.contains(AccessibleAttribute::value)) << "never read";
        }
    }
}

TEST_F(AccessibilityManagerTest, BrowserAddressWithoutATextArea)
{
    addWebArea()->set(AccessibleAttribute::url, QUrl(QStringLiteral("https://example.com/page?q=1")));
    const Element button = window->addChild(QStringLiteral("AXButton"));
    // With the focus on a button there is no text area to report, so the address has to be the
    // only entry in the map.
    focus(button);

    const auto info = read(QStringLiteral("com.google.Chrome"));

    ASSERT_TRUE(info);
    EXPECT_EQ(*info,
              (AccessibilityInfo{{QStringLiteral("browser_url"), QStringLiteral("https://example.com/page?q=1")}}));
    EXPECT_TRUE(logged(QStringLiteral("Found URL in Chrome: https://example.com/page?q=1")));
}

TEST_F(AccessibilityManagerTest, BrowserAddressFromTheWebAreasParent)
{
    const Element webArea = addWebArea();
    // The web area has no address of its own. Its parent attribute comes back as the general
    // element type, hence the cast to the fake, which is the type that offers set().
    std::static_pointer_cast<FakeAccessibleElement>(
        AccessibleElement::element(webArea->attribute(AccessibleAttribute::parent)))
        ->set(AccessibleAttribute::url, QUrl(QStringLiteral("https://example.com/parent")));

    const auto info = read(QStringLiteral("firefox-esr"));

    ASSERT_TRUE(info);
    EXPECT_EQ(info->value(QStringLiteral("browser_url")), QStringLiteral("https://example.com/parent"));
    // Both messages are expected because the parent is only the fallback: the web area is tried
    // and reported as failing first.
    EXPECT_TRUE(logged(QStringLiteral("Failed to retrieve URL from AXWebArea in Firefox")));
    EXPECT_TRUE(logged(QStringLiteral("Found URL from parent: https://example.com/parent")));
}

// Where the browser indexes a part of its window, the index answers for that part, and the page found
// is the one the walk would meet first: a part whose index holds none is passed over, not the end.
TEST_F(AccessibilityManagerTest, BrowserAddressThroughTheBrowsersIndexInTheWalksOrder)
{
    // An indexed part without a web area, placed first: its empty answer must lead on to the next
    // part instead of ending the search.
    const Element toolbar = window->addChild(QStringLiteral("AXToolbar"));
    toolbar->addChild(QStringLiteral("AXButton"));
    toolbar->indexed = true;
    const Element content = window->addChild(QStringLiteral("AXGroup"));
    content->indexed = true;
    const Element page = content->addChild(QStringLiteral("AXGroup"))->addChild(AccessibleRole::webArea);
    page->set(AccessibleAttribute::url, QUrl(QStringLiteral("https://example.com/first")));
    // This web area is a direct child of the window, while the expected one lies three levels down
    // but in an earlier branch. A search level by level would return "later"; the depth-first
    // order returns "first".
    window->addChild(AccessibleRole::webArea)
        ->set(AccessibleAttribute::url, QUrl(QStringLiteral("https://example.com/later")));
    // The diagnostic walk of a verbose log reads every part.
    logger.setVerbose(false);

    const auto info = read(QStringLiteral("com.google.Chrome"));

    ASSERT_TRUE(info);
    EXPECT_EQ(info->value(QStringLiteral("browser_url")), QStringLiteral("https://example.com/first"));
    // Reading the children attribute is how a walk descends, so its absence from readNames proves
    // that the index gave the answer for both parts.
    for (const Element& part : {toolbar, content}) {
        EXPECT_FALSE(part->readNames.contains(AccessibleAttribute::children)) << "an indexed part is not walked";
    }
}

TEST_F(AccessibilityManagerTest, BrowserWindowWithoutAWebAreaGivesAnEmptyAddress)
{
    window->addChild(QStringLiteral("AXGroup"))->addChild(QStringLiteral("AXButton"));

    const auto info = read(QStringLiteral("vivaldi-stable"));

    ASSERT_TRUE(info);
    // The key is present with an empty address. That keeps a browser showing no page apart from an
    // application that is no browser, whose map lacks the key.
    EXPECT_EQ(*info, (AccessibilityInfo{{QStringLiteral("browser_url"), QString()}}));
    const QStringList messages = logMessages();
    EXPECT_EQ(messages.count(QStringLiteral("AXWebArea element not found in Vivaldi window")), 1);
    EXPECT_TRUE(messages.contains(QStringLiteral("Using default browser info fetch for Vivaldi")));
}

TEST_F(AccessibilityManagerTest, NothingWithoutAnIdentifierOrAFocusedWindow)
{
    addWebArea()->set(AccessibleAttribute::url, QUrl(QStringLiteral("https://example.com/")));
    RunningApplication nameless = application(10, QStringLiteral("App"), QString());
    // Makes the identifier absent rather than empty. The window and its page are intact, so the
    // missing identifier alone causes the missing result.
    nameless.bundleIdentifier.reset();
    EXPECT_FALSE(read(nameless));

    // A lower-case identifier is no browser.
    EXPECT_EQ(*read(QStringLiteral("com.google.chrome")), AccessibilityInfo());

    // A qualifying field has the focus, yet once the focused window is gone the read gives no
    // result at all, not even the text area.
    const Element field = window->addChild(AccessibleRole::textField);
    focus(field);
    app->attributes.remove(AccessibleAttribute::focusedWindow);
    EXPECT_FALSE(read(QStringLiteral("com.google.Chrome")));
    // No application is registered under pid 99, so there is no tree to read.
    EXPECT_FALSE(read(application(99, QStringLiteral("Gone"), QStringLiteral("x"))));
}

TEST_F(AccessibilityManagerTest, DiagnosticWalkOnlyWhenVerboseStopsAtDepthTenAndOnCycles)
{
    // A chain 15 deep below the window; every element also points back at the window.
    Element node = window;
    // Fifteen levels exceed the depth limit of ten, and the reference back to the window on each
    // level offers the walk a cycle to fall into.
    for (int depth = 1; depth <= 15; ++depth) {
        node = node->addChild(QStringLiteral("AXGroup"));
        node->set(QStringLiteral("AXTopLevelUIElement"), AccessibleElementPtr(window));
    }

    logger.setVerbose(false);
    read(QStringLiteral("org.example.Editor"));
    // The chain alone has fifteen elements, so even one read for each of them would break this
    // bound.
    EXPECT_LT(accessibility.totalReads(), 10) << "no walk without verbose logging";

    logger.setVerbose(true);
    read(QStringLiteral("org.example.Editor"));
    const QStringList messages = logMessages();
    // The chain has a single branch and so meets the limit once. A walk that entered the window
    // again through the back references would meet it repeatedly.
    EXPECT_EQ(messages.count(QStringLiteral("Reached max depth of 10 at depth 10")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("Accessibility tree traversal completed for app: App")), 1);
}

TEST_F(AccessibilityManagerTest, DiagnosticWalkKeepsToItsBudget)
{
    // Ten children at each of four levels: thousands of elements within the depth limit.
    QList<Element> level{window};
    // Makes 10 + 100 + 1000 + 10000 = 11110 elements, none deeper than level four, so the depth
    // limit cannot end this walk and only the budget can.
    for (int depth = 0; depth < 4; ++depth) {
        QList<Element> next;
        for (const Element& parent : level) {
            for (int index = 0; index < 10; ++index) {
                next.append(parent->addChild(QStringLiteral("AXGroup")));
            }
        }
        level = next;
    }

    read(QStringLiteral("org.example.Editor"));

    // Each walked element costs its attribute names and a read per attribute.
    EXPECT_LT(accessibility.totalReads(), AccessibilityManager::kDiagnosticWalkBudget * 6);
}

// A large tree that answers slowly (a word processor's menus) is walked only briefly: the read
// keeps its time for the focused text area.
TEST_F(AccessibilityManagerTest, DiagnosticWalkOfASlowTreeLeavesTheReadItsTime)
{
    // Menus of ten items of ten entries each, the walk's whole budget of elements.
    const Element menus = window->addChild(QStringLiteral("AXMenuBar"));
    // Ten menus, 100 entries and 1000 slow items: at 5 ms each, a single read of every slow item
    // would already take five seconds.
    for (int index = 0; index < 10; ++index) {
        const Element menu = menus->addChild(QStringLiteral("AXMenu"));
        for (int item = 0; item < 10; ++item) {
            const Element entry = menu->addChild(QStringLiteral("AXMenuItem"));
            for (int subitem = 0; subitem < 10; ++subitem) {
                entry->addChild(QStringLiteral("AXMenuItem"))->answersAfter = std::chrono::milliseconds(5);
            }
        }
    }
    // Added after the menus, so a walk in child order would come to the text area only after all
    // the slow items.
    const Element area = window->addChild(AccessibleRole::textArea);
    area->set(AccessibleAttribute::value, QStringLiteral("Dear team,"));
    area->answersAfter = std::chrono::milliseconds(1); // and so fails after the read's deadline
    focus(area);
    // The walk runs only with verbose logging. Without this line the slow items would not be
    // visited and the test would prove nothing.
    logger.setVerbose(true);

    const auto info = read(QStringLiteral("org.example.Editor"));

    ASSERT_TRUE(info);
    // The value can be here only if the walk gave up early enough to leave time for this read.
    EXPECT_EQ(info->value(QStringLiteral("current_text_area")).toMap().value(QStringLiteral("value")).toString(),
              QStringLiteral("Dear team,"));
}

TEST_F(AccessibilityManagerTest, PermissionCheckAsksForAccessOnlyWhenMissing)
{
    EXPECT_TRUE(accessibilityManager.ensureAccessibilityPermissions());
    EXPECT_EQ(accessibility.trustRequests, 0);
    EXPECT_TRUE(logged(QStringLiteral("Accessibility permissions are granted.")));

    // The same manager is asked again after the permission is withdrawn, so an answer remembered
    // from the first check would fail here.
    accessibility.trusted = false;
    EXPECT_FALSE(accessibilityManager.ensureAccessibilityPermissions());
    EXPECT_EQ(accessibility.trustRequests, 1);
    EXPECT_TRUE(logged(QStringLiteral("Accessibility permissions not granted. Prompting user.")));
}
