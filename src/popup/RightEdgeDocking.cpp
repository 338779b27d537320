/*
 * Works out the frame of a panel docked at the right edge and makes room beside it by narrowing
 * the served application's window. Two memories make this reversible: the geometry before docking,
 * given back by undock, and the original frames of narrowed windows, given back by
 * restoreAdjustedWindows. They are independent, so undocking alone does not restore the windows.
 */
#include "RightEdgeDocking.h"

#include "core/Logger.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

RightEdgeDocking::RightEdgeDocking(WindowSystem& windowSystem, Logger& logger)
    : m_windowSystem(windowSystem)
    , m_logger(logger)
{
}

RightEdgeDocking::PanelGeometry RightEdgeDocking::dock(const PanelGeometry& undocked, const QRect& visible,
                                                       int defaultWidth)
{
    // Overwrites any earlier geometry, so the caller must pass the undocked one; docking again
    // with a docked frame would lose the way back.
    m_preSnapGeometry = undocked;
    return PanelGeometry{dockFrame(visible, undocked.frame.width(), defaultWidth),
                         QSize(minimumDockedWidth, visible.height()), visible.size()};
}

std::optional<RightEdgeDocking::PanelGeometry> RightEdgeDocking::undock()
{
    if (!m_preSnapGeometry) {
        QLOG(m_logger, LogLevel::warning, "toggleSnapRightEdge(defaultWidth:withAnimation:)",
             QStringLiteral("No preSnapFrame recorded; cannot unsnap cleanly."));
        return std::nullopt;
    }
    // Hands the geometry out once: the exchange empties the memory, and a second undock returns
    // none.
    return std::exchange(m_preSnapGeometry, std::nullopt);
}

QRect RightEdgeDocking::dockFrame(const QRect& visible, int currentWidth, int defaultWidth)
{
    // The widest of the three wins, but the visible width caps it, even below the docked minimum.
    const int width = std::min(visible.width(), std::max({minimumDockedWidth, currentWidth, defaultWidth}));
    return strip(visible, width);
}

QRect RightEdgeDocking::strip(const QRect& visible, int panelWidth)
{
    // For a visible area from x 0, 1920 wide, a 400 wide panel starts at x 1520.
    return QRect(visible.x() + visible.width() - panelWidth, visible.y(), panelWidth, visible.height());
}

std::optional<int> RightEdgeDocking::narrowedWidth(const QRect& strip, const QRect& window)
{
    if (!window.intersects(strip)) {
        return std::nullopt;
    }
    // The window keeps its left edge and ends where the strip begins: from x 100 to a strip at
    // 1520 leaves 1420, unless the minimum is larger.
    const int width = std::max(minimumNarrowedWidth, strip.x() - window.x());
    return width == window.width() ? std::nullopt : std::optional(width);
}

void RightEdgeDocking::shrinkOriginatingWindow(const RunningApplication& application, const QRect& strip)
{
    const std::optional<quint64> window = m_windowSystem.focusedWindowOf(application);
    if (!window) {
        return;
    }
    // The program's own windows are left as they are.
    if (application.processIdentifier == QCoreApplication::applicationPid()) {
        return;
    }
    const bool known = std::any_of(m_adjustedWindowsOriginalFrames.cbegin(), m_adjustedWindowsOriginalFrames.cend(),
                                   [&](const AdjustedWindow& adjusted) { return adjusted.element == *window; });
    // A second record would store the narrowed frame as the original one.
    if (known) {
        return;
    }
    const std::optional<WindowFrame> frame = m_windowSystem.windowFrame(*window);
    if (!frame) {
        return;
    }
    const std::optional<int> width = narrowedWidth(strip, frame->rect);
    if (!width) {
        return;
    }
    // Recorded before the change, while the frame still holds the original size and state.
    m_adjustedWindowsOriginalFrames.append({*window, *frame});
    // A window maximised across would keep its width: it is narrowed out of that, and gets it back
    // with its frame.
    const QRect narrowed(frame->rect.topLeft(), QSize(*width, frame->rect.height()));
    m_windowSystem.setWindowFrame(*window, WindowFrame{narrowed, false});
    QLOG(m_logger, LogLevel::debug, "shrinkOriginatingWindow(app:)",
         QStringLiteral("Narrowed window %1 to width %2").arg(*window).arg(*width));
}

void RightEdgeDocking::restoreAdjustedWindows()
{
    for (const AdjustedWindow& adjusted : std::as_const(m_adjustedWindowsOriginalFrames)) {
        m_windowSystem.setWindowFrame(adjusted.element, adjusted.frame);
    }
    // Emptied so that a later docking records the frames afresh.
    m_adjustedWindowsOriginalFrames.clear();
}
