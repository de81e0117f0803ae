#pragma once
// The kind of a praise label. Only HoleHit is looked for: it marks the small label among the
// micro templates; the others name the big labels' words.

namespace rv {

class FieldReader;

enum class AnnouncerType : int {
    HoleHit = 0,
    Perfect = 1,
    Amazing = 2,
    Impressive = 3,
    Excellent = 4,
    Whoosh = 5,
    Lucky = 6,
    Risky = 7,
    BullsEye = 8,
};

// Reads the field as one of the names above.
void ReadAnnouncerType(FieldReader& reader, const char* field, AnnouncerType& out);

} // namespace rv
