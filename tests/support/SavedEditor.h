#pragma once

#include "ThirdPartyApplication.h"
#include "WritableApplication.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

// An editor opened on a new file, plain text unless said otherwise; what it received is read back
// from the file it saves on Control+S.
class SavedEditor : public WritableApplication {
public:
    // `arguments` with "%f" where the file's path goes and "%d" for a folder of its own. The file
    // starts as `initialContent`.
    SavedEditor(const QString& program, const QStringList& arguments,
                const QString& fileName = QStringLiteral("note.txt"), const QByteArray& initialContent = {});

    // Returns once a key typed into the document arrives: an editor's first window comes up well
    // before the document in it takes keys.
    bool start() override;
    qint64 processIdentifier() const override { return m_editor.processIdentifier(); }
    // A save may come before the editor has taken in the last keys: Control+S is pressed again
    // until the file holds the text, or long enough to tell that it never will.
    QString textOnceItHolds(const QString& expected, X11TestKeys& keys) override;
    // Saves until the saved text is one that `done` takes, or long enough to tell that it never
    // will; the text last saved.
    QString textOnceItIs(const std::function<bool(const QString&)>& done, X11TestKeys& keys,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));

    bool publishesKeyHighlights() const override { return m_publishesKeyHighlights; }

    QString folder() const { return m_dir.path(); }
    QString filePath() const { return m_dir.filePath(m_fileName); }
    // The file as last saved, for what a document holds beside its text.
    QByteArray savedFile() const;

    // LibreOffice Writer on its own profile: no first-start dialogs, plain text saved without
    // asking, and nothing corrected or completed while typing.
    static std::unique_ptr<SavedEditor> writer();
    // The same on a new OpenDocument text (flat XML), whose text is that of its paragraphs, one a
    // line (OpenDocumentText), for what formatting reaches the document.
    static std::unique_ptr<SavedEditor> writerDocument();
    // FeatherPad, a Qt editor, as an instance of its own.
    static std::unique_ptr<SavedEditor> featherpad();

private:
    static std::unique_ptr<SavedEditor> writerOn(const QString& fileName, const QByteArray& initialContent);
    bool takesKeys();
    QString savedText() const;

    QTemporaryDir m_dir;
    QString m_fileName;
    QByteArray m_initialContent;
    ThirdPartyApplication m_editor;
    bool m_publishesKeyHighlights = true;
};
