#pragma once

#include "DetailPanel.h"
#include "PasteQueue.h"
#include "PasteResultPopup.h"
#include "ShortcutHandlingPanel.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>

class GlobalHotkeys;
class HoverableRowView;
class Logger;
class Pasteboard;
class PasteboardOutput;
class ToastPresenter;
class WindowSystem;

// A PNG image as base64 text, the content of an image result.
struct PasteImage {
    QString base64;
};

// Results of pastes that the user asked for in one window and that arrive after they moved on.
// They wait in memory, keyed by the application and window they belong to, in a small list at the
// top right of the screen; a row's Paste button, or Alt+Shift+V anywhere, brings the window back
// to the front and pastes the result there. Hovering a row shows the result in a detail panel
// below the list; clicking a row pins that detail.
//
// A result goes only once its paste went through; a paste that cannot reach its window keeps it
// in the list, with a toast that says why. Everything runs on the main thread.
class PasteResultManager : public QObject {
    Q_OBJECT
public:
    using ShortcutHandlingPanel = ::ShortcutHandlingPanel;

    // `hotkeys` may be null: the paste shortcut is then never grabbed and only the buttons paste.
    PasteResultManager(WindowSystem& windowSystem, PasteboardOutput& output, Pasteboard& pasteboard,
                       ToastPresenter& toasts, Logger& logger, GlobalHotkeys* hotkeys,
                       PasteResultPopup::HtmlViewFactory htmlView);
    ~PasteResultManager() override;

    // A paste whose result may come late has started in `targetWindow` of `targetApp`; its row
    // shows "Processing..." until the result comes. Replaces any entry of the same window. Gives
    // the request's id, with which a failed paste removes its row again.
    quint64 trackPasteRequest(const std::optional<QString>& bundleId, const std::optional<QString>& windowTitle,
                              const std::optional<QString>& hintJson,
                              const std::optional<RunningApplication>& targetApp = std::nullopt,
                              std::optional<quint64> targetWindow = std::nullopt);
    // The text result of a tracked paste; dropped (with an error log) when nothing was tracked.
    void savePasteResult(const QString& text, const std::optional<QString>& bundleId,
                         const std::optional<QString>& windowTitle);
    // An image result: pasted at once when the user is still in the window it was asked for,
    // else queued, also when nothing was tracked for it.
    void savePasteResult(const PasteImage& image, const std::optional<QString>& bundleId,
                         const std::optional<QString>& windowTitle,
                         const std::optional<QString>& hintJson = std::nullopt);
    // The paste failed: its row goes. With `requestId`, only while the row is still that
    // request's and still pending (a newer request or a result has taken its place otherwise);
    // when it is not, the list is left as it is.
    void removePasteRequestAndReload(const std::optional<QString>& bundleId, const std::optional<QString>& windowTitle,
                                     std::optional<quint64> requestId = std::nullopt);

    // Builds the list panel afresh, with the row of `selectedKey` selected.
    void showPasteListPopup(const std::optional<QString>& selectedKey);
    void hideDetailPopup();
    void closePopups();
    void copyDetailToClipboard(const std::optional<QString>& senderKey);
    void handleCancelButtonClick(const std::optional<QString>& key);
    void handlePasteButtonClick(const std::optional<QString>& key);

    const PasteQueue& savedPasteResults() const { return m_savedPasteResults; }
    ShortcutHandlingPanel* currentPopup() const { return m_currentPopup; }
    DetailPanel* detailPopup() const { return m_detailPopup; }
    const std::optional<QString>& currentlyHoveredKey() const { return m_currentlyHoveredKey; }
    const std::optional<QString>& selectedKey() const { return m_selectedKey; }
    const std::optional<RunningApplication>& initiatingApp() const { return m_initiatingApp; }
    bool monitoringEnabled() const { return m_monitoringEnabled; }

    // How often, and how long, a paste looks whether its window has come to the front.
    static constexpr std::chrono::milliseconds kActivationPoll{50};
    static constexpr std::chrono::milliseconds kActivationLimit{1000};
    // How long the detail stays after the pointer left the rows.
    static constexpr std::chrono::milliseconds kHideDetailDelay{100};

    using ClipboardObject = std::variant<QString, QImage>;
    static std::optional<ClipboardObject> clipboardObject(const PasteContent& content);

private:
    void enableMonitoring();
    void handleGlobalShortcut();
    void runListShortcut();
    QCoro::Task<> pasteWhenInFront(QString key, quint64 serial);
    QCoro::Task<> pasteImageNow(QString key, quint64 serial, quint64 window);
    void keepAfterFailedPaste(const QString& key, quint64 serial, const QString& targetName);
    void refreshAfterPaste();
    std::optional<RunningApplication> runningApplication(const std::optional<QString>& bundleId);
    void scheduleListRebuild(const QString& logLine = QString());

    void installRowActions(HoverableRowView* row, const QString& key, const std::optional<QString>& selectedKey);
    void showDetailPopup(const QString& key, HoverableRowView* row);
    void scheduleHideDetailPopup(const QString& key);
    void cancelHideDetailPopupTask();
    void closeDetailPopupFromButton();

    WindowSystem& m_windowSystem;
    PasteboardOutput& m_output;
    Pasteboard& m_pasteboard;
    ToastPresenter& m_toasts;
    Logger& m_logger;
    GlobalHotkeys* m_hotkeys;
    PasteResultPopup::HtmlViewFactory m_htmlView;

    PasteQueue m_savedPasteResults;
    QPointer<ShortcutHandlingPanel> m_currentPopup;
    QPointer<DetailPanel> m_detailPopup;
    std::optional<QString> m_currentlyHoveredKey;
    std::unique_ptr<QTimer> m_hideDetailPopupTask;
    std::optional<QString> m_selectedKey;
    std::optional<RunningApplication> m_initiatingApp;
    bool m_monitoringEnabled = false;
};
