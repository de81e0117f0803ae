/*
 * Turns SDL events into engine events and hands them out one frame at a time. HandleSdlEvent
 * converts and queues through Push; BeginFrame then replaces the frame's list with either that
 * queue or the script lines that are due, drops pointer events that do not form a proper press,
 * and records what remains. The queries read this filtered list, so their answers hold until the
 * next BeginFrame. Positions are measured from the bottom inside the engine and from the top in
 * scripts, and are flipped on the way in and out.
 */
#include "platform/input/Input.h"

#include "platform/core/Screen.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace rv {

namespace {

// Lower case matches the form that the script parser gives key names.
std::string LowerKeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

bool SameKeyName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

Input::~Input() {
    // The leading '#' makes this closing note a comment to the script parser, so the recording
    // stays playable.
    if (record_) {
        *record_ << "# last frame " << lastFrame_ << "\n";
    }
}

void Input::Push(InputEvent event) {
    // Dropping live events here keeps a replay from being disturbed by the real mouse or keyboard.
    if (!playing_) {
        pending_.push_back(std::move(event));
    }
}

void Input::HandleSdlEvent(const SDL_Event& event, const Screen& screen) {
    // SDL gives window points from the top-left; the engine works in pixels from the bottom-left.
    auto fromPoints = [&](float x, float y) {
        // With scale 2 and a height of 1200 pixels, the point (100, 50) becomes (200, 1100).
        return Vec2{x * screen.scale, float(screen.height) - y * screen.scale};
    };
    auto fromTouch = [&](float x, float y) {
        // SDL gives touches as fractions of the window, so no scale is needed: y 0.25 at height
        // 1200 becomes 900.
        return Vec2{x * float(screen.width), float(screen.height) - y * float(screen.height)};
    };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL also reports a touch as a mouse event. Those copies are skipped because the finger
        // cases below already handle the touch. Any real mouse button takes control from the pad,
        // but just the left one moves the pointer state.
        if (event.button.which != SDL_TOUCH_MOUSEID) {
            padInControl_ = false;
        }
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            Push({event.type == SDL_MOUSEBUTTONDOWN ? InputKind::PointerDown : InputKind::PointerUp,
                  fromPoints(float(event.button.x), float(event.button.y)),
                  {}});
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            padInControl_ = false;
        }
        // Only a held pointer matters to the UI, and only held moves go into recordings.
        if (event.motion.which != SDL_TOUCH_MOUSEID && (event.motion.state & SDL_BUTTON_LMASK)) {
            Push({InputKind::PointerMove,
                  fromPoints(float(event.motion.x), float(event.motion.y)),
                  {}});
        }
        break;
    case SDL_FINGERDOWN:
        padInControl_ = false;
        // The first finger owns the pointer until it lifts; further fingers are ignored, and their
        // moves and lifts fail the id test below.
        if (!fingerDown_) {
            fingerDown_ = true;
            finger_ = event.tfinger.fingerId;
            Push({InputKind::PointerDown, fromTouch(event.tfinger.x, event.tfinger.y), {}});
        }
        break;
    case SDL_FINGERMOTION:
        if (fingerDown_ && event.tfinger.fingerId == finger_) {
            Push({InputKind::PointerMove, fromTouch(event.tfinger.x, event.tfinger.y), {}});
        }
        break;
    case SDL_FINGERUP:
        if (fingerDown_ && event.tfinger.fingerId == finger_) {
            fingerDown_ = false;
            Push({InputKind::PointerUp, fromTouch(event.tfinger.x, event.tfinger.y), {}});
        }
        break;
    case SDL_KEYDOWN:
        // Auto-repeats of a held key are dropped, so one press gives one Key event.
        if (!event.key.repeat) {
            Push({InputKind::Key, {}, LowerKeyName(event.key.keysym.sym)});
        }
        break;
    case SDL_TEXTINPUT:
        Push({InputKind::Text, {}, event.text.text});
        break;
    case SDL_CONTROLLERAXISMOTION: {
        // SDL's sticks run from -32768 to 32767 with y growing downwards.
        float value = std::clamp(float(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
        // An axis event carries one axis, so the other keeps its last value and the two together
        // form the stick's current position.
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            pendingStick_.x = value;
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            pendingStick_.y = -value;
        }
        // The length of both axes counts: 0.2 on each gives about 0.28, which is enough to take
        // control although neither axis reaches 0.25 alone.
        if (pendingStick_.Length() >= PAD_TAKEOVER && !playing_) {
            padInControl_ = true;
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        if (playing_) {
            break;
        }
        padInControl_ = true;
        // Start is queued as a key, so code that tests for "escape" needs no pad case, and the
        // press can be recorded as a key line.
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
            Push({InputKind::Key, {}, "escape"});
        } else if (const char* name = SDL_GameControllerGetStringForButton(
                       SDL_GameControllerButton(event.cbutton.button))) {
            Push({InputKind::PadButton, {}, name});
        }
        break;
    default:
        break;
    }
}

// The script must be in frame order, because BeginFrame walks it forwards and stops at the first
// line that is not yet due.
void Input::Play(std::vector<ScriptedInput> script) {
    script_ = std::move(script);
    scriptNext_ = 0;
    playing_ = true;
    pending_.clear();
}

bool Input::Record(const std::string& path, const Screen& screen, std::string& error) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
    // The new file is tested before it replaces record_, so a failed call leaves a running
    // recording untouched.
    if (!*file) {
        error = "cannot write the input recording " + path;
        return false;
    }
    *file << "# rolvane input, window pixels from the top-left; recorded at " << screen.width << "x"
          << screen.height << " pixels\n";
    file->flush();
    record_ = std::move(file);
    return true;
}

void Input::BeginFrame(long frame, const Screen& screen) {
    lastFrame_ = frame;
    frameEvents_.clear();
    if (playing_) {
        // Using <= also delivers lines of frames that were skipped: if the next call is for frame
        // 5, lines for 4 and 5 both arrive, in script order.
        while (scriptNext_ < script_.size() && script_[scriptNext_].frame <= frame) {
            InputEvent event = script_[scriptNext_++].event;
            if (event.IsPointer()) {
                event.position.y = float(screen.height) - event.position.y;
            }
            frameEvents_.push_back(std::move(event));
        }
    } else {
        // The frame's list was just cleared, so the swap also leaves the queue empty for new
        // arrivals.
        frameEvents_.swap(pending_);
        padStick_ = pendingStick_;
    }
    // A pointer that is already down ignores another down, and a free one ignores an up, so
    // that what the frame delivers (and records) is always a well-formed press.
    size_t kept = 0;
    // Compacts the list in place, with kept as the next free slot. While the pointer is free,
    // down, down, move, up becomes down, move, up. Mouse and finger share this one held state, so
    // a press by one during a press by the other is dropped too.
    for (size_t i = 0; i < frameEvents_.size(); ++i) {
        InputEvent& event = frameEvents_[i];
        if (event.kind == InputKind::PointerDown) {
            if (pointerHeld_) {
                continue;
            }
            pointerHeld_ = true;
        } else if (event.kind == InputKind::PointerUp) {
            if (!pointerHeld_) {
                continue;
            }
            pointerHeld_ = false;
        } else if (event.kind == InputKind::PointerMove && !pointerHeld_) {
            continue;
        }
        // Reached by surviving events alone, so a dropped move or click does not shift the
        // reported position.
        if (event.IsPointer()) {
            pointerPosition_ = event.position;
        }
        // Until something has been dropped both indices are equal, and moving an event onto itself
        // could lose its text.
        if (kept != i) {
            frameEvents_[kept] = std::move(event);
        }
        ++kept;
    }
    frameEvents_.resize(kept);
    if (record_ && !frameEvents_.empty()) {
        WriteRecord(frame, screen);
    }
}

void Input::WriteRecord(long frame, const Screen& screen) {
    for (const InputEvent& event : frameEvents_) {
        // Pad buttons have no event word that the parser would accept.
        if (event.kind == InputKind::PadButton) {
            continue;
        }
        // The flip is done on a copy because the frame's own list must keep positions from the
        // bottom.
        InputEvent written = event;
        written.position.y = float(screen.height) - event.position.y;
        *record_ << InputScript::FormatLine(frame, written) << "\n";
    }
    // Flushed each frame, so a crash keeps what led up to it.
    record_->flush();
}

bool Input::GetKeyDown(std::string_view name) const {
    for (const InputEvent& event : frameEvents_) {
        if (event.kind == InputKind::Key && SameKeyName(event.text, name)) {
            return true;
        }
    }
    return false;
}

bool Input::GetPadButtonDown(std::string_view name) const {
    for (const InputEvent& event : frameEvents_) {
        // Unlike key names, button names must match exactly, case included.
        if (event.kind == InputKind::PadButton && event.text == name) {
            return true;
        }
    }
    return false;
}

} // namespace rv
