/*
 * Fills one palette from the reader; the field names, "planeEmmissionColor" included, must match
 * the scene data exactly as they are spelt here.
 */
#include "table/ColorPalets.h"

#include "platform/core/FieldReader.h"

namespace rv {

void ColorPalets::Load(FieldReader& reader) {
    reader.Read("dnoColor", dnoColor);
    reader.Read("planeColor", planeColor);
    reader.Read("planeEmmissionColor", planeEmmissionColor);
    reader.Read("borderColor", borderColor);
    reader.Read("borderEmissionColor", borderEmissionColor);
    reader.Read("woodColor", woodColor);
    reader.Read("backColor", backColor);
}

} // namespace rv
