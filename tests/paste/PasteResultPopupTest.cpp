/*
 * Checks the calculations behind the paste popup (list height, row texts and button state, kind
 * and size of a preview) and then the row widget itself. The calculations are static functions, so
 * a test feeds them a table of inputs and compares what comes back, with the case's name or input
 * in the failure message. Content that could block or declare a huge picture goes through the same
 * preview call as ordinary text. The widget tests read the colour a row would paint and count who
 * receives a simulated click.
 */
#include "paste/PasteResultPopup.h"
#include "paste/DetailPreview.h"
#include "paste/HoverableRowView.h"
#include "paste/PasteRowModel.h"

#include "CapturedLog.h"
#include "DeclaredPictures.h"
#include "TestImages.h"
#include "UnwrittenPipe.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the input of the row cases. Leaving out the last argument gives the target application
// the name "Editor"; passing std::nullopt for it gives an entry with no application at all, so the
// two ways an unknown title is resolved can both be reached.
PasteData entry(PasteStatus status, const QString& titlePart, std::optional<QString> hint = std::nullopt,
                std::optional<QString> appName = QStringLiteral("Editor"))
{
    PasteData data;
    data.status = status;
    data.titlePart = titlePart;
    data.hint = std::move(hint);
    // Without a name targetApp stays unset, which is not the same as an application whose name is
    // missing.
    if (appName) {
        RunningApplication application;
        application.processIdentifier = 5;
        application.localizedName = appName;
        data.targetApp = application;
    }
    return data;
}

} // namespace

TEST(PasteResultPopupTest, ListHeightAllowsForFourRows)
{
    // One row takes 56 and each further row adds 41, so four rows take 56 + 3 * 41 = 179 and nine
    // rows take no more. An empty list keeps the height of one row.
    const std::pair<qsizetype, int> cases[] = {{0, 56}, {1, 56}, {2, 97}, {3, 138}, {4, 179}, {9, 179}};
    for (const auto& [count, height] : cases) {
        EXPECT_EQ(PasteResultPopup::listPopupHeight(count), height) << count;
    }
}

TEST(PasteRowModelTest, RowsShowTitleHintAndTheirPasteButton)
{
    using Style = PasteRowModel::PasteStyle;
    // A title is cut after 12 characters: "Thirteen char" has 13 and becomes "Thirteen cha...".
    // The title "unknown" gives way to the application's name if there is one, while an empty
    // title stays empty. A missing hint shows as "Paste content".
    const struct {
        const char* name;
        PasteData data;
        // Position in the list: a ready entry at 0 gets the primary style and the shortcut in its
        // button text, one further down gets neither. A pending entry looks the same at either
        // place.
        int index;
        QString title;
        QString hint;
        QString paste;
        bool enabled;
        Style style;
    } cases[] = {
        {"first ready", entry(PasteStatus::ready, "Draft", "Reply"), 0, "Draft", "Reply", "Paste (Alt+Shift+V)", true,
         Style::primary},
        {"later ready", entry(PasteStatus::ready, "Draft"), 1, "Draft", "Paste content", "Paste", true,
         Style::secondary},
        {"pending first", entry(PasteStatus::pending, "Draft"), 0, "Draft", "Paste content", "Processing...", false,
         Style::processing},
        {"13 characters", entry(PasteStatus::ready, "Thirteen char"), 0, "Thirteen cha...", "Paste content",
         "Paste (Alt+Shift+V)", true, Style::primary},
        {"unknown title", entry(PasteStatus::pending, "unknown"), 1, "Editor", "Paste content", "Processing...", false,
         Style::processing},
        {"unknown title and app", entry(PasteStatus::pending, "unknown", std::nullopt, std::nullopt), 1, "unknown",
         "Paste content", "Processing...", false, Style::processing},
        {"empty title", entry(PasteStatus::ready, ""), 1, "", "Paste content", "Paste", true, Style::secondary},
    };
    for (const auto& c : cases) {
        const PasteRowModel row = PasteRowModel::make(c.data, c.index);
        EXPECT_EQ(row.title, c.title) << c.name;
        EXPECT_EQ(row.hint, c.hint) << c.name;
        EXPECT_EQ(row.pasteTitle, c.paste) << c.name;
        EXPECT_EQ(row.pasteEnabled, c.enabled) << c.name;
        EXPECT_EQ(row.pasteStyle, c.style) << c.name;
    }
}

// A drawing (whose image names a pipe, which would hold the preview for ever) and a picture
// declaring more pixels than the bound are previewed as no image, as bytes that are none.
TEST(DetailPreviewTest, ContentIsPreviewedByKind)
{
    using Kind = DetailPreview::Kind;
    // Made before the table, because the SVG case has the pipe's path written into its bytes.
    UnwrittenPipe pipe;
    QString noisy = pngBase64(400, 300);
    // A line break, * and # lie outside the base64 alphabet. The picture must still decode, so the
    // preview skips such characters, whereas "!!!" leaves nothing to decode.
    noisy.insert(10, QStringLiteral("\n*#"));
    const struct {
        const char* name;
        PasteContent content;
        Kind kind;
        // Size after scaling, in proportion: 672x100 is halved to 336x50 by its width, 400x300 to
        // 200x150 by its height. 40x30 is not enlarged. For the other kinds it stays a default
        // QSize.
        QSize shown;
    } cases[] = {
        {"bold tag", PasteContent::text("a <b>bold</b> word"), Kind::html, {}},
        {"less-than and blank", PasteContent::text("a < b"), Kind::text, {}},
        {"less-than and digit", PasteContent::text("I <3 it"), Kind::text, {}},
        {"small image", PasteContent::image(pngBase64(40, 30)), Kind::image, {40, 30}},
        {"wide image", PasteContent::image(pngBase64(672, 100)), Kind::image, {336, 50}},
        {"tall image with stray characters", PasteContent::image(noisy), Kind::image, {200, 150}},
        {"not an image", PasteContent::image(QByteArray("plain words").toBase64()), Kind::invalidImage, {}},
        {"not base64", PasteContent::image("!!!"), Kind::invalidImage, {}},
        {"SVG naming a pipe",
         PasteContent::image(drawingShowing(pipe.path()).toUtf8().toBase64()),
         Kind::invalidImage,
         {}},
        {"JPEG declaring 5700x5700", PasteContent::image(cutJpeg(5700, 5700).toBase64()), Kind::invalidImage, {}},
    };
    for (const auto& c : cases) {
        DetailPreview preview;
        // The preview is carried out of the lambda by reference, since endsInTime reports on the
        // call's duration and not on its result.
        EXPECT_TRUE(pipe.endsInTime([&] { preview = DetailPreview::make(c.content); })) << c.name;
        EXPECT_EQ(preview.kind, c.kind) << c.name;
        EXPECT_EQ(preview.shownSize, c.shown) << c.name;
    }
}

TEST(DetailPreviewTest, MarkupShowsOnlyPicturesWithinTheBound)
{
    // The small picture has 64 * 64 = 4096 pixels; the large one declares 5700 * 5700 = 32,490,000
    // in a short, cut file, so it is the declared size that counts and not the number of bytes.
    const QString small = QStringLiteral("data:image/png;base64,") + pngBase64(64, 64);
    const QString large =
        QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(cutJpeg(5700, 5700).toBase64());
    const DetailPreview preview = DetailPreview::make(PasteContent::text(
        QStringLiteral("<p>VORWORT<img src=\"%1\" alt=\"klein\"><img src=\"%2\" alt=\"gross\">NACHWORT</p>")
            .arg(small, large)));
    ASSERT_EQ(preview.kind, DetailPreview::Kind::html);
    // The accepted picture keeps its source unchanged. The refused one loses its data but keeps
    // its alt text, and the words on both sides survive, so dropping a picture must not cut the
    // markup after it.
    EXPECT_TRUE(preview.markup.contains(small));
    EXPECT_FALSE(preview.markup.contains(large));
    for (const char* kept : {"VORWORT", "alt=\"gross\"", "NACHWORT"}) {
        EXPECT_TRUE(preview.markup.contains(QLatin1String(kept))) << kept;
    }
}

TEST(DetailPreviewTest, TextPreviewHeightsAreClamped)
{
    // The preview is 12 higher than its text, held between 20 and 600: 5 + 12 = 17 is raised to
    // 20, 16 + 12 gives 28, and 587.5 + 12 = 599.5 comes out as 600.
    const std::pair<qreal, int> cases[] = {{0, 20}, {5, 20}, {16, 28}, {587.5, 600}, {5000, 600}};
    for (const auto& [textHeight, height] : cases) {
        EXPECT_EQ(DetailPreview::textPreviewHeight(textHeight), height) << textHeight;
    }
    QFont font;
    font.setPointSizeF(12);
    // The exact height depends on the fonts installed, so one line is held to a range instead of a
    // number.
    const qreal oneLine = DetailPreview::laidOutTextHeight(QStringLiteral("one line"), font);
    EXPECT_GT(oneLine, 5);
    EXPECT_LT(oneLine, 40);
    // The run of 20000 letters has no space to break at. It reaches the upper limit only if the
    // layout also breaks inside a word; as one line it would stay far below.
    EXPECT_EQ(DetailPreview::textPreviewHeight(DetailPreview::laidOutTextHeight(QString(20000, 'w'), font)), 600);
}

TEST(HoverableRowViewTest, HighlightColourFollowsPointerAndSelection)
{
    CapturedLog log;
    const QColor hover(10, 20, 30, 40);
    // Forcing the highlight gives the hover colour without a pointer over the row.
    HoverableRowView forced(log.logger());
    forced.setHoverBackgroundColor(hover);
    forced.setForceHighlight(true);
    EXPECT_EQ(forced.backgroundColor(), hover);

    HoverableRowView plain(log.logger());
    EXPECT_EQ(plain.backgroundColor(), QColor(Qt::transparent));
    plain.setDefaultBackgroundColor(Qt::red);
    EXPECT_EQ(plain.backgroundColor(), QColor(Qt::red));
    // The red default is not a fallback for the missing hover colour, and the result is an empty
    // optional, not the transparent colour a new row starts with.
    plain.setForceHighlight(true);
    // No hover colour: a highlighted row has no background.
    EXPECT_EQ(plain.backgroundColor(), std::nullopt);
}

TEST(HoverableRowViewTest, AClickOnAButtonIsTheButtonsAndElsewhereTheRows)
{
    CapturedLog log;
    HoverableRowView row(log.logger());
    auto* layout = new QHBoxLayout(&row);
    auto* button = new QPushButton(QStringLiteral("Paste"));
    // The stretch pushes the button to the right edge, so the point (5, 16) clicked below lies on
    // the bare row, halfway down its 32 pixels.
    layout->addStretch(1);
    layout->addWidget(button);
    row.resize(300, 32);
    row.show();
    int rowClicks = 0;
    int buttonClicks = 0;
    row.clickAction = [&] { ++rowClicks; };
    QObject::connect(button, &QPushButton::clicked, [&] { ++buttonClicks; });

    // Qt passes a mouse event that a child ignores on to its parent. The button has to consume
    // this one, or a single click would run both actions.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(rowClicks, 0);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(5, 16));
    EXPECT_EQ(rowClicks, 1);
    EXPECT_EQ(buttonClicks, 1);
}
