/*
 * Fills the links by position, so the settings must be read in the order AppLinks declares its
 * fields.
 */
#include "AppLinks.h"

#include "core/AppSettings.h"

AppLinks AppLinks::fromSettings(const AppSettings& settings)
{
    return AppLinks{settings.userNotesURL(),       settings.webappURL(),        settings.supportEmail(),
                    settings.communityInviteURL(), settings.discordInviteURL(), settings.linkedInURL()};
}
