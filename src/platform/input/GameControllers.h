#pragma once
// The attached SDL game controllers: opened as they arrive (those attached at start come as
// arrivals too), so that their sticks and buttons send events, and closed as they go. The
// first of them rumbles: the desktop's stand-in for a phone's haptic engine and vibrator.
// Without a controller a rumble does nothing.

#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace rv {

class GameControllers {
public:
    GameControllers();
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // Opens an arriving controller and closes a departing one; other events are ignored.
    void HandleSdlEvent(const SDL_Event& event);
    int Count() const { return int(open_.size()); }
    // Strengths 0..1 of the low- and high-frequency motors; false without a controller.
    bool Rumble(float low, float high, int milliseconds);

private:
    void Open(int deviceIndex);

    bool started_ = false;
    std::vector<_SDL_GameController*> open_;
};

} // namespace rv
