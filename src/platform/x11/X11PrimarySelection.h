#pragma once

#include "X11SelectionReader.h"
#include "platform/PrimarySelection.h"

// The X primary selection; a hung owner costs at most half a second.
class X11PrimarySelection : public PrimarySelection {
public:
    explicit X11PrimarySelection(const QByteArray& displayName);

    std::optional<qint64> ownerProcessIdentifier() override;
    std::optional<QString> text() override;

private:
    X11SelectionReader m_reader;
};
