#include "X11ScreenCapture.h"

#include "XcbReply.h"
#include "core/RootOwned.h"

#include <QPainter>
#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <deque>
#include <poll.h>
#include <utility>
#include <vector>
#include <xcb/composite.h>
#include <xcb/damage.h>

namespace {

// How long a window may take to paint the parts that were covered, how long it stays off screen
// after a capture, and how long while its shortcut is held (a press is short: a held one does
// something else).
constexpr std::chrono::milliseconds kRepaintLimit{300};
constexpr std::chrono::milliseconds kKeptOffScreen{1000};
constexpr std::chrono::milliseconds kKeptForThePress{2000};
constexpr std::chrono::milliseconds kRepaintPollStep{5};
constexpr std::chrono::milliseconds kUntilReleased = std::chrono::milliseconds::max();

} // namespace

ScreenCapture& ScreenCapture::shared()
{
    return RootOwned<ScreenCapture>::shared();
}

X11ScreenCapture::X11ScreenCapture(const QByteArray& displayName)
    : m_x11(displayName)
    , m_sharedImage(m_x11.connection())
{
    m_endRedirection.setSingleShot(true);
    QObject::connect(&m_endRedirection, &QTimer::timeout, [this] { endRedirection(); });
    if (!m_x11.isConnected()) {
        return;
    }
    xcb_connection_t* c = m_x11.connection();
    if (m_x11.hasExtension("Composite")) {
        XcbReply<xcb_composite_query_version_reply_t> version(
            xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
        // Naming a window's pixmap needs version 0.2.
        m_hasComposite = version && (version->major_version > 0 || version->minor_version >= 2);
    }
    if (m_x11.hasExtension("DAMAGE")) {
        XcbReply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
        m_hasDamage = version && extension && extension->present;
        m_damageEventBase = extension ? extension->first_event : 0;
    }
}

X11ScreenCapture::~X11ScreenCapture()
{
    if (m_x11.isConnected()) {
        endRedirection();
    }
}

std::optional<QImage> X11ScreenCapture::captureWindow(qint64 windowNumber, const QRect&, int)
{
    if (!m_x11.isConnected() || windowNumber <= 0 || windowNumber > 0xFFFFFFFF) {
        return std::nullopt;
    }
    const auto window = xcb_window_t(windowNumber);
    const std::optional<Placement> placement = placementOf(window);
    if (!placement) {
        return std::nullopt;
    }
    return windowPixels(window, *placement, QRect(QPoint(0, 0), placement->rootRect.size()));
}

std::optional<QImage> X11ScreenCapture::captureWindowRect(qint64 windowNumber, const QRect& rect, int)
{
    if (!m_x11.isConnected() || windowNumber <= 0 || windowNumber > 0xFFFFFFFF || rect.isEmpty()) {
        return std::nullopt;
    }
    const auto window = xcb_window_t(windowNumber);
    const std::optional<Placement> placement = placementOf(window);
    if (!placement) {
        return std::nullopt;
    }
    const QRect onWindow = rect.intersected(placement->rootRect);
    std::optional<QImage> pixels;
    if (!onWindow.isEmpty()) {
        pixels = windowPixels(window, *placement, onWindow.translated(-placement->rootRect.topLeft()));
        if (!pixels || onWindow == rect) {
            return pixels;
        }
    }
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return std::nullopt;
    }
    image.fill(Qt::transparent);
    if (pixels) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(onWindow.topLeft() - rect.topLeft(), *pixels);
    }
    return image;
}

// `area` is in the window's own coordinates.
std::optional<QImage> X11ScreenCapture::windowPixels(xcb_window_t window, const Placement& placement, const QRect& area)
{
    // A compositor already keeps every window's image off screen, or we still do since the last
    // capture.
    if (m_hasComposite) {
        awaitRepaint(placement.topLevel);
        if (auto image = grabNamedPixmap(placement.topLevel, area.translated(placement.offsetInTopLevel))) {
            if (m_redirected == placement.topLevel && m_held != placement.topLevel) {
                m_endRedirection.start(kKeptOffScreen);
            }
            return image;
        }
    }
    const QRegion hidden = hiddenParts(placement);
    if (!hidden.intersects(area)) {
        return grab(window, area);
    }
    if (m_hasComposite && m_hasDamage) {
        return grabRedirected(window, placement, hidden, area);
    }
    return std::nullopt;
}

std::optional<QImage> X11ScreenCapture::captureRect(const QRect& rect, int)
{
    if (!m_x11.isConnected()) {
        return std::nullopt;
    }
    const QRect rootRect(0, 0, m_x11.screen()->width_in_pixels, m_x11.screen()->height_in_pixels);
    const QRect area = rect.intersected(rootRect);
    if (area.isEmpty()) {
        return std::nullopt;
    }
    return grab(m_x11.root(), area);
}

// Fresh pages are what a cold capture spends most of its time on: they are faulted in on workers
// while the user still holds the shortcut.
void X11ScreenCapture::prepareCapture(qint64 windowNumber, const QSize& size)
{
    if (!m_x11.isConnected() || size.isEmpty()) {
        return;
    }
    // Two bands, one for each half of the segment. The screen's top rows stand in for the
    // window's pixels, which are not known yet.
    const int bandRows = std::min(size.height(), X11SharedImage::rowsPerFetch(size.width()));
    const int width = m_x11.screen()->width_in_pixels;
    const QRect warmArea(0, 0, width,
                         std::min<int>(2 * size.width() * bandRows / width, m_x11.screen()->height_in_pixels));
    m_sharedImage.prepare(2 * std::size_t(size.width()) * std::size_t(bandRows) * 4, m_x11.root(), warmArea);
    m_images.prepare(size, QImage::Format_RGB32);
    keepOffScreenFromNow(windowNumber, kKeptForThePress);
}

// Kept off screen before our overlay comes up over the window, its own image never holds the
// overlay, and each frame is taken without waiting for the window to repaint what we covered.
void X11ScreenCapture::beginWindowCaptures(qint64 windowNumber)
{
    if (m_x11.isConnected()) {
        keepOffScreenFromNow(windowNumber, kUntilReleased);
    }
}

void X11ScreenCapture::endWindowCaptures()
{
    if (!m_held) {
        return;
    }
    m_held.reset();
    m_endRedirection.start(kKeptOffScreen);
}

// Once the shortcut is let go our own windows (the paste's cursor symbol) come up over the window,
// and the screen would then show them in its place. Kept off screen from now on, the window's own
// image never holds them, and its capture need not wait for the window to repaint what they
// covered.
void X11ScreenCapture::keepOffScreenFromNow(qint64 windowNumber, std::chrono::milliseconds keptFor)
{
    if (!m_hasComposite || !m_hasDamage || windowNumber <= 0 || windowNumber > 0xFFFFFFFF) {
        return;
    }
    const auto window = xcb_window_t(windowNumber);
    const std::optional<Placement> placement = placementOf(window);
    if (!placement || (m_redirected != placement->topLevel && isKeptOffScreen(placement->topLevel))) {
        return;
    }
    const bool alreadyOffScreen = m_redirected == placement->topLevel;
    if (!redirect(placement->topLevel, keptFor) || alreadyOffScreen) {
        return;
    }
    // What other windows cover now is what the window's image starts with there.
    if (const QRegion hidden = hiddenParts(*placement); !hidden.isEmpty()) {
        askForRepaint(window, placement->topLevel, hidden);
    }
}

// Each step up to the top level asks for the window's offset in the parent it reached along with
// that parent's parent, so the answer that counts is in when the top level is known: a window
// that the window manager framed costs two round trips.
std::optional<X11ScreenCapture::Placement> X11ScreenCapture::placementOf(xcb_window_t window)
{
    xcb_connection_t* c = m_x11.connection();
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto inRootCookie = xcb_translate_coordinates(c, window, m_x11.root(), 0, 0);
    auto treeCookie = xcb_query_tree(c, window);
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> position(xcb_translate_coordinates_reply(c, inRootCookie, nullptr));
    Placement placement;
    placement.topLevel = window;
    XcbReply<xcb_translate_coordinates_reply_t> offset;
    for (int depth = 0; depth < 64; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        placement.topLevel = tree->parent;
        treeCookie = xcb_query_tree(c, placement.topLevel);
        const auto inTopLevelCookie = xcb_translate_coordinates(c, window, placement.topLevel, 0, 0);
        offset.reset(xcb_translate_coordinates_reply(c, inTopLevelCookie, nullptr));
    }
    if (!geometry || !position || geometry->width == 0 || geometry->height == 0 ||
        (placement.topLevel != window && !offset)) {
        return std::nullopt;
    }
    placement.offsetInTopLevel = offset ? QPoint(offset->dst_x, offset->dst_y) : QPoint(0, 0);
    placement.rootRect = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
    return placement;
}

QRegion X11ScreenCapture::hiddenParts(const Placement& placement)
{
    const QRect rootRect(0, 0, m_x11.screen()->width_in_pixels, m_x11.screen()->height_in_pixels);
    const QRect whole(QPoint(0, 0), placement.rootRect.size());
    QRegion hidden = QRegion(whole).subtracted(QRegion(rootRect.translated(-placement.rootRect.topLeft())));
    const std::optional<std::vector<ChildWindow>> above = viewableChildrenOf(m_x11.root(), placement.topLevel);
    if (!above) {
        return whole;
    }
    for (const ChildWindow& window : *above) {
        hidden += window.rect.intersected(placement.rootRect).translated(-placement.rootRect.topLeft());
    }
    return hidden;
}

// Fails unless someone keeps the window off screen. While we do, only a window gone meanwhile
// makes it fail, and the fetch from the pixmap then fails too: the naming is not waited for.
std::optional<xcb_pixmap_t> X11ScreenCapture::namedPixmap(xcb_window_t topLevel)
{
    xcb_connection_t* c = m_x11.connection();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    if (m_redirected == topLevel) {
        xcb_composite_name_window_pixmap(c, topLevel, pixmap);
        return pixmap;
    }
    XcbReply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, topLevel, pixmap)));
    if (error) {
        return std::nullopt;
    }
    return pixmap;
}

std::optional<QImage> X11ScreenCapture::grabNamedPixmap(xcb_window_t topLevel, const QRect& area)
{
    const std::optional<xcb_pixmap_t> pixmap = namedPixmap(topLevel);
    if (!pixmap) {
        return std::nullopt;
    }
    std::optional<QImage> image = grab(*pixmap, area);
    xcb_free_pixmap(m_x11.connection(), *pixmap);
    xcb_flush(m_x11.connection());
    return image;
}

// Nobody keeps the window off screen and something covers it: keep it off screen ourselves. Its
// off-screen image starts as a copy of the screen, covering windows included, until the
// application has repainted the parts that were hidden. The window stays off screen for a moment,
// so a capture that follows (the second of a paste) finds its image ready.
std::optional<QImage> X11ScreenCapture::grabRedirected(xcb_window_t window, const Placement& placement,
                                                       const QRegion& hidden, const QRect& area)
{
    if (!redirect(placement.topLevel, kKeptOffScreen)) {
        return std::nullopt;
    }
    askForRepaint(window, placement.topLevel, hidden);
    awaitRepaint(placement.topLevel);
    return grabNamedPixmap(placement.topLevel, area.translated(placement.offsetInTopLevel));
}

bool X11ScreenCapture::isKeptOffScreen(xcb_window_t topLevel)
{
    const std::optional<xcb_pixmap_t> pixmap = namedPixmap(topLevel);
    if (!pixmap) {
        return false;
    }
    xcb_free_pixmap(m_x11.connection(), *pixmap);
    xcb_flush(m_x11.connection());
    return true;
}

bool X11ScreenCapture::redirect(xcb_window_t topLevel, std::chrono::milliseconds keptFor)
{
    if (m_redirected != topLevel) {
        endRedirection();
        xcb_connection_t* c = m_x11.connection();
        XcbReply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_composite_redirect_window_checked(c, topLevel, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
        if (error) {
            return false;
        }
        m_redirected = topLevel;
    }
    if (keptFor == kUntilReleased) {
        m_held = topLevel;
        m_endRedirection.stop();
    } else if (m_held != topLevel) {
        m_endRedirection.start(keptFor);
    }
    return true;
}

void X11ScreenCapture::endRedirection()
{
    m_endRedirection.stop();
    dropRepaint();
    m_held.reset();
    if (!m_redirected) {
        return;
    }
    // A window destroyed meanwhile makes this fail, harmlessly.
    xcb_composite_unredirect_window(m_x11.connection(), *m_redirected, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(m_x11.connection());
    m_redirected.reset();
}

// The application is asked at once, as a window above (such as a shaped one) may leave it without
// any reason to repaint; a capture waits for it in awaitRepaint().
void X11ScreenCapture::askForRepaint(xcb_window_t window, xcb_window_t topLevel, const QRegion& hidden)
{
    dropRepaint();
    xcb_connection_t* c = m_x11.connection();
    const std::vector<ChildWindow> children = viewableChildrenOf(window).value_or(std::vector<ChildWindow>());
    Repaint repaint;
    repaint.topLevel = topLevel;
    repaint.unpainted = hidden;
    repaint.deadline = std::chrono::steady_clock::now() + kRepaintLimit;
    // Made after the redirection, so that only the application's own painting is reported. Each
    // drawing is reported, also where the clearing already was: an application that repaints just
    // the part the server cleared (Chromium does) adds nothing to what a damage region holds.
    repaint.damage = xcb_generate_id(c);
    xcb_damage_create(c, repaint.damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // Clearing a window leaves its children alone, and an application that draws in child windows
    // (terminals do) hears of nothing to repaint unless each child is cleared too.
    std::vector<std::pair<xcb_window_t, QRect>> clearings;
    for (const QRect& part : hidden) {
        clearings.emplace_back(window, part);
    }
    for (const ChildWindow& child : children) {
        for (const QRect& part : hidden.intersected(child.rect)) {
            clearings.emplace_back(child.window, part.translated(-child.contentOrigin));
        }
    }
    repaint.drawnInChildren = !children.empty();
    xcb_void_cookie_t cleared{};
    for (const auto& [clearedWindow, part] : clearings) {
        cleared = xcb_clear_area(c, 1, clearedWindow, int16_t(part.x()), int16_t(part.y()), uint16_t(part.width()),
                                 uint16_t(part.height()));
        if (repaint.clearingFrom == 0) {
            repaint.clearingFrom = cleared.sequence;
        }
    }
    repaint.clearedAt = cleared.sequence;
    // A request after the clearing: the server's own painting of a window background is reported
    // under the clearing's sequence number, the application's repainting under a later one.
    xcb_discard_reply(c, xcb_get_input_focus(c).sequence);
    xcb_flush(c);
    m_repaint = repaint;
}

// The mapped children of `parent` that can be drawn in, bottom to top, each with where it lies in
// the parent; only those stacked above `above` when one is given. All of them are asked about
// before the first answer is read, in one round trip. Absent when the tree cannot be read.
std::optional<std::vector<X11ScreenCapture::ChildWindow>> X11ScreenCapture::viewableChildrenOf(xcb_window_t parent,
                                                                                               xcb_window_t above)
{
    xcb_connection_t* c = m_x11.connection();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    int first = 0;
    if (above != XCB_WINDOW_NONE) {
        while (first < count && children[first] != above) {
            ++first;
        }
        ++first;
    }
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> cookies;
    for (int index = first; index < count; ++index) {
        cookies.emplace_back(xcb_get_window_attributes(c, children[index]), xcb_get_geometry(c, children[index]));
    }
    std::vector<ChildWindow> viewable;
    for (int index = first; index < count; ++index) {
        const auto& [attributesCookie, geometryCookie] = cookies[std::size_t(index - first)];
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            continue;
        }
        const int border = geometry->border_width;
        viewable.push_back(
            {children[index],
             QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border),
             QPoint(geometry->x + border, geometry->y + border)});
    }
    return viewable;
}

// A repaint asked for while the shortcut was held has usually arrived by the capture.
void X11ScreenCapture::awaitRepaint(xcb_window_t topLevel)
{
    if (m_repaint && m_repaint->topLevel == topLevel) {
        waitForRepaint(*m_repaint);
    }
    dropRepaint();
}

void X11ScreenCapture::dropRepaint()
{
    if (!m_repaint) {
        return;
    }
    xcb_damage_destroy(m_x11.connection(), m_repaint->damage);
    xcb_flush(m_x11.connection());
    m_repaint.reset();
}

// Events that xcb has already read sit in its queue, not on the socket: they are taken before each
// wait, or the wait would sleep through them. The worker that makes the capture memory may read
// them off the socket during a wait, so a wait is short.
void X11ScreenCapture::waitForRepaint(Repaint& repaint)
{
    using Clock = std::chrono::steady_clock;
    xcb_connection_t* c = m_x11.connection();
    while (true) {
        xcb_flush(c);
        while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
            if ((event->response_type & 0x7F) != m_damageEventBase + XCB_DAMAGE_NOTIFY ||
                notify->damage != repaint.damage) {
                continue;
            }
            const QRect painted(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            if (qint32(event->full_sequence - repaint.clearedAt) > 0) {
                repaint.unpainted -= painted;
                repaint.applicationPainted = true;
            } else if (qint32(event->full_sequence - repaint.clearingFrom) >= 0) {
                repaint.clearedByServer += painted;
            }
        }
        if (isRepainted(repaint) || xcb_connection_has_error(c)) {
            return;
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(repaint.deadline - Clock::now());
        if (remaining.count() <= 0) {
            ++m_repaintsOutOfTime;
            return;
        }
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&descriptor, 1, int(std::min(remaining, kRepaintPollStep).count()));
    }
}

// An application that draws in child windows (terminals do) repaints what it shows there, such as
// text, and leaves the rest, margins and the window's own uncovered strips, to the server, which
// painted it from the backgrounds when cleared. Once the application's own repaint has come, such
// parts are final.
bool X11ScreenCapture::isRepainted(const Repaint& repaint)
{
    if (repaint.unpainted.isEmpty()) {
        return true;
    }
    return repaint.drawnInChildren && repaint.applicationPainted &&
           repaint.unpainted.subtracted(repaint.clearedByServer).isEmpty();
}

int X11ScreenCapture::repaintsOutOfTime() const
{
    return m_repaintsOutOfTime;
}

std::optional<QImage> X11ScreenCapture::grab(xcb_drawable_t drawable, const QRect& area)
{
    if (std::optional<QImage> image = grabShared(drawable, area)) {
        return image;
    }
    xcb_connection_t* c = m_x11.connection();
    XcbReply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()), int16_t(area.y()),
                                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
                            nullptr));
    if (!reply) {
        return std::nullopt;
    }
    QImage image = imageFor(reply->depth, area.size());
    if (image.isNull() || !copyRows(image, 0, area.height(), xcb_get_image_data(reply.get()),
                                    std::size_t(xcb_get_image_data_length(reply.get())))) {
        return std::nullopt;
    }
    m_images.keep(image);
    return image;
}

// Band by band through the shared segment, the next band asked for before one is copied out, so
// that the server fetches it meanwhile; none when the server cannot share memory with us.
std::optional<QImage> X11ScreenCapture::grabShared(xcb_drawable_t drawable, const QRect& area)
{
    if (area.isEmpty()) {
        return std::nullopt;
    }
    const int bandRows = X11SharedImage::rowsPerFetch(area.width());
    const std::size_t bytesPerLine = std::size_t(area.width()) * 4;
    const std::size_t halfBytes = bytesPerLine * std::size_t(std::min(bandRows, area.height()));
    const int bands = (area.height() + bandRows - 1) / bandRows;
    const auto bandArea = [&](int band) {
        const int top = band * bandRows;
        return QRect(area.x(), area.y() + top, area.width(), std::min(bandRows, area.height() - top));
    };
    std::deque<X11SharedImage::Request> asked;
    const auto ask = [&](int band) {
        const std::optional<X11SharedImage::Request> request =
            m_sharedImage.request(drawable, bandArea(band), band % 2, halfBytes);
        if (request) {
            asked.push_back(*request);
        }
        return request.has_value();
    };
    // Every request is answered before the grab ends, also when it fails half-way.
    const auto answerTheRest = qScopeGuard([&] {
        for (const X11SharedImage::Request& request : asked) {
            m_sharedImage.pixels(request);
        }
    });
    if (!ask(0) || (bands > 1 && !ask(1))) {
        return std::nullopt;
    }
    QImage image;
    uint8_t depth = 0;
    for (int band = 0; band < bands; ++band) {
        const std::optional<X11SharedImage::Pixels> pixels = m_sharedImage.pixels(asked.front());
        asked.pop_front();
        if (!pixels || (!image.isNull() && pixels->depth != depth)) {
            return std::nullopt;
        }
        if (image.isNull()) {
            depth = pixels->depth;
            image = imageFor(depth, area.size());
        }
        const QRect rows = bandArea(band);
        if (image.isNull() || !copyRows(image, rows.top() - area.top(), rows.height(), pixels->data, pixels->length)) {
            return std::nullopt;
        }
        // The half just copied out takes the band after the one in flight.
        if (band + 2 < bands && !ask(band + 2)) {
            return std::nullopt;
        }
    }
    m_images.keep(image);
    return image;
}

// Only the 32-bit, little-endian pixels every current X server uses for depths 24 and 32; a null
// image for any other.
QImage X11ScreenCapture::imageFor(uint8_t depth, const QSize& size)
{
    const xcb_setup_t* setup = xcb_get_setup(m_x11.connection());
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32)) {
        return QImage();
    }
    int bitsPerPixel = 0;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            bitsPerPixel = formats.data->bits_per_pixel;
        }
    }
    if (bitsPerPixel != 32) {
        return QImage();
    }
    return m_images.take(size, depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// Copies `rows` rows of the server's pixels into the image from row `firstRow` on, unless the
// server sent fewer bytes than they take.
bool X11ScreenCapture::copyRows(QImage& image, int firstRow, int rows, const uchar* data, std::size_t length)
{
    const std::size_t bytesPerLine = std::size_t(image.width()) * 4;
    if (firstRow < 0 || rows < 0 || firstRow + rows > image.height() || length < bytesPerLine * std::size_t(rows)) {
        return false;
    }
    // In a depth-24 drawable the byte above the colour holds whatever the application left there:
    // toolkits that draw with 24-bit surfaces leave zeros, and their text's smoothing leaves other
    // values. Read as alpha, as everything that draws or encodes the image may, the pixels turn
    // transparent, so they are made opaque on the way in.
    const bool opaque = image.format() == QImage::Format_RGB32;
    for (int row = 0; row < rows; ++row) {
        const uchar* source = data + std::size_t(row) * bytesPerLine;
        if (!opaque) {
            std::memcpy(image.scanLine(firstRow + row), source, bytesPerLine);
            continue;
        }
        auto* line = reinterpret_cast<quint32*>(image.scanLine(firstRow + row));
        for (int x = 0; x < image.width(); ++x) {
            quint32 pixel = 0;
            std::memcpy(&pixel, source + std::size_t(x) * 4, 4);
            line[x] = pixel | 0xFF000000u;
        }
    }
    return true;
}
