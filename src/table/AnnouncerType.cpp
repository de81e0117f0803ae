/*
 * Maps the names used in scene data to AnnouncerType values through a table handed to the reader;
 * a new enumerator needs its own pair here before a scene can name it.
 */
#include "table/AnnouncerType.h"

#include "platform/core/FieldReader.h"

namespace rv {

void ReadAnnouncerType(FieldReader& reader, const char* field, AnnouncerType& out) {
    reader.ReadEnum(field, out,
                    {{"HoleHit", AnnouncerType::HoleHit},
                     {"Perfect", AnnouncerType::Perfect},
                     {"Amazing", AnnouncerType::Amazing},
                     {"Impressive", AnnouncerType::Impressive},
                     {"Excellent", AnnouncerType::Excellent},
                     {"Whoosh", AnnouncerType::Whoosh},
                     {"Lucky", AnnouncerType::Lucky},
                     {"Risky", AnnouncerType::Risky},
                     {"BullsEye", AnnouncerType::BullsEye}});
}

} // namespace rv
