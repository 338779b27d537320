#include "PasteboardOutput.h"

#include "PasteChordFetch.h"
#include "TypingActions.h"
#include "core/HtmlTagPattern.h"
#include "core/Logger.h"
#include "platform/HtmlReadableText.h"
#include "platform/Keyboard.h"
#include "platform/OutsidePicture.h"
#include "platform/Pasteboard.h"
#include "platform/PreciseDelay.h"
#include "platform/WindowSystem.h"

#include <QCoro/QCoroFuture>
#include <QDeadlineTimer>
#include <QPointer>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kTurnPollInterval{5};
constexpr std::chrono::milliseconds kLateFetchPollInterval{50};

// Why OutsidePicture::decode gave no picture of these bytes.
QString refusalOf(const QByteArray& bytes)
{
    const char* const format = OutsidePicture::rasterFormatOf(bytes);
    if (!format) {
        return QStringLiteral("its bytes are no PNG, JPEG, GIF, WebP or BMP picture");
    }
    const std::optional<QSize> size = OutsidePicture::declaredSize(bytes, format);
    if (size && !OutsidePicture::isWithinBound(*size)) {
        return QStringLiteral("its %1 header declares %2x%3 pixels, more than %4")
            .arg(QLatin1String(format))
            .arg(size->width())
            .arg(size->height())
            .arg(OutsidePicture::kMostPixels);
    }
    return QStringLiteral("its bytes do not read as %1").arg(QLatin1String(format));
}

} // namespace

PasteboardOutput::PasteboardOutput(Pasteboard& pasteboard, Keyboard& keyboard, WindowSystem& windowSystem,
                                   Logger& logger, Accessibility* accessibility)
    : m_pasteboard(pasteboard)
    , m_keyboard(keyboard)
    , m_windowSystem(windowSystem)
    , m_logger(logger)
    , m_typing(keyboard, logger, &windowSystem, accessibility)
    , m_landing(windowSystem, accessibility, logger)
{
    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_restoreTimer, &QTimer::timeout, this, &PasteboardOutput::restorePasteboard);
    m_preparedWatchLapse.setSingleShot(true);
    m_preparedWatchLapse.setInterval(kPreparedWatchLimit);
    connect(&m_preparedWatchLapse, &QTimer::timeout, this, [this] { m_preparedWatch.reset(); });
}

PasteboardOutput::~PasteboardOutput()
{
    // Nobody is left to restore; a copy meanwhile must not take our write for the user's contents.
    if (m_snapshot) {
        m_pasteboard.setPendingRestore(std::nullopt);
    }
}

QCoro::Task<bool> PasteboardOutput::pasteText(QString text, std::optional<quint64> intoWindow)
{
    const QPointer<PasteboardOutput> self(this);
    QLOG(m_logger, LogLevel::debug, "pasteText(text:)",
         QStringLiteral("📝 Attempting to paste text: %1 characters").arg(characterCount(text)));
    const std::optional<KeyAction> chord = frontPasteChord();
    if (!chord) {
        co_return co_await typeInstead(std::move(text), intoWindow);
    }
    const std::shared_ptr<void> watch = m_landing.watch();
    if (!co_await beginPaste()) {
        co_return false;
    }
    const bool isHtml = isRenderableMarkup(text);
    const bool written = isHtml ? m_pasteboard.writeHtml(text) : m_pasteboard.writeText(text);
    if (!written) {
        failWrite(QStringLiteral("❌ Failed to write text to pasteboard"));
        co_return false;
    }
    noteWrite();
    QLOG(m_logger, LogLevel::debug, "pasteText(text:)", QStringLiteral("✅ Text successfully written to pasteboard"));
    // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
    QString landingText = isHtml ? htmlReadableText(text) : text;
    co_return co_await pressPasteChord(*chord, kTextRestoreDelay, intoWindow, std::move(landingText));
}

QCoro::Task<bool> PasteboardOutput::pasteImage(QString base64, std::optional<quint64> intoWindow)
{
    QLOG(m_logger, LogLevel::debug, "pasteImage(image:)", QStringLiteral("🖼️ Attempting to paste image..."));
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        QLOG(m_logger, LogLevel::error, "pasteImage(image:)",
             QStringLiteral("❌ Failed to decode base64 image string. Base64 length: %1").arg(base64.size()));
        co_return false;
    }
    const QImage image = OutsidePicture::decode(*decoded);
    if (image.isNull()) {
        QLOG(m_logger, LogLevel::error, "pasteImage(image:)",
             QStringLiteral("❌ Refused the image: ") + refusalOf(*decoded));
        QLOG(m_logger, LogLevel::error, "pasteImage(image:)",
             QStringLiteral("❌ Failed to create NSImage from data. Data size: %1").arg(decoded.decoded.size()));
        co_return false;
    }
    const std::optional<KeyAction> chord = frontPasteChord();
    if (!chord) {
        QLOG(m_logger, LogLevel::error, "pasteImage(image:)",
             QStringLiteral("❌ The front application takes no paste key and an image cannot be typed; nothing "
                            "pasted"));
        co_return false;
    }
    const std::shared_ptr<void> watch = m_landing.watch();
    if (!co_await beginPaste()) {
        co_return false;
    }
    if (!m_pasteboard.writeImage(image)) {
        failWrite(QStringLiteral("❌ Failed to write image to pasteboard"));
        co_return false;
    }
    noteWrite();
    QLOG(m_logger, LogLevel::debug, "pasteImage(image:)", QStringLiteral("✅ Image successfully written to pasteboard"));
    QString noText;
    co_return co_await pressPasteChord(*chord, kImageRestoreDelay, intoWindow, std::move(noText));
}

std::optional<KeyAction> PasteboardOutput::frontPasteChord()
{
    const std::optional<RunningApplication> front = m_windowSystem.frontmostApplication();
    return KeyAction::pasteChord(front ? front->bundleIdentifier : std::nullopt);
}

// The pasteboard is left alone: nothing is going to fetch from it. Markup is typed as what a
// reader sees, the text a paste would have offered the terminal as plain text.
QCoro::Task<bool> PasteboardOutput::typeInstead(QString text, std::optional<quint64> intoWindow)
{
    QLOG(m_logger, LogLevel::debug, "pasteText(text:)",
         QStringLiteral("⌨️ The front application takes no paste key; typing the text instead"));
    const QString readable = isRenderableMarkup(text) ? htmlReadableText(text) : std::move(text);
    co_return co_await m_typing.simulateKeyPress(readable, false, {}, intoWindow);
}

// Waits for the turn of this paste, then saves the user's contents when this paste starts a
// burst. A later paste of the burst keeps that snapshot while the pasteboard still holds our
// previous write, which the turn before has seen fetched; when the user copied in between, their
// new contents are what must come back.
// False when this object went away meanwhile: the paste must not go on.
QCoro::Task<bool> PasteboardOutput::beginPaste()
{
    const QPointer<PasteboardOutput> self(this);
    const quint64 turn = m_nextTurn++;
    while (turn != m_currentTurn) {
        co_await preciseDelay(kTurnPollInterval);
        if (!self) {
            co_return false;
        }
    }
    m_restoreTimer.stop();
    // An application that sees the pasteboard change while it reads a paste drops that paste.
    const QDeadlineTimer deadline(PasteLanding::kReadingLimit);
    while (m_pastedInto && holdsOurWrite() && m_pasteboard.lastWriteIsBeingReadBy(*m_pastedInto, kWriteQuiet) &&
           !deadline.hasExpired()) {
        co_await preciseDelay(kTurnPollInterval);
        if (!self) {
            co_return false;
        }
    }
    if (!m_snapshot || !holdsOurWrite()) {
        PasteboardSnapshot contents = co_await usersContents();
        if (!self) {
            co_return false;
        }
        m_snapshot = std::move(contents);
        if (!m_snapshot->complete) {
            QLOG(m_logger, LogLevel::warning, "beginPaste()",
                 QStringLiteral("⚠️ The pasteboard's owner did not hand over its contents in time; they will not "
                                "be restored"));
        }
    }
    co_return true;
}

void PasteboardOutput::giveBackNow()
{
    if (m_currentTurn == m_nextTurn) {
        restorePasteboard();
    }
}

void PasteboardOutput::prepareSnapshot()
{
    m_preparedWatch = m_landing.watch();
    m_preparedWatchLapse.start();
    // A burst under way keeps the contents it read before its first write.
    if (m_snapshot && holdsOurWrite()) {
        return;
    }
    m_prepared = PreparedSnapshot{m_pasteboard.changeCount(), m_pasteboard.snapshotInBackground()};
}

void PasteboardOutput::dropPreparedSnapshot()
{
    m_prepared.reset();
    m_preparedWatchLapse.stop();
    m_preparedWatch.reset();
}

// What was read ahead, unless the pasteboard changed hands since; else read now. Both are awaited
// off the main thread, whatever their size.
QCoro::Task<PasteboardSnapshot> PasteboardOutput::usersContents()
{
    std::optional<PreparedSnapshot> prepared = std::exchange(m_prepared, std::nullopt);
    if (!prepared || prepared->changeCount != m_pasteboard.changeCount()) {
        prepared = PreparedSnapshot{m_pasteboard.changeCount(), m_pasteboard.snapshotInBackground()};
    }
    co_return co_await prepared->contents;
}

// The next paste may write once this one's chord has been posted and its write fetched, or has
// failed.
void PasteboardOutput::endPaste()
{
    ++m_currentTurn;
}

bool PasteboardOutput::holdsOurWrite()
{
    return m_pasteboard.changeCount() == m_writtenChangeCount;
}

QCoro::Task<bool> PasteboardOutput::pressPasteChord(KeyAction chord, std::chrono::milliseconds restoreDelay,
                                                    std::optional<quint64> intoWindow, QString pastedText)
{
    const QPointer<PasteboardOutput> self(this);
    const bool ready = co_await m_keyboard.beginTyping(Keyboard::kModifierReleaseLimit);
    if (!self) {
        co_return false;
    }
    // The user may have moved on while we waited for their modifiers.
    if (ready && intoWindow && !hasFocus(*intoWindow)) {
        m_keyboard.endTyping();
        QLOG(m_logger, LogLevel::error, "pressPasteChord(restoreDelay:)",
             QStringLiteral("❌ The window to paste into no longer has the focus; nothing pasted"));
        restorePasteboard();
        endPaste();
        co_return false;
    }
    // Nor may a click elsewhere take the chord while it is posted.
    std::optional<PasteLanding::Aim> aim;
    if (ready) {
        m_keyboard.keepKeysIn(intoWindow);
        aim = m_landing.aim();
        m_pastedInto = aim ? std::optional(aim->window) : std::nullopt;
    }
    PasteChordOutcome outcome = PasteChordOutcome::notPosted;
    if (ready) {
        outcome = co_await pressPasteChordAndAwaitFetch(
            m_pasteboard, m_logger,
            [&]() -> QCoro::Task<bool> {
                const bool down = co_await m_keyboard.keyDown(chord);
                co_await preciseDelay(kPasteKeyDelay);
                if (!self) {
                    co_return false;
                }
                const bool bothPosted = m_keyboard.keyUp(chord) && down;
                m_keyboard.endTyping();
                co_return bothPosted;
            },
            m_fetchLimit);
    }
    if (!self) {
        co_return false;
    }
    if (outcome == PasteChordOutcome::notPosted) {
        QLOG(m_logger, LogLevel::error, "pressPasteChord(restoreDelay:)",
             QStringLiteral("❌ Failed to create event source for paste command"));
        restorePasteboard();
        endPaste();
        co_return false;
    }
    QLOG(m_logger, LogLevel::debug, "pressPasteChord(restoreDelay:)", QStringLiteral("✅ Paste command simulated"));
    if (outcome == PasteChordOutcome::notFetched) {
        m_unfetchedSince.emplace();
        m_unfetchedSince->start();
    }
    bool landed = true;
    if (outcome == PasteChordOutcome::fetched && aim) {
        Pasteboard& pasteboard = m_pasteboard;
        landed = co_await m_landing.awaitLanding(*aim, std::move(pastedText), [&pasteboard, window = aim->window] {
            return pasteboard.lastWriteIsBeingReadBy(window, kReadingQuiet);
        });
    }
    if (!self) {
        co_return false;
    }
    if (!landed) {
        restorePasteboard();
        endPaste();
        co_return false;
    }
    m_restoreTimer.start(restoreDelay);
    endPaste();
    co_return outcome == PasteChordOutcome::fetched;
}

bool PasteboardOutput::hasFocus(quint64 window)
{
    const std::optional<FocusedWindow> focused = m_windowSystem.focusedWindow();
    return focused && focused->id == window;
}

// Nothing of this write reached the pasteboard; an earlier write of the burst may still be there.
void PasteboardOutput::failWrite(const QString& message)
{
    QLOG(m_logger, LogLevel::error, "failWrite(_:)", message);
    restorePasteboard();
    endPaste();
}

void PasteboardOutput::restorePasteboard()
{
    m_restoreTimer.stop();
    if (!m_snapshot) {
        return;
    }
    if (m_unfetchedSince && holdsOurWrite() && !m_pasteboard.lastWriteWasRead()) {
        if (m_unfetchedSince->elapsed() < kLateFetchLimit.count()) {
            m_restoreTimer.start(kLateFetchPollInterval);
            return;
        }
        QLOG(m_logger, LogLevel::warning, "restorePasteboard()",
             QStringLiteral("⚠️ The paste was never fetched; the pasteboard's contents come back now"));
    }
    m_unfetchedSince.reset();
    // An application still asking for the paste would paste the user's contents instead.
    if (m_pastedInto && holdsOurWrite() && m_pasteboard.lastWriteIsBeingReadBy(*m_pastedInto, kReadingQuiet)) {
        if (!m_readSince) {
            m_readSince.emplace();
            m_readSince->start();
        }
        if (m_readSince->elapsed() < kLateFetchLimit.count()) {
            m_restoreTimer.start(kLateFetchPollInterval);
            return;
        }
        QLOG(
            m_logger, LogLevel::warning, "restorePasteboard()",
            QStringLiteral("⚠️ The paste was still being read after %1 ms; the pasteboard's contents come back now")
                .arg(kLateFetchLimit.count()));
    }
    m_readSince.reset();
    if (holdsOurWrite() && !m_snapshot->complete) {
        QLOG(m_logger, LogLevel::warning, "restorePasteboard()",
             QStringLiteral("⚠️ Pasteboard contents were not read whole; the pasted content stays"));
    } else if (holdsOurWrite()) {
        m_pasteboard.restore(*m_snapshot);
        QLOG(m_logger, LogLevel::debug, "restorePasteboard()",
             QStringLiteral("✅ Original pasteboard contents restored"));
    } else if (m_writtenChangeCount != -1) {
        QLOG(m_logger, LogLevel::debug, "restorePasteboard()",
             QStringLiteral("Pasteboard changed since the paste; its new contents stay"));
    }
    m_snapshot.reset();
    m_writtenChangeCount = -1;
    m_pasteboard.setPendingRestore(std::nullopt);
}

// Until the restore, a copy by anyone else must take the snapshot as the user's contents.
void PasteboardOutput::noteWrite()
{
    m_unfetchedSince.reset();
    m_readSince.reset();
    m_pastedInto.reset();
    m_writtenChangeCount = m_pasteboard.changeCount();
    m_pasteboard.setPendingRestore(Pasteboard::PendingRestore{*m_snapshot, m_writtenChangeCount});
}
