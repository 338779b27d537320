#pragma once

#include <QString>
#include <QUrl>

class AppSettings;

// The outside pages the main window's tabs lead to.
struct AppLinks {
    QUrl userNotes;
    QUrl webapp;
    QString supportEmail;
    QUrl slackInvite;
    QUrl discordInvite;
    QUrl linkedIn;

    static AppLinks fromSettings(const AppSettings& settings);
};
