#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <optional>

class LargePreviewView;
class Logger;
class WindowSystem;

// Shows one capture file of the clipboard session large, in a floating panel in the middle of
// the screen; the same file again, the panel's close button or Escape in the panel close it.
// Only one preview exists at a time. Main thread only.
class LargePreviewController : public QObject {
    Q_OBJECT
public:
    LargePreviewController(Logger& logger, WindowSystem& windowSystem);
    ~LargePreviewController() override;

    // Shows the file at `path`, replacing another file's preview, or closes the preview when it
    // already shows this file.
    void showPreview(const QString& path);
    // Closes the open preview; nothing when none is open.
    void closePreview();
    // The notice that a window closes (the window manager may close the panel itself).
    void windowWillClose(QWidget* window);

    void registerEscapeMonitor();
    void unregisterEscapeMonitor();

    LargePreviewView* previewPanel() const;
    const std::optional<QString>& currentPreviewPath() const { return m_currentPreviewPath; }
    // The installed Escape monitor; none while no panel is open.
    QObject* escapeKeyMonitor() const { return m_escapeKeyMonitor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleEscape(QEvent* event);
    // Sizes the panel for its content and centres it on the screen of the window it came from.
    void place(LargePreviewView* panel, std::optional<QSize> imageSize);

    Logger& m_logger;
    WindowSystem& m_windowSystem;
    QPointer<LargePreviewView> m_previewPanel;
    QObject* m_escapeKeyMonitor = nullptr;
    std::optional<QString> m_currentPreviewPath;
    // The window that was active when the preview opened (the popup): closing the preview from
    // inside it gives it the focus back, or the window manager would pick any window.
    QPointer<QWidget> m_returnFocusTo;
};
