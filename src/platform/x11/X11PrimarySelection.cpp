/*
 * Reads the X primary selection through one selection reader, giving the process behind its owner
 * window and its text as a QString.
 */
#include "X11PrimarySelection.h"

#include "core/RootOwned.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kOwnerAnswerLimit{500};
// Larger highlighted text is left to the copy command: its beginning is not the selection.
constexpr qsizetype kMaxTextBytes = 1 << 22;

} // namespace

PrimarySelection& PrimarySelection::shared()
{
    return RootOwned<PrimarySelection>::shared();
}

X11PrimarySelection::X11PrimarySelection(const QByteArray& displayName)
    : m_reader(displayName, "PRIMARY")
{
}

std::optional<qint64> X11PrimarySelection::ownerProcessIdentifier()
{
    const xcb_window_t owner = m_reader.owner();
    if (owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return m_reader.x11().windowProcess(owner);
}

std::optional<QString> X11PrimarySelection::text()
{
    if (!m_reader.isConnected()) {
        return std::nullopt;
    }
    // UTF-8 is asked for first because STRING holds only Latin-1 text; an empty but successful
    // answer is returned as empty text, without trying STRING.
    if (const auto bytes =
            m_reader.read(m_reader.x11().atom("UTF8_STRING"), QDeadlineTimer(kOwnerAnswerLimit), kMaxTextBytes)) {
        return QString::fromUtf8(*bytes);
    }
    // These bytes are Latin-1, one per character: é arrives as the single byte 0xE9, which is not
    // valid UTF-8 by itself.
    if (const auto bytes = m_reader.read(XCB_ATOM_STRING, QDeadlineTimer(kOwnerAnswerLimit), kMaxTextBytes)) {
        return QString::fromLatin1(*bytes);
    }
    return std::nullopt;
}
