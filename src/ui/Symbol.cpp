/*
 * Turns named outlines into icons and pixmaps of a chosen colour, and loads the application's own
 * icon from the resource folder. svgFor() wraps an outline from the built-in table in a complete
 * SVG with the colour filled in. icon() hands that SVG to a SymbolEngine, which renders it anew
 * for each size asked for, while pixmap() renders it once at a fixed size. appIcon() does not use
 * the table: it reads picture files, and appIconLabel() puts the result in a label.
 */
#include "Symbol.h"

#include "core/AppSettings.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// 24 × 24 outlines; "C" is replaced by the colour.
const QHash<QString, QByteArray>& pictures()
{
    // Each entry is only the inside of an SVG; svgFor() adds the root element. The colour
    // placeholder must stand alone between double quotes, as in stroke="C", or it is not replaced.
    // Details in "#fff", such as the tick in "checkmark.circle.fill", stay white whatever colour
    // is asked for.
    static const QHash<QString, QByteArray>
        table =
            {
                {QStringLiteral("house"),
                 R"(<path d="M3 11 12 3l9 8M5 9.5V21h5v-6h4v6h5V9.5" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/>)"},
                {QStringLiteral("sparkles"),
                 R"(<path d="M10 3c.8 4.2 2.8 6.2 7 7-4.2.8-6.2 2.8-7 7-.8-4.2-2.8-6.2-7-7 4.2-.8 6.2-2.8 7-7zM18.5 2.5c.3 1.6 1 2.3 2.5 2.5-1.5.3-2.2 1-2.5 2.5-.3-1.5-1-2.2-2.5-2.5 1.5-.2 2.2-.9 2.5-2.5zM18 15.5c.3 1.7 1.1 2.5 2.8 2.8-1.7.3-2.5 1.1-2.8 2.8-.3-1.7-1.1-2.5-2.8-2.8 1.7-.3 2.5-1.1 2.8-2.8z" fill="C"/>)"},
                {QStringLiteral("lock.shield"),
                 R"(<path d="M12 2.5 4 5.5v6c0 5 3.4 8.6 8 10 4.6-1.4 8-5 8-10v-6z" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/><rect x="9" y="11" width="6" height="5" rx="1" fill="C"/><path d="M10 11V9.5a2 2 0 0 1 4 0V11" fill="none" stroke="C" stroke-width="1.5"/>)"},
                {QStringLiteral("link"),
                 R"(<path d="M10 14a4 4 0 0 0 5.7 0l3.5-3.5a4 4 0 0 0-5.7-5.7L12 6.3M14 10a4 4 0 0 0-5.7 0l-3.5 3.5a4 4 0 0 0 5.7 5.7l1.5-1.5" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"},
                {QStringLiteral("keyboard"),
                 R"(<rect x="2" y="6" width="20" height="12" rx="2" fill="none" stroke="C" stroke-width="1.6"/><path d="M6 10h1M9.5 10h1M13 10h1M16.5 10h1M6 13h1M17 13h1M8 15.2h8" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)"},
                {QStringLiteral("rectangle.on.rectangle"),
                 R"(<rect x="2.5" y="8" width="14" height="11" rx="2" fill="none" stroke="C" stroke-width="1.6"/><path d="M7 5.5V5a2 2 0 0 1 2-2h10.5a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H19" fill="none" stroke="C" stroke-width="1.6"/>)"},
                {QStringLiteral("checkmark.circle.fill"),
                 R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="m7.5 12.3 3 3 6-6.3" fill="none" stroke="#fff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"},
                {QStringLiteral("chevron.right"),
                 R"(<path d="m9 5 7 7-7 7" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"},
                {QStringLiteral("chevron.left"),
                 R"(<path d="m15 5-7 7 7 7" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"},
                {QStringLiteral("xmark.circle.fill"),
                 R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="m8.5 8.5 7 7m0-7-7 7" fill="none" stroke="#fff" stroke-width="2" stroke-linecap="round"/>)"},
                {QStringLiteral("magnifyingglass.circle.fill"),
                 R"(<circle cx="12" cy="12" r="10" fill="C"/><circle cx="11" cy="11" r="3.6" fill="none" stroke="#fff" stroke-width="1.8"/><path d="m13.7 13.7 3 3" stroke="#fff" stroke-width="2" stroke-linecap="round"/>)"},
                {QStringLiteral("pencil"),
                 R"(<path d="M4 20l1-4.5L15.5 5a2.1 2.1 0 0 1 3 0l.5.5a2.1 2.1 0 0 1 0 3L8.5 19 4 20zM14 6.5l3.5 3.5" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/>)"},
                {QStringLiteral("bubble.left"),
                 R"(<path d="M5 4h14a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H10l-5 4v-4a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/>)"},
                {QStringLiteral("infinity"),
                 R"(<path d="M12 12c-2-2.7-3.6-4-5.5-4a4 4 0 0 0 0 8c1.9 0 3.5-1.3 5.5-4zm0 0c2 2.7 3.6 4 5.5 4a4 4 0 0 0 0-8c-1.9 0-3.5 1.3-5.5 4z" fill="none" stroke="C" stroke-width="1.9"/>)"},
                {QStringLiteral("questionmark"),
                 R"(<path d="M8 8.5a4 4 0 1 1 5.6 3.7c-1 .5-1.6 1.3-1.6 2.4V15" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round"/><circle cx="12" cy="19.5" r="1.4" fill="C"/>)"},
                {QStringLiteral("chevron.down"),
                 R"(<path d="m5 9 7 7 7-7" fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)"},
                {QStringLiteral("brain"), R"(<path d="M12 5.5a3 3 0 0 0-5.6-1.3A3 3 0 0 0 3.6 8a3.2 3.2 0 0 0 0 5.5 3 3 0 0 0 2.6 4.4A3 3 0 0 0 12 19zm0 0a3 3 0 0 1 5.6-1.3A3 3 0 0 1 20.4 8a3.2 3.2 0 0 1 0 5.5 3 3 0 0 1-2.6 4.4A3 3 0 0 1 12 19z" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"},
                {QStringLiteral("clock.arrow.circlepath"),
                 R"(<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3L4 9.4M4 4.5v4.9h4.9" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/><path d="M12 8v4.3l3 1.8" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"},
                {QStringLiteral("square.and.pencil"),
                 R"(<path d="M11 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-5" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/><path d="M18.5 3.5a1.8 1.8 0 0 1 2.5 2.5L12.5 14.5 9 15.5l1-3.5z" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/>)"},
                {QStringLiteral("sidebar.right"),
                 R"(<rect x="3" y="4.5" width="18" height="15" rx="2.5" fill="none" stroke="C" stroke-width="1.8"/><path d="M15 4.5v15M17.2 8.5h1.3M17.2 11.5h1.3" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"},
                {QStringLiteral("ellipsis"),
                 R"(<circle cx="5.5" cy="12" r="1.8" fill="C"/><circle cx="12" cy="12" r="1.8" fill="C"/><circle cx="18.5" cy="12" r="1.8" fill="C"/>)"},
                {QStringLiteral("circle"),
                 R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="1.6"/>)"},
                {QStringLiteral("arrow.right"),
                 R"(<path d="M4 12h15M13 6l6 6-6 6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"},
                {QStringLiteral("arrow.up.right"),
                 R"(<path d="M6 18 18 6M9 6h9v9" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"},
                {QStringLiteral("chart.line.uptrend.xyaxis"),
                 R"(<path d="M3 3v18h18" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/><path d="m6.5 15.5 4-4.5 3 3 6-7" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>)"},
                {QStringLiteral("building.2"),
                 R"(<path d="M3 21V5l8-2.5V21M11 8l10 3v10M2 21h20M6 8h2M6 12h2M6 16h2M14 13h3M14 17h3" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"},
                {QStringLiteral("person.crop.circle.badge.questionmark"),
                 R"(<circle cx="11" cy="12" r="9" fill="none" stroke="C" stroke-width="1.6"/><circle cx="11" cy="10" r="3" fill="none" stroke="C" stroke-width="1.6"/><path d="M5.5 18.5c1.2-2.2 3.2-3.2 5.5-3.2s4.3 1 5.5 3.2" fill="none" stroke="C" stroke-width="1.6"/><circle cx="19" cy="5" r="4.2" fill="C"/><path d="M17.7 4.2a1.3 1.3 0 1 1 1.8 1.2c-.4.2-.5.5-.5.9" fill="none" stroke="#fff" stroke-width="1.1" stroke-linecap="round"/><circle cx="19" cy="7.5" r=".6" fill="#fff"/>)"},
                {QStringLiteral("doc.text"),
                 R"(<path d="M6 2.5h8l5 5V21.5H6z" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/><path d="M14 2.5v5h5M9 12h7M9 15.5h7M9 19h5" fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)"},
                {QStringLiteral("play.rectangle"),
                 R"(<rect x="2.5" y="4.5" width="19" height="15" rx="2.5" fill="none" stroke="C" stroke-width="1.6"/><path d="M10 8.5v7l6-3.5z" fill="C"/>)"},
                {QStringLiteral("envelope"),
                 R"(<rect x="2.5" y="5" width="19" height="14" rx="2" fill="none" stroke="C" stroke-width="1.6"/><path d="m3 6 9 7 9-7" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"},
                {QStringLiteral("bubble.left.and.bubble.right"),
                 R"(<path d="M3 4h11a1.5 1.5 0 0 1 1.5 1.5v6A1.5 1.5 0 0 1 14 13H8l-3.5 3v-3H3a1.5 1.5 0 0 1-1.5-1.5v-6A1.5 1.5 0 0 1 3 4z" fill="none" stroke="C" stroke-width="1.5" stroke-linejoin="round"/><path d="M17.5 8H21a1.5 1.5 0 0 1 1.5 1.5v6A1.5 1.5 0 0 1 21 17h-1.5v3L16 17h-5.5A1.5 1.5 0 0 1 9 15.5V15" fill="none" stroke="C" stroke-width="1.5" stroke-linejoin="round"/>)"},
                {QStringLiteral("gamecontroller"),
                 R"(<path d="M7 7h10c3 0 4.5 4 5 8.5.4 3-2.5 4-4 2l-2-2.5H8l-2 2.5c-1.5 2-4.4 1-4-2C2.5 11 4 7 7 7z" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/><path d="M7.5 10v4M5.5 12h4" stroke="C" stroke-width="1.6" stroke-linecap="round"/><circle cx="16" cy="11" r="1" fill="C"/><circle cx="18" cy="13" r="1" fill="C"/>)"},
                {QStringLiteral("square.3.layers.3d"),
                 R"(<path d="m12 3 9 4.5-9 4.5-9-4.5z" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/><path d="m3 12 9 4.5 9-4.5M3 16.5 12 21l9-4.5" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"},
            };
    return table;
}

// The whole SVG for a symbol, or an empty array for a name the table does not have. Names are
// matched exactly, case included. Callers rely on the empty result: icon() turns it into a null
// icon, and pixmap() leaves its image transparent.
QByteArray svgFor(const QString& name, const QColor& color)
{
    const auto found = pictures().constFind(name);
    if (found == pictures().constEnd()) {
        return QByteArray();
    }
    // Works on a copy, so the shared table keeps its placeholder for the next colour.
    QByteArray body = *found;
    const QByteArray quotedColor = QByteArray("\"") + color.name(QColor::HexRgb).toLatin1() + QByteArray("\"");
    // The quotes are part of what is searched for: path data uses a bare C as its curve command,
    // as "gamecontroller" does, and replacing that letter would break the outline.
    body.replace("\"C\"", quotedColor);
    // The colour name holds only red, green and blue, so the alpha goes on the root element and
    // fades the whole picture: an alpha of 51 out of 255 gives an opacity of 0.2.
    return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" opacity=")") +
           QByteArray::number(color.alphaF()) + QByteArray("\">") + body + QByteArray("</svg>");
}

// Renders the picture at whatever size an icon is asked for, so it stays sharp.
class SymbolEngine : public QIconEngine {
public:
    // Takes a finished SVG with its colour already filled in, so an icon in another colour needs
    // an engine of its own.
    explicit SymbolEngine(QByteArray svg)
        : m_svg(std::move(svg))
    {
    }
    // The state is ignored: an icon looks the same on and off. The mode matters only when it is
    // Disabled; Active and Selected are drawn like Normal.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer renderer(m_svg);
        if (mode == QIcon::Disabled) {
            // Multiplied rather than set, so an opacity the painter already has still counts: 0.5
            // becomes 0.2 for a disabled icon.
            painter->setOpacity(painter->opacity() * 0.4);
        }
        renderer.render(painter, rect);
    }
    // Goes through paint(), so a disabled icon is dimmed in the same way whether it is painted
    // directly or fetched as a pixmap.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap image(size);
        // A new QPixmap holds undefined pixels, and the outline covers only some of them; without
        // the fill the rest would show as garbage.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return image;
    }
    // QIcon calls this when a shared icon has to become separate, and the new engine belongs to
    // the caller. The copy is cheap, as QByteArray shares its data until one side changes it.
    QIconEngine* clone() const override { return new SymbolEngine(m_svg); }

private:
    QByteArray m_svg;
};

} // namespace

namespace Symbol {

QIcon icon(const QString& name, const QColor& color)
{
    // Checked before an engine is made, so an unknown name gives an icon whose isNull() is true
    // instead of one that draws nothing.
    const QByteArray svg = svgFor(name, color);
    // QIcon takes ownership of the engine and deletes it.
    return svg.isEmpty() ? QIcon() : QIcon(new SymbolEngine(svg));
}

QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    // `size` is in logical pixels: 16 at a ratio of 1.5 makes an image 24 pixels wide.
    QPixmap image(QSize(size, size) * devicePixelRatio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svgFor(name, color));
    QPainter painter(&image);
    // Without a target rectangle the renderer fills the whole device, measured in real pixels.
    // That is why the ratio is set only after painting: with the ratio in place the painter would
    // scale by it as well, and the picture would run past the edges.
    renderer.render(&painter);
    // The painter has to let go of the image before its ratio is changed and it is returned.
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// The application's icon at `size` logical pixels, or none when neither file yields a picture.
std::optional<QPixmap> appIcon(int size, qreal devicePixelRatio)
{
    const QString folder = AppSettings::shared().resourceDir();
    // The order is the preference: the SVG scales to any size, and the PNG is used only when the
    // SVG is absent or gives no image.
    for (const QString& file : {QStringLiteral("/AppIcon.svg"), QStringLiteral("/AppIcon.png")}) {
        if (!QFile::exists(folder + file)) {
            continue;
        }
        const QIcon picture(folder + file);
        QPixmap image = picture.pixmap(QSize(size, size), devicePixelRatio);
        // A file can exist and still give nothing, for instance when Qt has no plugin for its
        // format; the loop then goes on to the next one.
        if (!image.isNull()) {
            return image;
        }
    }
    return std::nullopt;
}

// Returns null when there is no picture, so the caller has to check before adding it to a layout.
// The label is made without a parent and belongs to the caller until a widget or layout takes it
// over.
QLabel* appIconLabel(qreal devicePixelRatio)
{
    // 64 is the logical size: at a ratio of 2 the picture is asked for at 128 pixels and still
    // takes up 64 in the window.
    const auto picture = appIcon(64, devicePixelRatio);
    if (!picture) {
        return nullptr;
    }
    auto* icon = new QLabel;
    icon->setPixmap(*picture);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

} // namespace Symbol
