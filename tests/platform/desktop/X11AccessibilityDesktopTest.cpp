#include "AccessibilityBus.h"
#include "ContextTarget.h"
#include "MousepadTarget.h"
#include "SavedEditor.h"
#include "TypingTarget.h"
#include "WritableApplication.h"
#include "X11TestKeys.h"

#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11WindowSystem.h"

#include <QTest>
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

struct Focused {
    AccessibleElementPtr element;
    QString role;
};

Focused focusedElementOf(X11Accessibility& accessibility, qint64 pid)
{
    // The target publishes its tree a moment after its window appears.
    AccessibleElementPtr focused;
    waitUntil([&] {
        const AccessibleElementPtr app = accessibility.applicationElement(pid);
        focused = AccessibleElement::element(app->attribute(AccessibleAttribute::focusedElement));
        return focused != nullptr;
    });
    if (!focused) {
        return {};
    }
    return {focused, AccessibleElement::text(focused->attribute(AccessibleAttribute::role)).value_or(QString())};
}

// The socket of the connection libatspi opened to the application of `pid` alone (not the bus's),
// once it has; asked on the reading thread.
std::optional<int> applicationConnectionOf(X11Accessibility& accessibility, qint64 pid)
{
    return accessibility
        .read(QDeadlineTimer(std::chrono::seconds(5)),
              [&accessibility, pid]() -> std::optional<int> {
                  // Finds the application, and has libatspi ask it for a connection of its own.
                  accessibility.applicationElement(pid)->attribute(AccessibleAttribute::focusedElement);
                  AtspiAccessible* desktop = atspi_get_desktop(0);
                  std::optional<int> socket;
                  for (gint index = 0; index < atspi_accessible_get_child_count(desktop, nullptr); ++index) {
                      AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, index, nullptr);
                      if (application && atspi_accessible_get_process_id(application, nullptr) == pid) {
                          DBusConnection* bus = ATSPI_OBJECT(application)->app->bus;
                          int fd = -1;
                          if (bus != atspi_get_a11y_bus() && dbus_connection_get_unix_fd(bus, &fd)) {
                              socket = fd;
                          }
                      }
                      g_clear_object(&application);
                  }
                  g_object_unref(desktop);
                  return socket;
              })
        .result();
}

// The sockets the main thread's event loop watches.
QList<int> socketsOfTheMainLoop()
{
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) {
        return {};
    }
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    QList<GPollFD> polled(256);
    gint timeout = 0;
    const gint count = std::min<gint>(
        g_main_context_query(context, G_MAXINT, &timeout, polled.data(), gint(polled.size())), gint(polled.size()));
    g_main_context_check(context, G_MAXINT, polled.data(), count);
    g_main_context_release(context);
    QList<int> sockets;
    for (gint index = 0; index < count; ++index) {
        sockets << polled.at(index).fd;
    }
    return sockets;
}

} // namespace

// A GTK application offers a connection of its own besides the bus; only the reading thread may
// use it, as it does the bus's.
TEST(X11Accessibility, TheConnectionToAnApplicationIsUsedByTheReadingThreadOnly)
{
    X11Accessibility accessibility;
    MousepadTarget editor;
    ASSERT_TRUE(editor.start());
    std::optional<int> socket;
    ASSERT_TRUE(waitUntil([&] {
        socket = applicationConnectionOf(accessibility, editor.processIdentifier());
        return socket.has_value();
    })) << "the editor's own connection was opened";
    // Once more, as the reads that follow the opening.
    ASSERT_EQ(applicationConnectionOf(accessibility, editor.processIdentifier()), socket);

    EXPECT_FALSE(socketsOfTheMainLoop().contains(*socket));
}

TEST(X11Accessibility, ReadsTheFocusedFieldsOfAnotherApplication)
{
    X11Accessibility accessibility;
    ASSERT_TRUE(accessibility.isTrusted()) << "the test display switches the accessibility bus on";

    struct Case {
        const char* focus;
        QString role;
        QString value;
        QString title;
        QString description;
    };
    const Case cases[] = {
        {"field", AccessibleRole::textField, QStringLiteral("hello field"), QStringLiteral("Query"),
         QStringLiteral("Search here")},
        {"area", AccessibleRole::textArea, QStringLiteral("first line\nsecond line"), QStringLiteral("Notes"),
         QString()},
    };
    for (const Case& c : cases) {
        ContextTarget target({QStringLiteral("--focus"), QString::fromLatin1(c.focus), QStringLiteral("--caption"),
                              QStringLiteral("Form target")});
        ASSERT_TRUE(target.start());
        const Focused focused = focusedElementOf(accessibility, target.processIdentifier());
        ASSERT_TRUE(focused.element) << c.focus;
        EXPECT_EQ(focused.role, c.role) << c.focus;
        EXPECT_EQ(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::value)), c.value);
        EXPECT_EQ(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::title)), c.title);
        // Qt publishes a field's placeholder as its description, where no other is set.
        EXPECT_EQ(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::description)), c.description);

        const AccessibleElementPtr app = accessibility.applicationElement(target.processIdentifier());
        const auto window = AccessibleElement::element(app->attribute(AccessibleAttribute::focusedWindow));
        ASSERT_TRUE(window);
        EXPECT_EQ(AccessibleElement::text(window->attribute(AccessibleAttribute::title)),
                  QStringLiteral("Form target"));
    }
}

// Typing in the field keeps the focus there; Tab takes it to the form's next field, which is what
// a paste into the first must not follow.
TEST(X11Accessibility, AFocusWatchTellsOnceAnotherFieldTakesTheFocus)
{
    X11Accessibility accessibility;
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("field")});
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(focusedElementOf(accessibility, target.processIdentifier()).element);
    int left = 0;
    const Accessibility::FocusWatch watch =
        accessibility.watchFocusedField(target.processIdentifier(), [&left] { ++left; });
    // The watch has read where the focus is once a read queued after it is through.
    accessibility.read(QDeadlineTimer(std::chrono::seconds(5)), [] { return true; }).waitForFinished();
    X11TestKeys keys;

    keys.tap({QStringLiteral("End")});
    keys.tap({QStringLiteral("x")});
    ASSERT_TRUE(waitUntil([&] {
        const Focused focused = focusedElementOf(accessibility, target.processIdentifier());
        return focused.element && AccessibleElement::text(focused.element->attribute(AccessibleAttribute::value)) ==
                                      QStringLiteral("hello fieldx");
    }));
    QTest::qWait(200);
    EXPECT_EQ(left, 0) << "typing in the field is no leaving";

    keys.tap({QStringLiteral("Tab")});
    EXPECT_TRUE(waitUntil([&] { return left > 0; }));
    QTest::qWait(200);
    EXPECT_EQ(left, 1);
}

// Writer gives the focus to each paragraph the caret enters: those are all one document, while its
// find bar is another field.
TEST(X11Accessibility, AFocusWatchFollowsADocumentAlongItsParagraphs)
{
    X11Accessibility accessibility;
    // Listening before Writer starts, as the app running since before does: the focus event Writer
    // sends for its first paragraph is then what finds it.
    accessibility.read(QDeadlineTimer(std::chrono::seconds(5)), [] { return true; }).waitForFinished();
    const std::unique_ptr<SavedEditor> writer = SavedEditor::writer();
    ASSERT_TRUE(writer && writer->start());
    // The process behind the window, not the script that started it.
    const std::optional<FocusedWindow> window = X11WindowSystem(X11Connection::shared()).focusedWindow();
    ASSERT_TRUE(window);
    int left = 0;
    const Accessibility::FocusWatch watch =
        accessibility.watchFocusedField(window->application.processIdentifier, [&left] { ++left; });
    accessibility.read(QDeadlineTimer(std::chrono::seconds(5)), [] { return true; }).waitForFinished();
    X11TestKeys keys;

    // Each key once Writer has taken the one before: it runs a Return apart from the letters it
    // holds.
    for (const char* key : {"a", "Return", "b", "Return", "c"}) {
        keys.tap({QString::fromLatin1(key)});
        QTest::qWait(300);
    }
    ASSERT_EQ(writer->textOnceItHolds(QStringLiteral("a\nb\nc"), keys), QStringLiteral("a\nb\nc"));
    QTest::qWait(200);
    EXPECT_EQ(left, 0) << "the paragraphs are one field";

    // A shortcut holds the keyboard for a moment: Writer focuses its window's root pane when it
    // gets the keys back, then the paragraph again.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    ASSERT_EQ(XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(display, False);
    QTest::qWait(300);
    XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
    QTest::qWait(1000);
    EXPECT_EQ(left, 0) << "the window getting the keyboard back is no other field";

    keys.tap({QStringLiteral("Control_L"), QStringLiteral("f")});
    EXPECT_TRUE(waitUntil([&] { return left > 0; }));
}

// A word processor focuses the paragraph with the caret, inside a document that holds no text of
// its own: that paragraph is the focused text area, and its value the document's text.
TEST(X11Accessibility, ReadsAWordProcessorsDocumentAsTheFocusedTextArea)
{
    X11Accessibility accessibility;
    const std::unique_ptr<WritableApplication> writer = WritableApplication::named(QStringLiteral("writer"));
    ASSERT_TRUE(writer && writer->start());
    // Its launcher starts the process that shows the window.
    const std::optional<FocusedWindow> window = X11WindowSystem(X11Connection::shared()).focusedWindow();
    ASSERT_TRUE(window);
    X11TestKeys keys;
    for (const char* key : {"o", "n", "e"}) {
        keys.tap({QString::fromLatin1(key)});
    }
    ASSERT_EQ(writer->textOnceItHolds(QStringLiteral("one"), keys).toStdString(), "one");

    Focused focused;
    std::optional<QString> value;
    EXPECT_TRUE(waitUntil(
        [&] {
            focused = focusedElementOf(accessibility, window->application.processIdentifier);
            value = focused.element ? AccessibleElement::text(focused.element->attribute(AccessibleAttribute::value))
                                    : std::nullopt;
            return value == u"one";
        },
        std::chrono::seconds(20)))
        << value.value_or(QStringLiteral("(none)")).toStdString();
    EXPECT_EQ(focused.role, AccessibleRole::textArea);
}

// A word processor changes its word count and the name of its undo item as the user types: only
// what went into the document is counted, or a wait for the typed text would end before it landed.
TEST(X11Accessibility, CountsOnlyTheInsertionsOfTextThatKeysReach)
{
    X11Accessibility accessibility;
    const Accessibility::InsertionWatch watch = accessibility.watchTextInsertions();
    const std::unique_ptr<WritableApplication> writer = WritableApplication::named(QStringLiteral("writer"));
    ASSERT_TRUE(writer && writer->start());
    ASSERT_TRUE(waitUntil(textInsertionsAreFollowed));
    const std::optional<FocusedWindow> window = X11WindowSystem(X11Connection::shared()).focusedWindow();
    ASSERT_TRUE(window);
    const qint64 pid = window->application.processIdentifier;
    const Accessibility::TextInsertions before = accessibility.textInsertions(pid);
    X11TestKeys keys;
    const QString typed = QStringLiteral("one two ");
    for (const QChar letter : typed) {
        keys.tap({letter == u' ' ? QStringLiteral("space") : QString(letter)});
    }

    ASSERT_TRUE(waitUntil([&] { return accessibility.textInsertions(pid).characters >= before.characters + 8; }));
    // The word count follows a moment after the words.
    QTest::qWait(1500);
    const Accessibility::TextInsertions after = accessibility.textInsertions(pid);
    EXPECT_EQ(after.characters - before.characters, quint64(typed.size()))
        << after.recent.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(after.recent.mid(after.recent.size() - qsizetype(after.count - before.count)).join(QString()), typed);
}

TEST(X11Accessibility, NeverReadsAPasswordFieldsText)
{
    X11Accessibility accessibility;
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("password"), QStringLiteral("--select-all")});
    ASSERT_TRUE(target.start());

    const Focused focused = focusedElementOf(accessibility, target.processIdentifier());
    ASSERT_TRUE(focused.element);
    EXPECT_EQ(focused.role, AccessibleRole::secureTextField);
    EXPECT_FALSE(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::value)));
    EXPECT_FALSE(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::selectedText)));
}

TEST(X11Accessibility, SelectedTextOfTheFocusedField)
{
    X11Accessibility accessibility;
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("area"), QStringLiteral("--select-all")});
    ASSERT_TRUE(target.start());

    const Focused focused = focusedElementOf(accessibility, target.processIdentifier());
    ASSERT_TRUE(focused.element);
    EXPECT_EQ(AccessibleElement::text(focused.element->attribute(AccessibleAttribute::selectedText)),
              QStringLiteral("first line\nsecond line"));
}

TEST(X11Accessibility, AnElementWithCountlessChildrenIsReadInPart)
{
    X11Accessibility accessibility;
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("field"), QStringLiteral("--cell-sheet")});
    ASSERT_TRUE(target.start());

    // The sheet comes before the field, so a search for the focus meets it first.
    const Focused focused = focusedElementOf(accessibility, target.processIdentifier());
    ASSERT_TRUE(focused.element);
    EXPECT_EQ(focused.role, AccessibleRole::textField);

    const AccessibleElementPtr app = accessibility.applicationElement(target.processIdentifier());
    const auto window = AccessibleElement::element(app->attribute(AccessibleAttribute::focusedWindow));
    ASSERT_TRUE(window);
    const auto parts = AccessibleElement::elements(window->attribute(AccessibleAttribute::children));
    ASSERT_TRUE(parts && !parts->isEmpty() && parts->first());
    EXPECT_TRUE(AccessibleElement::elements(parts->first()->attribute(AccessibleAttribute::children)));
}

TEST(X11Accessibility, AProcessWithoutATreeFailsEveryRead)
{
    X11Accessibility accessibility;
    const AccessibleElementPtr app = accessibility.applicationElement(999999);
    const AccessibleValue window = app->attribute(AccessibleAttribute::focusedWindow);
    ASSERT_TRUE(std::holds_alternative<AccessibleError>(window));
    EXPECT_FALSE(std::get<AccessibleError>(window).message.isEmpty());
}
