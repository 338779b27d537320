#include "ui/HtmlTextFallback.h"

#include "platform/InertTextDocument.h"
#include "ui/ReadableContent.h"
#include "ui/ReadableFragment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The reader this close to the end is at the end.
constexpr int kEndMargin = 4;

} // namespace

HtmlTextFallback::HtmlTextFallback(PasteTurn pasteTurn, SelectionChanged selectionChanged, QWidget* parent)
    : QWidget(parent)
    , m_pasteTurn(std::move(pasteTurn))
    , m_text(new QTextBrowser)
    , m_readable(new ReadableContent(bool(m_pasteTurn), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* notice = new QLabel(noticeText);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setWordWrap(true);
    notice->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(notice);

    // A browser's own document reads the files its text names. Its text is only ever readable text,
    // which shows no picture.
    m_text->setDocument(new InertTextDocument(InertTextDocument::Pictures::blank, m_text));
    // The text is edited where it changed; no edit is kept to undo.
    m_text->document()->setUndoRedoEnabled(false);
    connect(m_readable, &ReadableContent::changed, this, &HtmlTextFallback::showBlocks);
    connect(m_readable, &ReadableContent::lastBlockGrew, this, &HtmlTextFallback::growLastBlock);
    // Its own links only: nothing opens a page or a file.
    m_text->setOpenLinks(false);
    m_text->setOpenExternalLinks(false);
    connect(m_text, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const std::optional<int> turn = pasteLinkTurn(link);
        if (turn && m_pasteTurn) {
            m_pasteTurn(*turn);
        }
    });
    connect(m_text, &QTextBrowser::selectionChanged, this, [this, selectionChanged = std::move(selectionChanged)] {
        if (selectionChanged) {
            selectionChanged(m_text->textCursor().selection().toPlainText());
        }
    });
    QScrollBar* const bar = m_text->verticalScrollBar();
    // The reader's own scrolls follow the reader's input: the scroll bar's actions, the keys, the
    // wheel and the mouse in the text. The text's other moves (a new layout, after which it may
    // put its start in view) are not the reader's and do not move what is shown.
    connect(bar, &QAbstractSlider::actionTriggered, this, &HtmlTextFallback::readerActed);
    m_text->installEventFilter(this);
    m_text->viewport()->installEventFilter(this);
    connect(bar, &QScrollBar::valueChanged, this, &HtmlTextFallback::scrolled);
    // The text is laid out a while after it is set, and grows meanwhile.
    connect(bar, &QScrollBar::rangeChanged, this, &HtmlTextFallback::holdPlace);
    layout->addWidget(m_text);
    setFocusProxy(m_text);
}

bool HtmlTextFallback::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_mouseHeld = true;
        readerActed();
        break;
    case QEvent::MouseButtonRelease:
        m_mouseHeld = false;
        readerActed();
        break;
    case QEvent::KeyPress:
        if (pressesLinkBySpace(watched, static_cast<QKeyEvent*>(event))) {
            return true;
        }
        readerActed();
        break;
    case QEvent::Wheel:
        readerActed();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Space on the link Tab reached presses it, as Return does.
bool HtmlTextFallback::pressesLinkBySpace(QObject* watched, const QKeyEvent* key)
{
    const QTextCursor cursor = m_text->textCursor();
    if (watched != m_text || key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier ||
        !cursor.hasSelection() || !cursor.charFormat().isAnchor()) {
        return false;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(m_text, &press);
    return true;
}

void HtmlTextFallback::readerActed()
{
    m_readerActed = true;
    QTimer::singleShot(0, this, [this] { m_readerActed = false; });
}

void HtmlTextFallback::setContent(const HtmlPageContent& content)
{
    m_readable->setContent(content);
}

void HtmlTextFallback::showBlocks(qsizetype keep, const QList<QTextDocumentFragment>& blocks)
{
    QTextCursor cursor = changeAtEnd();
    if (keep < m_blockStarts.size()) {
        cursor.setPosition(m_blockStarts.at(keep), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        m_blockStarts.resize(keep);
    }
    for (const QTextDocumentFragment& block : blocks) {
        m_blockStarts.append(cursor.position());
        if (block.isEmpty()) {
            continue;
        }
        if (cursor.position() > 0) {
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        cursor.insertFragment(block);
    }
    changeDone();
}

void HtmlTextFallback::growLastBlock(int dropped, const QTextDocumentFragment& rest)
{
    QTextCursor cursor = changeAtEnd();
    cursor.setPosition(cursor.position() - dropped, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertFragment(rest);
    changeDone();
}

QTextCursor HtmlTextFallback::changeAtEnd()
{
    // The reader's input came before: the moves of the new text are not the reader's.
    m_readerActed = false;
    m_holding = true;
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

void HtmlTextFallback::changeDone()
{
    m_holding = false;
    holdPlace();
}

void HtmlTextFallback::scrolled(int position)
{
    if (m_holding) {
        return;
    }
    if (!m_readerActed && !m_mouseHeld) {
        holdPlace();
        return;
    }
    // One scroll for each input (a key, a turn of the wheel), any number while the mouse is held.
    m_readerActed = false;
    m_follows = position >= m_text->verticalScrollBar()->maximum() - kEndMargin;
    m_place = position;
}

void HtmlTextFallback::holdPlace()
{
    QScrollBar* const bar = m_text->verticalScrollBar();
    m_holding = true;
    bar->setValue(m_follows ? bar->maximum() : m_place);
    m_holding = false;
}
