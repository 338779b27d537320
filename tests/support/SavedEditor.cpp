/*
 * Types into a real editor and judges what arrived by the file it saves. start() writes the
 * initial content, launches the program and types until a key comes through; after that the
 * textOnce methods press Control+S and reread the file until it meets a condition or time runs
 * out. The factories at the end set up LibreOffice Writer and FeatherPad on this base. File and
 * profile live in a temporary folder owned by the object.
 */
#include "SavedEditor.h"

#include "OpenDocumentText.h"
#include "X11TestKeys.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QStringList withPaths(QStringList arguments, const QString& folder, const QString& file)
{
    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("%f"), file).replace(QStringLiteral("%d"), folder);
    }
    return arguments;
}

// Writer's settings for a test run, in the form of the user's own changes to the defaults.
constexpr char kWriterSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="WarnAlienFormat" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/AutoFunction/Format/ByInput"><prop oor:name="Enable" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/AutoFunction/Completion"><prop oor:name="Enable" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

} // namespace

// The class must keep m_dir declared ahead of m_editor: the editor's arguments are built from the
// folder's path, and the reverse order of destruction ends the editor member before the folder is
// removed.
SavedEditor::SavedEditor(const QString& program, const QStringList& arguments, const QString& fileName,
                         const QByteArray& initialContent)
    : m_fileName(fileName)
    , m_initialContent(initialContent)
    , m_editor(program, withPaths(arguments, m_dir.path(), m_dir.filePath(fileName)))
{
}

bool SavedEditor::start()
{
    // Some editors open only a file that exists.
    QFile file(filePath());
    // Empty content writes 0 bytes, which is no failure; only a negative result is.
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(m_initialContent) < 0) {
        return false;
    }
    // Closing flushes the content, so the editor finds it in the file when it starts.
    file.close();
    if (!m_editor.start(std::chrono::seconds(40))) {
        return false;
    }
    return takesKeys();
}

// A key typed until it shows in the saved file, then the whole document taken back (an editor may
// have added a line end of its own on saving).
bool SavedEditor::takesKeys()
{
    X11TestKeys keys;
    const auto isX = [](const QString& text) { return text == u"x"; };
    const bool arrived = QTest::qWaitFor(
        [&] {
            // Typed anew on each round, since a key pressed before the document is ready may be
            // lost.
            keys.tap({QStringLiteral("x")});
            return isX(textOnceItIs(isX, keys, std::chrono::seconds(2)));
        },
        40000);
    keys.tap({QStringLiteral("Control_L"), QStringLiteral("a")});
    keys.tap({QStringLiteral("BackSpace")});
    // Waiting for an empty text also saves the emptied document, so the file no longer holds the x
    // when start() returns.
    return arrived && textOnceItHolds({}, keys).isEmpty();
}

// `expected` must have no white space at its ends, because savedText() trims what it is compared
// with.
QString SavedEditor::textOnceItHolds(const QString& expected, X11TestKeys& keys)
{
    return textOnceItIs([&](const QString& text) { return text == expected; }, keys);
}

QString SavedEditor::textOnceItIs(const std::function<bool(const QString&)>& done, X11TestKeys& keys,
                                  std::chrono::milliseconds limit)
{
    QString saved;
    const auto savedIsDone = [&] {
        saved = savedText();
        return done(saved);
    };
    // Each Control+S is followed by up to 2000 ms of rereading before the next one, so the default
    // limit of 20 s allows about ten saves. The inner wait runs to its end, so the call can take
    // somewhat longer than `limit`. On a timeout the result is the text last read, which need not
    // satisfy `done`.
    QTest::qWaitFor(
        [&] {
            keys.tap({QStringLiteral("Control_L"), QStringLiteral("s")});
            return QTest::qWaitFor(savedIsDone, 2000);
        },
        int(limit.count()));
    return saved;
}

QByteArray SavedEditor::savedFile() const
{
    QFile file(filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Without the byte order mark some editors start a UTF-8 file with, and the line end they add.
QString SavedEditor::savedText() const
{
    // Flat XML is markup throughout, so its text has to come from the parser.
    if (m_fileName.endsWith(QLatin1String(".fodt"))) {
        return OpenDocumentText::parse(savedFile()).text.trimmed();
    }
    QString text = QString::fromUtf8(savedFile());
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    return text.trimmed();
}

std::unique_ptr<SavedEditor> SavedEditor::writer()
{
    return writerOn(QStringLiteral("note.txt"), {});
}

std::unique_ptr<SavedEditor> SavedEditor::writerDocument()
{
    return writerOn(QStringLiteral("note.fodt"), OpenDocumentText::empty());
}

// Writer reads its settings from user/registrymodifications.xcu below the UserInstallation folder,
// so they are written here, ahead of start(). That works because the temporary folder exists as
// soon as the object is constructed. Null when the settings can't be written, so callers check the
// pointer before they start the editor.
std::unique_ptr<SavedEditor> SavedEditor::writerOn(const QString& fileName, const QByteArray& initialContent)
{
    auto editor = std::make_unique<SavedEditor>(QStringLiteral("soffice"),
                                                QStringList{QStringLiteral("-env:UserInstallation=file://%d/profile"),
                                                            QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                                                            QStringLiteral("--writer"), QStringLiteral("%f")},
                                                fileName, initialContent);
    QDir(editor->folder()).mkpath(QStringLiteral("profile/user"));
    QFile settings(editor->folder() + QStringLiteral("/profile/user/registrymodifications.xcu"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(kWriterSettings) < 0) {
        return nullptr;
    }
    return editor;
}

std::unique_ptr<SavedEditor> SavedEditor::featherpad()
{
    auto editor = std::make_unique<SavedEditor>(QStringLiteral("featherpad"),
                                                QStringList{QStringLiteral("--standalone"), QStringLiteral("%f")});
    // The constructor takes no argument for this; the other factories keep the default of true.
    editor->m_publishesKeyHighlights = false;
    return editor;
}
