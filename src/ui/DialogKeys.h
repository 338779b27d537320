#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// The keys of a dialog for a window or page that is not a QDialog: Return and Enter press the
// focused button, or else the default button when it can be pressed; Escape runs the close action.
// It sees only the keys the focused control left alone, so a field's own Return or a recorder's
// own Escape stays with that control.
class DialogKeys : public QObject {
    Q_OBJECT
public:
    // Watches the keys that reach `area` (a window or a page of one); it shares its life.
    explicit DialogKeys(QWidget* area);

    void setDefaultButton(QAbstractButton* button) { m_defaultButton = button; }
    void setOnEscape(std::function<void()> close) { m_onEscape = std::move(close); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressButton();
    // The button Return presses now, if any.
    QAbstractButton* buttonForReturn() const;

    QWidget* m_area;
    QPointer<QAbstractButton> m_defaultButton;
    std::function<void()> m_onEscape;
};
