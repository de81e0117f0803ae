#pragma once
// Rumbles the first attached SDL game controller: the desktop's stand-in for a phone's haptic
// engine and vibrator. Controllers may come and go; each request looks for one when none is
// open. Without a controller a request does nothing.

#include <cstdint>

struct _SDL_GameController;

namespace rv {

class ControllerRumble {
public:
    ControllerRumble();
    ~ControllerRumble();
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    // Strengths 0..1 of the low- and high-frequency motors; false without a controller.
    bool Rumble(float low, float high, int milliseconds);

private:
    bool Attach();

    bool started_ = false;
    _SDL_GameController* controller_ = nullptr;
};

} // namespace rv
