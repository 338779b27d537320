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

    // Makes HOME and the XDG folders under `root` and points this process's environment at them:
    // what each test gets. Programs without tests (the benchmarks) call it once from main().
    static void useFoldersUnder(const QString& root);

    // The current test's home folder (what QDir::homePath() answers during the test).
    static QString home();

private:
    static std::unique_ptr<QTemporaryDir>& currentDir();
    friend class TestEnvironmentListener;
};
