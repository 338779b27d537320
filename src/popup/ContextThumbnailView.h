#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class Logger;
class QToolButton;

// The tile of one capture file in the context strip: its thumbnail (dimmed while the file is not
// picked), with a button that opens the file large and one that picks it or leaves it out. The
// thumbnail is loaded in the background the first time the tile is shown; until then, and when
// loading fails, a grey placeholder with a spinner stands in. Main thread only.
class ContextThumbnailView : public QWidget {
    Q_OBJECT
public:
    // Renders a text into a thumbnail; called off the main thread.
    using TextThumbnailCreator = std::function<std::optional<QImage>(const QString& text)>;

    static constexpr int thumbnailHeight = 80;
    static constexpr int placeholderWidth = 100;
    static constexpr qreal unselectedOpacity = 0.4;
    static inline const QString previewToolTip = QStringLiteral("Show larger preview");
    static inline const QString selectToolTip = QStringLiteral("Select context");
    static inline const QString deselectToolTip = QStringLiteral("Deselect context");

    ContextThumbnailView(QString path, Logger& logger, TextThumbnailCreator textThumbnailCreator, bool isSelected,
                         std::function<void()> toggleSelection,
                         std::function<void(const QString&)> showLargePreviewAction, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    const std::optional<QImage>& displayedThumbnail() const { return m_displayedThumbnail; }
    qreal thumbnailOpacity() const { return m_isSelected ? 1.0 : unselectedOpacity; }
    QToolButton* previewButton() const { return m_previewButton; }
    QToolButton* selectionButton() const { return m_selectionButton; }

    // Starts loading the thumbnail in the background; thumbnailLoaded() follows on the main thread.
    void loadThumbnail();
    // The thumbnail of the file at `path`: a PNG as it is, a UTF-8 text as its first 200 characters
    // drawn by `creator`; none, with a log line saying why, for anything else. Any thread.
    static std::optional<QImage> thumbnailFor(const QString& path, const TextThumbnailCreator& creator, Logger& logger);

    QSize sizeHint() const override;

Q_SIGNALS:
    // Loading ended, with or without a thumbnail.
    void thumbnailLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showThumbnail(std::optional<QImage> thumbnail);
    void updateSelectionButton();
    void placeButtons();

    QString m_path;
    Logger& m_logger;
    TextThumbnailCreator m_textThumbnailCreator;
    bool m_isSelected;
    std::function<void()> m_toggleSelection;
    std::function<void(const QString&)> m_showLargePreviewAction;
    std::optional<QImage> m_displayedThumbnail;
    QFutureWatcher<std::optional<QImage>> m_loading;
    QWidget* m_buttons;
    QToolButton* m_previewButton;
    QToolButton* m_selectionButton;
    QTimer m_spinner;
    int m_spinnerAngle = 0;
};
