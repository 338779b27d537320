#pragma once

#include "ThirdPartyApplication.h"
#include "WritableApplication.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// An editor opened on a new plain-text file; what it received is read back from the file it saves
// on Control+S.
class SavedEditor : public WritableApplication {
public:
    // `arguments` with "%f" where the file's path goes and "%d" for a folder of its own.
    SavedEditor(const QString& program, const QStringList& arguments);

    // Returns once a key typed into the document arrives: an editor's first window comes up well
    // before the document in it takes keys.
    bool start() override;
    qint64 processIdentifier() const override { return m_editor.processIdentifier(); }
    // A save may come before the editor has taken in the last keys: Control+S is pressed again
    // until the file holds the text, or long enough to tell that it never will.
    QString textOnceItHolds(const QString& expected, X11TestKeys& keys) override;

    bool publishesKeyHighlights() const override { return m_publishesKeyHighlights; }

    QString folder() const { return m_dir.path(); }
    QString filePath() const { return m_dir.filePath(QStringLiteral("note.txt")); }

    // LibreOffice Writer on its own profile: no first-start dialogs, plain text saved without
    // asking, and nothing corrected or completed while typing.
    static std::unique_ptr<SavedEditor> writer();
    // FeatherPad, a Qt editor, as an instance of its own.
    static std::unique_ptr<SavedEditor> featherpad();

private:
    QString textOnceItHolds(const QString& expected, X11TestKeys& keys, std::chrono::milliseconds limit);
    bool takesKeys();
    QString savedText() const;

    QTemporaryDir m_dir;
    ThirdPartyApplication m_editor;
    bool m_publishesKeyHighlights = true;
};
