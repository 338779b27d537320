#include "AnswerPage.h"
#include "platform/HtmlReadableText.h"
#include "popup/TranscriptText.h"
#include "ui/HTMLStringView.h"
#include "ui/ReadableContent.h"

#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList wordsOf(const QString& text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return text.split(spaces, Qt::SkipEmptyParts);
}

// Whether `words` come one after the other, in order, among the words of `text`.
bool holdsInOrder(const QString& text, const QStringList& words)
{
    const QString all = u' ' + wordsOf(text).join(u' ') + u' ';
    return all.contains(u' ' + words.join(u' ') + u' ');
}

// Whether the text view, making its text for `state` as it does, comes to show `words` in order.
bool textViewShows(const TranscriptState& state, const QStringList& words)
{
    ReadableContent readable(false);
    QString made;
    QObject::connect(&readable, &ReadableContent::changed, [&](qsizetype, const QList<QTextDocumentFragment>& blocks) {
        for (const QTextDocumentFragment& block : blocks) {
            made += block.toPlainText() + u'\n';
        }
    });
    readable.setContent(HtmlPageContent::of(combinedHistoryHtml(state)));
    return QTest::qWaitFor([&] { return holdsInOrder(made, words); }, 5000);
}

} // namespace

// An answer written as a whole document, or with the tags of a document or of its head inside its
// text: the readable text holds the very words the page shows, and the text view and the whole
// transcript's copy show them all, none hidden by such a tag.
TEST(AnswerWords, TagsOfAHeadOrAWholeDocumentHideNoWordThePageShows)
{
    const QString answers[] = {
        QStringLiteral("<p>VORWORT <head> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT <HEAD profile=\"a>b\"> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT</p><head>KOPF</head><p>NACHWORT</p>"),
        QStringLiteral("<p>VORWORT </head> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT <html lang=\"de\"> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT <body bgcolor=\"red\"> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT </body> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT </html> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT <base href=\"https://example.com/\"> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT <meta charset=\"utf-8\"> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT <title>TITEL</title> NACHWORT</p>"),
        QStringLiteral("<p>VORWORT <frameset cols=\"50%,50%\"> NACHWORT</p>"),
        QStringLiteral("<html><head><title>TITEL</title><meta charset=\"utf-8\"></head>"
                       "<body><p>VORWORT</p><p>NACHWORT</p></body></html>"),
        QStringLiteral("<html><head>KOPF</head><body><p>VORWORT</p></body></html>"),
    };
    AnswerPage shown;
    HTMLStringView& view = shown.view;
    PageProbe& page = shown.page;
    int row = 0;
    for (const QString& answer : answers) {
        const std::string name = answer.toStdString();
        // Each row asks a question of its own, so the page's content is known to be the row's.
        const QString question = QStringLiteral("frage%1").arg(++row);
        const TranscriptState state = answered(question, answer);
        view.setContent(combinedHistoryHtml(state));
        ASSERT_TRUE(page.waitFor(QStringLiteral("document.getElementById('content').textContent.includes('%1') && "
                                                "document.querySelector('.sandboxed-markup') !== null")
                                     .arg(question)))
            << name;
        const QStringList shown =
            wordsOf(page.evaluate(QStringLiteral("document.querySelector('.sandboxed-markup').innerText")).toString());

        EXPECT_EQ(wordsOf(htmlReadableText(answer)).join(u' ').toStdString(), shown.join(u' ').toStdString()) << name;
        EXPECT_TRUE(textViewShows(state, shown)) << "the text view: " << name;
        const std::optional<TranscriptCopy> copy = transcriptReadableCopy(state);
        ASSERT_TRUE(copy) << name;
        EXPECT_TRUE(holdsInOrder(copy->text, shown)) << "the copy: " << name;
        EXPECT_TRUE(holdsInOrder(htmlReadableText(copy->html), shown)) << "the copy's markup: " << name;
    }
}
