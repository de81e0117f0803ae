/*
 * Drops pulses while off; otherwise records each one before the output runs.
 */
#include "platform/services/Haptics.h"

namespace rv {

void Haptics::Play(HapticPulse pulse) {
    if (!enabled_) {
        return;
    }
    requests_.Push(pulse);
    if (output_) {
        output_(pulse);
    }
}

} // namespace rv
