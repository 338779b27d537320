/*
 * Gives each test a fresh temporary folder and points HOME and the XDG variables into it. A
 * GoogleTest listener makes the folder at the start and drops it at the end, keeping it in the
 * static that currentDir() returns. The variables belong to the whole process, so programs a test
 * starts inherit them by default.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

class TestEnvironmentListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        auto& dir = TestEnvironment::currentDir();
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorbelle-test-XXXXXX"));
        TestEnvironment::useFoldersUnder(dir->path());
    }

    // Dropping the pointer deletes the folder and its contents. HOME keeps naming the deleted path
    // until the next test starts.
    void OnTestEnd(const ::testing::TestInfo&) override { TestEnvironment::currentDir().reset(); }
};

void TestEnvironment::installForEveryTest()
{
    // Settings from the developer's shell must not leak into tests.
    for (const char* name : {"QUORBELLE_BACKEND_URL", "QUORBELLE_ANALYTICS_URL", "QUORBELLE_ANALYTICS_KEY",
                             "QUORBELLE_WEBAPP_URL", "QUORBELLE_RESOURCE_DIR", "http_proxy", "https_proxy",
                             "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        qunsetenv(name);
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestEnvironmentListener);
}

void TestEnvironment::useFoldersUnder(const QString& root)
{
    for (const char* sub : {"home", "config", "data", "cache", "state", "runtime"}) {
        QDir(root).mkpath(QString::fromLatin1(sub));
    }
    // The XDG specification wants the runtime folder open to its owner alone (mode 0700), which
    // mkpath() does not ensure.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_STATE_HOME", (root + QStringLiteral("/state")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
}

QString TestEnvironment::home()
{
    return QDir::homePath();
}

std::unique_ptr<QTemporaryDir>& TestEnvironment::currentDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
