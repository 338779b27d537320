#pragma once

#include "SpellbookController.h"
#include "SpellbookServices.h"
#include "core/SpellSummary.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// The device's spells as the backend lists them, fetched at most once an hour unless the user
// asks, in display order; casts a spell of the list and opens the web spell editor. Also holds the
// state the popup's views bind to: hover names and flags, the hint that could become a spell and
// the save-as-spell popover. Main thread only.
class SpellbookViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<SpellSummary> spells READ spells NOTIFY spellsChanged)
    Q_PROPERTY(bool isLoadingSpells READ isLoadingSpells NOTIFY isLoadingSpellsChanged)
    Q_PROPERTY(std::optional<QString> savableHintInput READ savableHintInput WRITE setSavableHintInput NOTIFY
                   savableHintInputChanged)
    Q_PROPERTY(bool showingSaveSpellPopover READ showingSaveSpellPopover WRITE setShowingSaveSpellPopover NOTIFY
                   showingSaveSpellPopoverChanged)
    Q_PROPERTY(QString newSpellName READ newSpellName WRITE setNewSpellName NOTIFY newSpellNameChanged)
    Q_PROPERTY(
        QString inputToSaveAsSpell READ inputToSaveAsSpell WRITE setInputToSaveAsSpell NOTIFY inputToSaveAsSpellChanged)
    Q_PROPERTY(bool isSpellbookButtonHovered READ isSpellbookButtonHovered WRITE setIsSpellbookButtonHovered NOTIFY
                   isSpellbookButtonHoveredChanged)
    Q_PROPERTY(std::optional<QString> hoveredDetailSpellName READ hoveredDetailSpellName WRITE setHoveredDetailSpellName
                   NOTIFY hoveredDetailSpellNameChanged)
    Q_PROPERTY(std::optional<QString> hoveredApplySpellName READ hoveredApplySpellName WRITE setHoveredApplySpellName
                   NOTIFY hoveredApplySpellNameChanged)
    Q_PROPERTY(std::optional<QString> hoveredCastSpellName READ hoveredCastSpellName WRITE setHoveredCastSpellName
                   NOTIFY hoveredCastSpellNameChanged)
    Q_PROPERTY(bool isSaveHintAsSpellHovered READ isSaveHintAsSpellHovered WRITE setIsSaveHintAsSpellHovered NOTIFY
                   isSaveHintAsSpellHoveredChanged)
    Q_PROPERTY(std::optional<QString> hoveredPinSpellName READ hoveredPinSpellName WRITE setHoveredPinSpellName NOTIFY
                   hoveredPinSpellNameChanged)
    Q_PROPERTY(
        bool isQuickCastHovered READ isQuickCastHovered WRITE setIsQuickCastHovered NOTIFY isQuickCastHoveredChanged)
    Q_PROPERTY(bool isRefreshSpellsHovered READ isRefreshSpellsHovered WRITE setIsRefreshSpellsHovered NOTIFY
                   isRefreshSpellsHoveredChanged)
public:
    // How long a fetched list counts as fresh.
    static constexpr std::chrono::seconds cacheLifetime{3600};
    // The most spells the list shows; the rest are only counted, so a device with thousands of
    // spells still gets its popup at once.
    static constexpr qsizetype shownSpellLimit = 200;

    // Starts the first load at once.
    explicit SpellbookViewModel(SpellbookController* controller, SpellbookServices services, QObject* parent = nullptr);

    // Active spells first, then the later `updatedAt`; equal ones keep the backend's order.
    static void sortSpells(QList<SpellSummary>& spells);
    // The web spell editor's page, on the named spell when a name is given (an empty one too).
    static QString spellbookEditorAddress(const QUrl& webappURL, const std::optional<QString>& spellName);

    SpellbookController* controller() const { return m_controller; }
    const QList<SpellSummary>& spells() const { return m_spells; }
    // The spells the list shows: the first ones in display order, at most `shownSpellLimit`.
    QList<SpellSummary> shownSpells() const;
    // What the list says below its last row when it does not show every spell.
    std::optional<QString> moreSpellsNote() const;
    bool isLoadingSpells() const { return m_isLoadingSpells; }
    std::optional<std::chrono::milliseconds> lastSpellFetchTime() const { return m_lastSpellFetchTime; }
    std::optional<QString> savableHintInput() const { return m_savableHintInput; }
    bool showingSaveSpellPopover() const { return m_showingSaveSpellPopover; }
    QString newSpellName() const { return m_newSpellName; }
    QString inputToSaveAsSpell() const { return m_inputToSaveAsSpell; }
    bool isSpellbookButtonHovered() const { return m_isSpellbookButtonHovered; }
    std::optional<QString> hoveredDetailSpellName() const { return m_hoveredDetailSpellName; }
    std::optional<QString> hoveredApplySpellName() const { return m_hoveredApplySpellName; }
    std::optional<QString> hoveredCastSpellName() const { return m_hoveredCastSpellName; }
    bool isSaveHintAsSpellHovered() const { return m_isSaveHintAsSpellHovered; }
    std::optional<QString> hoveredPinSpellName() const { return m_hoveredPinSpellName; }
    bool isQuickCastHovered() const { return m_isQuickCastHovered; }
    bool isRefreshSpellsHovered() const { return m_isRefreshSpellsHovered; }

    void setShowingSaveSpellPopover(bool showing);
    void setNewSpellName(const QString& name);
    void setInputToSaveAsSpell(const QString& input);
    void setIsSpellbookButtonHovered(bool hovered);
    void setHoveredDetailSpellName(const std::optional<QString>& name);
    void setHoveredApplySpellName(const std::optional<QString>& name);
    void setHoveredCastSpellName(const std::optional<QString>& name);
    void setIsSaveHintAsSpellHovered(bool hovered);
    void setHoveredPinSpellName(const std::optional<QString>& name);
    void setIsQuickCastHovered(bool hovered);
    void setIsRefreshSpellsHovered(bool hovered);

    // Installed by the popup's view model: "apply to hint" hands it the row's spell.
    std::function<void(const SpellSummary& spell)> onAddContextItem;
    std::function<void(bool visible)> onSaveSpellPopoverVisibilityChange;

    // Fetches unless the cache is valid and not forced; never while a fetch runs. Returns at once.
    void loadSpells(bool forceRefresh);
    void refreshSpells();
    bool isCacheValid();
    QCoro::Task<> fetchSpellsFromAPI();
    // Stores the hint; none also empties the popover's texts and closes it.
    void setSavableHintInput(const std::optional<QString>& input);
    // Closes the large preview and the popup, then casts the spell a moment later.
    void castSpecificSpell(const SpellSummary& spell);
    void openSpellbookEditor(const std::optional<QString>& overrideSpellName);

Q_SIGNALS:
    void spellsChanged();
    void isLoadingSpellsChanged();
    void savableHintInputChanged();
    void showingSaveSpellPopoverChanged();
    void newSpellNameChanged();
    void inputToSaveAsSpellChanged();
    void isSpellbookButtonHoveredChanged();
    void hoveredDetailSpellNameChanged();
    void hoveredApplySpellNameChanged();
    void hoveredCastSpellNameChanged();
    void isSaveHintAsSpellHoveredChanged();
    void hoveredPinSpellNameChanged();
    void isQuickCastHoveredChanged();
    void isRefreshSpellsHoveredChanged();

private:
    static QCoro::Task<> castOnceServedWindowIsBack(SpellbookController& controller,
                                                    std::function<void(const PromptOverride&)> perform,
                                                    PromptOverride cast);
    // Sets a published field and announces it when it changed.
    template <typename T> void publish(T& field, const T& value, void (SpellbookViewModel::*changed)())
    {
        if (field == value) {
            return;
        }
        field = value;
        Q_EMIT(this->*changed)();
    }

    SpellbookServices m_services;
    QPointer<SpellbookController> m_controller;
    QList<SpellSummary> m_spells;
    std::optional<QString> m_savableHintInput;
    std::optional<std::chrono::milliseconds> m_lastSpellFetchTime;
    bool m_isLoadingSpells = false;
    bool m_showingSaveSpellPopover = false;
    QString m_newSpellName;
    QString m_inputToSaveAsSpell;
    bool m_isSpellbookButtonHovered = false;
    std::optional<QString> m_hoveredDetailSpellName;
    std::optional<QString> m_hoveredApplySpellName;
    std::optional<QString> m_hoveredCastSpellName;
    bool m_isSaveHintAsSpellHovered = false;
    std::optional<QString> m_hoveredPinSpellName;
    bool m_isQuickCastHovered = false;
    bool m_isRefreshSpellsHovered = false;
};
