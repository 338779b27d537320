#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <sys/types.h>

// What one run has lent of the keyboard of one X display, in a file of its own for as long as it
// is lent: a run that is killed or crashes cannot give its keys back, so the next start does.
// Each key is noted with the symbols it holds by level while lent, so that a start can give back
// only keys that still hold them and leave a mapping the user has loaded since.
class X11LentKeyRecord {
public:
    // Keycodes and their symbols by level (X's KeyCode and KeySym, whose headers clash with Qt's).
    using LentKeys = QMap<unsigned char, QList<unsigned long>>;

    // The record of the key map `run` of process `process` on the display `displayName`, in `folder`.
    X11LentKeyRecord(const QString& folder, const QString& displayName, pid_t process, int run);
    X11LentKeyRecord(const X11LentKeyRecord&) = delete;
    X11LentKeyRecord& operator=(const X11LentKeyRecord&) = delete;

    // Notes what is lent from now on, to be called before the keys change; with nothing lent the
    // record goes.
    void note(const LentKeys& lent);

    // Hands what each run on `displayName` whose process has ended left noted in `folder` to
    // `giveBack`, then removes its record. A line that names no key is logged and left out.
    static void giveBackWhatEndedRunsLeft(const QString& folder, const QString& displayName,
                                          const std::function<void(const LentKeys&)>& giveBack);

private:
    QString m_path;
};
