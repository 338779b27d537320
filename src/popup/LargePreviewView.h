#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QPlainTextEdit;

// The content of the large preview panel: a header with its title and close button above the
// capture's picture (scaled to fit), its text (scrolling, selectable) or a line that nothing could
// be loaded. It paints the panel's rounded background.
class LargePreviewView : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Quorbelle: Clipboard Context Preview");
    static inline const QString noContentText = QStringLiteral("Could not load preview content.");
    static constexpr QSize minimumFrame{1000, 600};
    static constexpr QSize maximumFrame{1600, 1400};

    // `filename` is kept for the caller; the view does not show it.
    LargePreviewView(std::optional<QImage> image, std::optional<QString> text, QString filename,
                     std::function<void()> closeAction, bool translucent, QWidget* parent = nullptr);

    const QString& filename() const { return m_filename; }
    QAbstractButton* closeButton() const { return m_closeButton; }
    // The text view; none when the view shows a picture or nothing.
    QPlainTextEdit* textView() const { return m_textView; }

    // The panel's size: what the content would like (a picture's own size, else the least),
    // within the frame's limits and then within the screen's free area.
    static QSize panelSize(std::optional<QSize> imageSize, QSize available);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeContent(const std::optional<QImage>& image, const std::optional<QString>& text);

    QString m_filename;
    std::function<void()> m_closeAction;
    bool m_translucent;
    QAbstractButton* m_closeButton = nullptr;
    QPlainTextEdit* m_textView = nullptr;
};
