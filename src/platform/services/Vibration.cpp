/*
 * Records each accepted vibration request, then passes it to the output if one is set.
 */
#include "platform/services/Vibration.h"

namespace rv {

void Vibration::Vibrate(int milliseconds) {
    if (!enabled_ || milliseconds <= 0) {
        return;
    }
    requests_.Push(milliseconds);
    if (output_) {
        output_(milliseconds);
    }
}

} // namespace rv
