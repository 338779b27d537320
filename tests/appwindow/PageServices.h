/*
 * Supplies a page under test with an AppWindowServices whose parts record what the page asks of
 * them. The test keeps this object, hands the result of services() to a page or window, and then
 * reads the log, the workspace and the counters here. The callbacks capture this object, so it
 * must stay in place and outlive whatever holds the services.
 */
#pragma once

#include "CapturedLog.h"
#include "fakes/FakePermissionProbe.h"
#include "fakes/FakeWorkspace.h"

#include "appwindow/AppWindowServices.h"
#include "core/NotificationCenter.h"

#include <QHash>

// The main window's services made of fakes: a captured log, a recording workspace, a probe the
// test grants and revokes, and keys bound as the test says.
struct PageServices {
    CapturedLog log;
    FakeWorkspace workspace;
    FakePermissionProbe probe;
    NotificationCenter notifications;
    QHash<QString, QString> boundKeys{{QStringLiteral("magicCopy"), QStringLiteral("Alt+C")},
                                      {QStringLiteral("enrichedPaste"), QStringLiteral("Alt+V")},
                                      {QStringLiteral("castSpell"), QStringLiteral("Alt+S")}};
    int updateChecks = 0;
    int statusItemReveals = 0;
    int tutorialsOpened = 0;
    // Whether the tray shows the icon; unset: the page is not told.
    std::optional<bool> statusItemShown;

    static AppLinks testLinks()
    {
        return AppLinks{QUrl(QStringLiteral("https://docs.example.com/user-notes")),
                        QUrl(QStringLiteral("https://app.example.com")),
                        QStringLiteral("help@example.com"),
                        QUrl(QStringLiteral("https://slack.example.com/invite")),
                        QUrl(QStringLiteral("https://discord.example.com/invite")),
                        QUrl(QStringLiteral("https://linkedin.example.com/"))};
    }

    // Callbacks look at the members when they are called, so boundKeys and the counters can change
    // after this returns. Whether statusItemShown has a value is decided here, once: unset, the
    // page gets an empty function, so a test must set it before calling.
    AppWindowServices services(AppLinks links = testLinks())
    {
        return AppWindowServices{
            log.logger(),
            workspace,
            probe,
            notifications,
            std::move(links),
            QStringLiteral("1.16.1"),
            [this](const ShortcutName& name) -> std::optional<QString> {
                // Tells a key that is not bound from one bound to an empty text, which value()
                // alone would both return as an empty string.
                if (!boundKeys.contains(name.rawValue())) {
                    return std::nullopt;
                }
                return boundKeys.value(name.rawValue());
            },
            [this] { ++updateChecks; },
            [this] { ++statusItemReveals; },
            [this] { ++tutorialsOpened; },
            std::chrono::milliseconds(100),
            {},
            nullptr,
            nullptr,
            nullptr,
            statusItemShown ? std::function<bool()>([this] { return *statusItemShown; }) : std::function<bool()>(),
        };
    }
};
