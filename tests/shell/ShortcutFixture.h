/*
 * Builds the surroundings for a shortcut-action test: callbacks that append a readable line
 * instead of doing the work, and a session route that answers with made-up sessions. A test hands
 * the features and gates to the code it exercises and then compares `calls`. The boolean switches
 * are read when a callback or request runs, so flipping one also affects features handed out
 * earlier. The callbacks capture `this`, so the fixture must stay in place and outlive whatever
 * holds them.
 */
#pragma once

#include "BackendTestBed.h"
#include "TaskOutcome.h"
#include "capture/SessionManager.h"
#include "core/NotificationCenter.h"
#include "core/Session.h"
#include "fakes/FakeGlobalHotkeys.h"
#include "fakes/RecordingToastPresenter.h"
#include "platform/ShortcutStore.h"
#include "shell/ShortcutActions.h"

#include <QJsonDocument>
#include <QStringList>

// The shortcut actions over a fake backend's session store, with every feature they call
// recorded as one line in `calls`, in order.
class ShortcutFixture {
public:
    static inline const QByteArray sessionsRoute = "/api/v1/sessions";

    ShortcutFixture()
    {
        bed.backend.on("POST", sessionsRoute, [this](const FakeBackend::Request&) {
            // A failed request returns before the counter moves, so `created` counts the
            // successful answers only.
            if (sessionsFail) {
                return FakeBackend::Response::json(500, R"({"detail": "down"})");
            }
            ++created;
            // The number is raised first, so the first session is s-1, dated 12:01 UTC with the
            // file /captures/s-1.png. It also serves as the minute, which stays valid up to 59
            // sessions.
            const Session session{QStringLiteral("s-%1").arg(created),
                                  std::nullopt,
                                  QDateTime(QDate(2025, 3, 1), QTime(12, created), Qt::UTC),
                                  0,
                                  {QStringLiteral("/captures/s-%1.png").arg(created)}};
            return FakeBackend::Response::json(200, QJsonDocument(session.toJson()).toJson());
        });
    }

    ShortcutFeatures recordedFeatures()
    {
        ShortcutFeatures features;
        features.recordAction = [this](const QString& action) { calls << QStringLiteral("record ") + action; };
        features.magicCopy = [this](bool activeWindowOnly, bool scrolling) -> QCoro::Task<> {
            calls << QStringLiteral("magicCopy activeWindowOnly=%1 scrolling=%2").arg(activeWindowOnly).arg(scrolling);
            co_return;
        };
        features.canScroll = true;
        features.performEnrichedPaste = [this](std::optional<QString> hintJson, QString mode,
                                               std::optional<QString> selectedText,
                                               std::optional<QStringList> paths) -> QCoro::Task<> {
            // One `arg` call fills all four places in a single pass, so a percent sign inside the
            // hint JSON is not taken for a placeholder.
            calls << QStringLiteral("paste %1 %2%3%4")
                         .arg(mode, hintJson.value_or(QStringLiteral("nil")),
                              selectedText ? QStringLiteral(" with selection") : QString(),
                              paths ? QStringLiteral(" with paths") : QString());
            co_return;
        };
        // Unlike its neighbours this leaves no line in `calls`; its result shows up in the paste
        // line. The plain hint is ignored, and a missing sticky hint gives an empty string in the
        // JSON.
        features.createHintJson = [this](std::optional<QString> hint, std::optional<QString> stickyHint) {
            return hintJsonFails
                       ? std::nullopt
                       : std::optional(QStringLiteral(R"({"sticky_hint":"%1"})").arg(stickyHint.value_or("")));
        };
        features.showHintPopup = [this](std::optional<QString> mode) -> QCoro::Task<> {
            calls << QStringLiteral("popup ") + mode.value_or(QStringLiteral("nil"));
            co_return;
        };
        features.updateCurrentSessionContextPaths = [this](const QStringList& paths) {
            calls << QStringLiteral("context [") + paths.join(QLatin1Char(',')) + QLatin1Char(']');
        };
        features.openSpellEditor = [this] { calls << QStringLiteral("spell editor"); };
        return features;
    }

    ShortcutGates recordedGates()
    {
        return {[this] { return reachable; }, [this] { return signedUp; },
                [this] { calls << QStringLiteral("sign-in flow"); }};
    }

    BackendTestBed bed;
    NotificationCenter notifications;
    RecordingToastPresenter toasts;
    // Members are built in declaration order: the bed, notifications and toasts must stand above
    // this, and the store above the hotkeys.
    SessionManager sessions{*bed.client, *bed.analytics, notifications, toasts, bed.log.logger()};
    ShortcutStore store{bed.defaults, bed.log.logger()};
    FakeGlobalHotkeys hotkeys{store, bed.log.logger()};
    bool reachable = true;
    bool signedUp = true;
    bool sessionsFail = false;
    bool hintJsonFails = false;
    int created = 0;
    QStringList calls;
};
