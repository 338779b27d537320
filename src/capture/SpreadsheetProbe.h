#pragma once

#include "SyntheticCopy.h"
#include "WindowInfo.h"

#include "core/Logger.h"
#include "platform/RunningApplication.h"

// Tells whether the front application shows a spreadsheet whose selection copies as an HTML
// table (several cells): a spreadsheet application, or a browser on a web spreadsheet, asked to
// copy; the clipboard is put back.
class SpreadsheetProbe {
public:
    SpreadsheetProbe(SyntheticCopy& copy, QString spreadsheetURLPrefix, Logger& logger);

    QCoro::Task<bool> isTableAppWithMultipleSelection(RunningApplication application, WindowInfo windowInfo);

private:
    bool isCandidate(const RunningApplication& application, const WindowInfo& windowInfo);
    static bool holdsHtmlTable(const QString& html);

    SyntheticCopy& m_copy;
    QString m_spreadsheetURLPrefix;
    Logger& m_logger;
};
