#pragma once

#include "AccessibleElement.h"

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

    // Whether other applications' trees can be read (nothing is asked of the user).
    virtual bool isTrusted() = 0;
    // Tries to make the trees readable; answers whether they are now.
    virtual bool requestTrust() = 0;
};
