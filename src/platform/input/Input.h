#pragma once
// The raw input of each frame. The window hands in SDL mouse, touch, key and text events as
// they arrive; a headless run (or a replay) plays a script of frame-stamped events instead.
// At the start of every frame the engine moves what arrived into the frame's event list, in
// arrival order, where the UI's pointer routing and the key tests read it. A recording
// writes that list out as a script, so that a replay delivers the same events on the same
// frames.

#include "platform/input/InputEvent.h"
#include "platform/input/InputScript.h"

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace rv {

struct Screen;

class Input {
public:
    Input() = default;
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Live input, positions in pixels from the bottom-left. Ignored while a script plays.
    void Push(InputEvent event);
    // Mouse (not the mouse events SDL makes up from touches), first finger, key, text and
    // game controller events; others are ignored. A controller's start button is Escape.
    void HandleSdlEvent(const SDL_Event& event, const Screen& screen);

    // From now on the frames take their events from `script` (positions from the top-left).
    void Play(std::vector<ScriptedInput> script);
    bool Playing() const { return playing_; }
    // Writes every frame's events to `path` as a script; false with a message when the file
    // cannot be made.
    bool Record(const std::string& path, const Screen& screen, std::string& error);

    // Takes the events of frame `frame` (counted from 1): live ones that arrived since the
    // last frame, or the script's lines of that frame.
    void BeginFrame(long frame, const Screen& screen);

    // This frame's events, positions in pixels from the bottom-left.
    const std::vector<InputEvent>& FrameEvents() const { return frameEvents_; }
    // True on the frame the key went down; names as in scripts, any case ("q", "Return").
    bool GetKeyDown(std::string_view name) const;
    // Where the pointer was last seen (pixels from the bottom-left) and whether it is held.
    Vec2 PointerPosition() const { return pointerPosition_; }
    bool PointerHeld() const { return pointerHeld_; }

    // The game controllers' left stick this frame: -1..1 each way, y up; zero while a script
    // plays.
    Vec2 PadStick() const { return padStick_; }
    // True on the frame the controller button went down (SDL's names: "a", "dpup").
    bool GetPadButtonDown(std::string_view name) const;
    // The player last used a controller: its stick pushed past PAD_TAKEOVER or a button
    // takes control, a mouse move, click or touch hands it back.
    bool PadInControl() const { return padInControl_ && !playing_; }
    static constexpr float PAD_TAKEOVER = 0.25f;

private:
    void WriteRecord(long frame, const Screen& screen);

    std::vector<InputEvent> pending_;
    std::vector<InputEvent> frameEvents_;
    std::vector<ScriptedInput> script_;
    size_t scriptNext_ = 0;
    bool playing_ = false;
    std::unique_ptr<std::ofstream> record_;
    long lastFrame_ = 0;
    Vec2 pointerPosition_{};
    bool pointerHeld_ = false;
    // The touch that drives the pointer; 0 when no finger is down.
    long long finger_ = 0;
    bool fingerDown_ = false;
    Vec2 padStick_{};
    Vec2 pendingStick_{};
    bool padInControl_ = false;
};

} // namespace rv
