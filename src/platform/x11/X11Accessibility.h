#pragma once

#include "platform/Accessibility.h"

// Other applications' trees through the AT-SPI accessibility bus (libatspi). "Trusted" means the
// bus is switched on, which makes toolkits publish their trees.
class X11Accessibility : public Accessibility {
public:
    AccessibleElementPtr applicationElement(qint64 processIdentifier) override;
    bool isTrusted() override;
    bool requestTrust() override;

private:
    void connectToBus();

    bool m_connected = false;
};
