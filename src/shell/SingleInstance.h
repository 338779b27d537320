#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

// One running copy per user: the first start holds a lock and listens on a local socket, both in
// a private folder; a later start hands it "reopen" and ends, so there is never a second tray icon
// or a second set of global shortcuts.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        // This process runs the application.
        primary,
        // Another process runs it and was asked to show itself.
        secondary,
    };

    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // A lock left by a process that is gone is taken over.
    Role claim();

    QString socketPath() const;

Q_SIGNALS:
    void reopenRequested();

private:
    bool listen();
    bool sendReopen();

    const QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
