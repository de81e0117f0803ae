/*
 * Reads the physics timing, asking for a step above zero and at least one step per frame.
 */
#include "platform/core/EngineSettings.h"

#include "platform/core/FieldReader.h"

namespace rv {

void TimeSettings::Load(FieldReader& reader) {
    reader.ReadAbove("fixedTimeStep", fixedTimeStep, 0.0f);
    reader.ReadAtLeast("maximumStepsPerFrame", maximumStepsPerFrame, 1);
}

} // namespace rv
