#pragma once

#include "popup/TranscriptHtml.h"
#include "popup/TranscriptPageBuilder.h"
#include "ui/HTMLStringView.h"

#include <QWidget>

class Logger;
class Pasteboard;
class Workspace;

// The popup's conversation as one HTML page: the selection the user brought, then each answered
// question with its reasoning, answer and paste suggestion. Shown only while the popup counts as
// a follow-up; the page is made the first time there is something to show. Ctrl+C copies the
// page's selection, or when nothing is selected the whole transcript, as its HTML and as the text
// a reader sees.
class HistorySectionView : public QWidget {
    Q_OBJECT
public:
    HistorySectionView(Workspace& workspace, Pasteboard& pasteboard, Logger& logger,
                       HTMLStringView::AgentPasteHandler agentPaste, QWidget* parent = nullptr);

    // The transcript to show. However often it changes within one turn of the event loop, the
    // page is given the newest state once; it is given only the blocks that changed and the new
    // text of a long answer's end.
    void setTranscript(const TranscriptState& state, bool isFollowUp);

    QString combinedHistoryHtml() const { return ::combinedHistoryHtml(m_state); }
    const QString& selectedText() const { return m_selectedText; }
    // The page, once made.
    HTMLStringView* htmlView() const { return m_htmlView; }

    // The whole transcript is copied a moment later, once it is made.
    void copyTranscriptSelection();

Q_SIGNALS:
    // The section came into view or left it: the popup's height has to follow.
    void shownChanged();

private:
    void rebuild();
    void noteCopied(const QString& what);

    Workspace& m_workspace;
    Pasteboard& m_pasteboard;
    Logger& m_logger;
    HTMLStringView::AgentPasteHandler m_agentPaste;
    TranscriptState m_state;
    TranscriptPageBuilder m_page;
    bool m_isFollowUp = false;
    bool m_rebuildScheduled = false;
    QString m_selectedText;
    quint64 m_copies = 0;
    HTMLStringView* m_htmlView = nullptr;
};
