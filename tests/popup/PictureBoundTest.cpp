#include "platform/PictureBound.h"
#include "DeclaredPictures.h"
#include "TestImages.h"
#include "platform/OutsidePicture.h"
#include "popup/TranscriptPageBuilder.h"
#include "popup/TranscriptText.h"
#include "ui/ReadableFragment.h"

#include <QLoggingCategory>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString address(const char* type, const QByteArray& bytes)
{
    return QStringLiteral("data:image/%1;base64,").arg(QLatin1StringView(type)) + QString::fromLatin1(bytes.toBase64());
}

struct Picture {
    QString address;
    bool kept;
};

struct PictureCase {
    const char* what;
    QString answer;
    QList<Picture> pictures;
    // Each in the page, the text view and the copy.
    QStringList words;
    // Each in the markup handed to the page.
    QStringList alts = {};
};

// The same picture held in an address of percent-encoded bytes rather than base64: the address
// holds no ";", so a list a ";" apart keeps it whole.
QString percentAddress(const char* type, const QByteArray& bytes)
{
    return QStringLiteral("data:image/%1,").arg(QLatin1StringView(type)) +
           QString::fromLatin1(bytes.toPercentEncoding());
}

QString between(const QString& markup)
{
    return QStringLiteral("<p>VORWORT</p>") + markup + QStringLiteral("<p>NACHWORT</p>");
}

PictureCase fortyCutJpegs(bool asCells)
{
    PictureCase c{asCells ? "40 cut JPEGs of 5700×5700 as cell backgrounds" : "40 cut JPEGs of 5700×5700 as images",
                  QString(),
                  {},
                  {QStringLiteral("VORWORT"), QStringLiteral("NACHWORT")}};
    QString markup = asCells ? QStringLiteral("<table><tr>") : QString();
    for (int cell = 0; cell < 40; ++cell) {
        const QString picture = address("jpeg", cutJpeg(5700, 5700, quint32(cell)));
        c.pictures.append({picture, false});
        if (asCells) {
            markup += QStringLiteral("<td background=\"%1\">cell %2</td>").arg(picture).arg(cell);
            c.words.append(QStringLiteral("cell %1").arg(cell));
        } else {
            markup +=
                QStringLiteral("<img width=\"20\" height=\"20\" src=\"%1\" alt=\"Bild %2\">").arg(picture).arg(cell);
            c.alts.append(QStringLiteral("Bild %1").arg(cell));
        }
    }
    c.answer = between(markup + (asCells ? QStringLiteral("</tr></table>") : QString()));
    return c;
}

PictureCase onePicture(const char* what, const QString& picture, bool kept)
{
    return {what,
            between(QStringLiteral("<img src=\"%1\" alt=\"Bild\">").arg(picture)),
            {{picture, kept}},
            {QStringLiteral("VORWORT"), QStringLiteral("NACHWORT")},
            {QStringLiteral("Bild")}};
}

// Warnings of Qt's picture readers: a picture decoded, not only measured.
QStringList decodingWarnings;

void noteDecoding(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && QByteArray(context.category).startsWith("qt.gui.imageio")) {
        decodingWarnings.append(message);
    }
}

// Each picture of an answer is measured from its header: one past 16 megapixels, or one that would
// take the answer past 32 in all, is left out of the markup the page is handed, of the text view
// and of the copy, its element's words and alt text kept; a picture within the bound stays. The
// readable text and the copy decode none, not even a picture kept.
TEST(PictureBoundTest, APictureIsKeptOnlyWithinItsBoundAndTheWordsAlways)
{
    // Each is left out for the size its header declares.
    const std::pair<QByteArray, QSize> declared[] = {{cutJpeg(5700, 5700), QSize(5700, 5700)},
                                                     {pngDeclaring(7900, 7900), QSize(7900, 7900)},
                                                     {gifDeclaring(65535, 65535), QSize(65535, 65535)}};
    for (const auto& [bytes, size] : declared) {
        ASSERT_EQ(OutsidePicture::declaredSize(bytes, OutsidePicture::rasterFormatOf(bytes)), size);
    }
    const QString twelveMegapixels[] = {address("png", pngDeclaring(4000, 3000)),
                                        address("png", pngDeclaring(3000, 4000)),
                                        address("png", pngDeclaring(4000, 3001))};
    const QString cutInBound = address("jpeg", cutJpeg(300, 200));
    const QString hugePng = address("png", pngDeclaring(7900, 7900));
    const PictureCase cases[] = {
        fortyCutJpegs(true),
        fortyCutJpegs(false),
        onePicture("a PNG of 7900×7900", hugePng, false),
        onePicture("a GIF of 65535×65535", address("gif", gifDeclaring(65535, 65535)), false),
        onePicture("a PNG of 64×64", address("png", pngBytes(64, 64)), true),
        onePicture("a WebP of 64×64", address("webp", webpDeclaring(64, 64)), true),
        {"three pictures of 12 megapixels: the third would take the answer past 32",
         between(QStringLiteral("<img src=\"%1\"><img src=\"%2\"><img src=\"%3\" alt=\"third\">")
                     .arg(twelveMegapixels[0], twelveMegapixels[1], twelveMegapixels[2])),
         {{twelveMegapixels[0], true}, {twelveMegapixels[1], true}, {twelveMegapixels[2], false}},
         {QStringLiteral("VORWORT"), QStringLiteral("NACHWORT")},
         {QStringLiteral("third")}},
        {"a cut JPEG within the bound as a cell's background",
         between(QStringLiteral("<table><tr><td background=\"%1\">ZELLE</td></tr></table>").arg(cutInBound)),
         {{cutInBound, true}},
         {QStringLiteral("VORWORT"), QStringLiteral("ZELLE"), QStringLiteral("NACHWORT")}},
        {"a whole answer that is a PNG of 7900×7900", hugePng, {{hugePng, false}}, {}},
    };
    const QtMessageHandler before = qInstallMessageHandler(noteDecoding);
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.what);
        TranscriptState state;
        state.turns = {ChatTurn::begun(QStringLiteral("pictures"))};
        state.turns[0].response = c.answer;
        state.turns[0].isStreaming = false;

        const QStringList blocks = TranscriptPageBuilder().build(state).blocks;
        const QString page = blocks.join(QString());
        decodingWarnings.clear();
        QString textView;
        for (const QString& block : blocks) {
            textView += readableFragmentHtml(block, false);
        }
        const std::optional<TranscriptCopy> copy = transcriptReadableCopy(state);
        ASSERT_TRUE(copy);
        EXPECT_EQ(decodingWarnings, QStringList());

        for (const QString& word : c.words) {
            EXPECT_TRUE(page.contains(word)) << "page: " << word.toStdString();
            EXPECT_TRUE(textView.contains(word)) << "text view: " << word.toStdString();
            EXPECT_TRUE(copy->text.contains(word)) << "copy: " << word.toStdString();
            EXPECT_TRUE(copy->html.contains(word)) << "copy's HTML: " << word.toStdString();
        }
        for (const QString& alt : c.alts) {
            EXPECT_TRUE(page.contains(alt)) << "page: " << alt.toStdString();
        }
        for (qsizetype index = 0; index < c.pictures.size(); ++index) {
            const Picture& picture = c.pictures.at(index);
            const QString data = picture.address.sliced(picture.address.indexOf(u',') + 1);
            EXPECT_EQ(page.contains(data), picture.kept) << "page: picture " << index;
            // The copy holds a picture as an image of its own; a cell's background is not copied.
            if (!c.answer.contains(QStringLiteral("background=\"") + picture.address)) {
                EXPECT_EQ(copy->html.contains(data), picture.kept) << "copy's HTML: picture " << index;
            } else {
                EXPECT_FALSE(copy->html.contains(data)) << "copy's HTML: picture " << index;
            }
        }
    }
    qInstallMessageHandler(before);
}

// A picture past the bound is left out however the markup spells it: read as the page's parser
// reads it, with no script running (a noscript holds markup), with each element in its namespace
// (what a drawing's desc holds is HTML, a formula's desc holds its own elements, out of which an
// img breaks), a srcset list split as a browser splits it, and the values an SVG animation sets
// taken for the addresses they set. Qt's parser, which builds the text view and the copy, reads
// markup in a raw-text element's text and after a CDATA section's first ">": a picture there is
// left out as well.
TEST(PictureBoundTest, APicturePastTheBoundIsLeftOutHoweverItIsSpelled)
{
    const QString huge = address("jpeg", cutJpeg(5700, 5700));
    const QString hugeWritten = percentAddress("jpeg", cutJpeg(5700, 5700));
    struct Spelling {
        const char* what;
        QString markup;
        QString picture;
    };
    const auto spelled = [](const char* what, const char* markup, const QString& picture) {
        return Spelling{what, QString::fromLatin1(markup).arg(picture), picture};
    };
    const Spelling spellings[] = {
        spelled("in a noscript", "<noscript><img src=\"%1\" alt=\"Bild\"></noscript>", huge),
        spelled("in a noscript in a paragraph", "<p><NOSCRIPT><b><img src=%1></b></NOSCRIPT></p>", huge),
        spelled("a srcset's candidate after a comma", "<img srcset=\"x 2x,%1 1x\" alt=\"Bild\">", huge),
        spelled("a srcset's candidate after descriptions in parentheses",
                "<picture><source srcset=\"x (a, b),%1\"><img src=x></picture>", huge),
        spelled("a srcset's candidate after a comma written as a reference", "<img srcset=\"x 2x&#44;%1 1x\">", huge),
        spelled("a preload's srcset", "<link rel=preload as=image imagesrcset=\"x 2x,%1 1x\">", huge),
        spelled("a style in a formula's desc", "<math><desc><style><img src=\"%1\"></style></desc></math>", huge),
        spelled("a style in a formula's title", "<math><title><style><img src=\"%1\"></style></title></math>", huge),
        spelled("a textarea in a formula's mglyph",
                "<math><mi><mglyph><textarea><img src=\"%1\"></textarea></mglyph></mi></math>", huge),
        spelled("a style in a formula's annotation-xml of no HTML",
                "<math><annotation-xml encoding=x><style><img src=\"%1\"></style></annotation-xml></math>", huge),
        spelled("a style in the foreignObject of a formula's svg",
                "<math><svg><foreignObject><style><img src=\"%1\"></style></foreignObject></svg></math>", huge),
        spelled("in a textarea, whose text Qt's parser reads as markup", "<textarea><img src=\"%1\"></textarea>", huge),
        spelled("in an iframe's text", "<iframe><img src=%1></iframe>", huge),
        spelled("after the first \">\" of a CDATA section in a drawing", "<svg><![CDATA[><img src=\"%1\">]]></svg>",
                huge),
        spelled("an animation's to", "<svg><image><set attributeName=\"href\" to=\"%1\"/></image></svg>", huge),
        spelled("an animation's from",
                "<svg><image><animate attributeName=\"xlink:href\" from=\"%1\" to=x dur=1s/></image></svg>", huge),
        spelled("an animation's values",
                "<svg><image><animate attributeName=\"href\" values=\"x; %1\" dur=1s/></image></svg>", hugeWritten),
    };
    for (const Spelling& spelling : spellings) {
        SCOPED_TRACE(spelling.what);
        TranscriptState state;
        state.turns = {ChatTurn::begun(QStringLiteral("pictures"))};
        state.turns[0].response = between(spelling.markup);
        state.turns[0].isStreaming = false;

        const QString page = TranscriptPageBuilder().build(state).blocks.join(QString());
        const std::optional<TranscriptCopy> copy = transcriptReadableCopy(state);
        ASSERT_TRUE(copy);
        const QString data = spelling.picture.sliced(spelling.picture.indexOf(u',') + 1);
        EXPECT_FALSE(page.contains(data)) << "page";
        EXPECT_FALSE(copy->html.contains(data)) << "copy's HTML";
        EXPECT_TRUE(page.contains(QStringLiteral("NACHWORT"))) << "page";
        EXPECT_TRUE(copy->text.contains(QStringLiteral("NACHWORT"))) << "copy";
    }
}

// Each picture held in the markup and kept is shown as the caller makes its address over, in
// place, wherever an attribute names it; an address that holds no picture stays as written, and a
// picture past the bound is left out as ever.
TEST(PictureBoundTest, AKeptPictureIsShownAsItsAddressIsMadeOver)
{
    const QString small = address("png", pngBytes(8, 8));
    const QString huge = address("png", pngDeclaring(7900, 7900));
    QStringList addresses;
    PictureBound bound([&](QStringView address) {
        addresses.append(address.toString());
        return QStringLiteral("kept:1");
    });
    const QString markup = QStringLiteral("<img src=\" %1\n\" alt=a><img srcset='x 2x,%1 1x, %1\t3x'>"
                                          "<svg><image><set attributeName=href to=%1 /></image></svg>"
                                          "<img src=\"%2\" alt=b><img src=\"y.png\"><textarea><img src=%1></textarea>")
                               .arg(small, huge);
    // The page reads a textarea's markup as its text, which stays as written.
    EXPECT_EQ(bound.update(markup), QStringLiteral("<img src=\"kept:1\" alt=a><img srcset='x 2x,kept:1 1x, kept:1\t3x'>"
                                                   "<svg><image><set attributeName=href to=kept:1 /></image></svg>"
                                                   "<img  alt=b><img src=\"y.png\"><textarea><img src=%1></textarea>")
                                        .arg(small));
    EXPECT_EQ(addresses, QStringList(4, small));
    // The caller's making over lasts when the content starts over.
    EXPECT_EQ(bound.update(QStringLiteral("<img src=%1>").arg(small)), QStringLiteral("<img src=kept:1>"));
}

} // namespace
