#pragma once

#include "SyntheticCopy.h"

#include "core/Logger.h"
#include "platform/Accessibility.h"
#include "platform/PrimarySelection.h"
#include "platform/RunningApplication.h"

// Reads the text the user selected in an application: from its accessibility tree, else from the
// highlighted text the application holds, else by making it copy (the clipboard is put back; a
// terminal is never made to copy). Where the focused element tells its selection, that answer
// decides, also when nothing is selected: an application may hold the highlighted text long after
// its highlight is gone. A password field's text is never read.
class SelectedTextReader {
public:
    SelectedTextReader(Accessibility& accessibility, PrimarySelection& primarySelection, SyntheticCopy& copy,
                       Logger& logger);

    QCoro::Task<std::optional<QString>> getSelectedText(std::optional<RunningApplication> application);

private:
    // `unanswered`: the application has a tree but did not tell its selection in time.
    enum class Found { text, noSelection, unanswered, nothing, passwordField };
    struct Selection {
        Found found = Found::nothing;
        QString text;
    };
    // Runs on the reading thread.
    Selection readThroughAccessibility(const RunningApplication& application);
    std::optional<QString> readHighlightedText(const RunningApplication& application);
    QCoro::Task<std::optional<QString>> readThroughCopy(const RunningApplication& application);

    Accessibility& m_accessibility;
    PrimarySelection& m_primarySelection;
    SyntheticCopy& m_copy;
    Logger& m_logger;
};
