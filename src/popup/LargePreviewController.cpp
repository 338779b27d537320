/*
 * Runs a single preview panel from opening to closing. showPreview loads the file, closes the
 * previous panel, builds and places a new one, then installs an application-wide key filter for
 * Escape. The close button, Escape and a repeated showPreview end in closePreview, while a close
 * event from the window system arrives through eventFilter and windowWillClose. m_previewPanel is
 * the shared state: both closing paths clear it and remove the Escape filter, so a second close
 * does nothing.
 */
#include "LargePreviewController.h"

#include "LargePreviewContent.h"
#include "LargePreviewView.h"
#include "core/Logger.h"
#include "platform/WindowSystem.h"
#include "ui/WindowGrips.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <functional>

namespace {

// An application-wide key filter that hands every event to its owner's test; an event the test
// takes is swallowed.
class KeyEventMonitor : public QObject {
public:
    KeyEventMonitor(QObject* owner, std::function<bool(QEvent*)> handler)
        : QObject(owner)
        , m_handler(std::move(handler))
    {
        setObjectName(QStringLiteral("escapeKeyMonitor"));
    }

protected:
    // The type test comes first, so the handler sees key presses only and may cast the event to
    // QKeyEvent.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::KeyPress && m_handler(event); }

private:
    std::function<bool(QEvent*)> m_handler;
};

} // namespace

LargePreviewController::LargePreviewController(Logger& logger, WindowSystem& windowSystem)
    : m_logger(logger)
    , m_windowSystem(windowSystem)
{
}

LargePreviewController::~LargePreviewController()
{
    QLOG(m_logger, LogLevel::debug, "deinit", QStringLiteral("LargePreviewController: deinit"));
    unregisterEscapeMonitor();
    // The panel has no parent to delete it, and deleting it directly does not depend on the event
    // loop still running.
    delete m_previewPanel;
}

LargePreviewView* LargePreviewController::previewPanel() const
{
    return m_previewPanel;
}

void LargePreviewController::showPreview(const QString& path)
{
    QLOG(m_logger, LogLevel::debug, "showPreview(for:)",
         QStringLiteral("LargePreviewController: Attempting to show preview for: ") + path);
    // A matching path alone does not prove that the preview is open: windowWillClose drops the
    // panel and leaves the path set.
    if (m_currentPreviewPath == path && m_previewPanel && m_previewPanel->isVisible()) {
        QLOG(m_logger, LogLevel::debug, "showPreview(for:)",
             QStringLiteral("LargePreviewController: Toggling - closing preview for already visible path: ") + path);
        closePreview();
        return;
    }

    const LargePreviewContent content = LargePreviewContent::load(path, m_logger);
    QWidget* active = QApplication::activeWindow();
    closePreview();
    if (active && active != m_previewPanel) {
        m_returnFocusTo = active;
    }

    const bool translucent = m_windowSystem.hasCompositor();
    // A closed panel waits for deleteLater and can outlive the controller, so its callback checks
    // a guarded pointer.
    QPointer<LargePreviewController> self(this);
    auto* panel = new LargePreviewView(
        content.image, content.text, QFileInfo(path).fileName(),
        [self] {
            if (self) {
                self->closePreview();
            }
        },
        translucent);
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    new WindowGrips(panel);
    // Has to be set before show creates the native window, which fixes whether it has an alpha
    // channel.
    panel->setAttribute(Qt::WA_TranslucentBackground, translucent);
    panel->setWindowTitle(LargePreviewView::title);
    panel->installEventFilter(this);
    m_previewPanel = panel;

    place(panel, content.image ? std::optional(content.image->size()) : std::nullopt);
    m_currentPreviewPath = path;
    panel->show();
    m_windowSystem.setShownOnAllDesktops(panel->winId());
    panel->raise();
    panel->activateWindow();
    QLOG(m_logger, LogLevel::debug, "showPreview(for:)",
         QStringLiteral("LargePreviewController: Preview panel shown for path: ") + path);
    registerEscapeMonitor();
}

void LargePreviewController::place(LargePreviewView* panel, std::optional<QSize> imageSize)
{
    QScreen* screen = m_returnFocusTo ? m_returnFocusTo->screen() : QGuiApplication::screenAt(QCursor::pos());
    // The cursor can lie on no screen, and there may be no screen at all; the fixed rectangle
    // below covers that last case.
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    QRect frame(QPoint(), LargePreviewView::panelSize(imageSize, available.size()));
    frame.moveCenter(available.center());
    // The user resizes it within the frame's limits, and never past the screen's free area.
    panel->setMinimumSize(LargePreviewView::minimumFrame.boundedTo(available.size()));
    // panelSize clamps to these same limits, so setGeometry is not cut back. On a free area of
    // 1280 by 720 they are 1000 by 600 and 1280 by 720.
    panel->setMaximumSize(LargePreviewView::maximumFrame.boundedTo(available.size()));
    panel->setGeometry(frame);
}

void LargePreviewController::closePreview()
{
    if (!m_previewPanel) {
        return;
    }
    QLOG(m_logger, LogLevel::debug, "closePreview()", QStringLiteral("LargePreviewController: Closing preview panel."));
    unregisterEscapeMonitor();
    LargePreviewView* panel = m_previewPanel;
    // Read before hide, which makes the window system move the activation elsewhere.
    const bool hadFocus = QApplication::activeWindow() == panel;
    panel->removeEventFilter(this);
    panel->hide();
    // Deferred because the close button's own click may be what is running; deleting now would
    // destroy the button inside its signal.
    panel->deleteLater();
    // The guarded pointer clears itself only on the actual deletion, so it is reset here for the
    // panel to count as closed at once.
    m_previewPanel = nullptr;
    m_currentPreviewPath.reset();
    // If the user has moved on to another window, the focus stays there.
    if (hadFocus && m_returnFocusTo && m_returnFocusTo->isVisible()) {
        m_returnFocusTo->raise();
        m_returnFocusTo->activateWindow();
    }
}

void LargePreviewController::windowWillClose(QWidget* window)
{
    if (window != m_previewPanel) {
        return;
    }
    QLOG(m_logger, LogLevel::debug, "windowWillClose(_:)",
         QStringLiteral("LargePreviewController: Panel closing via delegate."));
    // A null window equals a null panel and gets past the first test.
    if (m_previewPanel) {
        unregisterEscapeMonitor();
        m_previewPanel->removeEventFilter(this);
        m_previewPanel->deleteLater();
        m_previewPanel = nullptr;
    }
}

bool LargePreviewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_previewPanel) {
        windowWillClose(m_previewPanel);
    }
    // The close event is not consumed, so Qt goes on to hide the panel.
    return QObject::eventFilter(watched, event);
}

void LargePreviewController::registerEscapeMonitor()
{
    unregisterEscapeMonitor();
    QLOG(m_logger, LogLevel::debug, "registerEscapeMonitor()",
         QStringLiteral("LargePreviewController: Registering Escape key monitor."));
    if (!qApp) {
        QLOG(m_logger, LogLevel::error, "registerEscapeMonitor()",
             QStringLiteral("LargePreviewController: FAILED to register escape monitor."));
        return;
    }
    QPointer<LargePreviewController> self(this);
    m_escapeKeyMonitor = new KeyEventMonitor(this, [self](QEvent* event) { return self && self->handleEscape(event); });
    qApp->installEventFilter(m_escapeKeyMonitor);
}

void LargePreviewController::unregisterEscapeMonitor()
{
    if (!m_escapeKeyMonitor) {
        return;
    }
    if (qApp) {
        qApp->removeEventFilter(m_escapeKeyMonitor);
    }
    delete m_escapeKeyMonitor;
    m_escapeKeyMonitor = nullptr;
    QLOG(m_logger, LogLevel::debug, "unregisterEscapeMonitor()",
         QStringLiteral("LargePreviewController: Unregistered Escape key monitor."));
}

bool LargePreviewController::handleEscape(QEvent* event)
{
    const bool panelIsKey =
        m_previewPanel && m_previewPanel->isVisible() && QApplication::activeWindow() == m_previewPanel;
    // Escape pressed in another window of the application is left to that window.
    if (!panelIsKey || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
        return false;
    }
    closePreview();
    return true;
}
