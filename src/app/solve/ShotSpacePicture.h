#pragma once
// The shot space of a sweep as a picture: angle across (the drag's smallest angle on the
// left), pull up (the shortest pull that shoots at the bottom), one colour per outcome; on a
// piece with movers each shot's colour is the mix over the moments. The most forgiving
// winning shot's box is outlined in white.

#include "app/solve/ForgivingShot.h"

#include <array>
#include <cstdint>
#include <string>

namespace rv {

class ShotSpacePicture {
public:
    // The colour of an outcome, as red, green, blue.
    static std::array<uint8_t, 3> Colour(ShotOutcome outcome);
    // False when the file cannot be written.
    static bool Write(const std::string& path, const SweepResult& sweep, const ForgivingShot& best);
};

} // namespace rv
