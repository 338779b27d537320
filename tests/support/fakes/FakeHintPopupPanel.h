#pragma once

#include "popup/HintPopupPanel.h"

#include <QList>

// A popup window that only keeps what it was told: shown, focused, its frame and limits. Like the
// toolkit's windows it holds a frame it is given within its size limits.
class FakeHintPopupPanel : public HintPopupPanel {
public:
    bool visible = false;
    bool active = false;
    QRect currentFrame{0, 0, 100, 100};
    QSize minimum;
    QSize maximum;
    int fittingHeight = 150;
    int minimumContentHeight = 0;
    int showings = 0;
    int hidings = 0;
    // Every frame it was given, in order.
    QList<QRect> frames;

    bool isVisible() const override { return visible; }
    bool isActive() const override { return active; }
    void showAndActivate() override
    {
        visible = true;
        active = true;
        ++showings;
    }
    void hide() override
    {
        visible = false;
        active = false;
        ++hidings;
    }
    QRect frame() const override { return currentFrame; }
    void setFrame(const QRect& frame) override
    {
        QSize size = frame.size();
        if (maximum.isValid()) {
            size = size.boundedTo(maximum);
        }
        if (minimum.isValid()) {
            size = size.expandedTo(minimum);
        }
        currentFrame = QRect(frame.topLeft(), size);
        frames.append(currentFrame);
    }
    QSize minimumSize() const override { return minimum; }
    QSize maximumSize() const override { return maximum; }
    void setSizeLimits(QSize min, QSize max) override
    {
        minimum = min;
        maximum = max;
    }
    int contentHeight() override { return fittingHeight; }
    int contentMinimumHeight() override { return minimumContentHeight; }
};
