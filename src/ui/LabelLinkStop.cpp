#include "LabelLinkStop.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

struct LinkPlace {
    QString href;
    QString words;
    // In the label's own coordinates.
    QRectF area;
};

// The part of `block` that its characters [from, to) take, one rectangle across the lines they wrap over.
QRectF textArea(const QTextBlock& block, int from, int to)
{
    QRectF area;
    const QTextLayout* layout = block.layout();
    for (int index = 0; index < layout->lineCount(); ++index) {
        const QTextLine line = layout->lineAt(index);
        const int start = std::max(from, line.textStart());
        const int end = std::min(to, line.textStart() + line.textLength());
        if (start < end) {
            const qreal left = line.cursorToX(start);
            area |= QRectF(left, line.y(), line.cursorToX(end) - left, line.height());
        }
    }
    return area;
}

// Lays the label's text out as the label does (a document with no margin of its own, as wide as the
// label's contents less its margin, aligned in it as the label aligns it) and finds its first link.
LinkPlace firstLink(const QLabel& label)
{
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setAlignment(label.alignment());
    option.setWrapMode(label.wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    document.setDefaultTextOption(option);
    document.setHtml(label.text());
    const QRectF contents =
        label.contentsRect().marginsRemoved(QMargins(label.margin(), label.margin(), label.margin(), label.margin()));
    document.setTextWidth(contents.width());

    LinkPlace link;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QPointF blockOrigin = document.documentLayout()->blockBoundingRect(block).topLeft();
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextCharFormat format = piece.fragment().charFormat();
            if (!format.isAnchor() || (!link.href.isEmpty() && format.anchorHref() != link.href)) {
                continue;
            }
            link.href = format.anchorHref();
            link.words += piece.fragment().text();
            const int from = piece.fragment().position() - block.position();
            link.area |= textArea(block, from, from + piece.fragment().length()).translated(blockOrigin);
        }
    }
    // The label centres or lowers the text in its height itself, when it is taller than the text.
    const qreal spare = std::max(0.0, contents.height() - document.size().height());
    const Qt::Alignment vertical = label.alignment() & Qt::AlignVertical_Mask;
    const qreal top = vertical & Qt::AlignBottom ? spare : vertical & Qt::AlignVCenter ? spare / 2 : 0;
    link.area.translate(contents.topLeft() + QPointF(0, top));
    return link;
}

} // namespace

LabelLinkStop::LabelLinkStop(QLabel* label)
    : QWidget(label)
    , m_label(label)
{
    setObjectName(QStringLiteral("labelLinkStop"));
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->installEventFilter(this);
    placeOverLink();
}

void LabelLinkStop::placeOverLink()
{
    const LinkPlace link = firstLink(*m_label);
    m_href = link.href;
    setAccessibleName(link.words);
    setGeometry(link.area.toAlignedRect());
    setVisible(!m_href.isEmpty());
}

bool LabelLinkStop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::ContentsRectChange:
            placeOverLink();
            break;
        default:
            break;
        }
    }
    return false;
}

void LabelLinkStop::keyPressEvent(QKeyEvent* event)
{
    // Keypad Enter carries the keypad flag; any other modifier makes it someone else's chord.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const QList<int> activating{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
    if (!plain || !activating.contains(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT m_label->linkActivated(m_href);
}
