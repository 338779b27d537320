/*
 * Writes a shell script named xdg-open and reads back the files it appends to. The constructor
 * makes the folders and the script, path() gives the PATH to start the application with, and each
 * run then leaves its records in the folder. The reading methods open those files anew on each
 * call, so they see later runs too, and return an empty list before the first.
 */
#include "RecordingXdgOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

RecordingXdgOpen::RecordingXdgOpen(const QString& folder)
    : m_folder(folder)
{
    QDir().mkpath(binFolder());
    QDir().mkpath(m_folder + QStringLiteral("/opened"));
    QFile program(binFolder() + QStringLiteral("/xdg-open"));
    program.open(QIODevice::WriteOnly);
    // n is the number of arguments recorded before this run, so the first run copies to opened/0.
    // The argument is written last: once it can be read, the copy and the slice are in place.
    program.write(QByteArray("#!/bin/sh\n"
                             "records=\"") +
                  QFile::encodeName(m_folder) +
                  "\"\n"
                  "n=0\n"
                  "[ -f \"$records/arguments\" ] && n=$(wc -l < \"$records/arguments\")\n"
                  "file=\"${1#file://}\"\n"
                  "[ -f \"$file\" ] && cp -p \"$file\" \"$records/opened/$n\"\n"
                  "sed -n 's/^se.slice *: *//p' /proc/$$/sched >> \"$records/slices\"\n"
                  "printf '%s\\n' \"$1\" >> \"$records/arguments\"\n"
                  "exit 0\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString RecordingXdgOpen::path() const
{
    return binFolder() + QLatin1Char(':') + qEnvironmentVariable("PATH");
}

QStringList RecordingXdgOpen::arguments() const
{
    QFile file(m_folder + QStringLiteral("/arguments"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

QList<qint64> RecordingXdgOpen::slices() const
{
    QFile file(m_folder + QStringLiteral("/slices"));
    QList<qint64> slices;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty()) {
                slices << line.trimmed().toLongLong();
            }
        }
    }
    return slices;
}

QString RecordingXdgOpen::copyOf(int index) const
{
    return m_folder + QStringLiteral("/opened/") + QString::number(index);
}
