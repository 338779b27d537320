#pragma once

#include "CaptureImagePool.h"
#include "X11Connection.h"
#include "X11SharedImage.h"
#include "platform/ScreenCapture.h"

#include <QRegion>
#include <QTimer>
#include <chrono>
#include <vector>

// Captures through the X server: a window from its own off-screen image (Composite), so that the
// windows covering it do not show, and screen rectangles from the root window.
class X11ScreenCapture : public ScreenCapture {
public:
    // Waits for the repainting of covered parts on this connection's events, so it needs a
    // connection of its own.
    explicit X11ScreenCapture(const QByteArray& displayName);
    ~X11ScreenCapture() override;

    std::optional<QImage> captureWindow(qint64 windowNumber, const QRect& bounds, int imageOptions) override;
    std::optional<QImage> captureRect(const QRect& rect, int imageOptions) override;
    std::optional<QImage> captureWindowRect(qint64 windowNumber, const QRect& rect, int imageOptions) override;
    void prepareCapture(qint64 windowNumber, const QSize& size) override;
    void beginWindowCaptures(qint64 windowNumber) override;
    void endWindowCaptures() override;
    // How many captures went ahead when the window had still not repainted within the bound.
    int repaintsOutOfTime() const;

private:
    struct Placement {
        xcb_window_t topLevel = XCB_WINDOW_NONE;
        QPoint offsetInTopLevel; // where the window lies inside its top-level (frame)
        QRect rootRect;          // where it lies on the root window
    };
    std::optional<Placement> placementOf(xcb_window_t window);
    // The parts of the window, in its own coordinates, that the screen does not show: those under
    // other windows and those off the screen.
    QRegion hiddenParts(const Placement& placement);
    std::optional<xcb_pixmap_t> namedPixmap(xcb_window_t topLevel);
    std::optional<QImage> grabNamedPixmap(xcb_window_t topLevel, const QRect& area);
    // The parts of a window kept off screen that it has been asked to paint again, and until when
    // a capture waits for them.
    struct Repaint {
        xcb_window_t topLevel = XCB_WINDOW_NONE;
        uint32_t damage = 0;
        QRegion unpainted;
        // What the server painted from the backgrounds when the hidden parts were cleared.
        QRegion clearedByServer;
        bool drawnInChildren = false;
        bool applicationPainted = false;
        uint32_t clearingFrom = 0;
        uint32_t clearedAt = 0;
        std::chrono::steady_clock::time_point deadline;
    };
    std::optional<QImage> windowPixels(xcb_window_t window, const Placement& placement, const QRect& area);
    std::optional<QImage> grabRedirected(xcb_window_t window, const Placement& placement, const QRegion& hidden,
                                         const QRect& area);
    void keepOffScreenFromNow(qint64 windowNumber, std::chrono::milliseconds keptFor);
    bool isKeptOffScreen(xcb_window_t topLevel);
    bool redirect(xcb_window_t topLevel, std::chrono::milliseconds keptFor);
    void endRedirection();
    void askForRepaint(xcb_window_t window, xcb_window_t topLevel, const QRegion& hidden);
    struct ChildWindow {
        xcb_window_t window = XCB_WINDOW_NONE;
        QRect rect;           // in the parent, border included
        QPoint contentOrigin; // where its inside begins in the parent
    };
    std::optional<std::vector<ChildWindow>> viewableChildrenOf(xcb_window_t parent,
                                                               xcb_window_t above = XCB_WINDOW_NONE);
    void awaitRepaint(xcb_window_t topLevel);
    void dropRepaint();
    void waitForRepaint(Repaint& repaint);
    static bool isRepainted(const Repaint& repaint);
    std::optional<QImage> grab(xcb_drawable_t drawable, const QRect& area);
    std::optional<QImage> grabShared(xcb_drawable_t drawable, const QRect& area);
    QImage imageFor(uint8_t depth, const QSize& size);
    static bool copyRows(QImage& image, int firstRow, int rows, const uchar* data, std::size_t length);

    X11Connection m_x11;
    X11SharedImage m_sharedImage;
    CaptureImagePool m_images;
    // The window we keep off screen for the moment after a capture.
    std::optional<xcb_window_t> m_redirected;
    // The window kept off screen until endWindowCaptures(), not just for a moment.
    std::optional<xcb_window_t> m_held;
    std::optional<Repaint> m_repaint;
    QTimer m_endRedirection;
    bool m_hasComposite = false;
    bool m_hasDamage = false;
    uint8_t m_damageEventBase = 0;
    int m_repaintsOutOfTime = 0;
};
