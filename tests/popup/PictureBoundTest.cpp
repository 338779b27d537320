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

} // namespace
