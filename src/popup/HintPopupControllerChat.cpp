/*
 * Turns the Enter action into an agent conversation or a paste, chosen by the view model's mode
 * and preview setting. A submit opens a turn, gathers details and a screenshot of the served
 * window, then starts a stream whose lines go to the chunk handler and whose end goes to the
 * completion or the error handler. Those two handlers reset the streaming flag and the stream
 * task, and the flag is what lets the next submit through. One stop source per submit, shared with
 * the view model, covers both gathering and streaming. The submit and stream coroutines check a
 * QPointer after their waits, since the controller may be destroyed meanwhile.
 */
#include "popup/HintPopupController.h"

#include "popup/AgentStreamLine.h"
#include "popup/HintPopupViewModel.h"

#include "core/Logger.h"
#include "core/ToastKind.h"
#include "core/ToastPresenter.h"
#include "core/services/APIError.h"
#include "core/services/TransportError.h"

#include <QBuffer>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

// Accepts only a value already stored as a string: a number is not converted, and a missing key
// yields an invalid QVariant, which fails the same test. An empty string still counts as a value.
std::optional<QString> textEntry(const WindowInfo& info, const QString& key)
{
    const QVariant value = info.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

// Encodes in memory. A missing image, a null one and a failed encoding all come out as no value,
// so a request carries either a completely written PNG or no screenshot.
std::optional<QByteArray> pngOf(const std::optional<QImage>& image)
{
    if (!image || image->isNull()) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return png;
}

// A stop ends the stream as a cancelled transfer.
struct Cancelled : std::runtime_error {
    // The text matters as well as the type, because isCancellation() also accepts other exceptions
    // by this exact word.
    Cancelled()
        : std::runtime_error("cancelled")
    {
    }
};

// An exception_ptr can only be examined by rethrowing it. Cancelled has to be caught before its
// base std::exception. The pointer must not be null, since rethrowing a null one is undefined
// behaviour.
bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return true;
    } catch (const std::exception& e) {
        // The whole text is compared, case included: "cancelled" is a cancellation, while "request
        // cancelled" is reported as an error.
        return QString::fromUtf8(e.what()) == u"cancelled";
    } catch (...) {
        return false;
    }
}

// Gives a label for the log. TransportError gets a fixed name; for the rest typeid yields the
// class actually thrown, in a spelling that depends on the compiler, so the result is not fit for
// comparisons.
QString typeName(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransportError&) {
        return QStringLiteral("TransportError");
    } catch (const std::exception& e) {
        return QString::fromUtf8(typeid(e).name());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace

// MARK: - Enter action

QCoro::Task<> HintPopupController::triggerEnterActionAsync()
{
    HintPopupViewModel& model = *m_viewModel;
    QLOG(m_logger, LogLevel::debug, "triggerEnterActionAsync()",
         QStringLiteral("🎯 Enter key detected by monitor, triggering action."));
    // Tested before the messages are cleared, so an Enter ignored during an answer leaves a shown
    // error or warning in place. The isEmpty() test must stay first, as last() needs a non-empty
    // list.
    if (!model.turns().isEmpty() && model.turns().last().isStreaming) {
        QLOG(m_logger, LogLevel::debug, "triggerEnterActionAsync()",
             QStringLiteral("Ignoring Enter trigger: Currently streaming."));
        co_return;
    }
    model.setErrorMessage(std::nullopt);
    model.setWarningMessage(std::nullopt);
    const QString mode = model.currentMode();
    if (mode == HintPopupViewModel::askMode) {
        co_await handleAgenticChatSubmit(AgentAPIMode::chat);
    } else if (mode == HintPopupViewModel::agentMode) {
        co_await handleAgenticChatSubmit(AgentAPIMode::agentic);
    } else if (mode == HintPopupViewModel::writeMode && model.isPreviewEnabled()) {
        // With an answered last turn and nothing typed, Enter accepts the preview. Any typed text
        // makes it a new write request instead, which goes to the submit below.
        if (model.lastTurnHasResponse() && model.hintInput().isEmpty()) {
            if (const std::optional<QString> preview = model.turns().last().pastePreview) {
                // The large preview closes with the popup, once the served window is back.
                acceptPastePreview(*preview, false);
            } else {
                model.setWarningMessage(
                    QStringLiteral("No content to paste, please instruct the agent to generate pasteable content"));
            }
            co_return;
        }
        co_await handleAgenticChatSubmit(AgentAPIMode::write);
    } else if (mode == HintPopupViewModel::writeMode) {
        QLOG(m_logger, LogLevel::debug, "triggerEnterActionAsync()",
             QStringLiteral("Action (from monitor): Generating and Pasting Directly"));
        // Prepared while the popup is still open: without a hint the action ends here and the
        // popup stays up.
        const std::optional<QString> hint = model.prepareHintForGeneration();
        if (!hint) {
            QLOG(
                m_logger, LogLevel::debug, "triggerEnterActionAsync()",
                model.hintInput().isEmpty()
                    ? QStringLiteral("HintPopupController (from monitor): Ignoring empty direct paste hint submission.")
                    : QStringLiteral("HintPopupController (from monitor): Failed to prepare direct paste hint."));
            co_return;
        }
        QLOG(m_logger, LogLevel::debug, "triggerEnterActionAsync()",
             QStringLiteral("Closing window (from monitor) and reactivating frontmost app to allow streaming paste."));
        closeLargePreview();
        // Copied before the awaited close, so the paste goes by the window and the contexts as
        // they were at the key press, whatever changes in the members during the wait.
        const std::optional<FocusedWindow> target = m_originatingApp;
        const QSet<QString> paths = model.selectedContextPaths();
        co_await closeWindowAsync();
        // Not awaited, so the Enter action can end before the paste begins. The task continues on
        // its own with its own copies of the arguments.
        pasteWhenBack(target, hint, QStringLiteral("full_session"), paths);
    } else {
        QLOG(m_logger, LogLevel::error, "triggerEnterActionAsync()",
             QStringLiteral("HintPopupController: Unknown mode: ") + mode);
    }
}

// Passes the work to the enriched paste service, and only logs when none is set. On the way
// through pasteWhenBack() the selected text is read here, after the close, whereas the hint and
// the paths were taken before it.
void HintPopupController::generatePasteResponse(const std::optional<QString>& hintJson, const QString& mode,
                                                const QSet<QString>& selectedContextPaths)
{
    QLOG(m_logger, LogLevel::debug, "generatePasteResponse(hintJson:mode:selectedContextPaths:)",
         QStringLiteral("HintPopupController: onGenerateResponse triggered. Mode: %1, Selected Contexts: %2")
             .arg(mode)
             .arg(selectedContextPaths.size()));
    if (m_services.performEnrichedPaste) {
        m_services.performEnrichedPaste(hintJson, mode, m_viewModel->selectedText(), selectedContextPaths);
    }
}

// The popup held the keyboard: the paste may start only once the close has given it back to the
// window the popup served, or its keys would land elsewhere.
QCoro::Task<> HintPopupController::pasteWhenBack(std::optional<FocusedWindow> target, std::optional<QString> hintJson,
                                                 QString mode, QSet<QString> selectedContextPaths)
{
    // The parameters are taken by value because they have to live in the coroutine across the
    // wait; references to the caller's locals would dangle once the caller has returned.
    const QPointer<HintPopupController> self(this);
    const bool back = co_await servedWindowCameBack(target);
    if (self && back) {
        generatePasteResponse(hintJson, mode, selectedContextPaths);
    }
}

// True only if there was a target and it got the focus in time. Without a target nothing is waited
// for and the failure is reported in the same way, with a log line and a toast. If the controller
// is destroyed during the wait, the result is false with no report.
QCoro::Task<bool> HintPopupController::servedWindowCameBack(std::optional<FocusedWindow> target)
{
    const QPointer<HintPopupController> self(this);
    const bool back = target && co_await waitUntilInFront(target->id);
    if (!self) {
        co_return false;
    }
    if (!back) {
        QLOG(m_logger, LogLevel::error, "generatePasteResponse(hintJson:mode:selectedContextPaths:)",
             QStringLiteral("HintPopupController: The original app did not come back to the front; paste cancelled."));
        m_services.toasts.show(QStringLiteral("Failed to switch back to original app. Paste cancelled."),
                               ToastKind::error, 3.0);
    }
    co_return back;
}

// MARK: - Agent chat

QCoro::Task<std::optional<QByteArray>> HintPopupController::screenshotOf(RunningApplication application)
{
    // An unset screenshot service is not an error: the request then goes out without a picture.
    if (!m_services.screenshot) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QImage>> capture = m_services.screenshot(std::move(application));
    const std::optional<QImage> image = co_await std::move(capture);
    // Touches no member after the wait, so no liveness check is needed here; the submit makes its
    // own on return.
    co_return pngOf(image);
}

// Finishes once the request is handed over, without waiting for the answer. An empty message or a
// running stream is turned away before beginTurn(), so a refused submit adds no turn.
QCoro::Task<> HintPopupController::handleAgenticChatSubmit(AgentAPIMode mode)
{
    HintPopupViewModel& model = *m_viewModel;
    const QString message = model.hintInput().trimmed();
    if (message.isEmpty()) {
        QLOG(m_logger, LogLevel::debug, "handleAgenticChatSubmit(mode:)",
             QStringLiteral("AgenticChat (%1 mode): empty message, ignoring submit.").arg(rawValue(mode)));
        co_return;
    }
    if (m_isChatStreaming) {
        QLOG(m_logger, LogLevel::debug, "handleAgenticChatSubmit(mode:)",
             QStringLiteral("AgenticChat (%1 mode): already streaming, ignoring new submit.").arg(rawValue(mode)));
        co_return;
    }
    model.beginTurn();
    // Set before the first wait, so a second Enter while the window is being read or captured is
    // turned away by the test above instead of starting a parallel request.
    m_isChatStreaming = true;
    // Held from here, so a stop during the screenshot ends the request before it leaves.
    m_agentStop = std::stop_source();
    // The source is new for each submit because a stop cannot be taken back: a reused one would
    // cancel the next request at once. Copies share one stop state, so a stop requested through
    // the view model shows in m_agentStop.
    model.setAgentStreamTask(m_agentStop);
    const QPointer<HintPopupController> self(this);

    // Without a window the popup serves, nothing of ours is described or captured in its place.
    std::optional<QString> windowInfo = QStringLiteral("{}");
    std::optional<QByteArray> screenshot;
    // Copied because the popup follows the user to other windows: a change between the two waits
    // would otherwise pair the details of one window with the screenshot of another.
    const std::optional<FocusedWindow> served = m_originatingApp;
    if (served) {
        // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
        QCoro::Task<WindowInfo> reading = m_services.activeWindowInfo(served->application);
        const WindowInfo info = co_await std::move(reading);
        // The services, the stop source and the view model are all reached through the controller,
        // so none of them may be used once it is gone.
        if (!self) {
            co_return;
        }
        // An empty map is written as {}, the same text that is sent when no window is served.
        windowInfo = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(info)).toJson(QJsonDocument::Compact));
        // A missing title is passed on as no value, so the model is not left with the title of an
        // earlier submit. The analytics events read it from there.
        model.setOriginatingAppWindowTitle(textEntry(info, WindowInfoKey::windowTitle));
        // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
        QCoro::Task<std::optional<QByteArray>> capture = screenshotOf(served->application);
        screenshot = co_await std::move(capture);
        if (!self) {
            co_return;
        }
    }
    // A stop while gathering takes the error route, because that resets the streaming flag and the
    // stream task. A plain return would leave the flag set and block later submits.
    if (m_agentStop.stop_requested()) {
        handleAgenticChatError(std::make_exception_ptr(Cancelled()), mode);
        co_return;
    }
    AgentChatRequest request;
    request.deviceId = m_services.deviceId();
    request.sessionId = m_services.currentSessionId().value_or(QString());
    request.message = message;
    request.windowInfo = windowInfo;
    request.screenshot = screenshot;
    request.selectedContextPaths = model.selectedContextPaths();
    // This is the id runAgentStream() stored when a stream last completed, as far as the model
    // still holds one; it ties a follow-up to the earlier answer.
    request.requestId = model.currentAgentRequestId();
    request.mode = mode;
    // A spell with an empty name counts as no spell, and the sticky hint keeps its default.
    if (const std::optional<SpellSummary> spell = model.selectedSpellContextItem(); spell && !spell->name.isEmpty()) {
        request.stickyHint = spell->name;
    }
    request.webSearchEnabled = model.webSearchEnabled();
    request.selectedText = model.selectedText();
    // Started without co_await: the task runs at once up to its first suspension and then goes on
    // alone. The request is copied, since its id is still needed below.
    runAgentStream(request, mode);

    // Queued for a later pass of the event loop, so tracking does not hold up the submit. With
    // this as context the call is dropped if the controller goes first. The captured id is the one
    // sent with the request, as the stream may have stored a newer one by then.
    QTimer::singleShot(0, this, [self, mode, message, requestId = request.requestId] {
        if (!self) {
            return;
        }
        const HintPopupViewModel& model = *self->m_viewModel;
        self->m_services.trackAgenticQuery(AnalyticsManager::AgenticQuery{
            .source = QStringLiteral("hint_popup"),
            .mode = rawValue(mode),
            .bundleId = model.originatingAppBundleId(),
            .appName = model.originatingAppName(),
            .windowTitle = model.originatingAppWindowTitle(),
            .query = message,
            .agentRequestId = requestId.value_or(QString()),
            .webSearchEnabled = model.webSearchEnabled(),
        });
    });
}

// Runs one request to its end. Nobody awaits the result, so each outcome has to be reported
// through the end handlers, except when the controller no longer exists.
QCoro::Task<> HintPopupController::runAgentStream(AgentChatRequest request, AgentAPIMode mode)
{
    QLOG(m_logger, LogLevel::debug, "handleAgenticChatSubmit(mode:)",
         QStringLiteral("🚀 Kicking off agentChatStream for mode: %1. Current requestId: %2")
             .arg(rawValue(mode), request.requestId.value_or(QStringLiteral("nil"))));
    const QPointer<HintPopupController> self(this);
    // Bound to the stop state of this request. The next submit replaces m_agentStop, and a late
    // chunk must still be judged by its own stop.
    const std::stop_token token = m_agentStop.get_token();
    try {
        PayloadConsumer onChunk = [self, mode, token](QString line) -> QCoro::Task<> {
            // Drops lines that arrive after a stop, so the turn no longer grows. The lambda's
            // captures live in the closure and not in the coroutine; that suffices because the
            // body never suspends, and a co_await added here would make them depend on the
            // closure's lifetime.
            if (self && !token.stop_requested()) {
                self->handleAgenticChatStreamChunk(line, mode);
            }
            co_return;
        };
        // Named, not a temporary of the co_await: GCC 12 may destroy such a temporary twice.
        QCoro::Task<QString> stream = m_services.agentChatStream(std::move(request), std::move(onChunk), token);
        const QString requestId = co_await std::move(stream);
        if (!self) {
            co_return;
        }
        // The stream can also end normally after a stop. Throwing sends that case to the catch
        // below, so it is treated as cancelled and its id is not stored.
        if (token.stop_requested()) {
            throw Cancelled();
        }
        QLOG(m_logger, LogLevel::debug, "handleAgenticChatSubmit(mode:)",
             QStringLiteral("✅ AgenticChat stream completed. New Request ID: ") + requestId);
        m_viewModel->setCurrentAgentRequestId(requestId);
        handleAgenticChatStreamComplete(mode);
    } catch (...) {
        // An exception leaving this unawaited task would reach no one and the streaming flag would
        // stay set, hence the catch for all types.
        if (!self) {
            co_return;
        }
        // The token decides, not the exception: after a stop, a transport error caused by breaking
        // off the transfer counts as a cancellation too.
        if (token.stop_requested()) {
            QLOG(m_logger, LogLevel::info, "handleAgenticChatSubmit(mode:)",
                 QStringLiteral("🌀 AgenticChat stream task was cancelled."));
            handleAgenticChatError(std::make_exception_ptr(Cancelled()), mode);
        } else {
            const std::exception_ptr error = std::current_exception();
            QLOG(m_logger, LogLevel::error, "handleAgenticChatSubmit(mode:)",
                 QStringLiteral("❌ Error in agentic chat stream task: ") + printedForm(error));
            handleAgenticChatError(error, mode);
        }
    }
}

// Applies one streamed line to the last turn or to the messages. Error, warning and unreadable
// lines do not end the stream: later lines are still added, and the streaming flag stays set until
// an end handler runs.
void HintPopupController::handleAgenticChatStreamChunk(const QString& chunk, AgentAPIMode mode)
{
    HintPopupViewModel& model = *m_viewModel;
    QLOG(m_logger, LogLevel::debug, "handleAgenticChatStreamChunk(_:mode:)",
         QStringLiteral("📝 [AGENTIC CHUNK] (mode: %1) Raw chunk: '%2'").arg(rawValue(mode), chunk));
    const AgentStreamLine line = AgentStreamLine::parse(chunk);
    switch (line.kind) {
    case AgentStreamLine::Kind::unreadable:
        QLOG(m_logger, LogLevel::error, "handleAgenticChatStreamChunk(_:mode:)",
             QStringLiteral("❌ [AGENTIC CHUNK] Failed to parse JSON chunk: '%1' (mode: %2)")
                 .arg(line.trimmedLine, rawValue(mode)));
        model.setErrorMessage(QStringLiteral("Internal error, please retry!"));
        return;
    case AgentStreamLine::Kind::error:
        QLOG(m_logger, LogLevel::error, "handleAgenticChatStreamChunk(_:mode:)",
             QStringLiteral("❌ [AGENTIC CHUNK] Received error from agent. Full chunk: '%1'. Error payload: %2")
                 .arg(chunk, line.text));
        model.setErrorMessage(QStringLiteral("Agent error: ") + line.text);
        return;
    case AgentStreamLine::Kind::warning:
        QLOG(m_logger, LogLevel::info, "handleAgenticChatStreamChunk(_:mode:)",
             QStringLiteral("[AGENTIC CHUNK] Received warning from agent. Full chunk: '%1'. Warning payload: %2")
                 .arg(chunk, line.text));
        model.setWarningMessage(QStringLiteral("Agent warning: ") + line.text);
        return;
    case AgentStreamLine::Kind::thinking:
        // Only the first thinking line sets the start, so the measured time covers the whole run
        // of them.
        if (!model.agentThinkingStart()) {
            model.setAgentThinkingStart(m_services.now());
        }
        model.appendToLastTurn(line.text, TurnContentKind::thinking);
        return;
    case AgentStreamLine::Kind::paste:
        QLOG(m_logger, LogLevel::debug, "handleAgenticChatStreamChunk(_:mode:)",
             QStringLiteral("📝 [AGENTIC CHUNK] Received paste content: ") + line.text.left(50) + QStringLiteral("..."));
        model.appendToLastTurn(line.text, TurnContentKind::pastePreview);
        return;
    case AgentStreamLine::Kind::result:
        // The first result line after thinking closes the measurement: a start 2500 ms ago gives
        // 2.5 seconds. Clearing the start makes the following result lines skip this block;
        // thinking that resumes later begins a new measurement.
        if (const std::optional<QDateTime> start = model.agentThinkingStart()) {
            const QDateTime now = m_services.now();
            model.setAgentThinkingStart(std::nullopt);
            model.setLastTurnThinkingDuration(double(start->msecsTo(now)) / 1000.0);
        }
        model.appendToLastTurn(line.text, TurnContentKind::response);
        return;
    case AgentStreamLine::Kind::unhandled:
        QLOG(m_logger, LogLevel::debug, "handleAgenticChatStreamChunk(_:mode:)",
             QStringLiteral("ℹ️ [AGENTIC CHUNK] Unhandled keys: [") + line.keys.join(QStringLiteral(", ")) +
                 QStringLiteral("]"));
        return;
    }
}

void HintPopupController::handleAgenticChatStreamComplete(AgentAPIMode mode)
{
    QLOG(m_logger, LogLevel::info, "handleAgenticChatStreamComplete(mode:)",
         QStringLiteral("✅ [AGENTIC COMPLETE] Stream finished (mode: %1)").arg(rawValue(mode)));
    m_isChatStreaming = false;
    m_viewModel->finishPreviewUpdate();
    // A stream can end while still thinking, with no result line to clear the start. Left set, it
    // could make the next turn's duration count from this one.
    m_viewModel->setAgentThinkingStart(std::nullopt);
    m_viewModel->setAgentStreamTask(std::nullopt);
}

// Performs the same reset as a normal completion, then chooses what the user sees. The error must
// not be null, as isCancellation() rethrows it.
void HintPopupController::handleAgenticChatError(std::exception_ptr error, AgentAPIMode mode)
{
    const QString line = QStringLiteral("❌ [AGENTIC ERROR] (mode: %1) ").arg(rawValue(mode)) + printedForm(error);
    QLOG(m_logger, LogLevel::error, "handleAgenticChatError(_:mode:)", line);
    m_isChatStreaming = false;
    m_viewModel->finishPreviewUpdate();
    m_viewModel->setAgentThinkingStart(std::nullopt);
    if (isCancellation(error)) {
        QLOG(m_logger, LogLevel::info, "handleAgenticChatError(_:mode:)",
             QStringLiteral("Agentic generation was cancelled (likely user-initiated stop). No error message set."));
        // Also removes an error that a line of the same stream had set before the stop.
        m_viewModel->setErrorMessage(std::nullopt);
    } else {
        QLOG(m_logger, LogLevel::error, "handleAgenticChatError(_:mode:)", line);
        QLOG(m_logger, LogLevel::error, "handleAgenticChatError(_:mode:)",
             QStringLiteral("Error type: ") + typeName(error));
        // The user gets a fixed text, while the details and the exception type go to the log only.
        m_viewModel->setErrorMessage(QStringLiteral("⚠️ Error communicating with Agent. Please try again."));
    }
    m_viewModel->setAgentStreamTask(std::nullopt);
}
