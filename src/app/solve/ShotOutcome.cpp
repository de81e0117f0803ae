/*
 * Gives each outcome a fixed lowercase text; Undecided, like a value outside the enum, falls past
 * the switch to the last return.
 */
#include "app/solve/ShotOutcome.h"

namespace rv {

const char* OutcomeName(ShotOutcome outcome) {
    switch (outcome) {
    case ShotOutcome::Sunk:
        return "sunk";
    case ShotOutcome::Stopped:
        return "stopped";
    case ShotOutcome::Hazard:
        return "hazard";
    case ShotOutcome::OutOfBounds:
        return "out of bounds";
    case ShotOutcome::Fell:
        return "fell";
    case ShotOutcome::Undecided:
        break;
    }
    return "undecided";
}

} // namespace rv
