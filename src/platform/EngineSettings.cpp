#include "platform/EngineSettings.h"

#include "platform/FieldReader.h"

namespace rv {

void TimeSettings::Load(FieldReader& reader) {
    reader.Read("fixedTimeStep", fixedTimeStep);
    reader.Read("maximumStepsPerFrame", maximumStepsPerFrame);
    if (fixedTimeStep <= 0) {
        reader.Error("fixedTimeStep", "must be above 0");
        fixedTimeStep = 0.02f;
    }
    if (maximumStepsPerFrame < 1) {
        reader.Error("maximumStepsPerFrame", "must be at least 1");
        maximumStepsPerFrame = 1;
    }
}

} // namespace rv
