#pragma once

#include "popup/HintPopupPanel.h"

#include <QList>

// A popup window that only keeps what it was told: shown, focused, its frame and limits.
class FakeHintPopupPanel : public HintPopupPanel {
public:
    bool visible = false;
    bool active = false;
    QRect currentFrame{0, 0, 100, 100};
    QSize minimum;
    QSize maximum;
    int fittingHeight = 150;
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
        currentFrame = frame;
        frames.append(frame);
    }
    QSize minimumSize() const override { return minimum; }
    QSize maximumSize() const override { return maximum; }
    void setSizeLimits(QSize min, QSize max) override
    {
        minimum = min;
        maximum = max;
    }
    int contentHeight() override { return fittingHeight; }
};
