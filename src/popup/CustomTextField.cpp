/*
 * A plain text editor that sets its own fixed height from its wrapped lines, so it needs no scroll
 * bars. Text changes, a new placeholder and resizing all lead to fitHeight. A key goes first to
 * the question history, then to the field's own shortcuts, and to QPlainTextEdit only when neither
 * takes it. m_settingText tells text written by setText from the user's edits.
 */
#include "popup/CustomTextField.h"

#include "EmojiSequenceHighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <cmath>

namespace {

// The keypad modifier is not among them, so an arrow key that carries it can still recall.
constexpr Qt::KeyboardModifiers kHeldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

CustomTextField::CustomTextField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("CustomTextField { background: transparent; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // No pointer is kept: the document becomes the highlighter's parent and deletes it.
    new EmojiSequenceHighlighter(document());
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        if (!m_settingText) {
            Q_EMIT textEdited(toPlainText());
        }
    });
    fitHeight();
}

void CustomTextField::setText(const QString& text)
{
    // Leaves caret and undo history alone when nothing changes; setPlainText would reset both. It
    // also lets a receiver of textEdited write the same text back harmlessly.
    if (text == toPlainText()) {
        return;
    }
    // textChanged fires inside setPlainText, so the flag must be set around it; the height is
    // still fitted, but textEdited stays silent.
    m_settingText = true;
    setPlainText(text);
    moveCursor(QTextCursor::End);
    m_settingText = false;
}

void CustomTextField::setPlaceholderText(const QString& text)
{
    QPlainTextEdit::setPlaceholderText(text);
    fitHeight();
}

void CustomTextField::keyPressEvent(QKeyEvent* event)
{
    if (handleHistoryKey(*event) || handleEditingShortcut(*event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool CustomTextField::handleHistoryKey(const QKeyEvent& event)
{
    const bool up = event.key() == Qt::Key_Up;
    if ((!up && event.key() != Qt::Key_Down) || (event.modifiers() & kHeldModifiers) || !m_history.isRecallAllowed) {
        return false;
    }
    // Positions count UTF-16 units, like the text's length: a caret after an emoji is at the end.
    const int caret = textCursor().selectionStart();
    // The count includes the document's closing paragraph mark: "abc" counts 4 and ends at 3. In
    // an empty field start and end are both 0, so both arrows recall.
    const int end = document()->characterCount() - 1;
    if ((up && caret != 0) || (!up && caret != end) || !m_history.isRecallAllowed()) {
        return false;
    }
    if (up) {
        // Only isRecallAllowed is tested for being empty, so a history that sets it has to provide
        // both steps too.
        m_history.navigateUp();
    } else {
        m_history.navigateDown();
    }
    return true;
}

bool CustomTextField::handleEditingShortcut(const QKeyEvent& event)
{
    // With Shift held the key is left to the base class.
    if (!event.modifiers().testFlag(Qt::ControlModifier) || event.modifiers().testFlag(Qt::ShiftModifier)) {
        return false;
    }
    switch (event.key()) {
    case Qt::Key_X:
        cut();
        return true;
    case Qt::Key_C:
        copy();
        return true;
    case Qt::Key_V:
        paste();
        return true;
    case Qt::Key_A:
        selectAll();
        return true;
    case Qt::Key_Z:
        undo();
        return true;
    default:
        return false;
    }
}

int CustomTextField::heightForText() const
{
    // The plain text layout measures its document in lines; an empty field shows its whole
    // placeholder, wrapped like the text.
    int lines = std::max(1, int(std::ceil(document()->documentLayout()->documentSize().height())));
    if (document()->isEmpty() && !placeholderText().isEmpty()) {
        const int width = viewport()->width() - 2 * int(document()->documentMargin());
        const QRect placeholder =
            fontMetrics().boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, placeholderText());
        // Rounds up to whole lines: a placeholder 35 high at a line spacing of 17 gives (35 + 16)
        // / 17 = 3.
        lines = std::max(lines, (placeholder.height() + fontMetrics().lineSpacing() - 1) / fontMetrics().lineSpacing());
    }
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + margins.top() +
           margins.bottom();
}

void CustomTextField::fitHeight()
{
    const int height = heightForText();
    // Ends the round trip in which setFixedHeight causes a resizeEvent that calls back here. The
    // minimum is compared too, as a layout may have given the right height without it being fixed.
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
        updateGeometry();
    }
}

QSize CustomTextField::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), heightForText()};
}

QSize CustomTextField::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightForText()};
}

void CustomTextField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A narrower field wraps into more lines.
    fitHeight();
}
