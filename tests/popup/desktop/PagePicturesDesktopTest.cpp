#include "AnswerPage.h"
#include "DeclaredPictures.h"
#include "TestImages.h"
#include "platform/HtmlReadableText.h"
#include "platform/OutsidePicture.h"
#include "platform/PictureBound.h"
#include "popup/TranscriptHtml.h"
#include "popup/TranscriptText.h"
#include "ui/HTMLStringView.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString address(const char* type, const QByteArray& bytes)
{
    return QStringLiteral("data:image/%1;base64,").arg(QLatin1StringView(type)) + QString::fromLatin1(bytes.toBase64());
}

// A picture of its own for each `mark`, 15.2 megapixels as its header declares them: two fit the
// bound of one answer.
QString largeJpeg(int mark)
{
    return address("jpeg", cutJpeg(3900, 3900, quint32(mark)));
}

// A small picture of its own for each `mark`.
QString smallPng(int mark)
{
    return QStringLiteral("data:image/png;base64,") + pngBase64(2 + mark, 2, Qt::red);
}

struct Spelling {
    const char* what;
    QString markup;
};

// `count` copies of `spelling`, "%1" standing for each one's number and "%2" for its picture.
Spelling repeated(const char* what, const QString& spelling, int count, const std::function<QString(int)>& picture)
{
    QString markup;
    for (int at = 0; at < count; ++at) {
        markup += QString(spelling)
                      .replace(QLatin1String("%1"), QString::number(at))
                      .replace(QLatin1String("%2"), picture(at));
    }
    return {what, markup};
}

// The pictures the bound keeps of `answer`.
int keptPictures(const QString& answer)
{
    int kept = 0;
    PictureBound([&](QStringView address) {
        ++kept;
        return address.toString();
    }).update(answer);
    return kept;
}

// What the page made of the content: the pictures it decoded (an image's, whatever spelling named
// it, or a drawing's image, which lays out at the picture's own size), the pixels of the largest
// and of all, and the documents it made inside itself.
const QString kPageCount = QStringLiteral(R"((() => {
    const content = document.getElementById('content');
    let pictures = 0, pixels = 0, largest = 0;
    const decoded = (width, height) => {
        pictures += 1;
        pixels += width * height;
        largest = Math.max(largest, width * height);
    };
    content.querySelectorAll('img').forEach((image) => {
        if (image.complete && image.naturalWidth > 0) {
            decoded(image.naturalWidth, image.naturalHeight);
        }
    });
    content.querySelectorAll('image').forEach((image) => {
        const box = image.getBBox();
        if (box.width > 0) {
            decoded(box.width, box.height);
        }
    });
    return {pictures, pixels, largest, frames: window.frames.length,
            documents: content.querySelectorAll('iframe, frame, object, embed').length};
})())");

} // namespace

// Markup from outside that spells pictures and documents as the page engine reads them: whatever
// the spelling, the page decodes exactly the pictures the bound kept, within its pixels, and makes
// no document of its own; the copy holds no other picture.
TEST(PagePictures, ThePageDecodesOnlyWhatTheBoundKeptAndMakesNoDocument)
{
    const Spelling spellings[] = {
        repeated("frames holding their own markup",
                 QStringLiteral("<iframe srcdoc=\"f%1\" width=\"8\" height=\"8\"></iframe>"), 200,
                 [](int) { return QString(); }),
        repeated("frames holding pictures",
                 QStringLiteral("<iframe srcdoc=\"&lt;img src=&quot;%2&quot;&gt;\"></iframe>"), 20, largeJpeg),
        repeated("objects of an empty page",
                 QStringLiteral("<object type=\"text/html\" data=\"about:blank\">Ersatz%1 </object>"), 200,
                 [](int) { return QString(); }),
        repeated("embeds of an empty page", QStringLiteral("<embed type=\"text/html\" src=\"about:blank\">"), 200,
                 [](int) { return QString(); }),
        repeated("an object of a picture", QStringLiteral("<object data=\"%2\">Ersatz%1 </object>"), 4, largeJpeg),
        repeated("images", QStringLiteral("<img src=\"%2\">"), 40, largeJpeg),
        repeated("images in noscript", QStringLiteral("<noscript><img src=\"%2\"></noscript>"), 40, largeJpeg),
        repeated("a source list ended by a comma", QStringLiteral("<img srcset=\"x 2x,%2 1x\">"), 40, largeJpeg),
        repeated("a source list with widths", QStringLiteral("<img sizes=\"8px\" srcset=\"%2 100w\">"), 40, largeJpeg),
        repeated("a formula's style", QStringLiteral("<math><desc><style><img src=\"%2\"></style></desc></math>"), 40,
                 largeJpeg),
        repeated("a drawing's style", QStringLiteral("<svg><desc><style><img src=\"%2\"></style></desc></svg>"), 40,
                 largeJpeg),
        repeated("a drawing's image set by animation",
                 QStringLiteral("<svg><image><set attributeName=\"href\" to=\"%2\"/></image></svg>"), 8, smallPng),
        repeated("a drawing's image", QStringLiteral("<svg><image href=\"%2\"/></svg>"), 8, smallPng),
        repeated("GIFs whose image lies far outside their screen", QStringLiteral("<img src=\"%2\">"), 3,
                 [](int) { return address("gif", gifPlacing(QSize(1, 1), {QPoint(9999, 9999)}, false)); }),
        repeated("small images", QStringLiteral("<img src=\"%2\">"), 8, smallPng),
    };
    AnswerPage shown;
    HTMLStringView& view = shown.view;
    PageProbe& page = shown.page;
    int row = 0;
    // What the page decoded and made of `shown`, once its words are there.
    const auto pageMade = [&](const QString& shown, const std::string& name) {
        const QString mark = QStringLiteral("marke%1").arg(++row);
        view.setContent(shown + QStringLiteral("<p>%1</p>").arg(mark));
        EXPECT_TRUE(
            page.waitFor(QStringLiteral("document.getElementById('content').innerText.includes('%1')").arg(mark)))
            << name;
        // Pictures decode after the words show; a drawing's image has no word of its being done.
        EXPECT_TRUE(page.waitFor(QStringLiteral("Array.from(document.images).every((image) => image.complete)")))
            << name;
        QTest::qWait(300);
        return QJsonObject::fromVariantMap(page.evaluate(kPageCount).toMap());
    };
    for (const Spelling& spelling : spellings) {
        const QString answer = QStringLiteral("<p>VORWORT</p>") + spelling.markup + QStringLiteral("<p>NACHWORT</p>");
        const int kept = keptPictures(answer);
        const TranscriptState state = answered(QStringLiteral("frage"), answer);
        // As an answer in the transcript, and as a paste result's detail, which is its markup alone.
        const std::pair<std::string, QString> shownAs[] = {
            {std::string(spelling.what) + " in an answer", combinedHistoryHtml(state)},
            {std::string(spelling.what) + " in a detail", PictureBound().update(answer)},
        };
        for (const auto& [name, shown] : shownAs) {
            const QJsonObject made = pageMade(shown, name);
            EXPECT_EQ(kept, made.value(QStringLiteral("pictures")).toInt()) << name;
            EXPECT_LE(made.value(QStringLiteral("largest")).toDouble(), double(OutsidePicture::kMostPixels)) << name;
            EXPECT_LE(made.value(QStringLiteral("pixels")).toDouble(), double(OutsidePicture::kMostPixelsInAll))
                << name;
            EXPECT_EQ(0, made.value(QStringLiteral("frames")).toInt()) << name;
            EXPECT_EQ(0, made.value(QStringLiteral("documents")).toInt()) << name;
        }
        const std::optional<TranscriptCopy> copy = transcriptReadableCopy(state);
        ASSERT_TRUE(copy) << spelling.what;
        EXPECT_LE(copy->html.count(QStringLiteral("data:image")), kept) << spelling.what;
    }
}

// An object that loads nothing shows its fallback: the page has the words the readable text has.
TEST(PagePictures, AnObjectShowsTheFallbackTheReadableTextHas)
{
    AnswerPage shown;
    HTMLStringView& view = shown.view;
    PageProbe& page = shown.page;
    const QString answer = QStringLiteral("<p>VORWORT <object type=\"text/html\" data=\"about:blank\">ERSATZ "
                                          "<object data=\"data:text/html,x\">INNEN</object></object> NACHWORT</p>");
    view.setContent(combinedHistoryHtml(answered(QStringLiteral("frage"), answer)));
    ASSERT_TRUE(page.waitFor(QStringLiteral("document.getElementById('content').innerText.includes('NACHWORT')")));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    EXPECT_EQ(htmlReadableText(answer).split(spaces, Qt::SkipEmptyParts),
              page.evaluate(QStringLiteral("document.querySelector('.sandboxed-markup').innerText"))
                  .toString()
                  .split(spaces, Qt::SkipEmptyParts));
}
