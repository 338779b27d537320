#pragma once

#include "platform/PrimarySelection.h"

// The highlighted text of a test, with the process that holds it.
class FakePrimarySelection : public PrimarySelection {
public:
    std::optional<qint64> owner;
    std::optional<QString> highlighted;
    int reads = 0;

    std::optional<qint64> ownerProcessIdentifier() override { return owner; }
    std::optional<QString> text() override { return ++reads, highlighted; }
};
