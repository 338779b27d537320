#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An `xdg-open` of the test's own, first on PATH: it opens nothing, and keeps what it was given
// (the argument, and a copy of a local file with its permission bits, taken before the
// application's removal of it, and the time slice it ran in).
class RecordingXdgOpen {
public:
    // Writes the program into `folder`/bin and its records into `folder`/opened.
    explicit RecordingXdgOpen(const QString& folder);

    QString binFolder() const { return m_folder + QStringLiteral("/bin"); }
    // PATH with the recording program first.
    QString path() const;
    // The arguments given so far, in order (a local file comes as a file: address).
    QStringList arguments() const;
    // The time slice each run was scheduled in, in nanoseconds, where the kernel says.
    QList<qint64> slices() const;
    // The copy of the n-th opened file (counted from 0).
    QString copyOf(int index) const;

private:
    QString m_folder;
};
