/*
 * Keeps a state file in step with a rich text field, so that another process can read what arrived
 * in it. Typing, pasting and focus all end in writeState, which gathers everything afresh rather
 * than patching the last file. Pasted images are stored as document resources under numbered
 * names, and imageSizes later finds them again by those names.
 */
#include "TargetTextEdit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimer>
#include <cstdio>

TargetTextEdit::TargetTextEdit(const QString& statePath)
    : m_statePath(statePath)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
    connect(this, &QTextEdit::textChanged, this, &TargetTextEdit::writeState);
}

void TargetTextEdit::writeState()
{
    QJsonObject state;
    state[QStringLiteral("text")] = toPlainText();
    state[QStringLiteral("html")] = toHtml();
    state[QStringLiteral("images")] = QJsonArray::fromStringList(imageSizes());
    state[QStringLiteral("keys")] = QJsonArray::fromStringList(m_keys);
    // The field keeps its focus within the window when another window comes forward, so both are
    // asked.
    state[QStringLiteral("focused")] = hasFocus() && isActiveWindow();
    state[QStringLiteral("window")] = QString::number(window()->winId());
    state[QStringLiteral("title")] = window()->windowTitle();
    // Replaced whole by a rename, so a reader never sees half of it, but not synced to the disk:
    // a sync per key would make the field read keys far slower than an editor does.
    QFile file(m_statePath + QStringLiteral(".new"));
    if (file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(state).toJson()) >= 0) {
        // Closing writes out what is still buffered; only then may the new file take the old one's
        // place. If opening or writing fails, the previous state stays.
        file.close();
        std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(m_statePath).constData());
    }
}

bool TargetTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void TargetTextEdit::insertFromMimeData(const QMimeData* source)
{
    // An image wins over text or HTML offered with it.
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        // A fresh name for each paste: a repeated one would replace the earlier image's resource.
        const QUrl name(QStringLiteral("pasted-image-%1").arg(++m_imageCount));
        document()->addResource(QTextDocument::ImageResource, name, image);
        textCursor().insertImage(name.toString());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

// Records the named keys (Return, Tab, chords) so a test can tell Return from Shift+Return.
void TargetTextEdit::keyPressEvent(QKeyEvent* event)
{
    // The test for empty text comes first, as constFirst needs a character. "a" isn't named,
    // Return is by its control character, and Ctrl+V by its modifier.
    const bool named = event->text().isEmpty() ||
                       QChar::category(event->text().toUcs4().constFirst()) == QChar::Other_Control ||
                       (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool modifierAlone = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control ||
                               event->key() == Qt::Key_Alt || event->key() == Qt::Key_AltGr;
    if (named && !modifierAlone) {
        m_keys << QKeySequence(event->keyCombination()).toString(QKeySequence::PortableText);
    }
    // The key is kept from QTextEdit here, which would paste at once and again after the delay.
    if (m_fetchDelay > 0 && event->matches(QKeySequence::Paste)) {
        QTimer::singleShot(m_fetchDelay, this, &QTextEdit::paste);
    } else {
        QTextEdit::keyPressEvent(event);
    }
    // Written even if the text didn't change, so that a recorded key shows; a delayed paste is
    // written later through textChanged.
    writeState();
}

void TargetTextEdit::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    writeState();
}

QStringList TargetTextEdit::imageSizes() const
{
    QStringList sizes;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                // A resource that yields no image is still listed, as "0x0".
                const QImage image = qvariant_cast<QImage>(
                    document()->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())));
                sizes << QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
            }
        }
    }
    return sizes;
}
