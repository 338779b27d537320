#include "popup/HistorySectionView.h"

#include "core/Logger.h"
#include "platform/Pasteboard.h"
#include "popup/KeyInterceptor.h"
#include "popup/TranscriptText.h"

#include <QTimer>
#include <QVBoxLayout>

HistorySectionView::HistorySectionView(Workspace& workspace, Pasteboard& pasteboard, Logger& logger,
                                       HTMLStringView::AgentPasteHandler agentPaste, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_pasteboard(pasteboard)
    , m_logger(logger)
    , m_agentPaste(std::move(agentPaste))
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
    hide();
}

void HistorySectionView::setTranscript(const TranscriptState& state, bool isFollowUp)
{
    m_state = state;
    m_isFollowUp = isFollowUp;
    if (!m_rebuildScheduled) {
        m_rebuildScheduled = true;
        QTimer::singleShot(0, this, [this] { rebuild(); });
    }
}

void HistorySectionView::rebuild()
{
    m_rebuildScheduled = false;
    const bool wasShown = !isHidden();
    if (m_isFollowUp) {
        QLOG(m_logger, LogLevel::debug, "body",
             QStringLiteral("  ✅ Displaying History/Preview Section (combined HTML from HistorySectionView)"));
        if (!m_htmlView) {
            m_htmlView = new HTMLStringView(QString(), m_workspace, m_logger, m_agentPaste,
                                            [this](const QString& text) { m_selectedText = text; });
            layout()->addWidget(m_htmlView);
        }
        m_htmlView->setContent(m_page.build(m_state));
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
    const bool hasSelection = !m_selectedText.isEmpty();
    if (hasSelection) {
        m_pasteboard.writeText(m_selectedText);
    } else {
        // A rich editor takes the page's source; a plain field the text a reader sees, which is
        // not the markup of the page.
        m_pasteboard.writeHtmlWithText(combinedHistoryHtml(), transcriptReadableText(m_state));
    }
    QLOG(m_logger, LogLevel::debug, "copyTranscriptSelection()",
         QStringLiteral("HistorySectionView: Copied ") +
             (hasSelection ? QStringLiteral("selected text") : QStringLiteral("combinedHistoryHtml")) +
             QStringLiteral(" to pasteboard."));
}
