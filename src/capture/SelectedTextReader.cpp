/*
 * Finds the text selected in an application by trying up to three sources: its accessibility
 * interface, the highlighted text, and a copy command sent to it. The accessibility answer steers
 * the rest: text, a password field or an empty selection settles the matter, while a missing or
 * late answer leads on to the other sources. Sending a copy comes last where possible, since it
 * acts on the application instead of only reading from it. An empty result means that no selection
 * could be obtained.
 */
#include "SelectedTextReader.h"

#include "AccessibilityManager.h"

SelectedTextReader::SelectedTextReader(Accessibility& accessibility, PrimarySelection& primarySelection,
                                       SyntheticCopy& copy, Logger& logger)
    : m_accessibility(accessibility)
    , m_primarySelection(primarySelection)
    , m_copy(copy)
    , m_logger(logger)
{
}

// The application is a by-value parameter, so it lives in the coroutine frame. `readThroughCopy`
// takes it by reference and relies on that across its own suspension.
QCoro::Task<std::optional<QString>> SelectedTextReader::getSelectedText(std::optional<RunningApplication> application)
{
    if (!application) {
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)", QStringLiteral("No active application found"));
        co_return std::nullopt;
    }
    QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)",
         QStringLiteral("Getting selected text from app: ") +
             application->localizedName.value_or(QStringLiteral("unknown")));

    // The read gets its own copies of the application and the deadline, so it does not refer to
    // this coroutine's locals.
    const RunningApplication front = *application;
    const QDeadlineTimer deadline(AccessibilityManager::kReadLimit);
    // Named, not temporaries of the co_await: GCC 12 may destroy such a temporary twice.
    QFuture<Selection> read = m_accessibility.read(deadline, [this, front, deadline] {
        Selection selection = readThroughAccessibility(front);
        // A failure after the deadline says nothing about the selection, so it becomes
        // `unanswered`. Text, an empty selection or a password field found late is still a real
        // answer and is kept.
        if (selection.found == Found::nothing && deadline.hasExpired()) {
            selection.found = Found::unanswered;
        }
        return selection;
    });
    QCoro::Task<Selection> reading = AccessibilityManager::result(read);
    const Selection selection = co_await std::move(reading);
    switch (selection.found) {
    case Found::text:
        co_return selection.text;
    // Returns without trying the other sources, because they could expose the same field's
    // content.
    case Found::passwordField:
        co_return std::nullopt;
    case Found::noSelection:
        // Its own answer decides: no copy is sent, which in some editors would copy a whole line.
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)", QStringLiteral("No selected text found"));
        co_return std::nullopt;
    case Found::unanswered:
        // The highlighted text may be older than the highlight the application shows: only a
        // copy tells, except in a terminal, which is never made to copy.
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)",
             QStringLiteral("The application did not tell its selection in time"));
        // With a copy chord the highlighted text is skipped entirely. Without one, as for a
        // terminal, the code breaks out and the highlighted text is the only source left.
        if (KeyAction::copyChord(application->bundleIdentifier)) {
            co_return co_await readThroughCopy(*application);
        }
        break;
    case Found::nothing:
        break;
    }
    // Reached when accessibility gave nothing, or when a terminal did not answer. Highlighted text
    // is tried first because reading it sends no keys.
    if (auto highlighted = readHighlightedText(*application)) {
        co_return highlighted;
    }
    co_return co_await readThroughCopy(*application);
}

// Separates "could not tell" from "nothing is selected". Errors and values of an unexpected kind
// return a default `Selection`; only a selection that was read and is blank returns `noSelection`,
// which stops the search.
SelectedTextReader::Selection SelectedTextReader::readThroughAccessibility(const RunningApplication& application)
{
    const AccessibleElementPtr app = m_accessibility.applicationElement(application.processIdentifier);
    const AccessibleValue focusedValue = app->attribute(AccessibleAttribute::focusedElement);
    if (const auto* error = std::get_if<AccessibleError>(&focusedValue)) {
        QLOG(m_logger, LogLevel::error, "getSelectedText(from:)",
             QStringLiteral("Failed to get focused element. Error: ") + error->message);
        return {};
    }
    QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)", QStringLiteral("Successfully got focused element"));
    const AccessibleElementPtr focused = AccessibleElement::element(focusedValue);
    // The attribute was read without error but holds no element, so there is nothing to question
    // further.
    if (!focused) {
        return {};
    }
    // No way of reading may reach a password field: not its selection, not a copy of it.
    if (AccessibleElement::text(focused->attribute(AccessibleAttribute::role)) == AccessibleRole::secureTextField) {
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)",
             QStringLiteral("The focused element is a password field; its text is not read"));
        return {Found::passwordField, QString()};
    }
    // Asked for only after the role check above, so a password field's selection is never
    // requested.
    const AccessibleValue selected = focused->attribute(AccessibleAttribute::selectedText);
    if (std::holds_alternative<AccessibleError>(selected)) {
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)",
             QStringLiteral("AXSelectedText not available, falling back to copy command"));
        return {};
    }
    const auto selection = AccessibleElement::text(selected);
    if (!selection) {
        return {};
    }
    // The trimmed form is both tested and returned: "  word " yields "word", and a selection of
    // spaces counts as none.
    const QString text = selection->trimmed();
    if (text.isEmpty()) {
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)",
             QStringLiteral("AXSelectedText is empty, no selection, falling back to copy command"));
        return {Found::noSelection, QString()};
    }
    return {Found::text, text};
}

// The highlighted text counts only while the front application holds it: text another
// application highlighted earlier is not this selection.
std::optional<QString> SelectedTextReader::readHighlightedText(const RunningApplication& application)
{
    // Ownership is checked before the text is fetched, so another process's highlight is not even
    // read.
    if (m_primarySelection.ownerProcessIdentifier() != application.processIdentifier) {
        return std::nullopt;
    }
    // Missing and blank text are treated alike, and the caller then moves on to the copy command.
    const QString text = m_primarySelection.text().value_or(QString()).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)",
         QStringLiteral("Read the selection from the highlighted text"));
    return text;
}

// The caller must keep `application` alive until this task finishes, because it is held by
// reference.
QCoro::Task<std::optional<QString>> SelectedTextReader::readThroughCopy(const RunningApplication& application)
{
    const std::optional<KeyAction> chord = KeyAction::copyChord(application.bundleIdentifier);
    if (!chord) {
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)",
             QStringLiteral("No copy command for a terminal: the program running there would take it"));
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)", QStringLiteral("No selected text found"));
        co_return std::nullopt;
    }
    const SyntheticCopy::Outcome outcome = co_await m_copy.copy(*chord);
    // The chord was not sent, so the clipboard can say nothing about the selection.
    if (!outcome.posted) {
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)", QStringLiteral("No selected text found"));
        co_return std::nullopt;
    }
    QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)",
         QStringLiteral("Clipboard count: ") + QString::number(outcome.countBefore) + QStringLiteral(" -> ") +
             QString::number(outcome.countAfter));
    // Without a change the application copied nothing, and whatever the clipboard holds is older
    // content that must not pass for the selection.
    if (!outcome.changed()) {
        QLOG(m_logger, LogLevel::debug, "getSelectedText(from:)", QStringLiteral("No selected text found"));
        co_return std::nullopt;
    }
    // Not trimmed here, unlike the text from the other two sources, so callers have to allow for
    // surrounding whitespace.
    co_return outcome.text;
}
