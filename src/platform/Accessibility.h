#pragma once

#include "AccessibleElement.h"

#include <QStringList>
#include <QtGlobal>

// Reads other applications' accessibility trees. Each request to an application gives up after
// half a second, so a hung application cannot hold the caller for long.
class Accessibility {
public:
    // The production accessibility interface of this desktop session.
    static Accessibility& shared();

    virtual ~Accessibility() = default;

    // The application element of a process. It always exists; when the process has no
    // accessibility tree, every read of it fails.
    virtual AccessibleElementPtr applicationElement(qint64 processIdentifier) = 0;

    // Starts following the text insertions applications report (each costs them a message, so
    // nobody is asked before this).
    virtual void watchTextInsertions() {}
    // The text insertions a process reported from its elements since the watch began: how many, and the text of the
    // latest ones (at most kRecentInsertions), oldest first. An application that reports none (it has no accessibility,
    // or its elements do not tell) stays at zero.
    struct TextInsertions {
        quint64 count = 0;
        QStringList recent;
    };
    static constexpr qsizetype kRecentInsertions = 16;
    virtual TextInsertions textInsertions(qint64 processIdentifier)
    {
        Q_UNUSED(processIdentifier);
        return {};
    }

    // Whether other applications' trees can be read (nothing is asked of the user).
    virtual bool isTrusted() = 0;
    // Tries to make the trees readable; answers whether they are now.
    virtual bool requestTrust() = 0;
};
