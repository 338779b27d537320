#pragma once

#include <QWidget>

class QVBoxLayout;

// The window of a queued result's detail: a frameless panel above other windows that never
// takes the focus.
class DetailPanel : public QWidget {
    Q_OBJECT
public:
    DetailPanel();

    QVBoxLayout* stack() const { return m_stack; }
    // The preview widget (image, text or HTML view, or the "Invalid Image Data" label).
    QWidget* preview() const { return m_preview; }
    void setPreview(QWidget* preview) { m_preview = preview; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* m_stack;
    QWidget* m_preview = nullptr;
};
