#pragma once

#include "platform/ShortcutText.h"
#include <QPointF>
#include <QPropertyAnimation>
#include <QString>
#include <QWidget>
#include <optional>

class Logger;
class QPushButton;
class ResourceManager;
class VideoPlayerView;

// What one demonstration overlay shows.
struct DemoOverlayContent {
    QString title;
    QString description;
    QString videoName;
    std::optional<QString> tip;
    QString buttonText;
    QString buttonSymbol;
    std::optional<QString> note;

    static DemoOverlayContent SpellSetupVideoView();
    // Its tip names the cast-spell keys as `shortcutText` has them, spaced ("Alt + S").
    static DemoOverlayContent SpellCastingDemoView(const ShortcutText& shortcutText);
    static DemoOverlayContent PersonalizeVideoView();
};

// A demonstration the checklist slides in over the tutorial: a header with Back, a looping clip,
// an explanation and one button that opens the right page (the overlay stays). Back, or dragging
// it right past 30 % of its width, asks to close it; a shorter drag springs back.
class DemoOverlay : public QWidget {
    Q_OBJECT
public:
    DemoOverlay(const DemoOverlayContent& content, ResourceManager& resources, Logger& logger,
                QWidget* parent = nullptr);

    // Only a translation strictly over 0.3 × width closes.
    static bool decideDragEnd(qreal translationX, qreal width);
    // The offset while dragging: the last positive translation; a move left of the start keeps it.
    static qreal dragOffset(qreal translationX, qreal currentOffset);

    qreal currentDragOffset() const { return m_dragOffset; }
    bool isDragging() const { return m_isDragging; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* mainButton() const { return m_main; }
    VideoPlayerView* video() const { return m_video; }

    // Slides in from the trailing edge to the layer's origin, or out past it (then `slidOut`).
    void slideIn();
    void slideOut();

Q_SIGNALS:
    void closeRequested();
    void mainActionTriggered();
    void slidOut();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Escape closes it, as the Back button does.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab stays on the overlay's buttons: the step it covers is out of sight.
    bool focusNextPrevChild(bool next) override;

private:
    void slideTo(int x, int milliseconds, const QEasingCurve& curve);

    QPushButton* m_back;
    QPushButton* m_main;
    VideoPlayerView* m_video;
    QPropertyAnimation m_slide;
    std::optional<QPointF> m_pressAt;
    qreal m_dragOffset = 0;
    bool m_isDragging = false;
    bool m_closing = false;
};
