/*
 * Wires a spell list's services to test doubles. A test sets the backend's reply with answer() or
 * answerLater(), passes services() to the code it examines, then looks at casts, listRequests() or
 * the workspace. The callbacks in services() point into the test bed, so it must outlive their
 * user and not be moved. RecordingSpellbookController notes its calls in a list of the test's own,
 * where their order against other steps shows.
 */
#pragma once

#include "BackendTestBed.h"
#include "TestEnvironment.h"
#include "fakes/FakeWorkspace.h"

#include "paste/SpellbookController.h"
#include "paste/SpellbookServices.h"
#include "platform/PageHandOff.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <chrono>

// What a spell list needs, over a FakeBackend: a page hand-off into a FakeWorkspace, a recorded
// cast and a clock the test moves.
struct SpellbookTestBed {
    using Response = FakeBackend::Response;

    struct Spell {
        QString name;
        bool isActive;
        QString updatedAt;
    };

    static inline const QByteArray listRoute = "/api/v1/spells/";

    // Builds a bare JSON array with one object per spell; no spells give "[]".
    static QByteArray listBody(const QList<Spell>& spells)
    {
        QJsonArray list;
        for (const Spell& spell : spells) {
            list.append(QJsonObject{{QStringLiteral("name"), spell.name},
                                    {QStringLiteral("is_active"), spell.isActive},
                                    {QStringLiteral("updated_at"), spell.updatedAt}});
        }
        return QJsonDocument(list).toJson(QJsonDocument::Compact);
    }

    // The list the backend answers from now on.
    void answer(const QList<Spell>& spells) { bed.backend.on("GET", listRoute, Response::json(200, listBody(spells))); }
    // The same, `delay` after the request.
    void answerLater(const QList<Spell>& spells, std::chrono::milliseconds delay)
    {
        Response response = Response::json(200, QByteArray());
        // The list goes out as a single chunk, which carries the delay; the response's own body
        // stays empty.
        response.chunks = {{listBody(spells), delay}};
        bed.backend.on("GET", listRoute, response);
    }

    // The clock callback reads `now` at each call, so a change to it also reaches services handed
    // out earlier.
    SpellbookServices services(const QUrl& webappURL = QUrl(QStringLiteral("https://app.example.com")))
    {
        return SpellbookServices{
            .logger = bed.log.logger(),
            .apiClient = *bed.client,
            .deviceId = [] { return BackendTestBed::deviceId; },
            .webappURL = webappURL,
            .pageHandOff = handOff,
            .performSpellCast = [this](const PromptOverride& spell) { casts.append(spell); },
            .now = [this] { return now; },
        };
    }

    qsizetype listRequests() const { return bed.requestsTo(listRoute).size(); }

    // bed, workspace and handOffFolder must stay declared ahead of handOff, whose initialiser uses
    // all three.
    BackendTestBed bed;
    FakeWorkspace workspace;
    QString handOffFolder = TestEnvironment::home() + QStringLiteral("/runtime/quorbelle");
    PageHandOff handOff{workspace, bed.log.logger(), [] { return BackendTestBed::deviceId; }, handOffFolder};
    // Stands still until the test changes it.
    std::chrono::milliseconds now{std::chrono::hours(5)};
    QList<PromptOverride> casts;
};

// A popup controller that records what the list asked of it, into a log it shares with the cast.
class RecordingSpellbookController : public SpellbookController {
public:
    // Keeps a reference, so the list must outlive the controller.
    explicit RecordingSpellbookController(QStringList& steps)
        : m_steps(steps)
    {
    }
    void closeLargePreview() override { m_steps.append(QStringLiteral("closeLargePreview")); }
    QCoro::Task<bool> closePopupForPaste() override
    {
        m_steps.append(QStringLiteral("closePopupForPaste"));
        // Answers without waiting for anything; a test that wants the other outcome sets the flag
        // to false before the call.
        co_return servedWindowComesBack;
    }

    bool servedWindowComesBack = true;

private:
    QStringList& m_steps;
};
