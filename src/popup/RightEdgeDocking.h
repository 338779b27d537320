#pragma once

#include "platform/WindowSystem.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

class Logger;

// The popup docked at the right edge of its screen takes a strip of it: other applications'
// windows that reach into the strip are narrowed to end where it begins, and each gets its place
// back when the popup undocks or closes. A window is identified by its window system id.
class RightEdgeDocking {
public:
    static constexpr int minimumDockedWidth = 150;
    static constexpr int defaultDockedWidth = 200;
    static constexpr int minimumNarrowedWidth = 200;

    struct AdjustedWindow {
        quint64 element = 0;
        WindowFrame frame;
    };

    // The popup's frame and size limits.
    struct PanelGeometry {
        QRect frame;
        QSize minimumSize;
        QSize maximumSize;

        bool operator==(const PanelGeometry&) const = default;
    };

    RightEdgeDocking(WindowSystem& windowSystem, Logger& logger);

    // Remembers the undocked geometry and answers the docked one on the visible frame.
    PanelGeometry dock(const PanelGeometry& undocked, const QRect& visible, int defaultWidth);
    // The remembered undocked geometry, now forgotten; none (with a WARNING) when nothing was
    // remembered, and the popup then stays docked.
    std::optional<PanelGeometry> undock();
    const std::optional<PanelGeometry>& preSnapGeometry() const { return m_preSnapGeometry; }

    // The docked panel on the visible frame: full height at the right edge, as wide as the largest
    // of the minimum, the panel's width and `defaultWidth`, but never wider than the frame.
    static QRect dockFrame(const QRect& visible, int currentWidth, int defaultWidth);
    // The part of the visible frame a docked panel `panelWidth` wide covers.
    static QRect strip(const QRect& visible, int panelWidth);
    // The width of a window that reaches into the strip: up to the strip's left edge, but at least
    // the minimum; none when it does not reach in or would change by less than one.
    static std::optional<int> narrowedWidth(const QRect& strip, const QRect& window);

    // Narrows the focused window of `application` when it reaches into `strip` (in the window
    // system's coordinates). Our own windows, windows already narrowed and windows whose frame
    // cannot be read are left alone.
    void shrinkOriginatingWindow(const RunningApplication& application, const QRect& strip);
    // Puts every narrowed window back where it was, oldest first, and forgets them.
    void restoreAdjustedWindows();

    const QList<AdjustedWindow>& adjustedWindowsOriginalFrames() const { return m_adjustedWindowsOriginalFrames; }

private:
    WindowSystem& m_windowSystem;
    Logger& m_logger;
    // The frame and limits before docking (preSnapFrame, preSnapMinSize and preSnapMaxSize).
    std::optional<PanelGeometry> m_preSnapGeometry;
    QList<AdjustedWindow> m_adjustedWindowsOriginalFrames;
};
