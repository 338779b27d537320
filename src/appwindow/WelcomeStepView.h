#pragma once

#include <QWidget>
#include <functional>

class QGraphicsOpacityEffect;
class QPushButton;

// The sign-in flow's first page: the icon fades in low and rises, then the greeting and "Get
// Started" fade in.
class WelcomeStepView : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeStepView(std::function<void()> onNext, QWidget* parent = nullptr);

    QPushButton* getStartedButton() const { return m_getStarted; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fadeIn(QGraphicsOpacityEffect* effect, int delayMs);

    QWidget* m_iconDrop = nullptr;
    QGraphicsOpacityEffect* m_iconOpacity = nullptr;
    QGraphicsOpacityEffect* m_textsOpacity;
    QGraphicsOpacityEffect* m_buttonOpacity;
    QPushButton* m_getStarted;
    bool m_appeared = false;
};
