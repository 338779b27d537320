/*
 * Assembles the services of a popup view model from in-memory fakes and private instances, and
 * records what the model asks of them. A test sets the answers (selection, browserURLs,
 * enginePasteSucceeds, now), hands services() to the model and reads the recorded lists
 * afterwards. The lambdas look at the fields at each call through a pointer to the bed, so the bed
 * has to stay in place and outlive the model. serve() goes another way: it changes the fake host,
 * which is not part of the services.
 */
#pragma once

#include "SpellbookTestBed.h"
#include "TestEnvironment.h"
#include "fakes/FakeHintPopupHost.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakePasteboard.h"
#include "fakes/RecordingToastPresenter.h"

#include "capture/AccessibilityInfo.h"
#include "core/ConfigManager.h"
#include "core/NotificationCenter.h"
#include "popup/HintHistory.h"
#include "popup/HintPopupServices.h"

#include <QDateTime>
#include <QHash>

// What a popup view model works with, each a fake or a private instance: a configuration in the
// test's home, its own hint history, an in-memory pasteboard, a recording keyboard, selections and
// browser addresses the test sets per application name, recorded analytics and a clock the test
// moves.
struct HintPopupTestBed {
    HintPopupServices services()
    {
        return HintPopupServices{
            .logger = spells.bed.log.logger(),
            .config = config,
            .userDefaults = spells.bed.defaults,
            .notifications = notifications,
            .hintHistory = hintHistory,
            .pasteboard = pasteboard,
            .keyboard = keyboard,
            .spellbook = spells.services(),
            .selectedText =
                [this](std::optional<RunningApplication> application) -> QCoro::Task<std::optional<QString>> {
                // Each read is noted by application name, as "none" without an application and as
                // an empty string for one without a name.
                selectionReads.append(application ? application->localizedName.value_or(QString())
                                                  : QStringLiteral("none"));
                co_return selection;
            },
            .accessibilityInfo =
                [this](const RunningApplication& application) {
                    // An application whose name is not in browserURLs gets no information at all,
                    // not a record without an address. The future is already finished, so it needs
                    // no turn of the event loop.
                    const auto url = browserURLs.find(application.localizedName.value_or(QString()));
                    return QtFuture::makeReadyFuture(
                        url == browserURLs.end()
                            ? std::optional<AccessibilityInfo>()
                            : std::optional(AccessibilityInfo{{AccessibilityInfoKey::browserURL, *url}}));
                },
            .trackPasteToApp = [this](const AnalyticsManager::PasteToApp& paste) { pastesTracked.append(paste); },
            .pasteText = [this](QString text, quint64 window) -> QCoro::Task<bool> {
                // Recorded whether or not the paste is then reported as successful.
                enginePastes.append({std::move(text), window});
                co_return enginePasteSucceeds;
            },
            .now = [this] { return now; },
            .spreadsheetURLPrefix = QStringLiteral("sheets.example.com/spreadsheets/"),
        };
    }

    static RunningApplication application(const QString& name, const QString& bundleId = QString(), qint64 pid = 4242)
    {
        RunningApplication app;
        app.processIdentifier = pid;
        app.localizedName = name;
        // An empty bundle id leaves the field untouched instead of storing an empty text.
        if (!bundleId.isEmpty()) {
            app.bundleIdentifier = bundleId;
        }
        return app;
    }
    // The popup now serves this application's window.
    void serve(const RunningApplication& app, quint64 window = 77)
    {
        host.originating = FocusedWindow{window, QStringLiteral("Document"), app};
    }

    SpellbookTestBed spells;
    NotificationCenter notifications;
    RecordingToastPresenter configToasts;
    // Its initialiser uses spells and configToasts, so both have to be declared before it.
    ConfigManager config{TestEnvironment::home() + QStringLiteral("/.quorbelle"), spells.bed.defaults,
                         spells.bed.log.logger(), configToasts, [](ConfigManager&) {}};
    HintHistory hintHistory;
    FakePasteboard pasteboard;
    FakeKeyboard keyboard;
    FakeHintPopupHost host;
    std::optional<QString> selection;
    QStringList selectionReads;
    QHash<QString, QString> browserURLs;
    QList<AnalyticsManager::PasteToApp> pastesTracked;
    // What went through the paste engine's text paste, and into which window.
    QList<std::pair<QString, quint64>> enginePastes;
    bool enginePasteSucceeds = true;
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
};
