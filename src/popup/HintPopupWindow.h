#pragma once

#include "platform/ShortcutText.h"
#include "popup/RoundActionButton.h"
#include "popup/SendButtonState.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class ClipboardContextSectionView;
class ConfigManager;
class ContextPill;
class CustomTextField;
class FooterSectionView;
class HintTitleBarAccessoryView;
class HintPopupViewModel;
class HistorySectionView;
class Logger;
class Pasteboard;
class PopupBanner;
class QHBoxLayout;
class QKeyEvent;
class QToolButton;
class ResourceManager;
class SpellbookView;
class Workspace;
struct TranscriptState;

// What the popup's window works with; the application's composition root fills it.
struct HintPopupWindowServices {
    Workspace& workspace;
    Pasteboard& pasteboard;
    ResourceManager& resources;
    ConfigManager& config;
    Logger& logger;
    // Starts a new clipboard session; its files reach the view model through the shell.
    std::function<QCoro::Task<>()> createNewDefaultSession;
    // Shows a capture file large, or closes it when it is already shown.
    std::function<void(const QString& path)> showLargePreview;
    std::function<QString()> deviceId;
    QUrl webappURL;
    // How the mode chip and the clipboard strip name the shortcuts they mention.
    ShortcutText shortcutText;
};

// The content of the chat popup's window, top to bottom: its own top row (the title bar's buttons
// and the close button), the transcript, the error and warning banners, the input
// block (context pills, the growing input field, the send or stop button), the footer with the
// mode and model pickers, and the lower panel with the clipboard strip and the spell list when
// the user turned them on. Everything shown follows the view model; the window keeps only what
// the pointer and the keyboard focus do to it.
class HintPopupWindow : public QWidget {
    Q_OBJECT
public:
    // `closeAction` and `enterAction` are the controller's: closing the popup and the Return
    // action. Both are skipped once the view model's controller is gone.
    HintPopupWindow(HintPopupViewModel& viewModel, std::function<void()> closeAction, std::function<void()> enterAction,
                    HintPopupWindowServices services, QWidget* parent = nullptr);
    ~HintPopupWindow() override;

    // What the "Add context" menu says while there is no spell to add.
    static inline const QString noSpellsItem = QStringLiteral("No spells to add yet");

    QSize sizeHint() const override;

    HistorySectionView* historySection() const { return m_history; }
    CustomTextField* inputField() const { return m_field; }
    PopupBanner* errorBanner() const { return m_errorBanner; }
    PopupBanner* warningBanner() const { return m_warningBanner; }
    RoundActionButton* sendButton() const { return m_send; }
    RoundActionButton* stopButton() const { return m_stop; }
    QToolButton* addContextButton() const { return m_addContext; }
    QToolButton* closeButton() const { return m_close; }
    HintTitleBarAccessoryView* titleBar() const { return m_titleBar; }
    FooterSectionView* footer() const { return m_footer; }
    // The lower panel and its two parts; each is hidden while its layout flag is off.
    QWidget* lowerPanel() const { return m_lowerPanel; }
    ClipboardContextSectionView* clipboardSection() const { return m_clipboardSection; }
    SpellbookView* spellbookView() const { return m_spellbookView; }
    // The texts of the pills shown, in order ("web search", "Selected Text: 1 line", ...).
    QStringList pillTexts() const;
    // The web-search switch shown while web search is off.
    QToolButton* webSearchSwitch() const { return m_webSearchSwitch; }

    // Whether a key types text (a printable character, without Ctrl, Alt or Super), which belongs
    // in the input wherever the focus is.
    static bool isTyping(const QKeyEvent& event);

protected:
    void showEvent(QShowEvent* event) override;
    // Reached by the keys no control took: typing goes on in the input.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab follows the layout as it is now: pills, tiles and the transcript come and go.
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* makeTopRow();
    QWidget* makeInputBlock();
    QWidget* makeLowerPanel();
    void updateLowerPanel();
    void bindViewModel();
    void updateTranscript();
    TranscriptState transcript() const;
    void updatePills();
    void updateInput();
    void fillAddContextMenu();
    void focusInput();
    // Fits the window's height to its content (not while a follow-up is under way), once the
    // current layout pass is over.
    void scheduleHeightFit();

    HintPopupViewModel& m_viewModel;
    HintPopupWindowServices m_services;
    std::function<void()> m_closeAction;
    std::function<void()> m_enterAction;

    HistorySectionView* m_history = nullptr;
    PopupBanner* m_errorBanner = nullptr;
    PopupBanner* m_warningBanner = nullptr;
    QToolButton* m_addContext = nullptr;
    QHBoxLayout* m_pillRow = nullptr;
    QList<ContextPill*> m_pills;
    QToolButton* m_webSearchSwitch = nullptr;
    CustomTextField* m_field = nullptr;
    RoundActionButton* m_send = nullptr;
    RoundActionButton* m_stop = nullptr;
    QToolButton* m_close = nullptr;
    HintTitleBarAccessoryView* m_titleBar = nullptr;
    FooterSectionView* m_footer = nullptr;
    QWidget* m_lowerPanel = nullptr;
    QWidget* m_clipboardPart = nullptr;
    ClipboardContextSectionView* m_clipboardSection = nullptr;
    QWidget* m_divider = nullptr;
    SpellbookView* m_spellbookView = nullptr;
    bool m_heightFitScheduled = false;
    std::optional<SendButtonState> m_sendShown;
};
