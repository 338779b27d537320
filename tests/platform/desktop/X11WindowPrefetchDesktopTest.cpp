/*
 * Checks that reads through an X11Connection give the right answers while an X11WindowPrefetch for
 * the same window exists. The prefetch is never handed to the reads: being alive on the same
 * connection is what makes it count, so the scopes and the order of statements carry the tests. A
 * helper window supplies known properties and changes or destroys them over that connection, so
 * the server handles those requests before any read sent later. The tests need a reachable X
 * display, named by DISPLAY.
 */
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowPrefetch.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// An unmapped window of the test's own with a short text property and a long list of numbers.
class PropertyWindow {
public:
    explicit PropertyWindow(X11Connection& x11)
        : m_x11(x11)
        , m_window(xcb_generate_id(x11.connection()))
    {
        xcb_connection_t* c = x11.connection();
        // As a borderless child of the root, its position is already in root coordinates, which is
        // why rootGeometry() can be compared with these same four numbers.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, x11.root(), 30, 40, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        setText("Prefetched");
        m_numbers.resize(kNumberCount);
        for (quint32 index = 0; index < kNumberCount; ++index) {
            // Each number equals its index, so a piece lost, repeated or out of order changes the
            // bytes compared later.
            m_numbers[index] = index;
        }
        // With format 32 the length counts items, not bytes: 24 * 1024 items make 98304 bytes.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, numbersProperty(), XCB_ATOM_CARDINAL, 32, kNumberCount,
                            m_numbers.constData());
        xcb_flush(c);
    }
    ~PropertyWindow() { destroy(); }

    xcb_window_t id() const { return m_window; }
    xcb_atom_t textProperty() const { return m_x11.atom("_QUORBELLE_TEST_TEXT"); }
    xcb_atom_t numbersProperty() const { return m_x11.atom("_QUORBELLE_TEST_NUMBERS"); }
    xcb_atom_t absentProperty() const { return m_x11.atom("_QUORBELLE_TEST_ABSENT"); }
    QByteArray numbersBytes() const
    {
        return QByteArray(reinterpret_cast<const char*>(m_numbers.constData()), m_numbers.size() * 4);
    }

    void setText(const QByteArray& text)
    {
        // With format 8 the length is in bytes. Replace mode drops the old text whole, even when
        // the new one is shorter.
        xcb_change_property(m_x11.connection(), XCB_PROP_MODE_REPLACE, m_window, textProperty(),
                            m_x11.atom("UTF8_STRING"), 8, uint32_t(text.size()), text.constData());
        xcb_flush(m_x11.connection());
    }
    // A second call does nothing, so a test may destroy the window early and leave the destructor
    // to run as usual.
    void destroy()
    {
        if (m_window != XCB_WINDOW_NONE) {
            xcb_destroy_window(m_x11.connection(), m_window);
            xcb_flush(m_x11.connection());
            // Kept because id() answers XCB_WINDOW_NONE from here on, while a test still has to
            // ask about the old window.
            m_destroyed = m_window;
            m_window = XCB_WINDOW_NONE;
        }
    }
    xcb_window_t destroyedId() const { return m_destroyed; }

private:
    // More than a prefetch reads of a property: 96 KiB.
    static constexpr quint32 kNumberCount = 24 * 1024;

    // Not owned: the connection must outlive this object, so tests declare it first.
    X11Connection& m_x11;
    xcb_window_t m_window;
    xcb_window_t m_destroyed = XCB_WINDOW_NONE;
    QList<quint32> m_numbers;
};

struct Read {
    const char* name;
    // A member pointer, since the atom is only known once a window and its connection exist.
    xcb_atom_t (PropertyWindow::*property)() const;
    // XCB_ATOM_NONE stands for UTF8_STRING, which has no fixed number.
    xcb_atom_t type;
    // In bytes: for the 98304 bytes of numbers, 1 << 16 (65536) cuts the list short and 1 << 20
    // (1048576) lets it all through.
    uint32_t maxBytes;
};

} // namespace

// A read inside a prefetch answers what the same read asked of the server would: its type check,
// its length limit, and a property longer than the prefetch read of it.
TEST(X11WindowPrefetch, AnswersEveryReadAsTheServerWould)
{
    X11Connection x11(qgetenv("DISPLAY"));
    ASSERT_TRUE(x11.isConnected());
    PropertyWindow window(x11);
    const Read reads[] = {
        {"text as its own type", &PropertyWindow::textProperty, XCB_ATOM_NONE, 1 << 16},
        {"text as any type", &PropertyWindow::textProperty, XCB_ATOM_ANY, 1 << 16},
        {"text as another type", &PropertyWindow::textProperty, XCB_ATOM_STRING, 1 << 16},
        {"text cut short, not in whole units", &PropertyWindow::textProperty, XCB_ATOM_ANY, 5},
        {"numbers up to the default limit", &PropertyWindow::numbersProperty, XCB_ATOM_CARDINAL, 1 << 16},
        {"numbers beyond what the prefetch read", &PropertyWindow::numbersProperty, XCB_ATOM_CARDINAL, 1 << 20},
        {"a property the window lacks", &PropertyWindow::absentProperty, XCB_ATOM_ANY, 1 << 16},
    };
    const QList<xcb_atom_t> asked = {window.textProperty(), window.numbersProperty(), window.absentProperty()};
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        const xcb_atom_t property = (window.*read.property)();
        const xcb_atom_t type = read.type == XCB_ATOM_NONE ? x11.atom("UTF8_STRING") : read.type;
        // Must come before the prefetch is made, or both sides of the comparison could come from
        // it. The prefetch of the previous row has ended with its loop pass.
        const std::optional<QByteArray> fromServer = x11.property(window.id(), property, type, read.maxBytes);
        const X11WindowPrefetch prefetch(x11, {window.id()}, asked);
        EXPECT_EQ(x11.property(window.id(), property, type, read.maxBytes), fromServer);
    }
    // The comparisons above would also hold if both reads lost the same part; this one ties the
    // long read to the bytes written.
    EXPECT_EQ(x11.property(window.id(), window.numbersProperty(), XCB_ATOM_CARDINAL, 1 << 20), window.numbersBytes());
}

// The answers are those of the moment the prefetch was made, which is what saves the round
// trips; once it ends, reads ask the server again. An inner prefetch leaves the outer one's
// answers in place.
TEST(X11WindowPrefetch, AnswersFromWhatItReadUntilItEnds)
{
    X11Connection x11(qgetenv("DISPLAY"));
    ASSERT_TRUE(x11.isConnected());
    PropertyWindow first(x11);
    PropertyWindow second(x11);
    const xcb_atom_t utf8 = x11.atom("UTF8_STRING");
    {
        const X11WindowPrefetch outer(x11, {first.id()}, {first.textProperty()});
        // The server now holds the new text while the outer prefetch holds the old, so the two
        // sources can be told apart.
        first.setText("Changed");
        {
            const X11WindowPrefetch inner(x11, {second.id()}, {second.textProperty()});
            second.setText("Changed too");
            EXPECT_EQ(x11.property(first.id(), first.textProperty(), utf8), QByteArray("Prefetched"));
            EXPECT_EQ(x11.property(second.id(), second.textProperty(), utf8), QByteArray("Prefetched"));
        }
        // The outer prefetch was not asked about the second window, so with the inner one ended
        // this read reaches the server.
        EXPECT_EQ(x11.property(second.id(), second.textProperty(), utf8), QByteArray("Changed too"));
        EXPECT_EQ(x11.property(first.id(), first.textProperty(), utf8), QByteArray("Prefetched"));
        EXPECT_EQ(x11.mapState(first.id()), XCB_MAP_STATE_UNMAPPED);
        EXPECT_EQ(x11.rootGeometry(first.id()), QRect(30, 40, 200, 100));
    }
    EXPECT_EQ(x11.property(first.id(), first.textProperty(), utf8), QByteArray("Changed"));
}

TEST(X11WindowPrefetch, AWindowGoneBeforehandHasNothingToRead)
{
    X11Connection x11(qgetenv("DISPLAY"));
    ASSERT_TRUE(x11.isConnected());
    PropertyWindow window(x11);
    window.destroy();
    // Takes destroyedId() because id() is already XCB_WINDOW_NONE. The destroy request went out
    // first on this connection, so the prefetch finds no window.
    const X11WindowPrefetch prefetch(x11, {window.destroyedId()}, {window.textProperty()});
    EXPECT_EQ(x11.property(window.destroyedId(), window.textProperty(), XCB_ATOM_ANY), std::nullopt);
    EXPECT_EQ(x11.mapState(window.destroyedId()), std::nullopt);
    EXPECT_EQ(x11.rootGeometry(window.destroyedId()), std::nullopt);
}
