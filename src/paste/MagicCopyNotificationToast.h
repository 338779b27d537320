#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

class Logger;
class QLabel;
class ResourceManager;
class ToastPresenter;
class UserDefaults;

// A small panel offering a magic-copy suggestion with two answers, reject and snooze; it hides
// itself a while after the pointer left it. Snoozing it three times in one run turns these
// notifications off for good. Main thread only.
class MagicCopyNotificationToast : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Logger& logger;
        std::function<void(const QString& event)> sendEvent;
        ToastPresenter& toasts;
        UserDefaults& userDefaults;
        const ResourceManager& resources;
    };

    static constexpr int snoozeLimit = 3;
    static constexpr std::chrono::milliseconds autoHideDelay{13000};
    static inline const QString permanentlyDisabledKey = QStringLiteral("notifications_permanently_disabled");

    explicit MagicCopyNotificationToast(const QStringList& messageLines, Services services,
                                        std::chrono::milliseconds hideDelay = autoHideDelay);

    // The snoozes of all panels in this run.
    static int snoozeCount() { return s_snoozeCount; }

    std::function<void()> onReject;
    std::function<void()> onSnooze;
    const QTimer& autoHideTimer() const { return m_autoHideTimer; }
    QWidget* buttonsStack() const { return m_buttonsStack; }

    void handleReject();
    void handleSnooze();
    void handleAutoHide();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static inline int s_snoozeCount = 0;

    QLabel* m_iconView;
    QWidget* m_messageStack;
    QWidget* m_buttonsStack;
    Services m_services;
    QTimer m_autoHideTimer;
};
