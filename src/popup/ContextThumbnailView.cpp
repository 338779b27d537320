/*
 * Loads a capture file's picture on a worker thread and paints it under two small buttons in the
 * top right corner. showEvent calls loadThumbnail, which runs the static thumbnailFor through
 * QtConcurrent; the watcher m_loading brings the result back to showThumbnail on the widget's
 * thread, where it is stored, the tile is resized and thumbnailLoaded goes out. While
 * m_displayedThumbnail is empty, the placeholder is measured and painted, and a new show tries the
 * load again. The buttons change no state themselves: they call the owner's functions, and the
 * owner has to call setSelected for the tile to follow.
 */
#include "ContextThumbnailView.h"

#include "PopupTint.h"
#include "capture/TextThumbnail.h"
#include "core/CaptureFiles.h"
#include "core/Logger.h"
#include "ui/AppStyle.h"
#include "ui/PlainToolTip.h"
#include "ui/Symbol.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int kButtonSize = 16;
constexpr int kButtonSpacing = 2;
constexpr int kButtonsPadding = 4;
constexpr qreal kCornerRadius = 4;
constexpr int kSpinnerRadius = 5;
constexpr int kSpinnerStepDegrees = 30;
constexpr int kSpinnerStepMilliseconds = 80;

QToolButton* symbolButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(kButtonSize, kButtonSize));
    button->setCursor(Qt::PointingHandCursor);
    // Half of the fixed side as the radius, 16 / 2 = 8, makes the button a full circle; the two
    // must change together.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; border-radius: %1px;"
                                         " background: rgba(255, 255, 255, 0.7); }")
                              .arg(kButtonSize / 2));
    return button;
}

// Runs on the worker thread, so it works with QImage, which unlike QPixmap may be used outside the
// GUI thread.
std::optional<QImage> loadPng(const QString& path, Logger& logger)
{
    const std::optional<QString> file = CaptureFiles::localFile(path);
    QImage image;
    if (!file || !image.load(*file)) {
        QLOG(logger, LogLevel::error, "loadThumbnail()", QStringLiteral("Failed to load PNG image at: ") + path);
        return std::nullopt;
    }
    return image;
}

std::optional<QImage> loadText(const QString& path, const ContextThumbnailView::TextThumbnailCreator& creator,
                               Logger& logger)
{
    const std::optional<QString> file = CaptureFiles::localFile(path);
    // A missing local path gives the reader an empty name, but the test of file comes first and
    // keeps open() from being tried on it.
    QFile reader(file.value_or(QString()));
    if (!file || !reader.open(QIODevice::ReadOnly)) {
        const QString reason = file ? reader.errorString() : QStringLiteral("No such file or directory");
        QLOG(logger, LogLevel::error, "loadThumbnail()",
             QStringLiteral("Failed to read data from text file at ") + path + QStringLiteral(": ") + reason);
        return std::nullopt;
    }
    const QByteArray bytes = reader.readAll();
    // Stateless makes a character cut off at the end of the file count as an error; otherwise the
    // decoder would hold the partial bytes back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work only when converted to a QString, so the type must stay spelled out:
    // with auto, hasError() would be asked before anything was decoded.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QLOG(logger, LogLevel::error, "loadThumbnail()",
             QStringLiteral("Failed to decode text file data at ") + path + QStringLiteral(" using UTF-8"));
        return std::nullopt;
    }
    std::optional<QImage> thumbnail = creator(thumbnailText(text));
    if (!thumbnail) {
        QLOG(logger, LogLevel::error, "loadThumbnail()",
             QStringLiteral("Failed to create text thumbnail for: ") + path);
    }
    return thumbnail;
}

} // namespace

// The buttons are created in the initialiser list as children of m_buttons, so m_buttons has to
// stay declared before them in the class. Either callback may be empty; its button then does
// nothing.
ContextThumbnailView::ContextThumbnailView(QString path, Logger& logger, TextThumbnailCreator textThumbnailCreator,
                                           bool isSelected, std::function<void()> toggleSelection,
                                           std::function<void(const QString&)> showLargePreviewAction, QWidget* parent)
    : QWidget(parent)
    , m_path(std::move(path))
    , m_logger(logger)
    , m_textThumbnailCreator(std::move(textThumbnailCreator))
    , m_isSelected(isSelected)
    , m_toggleSelection(std::move(toggleSelection))
    , m_showLargePreviewAction(std::move(showLargePreviewAction))
    , m_buttons(new QWidget(this))
    , m_previewButton(symbolButton(m_buttons))
    , m_selectionButton(symbolButton(m_buttons))
{
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(kButtonsPadding, kButtonsPadding, kButtonsPadding, kButtonsPadding);
    row->setSpacing(kButtonSpacing);
    row->addWidget(m_previewButton);
    row->addWidget(m_selectionButton);

    m_previewButton->setIcon(
        Symbol::icon(QStringLiteral("magnifyingglass.circle.fill"), AppStyle::withOpacity(PopupTint::blue(), 0.8)));
    m_previewButton->setToolTip(previewToolTip);
    connect(m_previewButton, &QToolButton::clicked, this, [this] {
        if (m_showLargePreviewAction) {
            m_showLargePreviewAction(m_path);
        }
    });
    connect(m_selectionButton, &QToolButton::clicked, this, [this] {
        if (m_toggleSelection) {
            m_toggleSelection();
        }
    });
    updateSelectionButton();

    // Connected before a future is ever set, so that even a load that ends at once is noticed. The
    // result is ready when finished arrives, and reading it does not block.
    connect(&m_loading, &QFutureWatcher<std::optional<QImage>>::finished, this,
            [this] { showThumbnail(m_loading.result()); });
    m_spinner.setInterval(kSpinnerStepMilliseconds);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a turn, 12 x 80 ms = 960 ms; the remainder keeps the
        // angle from 0 to 330.
        m_spinnerAngle = (m_spinnerAngle + kSpinnerStepDegrees) % 360;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Only brings the tile in line with a choice made elsewhere; it does not call the toggle function,
// so the owner can call it from there without a loop.
void ContextThumbnailView::setSelected(bool selected)
{
    if (m_isSelected == selected) {
        return;
    }
    m_isSelected = selected;
    updateSelectionButton();
    update();
}

void ContextThumbnailView::updateSelectionButton()
{
    m_selectionButton->setIcon(m_isSelected
                                   ? Symbol::icon(QStringLiteral("checkmark.circle.fill"), QColor(0x34, 0xc7, 0x59))
                                   : Symbol::icon(QStringLiteral("circle"), QColor(0x8e, 0x8e, 0x93)));
    m_selectionButton->setToolTip(m_isSelected ? deselectToolTip : selectToolTip);
}

void ContextThumbnailView::loadThumbnail()
{
    // Hiding and showing the tile during a load comes here again; the running load is kept and its
    // result used.
    if (m_loading.isRunning()) {
        return;
    }
    // Everything the work needs is copied into it: the tile may be gone before it ends.
    m_loading.setFuture(QtConcurrent::run([path = m_path, creator = m_textThumbnailCreator, &logger = m_logger] {
        // The logger is the exception: it goes in by reference and has to outlive the work.
        return thumbnailFor(path, creator, logger);
    }));
}

std::optional<QImage> ContextThumbnailView::thumbnailFor(const QString& path, const TextThumbnailCreator& creator,
                                                         Logger& logger)
{
    // The type is judged by the last suffix in lower case, so "Shot.PNG" is read as png; the
    // content is not looked at here.
    const QString type = QFileInfo(path).suffix().toLower();
    // Checked before either loader opens the file. Other types are left to the warning at the end,
    // since they are not read at all.
    if ((type == QStringLiteral("png") || type == QStringLiteral("txt")) && CaptureFiles::isOutside(path)) {
        QLOG(logger, LogLevel::warning, "loadThumbnail()",
             QStringLiteral("Not reading a file outside the captures folder: ") + path);
        return std::nullopt;
    }
    if (type == QStringLiteral("png")) {
        return loadPng(path, logger);
    }
    if (type == QStringLiteral("txt")) {
        return loadText(path, creator, logger);
    }
    QLOG(logger, LogLevel::warning, "loadThumbnail()",
         QStringLiteral("Unsupported file type for thumbnail: ") + type + QStringLiteral(" at ") + path);
    return std::nullopt;
}

void ContextThumbnailView::showThumbnail(std::optional<QImage> thumbnail)
{
    // A null image is treated as no image, so a stored thumbnail can be drawn without a further
    // test. Without one the spinner keeps turning.
    m_displayedThumbnail = thumbnail && !thumbnail->isNull() ? std::move(thumbnail) : std::nullopt;
    if (m_displayedThumbnail) {
        m_spinner.stop();
        // The path is the session's, as the backend names it.
        setToolTip(plainToolTip(m_path));
    }
    updateGeometry();
    // Resizing leads to resizeEvent, which moves the buttons to the new right edge. The signal
    // comes last, so receivers already see the new picture and size.
    resize(sizeHint());
    update();
    Q_EMIT thumbnailLoaded();
}

QSize ContextThumbnailView::sizeHint() const
{
    if (!m_displayedThumbnail || m_displayedThumbnail->height() <= 0) {
        return QSize(placeholderWidth, thumbnailHeight);
    }
    const QSize image = m_displayedThumbnail->size();
    // Scales the width to the fixed height: a 200 x 100 picture gives 200 * 80 / 100 = 160. A very
    // tall one, say 5 x 1000, would round 0.4 down to 0, so the width is held at 1 or more.
    const int width = qMax(1, qRound(qreal(image.width()) * thumbnailHeight / image.height()));
    return QSize(width, thumbnailHeight);
}

void ContextThumbnailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_displayedThumbnail) {
        m_spinner.start();
        loadThumbnail();
    }
}

void ContextThumbnailView::hideEvent(QHideEvent* event)
{
    // Stops just the animation; a load under way goes on and still delivers its thumbnail to the
    // hidden tile.
    m_spinner.stop();
    QWidget::hideEvent(event);
}

void ContextThumbnailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void ContextThumbnailView::placeButtons()
{
    // The size has to be settled before the move, which counts back from the right edge: 4 + 16 +
    // 2 + 16 + 4 = 42 wide, so on a 160 wide tile the buttons start at 118.
    m_buttons->adjustSize();
    m_buttons->move(width() - m_buttons->width(), 0);
    m_buttons->raise();
}

void ContextThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Moved in by half a pixel so that the 1 pixel outline falls on whole pixels instead of being
    // smeared over two.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, kCornerRadius, kCornerRadius);

    // Applies to everything painted below and multiplies with the colours' own opacity; the
    // buttons are child widgets and stay at full strength.
    painter.setOpacity(thumbnailOpacity());
    if (m_displayedThumbnail) {
        painter.save();
        painter.setClipPath(rounded);
        painter.drawImage(QRectF(rect()), *m_displayedThumbnail);
        // Lifts the clip before the outline is drawn, as the clip would cut off the outer half of
        // the line. The opacity was set before save() and so remains.
        painter.restore();
        painter.setPen(QPen(AppStyle::withOpacity(Qt::gray, 0.5), 1));
        painter.drawPath(rounded);
        return;
    }
    painter.fillPath(rounded, AppStyle::withOpacity(Qt::gray, 0.1));
    // A small spinner in the middle while (or since) the thumbnail loads.
    const QRectF spinner(QPointF(width() / 2.0 - kSpinnerRadius, height() / 2.0 - kSpinnerRadius),
                         QSizeF(2 * kSpinnerRadius, 2 * kSpinnerRadius));
    painter.setPen(QPen(PopupTint::secondary(this), 1.5, Qt::SolidLine, Qt::RoundCap));
    // Angles count in sixteenths of a degree, anticlockwise; the minus sign makes the growing
    // angle turn clockwise. The arc spans 270 degrees and leaves a quarter open.
    painter.drawArc(spinner, -m_spinnerAngle * 16, 270 * 16);
}
