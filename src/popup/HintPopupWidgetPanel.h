#pragma once

#include "popup/HintPopupPanel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class WindowSystem;

// The popup's window over a top-level widget: a tool window without frame that stays on top and
// on every desktop, resized by its border and moved by its background. A size the user drags to
// is reported once the dragging has stopped; sizes set here are not the user's and are not
// reported.
//
// Its frame is the one set here until the window system has settled elsewhere: while the window
// manager maps the window, the toolkit reports places of the mapping's (the screen's corner, say)
// for a moment, and a frame read then would move the popup there for good. Once the window has
// kept still, the window system's word on its place wins over the toolkit's.
class HintPopupWidgetPanel : public QObject, public HintPopupPanel {
    Q_OBJECT
public:
    // How long after the last resize step a drag counts as ended.
    static constexpr auto kResizeSettle = std::chrono::milliseconds(300);

    HintPopupWidgetPanel(QWidget* widget, WindowSystem& windowSystem);
    ~HintPopupWidgetPanel() override;

    QWidget* widget() const { return m_widget; }

    bool isVisible() const override;
    bool isActive() const override;
    bool focusTakesReturn() const override;
    void showAndActivate() override;
    void hide() override;
    QRect frame() const override;
    void setFrame(const QRect& frame) override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    void setSizeLimits(QSize minimum, QSize maximum) override;
    int contentHeight() override;
    int contentMinimumHeight() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr qsizetype kPendingSizesKept = 32;

    void expectSize(QSize size);
    void takeSettledPlace();
    void takeMappedPlace();
    // Where the window system holds the window, in the toolkit's units; absent when it cannot tell.
    std::optional<QPoint> placeOnScreen() const;

    QPointer<QWidget> m_widget;
    WindowSystem& m_windowSystem;
    QTimer m_resizeSettle;
    // Runs from the window system's last move of the window until it has kept still a while.
    QTimer m_moveSettle;
    // Runs from the window's showing until the window manager has mapped it.
    QTimer m_mapSettle;
    // The frame set here, or the one the window system settled on since.
    QRect m_frame;
    // Sizes set here that the window has not reported yet, oldest first. A window manager that is
    // slow to follow a docking slide reports them one by one after later ones were set, so a late
    // report of any of them is still not the user's.
    QList<QSize> m_pendingSizes;
};
