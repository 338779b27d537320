#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The main() of a benchmark program that starts the built application: its logs, settings and
// captures go into a home of their own, as a test's do.
inline int appBenchMain(int argc, char** argv)
{
    QTemporaryDir root;
    TestEnvironment::useFoldersUnder(root.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
