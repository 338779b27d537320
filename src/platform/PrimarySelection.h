#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The text the user highlighted last, where the desktop keeps it apart from the clipboard (the
// X primary selection). Reading it changes nothing for the user.
class PrimarySelection {
public:
    // The production primary selection of this desktop session.
    static PrimarySelection& shared();

    virtual ~PrimarySelection() = default;

    // The process that holds the highlighted text; absent when nobody does or it cannot be told.
    virtual std::optional<qint64> ownerProcessIdentifier() = 0;
    // The highlighted text; absent when there is none.
    virtual std::optional<QString> text() = 0;
};
