#pragma once

#include <QPlainTextEdit>
#include <functional>

// How the field steps through earlier questions; the popup's view model provides it.
struct CustomTextFieldHistory {
    // Whether the arrow keys recall at all: only while the newest question has no answer yet.
    std::function<bool()> isRecallAllowed;
    // Step back or forward; the recalled question comes back through setText.
    std::function<void()> navigateUp;
    std::function<void()> navigateDown;
};

// The popup's input: several lines that wrap, a field that grows and shrinks with them, Up at
// the start and Down at the end recalling earlier questions, and the editing shortcuts Ctrl+X,
// C, V, A and Z handled by the field itself. Return, Escape and the popup's other keys belong to
// the popup.
class CustomTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CustomTextField(QWidget* parent = nullptr);

    void setHistory(CustomTextFieldHistory history) { m_history = std::move(history); }

    QString text() const { return toPlainText(); }
    // Written only when it differs from what the field shows; the caret goes to the end.
    void setText(const QString& text);

    void setPlaceholderText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user typed or edited (not a setText).
    void textEdited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool handleHistoryKey(const QKeyEvent& event);
    bool handleEditingShortcut(const QKeyEvent& event);
    int heightForText() const;
    void fitHeight();

    CustomTextFieldHistory m_history;
    bool m_settingText = false;
};
