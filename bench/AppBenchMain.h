#pragma once

#include "TestEnvironment.h"
#include "app/ProcessServices.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

// The main() of a benchmark program that starts the built application: its logs, settings and
// captures go into a home of their own, as a test's do.
inline int appBenchMain(int argc, char** argv)
{
    QTemporaryDir root;
    TestEnvironment::useFoldersUnder(root.path());
    // The web engine's sandbox refuses root, as which the test machines run.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QApplication app(argc, argv);
    ProcessServices services;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
