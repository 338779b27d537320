// The transcript built from any selection, question, reasoning, answer and paste suggestion: the
// page's own structure comes through whatever they hold (its blocks balanced, one "Paste to App"
// button for each suggestion shown, every link closed), since none of their markup reaches the
// page unescaped. The one-pass tag tests also answer as the patterns they stand for, and the test
// for elements that swallow the rest of a text finishes on any text. A long content's pieces
// are the whole of it as shown, each one of markup is cut where nothing is cut in two, and so
// still with the elements open before it opened again; a content cut as it grows is cut as it
// would be afresh.
#include "core/HtmlTagPattern.h"
#include "platform/PictureBound.h"
#include "popup/ContentPieces.h"
#include "popup/TranscriptHtml.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

// Unicode case folding makes the long s and the Kelvin sign an "s" and a "k" for the pattern; a
// tag name in HTML is ASCII.
bool foldsOntoAsciiLetters(const QString& text)
{
    return text.contains(QChar(0x017F)) || text.contains(QChar(0x212A));
}

void checkScansAgainstPatterns(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z][A-Za-z0-9]*[^>]*>"));
    static const QRegularExpression external(
        QStringLiteral(
            R"re(<\s*(script|link|img|iframe|audio|video)[^>]*(src|href)\s*=\s*("|')(http|https|//)[^"']*(?:"|')[^>]*>)re"),
        QRegularExpression::CaseInsensitiveOption);
    if (containsHtmlTag(text) != tag.match(text).hasMatch()) {
        std::abort();
    }
    if (!foldsOntoAsciiLetters(text) && containsExternalResourceTag(text) != external.match(text).hasMatch()) {
        std::abort();
    }
    // Markup to render holds a tag, whatever swallows or does not swallow the rest.
    if (isRenderableMarkup(text) && !containsHtmlTag(text)) {
        std::abort();
    }
}

// Pieces of any length are the whole content, each markup piece parsed on its own with its
// elements opened again swallows nothing, and each but the last ends outside any tag, comment or
// raw-text element: an element left open just after it (after a paragraph, which ends a drawing
// or formula, where nothing is raw text) is where the rest would be swallowed from. Cut after its
// first half was, the content is cut as it is at once.
void checkPieces(const QString& text, qsizetype length)
{
    const QList<ContentPiece> pieces = contentPieces(text, length);
    ContentPieces growing(length);
    growing.update(text.first(text.size() / 2));
    if (growing.update(text) != pieces) {
        std::abort();
    }
    QString whole;
    qsizetype markupPieces = 0;
    for (const ContentPiece& piece : pieces) {
        whole += piece.text;
        markupPieces += piece.kind == TranscriptContentKind::html ? 1 : 0;
    }
    // As shown, the content's pictures past their bound are left out, and a content that is one
    // such picture shows as nothing.
    PictureBound pictures;
    const QString& shown = pictures.update(text);
    const bool leftOutWhole = pieces.size() == 1 && pieces.front() == ContentPiece{};
    if (whole != shown && !leftOutWhole) {
        std::abort();
    }
    for (qsizetype index = 0; index < markupPieces; ++index) {
        const QString& piece = pieces.at(index).text;
        const QString parsed = pieces.at(index).reopening + piece;
        if (pieces.at(index).kind != TranscriptContentKind::html || piece.isEmpty() || swallowsTheRest(parsed)) {
            std::abort();
        }
        if (index + 1 < markupPieces &&
            swallowingStart(QString(parsed + QStringLiteral("<p><style>"))) != parsed.size() + 3) {
            std::abort();
        }
    }
}

void checkStructure(const TranscriptState& state)
{
    const QString html = combinedHistoryHtml(state);
    qsizetype pasteBoxes = 0;
    for (qsizetype index = 0; index < state.turns.size(); ++index) {
        const ChatTurn& turn = state.turns.at(index);
        const bool shown =
            turn.hasResponse() || (index == state.turns.size() - 1 && turn.isStreaming && state.isPreviewEnabled);
        pasteBoxes += shown && turn.pastePreview && !turn.pastePreview->isEmpty() ? 1 : 0;
    }
    if (html.count(QLatin1String("<div")) != html.count(QLatin1String("</div>")) ||
        html.count(QLatin1String("<button")) != pasteBoxes ||
        html.count(QLatin1String("<a ")) != html.count(QLatin1String("</a>")) ||
        html.count(QLatin1String("<script")) != 0 || html.count(QLatin1String("<style")) != 0) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    // The first byte sets the flags; the rest, cut at NUL bytes, is the selection, the question,
    // the reasoning, the answer and the paste suggestion.
    const uint8_t flags = data[0];
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\0');
    const auto part = [&](qsizetype at) { return at < parts.size() ? QString::fromUtf8(parts.at(at)) : QString(); };

    TranscriptState state;
    state.isPreviewEnabled = (flags & 1) != 0;
    state.isSpreadsheetApp = (flags & 2) != 0;
    if (flags & 4) {
        state.initialUserSelection = part(0);
    }
    ChatTurn turn = ChatTurn::begun(part(1));
    turn.thinking = part(2);
    turn.thinkingDuration = (flags & 8) ? std::optional<double>((flags >> 4) * 1.5) : std::nullopt;
    turn.response = part(3);
    turn.pastePreview = part(4);
    turn.isStreaming = (flags & 16) != 0;
    // The same turn before and after an unanswered one: buttons keep their positions.
    ChatTurn unanswered = ChatTurn::begun(part(1));
    state.turns = {turn, unanswered, turn};

    checkStructure(state);
    for (const QByteArray& bytes : parts) {
        checkScansAgainstPatterns(QString::fromUtf8(bytes));
        checkPieces(QString::fromUtf8(bytes), 1 + flags % 64);
    }
    return 0;
}
