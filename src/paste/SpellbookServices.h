#pragma once

#include "core/PromptOverride.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

class APIClient;
class Logger;
class PageHandOff;

// What the spell list works with; the application's composition root fills it.
struct SpellbookServices {
    Logger& logger;
    APIClient& apiClient;
    std::function<QString()> deviceId;
    // The web application, whose "/spellbook" page edits the spells.
    QUrl webappURL;
    PageHandOff& pageHandOff;
    // The application's spell cast, started and not awaited.
    std::function<void(const PromptOverride& spell)> performSpellCast;
    // A monotonic clock: setting the wall clock back must not keep an old list fresh.
    std::function<std::chrono::milliseconds()> now;
    // How long a cast from the list waits when the popup is gone already.
    std::chrono::milliseconds castDelay{200};

    // Time since the first call in this process.
    static std::chrono::milliseconds monotonicNow();
};
