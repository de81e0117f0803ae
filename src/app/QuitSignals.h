#pragma once
// SIGINT (a terminal's Ctrl-C) and SIGTERM (a desktop logout, `kill`) end the run the way the
// close button does: the frame loop sees the request, quits, and the store is saved.

namespace rv {

class QuitSignals {
public:
    // Installs the handlers; a second signal of the same kind ends the process at once, in
    // case the clean quit itself hangs.
    static void Install();
    // Whether a quit signal arrived since Install.
    static bool Requested();
    // Restores the default handlers and clears the request.
    static void Uninstall();
};

} // namespace rv
