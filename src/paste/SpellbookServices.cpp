#include "SpellbookServices.h"

#include "SpellCaster.h"
#include "core/AnalyticsManager.h"
#include "core/AppSettings.h"
#include "core/Logger.h"
#include "core/services/APIClient.h"
#include "platform/PageHandOff.h"

#include <QElapsedTimer>

SpellbookServices SpellbookServices::shared()
{
    return SpellbookServices{
        .logger = Logger::shared(),
        .apiClient = APIClient::shared(),
        .deviceId = [] { return AnalyticsManager::shared().getDeviceId(); },
        .webappURL = AppSettings::shared().webappURL(),
        .pageHandOff = PageHandOff::shared(),
        .performSpellCast = [](const PromptOverride& spell) { SpellCaster::shared().cast(spell); },
        .now = &SpellbookServices::monotonicNow,
    };
}

std::chrono::milliseconds SpellbookServices::monotonicNow()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return std::chrono::milliseconds(clock.elapsed());
}
