#include "SavedEditor.h"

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

SavedEditor::SavedEditor(const QString& program, const QStringList& arguments)
    : m_editor(program, withPaths(arguments, m_dir.path(), m_dir.filePath(QStringLiteral("note.txt"))))
{
}

bool SavedEditor::start()
{
    // Some editors open only a file that exists.
    QFile file(filePath());
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly)) {
        return false;
    }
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
    const bool arrived = QTest::qWaitFor(
        [&] {
            keys.tap({QStringLiteral("x")});
            return textOnceItHolds(QStringLiteral("x"), keys, std::chrono::seconds(2)) == u"x";
        },
        40000);
    keys.tap({QStringLiteral("Control_L"), QStringLiteral("a")});
    keys.tap({QStringLiteral("BackSpace")});
    return arrived && textOnceItHolds({}, keys).isEmpty();
}

QString SavedEditor::textOnceItHolds(const QString& expected, X11TestKeys& keys)
{
    return textOnceItHolds(expected, keys, std::chrono::seconds(20));
}

QString SavedEditor::textOnceItHolds(const QString& expected, X11TestKeys& keys, std::chrono::milliseconds limit)
{
    QString saved;
    const auto fileHoldsExpected = [&] {
        saved = savedText();
        return saved == expected;
    };
    QTest::qWaitFor(
        [&] {
            keys.tap({QStringLiteral("Control_L"), QStringLiteral("s")});
            return QTest::qWaitFor(fileHoldsExpected, 2000);
        },
        int(limit.count()));
    return saved;
}

// Without the byte order mark some editors start a UTF-8 file with, and the line end they add.
QString SavedEditor::savedText() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    return text.trimmed();
}

std::unique_ptr<SavedEditor> SavedEditor::writer()
{
    auto editor = std::make_unique<SavedEditor>(QStringLiteral("soffice"),
                                                QStringList{QStringLiteral("-env:UserInstallation=file://%d/profile"),
                                                            QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                                                            QStringLiteral("--writer"), QStringLiteral("%f")});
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
    editor->m_publishesKeyHighlights = false;
    return editor;
}
