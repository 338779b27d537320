#pragma once

#include "X11TextInsertionWatch.h"
#include "platform/Accessibility.h"

#include <memory>

// Other applications' trees through the AT-SPI accessibility bus (libatspi). "Trusted" means the
// bus is switched on, which makes toolkits publish their trees.
class X11Accessibility : public Accessibility {
public:
    AccessibleElementPtr applicationElement(qint64 processIdentifier) override;
    bool isTrusted() override;
    bool requestTrust() override;
    void watchTextInsertions() override;
    TextInsertions textInsertions(qint64 processIdentifier) override;

private:
    void connectToBus();

    bool m_connected = false;
    std::unique_ptr<X11TextInsertionWatch> m_insertions;
};
