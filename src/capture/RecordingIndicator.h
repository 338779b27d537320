#pragma once

#include <functional>

// The recording symbol on the status-bar button while a capture runs. It does nothing until the
// application shell, which owns the button, wires it.
class RecordingIndicator {
public:
    // Shows the symbol; answers false when there is no button or no symbol to show.
    using ShowSymbol = std::function<bool()>;
    // Puts the button's normal icon back (started, not awaited).
    using RestoreIcon = std::function<void()>;

    void wire(ShowSymbol showSymbol, RestoreIcon restoreIcon);

    bool showRecordingSymbol();
    void restoreIcon();

private:
    ShowSymbol m_showSymbol;
    RestoreIcon m_restoreIcon;
};
