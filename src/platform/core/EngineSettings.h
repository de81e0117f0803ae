#pragma once
// The "settings.time" block of a scene file.

namespace rv {

class FieldReader;

struct TimeSettings {
    float fixedTimeStep = 0.02f; // seconds of game time per physics step
    int maximumStepsPerFrame = 8;

    void Load(FieldReader& reader);
};

} // namespace rv
