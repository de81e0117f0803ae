/*
 * Keeps a list of open controllers in step with SDL's device events and rumbles the one that has
 * been open longest. The owner must pass those events to HandleSdlEvent, since nothing here
 * searches for devices by itself.
 */
#include "platform/input/GameControllers.h"

#include <SDL.h>

#include <algorithm>

namespace rv {

namespace {

// A phone's longest buzz is about a second; a controller held on longer only annoys.
constexpr int LONGEST_MILLISECONDS = 1000;

Uint16 Motor(float strength) {
    return Uint16(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
}

} // namespace

GameControllers::GameControllers() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

GameControllers::~GameControllers() {
    // Controllers are closed before the subsystem they belong to is released.
    for (SDL_GameController* controller : open_) {
        SDL_GameControllerClose(controller);
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void GameControllers::Open(int deviceIndex) {
    if (!started_ || !SDL_IsGameController(deviceIndex)) {
        return;
    }
    // A device index can shift as devices come and go, whereas the instance id stays with one
    // connection, so duplicates are detected by id.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* controller : open_) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id) {
            return;
        }
    }
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) {
        open_.push_back(controller);
    }
}

void GameControllers::HandleSdlEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        Open(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        for (size_t i = 0; i < open_.size(); ++i) {
            SDL_Joystick* joystick = SDL_GameControllerGetJoystick(open_[i]);
            // For a removal SDL puts the instance id in this field; for an arrival it is the
            // device index.
            if (SDL_JoystickInstanceID(joystick) == event.cdevice.which) {
                SDL_GameControllerClose(open_[i]);
                // Erasing keeps the order, so when the front one leaves, the next oldest takes
                // over the rumble.
                open_.erase(open_.begin() + long(i));
                break;
            }
        }
    }
}

bool GameControllers::Rumble(float low, float high, int milliseconds) {
    if (milliseconds <= 0 || open_.empty()) {
        return false;
    }
    return SDL_GameControllerRumble(open_.front(), Motor(low), Motor(high),
                                    Uint32(std::min(milliseconds, LONGEST_MILLISECONDS))) == 0;
}

} // namespace rv
