#pragma once

#include "popup/ChatTurn.h"

#include <QList>
#include <QString>
#include <optional>

// What the transcript shows of the popup's thread.
struct TranscriptState {
    std::optional<QString> initialUserSelection;
    QList<ChatTurn> turns;
    bool isPreviewEnabled = false;
    bool isSpreadsheetApp = false; // paste suggestions go in as a table
};

enum class TranscriptContentKind { plainText, html, base64Image, table };

// The whole transcript: the selection the popup opened with, then each answered turn (and the
// turn in progress while previews are on). A paste button carries its turn's position in the
// thread, so hidden turns never shift which suggestion a button pastes.
QString combinedHistoryHtml(const TranscriptState& state);

// Whether the transcript shows the turn at `index`: one answered, or the one in progress while
// previews are on.
bool isShownInTranscript(const TranscriptState& state, qsizetype index);

// One labelled block, followed by its paste suggestion box when there is a suggestion.
QString contentBlockHtml(const QString& label, const QString& content, const std::optional<QString>& thinkingHtml,
                         const QString& style, const std::optional<QString>& pastePreview, std::optional<int> turnIndex,
                         bool isSpreadsheetApp);
// The same with its content already rendered; without a label, the block goes on with the content
// of the one before it. `afterContent` is markup of ours that goes below the content, inside the
// block.
QString renderedContentBlockHtml(const QString& label, const QString& contentHtml,
                                 const std::optional<QString>& thinkingHtml, const QString& style,
                                 const std::optional<QString>& pastePreview, std::optional<int> turnIndex,
                                 bool isSpreadsheetApp, const QString& afterContent = {});

// An image when the whole content (around white space) is a base64 "data:image/" address; markup
// when it holds a tag before anything in it that would swallow the rest; otherwise plain text.
TranscriptContentKind transcriptContentKind(const QString& content);
// The same for a content whose markup ends at `markupEnd`: where an element that would swallow
// the rest begins, else at its end.
TranscriptContentKind transcriptContentKind(const QString& content, qsizetype markupEnd);
// Markup is rendered up to an element that would swallow the rest, and from there on shown as
// the text it is, so none of it goes missing.
QString renderContentHtml(const QString& content, TranscriptContentKind kind);

// A part of a content that is rendered on its own as it would be within the whole.
struct ContentPiece {
    TranscriptContentKind kind = TranscriptContentKind::plainText;
    QString text;
    // Of markup, the start tags that open again the elements open where the piece begins: they
    // go before its text when it is parsed, so it stays inside them (OpenElements).
    QString reopening = {};

    bool operator==(const ContentPiece&) const = default;
};
// The content in pieces of about `length` characters, in order, their texts together the whole
// content (ContentPieces).
QList<ContentPiece> contentPieces(const QString& content, qsizetype length);
QString contentPieceHtml(const ContentPiece& piece);
// The address an image content is shown from: the content itself, or its base64 text as a PNG.
QString base64ImageAddress(const QString& content);
// Markup that came with the content (an answer, a suggestion, a selection) as the page takes it:
// held escaped in a box of its own that the page's script parses apart from the transcript, so
// none of its tags can close, reach or cover anything around it. Markup that would load from the
// network is shown as text instead. Elements nested deeper than a page nests them are left out,
// their text kept (shallowMarkup).
QString sandboxedMarkupHtml(const QString& markup);
QString thinkingBlockHtml(const ChatTurn& turn);
// Rows at line feeds and cells at tabs, empty ones kept.
QString spreadsheetTableHtml(const QString& text);
