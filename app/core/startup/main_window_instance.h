// One main window per user session. The main-window road claims the
// session's name and holds it for the program's life; a later start finds
// it taken, brings the open main window to the front and ends. The
// context-menu scan claims nothing: it runs beside an open main window.
#pragma once

#include "suite/exec/single_instance.h"

#include <optional>

namespace veltrane::app {

class MainWindowInstance {
public:
    // True when this start may show the main window; false when another
    // start of the session holds it (its window was brought to the front).
    [[nodiscard]] bool Claim();

private:
    std::optional<SingleInstance> instance_;
};

// Restores the session's open main window when it is minimized and brings
// it (or the dialog open over it) to the front; false when none is shown.
bool BringMainWindowToFront();

}  // namespace veltrane::app
