#pragma once

#include "FakeBackend.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// Plausible answers for every call of the client, kept in memory for as long as the process runs:
// registered devices, their configurations, spells and clipboard sessions. A registered device
// checks as "authorized"; a configuration that was never stored answers 404; the two generation
// calls stream a few "data: " lines, an agent answer in Write mode with a text to paste. The update
// feed lists only the version of this build.
class StandinBackend {
public:
    // Answers every request `server` receives.
    explicit StandinBackend(FakeBackend& server);

    FakeBackend::Response answer(const FakeBackend::Request& request);

private:
    FakeBackend::Response updateFeed(const FakeBackend::Request& request);
    FakeBackend::Response checkDevice(const QJsonObject& body);
    FakeBackend::Response registerDevice(const QJsonObject& body);
    FakeBackend::Response fetchConfig(const QString& deviceId);
    FakeBackend::Response updateConfig(const QJsonObject& body);
    FakeBackend::Response createSession(const QJsonObject& body);
    FakeBackend::Response analyzeScreenshot(const QHash<QString, QByteArray>& parts);
    FakeBackend::Response fetchSpells(const QString& deviceId);
    FakeBackend::Response pushSpell(const QJsonObject& body);
    FakeBackend::Response predict();
    FakeBackend::Response agentChat(const QHash<QString, QByteArray>& parts);

    QJsonObject& session(const QString& sessionId);

    QHash<QString, QString> m_emails;            // device identifier -> e-mail address
    QHash<QString, QJsonObject> m_configs;       // device identifier -> configuration
    QHash<QString, QList<QJsonObject>> m_spells; // device identifier -> spells
    QHash<QString, QJsonObject> m_sessions;      // session identifier -> session
};
