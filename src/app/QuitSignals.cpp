#include "app/QuitSignals.h"

#include <csignal>
#include <initializer_list>

namespace rv {

namespace {

// A signal handler may only set a flag of this type; it is the one piece of state a handler
// and the frame loop can share, so it lives here rather than in any object.
volatile std::sig_atomic_t quitRequested = 0;

extern "C" void OnQuitSignal(int) {
    quitRequested = 1;
}

void Handle(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

} // namespace

void QuitSignals::Install() {
    quitRequested = 0;
    // SA_RESETHAND: the next signal is not caught. SA_RESTART: reads and writes carry on.
    for (int signal : {SIGINT, SIGTERM}) {
        Handle(signal, OnQuitSignal, SA_RESETHAND | SA_RESTART);
    }
}

bool QuitSignals::Requested() {
    return quitRequested != 0;
}

void QuitSignals::Uninstall() {
    for (int signal : {SIGINT, SIGTERM}) {
        Handle(signal, SIG_DFL, 0);
    }
    quitRequested = 0;
}

} // namespace rv
