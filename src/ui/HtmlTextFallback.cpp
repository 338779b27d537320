#include "ui/HtmlTextFallback.h"

#include "ui/ReadableFragment.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

HtmlTextFallback::HtmlTextFallback(PasteTurn pasteTurn, SelectionChanged selectionChanged, QWidget* parent)
    : QWidget(parent)
    , m_pasteTurn(std::move(pasteTurn))
    , m_text(new QTextBrowser)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* notice = new QLabel(noticeText);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setWordWrap(true);
    notice->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(notice);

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
    layout->addWidget(m_text);
    setFocusProxy(m_text);
    m_text->installEventFilter(this);
}

bool HtmlTextFallback::eventFilter(QObject* watched, QEvent* event)
{
    // Space on the link Tab reached presses it, as Return does.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QTextCursor cursor = m_text->textCursor();
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && cursor.hasSelection() &&
            cursor.charFormat().isAnchor()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(m_text, &press);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HtmlTextFallback::setFragment(const QString& html)
{
    m_text->setHtml(readableFragmentHtml(html, bool(m_pasteTurn)));
}
