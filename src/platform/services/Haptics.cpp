#include "platform/services/Haptics.h"

namespace rv {

void Haptics::Play(HapticPulse pulse) {
    if (!enabled_) {
        return;
    }
    requests_.push_back(pulse);
    if (output_) {
        output_(pulse);
    }
}

} // namespace rv
