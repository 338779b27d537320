#include "popup/TranscriptText.h"

#include "core/HtmlTagPattern.h"
#include "platform/HtmlReadableText.h"

#include <algorithm>

namespace {

// What the page shows of one text: markup rendered up to an element that would swallow the rest,
// markup that would load from the network shown as the text it is; an image leaves nothing.
QString readableContent(const QString& content, TranscriptContentKind kind)
{
    if (kind == TranscriptContentKind::base64Image) {
        return QString();
    }
    if (kind != TranscriptContentKind::html) {
        // Text, and a table's rows and cells, are shown as written.
        return content;
    }
    QString text;
    for (const ContentPiece& piece : contentPieces(content, std::max<qsizetype>(content.size(), 1))) {
        const bool rendered = piece.kind == TranscriptContentKind::html && !containsExternalResourceTag(piece.text);
        text += rendered ? htmlReadableText(piece.text) : piece.text;
    }
    return text;
}

QString block(const QString& label, const QString& content, TranscriptContentKind kind)
{
    const QString text = readableContent(content, kind);
    return text.isEmpty() ? label : label + u'\n' + text;
}

} // namespace

QString transcriptReadableText(const TranscriptState& state)
{
    QStringList blocks;
    if (state.initialUserSelection && !state.initialUserSelection->isEmpty()) {
        const QString& selection = *state.initialUserSelection;
        blocks.append(block(QStringLiteral("Selected Text"), selection, transcriptContentKind(selection)));
    }
    for (qsizetype index = 0; index < state.turns.size(); ++index) {
        if (!isShownInTranscript(state, index)) {
            continue;
        }
        const ChatTurn& turn = state.turns.at(index);
        const QString response = turn.response.value_or(QString());
        blocks.append(block(QStringLiteral("Query: ") + turn.query, response, transcriptContentKind(response)));
        if (turn.pastePreview && !turn.pastePreview->isEmpty()) {
            const QString& preview = *turn.pastePreview;
            const TranscriptContentKind kind =
                state.isSpreadsheetApp ? TranscriptContentKind::table : transcriptContentKind(preview);
            blocks.append(block(QStringLiteral("Agent Suggestion (Paste):"), preview, kind));
        }
    }
    return blocks.join(QStringLiteral("\n\n"));
}
