#pragma once

#include "popup/TranscriptHtml.h"
#include "popup/TranscriptPageBuilder.h"
#include "popup/TranscriptText.h"
#include "ui/HTMLStringView.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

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
    // The transcript as its owner holds it now. The section asks for it when it makes the page and
    // when it copies it, and keeps none of it in between: a streaming answer it held on to would be
    // shared, and the answer's next line would copy all of it.
    using TranscriptSource = std::function<TranscriptState()>;
    // Makes the whole transcript's copy on a worker thread (transcriptReadableCopy).
    using CopyMaker =
        std::function<std::optional<TranscriptCopy>(const TranscriptState&, const std::function<bool()>& givenUp)>;

    HistorySectionView(Workspace& workspace, Pasteboard& pasteboard, Logger& logger,
                       HTMLStringView::AgentPasteHandler agentPaste, TranscriptSource transcript,
                       QWidget* parent = nullptr, CopyMaker makeCopy = transcriptReadableCopy);

    // The transcript changed. However often it changes within one turn of the event loop, the page
    // is given the newest transcript once; it is given only the blocks that changed and the new
    // text of a long answer's end.
    void transcriptChanged(bool isFollowUp);

    const QString& selectedText() const { return m_selectedText; }
    // The page, once made.
    HTMLStringView* htmlView() const { return m_htmlView; }

    // The whole transcript is copied a moment later, once it is made. One copy is made at a time:
    // a press while one is being made gives that one up at its next content, and the newest
    // press's copy is made once it stopped.
    void copyTranscriptSelection();

Q_SIGNALS:
    // The section came into view or left it: the popup's height has to follow.
    void shownChanged();

private:
    void rebuild();
    // Makes the whole transcript's copy on a worker thread; it lands unless the clipboard's change
    // count moved from `changeCount`.
    void copyTranscript(long changeCount);
    // The copy being made is over, made or not: the one waiting, if any, is made next. Returns
    // whether one was.
    bool copyEnded();
    // Making the copy threw `error`: it is logged, and the next Ctrl+C copies again.
    void copyFailed(const QString& error);
    void noteCopied(const QString& what);

    Workspace& m_workspace;
    Pasteboard& m_pasteboard;
    Logger& m_logger;
    HTMLStringView::AgentPasteHandler m_agentPaste;
    TranscriptSource m_transcript;
    CopyMaker m_makeCopy;
    TranscriptPageBuilder m_page;
    bool m_isFollowUp = false;
    bool m_rebuildScheduled = false;
    QString m_selectedText;
    // Presses of Ctrl+C so far; the worker reads it to stop making a copy a newer press replaced.
    std::shared_ptr<std::atomic<quint64>> m_copies = std::make_shared<std::atomic<quint64>>(0);
    // Until the worker's copy is taken, whether or not it is done.
    bool m_copying = false;
    // The change count at the newest press, while its copy waits for the one being made.
    std::optional<long> m_waitingCopy;
    HTMLStringView* m_htmlView = nullptr;
};
