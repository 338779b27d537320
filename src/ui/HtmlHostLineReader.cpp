/*
 * Cuts incoming bytes into lines and turns each into a JSON object or the reason it was dropped,
 * in order of arrival.
 */
#include "ui/HtmlHostLineReader.h"

#include <QJsonDocument>

HtmlHostLineReader::HtmlHostLineReader(qsizetype lineLimit)
    : m_splitter(lineLimit)
{
}

QList<HtmlHostLineReader::Line> HtmlHostLineReader::read(QByteArrayView bytes)
{
    m_splitter.append(bytes);
    QList<Line> lines;
    while (m_splitter.hasLine()) {
        const LineSplitter::Line line = m_splitter.takeLine();
        if (line.droppedLength > 0) {
            lines.append(QStringLiteral("a line of %1 bytes, over the limit").arg(line.droppedLength));
            continue;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.bytes, &error);
        // Tests the document rather than the error, as valid JSON need not be an object: [1]
        // parses without error and gets the fixed text, while a broken line gets the parser's
        // message.
        if (!document.isObject()) {
            lines.append(error.error != QJsonParseError::NoError ? error.errorString()
                                                                 : QStringLiteral("not a JSON object"));
            continue;
        }
        lines.append(document.object());
    }
    return lines;
}
