#pragma once

#include "NoticeWindow.h"

class QLabel;
class QPushButton;

// "Up to Date": confirms that a check the user asked for found nothing newer. Closing (OK) only
// hides it, so one instance is shown again and again with whatever message the caller sets.
class NoUpdateWindow : public NoticeWindow {
    Q_OBJECT
public:
    static constexpr int WINDOW_WIDTH = 400;
    static constexpr int WINDOW_HEIGHT = 160;
    static constexpr int BUTTON_HEIGHT = 44;
    static constexpr int VERTICAL_PADDING = 20;
    static constexpr int HORIZONTAL_PADDING = 24;
    static constexpr int CORNER_RADIUS = 0;
    static constexpr int SHADOW_OFFSET = 4;

    NoUpdateWindow();

    QWidget* contentStack() const { return m_contentStack; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QPushButton* okButton() const { return m_okButton; }

    // Shows `message` in front of other windows.
    void present(const QString& message);
    // Hides the window; it keeps its views for the next showing.
    void close();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupWindow();
    void setupContent();

    QWidget* m_contentStack;
    QLabel* m_titleLabel;
    QLabel* m_messageLabel;
    QPushButton* m_okButton;
};
