#pragma once

#include "ui/AnimationView.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>

class LottieAnimation;
class Logger;
class ResourceManager;
class WindowSystem;

// The busy sign that follows the pointer while a paste types or pastes into another
// application: sparkles circling a point just up and to the right of the pointer, pulsing and
// fading, in a small window that never takes the focus or a click. Nothing of it outlives one
// showing.
class CursorEmojiOverlay : public QObject {
    Q_OBJECT
public:
    CursorEmojiOverlay(ResourceManager& resources, WindowSystem& windowSystem, Logger& logger);
    ~CursorEmojiOverlay() override;

    static constexpr int kPanelSize = 80;
    static constexpr std::chrono::milliseconds kStepInterval{16};
    // The panel's top-left corner from the pointer.
    static constexpr QPoint kPointerOffset{5, -70};

    // Both take effect at once for isVisible(); the window follows on the event loop, in the order
    // of the calls, so a hide right after a show leaves nothing on screen.
    void show();
    void hide();

    // One step: to the pointer, the circle 2° further, the frame of that angle.
    void updateAnimation();
    // Moves the panel next to the pointer, unless the pointer is on no screen.
    void followMouse();

    bool isVisible() const { return m_isVisible; }
    // Degrees, 0 up to but excluding 360.
    double angle() const { return m_angle; }
    double scale() const { return m_scale; }
    int emojiCount() const { return m_emojiCount; }
    QString emoji() const { return m_emoji; }

    // The window and its timer while shown.
    QWidget* panel() const { return m_panel; }
    bool isAnimating() const { return m_timer.isActive(); }
    // How many windows this overlay has built.
    int panelsBuilt() const { return m_panelsBuilt; }

private:
    void buildPanel();
    void tearDown();
    bool loadAnimation();
    void applyMask();

    ResourceManager& m_resources;
    WindowSystem& m_windowSystem;
    Logger& m_logger;
    std::shared_ptr<LottieAnimation> m_animation;
    QPointer<QWidget> m_panel;
    QPointer<AnimationView> m_view;
    QTimer m_timer;
    QString m_emoji = QStringLiteral("✨");
    bool m_isVisible = false;
    double m_angle = 0;
    double m_scale = 1.0;
    int m_emojiCount = 3;
    bool m_masked = false;
    int m_panelsBuilt = 0;
};
