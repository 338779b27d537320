/*
 * Shows the conversation as one HTML page while it is a follow-up, and puts the selection or the
 * whole transcript on the clipboard on Command-C. Bursts of changes are merged into one rebuild on
 * the next pass of the event loop. Transcript copies are made on a worker, one at a time with at
 * most one waiting. A shared counter marks outdated copies, and the clipboard's change count
 * protects newer content.
 */
#include "popup/HistorySectionView.h"

#include "core/Logger.h"
#include "platform/Pasteboard.h"
#include "popup/KeyInterceptor.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

HistorySectionView::HistorySectionView(Workspace& workspace, Pasteboard& pasteboard, Logger& logger,
                                       HTMLStringView::AgentPasteHandler agentPaste, TranscriptSource transcript,
                                       QWidget* parent, CopyMaker makeCopy)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_pasteboard(pasteboard)
    , m_logger(logger)
    , m_agentPaste(std::move(agentPaste))
    , m_transcript(std::move(transcript))
    , m_makeCopy(std::move(makeCopy))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    setMinimumHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    new KeyInterceptor(this, [this] {
        QLOG(m_logger, LogLevel::debug, "performKeyEquivalent(with:)",
             QStringLiteral("KeyInterceptorNSView: Command-C detected."));
        copyTranscriptSelection();
    });
    // An explicit hide keeps the section hidden when its parent is shown, until a rebuild finds a
    // follow-up.
    hide();
}

void HistorySectionView::transcriptChanged(bool isFollowUp)
{
    // The latest value wins: calls with true, true and false before the timer fires lead to one
    // rebuild, with false.
    m_isFollowUp = isFollowUp;
    if (!m_rebuildScheduled) {
        m_rebuildScheduled = true;
        QTimer::singleShot(0, this, [this] { rebuild(); });
    }
}

void HistorySectionView::rebuild()
{
    // Cleared first, so a change arriving during the rebuild schedules another one.
    m_rebuildScheduled = false;
    // isHidden() reflects this widget's own state. isVisible() would also be false while the
    // window is closed, and shownChanged would then be emitted without a real switch.
    const bool wasShown = !isHidden();
    if (m_isFollowUp) {
        QLOG(m_logger, LogLevel::debug, "body",
             QStringLiteral("  ✅ Displaying History/Preview Section (combined HTML from HistorySectionView)"));
        // The page view is created at the first follow-up, then kept and reused, even while the
        // section is hidden.
        if (!m_htmlView) {
            m_htmlView = new HTMLStringView(QString(), m_workspace, m_logger, m_agentPaste,
                                            [this](const QString& text) { m_selectedText = text; });
            layout()->addWidget(m_htmlView);
        }
        m_htmlView->setContent(m_page.build(m_transcript()));
    } else {
        QLOG(m_logger, LogLevel::debug, "body",
             QStringLiteral("  ❌ NOT Displaying History/Preview Section (from HistorySectionView)"));
    }
    setVisible(m_isFollowUp);
    if (m_isFollowUp != wasShown) {
        Q_EMIT shownChanged();
    }
}

void HistorySectionView::copyTranscriptSelection()
{
    QLOG(m_logger, LogLevel::debug, "copyTranscriptSelection()",
         QStringLiteral("HistorySectionView: Command-C callback triggered."));
    // A copy still being made or waiting must not overwrite a later one; the one being made stops
    // at its next content.
    ++*m_copies;
    m_waitingCopy.reset();
    if (!m_selectedText.isEmpty()) {
        m_pasteboard.writeText(m_selectedText);
        noteCopied(QStringLiteral("selected text"));
        return;
    }
    // A rich editor takes the HTML, a plain field the text; neither is the markup of the page. A
    // long answer's markup takes the parser seconds, so both are made on a worker thread, and
    // whatever reached the clipboard meanwhile, from another application or from us, is newer.
    if (m_copying) {
        // Remembers the clipboard's state at the key press, not at the later start. If the count
        // is 7 now and 8 when the copy is ready, the result is dropped.
        m_waitingCopy = m_pasteboard.changeCount();
        return;
    }
    copyTranscript(m_pasteboard.changeCount());
}

void HistorySectionView::copyTranscript(long changeCount)
{
    m_copying = true;
    const quint64 copy = *m_copies;
    // The transcript is read here, before the worker starts. The worker captures no pointer to
    // this widget, only its own copies, and its stop test turns true once the counter has moved
    // past this copy's number.
    QtConcurrent::run([makeCopy = m_makeCopy, state = m_transcript(), copies = m_copies, copy] {
        return makeCopy(state, [&copies, copy] { return *copies != copy; });
    })
        .then(this,
              [this, copy, changeCount](const std::optional<TranscriptCopy>& transcript) {
                  if (!transcript) {
                      QLOG(m_logger, LogLevel::debug, "copyTranscriptSelection()",
                           QStringLiteral(
                               "HistorySectionView: A newer Command-C stopped the transcript's copy being made."));
                  }
                  // copyEnded() must come first: if another test cut the condition short,
                  // m_copying would stay set and later transcript copies would only wait.
                  if (copyEnded() || !transcript || copy != *m_copies) {
                      return;
                  }
                  if (m_pasteboard.changeCount() != changeCount) {
                      QLOG(m_logger, LogLevel::debug, "copyTranscriptSelection()",
                           QStringLiteral("HistorySectionView: The clipboard changed while the transcript was being "
                                          "copied; it keeps the newer content."));
                      return;
                  }
                  m_pasteboard.writeHtmlWithText(transcript->html, transcript->text);
                  noteCopied(QStringLiteral("combinedHistoryHtml"));
              })
        .onFailed(this, [this](const std::exception& error) { copyFailed(QString::fromLocal8Bit(error.what())); })
        .onFailed(this, [this] { copyFailed(QStringLiteral("an exception of no standard type")); });
}

bool HistorySectionView::copyEnded()
{
    m_copying = false;
    if (!m_waitingCopy) {
        return false;
    }
    // The waiting slot is emptied before the next copy starts, so it runs once. It takes the
    // current counter value, so it is not outdated from the start.
    copyTranscript(*std::exchange(m_waitingCopy, std::nullopt));
    return true;
}

void HistorySectionView::copyFailed(const QString& error)
{
    QLOG(m_logger, LogLevel::error, "copyTranscriptSelection()",
         QStringLiteral("HistorySectionView: The transcript could not be copied (") + error +
             QStringLiteral("); the clipboard keeps what it held."));
    // A failure must also free the slot and start a waiting copy.
    copyEnded();
}

void HistorySectionView::noteCopied(const QString& what)
{
    QLOG(m_logger, LogLevel::debug, "copyTranscriptSelection()",
         QStringLiteral("HistorySectionView: Copied ") + what + QStringLiteral(" to pasteboard."));
}
