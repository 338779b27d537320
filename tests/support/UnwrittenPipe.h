#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

// A pipe no one writes to, in a folder that is the working directory meanwhile: whoever opens it
// to read waits for ever. A reading that took longer than a bound lets such a reader go on, by
// opening the pipe for writing again and again until the reading ends, so that the run ends too.
// The reader may be another process.
class UnwrittenPipe {
public:
    UnwrittenPipe();
    ~UnwrittenPipe();

    QString path() const { return m_folder.filePath(name()); }
    static QString name() { return QStringLiteral("pipe"); }

    // Whether `read` ended within the bound, no reader of the pipe let go.
    bool endsInTime(const std::function<void()>& read);

private:
    QTemporaryDir m_folder;
    QString m_previousFolder;
};
