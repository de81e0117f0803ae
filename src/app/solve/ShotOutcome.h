#pragma once
// How a shot decides its stage.

#include <cstdint>

namespace rv {

enum class ShotOutcome : uint8_t {
    Sunk,        // into a hole of the piece
    Stopped,     // came to rest on the table
    Hazard,      // touched a hazard
    OutOfBounds, // entered an out-of-bounds volume
    Fell,        // dropped below the fall line
    Undecided,   // none of these in time, or the shot was not taken
};

constexpr int SHOT_OUTCOME_COUNT = 6;

// "sunk", "stopped", "hazard", "out of bounds", "fell", "undecided".
const char* OutcomeName(ShotOutcome outcome);

} // namespace rv
