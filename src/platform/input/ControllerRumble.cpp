/*
 * Keeps at most one controller open and finds it lazily: a rumble request first goes through
 * Attach, which reuses the open handle or searches the joysticks for a new one. The SDL controller
 * subsystem is held from constructor to destructor.
 */
#include "platform/input/ControllerRumble.h"

#include <SDL.h>

#include <algorithm>

namespace rv {

namespace {

// A phone's longest buzz is about a second; a controller held on longer only annoys.
constexpr int LONGEST_MILLISECONDS = 1000;

Uint16 Motor(float strength) {
    // The clamp comes before the scaling because an out-of-range float must not reach the 16-bit
    // conversion; 0.5 gives 32767.
    return Uint16(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
}

} // namespace

ControllerRumble::ControllerRumble() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

ControllerRumble::~ControllerRumble() {
    if (controller_) {
        SDL_GameControllerClose(controller_);
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

bool ControllerRumble::Attach() {
    if (controller_ && SDL_GameControllerGetAttached(controller_)) {
        return true;
    }
    // An unplugged controller still owns its handle, so it is closed before another is sought.
    if (controller_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
    for (int i = 0; started_ && i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            controller_ = SDL_GameControllerOpen(i);
            if (controller_) {
                return true;
            }
        }
    }
    return false;
}

bool ControllerRumble::Rumble(float low, float high, int milliseconds) {
    if (milliseconds <= 0 || !Attach()) {
        return false;
    }
    return SDL_GameControllerRumble(controller_, Motor(low), Motor(high),
                                    Uint32(std::min(milliseconds, LONGEST_MILLISECONDS))) == 0;
}

} // namespace rv
