#pragma once

#include "popup/ChangeThrottle.h"
#include "popup/ChatTurn.h"
#include "popup/HintHistoryNavigator.h"
#include "popup/HintPopupHost.h"
#include "popup/HintPopupServices.h"
#include "popup/HintPopupSnapshot.h"
#include "popup/PopupAppInfo.h"

#include "core/LLMModel.h"
#include "core/SpellSummary.h"
#include "paste/SpellbookViewModel.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <stop_token>

struct KeyAction;

// The state behind the hint popup: the input, the chat turns of the thread, the mode, whether
// answers are previewed before they are pasted, the application the popup serves, the context
// picked for the next request and the popup's layout flags. One instance lives as long as the
// process; the views bind to its properties, each of which announces its changes. Main thread
// only.
//
// The banners (`errorMessage`, `warningMessage`) hold plain text, cut to what a banner shows (see
// BannerText); the views never read it as markup.
class HintPopupViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString hintInput READ hintInput WRITE setHintInput NOTIFY hintInputChanged)
    Q_PROPERTY(std::optional<QString> selectedText READ selectedText NOTIFY selectedTextChanged)
    Q_PROPERTY(std::optional<QString> initialUserSelection READ initialUserSelection NOTIFY initialUserSelectionChanged)
    Q_PROPERTY(std::optional<QString> originatingAppName READ originatingAppName NOTIFY originatingAppNameChanged)
    Q_PROPERTY(
        std::optional<QString> originatingAppBundleId READ originatingAppBundleId NOTIFY originatingAppBundleIdChanged)
    Q_PROPERTY(std::optional<QString> originatingAppUrl READ originatingAppUrl NOTIFY originatingAppUrlChanged)
    Q_PROPERTY(std::optional<QString> originatingAppWindowTitle READ originatingAppWindowTitle WRITE
                   setOriginatingAppWindowTitle NOTIFY originatingAppWindowTitleChanged)
    Q_PROPERTY(QStringList contextPaths READ contextPaths NOTIFY contextPathsChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(
        std::optional<QString> warningMessage READ warningMessage WRITE setWarningMessage NOTIFY warningMessageChanged)
    Q_PROPERTY(bool isPreviewEnabled READ isPreviewEnabled WRITE setIsPreviewEnabled NOTIFY isPreviewEnabledChanged)
    Q_PROPERTY(QSet<QString> selectedContextPaths READ selectedContextPaths NOTIFY selectedContextPathsChanged)
    Q_PROPERTY(std::optional<SpellSummary> selectedSpellContextItem READ selectedSpellContextItem NOTIFY
                   selectedSpellContextItemChanged)
    Q_PROPERTY(bool isShowingLastPaste READ isShowingLastPaste NOTIFY isShowingLastPasteChanged)
    Q_PROPERTY(SpellbookViewModel* spellbookViewModel READ spellbookViewModel CONSTANT)
    Q_PROPERTY(
        bool showMagicClipboard READ showMagicClipboard WRITE setShowMagicClipboard NOTIFY showMagicClipboardChanged)
    Q_PROPERTY(bool showSpells READ showSpells WRITE setShowSpells NOTIFY showSpellsChanged)
    Q_PROPERTY(bool isSnappedRight READ isSnappedRight WRITE setIsSnappedRight NOTIFY isSnappedRightChanged)
    Q_PROPERTY(QList<LLMModel> availableMagicPasteModels READ availableMagicPasteModels CONSTANT)
    Q_PROPERTY(std::optional<LLMModel> selectedMagicPasteModel READ selectedMagicPasteModel WRITE
                   setSelectedMagicPasteModel NOTIFY selectedMagicPasteModelChanged)
    Q_PROPERTY(QString currentMode READ currentMode NOTIFY currentModeChanged)
    Q_PROPERTY(bool webSearchEnabled READ webSearchEnabled WRITE setWebSearchEnabled NOTIFY webSearchEnabledChanged)
    Q_PROPERTY(QList<ChatTurn> turns READ turns NOTIFY turnsChanged)
    Q_PROPERTY(std::optional<QString> currentAgentRequestId READ currentAgentRequestId WRITE setCurrentAgentRequestId
                   NOTIFY currentAgentRequestIdChanged)
    Q_PROPERTY(bool hasAgentStreamTask READ hasAgentStreamTask NOTIFY agentStreamTaskChanged)
    Q_PROPERTY(std::optional<QDateTime> agentThinkingStart READ agentThinkingStart WRITE setAgentThinkingStart NOTIFY
                   agentThinkingStartChanged)
    Q_PROPERTY(std::optional<QString> generationStatusText READ generationStatusText NOTIFY turnsChanged)
    Q_PROPERTY(bool lastTurnHasResponse READ lastTurnHasResponse NOTIFY turnsChanged)
public:
    static inline const QString writeMode = QStringLiteral("Write");
    static inline const QString askMode = QStringLiteral("Ask");
    static inline const QString agentMode = QStringLiteral("Agent");
    static const QString magicPasteModelDidChangeNotification;
    // How often streamed text is announced at most: as often as a reader can follow it arrive,
    // and rarely enough that the views, which are made from all of the turns, are not made again
    // for each of the many lines a fast answer brings.
    static constexpr std::chrono::milliseconds kStreamedTextInterval{100};
    // Shown in place of, or after, an answer the user stopped.
    static inline const QString stopNote = QStringLiteral("<span style='color:gray;'>[Stop triggered by user]</span>");

    // The choices of the popup's paste-model picker.
    static const QList<LLMModel>& builtInMagicPasteModels();

    explicit HintPopupViewModel(HintPopupHost* controller, HintPopupServices services, QObject* parent = nullptr);
    ~HintPopupViewModel() override;

    HintPopupHost* controller() const { return m_controller; }

    const QString& hintInput() const { return m_hintInput; }
    std::optional<QString> selectedText() const { return m_selectedText; }
    std::optional<QString> initialUserSelection() const { return m_initialUserSelection; }
    std::optional<QString> originatingAppName() const { return m_originatingApp.name; }
    std::optional<QString> originatingAppBundleId() const { return m_originatingApp.bundleId; }
    std::optional<QString> originatingAppUrl() const { return m_originatingApp.url; }
    std::optional<QString> originatingAppWindowTitle() const { return m_originatingAppWindowTitle; }
    const QStringList& contextPaths() const { return m_contextPaths; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<QString> warningMessage() const { return m_warningMessage; }
    bool isPreviewEnabled() const { return m_isPreviewEnabled; }
    const QSet<QString>& selectedContextPaths() const { return m_selectedContextPaths; }
    std::optional<SpellSummary> selectedSpellContextItem() const { return m_selectedSpellContextItem; }
    bool isShowingLastPaste() const { return m_isShowingLastPaste; }
    bool isFirstHintSubmitted() const { return m_isFirstHintSubmitted; }
    SpellbookViewModel* spellbookViewModel() const { return m_spellbookViewModel; }
    bool showMagicClipboard() const { return m_showMagicClipboard; }
    bool showSpells() const { return m_showSpells; }
    bool isSnappedRight() const { return m_isSnappedRight; }
    const QList<LLMModel>& availableMagicPasteModels() const { return builtInMagicPasteModels(); }
    std::optional<LLMModel> selectedMagicPasteModel() const { return m_selectedMagicPasteModel; }
    const QString& currentMode() const { return m_currentMode; }
    bool webSearchEnabled() const { return m_webSearchEnabled; }
    const QList<ChatTurn>& turns() const { return m_turns; }
    std::optional<QString> currentAgentRequestId() const { return m_currentAgentRequestId; }
    // The running agent chat stream: a stop request ends it as a cancellation.
    const std::optional<std::stop_source>& agentStreamTask() const { return m_agentStreamTask; }
    bool hasAgentStreamTask() const { return m_agentStreamTask.has_value(); }
    std::optional<QDateTime> agentThinkingStart() const { return m_agentThinkingStart; }
    std::optional<qsizetype> historyNavigationIndex() const { return m_navigator.index(); }
    QString originalInputBeforeNavigation() const { return m_navigator.originalInput(); }
    PopupAppInfo lastGeneratedApp() const { return m_lastGeneratedApp; }

    // Writes from the views and the controller; each runs its observer.
    void setHintInput(const QString& input);
    void setIsPreviewEnabled(bool enabled);
    void setIsSnappedRight(bool snapped);
    void setShowMagicClipboard(bool show);
    void setShowSpells(bool show);
    void setWebSearchEnabled(bool enabled);
    void setOriginatingAppWindowTitle(const std::optional<QString>& title);
    void setErrorMessage(const std::optional<QString>& message);
    void setWarningMessage(const std::optional<QString>& message);
    void setSelectedMagicPasteModel(const std::optional<LLMModel>& model);
    void setCurrentAgentRequestId(const std::optional<QString>& requestId);
    void setAgentStreamTask(std::optional<std::stop_source> task);
    void setAgentThinkingStart(const std::optional<QDateTime>& start);
    // How long the newest turn thought; nothing without a turn.
    void setLastTurnThinkingDuration(double seconds);

    // "thinking..." while the newest turn streams without an answer yet, "generating..." once it
    // has one, none otherwise.
    std::optional<QString> generationStatusText() const;
    bool lastTurnHasResponse() const;
    // The popup continues something: a selection came with it, or previewed turns exist.
    bool isFollowUp() const;

    // Thread
    void resetState();
    void startNewThread();
    void persistPreviewConfig();
    void beginTurn();
    // Adds streamed text to the newest turn; `turnsChanged` follows at most once per
    // kStreamedTextInterval, the turns hold the text at once.
    void appendToLastTurn(const QString& text, TurnContentKind kind);
    void finishPreviewUpdate();
    void switchToMode(const QString& mode);
    bool determinePreviewMode(const QString& currentMode, bool hasAgentStreamTask, bool isFollowUp) const;
    HintPopupSnapshot makeSnapshot() const;
    void applySnapshot(const HintPopupSnapshot& snapshot);

    // Hint JSON and history
    QList<QMap<QString, QString>> buildHintHistory() const;
    std::optional<QString> prepareHintForGeneration() const;
    void navigateHistoryUp();
    void navigateHistoryDown();

    // Selection and context
    QCoro::Task<std::optional<QString>> captureInitialSelection();
    void updateInitialSelection(const std::optional<QString>& text);
    void clearInitialSelection();
    void updateCurrentSessionContextPaths(const QStringList& paths);
    void toggleContextSelection(const QString& path);
    void selectAllContexts();
    void deselectAllContexts();
    void addContextItem(const SpellSummary& spell);
    void removeContextItem(const SpellSummary& spell);
    void captureSavableHint(const QString& hint);
    void selectMagicPasteModel(const LLMModel& model);
    // The application the popup now serves (none: it serves none), then the regenerate warning.
    void updateOriginatingApp(const std::optional<RunningApplication>& app);
    void updateLastGeneratedAppInfo();
    void updateRegenerateWarning(const PopupAppInfo& lastGenerated, const PopupAppInfo& current);
    bool isSpreadsheetApp() const;

    // Stop and paste
    void stopCurrentGeneration();
    void stopAgentGeneration();
    // Pastes the agent's suggestion of that turn into the originating window, then gives the
    // keyboard back to the popup.
    QCoro::Task<> handleAgentPasteAction(int turnIndex);

Q_SIGNALS:
    void hintInputChanged();
    void selectedTextChanged();
    void initialUserSelectionChanged();
    void originatingAppNameChanged();
    void originatingAppBundleIdChanged();
    void originatingAppUrlChanged();
    void originatingAppWindowTitleChanged();
    void contextPathsChanged();
    void errorMessageChanged();
    void warningMessageChanged();
    void isPreviewEnabledChanged();
    void selectedContextPathsChanged();
    void selectedSpellContextItemChanged();
    void isShowingLastPasteChanged();
    void showMagicClipboardChanged();
    void showSpellsChanged();
    void isSnappedRightChanged();
    void selectedMagicPasteModelChanged();
    void currentModeChanged();
    void webSearchEnabledChanged();
    void turnsChanged();
    void currentAgentRequestIdChanged();
    void agentStreamTaskChanged();
    void agentThinkingStartChanged();

private:
    // Sets a published field and announces it when it changed.
    template <typename T> bool publish(T& field, const T& value, void (HintPopupViewModel::*changed)())
    {
        if (field == value) {
            return false;
        }
        field = value;
        Q_EMIT(this->*changed)();
        return true;
    }
    void setSelection(const std::optional<QString>& text);
    // What a banner keeps of a message; a cut is logged.
    std::optional<QString> bannerText(const std::optional<QString>& message);
    void setOriginatingAppInfo(const PopupAppInfo& app);
    void cancelAgentStreamTask();
    // The newest turn stopped streaming with `separator` and the stop note after its answer.
    void markLastTurnStopped(ChatTurn& turn, const QString& separator);
    bool hasStreamingLastTurn() const { return !m_turns.isEmpty() && m_turns.last().isStreaming; }
    void fitHeightAfterStop();
    // Writes `hintInput` from a history step, which keeps the navigation going.
    void showHistoryEntry(const QString& entry);
    QCoro::Task<bool> pastePreviewWithChord(QString preview, KeyAction chord, QString appName);

    HintPopupServices m_services;
    Logger& m_logger;
    QPointer<HintPopupHost> m_controller;
    HintHistoryNavigator m_navigator;
    bool m_isNavigating = false;
    PopupAppInfo m_lastGeneratedApp;

    QString m_hintInput;
    std::optional<QString> m_selectedText;
    std::optional<QString> m_initialUserSelection;
    PopupAppInfo m_originatingApp;
    // Counts the openings: an accessibility read answers only the one it was started for.
    int m_originatingAppReads = 0;
    std::optional<QString> m_originatingAppWindowTitle;
    QStringList m_contextPaths;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_warningMessage;
    bool m_isPreviewEnabled = false;
    QSet<QString> m_selectedContextPaths;
    std::optional<SpellSummary> m_selectedSpellContextItem;
    bool m_isShowingLastPaste = false;
    bool m_isFirstHintSubmitted = false;
    SpellbookViewModel* m_spellbookViewModel = nullptr;
    bool m_showMagicClipboard = false;
    bool m_showSpells = false;
    bool m_isSnappedRight = false;
    std::optional<LLMModel> m_selectedMagicPasteModel;
    QString m_currentMode = writeMode;
    bool m_webSearchEnabled = false;
    QList<ChatTurn> m_turns;
    ChangeThrottle m_streamedText{kStreamedTextInterval, [this] { Q_EMIT turnsChanged(); }};
    std::optional<QString> m_currentAgentRequestId;
    std::optional<std::stop_source> m_agentStreamTask;
    std::optional<QDateTime> m_agentThinkingStart;
};
