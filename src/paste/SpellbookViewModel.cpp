/*
 * Loads the device's spells, keeps them sorted, and carries out what the list's buttons ask for.
 * Construction and refresh both go through loadSpells, which decides between cached list, running
 * request and new fetch; the fetch coroutine then stores the result and signals it.
 * m_isLoadingSpells is both the guard against a second request and the state that views see, so
 * each way a fetch ends with the model still alive must clear it. Setters go through publish,
 * which stays silent when the value is unchanged. Casts run in code that does not need this
 * object, because the popup's closing may destroy it.
 */
#include "SpellbookViewModel.h"

#include "core/Logger.h"
#include "core/services/APIClient.h"
#include "core/services/APIError.h"
#include "platform/PageHandOff.h"

#include <QTimer>
#include <algorithm>

using namespace std::chrono;

SpellbookViewModel::SpellbookViewModel(SpellbookController* controller, SpellbookServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_controller(controller)
{
    // No fetch time is stored yet, so this starts a request. The loading signal fires before a
    // caller can connect, so a new view has to read the current state first.
    loadSpells(false);
}

void SpellbookViewModel::sortSpells(QList<SpellSummary>& spells)
{
    std::stable_sort(spells.begin(), spells.end(), [](const SpellSummary& a, const SpellSummary& b) {
        // Activity outranks age: an active spell updated at 1 comes before an inactive one updated
        // at 9. Only spells with the same activity go on to compare times.
        if (a.isActive != b.isActive) {
            return a.isActive;
        }
        return a.updatedAt > b.updatedAt;
    });
}

QList<SpellSummary> SpellbookViewModel::shownSpells() const
{
    // QList::first needs a count within the list, hence the minimum: 3 spells give 3, 250 give
    // 200.
    return m_spells.first(std::min(m_spells.size(), shownSpellLimit));
}

std::optional<QString> SpellbookViewModel::moreSpellsNote() const
{
    // The size is signed, so a short list gives a negative number, not a huge one. 200 spells give
    // 0 and no note; 201 give "1 more spell".
    const qsizetype more = m_spells.size() - shownSpellLimit;
    if (more <= 0) {
        return std::nullopt;
    }
    return QStringLiteral("%1 more %2. Open Spellbook to see them all.")
        .arg(QString::number(more), more == 1 ? QStringLiteral("spell") : QStringLiteral("spells"));
}

// The name "a&b" ends up as "?name=a%26b". An empty name still adds "?name=", while none leaves
// the query out.
QString SpellbookViewModel::spellbookEditorAddress(const QUrl& webappURL, const std::optional<QString>& spellName)
{
    QString address = webappURL.toString() + QStringLiteral("/spellbook");
    if (spellName) {
        // As a query value: "&", "=", "+" and ";" in a name must not open another spell.
        address += QStringLiteral("?name=") + QString::fromLatin1(QUrl::toPercentEncoding(*spellName));
    }
    return address;
}

void SpellbookViewModel::loadSpells(bool forceRefresh)
{
    // A forced load skips the age check but not the one below.
    if (!forceRefresh && isCacheValid()) {
        QLOG(m_services.logger, LogLevel::debug, "loadSpells(forceRefresh:)",
             QStringLiteral("SpellbookViewModel: Using cached spells (%1 spells)").arg(m_spells.size()));
        return;
    }
    // Holds for forced loads too: a refresh during a running fetch is dropped, not queued.
    if (m_isLoadingSpells) {
        QLOG(m_services.logger, LogLevel::debug, "loadSpells(forceRefresh:)",
             QStringLiteral("SpellbookViewModel: Spell loading already in progress, skipping"));
        return;
    }
    // Set before the coroutine starts, since it runs at once up to its first suspension. Set
    // afterwards, the flag could stay true if the fetch had already finished, and block later
    // loads.
    publish(m_isLoadingSpells, true, &SpellbookViewModel::isLoadingSpellsChanged);
    fetchSpellsFromAPI();
}

void SpellbookViewModel::refreshSpells()
{
    QLOG(m_services.logger, LogLevel::debug, "refreshSpells()",
         QStringLiteral("SpellbookViewModel: Manual refresh requested"));
    loadSpells(true);
}

bool SpellbookViewModel::isCacheValid()
{
    if (!m_lastSpellFetchTime) {
        QLOG(m_services.logger, LogLevel::debug, "isCacheValid()",
             QStringLiteral("SpellbookViewModel: No previous fetch time found"));
        return false;
    }
    // Fetched 600 seconds ago, the list is valid, and the log says 10 minutes ago with 50 left. At
    // exactly 3600 seconds it has expired.
    const double elapsed = duration<double>(m_services.now() - *m_lastSpellFetchTime).count();
    const double lifetime = double(cacheLifetime.count());
    const auto wholeMinutes = [](double seconds) { return qint64(seconds / 60); };
    if (elapsed < lifetime) {
        QLOG(m_services.logger, LogLevel::debug, "isCacheValid()",
             QStringLiteral("SpellbookViewModel: Cache is valid (fetched %1 minutes ago, expires in %2 minutes)")
                 .arg(wholeMinutes(elapsed))
                 .arg(wholeMinutes(lifetime - elapsed)));
        return true;
    }
    QLOG(m_services.logger, LogLevel::debug, "isCacheValid()",
         QStringLiteral("SpellbookViewModel: Cache expired (fetched %1 minutes ago)").arg(wholeMinutes(elapsed)));
    return false;
}

QCoro::Task<> SpellbookViewModel::fetchSpellsFromAPI()
{
    // Taken before the first suspension, while this object surely exists. After the await, check
    // it before touching a member.
    const QPointer<SpellbookViewModel> self(this);
    QList<SpellSummary> received;
    try {
        received = co_await m_services.apiClient.fetchSpellSummaries(m_services.deviceId());
    } catch (...) {
        // The popup that held the list may have gone while the request was out.
        if (!self) {
            co_return;
        }
        // The old list and its fetch time stay as they were, so a failed refresh does not empty
        // the view or make the cache look newer.
        publish(m_isLoadingSpells, false, &SpellbookViewModel::isLoadingSpellsChanged);
        QLOG(m_services.logger, LogLevel::error, "fetchSpellsFromAPI()",
             QStringLiteral("SpellbookViewModel: Failed to load spells from API: ") +
                 printedForm(std::current_exception()));
        co_return;
    }
    // Success resumes here without passing the check in the handler, so it needs its own.
    if (!self) {
        co_return;
    }
    // Sorted before it is stored, because shownSpells simply takes the front of the list.
    sortSpells(received);
    m_spells = received;
    // Sent after each successful fetch, even if the spells are the same. It comes before the
    // loading flag drops, so whoever reacts to the end of loading finds the new list.
    Q_EMIT spellsChanged();
    m_lastSpellFetchTime = m_services.now();
    publish(m_isLoadingSpells, false, &SpellbookViewModel::isLoadingSpellsChanged);
    const auto active =
        std::count_if(m_spells.cbegin(), m_spells.cend(), [](const SpellSummary& s) { return s.isActive; });
    QLOG(m_services.logger, LogLevel::debug, "fetchSpellsFromAPI()",
         QStringLiteral("SpellbookViewModel: Loaded %1 spells from API (Active: %2, Inactive: %3)")
             .arg(m_spells.size())
             .arg(active)
             .arg(m_spells.size() - active));
}

void SpellbookViewModel::setSavableHintInput(const std::optional<QString>& input)
{
    // Replacing one hint by another leaves the popover and its texts alone; only clearing it
    // resets them.
    publish(m_savableHintInput, input, &SpellbookViewModel::savableHintInputChanged);
    if (!input) {
        setInputToSaveAsSpell(QString());
        setNewSpellName(QString());
        setShowingSaveSpellPopover(false);
    }
}

// The cast types into the window in front: it may start only once the popup's close has given the
// keyboard back to the window the popup served. A coroutine of its own, so it outlives the list.
QCoro::Task<> SpellbookViewModel::castOnceServedWindowIsBack(SpellbookController& controller,
                                                             std::function<void(const PromptOverride&)> perform,
                                                             PromptOverride cast)
{
    // Callback and cast are parameters by value, so they live in the coroutine's frame across the
    // wait. If the close reports false, nothing is cast.
    QCoro::Task<bool> closing = controller.closePopupForPaste();
    if (co_await std::move(closing)) {
        perform(cast);
    }
}

void SpellbookViewModel::castSpecificSpell(const SpellSummary& spell)
{
    QLOG(m_services.logger, LogLevel::debug, "castSpecificSpell(_:)",
         QStringLiteral("SpellbookViewModel: Signaling cast request for spell: ") + spell.name);
    const PromptOverride cast{spell.name, QString(), QString()};
    // Null when none was given or when the controller has since been destroyed. With no popup to
    // wait for, a fixed delay stands in for the close.
    if (!m_controller) {
        // Not tied to the list: the cast still runs when the popup's model goes with the popup.
        QTimer::singleShot(int(m_services.castDelay.count()),
                           [perform = m_services.performSpellCast, cast] { perform(cast); });
        return;
    }
    // The preview goes first, as the next call starts closing the popup before it returns.
    m_controller->closeLargePreview();
    castOnceServedWindowIsBack(*m_controller, m_services.performSpellCast, cast);
}

void SpellbookViewModel::openSpellbookEditor(const std::optional<QString>& overrideSpellName)
{
    QLOG(m_services.logger, LogLevel::debug, "openSpellbookEditor(overrideSpellName:)",
         QStringLiteral("SpellbookViewModel: Opening spellbook editor in browser."));
    // Built once, so that the failure text names the very address that was handed over.
    const QString address = spellbookEditorAddress(m_services.webappURL, overrideSpellName);
    // The hand-off opens only https pages (http on loopback): the page receives the device's
    // credential.
    m_services.pageHandOff.openPageWithPostForm(
        address, QStringLiteral("spellbook_redirect.html"),
        PageHandOff::Texts{
            .urlFailure = QStringLiteral("SpellbookViewModel: Failed to create URL for spellbook editor: ") + address,
            .writeFailure = QStringLiteral("SpellbookViewModel: Failed to create temporary redirect file: "),
            .opened = QStringLiteral("SpellbookViewModel: Opening spellbook page through browser POST form"),
        });
}

void SpellbookViewModel::setShowingSaveSpellPopover(bool showing)
{
    publish(m_showingSaveSpellPopover, showing, &SpellbookViewModel::showingSaveSpellPopoverChanged);
}

void SpellbookViewModel::setNewSpellName(const QString& name)
{
    publish(m_newSpellName, name, &SpellbookViewModel::newSpellNameChanged);
}

void SpellbookViewModel::setInputToSaveAsSpell(const QString& input)
{
    publish(m_inputToSaveAsSpell, input, &SpellbookViewModel::inputToSaveAsSpellChanged);
}

void SpellbookViewModel::setIsSpellbookButtonHovered(bool hovered)
{
    publish(m_isSpellbookButtonHovered, hovered, &SpellbookViewModel::isSpellbookButtonHoveredChanged);
}

// No name means that no spell is hovered, which differs from an empty name: going from one to the
// other is signalled. Names are not checked against the current list.
void SpellbookViewModel::setHoveredDetailSpellName(const std::optional<QString>& name)
{
    publish(m_hoveredDetailSpellName, name, &SpellbookViewModel::hoveredDetailSpellNameChanged);
}

void SpellbookViewModel::setHoveredApplySpellName(const std::optional<QString>& name)
{
    publish(m_hoveredApplySpellName, name, &SpellbookViewModel::hoveredApplySpellNameChanged);
}

void SpellbookViewModel::setHoveredCastSpellName(const std::optional<QString>& name)
{
    publish(m_hoveredCastSpellName, name, &SpellbookViewModel::hoveredCastSpellNameChanged);
}

void SpellbookViewModel::setIsSaveHintAsSpellHovered(bool hovered)
{
    publish(m_isSaveHintAsSpellHovered, hovered, &SpellbookViewModel::isSaveHintAsSpellHoveredChanged);
}

void SpellbookViewModel::setHoveredPinSpellName(const std::optional<QString>& name)
{
    publish(m_hoveredPinSpellName, name, &SpellbookViewModel::hoveredPinSpellNameChanged);
}

void SpellbookViewModel::setIsQuickCastHovered(bool hovered)
{
    publish(m_isQuickCastHovered, hovered, &SpellbookViewModel::isQuickCastHoveredChanged);
}

void SpellbookViewModel::setIsRefreshSpellsHovered(bool hovered)
{
    publish(m_isRefreshSpellsHovered, hovered, &SpellbookViewModel::isRefreshSpellsHoveredChanged);
}
