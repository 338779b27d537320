/*
 * Checks how the manager finds the selected text of an application. It asks the focused element
 * through accessibility first, may then take highlighted text that the application itself owns,
 * and as a last resort presses Control+C, reads the clipboard and puts the earlier content back.
 * Terminals are kept out of the last step and password fields out of all three. The fakes record
 * reads, key events and writes, so the tests can tell which route was taken as well as what came
 * back.
 */
#include "CaptureFixture.h"

#include <QCoro/QCoroTask>

namespace {

using namespace std::chrono_literals;

// The clipboard as an application leaves it when it copies plain text alone.
PasteboardSnapshot textOnly(const QString& text)
{
    return PasteboardSnapshot{{{QStringLiteral("text/plain"), text.toUtf8()}}};
}

// What the user had on the clipboard: text, rich text and an image.
const PasteboardSnapshot kUsersClipboard{{
    {QStringLiteral("text/plain"), QByteArray("earlier text")},
    {QStringLiteral("text/html"), QByteArray("<b>earlier</b> text")},
    {QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n-image-bytes", 20)},
}};

class SelectedTextTest : public CaptureFixture {
protected:
    SelectedTextTest()
    {
        pasteboard.copyFromOtherApplication(kUsersClipboard);
        // Placing the user's content must not count, as the tests take this number for the
        // manager's own writes.
        pasteboard.writes = 0;
        windowSystem.frontmost = editor;
        app = FakeAccessibleElement::make(AccessibleRole::application);
        // Applications are found by process number; a test that clears this map makes the focused
        // element unobtainable.
        accessibility.applications.insert(editor.processIdentifier, app);
    }

    // Adds a new field and moves the focus to it, so a loop can call this repeatedly; earlier
    // fields stay in the tree without focus. The value may also be an error, for an element that
    // cannot tell its selection.
    std::shared_ptr<FakeAccessibleElement> focusField(const QString& role, AccessibleValue selectedText)
    {
        auto field = app->addChild(role);
        field->set(AccessibleAttribute::selectedText, std::move(selectedText));
        app->set(AccessibleAttribute::focusedElement, AccessibleElementPtr(field));
        return field;
    }

    // Runs an event loop until the task is done, which lets the manager's time limits pass.
    std::optional<QString> selectedText(const RunningApplication& application)
    {
        return QCoro::waitFor(manager.getSelectedText(application));
    }

    std::shared_ptr<FakeAccessibleElement> app;
};

} // namespace

TEST_F(SelectedTextTest, AccessibleSelectionIsTrimmedAndTouchesNothing)
{
    focusField(AccessibleRole::textArea, QStringLiteral("  the chosen words \n"));

    EXPECT_EQ(selectedText(editor), QStringLiteral("the chosen words"));
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_EQ(primarySelection.reads, 0);
}

// An application may hold the highlighted text long after its highlight is gone: it counts only
// where the focused element cannot tell its selection; where it tells that nothing is selected,
// nothing is copied either. One that does not tell it in time is made to copy.
TEST_F(SelectedTextTest, HighlightedTextOfTheFrontApplicationOnlyWhereTheFocusCannotTellItsSelection)
{
    // The selection and its delay shape the accessible answer, and copied is what Control+C would
    // put on the clipboard. The reads and the copies flag tell which route must have been taken.
    struct Case {
        const char* name;
        AccessibleValue selection;
        std::chrono::milliseconds answersAfter;
        std::optional<QString> copied;
        std::optional<QString> expected;
        int highlightReads;
        bool copies;
        const char* logLine;
    };
    // A delay of 700 ms is longer than the manager waits, so in the last case the same word has to
    // arrive by way of the copy.
    const Case cases[] = {
        {"no text interface", AccessibleError{QStringLiteral("no text")}, 0ms, std::nullopt,
         QStringLiteral("highlighted"), 1, false, "AXSelectedText not available, falling back to copy command"},
        {"nothing selected now", QStringLiteral(" \n "), 0ms, std::nullopt, std::nullopt, 0, false,
         "AXSelectedText is empty, no selection, falling back to copy command"},
        {"no answer in time", QStringLiteral("chosen"), 700ms, QStringLiteral("chosen"), QStringLiteral("chosen"), 0,
         true, "The application did not tell its selection in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusField(AccessibleRole::textArea, c.selection)->answersAfter = c.answersAfter;
        primarySelection.highlighted = QStringLiteral(" highlighted \n");
        primarySelection.owner = editor.processIdentifier;
        // The fixture lives through the whole loop, so counters and events are reset for each
        // case.
        primarySelection.reads = 0;
        keyboard.events.clear();
        keyboard.selection = c.copied ? std::optional(textOnly(*c.copied)) : std::nullopt;

        EXPECT_EQ(selectedText(editor), c.expected);
        EXPECT_EQ(primarySelection.reads, c.highlightReads);
        EXPECT_EQ(!keyboard.events.isEmpty(), c.copies);
        EXPECT_EQ(pasteboard.content.formats, kUsersClipboard.formats);
        EXPECT_TRUE(logged(QString::fromUtf8(c.logLine)));
    }
}

TEST_F(SelectedTextTest, CopyFallbackKeepsEveryFormatOfTheClipboard)
{
    accessibility.applications.clear();
    // Process 7 is not the editor, so this highlight is passed over and the copy has to follow.
    primarySelection.highlighted = QStringLiteral("another application's highlight");
    primarySelection.owner = 7;
    keyboard.selection = textOnly(QStringLiteral("  copied words\n"));

    // The spaces and the line break survive here, whereas accessible and highlighted text is
    // trimmed.
    EXPECT_EQ(selectedText(editor), QStringLiteral("  copied words\n")) << "returned as copied";
    EXPECT_EQ(pasteboard.content.formats, kUsersClipboard.formats);
    // The key events have to lie between begin and end, and the release has to follow the press,
    // or the keys would stay down.
    EXPECT_EQ(keyboard.events, QStringList({QStringLiteral("begin"), QStringLiteral("down Control+C"),
                                            QStringLiteral("up Control+C"), QStringLiteral("end")}));
    const QStringList messages = logMessages();
    // Only the start is compared, as the description of the error follows it.
    EXPECT_TRUE(std::any_of(messages.cbegin(), messages.cend(), [](const QString& message) {
        return message.startsWith(QStringLiteral("Failed to get focused element. Error: "));
    }));
    // The user's content brought the count to 1 and the copied text to 2.
    EXPECT_TRUE(messages.contains(QStringLiteral("Clipboard count: 1 -> 2")));
}

// Control+C interrupts the program running in a terminal, and many hand Control+Shift+C on as
// Control+C: a terminal's selection is only ever its highlighted text.
TEST_F(SelectedTextTest, TerminalsAreNeverMadeToCopy)
{
    for (const QString& identifier : {QStringLiteral("org.gnome.Terminal"), QStringLiteral("debian-xterm")}) {
        const RunningApplication terminal = application(43, QStringLiteral("Terminal"), identifier);
        accessibility.applications.clear();
        // Ready to be copied, so that a Control+C sent to the terminal would show up as this text.
        keyboard.selection = textOnly(QStringLiteral("ls -la"));
        primarySelection.highlighted = QStringLiteral("make all");
        primarySelection.owner = terminal.processIdentifier;
        EXPECT_EQ(selectedText(terminal), QStringLiteral("make all")) << identifier.toStdString();

        // With the highlight owned by another process the terminal has no source left, and the
        // result is none.
        primarySelection.owner = 7;
        EXPECT_FALSE(selectedText(terminal)) << identifier.toStdString();
        EXPECT_TRUE(keyboard.events.isEmpty()) << identifier.toStdString();
        EXPECT_EQ(pasteboard.content.formats, kUsersClipboard.formats);
        EXPECT_EQ(pasteboard.writes, 0);
        EXPECT_TRUE(logged(QStringLiteral("No copy command for a terminal: the program running there would take it")));
    }
}

TEST_F(SelectedTextTest, NothingCopiedOrNoKeysLeavesTheClipboardAlone)
{
    accessibility.applications.clear();
    // Nothing answers Control+C here, so the clipboard is unchanged and must not be written back
    // either; the count of writes below would show it.
    EXPECT_FALSE(selectedText(editor));
    EXPECT_TRUE(logged(QStringLiteral("No selected text found")));

    // While a modifier is held down no copy is made, although there is a selection to take.
    keyboard.modifiersHeld = true;
    keyboard.selection = textOnly(QStringLiteral("never copied"));
    EXPECT_FALSE(selectedText(editor));

    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_EQ(pasteboard.content.formats, kUsersClipboard.formats);
}

TEST_F(SelectedTextTest, APasswordFieldIsNeverReadNorCopied)
{
    // All three sources hold the same text, so reading any one of them would be noticed.
    const auto field = focusField(AccessibleRole::secureTextField, QStringLiteral("hunter2"));
    primarySelection.owner = editor.processIdentifier;
    primarySelection.highlighted = QStringLiteral("hunter2");
    keyboard.selection = textOnly(QStringLiteral("hunter2"));

    EXPECT_FALSE(selectedText(editor));
    // The role has to be checked before the selection is asked for; reading the text and
    // discarding it afterwards would fail here.
    EXPECT_FALSE(field->readNames.contains(AccessibleAttribute::selectedText));
    EXPECT_EQ(primarySelection.reads, 0);
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_FALSE(logMessages().join(QLatin1Char('\n')).contains(QStringLiteral("hunter2")));
}

TEST_F(SelectedTextTest, NoApplication)
{
    EXPECT_FALSE(QCoro::waitFor(manager.getSelectedText(std::nullopt)));
    EXPECT_TRUE(logged(QStringLiteral("No active application found")));
}
