#pragma once

#include "core/Logger.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A logger writing to a file of its own, verbose by default, whose lines a test reads back.
class CapturedLog {
public:
    CapturedLog();

    Logger& logger() { return *m_logger; }

    // Every line written so far (after waiting for the writer).
    QStringList lines();
    // The lines that contain `text`.
    QStringList linesContaining(const QString& text);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<Logger> m_logger;
};
