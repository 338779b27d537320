#include "TestImages.h"
#include "UnwrittenPipe.h"

#include "platform/HtmlReadableText.h"
#include "ui/HtmlTextFallback.h"
#include "ui/ReadableContent.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

bool showsAll(const QString& text, const QStringList& words)
{
    return std::all_of(words.cbegin(), words.cend(), [&](const QString& word) { return text.contains(word); });
}

// An answer as the transcript holds it.
HtmlPageContent answerBlock(const QString& markup)
{
    return HtmlPageContent::of(
        QStringLiteral("<div class='content-wrapper'><div class='sandboxed-markup' data-markup=\"%1\"></div></div>")
            .arg(markup.toHtmlEscaped()));
}

// The size the text view lays its first image out at.
QSize firstImageSize(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextCharFormat format = piece.fragment().charFormat();
            if (format.isImageFormat()) {
                return document.documentLayout()
                    ->handlerForObject(QTextFormat::ImageObject)
                    ->intrinsicSize(&document, piece.fragment().position(), format)
                    .toSize();
            }
        }
    }
    return QSize();
}

} // namespace

// Markup of an answer that names a local file, in any of the ways Qt's rich text reads one, opens
// nothing: not where the readable text and the whole transcript's copy read it, not where the text
// view makes its blocks on its worker, not in the text view itself as it lays out and draws. Each
// names a pipe no one writes to, which would hold a reader of it for ever; the answer's words are
// read all the same.
TEST(OutsideMarkup, NoReaderOpensWhatTheMarkupNames)
{
    UnwrittenPipe pipe;
    const QString file = pipe.path();
    const QStringList around{QStringLiteral("VORWORT"), QStringLiteral("NACHWORT")};
    const QStringList cell{QStringLiteral("ZELLE")};
    struct Row {
        QString markup;
        QStringList words;
    };
    const Row rows[] = {
        {QStringLiteral("<p>VORWORT</p><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"><p>NACHWORT</p>")
             .arg(file),
         around},
        {QStringLiteral("<table><tr><td background=\"%1\">ZELLE</td></tr></table>").arg(file), cell},
        {QStringLiteral("<table background=\"%1\"><tr><td>ZELLE</td></tr></table>").arg(file), cell},
        {QStringLiteral("<body background=\"%1\"><p>VORWORT</p><p>NACHWORT</p></body>").arg(file), around},
        {QStringLiteral("<p style=\"background-image:url(%1)\">VORWORT</p><p>NACHWORT</p>").arg(file), around},
        {QStringLiteral("<p style=\"background:url(%1)\">VORWORT</p><p>NACHWORT</p>").arg(file), around},
        {QStringLiteral("<p>VORWORT<img src=\"%1\">NACHWORT</p>").arg(file), around},
        {QStringLiteral("<p>VORWORT<img src=\"%1\">NACHWORT</p>").arg(UnwrittenPipe::name()), around},
        {QStringLiteral("<p>VORWORT<img src=\"file://%1\">NACHWORT</p>").arg(file), around},
    };
    for (const Row& row : rows) {
        const std::string name = row.markup.toStdString();

        ReadableMarkup copied;
        EXPECT_TRUE(pipe.endsInTime([&] { copied = htmlReadableMarkup(row.markup); })) << "the copy: " << name;
        EXPECT_TRUE(showsAll(copied.text, row.words)) << name;
        EXPECT_TRUE(showsAll(copied.html, row.words)) << name;

        ReadableContent readable(false);
        QString made;
        QObject::connect(&readable, &ReadableContent::changed,
                         [&](qsizetype, const QList<QTextDocumentFragment>& blocks) {
                             for (const QTextDocumentFragment& block : blocks) {
                                 made += block.toPlainText();
                             }
                         });
        EXPECT_TRUE(pipe.endsInTime([&] {
            readable.setContent(answerBlock(row.markup));
            EXPECT_TRUE(QTest::qWaitFor([&] { return showsAll(made, row.words); }, 10000)) << name;
        })) << "the text view's blocks: "
            << name;

        HtmlTextFallback view({}, {});
        view.resize(300, 200);
        EXPECT_TRUE(pipe.endsInTime([&] {
            view.textView()->setHtml(row.markup);
            view.grab();
        })) << "the text view: "
            << name;
    }
}

// The text view is handed readable text alone, and its document decodes no picture whatever its
// markup names: not one held in the markup itself, not a drawing (which could show a file through
// an image of its own, as the one here tries to) whatever type its address names, and not an image
// of a local file. Each is a blank.
TEST(OutsideMarkup, TheTextViewDecodesNoPictureItsMarkupNames)
{
    UnwrittenPipe pipe;
    const QString drawing = QString::fromLatin1(drawingShowing(pipe.path()).toUtf8().toBase64());
    struct Row {
        QString source;
        QSize shown;
    };
    const Row rows[] = {
        {QStringLiteral("data:image/png;base64,") + pngBase64(3, 2), QSize(1, 1)},
        {QStringLiteral("data:image/svg+xml;base64,") + drawing, QSize(1, 1)},
        {QStringLiteral("data:image/webp;base64,") + drawing, QSize(1, 1)},
        {pipe.path(), QSize(1, 1)},
    };
    for (const Row& row : rows) {
        const std::string name = row.source.left(40).toStdString();
        HtmlTextFallback view({}, {});
        QTextDocument* const document = view.textView()->document();
        QSize shown;
        EXPECT_TRUE(pipe.endsInTime([&] {
            view.textView()->setHtml(QStringLiteral("<p>BILD <img src=\"%1\"></p>").arg(row.source));
            shown = firstImageSize(*document);
            view.grab();
        })) << name;
        EXPECT_EQ(shown, row.shown) << name << ": " << shown.width() << 'x' << shown.height();
        EXPECT_TRUE(document->toPlainText().startsWith(QLatin1String("BILD"))) << name;
    }
}
