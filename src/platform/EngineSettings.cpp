/*
 * Reads the physics step, required above zero because Engine::Frame divides by it, and the step
 * cap.
 */
#include "platform/EngineSettings.h"

#include "platform/FieldReader.h"

namespace rv {

void TimeSettings::Load(FieldReader& reader) {
    reader.ReadAbove("fixedTimeStep", fixedTimeStep, 0.0f);
    reader.ReadAtLeast("maximumStepsPerFrame", maximumStepsPerFrame, 1);
}

} // namespace rv
