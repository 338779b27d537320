/*
 * Takes paste requests and their results into the queue, shows them as a popup list and pastes an
 * entry when its button or the shortcut asks for it. A request is tracked first, its result then
 * fills the entry, and a paste removes the entry only after the output reports success. List
 * changes are queued to the event loop and build a new popup from the queue's state at that time.
 * Pastes are coroutines: they copy what they need, and after a wait they check that the manager
 * still exists and that the entry's serial is unchanged.
 */
#include "PasteResultManager.h"

#include "DetailPanel.h"
#include "DetailPreview.h"
#include "HoverableRowView.h"
#include "PasteHint.h"
#include "PasteShortcut.h"
#include "PasteTargetCheck.h"
#include "PasteboardOutput.h"
#include "core/Logger.h"
#include "core/ToastPresenter.h"
#include "platform/GlobalHotkeys.h"
#include "platform/Pasteboard.h"
#include "platform/PreciseDelay.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QVBoxLayout>

namespace {

constexpr double kToastSeconds = 5;

// The fallback serves both for an absent application and for one without a name.
QString nameOf(const std::optional<RunningApplication>& application, const QString& fallback)
{
    return application && application->localizedName ? *application->localizedName : fallback;
}

} // namespace

PasteResultManager::PasteResultManager(WindowSystem& windowSystem, PasteboardOutput& output, Pasteboard& pasteboard,
                                       ToastPresenter& toasts, Logger& logger, GlobalHotkeys* hotkeys,
                                       PasteResultPopup::HtmlViewFactory htmlView)
    : m_windowSystem(windowSystem)
    , m_output(output)
    , m_pasteboard(pasteboard)
    , m_toasts(toasts)
    , m_logger(logger)
    , m_hotkeys(hotkeys)
    , m_htmlView(std::move(htmlView))
{
    // Queued, so the hotkeys are set up from the event loop once construction is over.
    QMetaObject::invokeMethod(this, &PasteResultManager::enableMonitoring, Qt::QueuedConnection);
}

PasteResultManager::~PasteResultManager()
{
    // The process-wide manager goes after the application object, when no widget may be touched.
    if (QCoreApplication::instance()) {
        // A popup that is already gone gives a null pointer here, and deleting null does nothing.
        delete m_detailPopup.data();
        delete m_currentPopup.data();
    }
}

// The paste shortcut is a grab: the key never reaches the application in front, so nothing of
// the user's typing is watched, and nothing has to be undone there.
void PasteResultManager::enableMonitoring()
{
    // A second call must not register the key handler again.
    if (m_monitoringEnabled) {
        return;
    }
    // Set before the hotkeys are looked at, so a manager without hotkeys counts as set up too.
    m_monitoringEnabled = true;
    if (!m_hotkeys) {
        return;
    }
    // A shortcut that is already stored under the name is kept; the default binding only fills a
    // gap.
    if (!m_hotkeys->shortcut(PasteShortcut::name())) {
        m_hotkeys->setShortcut(PasteShortcut::name(), PasteShortcut::binding());
    }
    // The handler is stored in the hotkeys object, which may still call it when this manager is
    // gone; the guarded pointer turns such a call into nothing.
    const QPointer<PasteResultManager> self(this);
    m_hotkeys->onKeyDown(PasteShortcut::name(), [self] {
        if (self) {
            self->handleGlobalShortcut();
        }
    });
    // Asked after the handler is registered. A problem is only logged, since the buttons of the
    // list don't depend on the grab.
    if (const GlobalHotkeys::Problem problem = m_hotkeys->problem(PasteShortcut::name());
        problem != GlobalHotkeys::Problem::none) {
        QLOG(m_logger, LogLevel::warning, "enableMonitoring()",
             QStringLiteral("⚠️ %1 could not be set up; queued results paste only with their buttons: %2")
                 .arg(PasteShortcut::binding().displayText(), GlobalHotkeys::problemText(problem)));
    }
}

// Pastes the entry that sorts first by key, which need not be the top row, because the list puts
// ready entries first. With "a_x" pending and "b_y" ready, "b_y" is the top row, yet the shortcut
// does nothing until "a_x" is filled or removed.
void PasteResultManager::handleGlobalShortcut()
{
    QLOG(m_logger, LogLevel::debug, "handleGlobalShortcut()",
         QStringLiteral("🎯 Global %1 detected").arg(PasteShortcut::binding().displayText()));
    const std::optional<QString> first = m_savedPasteResults.firstInKeyOrder();
    // An empty queue or a pending first entry is a normal state, so it ends without an error in
    // the log.
    if (!first || !m_savedPasteResults.isFirstReady()) {
        return;
    }
    const PasteData* entry = m_savedPasteResults.find(*first);
    // An entry without a target application has nowhere to go; it stays in the list.
    if (!entry || !entry->isReady() || !entry->targetApp) {
        QLOG(m_logger, LogLevel::error, "handleGlobalShortcut()",
             QStringLiteral("❌ Could not find ready paste data for key: ") + *first);
        return;
    }
    handlePasteButtonClick(*first);
}

// The same choice of entry as the global shortcut, for a key press inside the list. Readiness
// isn't tested here because handlePasteButtonClick() refuses a pending entry itself.
void PasteResultManager::runListShortcut()
{
    const std::optional<QString> first = m_savedPasteResults.firstInKeyOrder();
    if (!first) {
        QLOG(m_logger, LogLevel::error, "optionTabAction",
             QStringLiteral("❌ No first item found in savedPasteResults"));
        return;
    }
    QLOG(m_logger, LogLevel::debug, "optionTabAction", QStringLiteral("🎯 Triggering paste for key: ") + *first);
    handlePasteButtonClick(*first);
}

// Opens an entry for a result still to come. The returned id lets removePasteRequestAndReload()
// withdraw exactly this request later. The application and the title must be given again in the
// same form with the result, since the key made from them is the only link between the two.
quint64 PasteResultManager::trackPasteRequest(const std::optional<QString>& bundleId,
                                              const std::optional<QString>& windowTitle,
                                              const std::optional<QString>& hintJson,
                                              const std::optional<RunningApplication>& targetApp,
                                              std::optional<quint64> targetWindow)
{
    const PasteKey key = PasteKey::make(bundleId, windowTitle);
    QLOG(m_logger, LogLevel::debug, "trackPasteRequest(bundleId:windowTitle:hintJson:)",
         QStringLiteral("📝 Tracking new paste request for key: ") + key.text());
    // Remembered so that an image result can tell whether the user is still where the request
    // began. One value serves the whole manager, so it belongs to the latest request.
    m_initiatingApp = m_windowSystem.frontmostApplication();
    // The window the paste started in, never some other process that happens to share its
    // identifier: a result is pasted into the wrong application otherwise.
    const std::optional<QString> hint = hintJson ? extractHint(*hintJson) : std::nullopt;
    // A request under a key already in use replaces the older entry, including a ready result that
    // was not pasted yet.
    const quint64 requestId = m_savedPasteResults.track(key, targetApp, targetWindow, hint);
    scheduleListRebuild();
    return requestId;
}

// A text result only becomes ready in the list; pasting it takes a button or the shortcut. Without
// an entry under the key, for example after a cancel, the text is logged as an error and dropped.
void PasteResultManager::savePasteResult(const QString& text, const std::optional<QString>& bundleId,
                                         const std::optional<QString>& windowTitle)
{
    const QString key = PasteKey::make(bundleId, windowTitle).text();
    QLOG(m_logger, LogLevel::debug, "savePasteResult(text:bundleId:windowTitle:)",
         QStringLiteral("✅ Updating paste result for key: ") + key);
    if (!m_savedPasteResults.fill(key, PasteContent::text(text))) {
        QLOG(m_logger, LogLevel::error, "savePasteResult(text:bundleId:windowTitle:)",
             QStringLiteral("❌ No pending paste request found for key: ") + key);
        return;
    }
    scheduleListRebuild();
}

// An image takes one of three ways: without an entry it is added as a ready one, with an entry it
// is filled and listed, and if the user hasn't left the window of the request it is pasted at
// once.
void PasteResultManager::savePasteResult(const PasteImage& image, const std::optional<QString>& bundleId,
                                         const std::optional<QString>& windowTitle,
                                         const std::optional<QString>& hintJson)
{
    const PasteKey pasteKey = PasteKey::make(bundleId, windowTitle);
    const QString key = pasteKey.text();
    QLOG(m_logger, LogLevel::debug, "savePasteResult(image:bundleId:windowTitle:hintJson:)",
         QStringLiteral("✅ Updating paste result for key: ") + key + QStringLiteral(" with image"));
    if (!m_savedPasteResults.find(key)) {
        // No request recorded a target, so it is looked up among the running applications. If none
        // is found the row still appears, but handlePasteButtonClick() will refuse to paste it.
        m_savedPasteResults.addUntracked(pasteKey, PasteContent::image(image.base64), runningApplication(bundleId),
                                         hintJson ? extractHint(*hintJson) : std::nullopt);
        scheduleListRebuild();
        return;
    }
    // Filled before the window is examined, so the image is kept in the queue whichever way is
    // taken next.
    m_savedPasteResults.fill(key, PasteContent::image(image.base64));
    const std::optional<FocusedWindow> front = m_windowSystem.focusedWindow();
    // Compares the full titles, not the trimmed and cut spelling of the key, so two long titles
    // that differ after character 200 don't count as the same. A result without a title is not
    // pasted at once.
    const bool stillThere = front && m_initiatingApp && front->application.isSameProcess(*m_initiatingApp) &&
                            windowTitle && front->title == *windowTitle;
    if (!stillThere) {
        scheduleListRebuild();
        return;
    }
    QLOG(m_logger, LogLevel::debug, "savePasteResult(image:bundleId:windowTitle:hintJson:)",
         QStringLiteral("🎯 User still in same app and window, pasting image immediately"));
    // Looked up after fill(), which gave the entry a new serial; an older serial would make the
    // removal after the paste miss it.
    PasteData* entry = m_savedPasteResults.find(key);
    // Set before the paste starts, so a click on the row during the wait is ignored.
    entry->inFlight = true;
    // No list rebuild is scheduled on this way; pasteImageNow() does it when the paste has ended.
    pasteImageNow(key, entry->serial, front->id);
}

// The entry stays (ready) until the paste went through, so a paste that fails loses nothing.
QCoro::Task<> PasteResultManager::pasteImageNow(QString key, quint64 serial, quint64 window)
{
    // The manager may be deleted while the output works, so this pointer is tested before a member
    // is touched again.
    const QPointer<PasteResultManager> self(this);
    // A copy, because a pointer into the queue may dangle once other code has changed the queue
    // during the wait. The key must have an entry when this starts.
    const PasteData entry = *m_savedPasteResults.find(key);
    const bool pasted = co_await m_output.pasteImage(entry.content.value, window);
    if (!self) {
        co_return;
    }
    if (!pasted) {
        keepAfterFailedPaste(key, serial, nameOf(entry.targetApp, QStringLiteral("the target app")));
        // The row has not been redrawn since the image came, so the failure has to show it as
        // ready now.
        scheduleListRebuild();
        co_return;
    }
    // If a newer result took the key during the paste, its serial differs and it stays for its own
    // paste.
    m_savedPasteResults.removeIfSame(key, serial);
    scheduleListRebuild(QStringLiteral("🔄 Refreshing paste list popup after removing item."));
}

// Withdraws a request. With an id only the pending entry of that request goes; without one,
// whatever is under the key goes, ready or not.
void PasteResultManager::removePasteRequestAndReload(const std::optional<QString>& bundleId,
                                                     const std::optional<QString>& windowTitle,
                                                     std::optional<quint64> requestId)
{
    const QString key = PasteKey::make(bundleId, windowTitle).text();
    if (requestId) {
        // The request's row was filled or replaced meanwhile: nothing of the list changes.
        if (!m_savedPasteResults.removePending(key, *requestId)) {
            return;
        }
    } else {
        m_savedPasteResults.remove(key);
    }
    // Queued, so the popups are replaced after the caller has returned. An empty queue then just
    // leaves them closed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            hideDetailPopup();
            QLOG(m_logger, LogLevel::debug, "removePasteRequestAndReload(bundleId:windowTitle:)",
                 QStringLiteral("🔄 Refreshing paste list popup after removing item."));
            showPasteListPopup(std::nullopt);
        },
        Qt::QueuedConnection);
}

// The first match in the window system's order wins when several processes share the identifier.
std::optional<RunningApplication> PasteResultManager::runningApplication(const std::optional<QString>& bundleId)
{
    for (const RunningApplication& application : m_windowSystem.runningApplications()) {
        if (application.bundleIdentifier == bundleId) {
            return application;
        }
    }
    return std::nullopt;
}

// Rebuilds from the event loop, not inside the caller, which may be a click handler of the very
// list that is replaced. The queue is read when the call runs, so changes made until then are
// included. The selection is cleared, and an empty log line means nothing extra is logged.
void PasteResultManager::scheduleListRebuild(const QString& logLine)
{
    QMetaObject::invokeMethod(
        this,
        [this, logLine] {
            if (!logLine.isEmpty()) {
                QLOG(m_logger, LogLevel::debug, "showPasteListPopup(selectedKey:)", logLine);
            }
            showPasteListPopup(std::nullopt);
        },
        Qt::QueuedConnection);
}

// Replaces the whole list instead of updating rows: the old popup is closed, and a new one is
// built unless the queue is empty.
void PasteResultManager::showPasteListPopup(const std::optional<QString>& selectedKey)
{
    // A list the user clicked into keeps the focus across its rebuilds.
    const bool hadFocus = m_currentPopup && m_currentPopup->isActiveWindow();
    if (m_currentPopup) {
        QLOG(m_logger, LogLevel::debug, "showPasteListPopup(selectedKey:)",
             QStringLiteral("Closing existing popup before creating new one."));
        // Deleted later: the rebuild may come from a click inside it.
        m_currentPopup->close();
        m_currentPopup = nullptr;
    }
    // The detail popup belongs to a row of the old list, so it goes with it.
    hideDetailPopup();
    m_selectedKey = selectedKey;
    // Tested after the closing, so removing the last entry also takes the list off the screen.
    if (m_savedPasteResults.isEmpty()) {
        QLOG(m_logger, LogLevel::debug, "showPasteListPopup(selectedKey:)",
             QStringLiteral("No saved results, popups are already closed."));
        return;
    }

    ShortcutHandlingPanel* panel = PasteResultPopup::createListPopup(m_savedPasteResults, m_windowSystem, m_logger);
    // Without a ready first entry the panel gets no shortcut action; the rebuild after a fill sets
    // it.
    if (m_savedPasteResults.isFirstReady()) {
        const QPointer<PasteResultManager> self(this);
        // Captured apart from the manager, because the action also logs when the manager is gone.
        Logger& logger = m_logger;
        panel->optionTabAction = [self, &logger] {
            if (!self) {
                QLOG(logger, LogLevel::error, "optionTabAction", QStringLiteral("❌ Self is nil in optionTabAction"));
                return;
            }
            self->runListShortcut();
        };
        QLOG(m_logger, LogLevel::debug, "showPasteListPopup(selectedKey:)",
             QStringLiteral("⚡ %1 shortcut handler set up").arg(PasteShortcut::binding().displayText()));
    }
    QVBoxLayout* stack = PasteResultPopup::addMainStackView(panel, selectedKey);
    QLOG(m_logger, LogLevel::debug, "showPasteListPopup(selectedKey:)",
         QStringLiteral("📊 Building list with %1 items. Selected key: %2")
             .arg(m_savedPasteResults.size())
             .arg(selectedKey.value_or(QStringLiteral("nil"))));
    // Display order, ready rows on top; it differs from the key order the shortcuts use.
    const QStringList keys = m_savedPasteResults.listOrder();
    for (int i = 0; i < keys.size(); ++i) {
        const QString& key = keys.at(i);
        const QPointer<PasteResultManager> self(this);
        // The lookup can't be null: the keys were just read from the queue and nothing changes it
        // in this loop.
        HoverableRowView* row = PasteResultPopup::createRowView(
            key, *m_savedPasteResults.find(key), selectedKey, i, m_windowSystem, m_logger,
            [self](const QString& k) {
                if (self) {
                    self->handlePasteButtonClick(k);
                }
            },
            [self](const QString& k) {
                if (self) {
                    self->handleCancelButtonClick(k);
                }
            });
        installRowActions(row, key, selectedKey);
        PasteResultPopup::addRow(row, stack, i, keys.size());
    }
    PasteResultPopup::positionListPopup(panel, m_windowSystem);
    // Focus is handed on only if the old list had it; otherwise a rebuild would take the keyboard
    // from the application the user types in.
    if (hadFocus) {
        panel->activateWindow();
    }
    m_currentPopup = panel;
    QLOG(m_logger, LogLevel::debug, "showPasteListPopup(selectedKey:)",
         QStringLiteral("✨ New paste list popup shown."));
}

void PasteResultManager::closePopups()
{
    // The pending hide is cancelled first, since the detail popup is hidden right here.
    cancelHideDetailPopupTask();
    hideDetailPopup();
    if (m_currentPopup) {
        m_currentPopup->close();
        m_currentPopup = nullptr;
    }
    // Only the display is reset; the queue keeps its entries.
    m_selectedKey.reset();
    QLOG(m_logger, LogLevel::debug, "closePopups()", QStringLiteral("📪 Closed main popup and cleared selection."));
}

// Removes the entry whatever its state. A paste still waiting for its window then finds no entry
// and stops; one already handed to the output runs on and finds nothing left to remove.
void PasteResultManager::handleCancelButtonClick(const std::optional<QString>& key)
{
    if (!key) {
        return;
    }
    QLOG(m_logger, LogLevel::debug, "handleCancelButtonClick(_:)",
         QStringLiteral("🗑️ Removing paste for key: ") + *key + QStringLiteral(" via cancel button"));
    m_savedPasteResults.remove(*key);
    scheduleListRebuild(QStringLiteral("🔄 Refreshing paste list popup after cancelling item."));
}

// Common way in for the row buttons and both shortcuts. The checks run from the entry to its
// target, and each refusal leaves the entry in the queue. Only when all have passed is the entry
// marked, the application activated and the waiting paste started.
void PasteResultManager::handlePasteButtonClick(const std::optional<QString>& key)
{
    PasteData* entry = key ? m_savedPasteResults.find(*key) : nullptr;
    if (!entry || !entry->isReady()) {
        QLOG(m_logger, LogLevel::error, "handlePasteButtonClick(_:)",
             QStringLiteral("❌ Could not find ready paste data for key: ") + key.value_or(QStringLiteral("unknown")));
        return;
    }
    // A double click would otherwise paste the same result twice. The mark is cleared by a failed
    // paste or by a new result under the key.
    if (entry->inFlight) {
        QLOG(m_logger, LogLevel::debug, "handlePasteButtonClick(_:)",
             QStringLiteral("⏳ A paste of key ") + *key + QStringLiteral(" is under way; this one is ignored"));
        return;
    }
    QLOG(m_logger, LogLevel::debug, "handlePasteButtonClick(_:)", QStringLiteral("🎯 Getting target app..."));
    if (!entry->targetApp) {
        QLOG(m_logger, LogLevel::error, "handlePasteButtonClick(_:)",
             QStringLiteral("❌ Failed to get target app from saved data for key: ") + *key);
        m_initiatingApp.reset();
        return;
    }
    const RunningApplication target = *entry->targetApp;
    // The application may have quit since the request. The in-flight mark isn't set yet, so
    // nothing has to be undone here.
    if (!m_windowSystem.isRunning(target)) {
        QLOG(m_logger, LogLevel::error, "handlePasteButtonClick(_:)",
             QStringLiteral("❌ Target application %1 is terminated.").arg(nameOf(target, QStringLiteral("unknown"))));
        m_toasts.show(QStringLiteral("Unable to paste as %1 is not running")
                          .arg(nameOf(target, QStringLiteral("the target app"))),
                      ToastKind::error, kToastSeconds);
        return;
    }
    QLOG(
        m_logger, LogLevel::debug, "handlePasteButtonClick(_:)",
        QStringLiteral("🚀 Activating target app: %1 (%2)")
            .arg(nameOf(target, QStringLiteral("unknown")), target.bundleIdentifier.value_or(QStringLiteral("no id"))));
    // From here on pasteWhenInFront() owns the mark: where the entry is still the same one, it
    // must clear the mark or remove the entry on its ways out, or the row could not be pasted
    // again.
    entry->inFlight = true;
    m_windowSystem.activate(target, entry->targetWindow);
    QLOG(m_logger, LogLevel::debug, "handlePasteButtonClick(_:)",
         QStringLiteral("⏳ Waiting up to %1s for app activation...")
             .arg(QString::number(double(kActivationLimit.count()) / 1000, 'f', 1)));
    // The user has moved on to pasting from the list, so an image that arrives later is not pasted
    // at once unless a new request is tracked first.
    m_initiatingApp.reset();
    pasteWhenInFront(*key, entry->serial);
}

// Waits until the target is in front, makes sure the entry is still the same one, then hands its
// content to the output. Key and serial are taken by value because the caller returns at the first
// wait.
QCoro::Task<> PasteResultManager::pasteWhenInFront(QString key, quint64 serial)
{
    const QPointer<PasteResultManager> self(this);
    // The checks and the paste work on this copy, while the queue may change during the waits.
    const PasteData entry = *m_savedPasteResults.find(key);
    const QString name = nameOf(entry.targetApp, QStringLiteral("the target app"));
    const QDeadlineTimer deadline(kActivationLimit);
    std::optional<FocusedWindow> front = m_windowSystem.focusedWindow();
    PasteTargetCheck check = checkPasteTarget(entry, front);
    // Only a target that isn't in front is worth waiting for; a wrong title ends the loop at once.
    // The first check comes before any wait, so a window already in front costs no delay.
    while (check == PasteTargetCheck::notInFront && !deadline.hasExpired()) {
        co_await preciseDelay(kActivationPoll);
        if (!self) {
            co_return;
        }
        front = m_windowSystem.focusedWindow();
        check = checkPasteTarget(entry, front);
    }
    const PasteData* current = m_savedPasteResults.find(key);
    // For example, serial 5 waits and a new result turns the entry into serial 6: this paste ends
    // silently and leaves the mark of the new entry alone.
    if (!current || current->serial != serial) {
        // Cancelled, or replaced by a newer result, while the window came up.
        co_return;
    }
    if (check == PasteTargetCheck::notInFront) {
        QLOG(m_logger, LogLevel::error, "handlePasteButtonClick(_:)",
             QStringLiteral("Unable to activate target app: %1 (%2)")
                 .arg(nameOf(entry.targetApp, QStringLiteral("unknown")),
                      entry.targetApp->bundleIdentifier.value_or(QStringLiteral("no id"))));
        // Clears the mark and tells the user; the entry can be tried again.
        keepAfterFailedPaste(key, serial, name);
        co_return;
    }
    if (check == PasteTargetCheck::titleMismatch) {
        QLOG(m_logger, LogLevel::warning, "handlePasteButtonClick(_:)",
             QStringLiteral("⚠️ Window title mismatch - expected: %1, got: %2")
                 .arg(entry.titlePart, front->title.value_or(QString())));
        m_toasts.show(QStringLiteral("Please switch to the correct tab."), ToastKind::warning, kToastSeconds);
        // The entry was found with the right serial just above, and nothing has been awaited
        // since, so this lookup succeeds. Once the user has switched tabs, the button works again.
        m_savedPasteResults.find(key)->inFlight = false;
        co_return;
    }
    bool pasted = false;
    if (entry.content.isImage()) {
        QLOG(m_logger, LogLevel::debug, "handlePasteButtonClick(_:)", QStringLiteral("🖼️ Pasting image..."));
        // The id comes from the window that passed the check, not from a new look at the focus.
        pasted = co_await m_output.pasteImage(entry.content.value, front->id);
    } else {
        QLOG(m_logger, LogLevel::debug, "handlePasteButtonClick(_:)",
             QStringLiteral("📋 Pasting text: %1 characters").arg(entry.content.value.size()));
        pasted = co_await m_output.pasteText(entry.content.value, front->id);
    }
    if (!self) {
        co_return;
    }
    // The row was not removed, so the list needs no rebuild.
    if (!pasted) {
        keepAfterFailedPaste(key, serial, name);
        co_return;
    }
    QLOG(m_logger, LogLevel::debug, "handlePasteButtonClick(_:)",
         QStringLiteral("🗑️ Clearing saved result for key: ") + key);
    // Does nothing if a newer result came during the paste; the refresh then lists that one.
    m_savedPasteResults.removeIfSame(key, serial);
    refreshAfterPaste();
}

// Chooses between closing the popups and rebuilding the list, and queues either, as the paste may
// have begun with a click inside the list.
void PasteResultManager::refreshAfterPaste()
{
    if (m_savedPasteResults.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                QLOG(m_logger, LogLevel::debug, "handlePasteButtonClick(_:)",
                     QStringLiteral("📪 Closing popups as it's the last item."));
                closePopups();
            },
            Qt::QueuedConnection);
        return;
    }
    scheduleListRebuild(QStringLiteral("🔄 Refreshing paste list popup after removing item for paste."));
}

void PasteResultManager::keepAfterFailedPaste(const QString& key, quint64 serial, const QString& targetName)
{
    // An entry replaced meanwhile may be in flight for a paste of its own, so its mark is left
    // alone. The message is shown in either case, because the user's paste did fail.
    if (PasteData* entry = m_savedPasteResults.find(key); entry && entry->serial == serial) {
        entry->inFlight = false;
    }
    m_toasts.show(QStringLiteral("Unable to paste to ") + targetName, ToastKind::error, kToastSeconds);
}
