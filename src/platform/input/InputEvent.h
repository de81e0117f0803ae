#pragma once
// One raw input event of a frame: the pointer (mouse or first finger) going down, moving or
// coming up, a key going down, typed text, or a game controller's button going down.

#include "platform/math/Math.h"

#include <string>

namespace rv {

enum class InputKind {
    PointerDown,
    PointerMove,
    PointerUp,
    Key,  // `text` holds the key's name in lower case ("q", "backspace", "return")
    Text, // `text` holds the typed characters, UTF-8
    // `text` holds SDL's name of the controller button ("a", "b", "dpup", "dpleft"); live
    // only: what a pad does reaches the game as pointer events, and those are recorded.
    PadButton,
};

struct InputEvent {
    InputKind kind = InputKind::PointerMove;
    Vec2 position{}; // pixels from the bottom-left corner of the window
    std::string text;

    bool IsPointer() const {
        return kind == InputKind::PointerDown || kind == InputKind::PointerMove ||
               kind == InputKind::PointerUp;
    }
};

} // namespace rv
