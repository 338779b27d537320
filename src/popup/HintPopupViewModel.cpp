/*
 * Holds the state that the popup's views show and the operations that change it. Most setters go
 * through publish(), which pairs a field with its change signal. A submitted hint becomes a turn
 * in beginTurn(), streamed text is added to the last turn, and finishPreviewUpdate() or a stop
 * method ends it; resetState() clears the thread, and a snapshot saves and restores it. These
 * steps share the turn list, the stream's stop source and the current mode, so their order decides
 * the preview mode. Pasting an answer runs as a coroutine, during which the view model may be
 * destroyed.
 */
#include "popup/HintPopupViewModel.h"

#include "popup/BannerText.h"
#include "popup/ContextSelection.h"
#include "popup/HintHistory.h"
#include "popup/HintJson.h"
#include "popup/PopupLayoutFlags.h"

#include "core/BoolText.h"
#include "core/ConfigManager.h"
#include "core/HtmlTagPattern.h"
#include "core/Logger.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"
#include "core/SelectedMagicPasteModel.h"
#include "core/UserDefaults.h"
#include "paste/PasteChordFetch.h"
#include "paste/SpellbookViewModel.h"
#include "platform/KeyAction.h"
#include "platform/Keyboard.h"
#include "platform/Pasteboard.h"

#include <QFileInfo>
#include <QMetaObject>

namespace {

// How long the paste chord's key is held.
constexpr std::chrono::milliseconds kPasteChordHold{1};

} // namespace

const QString HintPopupViewModel::magicPasteModelDidChangeNotification = NotificationNames::magicPasteModelDidChange;

const QList<LLMModel>& HintPopupViewModel::builtInMagicPasteModels()
{
    // Built on the first call and kept, so the returned reference stays valid between calls.
    static const QList<LLMModel> models = {
        LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514")),
        LLMModel::anthropic(QStringLiteral("claude-3-5-sonnet-latest")),
        LLMModel::anthropic(QStringLiteral("claude-3-7-sonnet-latest")),
        LLMModel::gemini(QStringLiteral("gemini-2.5-pro-preview-05-06")),
    };
    return models;
}

// The services parameter has been moved from, so everything after that reads m_services instead.
// The fields are assigned directly, without change signals, as nothing can be connected to this
// object yet.
HintPopupViewModel::HintPopupViewModel(HintPopupHost* controller, HintPopupServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_logger(m_services.logger)
    , m_controller(controller)
    , m_navigator(m_services.logger)
{
    m_isPreviewEnabled = m_services.config.enablePastePreview();
    m_spellbookViewModel = new SpellbookViewModel(controller, m_services.spellbook, this);
    m_selectedMagicPasteModel = m_services.config.preferredPredictionModel();
    // The false argument loads the flags of the undocked layout; setIsSnappedRight() loads the set
    // for the side it is given.
    const PopupLayoutFlags flags = PopupLayoutFlags::load(m_services.userDefaults, false);
    m_showMagicClipboard = flags.showMagicClipboard;
    m_showSpells = flags.showSpells;

    // The spellbook callbacks hold a weak pointer, so one that fires after this object is gone
    // finds null and does nothing.
    const QPointer<HintPopupViewModel> self(this);
    m_spellbookViewModel->onAddContextItem = [self](const SpellSummary& spell) {
        if (self) {
            self->addContextItem(spell);
        }
    };
    m_spellbookViewModel->onSaveSpellPopoverVisibilityChange = [self](bool visible) {
        if (!self) {
            return;
        }
        if (self->m_controller) {
            self->m_controller->setIsSaveSpellPopoverVisible(visible);
        }
        QLOG(self->m_logger, LogLevel::debug, "init(controller:)",
             QStringLiteral("Spellbook save popover visibility changed: ") + boolText(visible));
    };
}

HintPopupViewModel::~HintPopupViewModel()
{
    // Asks a running stream to stop, because destroying the stop source alone would not stop it.
    cancelAgentStreamTask();
}

// MARK: - Published properties

void HintPopupViewModel::setHintInput(const QString& input)
{
    publish(m_hintInput, input, &HintPopupViewModel::hintInputChanged);
    // Typing ends the history navigation; showHistoryEntry() raises m_isNavigating so that its own
    // change of the input does not.
    if (!m_isNavigating) {
        QLOG(m_logger, LogLevel::debug, "hintInput",
             QStringLiteral("Hint input changed manually, resetting navigation state."));
        m_navigator.end();
    }
    // Until the first hint is submitted, the savable hint follows the input. After that it stays
    // at what captureSavableHint() stored.
    if (!m_isFirstHintSubmitted) {
        m_spellbookViewModel->setSavableHintInput(m_hintInput);
    }
}

void HintPopupViewModel::setIsPreviewEnabled(bool enabled)
{
    // Worked out before publish() overwrites the field, as the comparison needs the old value.
    const bool turnedOff = m_isPreviewEnabled && !enabled;
    publish(m_isPreviewEnabled, enabled, &HintPopupViewModel::isPreviewEnabledChanged);
    if (turnedOff && !m_turns.isEmpty()) {
        QLOG(m_logger, LogLevel::debug, "isPreviewEnabled",
             QStringLiteral("Preview turned off with existing turns. Resetting ViewModel."));
        // After the write that turned it off has finished, as the views may still be inside it.
        QMetaObject::invokeMethod(this, &HintPopupViewModel::resetState, Qt::QueuedConnection);
    }
}

void HintPopupViewModel::setIsSnappedRight(bool snapped)
{
    // The new side is stored before the flags are applied, because the two setters below build
    // their defaults key from m_isSnappedRight. With the old side still in place they would write
    // this layout's flags under the other layout's key.
    if (!publish(m_isSnappedRight, snapped, &HintPopupViewModel::isSnappedRightChanged)) {
        return;
    }
    const PopupLayoutFlags flags = PopupLayoutFlags::load(m_services.userDefaults, snapped);
    setShowMagicClipboard(flags.showMagicClipboard);
    setShowSpells(flags.showSpells);
}

void HintPopupViewModel::setShowMagicClipboard(bool show)
{
    // The choice is written when publish() reports a change, under the key of the current layout,
    // so the docked and the undocked popup remember it separately.
    if (publish(m_showMagicClipboard, show, &HintPopupViewModel::showMagicClipboardChanged)) {
        m_services.userDefaults.setBool(PopupLayoutFlags::magicClipboardKey(m_isSnappedRight), show);
    }
}

void HintPopupViewModel::setShowSpells(bool show)
{
    if (publish(m_showSpells, show, &HintPopupViewModel::showSpellsChanged)) {
        m_services.userDefaults.setBool(PopupLayoutFlags::spellsKey(m_isSnappedRight), show);
    }
}

void HintPopupViewModel::setWebSearchEnabled(bool enabled)
{
    publish(m_webSearchEnabled, enabled, &HintPopupViewModel::webSearchEnabledChanged);
}

void HintPopupViewModel::setOriginatingAppWindowTitle(const std::optional<QString>& title)
{
    publish(m_originatingAppWindowTitle, title, &HintPopupViewModel::originatingAppWindowTitleChanged);
}

void HintPopupViewModel::setErrorMessage(const std::optional<QString>& message)
{
    publish(m_errorMessage, bannerText(message), &HintPopupViewModel::errorMessageChanged);
}

void HintPopupViewModel::setWarningMessage(const std::optional<QString>& message)
{
    publish(m_warningMessage, bannerText(message), &HintPopupViewModel::warningMessageChanged);
}

// None stays none; any other message is passed through BannerText::shown(). A result shorter than
// the message means that it was cut, and the log then records both sizes.
std::optional<QString> HintPopupViewModel::bannerText(const std::optional<QString>& message)
{
    if (!message) {
        return std::nullopt;
    }
    const QString shown = BannerText::shown(*message);
    if (shown.size() < message->size()) {
        QLOG(m_logger, LogLevel::info, "bannerText",
             QStringLiteral("Banner shows the first %1 of %2 characters of its message")
                 .arg(BannerText::maximumLength)
                 .arg(message->size()));
    }
    return shown;
}

void HintPopupViewModel::setSelectedMagicPasteModel(const std::optional<LLMModel>& model)
{
    publish(m_selectedMagicPasteModel, model, &HintPopupViewModel::selectedMagicPasteModelChanged);
}

void HintPopupViewModel::setCurrentAgentRequestId(const std::optional<QString>& requestId)
{
    publish(m_currentAgentRequestId, requestId, &HintPopupViewModel::currentAgentRequestIdChanged);
}

void HintPopupViewModel::setAgentStreamTask(std::optional<std::stop_source> task)
{
    // Storing another source does not ask the earlier stream to stop; cancelAgentStreamTask() is
    // the call for that. The signal goes out on each call, even when none replaces none.
    m_agentStreamTask = std::move(task);
    Q_EMIT agentStreamTaskChanged();
}

void HintPopupViewModel::setAgentThinkingStart(const std::optional<QDateTime>& start)
{
    publish(m_agentThinkingStart, start, &HintPopupViewModel::agentThinkingStartChanged);
}

void HintPopupViewModel::setLastTurnThinkingDuration(double seconds)
{
    // Without a turn there is nothing to time and no signal. The last turn is changed in place, so
    // turnsChanged has to be emitted by hand.
    if (m_turns.isEmpty()) {
        return;
    }
    m_turns.last().thinkingDuration = seconds;
    Q_EMIT turnsChanged();
}

std::optional<QString> HintPopupViewModel::generationStatusText() const
{
    if (!hasStreamingLastTurn()) {
        return std::nullopt;
    }
    // A streaming turn counts as thinking until hasResponse() turns true, and as generating from
    // then on. A turn that no longer streams has no status text.
    return m_turns.last().hasResponse() ? QStringLiteral("generating...") : QStringLiteral("thinking...");
}

bool HintPopupViewModel::lastTurnHasResponse() const
{
    return !m_turns.isEmpty() && m_turns.last().hasResponse();
}

bool HintPopupViewModel::isFollowUp() const
{
    // A captured selection makes the popup a follow-up even with no turns; without one it takes
    // both the preview and at least one turn.
    if (m_initialUserSelection) {
        return true;
    }
    return m_isPreviewEnabled && !m_turns.isEmpty();
}

// MARK: - Thread

void HintPopupViewModel::resetState()
{
    // The stream is cancelled and the turns are cleared before the last line, which derives the
    // preview mode from both: in write mode the empty thread falls back to the configured setting,
    // in other modes the preview is on. The empty turn list also keeps setIsPreviewEnabled() from
    // queuing another reset.
    setHintInput(QString());
    setSelection(std::nullopt);
    setOriginatingAppInfo({});
    m_lastGeneratedApp = {};
    m_navigator.end();
    m_isNavigating = false;
    m_isFirstHintSubmitted = false;
    // When no hint had been submitted yet, setHintInput() above stored the emptied input as the
    // savable hint; this replaces it with none.
    m_spellbookViewModel->setSavableHintInput(std::nullopt);
    publish(m_turns, QList<ChatTurn>(), &HintPopupViewModel::turnsChanged);
    publish(m_isShowingLastPaste, false, &HintPopupViewModel::isShowingLastPasteChanged);
    setErrorMessage(std::nullopt);
    setWarningMessage(std::nullopt);
    cancelAgentStreamTask();
    setCurrentAgentRequestId(std::nullopt);
    setWebSearchEnabled(false);
    setIsPreviewEnabled(determinePreviewMode(m_currentMode, hasAgentStreamTask(), lastTurnHasResponse()));
}

void HintPopupViewModel::startNewThread()
{
    QLOG(m_logger, LogLevel::debug, "startNewThread()",
         QStringLiteral("ViewModel: Starting new thread, resetting state."));
    resetState();
}

void HintPopupViewModel::persistPreviewConfig()
{
    // An unchanged value is not written again, so such a call leaves the configuration alone and
    // logs nothing.
    if (m_services.config.enablePastePreview() == m_isPreviewEnabled) {
        return;
    }
    m_services.config.setEnablePastePreview(m_isPreviewEnabled);
    QLOG(m_logger, LogLevel::debug, "persistPreviewConfig()",
         QStringLiteral("ViewModel: Preview mode changed. Enabled: ") + boolText(m_isPreviewEnabled));
}

// Turns the current input into a new turn. The query is copied first and the input cleared last:
// by then captureSavableHint() has raised m_isFirstHintSubmitted, so clearing the input does not
// overwrite the savable hint with empty text.
void HintPopupViewModel::beginTurn()
{
    const QString query = m_hintInput;
    captureSavableHint(query);
    m_services.hintHistory.record(query);
    m_turns.append(ChatTurn::begun(query));
    Q_EMIT turnsChanged();
    // Takes the application as known so far. updateOriginatingApp() below may replace
    // m_originatingApp, and it then compares the two for the regenerate warning.
    updateLastGeneratedAppInfo();
    if (m_controller) {
        if (const std::optional<FocusedWindow> front = m_controller->originatingApp()) {
            updateOriginatingApp(front->application);
        }
    }
    setHintInput(QString());
}

void HintPopupViewModel::appendToLastTurn(const QString& text, TurnContentKind kind)
{
    // Text that arrives without a turn is dropped. An accepted piece is announced through
    // m_streamedText and not by emitting turnsChanged here, and only when append() reports true.
    if (!m_turns.isEmpty() && m_turns.last().append(text, kind)) {
        m_streamedText.request();
    }
}

void HintPopupViewModel::finishPreviewUpdate()
{
    // Does nothing once the last turn has stopped streaming, so a stream that ends after the user
    // pressed stop leaves the turn as it is and sends no further signal.
    if (!hasStreamingLastTurn()) {
        return;
    }
    ChatTurn& turn = m_turns.last();
    turn.isStreaming = false;
    if (!turn.hasResponse()) {
        QLOG(m_logger, LogLevel::debug, "finishPreviewUpdate()",
             QStringLiteral("ViewModel: Finished streaming for turn but response is empty."));
    }
    Q_EMIT turnsChanged();
}

// The mode is stored before the preview is worked out from it. Going to write mode with the
// configured preview off, no stream and an unanswered last turn turns the preview off, and
// setIsPreviewEnabled() then queues a reset of the thread.
void HintPopupViewModel::switchToMode(const QString& mode)
{
    QLOG(m_logger, LogLevel::debug, "switchToMode(_:)", QStringLiteral("Switching to mode: ") + mode);
    publish(m_currentMode, mode, &HintPopupViewModel::currentModeChanged);
    setErrorMessage(std::nullopt);
    setWarningMessage(std::nullopt);
    setIsPreviewEnabled(determinePreviewMode(m_currentMode, hasAgentStreamTask(), lastTurnHasResponse()));
}

// The callers here pass lastTurnHasResponse() as isFollowUp, not the result of isFollowUp(). The
// preview is forced on outside write mode, while a stream task exists, or once the last turn is
// answered; the configured setting decides in the remaining case, write mode with neither.
bool HintPopupViewModel::determinePreviewMode(const QString& currentMode, bool hasAgentStreamTask,
                                              bool isFollowUp) const
{
    if (currentMode != writeMode || hasAgentStreamTask || isFollowUp) {
        QLOG(m_logger, LogLevel::debug, "determinePreviewMode(currentMode:agentStreamTask:isFollowUp:)",
             QStringLiteral("agentStreamTask 2: ") +
                 (hasAgentStreamTask ? QStringLiteral("not nil") : QStringLiteral("nil")) +
                 QStringLiteral(", isFollowUp: ") + boolText(isFollowUp));
        return true;
    }
    QLOG(m_logger, LogLevel::debug, "determinePreviewMode(currentMode:agentStreamTask:isFollowUp:)",
         QStringLiteral("agentStreamTask: nil, isFollowUp: false"));
    return m_services.config.enablePastePreview();
}

HintPopupSnapshot HintPopupViewModel::makeSnapshot() const
{
    // The copies are cheap, as Qt's strings, lists and sets share their data until one side
    // changes. The running stream, the banners and the chosen spell are not part of the snapshot.
    return HintPopupSnapshot{
        .hintInput = m_hintInput,
        .selectedText = m_selectedText,
        .turns = m_turns,
        .initialUserSelection = m_initialUserSelection,
        .originatingAppName = m_originatingApp.name,
        .originatingAppBundleId = m_originatingApp.bundleId,
        .originatingAppUrl = m_originatingApp.url,
        .contextPaths = m_contextPaths,
        .isPreviewEnabled = m_isPreviewEnabled,
        .selectedContextPaths = m_selectedContextPaths,
        .lastGeneratedAppName = m_lastGeneratedApp.name,
        .lastGeneratedAppUrl = m_lastGeneratedApp.url,
        .lastGeneratedAppBundleId = m_lastGeneratedApp.bundleId,
        .currentAgentRequestId = m_currentAgentRequestId,
    };
}

void HintPopupViewModel::applySnapshot(const HintPopupSnapshot& snapshot)
{
    setHintInput(snapshot.hintInput);
    publish(m_selectedText, snapshot.selectedText, &HintPopupViewModel::selectedTextChanged);
    publish(m_turns, snapshot.turns, &HintPopupViewModel::turnsChanged);
    publish(m_initialUserSelection, snapshot.initialUserSelection, &HintPopupViewModel::initialUserSelectionChanged);
    // The braces fill name, bundle identifier and address by position. All three have the same
    // type, so a swapped pair would still compile.
    setOriginatingAppInfo({snapshot.originatingAppName, snapshot.originatingAppBundleId, snapshot.originatingAppUrl});
    publish(m_contextPaths, snapshot.contextPaths, &HintPopupViewModel::contextPathsChanged);
    setIsPreviewEnabled(snapshot.isPreviewEnabled);
    publish(m_selectedContextPaths, snapshot.selectedContextPaths, &HintPopupViewModel::selectedContextPathsChanged);
    publish(m_isShowingLastPaste, true, &HintPopupViewModel::isShowingLastPasteChanged);
    QLOG(m_logger, LogLevel::debug, "applySnapshot(_:)",
         QStringLiteral("Applied last snapshot – restored state with %1 turns and %2 contexts.")
             .arg(m_turns.size())
             .arg(m_contextPaths.size()));
    // Set before updateOriginatingApp() below, whose warning compares this restored application
    // with the one the popup serves now.
    m_lastGeneratedApp = {snapshot.lastGeneratedAppName, snapshot.lastGeneratedAppBundleId,
                          snapshot.lastGeneratedAppUrl};
    setCurrentAgentRequestId(snapshot.currentAgentRequestId);
    if (m_controller) {
        // The window the popup serves now replaces the restored application info; without a
        // controller or a window the snapshot's info stays.
        if (const std::optional<FocusedWindow> front = m_controller->originatingApp()) {
            updateOriginatingApp(front->application);
        }
    }
}

// MARK: - Hint JSON and history

QList<QMap<QString, QString>> HintPopupViewModel::buildHintHistory() const
{
    // The leading :: picks the free function, which the member of the same name hides here.
    return ::buildHintHistory(m_initialUserSelection, m_turns);
}

std::optional<QString> HintPopupViewModel::prepareHintForGeneration() const
{
    // A call after beginTurn() finds the input empty and returns none, so the JSON has to be built
    // first. The history then consists of the selection and the earlier turns, without the hint
    // being sent.
    if (m_hintInput.isEmpty()) {
        return std::nullopt;
    }
    QLOG(m_logger, LogLevel::debug, "prepareHintForGeneration()",
         QStringLiteral("✏️ ViewModel: Added hint version %1 to history. Current hint: ").arg(m_turns.size()) +
             m_hintInput);
    std::optional<QString> stickyHint;
    if (m_selectedSpellContextItem) {
        stickyHint = m_selectedSpellContextItem->name;
    }
    return createHintJson(m_hintInput, stickyHint, buildHintHistory());
}

void HintPopupViewModel::navigateHistoryUp()
{
    // A result of none leaves the input as it is, and navigateHistoryDown() treats it the same
    // way.
    if (const std::optional<QString> entry = m_navigator.up(m_services.hintHistory.entries(), m_hintInput)) {
        showHistoryEntry(*entry);
    }
}

void HintPopupViewModel::navigateHistoryDown()
{
    if (const std::optional<QString> entry = m_navigator.down(m_services.hintHistory.entries())) {
        showHistoryEntry(*entry);
    }
}

void HintPopupViewModel::showHistoryEntry(const QString& entry)
{
    // The flag is up just while setHintInput() runs. Without it the change would count as typing
    // and end the navigation that the next key press is meant to continue.
    m_isNavigating = true;
    setHintInput(entry);
    m_isNavigating = false;
}

// MARK: - Selection and context

QCoro::Task<std::optional<QString>> HintPopupViewModel::captureInitialSelection()
{
    // Taken before the wait, as the popup may be gone when the selection arrives. The text is
    // returned either way and not stored here; just the log line needs the object.
    const QPointer<HintPopupViewModel> self(this);
    std::optional<RunningApplication> front;
    if (m_controller) {
        if (const std::optional<FocusedWindow> window = m_controller->originatingApp()) {
            front = window->application;
        }
    }
    // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
    QCoro::Task<std::optional<QString>> reading = m_services.selectedText(front);
    std::optional<QString> selection = co_await std::move(reading);
    // A selection of nothing but blanks counts as none. Other text is returned untrimmed, so " a "
    // keeps its blanks.
    if (selection && selection->trimmed().isEmpty()) {
        selection.reset();
    }
    if (self) {
        QLOG(m_logger, LogLevel::debug, "captureInitialSelection()",
             QStringLiteral("ViewModel: Captured initial selection: ") + selection.value_or(QStringLiteral("nil")));
    }
    co_return selection;
}

void HintPopupViewModel::updateInitialSelection(const std::optional<QString>& text)
{
    setSelection(text);
    QLOG(m_logger, LogLevel::debug, "updateInitialSelection(with:)",
         QStringLiteral("ViewModel: Updated initial selection state. text: ") + text.value_or(QStringLiteral("nil")));
}

void HintPopupViewModel::clearInitialSelection()
{
    QLOG(m_logger, LogLevel::debug, "clearInitialSelection()",
         QStringLiteral("ViewModel: Clearing initial user selection via context pill."));
    setSelection(std::nullopt);
}

// Gives the shown selection and the thread's initial one the same value. isFollowUp() and the hint
// history read the second, so clearing the selection also takes it out of the next hint.
void HintPopupViewModel::setSelection(const std::optional<QString>& text)
{
    publish(m_selectedText, text, &HintPopupViewModel::selectedTextChanged);
    publish(m_initialUserSelection, text, &HintPopupViewModel::initialUserSelectionChanged);
}

void HintPopupViewModel::updateCurrentSessionContextPaths(const QStringList& paths)
{
    // Works from the old paths as well as the new ones, so it has to run before m_contextPaths is
    // replaced. The paths are then published before the selection that refers to them.
    const ContextSelection selection = ContextSelection::updated(m_contextPaths, m_selectedContextPaths, paths);
    publish(m_contextPaths, paths, &HintPopupViewModel::contextPathsChanged);
    publish(m_selectedContextPaths, selection.selected, &HintPopupViewModel::selectedContextPathsChanged);
    QLOG(m_logger, LogLevel::debug, "updateCurrentSessionContextPaths(paths:)",
         QStringLiteral("Updated context paths. Total: %1. Added: %2. Removed: %3. Final Selection: %4")
             .arg(paths.size())
             .arg(selection.added)
             .arg(selection.removed)
             .arg(selection.selected.size()));
}

void HintPopupViewModel::toggleContextSelection(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // remove() reports whether the path was in the set, so it serves as the test too: for an
    // unselected path the first call selects it and the second deselects it. The set changes in
    // place, hence the signal emitted by hand below.
    if (m_selectedContextPaths.remove(path)) {
        QLOG(m_logger, LogLevel::debug, "toggleContextSelection(path:)", QStringLiteral("Context deselected: ") + name);
    } else {
        m_selectedContextPaths.insert(path);
        QLOG(m_logger, LogLevel::debug, "toggleContextSelection(path:)", QStringLiteral("Context selected: ") + name);
    }
    Q_EMIT selectedContextPathsChanged();
}

void HintPopupViewModel::selectAllContexts()
{
    // A set holds a path once, so with repeated paths the log shows fewer selected than listed: a,
    // a, b gives 2 / 3.
    publish(m_selectedContextPaths, QSet<QString>(m_contextPaths.begin(), m_contextPaths.end()),
            &HintPopupViewModel::selectedContextPathsChanged);
    QLOG(m_logger, LogLevel::debug, "selectAllContexts()",
         QStringLiteral("Select All → now selected %1 / %2")
             .arg(m_selectedContextPaths.size())
             .arg(m_contextPaths.size()));
}

void HintPopupViewModel::deselectAllContexts()
{
    publish(m_selectedContextPaths, QSet<QString>(), &HintPopupViewModel::selectedContextPathsChanged);
    QLOG(m_logger, LogLevel::debug, "deselectAllContexts()", QStringLiteral("Deselect All → no contexts selected"));
}

void HintPopupViewModel::addContextItem(const SpellSummary& spell)
{
    // There is room for one spell, and a new one replaces the former. Its name goes into the hint
    // JSON as the sticky hint in prepareHintForGeneration().
    m_selectedSpellContextItem = spell;
    Q_EMIT selectedSpellContextItemChanged();
    QLOG(m_logger, LogLevel::debug, "addContextItem(spell:)",
         QStringLiteral("ViewModel: Set context spell: ") + spell.name);
}

void HintPopupViewModel::removeContextItem(const SpellSummary& spell)
{
    // Compares by name, so a request to remove a spell that has been replaced in the meantime
    // leaves the current one in place.
    if (!m_selectedSpellContextItem || m_selectedSpellContextItem->name != spell.name) {
        return;
    }
    m_selectedSpellContextItem.reset();
    Q_EMIT selectedSpellContextItemChanged();
    QLOG(m_logger, LogLevel::debug, "removeContextItem(spell:)",
         QStringLiteral("ViewModel: Removed context spell: ") + spell.name);
}

void HintPopupViewModel::captureSavableHint(const QString& hint)
{
    // The first hint of a thread is the one offered for saving; later ones return here until
    // resetState() lowers the flag.
    if (m_isFirstHintSubmitted) {
        return;
    }
    m_isFirstHintSubmitted = true;
    QLOG(m_logger, LogLevel::debug, "captureSavableHint(hint:)",
         QStringLiteral("ViewModel: Captured first hint as savable: ") + hint);
    m_spellbookViewModel->setSavableHintInput(hint);
}

void HintPopupViewModel::selectMagicPasteModel(const LLMModel& model)
{
    // The model is stored first and read back afterwards, so the property shows what the
    // configuration holds. The notification goes out last, when its listeners can find the new
    // value in place.
    m_services.config.setPreferredPredictionModel(model);
    ::setSelectedMagicPasteModel(model);
    setSelectedMagicPasteModel(m_services.config.preferredPredictionModel());
    QLOG(m_logger, LogLevel::debug, "selectMagicPasteModel(model:)",
         QStringLiteral("Magic Paste Model changed to: ") + model.displayName());
    m_services.notifications.post(magicPasteModelDidChangeNotification);
}

void HintPopupViewModel::updateOriginatingApp(const std::optional<RunningApplication>& app)
{
    PopupAppInfo current;
    std::optional<QFuture<std::optional<AccessibilityInfo>>> read;
    if (app) {
        current.name = app->localizedName;
        current.bundleId = app->bundleIdentifier;
        read = m_services.accessibilityInfo(*app);
    }
    // Numbers this read so that a late answer to an earlier one is dropped: if read 1 is still
    // waiting when another call raises the counter to 2, its result finds 1 != 2 and changes
    // nothing.
    const int opening = ++m_originatingAppReads;
    // The page's address comes when the application has told it; the popup does not wait for it.
    const auto showRead = [this, current, opening](const std::optional<AccessibilityInfo>& info) {
        if (opening != m_originatingAppReads) {
            return;
        }
        PopupAppInfo shown = current;
        if (info) {
            const QVariant url = info->value(AccessibilityInfoKey::browserURL);
            // The address is taken when the reader gave a string; a missing or different value
            // leaves it absent.
            if (url.typeId() == QMetaType::QString) {
                shown.url = url.toString();
            }
        }
        setOriginatingAppInfo(shown);
        updateRegenerateWarning(m_lastGeneratedApp, m_originatingApp);
    };
    // An answer that is already there is shown at once, without first publishing the application
    // with no address. A finished future may hold no result, for instance after being cancelled,
    // and result() must not be called then, hence the count.
    if (read && read->isFinished()) {
        showRead(read->resultCount() > 0 ? read->result() : std::nullopt);
        return;
    }
    // Shows the name and identifier now and clears the former address, which belongs to another
    // page or application, until the answer comes.
    showRead(std::nullopt);
    if (read) {
        // With this object as context the continuation runs on the object's own thread, where the
        // fields may be changed and the signals sent, although the reading happens elsewhere.
        read->then(this, showRead);
    }
}

void HintPopupViewModel::setOriginatingAppInfo(const PopupAppInfo& app)
{
    // Each field has a signal of its own, so the views can follow the name, the identifier and the
    // address separately.
    publish(m_originatingApp.name, app.name, &HintPopupViewModel::originatingAppNameChanged);
    publish(m_originatingApp.bundleId, app.bundleId, &HintPopupViewModel::originatingAppBundleIdChanged);
    publish(m_originatingApp.url, app.url, &HintPopupViewModel::originatingAppUrlChanged);
}

void HintPopupViewModel::updateLastGeneratedAppInfo()
{
    m_lastGeneratedApp = m_originatingApp;
    QLOG(m_logger, LogLevel::debug, "updateLastGeneratedAppInfo()",
         QStringLiteral("Updated last generated app info: ") + m_lastGeneratedApp.name.value_or(QStringLiteral("nil")));
}

void HintPopupViewModel::updateRegenerateWarning(const PopupAppInfo& lastGenerated, const PopupAppInfo& current)
{
    setWarningMessage(regenerateWarning(m_currentMode, lastTurnHasResponse(), lastGenerated, current));
}

bool HintPopupViewModel::isSpreadsheetApp() const
{
    // Judges by the stored application info and the configured address prefix, so the answer
    // depends on the last read by updateOriginatingApp() and may change when a browser's address
    // arrives.
    return ::isSpreadsheetApp(m_originatingApp, m_services.spreadsheetURLPrefix);
}

// MARK: - Stop

void HintPopupViewModel::cancelAgentStreamTask()
{
    // Asks the stream to stop and drops the source without waiting, so the code behind the stream
    // may still be running when this returns. With no task there is no signal, which makes
    // repeated calls harmless.
    if (m_agentStreamTask) {
        m_agentStreamTask->request_stop();
        m_agentStreamTask.reset();
        Q_EMIT agentStreamTaskChanged();
    }
}

void HintPopupViewModel::stopCurrentGeneration()
{
    const QString mode = m_currentMode;
    QLOG(m_logger, LogLevel::debug, "stopCurrentGeneration()",
         QStringLiteral("🛑 User requested to stop current generation (Mode: ") + mode + QStringLiteral(")."));
    // Agent mode has an ending of its own that measures the thinking time; ask and write mode
    // share the rest of this method.
    if (mode == agentMode) {
        stopAgentGeneration();
        return;
    }
    if (mode != askMode && mode != writeMode) {
        QLOG(m_logger, LogLevel::warning, "stopCurrentGeneration()",
             QStringLiteral("   Stop requested for an unhandled mode: ") + mode);
        return;
    }
    if (m_agentStreamTask) {
        cancelAgentStreamTask();
        QLOG(m_logger, LogLevel::debug, "stopCurrentGeneration()",
             QStringLiteral("   Requested cancellation of ") + mode + QStringLiteral(" mode stream task."));
    }
    if (hasStreamingLastTurn()) {
        ChatTurn& turn = m_turns.last();
        // A view of the answer: a copy would share it, and the note would copy all of it.
        const QStringView response = turn.response ? QStringView(*turn.response) : QStringView();
        // Decides what goes before the stop note: an answer such as "Done." gets a break tag
        // first, one that already ends in a break gets nothing. The view points into the answer,
        // so this test must be finished before markLastTurnStopped() appends to the text and may
        // move it.
        const bool endsInBreak = response.endsWith(u'\n') || response.endsWith(QStringLiteral("<br>")) ||
                                 response.endsWith(QStringLiteral("</p>"));
        markLastTurnStopped(turn, endsInBreak ? QString() : QStringLiteral("<br>"));
        // Thinking text whose duration was not recorded gets 0.0, so the ended turn is not left
        // without one. An existing duration is kept.
        if (!turn.thinking.isEmpty() && !turn.thinkingDuration) {
            turn.thinkingDuration = 0.0;
        }
        Q_EMIT turnsChanged();
        QLOG(m_logger, LogLevel::debug, "stopCurrentGeneration()",
             QStringLiteral("   Marked last turn as not streaming for ") + mode +
                 QStringLiteral(" mode, appended stop message."));
    } else {
        QLOG(m_logger, LogLevel::debug, "stopCurrentGeneration()",
             QStringLiteral("   No actively streaming turn found to update for ") + mode +
                 QStringLiteral(" mode, or already stopped."));
    }
    setAgentThinkingStart(std::nullopt);
    finishPreviewUpdate();
    fitHeightAfterStop();
}

void HintPopupViewModel::stopAgentGeneration()
{
    QLOG(m_logger, LogLevel::debug, "stopAgentGeneration()",
         QStringLiteral("🛑 User requested to stop agent generation."));
    // Returns only when both are missing: a task whose turn is not streaming is still cancelled,
    // and a streaming turn without a task still gets its stop note.
    if (!m_agentStreamTask && !hasStreamingLastTurn()) {
        QLOG(m_logger, LogLevel::debug, "stopAgentGeneration()",
             QStringLiteral("   Not stopping: No active agent stream task and no turn is streaming."));
        return;
    }
    cancelAgentStreamTask();
    QLOG(m_logger, LogLevel::debug, "stopAgentGeneration()",
         QStringLiteral("Requested cancellation of client-side agent stream task. Associated request ID was: ") +
             m_currentAgentRequestId.value_or(QStringLiteral("nil")) + QStringLiteral("."));
    if (hasStreamingLastTurn()) {
        ChatTurn& turn = m_turns.last();
        markLastTurnStopped(turn, QStringLiteral("\n"));
        // A duration already recorded is kept. Otherwise it is the time since thinking began, so a
        // start 2500 ms ago gives 2.5 seconds, or 0.0 without a start time. This has to come
        // before m_agentThinkingStart is cleared below.
        if (!turn.thinkingDuration) {
            if (m_agentThinkingStart) {
                const double seconds = double(m_agentThinkingStart->msecsTo(m_services.now())) / 1000.0;
                turn.thinkingDuration = seconds;
                QLOG(m_logger, LogLevel::debug, "stopAgentGeneration()",
                     QStringLiteral("   Calculated partial thinking duration: ") + QString::number(seconds) +
                         QStringLiteral("s"));
            } else {
                turn.thinkingDuration = 0.0;
                QLOG(m_logger, LogLevel::debug, "stopAgentGeneration()",
                     QStringLiteral("   No agentThinkingStart or duration already set; defaulted thinkingDuration to "
                                    "0.0 for collapse."));
            }
        }
        setAgentThinkingStart(std::nullopt);
        Q_EMIT turnsChanged();
        QLOG(m_logger, LogLevel::debug, "stopAgentGeneration()",
             QStringLiteral("   Marked last turn as not streaming, appended stop message, and ensured thinking "
                            "duration is set."));
    } else {
        QLOG(
            m_logger, LogLevel::error, "stopAgentGeneration()",
            QStringLiteral("stopAgentGeneration: agentStreamTask was active, but lastTurn.isStreaming was false. State "
                           "inconsistency? Turn response not modified with stop message."));
    }
    fitHeightAfterStop();
}

// Ends the turn and puts the stop note after its answer: "Hi" with a line break as separator
// becomes "Hi", the break and the note. A turn without a response gets the note alone, and the
// separator is dropped. The callers emit turnsChanged once they have finished with the turn.
void HintPopupViewModel::markLastTurnStopped(ChatTurn& turn, const QString& separator)
{
    turn.isStreaming = false;
    if (turn.hasResponse()) {
        // Where the answer is: a long one is not copied to end it.
        turn.response->append(separator + stopNote);
    } else {
        turn.response = stopNote;
    }
}

void HintPopupViewModel::fitHeightAfterStop()
{
    if (m_controller) {
        // With a selection, or with turns in preview, isFollowUp() is true and the popup takes the
        // full chat height; otherwise it is fitted to its content.
        m_controller->adjustHeightToContent(!isFollowUp());
    }
}

// MARK: - Agent paste

QCoro::Task<> HintPopupViewModel::handleAgentPasteAction(int turnIndex)
{
    // An index outside the turn list ends the action here, as happens for any index once a reset
    // has emptied the list.
    if (turnIndex < 0 || turnIndex >= m_turns.size()) {
        QLOG(m_logger, LogLevel::error, "handleAgentPasteAction(turnIndex:)",
             QStringLiteral("handleAgentPasteAction called with invalid turnIndex: %1").arg(turnIndex));
        co_return;
    }
    // A copy, because the turn list may change during the waits below and a reference into it
    // could then dangle.
    const ChatTurn turn = m_turns.at(turnIndex);
    if (!turn.pastePreview) {
        QLOG(m_logger, LogLevel::error, "handleAgentPasteAction(turnIndex:)",
             QStringLiteral("handleAgentPasteAction: No pastePreview content found for turn at index %1. Turn query: ")
                     .arg(turnIndex) +
                 turn.query);
        co_return;
    }
    const QString preview = *turn.pastePreview;
    const QString noTarget = QStringLiteral("Could not get frontmost application PID for paste action.");
    // Copied before the first wait, so the choice of chord, the call of pasteText() and the log
    // lines all refer to the same window. A process identifier of zero or less counts as no
    // target.
    const std::optional<FocusedWindow> target = m_controller ? m_controller->originatingApp() : std::nullopt;
    if (!target || target->application.processIdentifier <= 0) {
        QLOG(m_logger, LogLevel::error, "handleAgentPasteAction(turnIndex:)", noTarget);
        co_return;
    }
    const QPointer<HintPopupViewModel> self(this);
    // The controller can go away during a wait just as this object can, so both are watched
    // separately.
    const QPointer<HintPopupHost> host(m_controller);
    // The popup holds the keyboard: the paste chord must reach the originating window instead.
    const bool inFront = co_await host->activateOriginatingApp();
    if (!self || !host) {
        co_return;
    }
    if (!inFront) {
        QLOG(m_logger, LogLevel::error, "handleAgentPasteAction(turnIndex:)", noTarget);
        // The attempt may have taken the focus from the popup even though the target did not come,
        // so it is given back on this path too.
        host->activatePopup();
        co_return;
    }
    const QString appName = target->application.localizedName.value_or(QStringLiteral("unknown"));
    // The values go in through a single arg() call, which fills them all in one pass: a %1 inside
    // the preview text is left as it is.
    QLOG(m_logger, LogLevel::info, "handleAgentPasteAction(turnIndex:)",
         QStringLiteral(
             "Agent requested paste action for turn ID: %1 (index: %2). Target app: %3. Content (HTML): %4...")
             .arg(turn.id.toString(QUuid::WithoutBraces).toUpper(), QString::number(turnIndex),
                  target->application.localizedName.value_or(QStringLiteral("Unknown")), preview.left(100)));
    // A terminal that takes no paste key would hand the chord to the program running in it: the
    // paste engine types the suggestion there instead.
    const std::optional<KeyAction> chord = KeyAction::pasteChord(target->application.bundleIdentifier);
    // With a chord the preview travels by the pasteboard to whatever has the focus; without one
    // the paste engine gets the text and the window's identifier. In both cases the result tells
    // whether the paste went out.
    const bool posted = chord ? co_await pastePreviewWithChord(preview, *chord, appName)
                              : co_await m_services.pasteText(preview, target->id);
    // Comes before any logging, as m_logger is a member and must not be used once the object is
    // gone.
    if (!self) {
        co_return;
    }
    if (!posted) {
        QLOG(m_logger, LogLevel::error, "handleAgentPasteAction(turnIndex:)",
             QStringLiteral("Could not create Command down event."));
    } else {
        QLOG(m_logger, LogLevel::info, "handleAgentPasteAction(turnIndex:)",
             QStringLiteral("Paste event sequence posted to PID: %1").arg(target->application.processIdentifier));
        // Queued, so the tracking runs from the event loop and is dropped if the view model is
        // destroyed first. The mode, application and request fields are read at that later moment;
        // the preview is the part fixed here.
        QMetaObject::invokeMethod(
            this,
            [this, preview] {
                m_services.trackPasteToApp(AnalyticsManager::PasteToApp{
                    .source = QStringLiteral("hint_popup_paste_to_app_box"),
                    .mode = m_currentMode,
                    .bundleId = m_originatingApp.bundleId,
                    .appName = m_originatingApp.name,
                    .windowTitle = m_originatingAppWindowTitle,
                    .pasteText = preview,
                    .agentRequestId = m_currentAgentRequestId.value_or(QString()),
                });
            },
            Qt::QueuedConnection);
    }
    // Reached after a failed paste as well, so the keyboard returns to the popup either way. The
    // controller is tested again because it may have gone during the paste.
    if (host) {
        host->activatePopup();
    }
}

// Writes the suggestion to the pasteboard and presses the paste chord; true once the target has
// fetched it. Nothing of this object is touched after the fetch: the popup may be gone by then.
QCoro::Task<bool> HintPopupViewModel::pastePreviewWithChord(QString preview, KeyAction chord, QString appName)
{
    // The pasteboard is filled before the chord is pressed, as the target reads it in answer to
    // the chord. The spreadsheet test comes first, so a spreadsheet gets plain text even when the
    // preview is markup.
    if (isSpreadsheetApp()) {
        QLOG(m_logger, LogLevel::info, "handleAgentPasteAction(turnIndex:)",
             QStringLiteral("Target app '%1' is a spreadsheet. Pasting as plain string only.").arg(appName));
        m_services.pasteboard.writeText(preview);
    } else if (isRenderableMarkup(preview)) {
        QLOG(m_logger, LogLevel::info, "handleAgentPasteAction(turnIndex:)",
             QStringLiteral("Target app '%1' is not a spreadsheet. Pasting as HTML and string.").arg(appName));
        m_services.pasteboard.writeHtml(preview);
    } else {
        // Plain text offered as HTML would lose its line breaks in rich-text fields.
        QLOG(m_logger, LogLevel::info, "handleAgentPasteAction(turnIndex:)",
             QStringLiteral("Target app '%1' is not a spreadsheet. Pasting plain text as string.").arg(appName));
        m_services.pasteboard.writeText(preview);
    }
    // Bound to the service itself so that the lambda does not capture this object, which may be
    // gone before the fetch ends. The chord is captured by value.
    Keyboard& keyboard = m_services.keyboard;
    // The popup takes the focus back only once the target has the preview: a GTK application
    // fetches it after the chord.
    QCoro::Task<PasteChordOutcome> pasting = pressPasteChordAndAwaitFetch(
        m_services.pasteboard, m_logger, [&keyboard, chord] { return keyboard.press(chord, kPasteChordHold); });
    // Any outcome other than notPosted counts as success, so the caller reports a failure only
    // when the chord could not be sent.
    co_return co_await std::move(pasting) != PasteChordOutcome::notPosted;
}
