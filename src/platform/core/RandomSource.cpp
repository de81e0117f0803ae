#include "platform/core/RandomSource.h"

namespace rv {

int SeededRandom::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Our own reduction: the standard distributions differ between library versions.
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t draw;
    do {
        draw = engine_();
    } while (draw >= limit);
    return int(int64_t(min) + int64_t(draw % span));
}

} // namespace rv
