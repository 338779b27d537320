#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Gives every test its own temporary HOME and XDG folders, so no test reads or writes the
// developer's real files. The folders are made before each test and removed after it.
class TestEnvironment {
public:
    // Registers the per-test folders with GoogleTest; call once from main().
    static void installForEveryTest();

    // The current test's home folder (what QDir::homePath() answers during the test).
    static QString home();

private:
    static std::unique_ptr<QTemporaryDir>& currentDir();
    friend class TestEnvironmentListener;
};
