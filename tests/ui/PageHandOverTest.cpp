#include "ui/webengine/PageHandOver.h"
#include "DeclaredPictures.h"
#include "TestImages.h"
#include "ui/SandboxedMarkup.h"
#include "ui/webengine/PictureShelf.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString address(const QByteArray& png)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The shelf's addresses named in `html`, whatever escaping they stand in.
QStringList shelvedIn(const QString& html)
{
    static const QRegularExpression named(QStringLiteral("quorbelle-picture:[0-9a-f]+"));
    QStringList found;
    for (auto it = named.globalMatch(html); it.hasNext();) {
        found.append(it.next().captured());
    }
    return found;
}

bool serves(const PictureShelf& shelf, const QString& shelved, const QByteArray& bytes)
{
    const std::optional<PictureShelf::Picture> picture = shelf.pictureAt(QUrl(shelved));
    return picture && picture->bytes == bytes;
}

} // namespace

// The transcript's own picture and one in a box of markup from outside are both handed from the
// shelf; one past the bound is not, and neither names its bytes to the page any more.
TEST(PageHandOver, HandsThePageOnlyTheMeasuredPicturesFromTheShelf)
{
    const QByteArray own = pngBytes(3, 2);
    const QByteArray boxed = pngBytes(4, 2, Qt::blue);
    const QString block = QStringLiteral("<img src=\"%1\">").arg(address(own)) +
                          sandboxedMarkupBox(QStringLiteral("<p>a</p><img src=\"%1\"><img src=\"%2\">")
                                                 .arg(address(boxed), address(pngDeclaring(5000, 5000))));
    PictureShelf shelf;
    PageHandOver handOver(shelf);

    const HtmlPageUpdate handed = handOver.handed({0, {block}});

    ASSERT_EQ(1, handed.blocks.size());
    EXPECT_FALSE(handed.blocks[0].contains(QLatin1String("data:image"))) << handed.blocks[0].toStdString();
    const QStringList shelved = shelvedIn(handed.blocks[0]);
    ASSERT_EQ(2, shelved.size());
    EXPECT_TRUE(serves(shelf, shelved[0], own));
    EXPECT_TRUE(serves(shelf, shelved[1], boxed));
    EXPECT_TRUE(handed.blocks[0].contains(QLatin1String("&lt;p&gt;a&lt;/p&gt;")));
}

// A block handed again as it grows keeps its pictures on the shelf; one the page no longer shows,
// or a page that is gone, takes them back.
TEST(PageHandOver, APictureStaysOnTheShelfWhileABlockShowsIt)
{
    const QByteArray bytes = pngBytes(5, 2);
    const QString picture = QStringLiteral("<img src=\"%1\">").arg(address(bytes));
    PictureShelf shelf;
    QString shelved;
    {
        PageHandOver handOver(shelf);
        const QStringList first =
            shelvedIn(handOver.handed({0, {picture, sandboxedMarkupBox(picture)}}).blocks.join(u' '));
        ASSERT_EQ(2, first.size());
        shelved = first[0];
        // The second block grows; the first stays with the page.
        handOver.handed({1, {sandboxedMarkupBox(picture + QStringLiteral("<p>mehr</p>"))}});
        EXPECT_TRUE(serves(shelf, shelved, bytes));
        // Both go.
        handOver.handed({0, {}});
        EXPECT_FALSE(shelf.pictureAt(QUrl(shelved)));

        handOver.handed({0, {picture}});
        EXPECT_TRUE(serves(shelf, shelved, bytes));
    }
    EXPECT_FALSE(shelf.pictureAt(QUrl(shelved)));
}

// Markup cannot name a picture's place on the shelf by its address alone: it is no digest that
// markup could work out.
TEST(PageHandOver, APlaceOnTheShelfIsNotTheDigestOfTheAddress)
{
    const QString picture = address(pngBytes(2, 2));
    PictureShelf shelf;
    PageHandOver handOver(shelf);
    ASSERT_EQ(1, shelvedIn(handOver.handed({0, {QStringLiteral("<img src=\"%1\">").arg(picture)}}).blocks[0]).size());
    const QByteArray digest = QCryptographicHash::hash(picture.toUtf8(), QCryptographicHash::Sha256).toHex();
    EXPECT_FALSE(shelf.pictureAt(QUrl(PictureShelf::kScheme + u':' + QString::fromLatin1(digest))));
}
