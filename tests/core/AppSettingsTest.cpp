/*
 * Checks how AppSettings turns environment variables into addresses. Each test puts its variables
 * into a QProcessEnvironment, builds the settings from it and reads the result through the
 * getters. A refused address comes back as an empty URL, and the second test also reads the
 * warning that goes with it.
 */
#include "core/AppSettings.h"

#include <gtest/gtest.h>

namespace {

// Sets one variable and leaves the rest unset, so a case cannot be influenced by a second setting.
AppSettings settingsWith(const QString& name, const QString& value)
{
    QProcessEnvironment environment;
    environment.insert(name, value);
    return AppSettings(environment);
}

} // namespace

TEST(AppSettings, BackendAddressMustBeHttpsOrLoopbackHttp)
{
    struct Case {
        const char* address;
        const char* expected; // empty: rejected
    };
    // The host has to match as a whole: 127.0.0.1.example.com begins like the loopback address but
    // names another machine, so plain http is refused for it. One trailing slash is dropped from
    // an accepted address.
    const Case cases[] = {
        {"https://api.example.com/api/v1", "https://api.example.com/api/v1"},
        {"https://api.example.com/api/v1/", "https://api.example.com/api/v1"},
        {"http://127.0.0.1:8080/api/v1", "http://127.0.0.1:8080/api/v1"},
        {"http://localhost:9/api/v1", "http://localhost:9/api/v1"},
        {"http://[::1]:9/api/v1", "http://[::1]:9/api/v1"},
        {"http://api.example.com/api/v1", ""},
        {"http://127.0.0.1.example.com/api/v1", ""},
        {"ftp://api.example.com/api/v1", ""},
        {"api.example.com/api/v1", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const AppSettings settings =
            settingsWith(QStringLiteral("QUORBELLE_BACKEND_URL"), QString::fromUtf8(c.address));
        EXPECT_EQ(settings.backendBaseURL().toString(), QString::fromUtf8(c.expected)) << c.address;
    }
}

TEST(AppSettings, RejectedAddressIsReportedWithoutTheKey)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QUORBELLE_ANALYTICS_URL"), QStringLiteral("http://analytics.example.com"));
    environment.insert(QStringLiteral("QUORBELLE_ANALYTICS_KEY"), QStringLiteral("phc_secret"));
    const AppSettings settings(environment);
    EXPECT_TRUE(settings.analyticsURL().isEmpty());
    EXPECT_EQ(settings.analyticsKey(), QStringLiteral("phc_secret"));
    // Asserted rather than expected, because first() below needs a non-empty list.
    ASSERT_EQ(settings.warnings().size(), 1);
    EXPECT_FALSE(settings.warnings().first().contains(QStringLiteral("phc_secret")));
}

TEST(AppSettings, UseCasePageIsTheUserNotesOfTheDocumentationUnlessSet)
{
    // An empty environment brings out the address built into the program.
    const QUrl compiled = AppSettings(QProcessEnvironment()).useCaseURL();
    EXPECT_EQ(compiled.scheme(), QStringLiteral("https"));
    EXPECT_EQ(compiled.path(), QStringLiteral("/quorbelle-user-notes"));
    EXPECT_EQ(compiled.query(), QStringLiteral("pvs=4"));

    const AppSettings set =
        settingsWith(QStringLiteral("QUORBELLE_USE_CASE_URL"), QStringLiteral("https://notes.example.com/x"));
    EXPECT_EQ(set.useCaseURL(), QUrl(QStringLiteral("https://notes.example.com/x")));
}
