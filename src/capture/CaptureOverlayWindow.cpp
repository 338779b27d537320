/*
 * Runs one scrolling capture from two top-level windows, the masked overlay and a separate bar of
 * buttons. The region is held in window coordinates; both windows and their parts are laid out
 * from it, and it is converted back to server coordinates for each screenshot. The caller makes
 * the overlay, hands it a continuation and then shows it. Finish delivers the stitched image,
 * while closing or destroying the overlay delivers none. Whichever comes first empties the
 * continuation, and that marks the capture as over for the other paths.
 */
#include "CaptureOverlayWindow.h"

#include "CaptureOverlayGeometry.h"
#include "RecordText.h"
#include "ResizeHandleView.h"
#include "ScreenScale.h"
#include "ScreenshotManager.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr Qt::WindowFlags kFloatingFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
constexpr qreal kButtonWindowAlpha = 0.8;

// The red ring around the region.
class BorderView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen draws centred on its path, so the path is inset by half the width, 2 of 4, to keep
        // the whole stroke inside the widget.
        const qreal half = CaptureOverlayGeometry::borderWidth / 2.0;
        painter.setPen(QPen(Qt::red, CaptureOverlayGeometry::borderWidth));
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 4, 4);
    }
};

// The bar under the region that holds the three buttons.
class ButtonWindow : public QWidget {
public:
    ButtonWindow()
        : QWidget(nullptr, kFloatingFlags)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor background = palette().color(QPalette::Window);
        background.setAlphaF(kButtonWindowAlpha);
        // Source mode replaces the pixels instead of blending with them, so the bar's opacity
        // stays at 0.8 however often it is repainted.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), background);
    }
};

} // namespace

// Shared by all overlays: setContinuation sets it, and the overlay that holds the continuation
// clears it when it delivers or ends. Making an overlay does not set it.
bool CaptureOverlayWindow::isCapturing = false;

std::unique_ptr<CaptureOverlayWindow> CaptureOverlayWindow::make(const QRect& frame, ScreenshotManager& manager,
                                                                 Logger& logger)
{
    if (isCapturing) {
        return nullptr;
    }
    QLOG(logger, LogLevel::info, "init(frame:)",
         QStringLiteral("Init - received frame in screen coordinates: ") + rectText(frame));
    // The only conversion on the way in; from here on the region is in window coordinates.
    const QRect targetFrame =
        CaptureOverlayGeometry::toWindowCoordinates(frame, ScreenScale::devicePixelRatioAt(frame));
    QLOG(logger, LogLevel::info, "init(frame:)",
         QStringLiteral("Init - converted to window coordinates targetFrame: ") + rectText(targetFrame));
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<CaptureOverlayWindow>(new CaptureOverlayWindow(targetFrame, manager, logger));
}

CaptureOverlayWindow::CaptureOverlayWindow(const QRect& targetFrame, ScreenshotManager& manager, Logger& logger)
    : QWidget(nullptr, kFloatingFlags)
    , m_manager(manager)
    , m_logger(logger)
    , m_targetFrame(targetFrame)
{
    // All four steps must run before setRegion, which uses the border view, the handle and the
    // button window without checking them.
    setupWindow();
    setupBorderView();
    setupResizeHandle();
    setupButtonWindow();
}

CaptureOverlayWindow::~CaptureOverlayWindow()
{
    // May still clear the manager's frames, so the manager has to outlive the overlay.
    endCapture();
}

void CaptureOverlayWindow::setupWindow()
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Scrolling capture"));
}

void CaptureOverlayWindow::setupBorderView()
{
    QLOG(m_logger, LogLevel::info, "setupBorderView()",
         QStringLiteral("setupBorderView - window frame: ") + rectText(geometry()) + QStringLiteral(", targetFrame: ") +
             rectText(m_targetFrame));
    m_borderView = new BorderView(this);
    // Presses on the ring are the overlay's: they drag the region.
    m_borderView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Worked out from the region and the screen alone, so it is right even though the overlay
    // itself is placed only below.
    m_borderView->setGeometry(ringFrameInWindow());
    QLOG(m_logger, LogLevel::info, "setupBorderView()",
         QStringLiteral("setupBorderView - borderView frame: ") + rectText(m_borderView->geometry()));
    // Frame and mask must come from the same region and screen, or the mask would be shifted
    // against the ring and the handle.
    setGeometry(CaptureOverlayGeometry::overlayFrame(m_targetFrame, screenFrame()));
    setMask(CaptureOverlayGeometry::overlayShape(m_targetFrame, screenFrame()));
    QLOG(m_logger, LogLevel::info, "setupBorderView()",
         QStringLiteral("setupBorderView - after setting contentView - contentView frame: ") +
             rectText(m_borderView->geometry()));
}

void CaptureOverlayWindow::setupResizeHandle()
{
    QLOG(m_logger, LogLevel::info, "setupResizeHandle()", QStringLiteral("Setting up resize handle"));
    m_resizeHandle = new ResizeHandleView(this, this);
    m_resizeHandle->setGeometry(handleFrameInWindow());
}

void CaptureOverlayWindow::setupButtonWindow()
{
    // Has no parent widget, so this pointer owns it, and it must be shown, hidden and moved
    // separately from the overlay.
    m_buttonWindow = std::make_unique<ButtonWindow>();
    m_buttonWindow->setWindowTitle(QStringLiteral("Scrolling capture buttons"));
    m_buttonWindow->setGeometry(CaptureOverlayGeometry::buttonWindowFrame(m_targetFrame, screenFrame()));
    setupButtons();
}

void CaptureOverlayWindow::setupButtons()
{
    const auto makeButton = [this](const QString& title, int x) {
        auto* button = new QPushButton(title, m_buttonWindow.get());
        // Three buttons 100 wide with gaps of 10 fill the bar: the last one ends at 330 of 340,
        // and 10 + 30 + 10 gives its height of 50.
        button->setGeometry(x, 10, 100, 30);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    m_startButton = makeButton(QStringLiteral("Capture"), 10);
    m_stopButton = makeButton(QStringLiteral("Finish"), 120);
    m_closeButton = makeButton(QStringLiteral("Close"), 230);
    // There is nothing to stitch before the first capture; startCapture enables it.
    m_stopButton->setEnabled(false);
    connect(m_startButton, &QPushButton::clicked, this, &CaptureOverlayWindow::startCapture);
    connect(m_stopButton, &QPushButton::clicked, this, [this] { stopScrolling(); });
    connect(m_closeButton, &QPushButton::clicked, this, &CaptureOverlayWindow::handleCloseButton);
}

void CaptureOverlayWindow::setContinuation(const CaptureContinuation& continuation)
{
    // A refused overlay keeps no continuation, so its later end cannot clear the flag that belongs
    // to the running capture.
    if (isCapturing) {
        continuation.resume(std::nullopt);
        return;
    }
    isCapturing = true;
    m_continuation = continuation;
}

void CaptureOverlayWindow::orderFront()
{
    show();
    raise();
    m_buttonWindow->show();
    m_buttonWindow->raise();
}

void CaptureOverlayWindow::startCapture()
{
    QLOG(m_logger, LogLevel::info, "startCapture()",
         QStringLiteral("startCapture - window frame: ") + rectText(geometry()) + QStringLiteral(", targetFrame: ") +
             rectText(m_targetFrame));
    // Uses the ratio of the screen the overlay is on now, as the region may have been dragged
    // since it was made. Without a screen the coordinates go out unconverted.
    const QScreen* onScreen = screen();
    const QRect serverFrame =
        onScreen ? CaptureOverlayGeometry::toServerCoordinates(m_targetFrame, onScreen->devicePixelRatio())
                 : m_targetFrame;
    QLOG(m_logger, LogLevel::info, "startCapture()",
         QStringLiteral("startCapture - converted screen coordinates: ") + rectText(serverFrame));
    m_startButton->setText(QStringLiteral("Capture Next"));
    m_stopButton->setEnabled(true);
    m_manager.captureNextScreenshot(serverFrame);
}

QCoro::Task<> CaptureOverlayWindow::stopScrolling()
{
    QLOG(m_logger, LogLevel::info, "stopScrolling()",
         QStringLiteral("Stop clicked - processing %1 screenshots").arg(m_manager.screenshots.size()));
    // Nothing more to press until the image is delivered.
    setButtonsEnabled(false);
    // The overlay may be closed or deleted during the await, and a QPointer turns null when its
    // widget is destroyed.
    const QPointer<CaptureOverlayWindow> self(this);
    const std::optional<QImage> image = co_await m_manager.finishCapture();
    // The order matters: m_continuation is a member and may be read only once the overlay is known
    // to exist. An overlay that was closed but not destroyed is recognised by its empty
    // continuation.
    if (!self || !m_continuation) {
        // The capture ended while its frames were being stitched: nobody waits for them.
        co_return;
    }
    if (image) {
        QLOG(m_logger, LogLevel::info, "stopScrolling()",
             QStringLiteral("Successfully created final image: %1x%2").arg(image->width()).arg(image->height()));
    } else {
        QLOG(m_logger, LogLevel::warning, "stopScrolling()", QStringLiteral("Failed to create final image"));
    }
    // Cleared before the result goes out, so that the resumed caller can start another capture.
    isCapturing = false;
    // Emptied as it delivers, so a later orderOut or the destructor finds nothing left to end. A
    // failed stitch also arrives here and delivers no image.
    std::exchange(m_continuation, std::nullopt)->resume(image);
}

void CaptureOverlayWindow::handleCloseButton()
{
    orderOut();
}

void CaptureOverlayWindow::orderOut()
{
    endCapture();
    m_buttonWindow->hide();
    hide();
}

void CaptureOverlayWindow::endCapture()
{
    // Makes repeated calls harmless, such as Close followed by the destructor. It also keeps an
    // overlay that is already done from clearing the flag or the frames of a newer capture.
    if (!m_continuation) {
        return;
    }
    isCapturing = false;
    // This only queues a waiting coroutine, so the thumbnails and frames below are gone before it
    // goes on.
    std::exchange(m_continuation, std::nullopt)->resume(std::nullopt);
    m_manager.clearThumbnails();
    m_manager.screenshots.clear();
}

void CaptureOverlayWindow::setButtonsEnabled(bool enabled)
{
    m_startButton->setEnabled(enabled);
    m_stopButton->setEnabled(enabled);
    m_closeButton->setEnabled(enabled);
}

void CaptureOverlayWindow::setRegion(const QRect& frame)
{
    // Must come first: screenFrame and the two frame helpers below read the stored region, not the
    // argument.
    m_targetFrame = frame;
    setGeometry(CaptureOverlayGeometry::overlayFrame(frame, screenFrame()));
    m_borderView->setGeometry(ringFrameInWindow());
    m_resizeHandle->setGeometry(handleFrameInWindow());
    setMask(CaptureOverlayGeometry::overlayShape(frame, screenFrame()));
    m_buttonWindow->setGeometry(CaptureOverlayGeometry::buttonWindowFrame(frame, screenFrame()));
}

QRect CaptureOverlayWindow::ringFrameInWindow() const
{
    const QRect screen = screenFrame();
    // Child widgets are placed from the overlay's corner. The ring is usually at (0, 0), but at x
    // = 40 when the handle lies on its left.
    return CaptureOverlayGeometry::ringFrame(m_targetFrame, screen)
        .translated(-CaptureOverlayGeometry::overlayFrame(m_targetFrame, screen).topLeft());
}

QRect CaptureOverlayWindow::handleFrameInWindow() const
{
    const QRect screen = screenFrame();
    return CaptureOverlayGeometry::resizeHandleFrame(m_targetFrame, screen)
        .translated(-CaptureOverlayGeometry::overlayFrame(m_targetFrame, screen).topLeft());
}

QRect CaptureOverlayWindow::screenFrame() const
{
    // The region's centre picks the screen, so the limits change once more than about half of it
    // has been dragged across to another one.
    const QScreen* holding = QGuiApplication::screenAt(m_targetFrame.center());
    if (!holding) {
        holding = QGuiApplication::primaryScreen();
    }
    // The available area leaves out space reserved for panels and docks. With no screen at all the
    // empty rectangle lifts the limits in the geometry functions.
    return holding ? holding->availableGeometry() : QRect();
}

// From the global position and the region as we placed it: the window manager may not have moved
// the window yet, so the event's own window coordinates can lag behind.
QPoint CaptureOverlayWindow::locationInWindow(const QMouseEvent* event) const
{
    return event->globalPosition().toPoint() - m_targetFrame.topLeft();
}

void CaptureOverlayWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint location = locationInWindow(event);
    QLOG(m_logger, LogLevel::info, "mouseDown(with:)", QStringLiteral("Mouse down at: ") + pointText(location));
    m_isDragging = true;
    // Stays fixed for the whole drag, while the region it is measured from moves along with the
    // pointer.
    m_dragOffset = location;
}

void CaptureOverlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isDragging) {
        return;
    }
    // Pressed at (110, 120) on a region at (100, 100), the offset is (10, 20). A pointer at (150,
    // 120) is then at (50, 20) in the region, which moves by (40, 0); a second event at the same
    // point moves it no further.
    setRegion(CaptureOverlayGeometry::draggedFrame(m_targetFrame, locationInWindow(event), m_dragOffset));
}

void CaptureOverlayWindow::mouseReleaseEvent(QMouseEvent* event)
{
    QLOG(m_logger, LogLevel::info, "mouseUp(with:)",
         QStringLiteral("Mouse up at: ") + pointText(locationInWindow(event)));
    m_isDragging = false;
}
