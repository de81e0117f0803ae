#pragma once
// One authored sound: which effect and how loud. Authored as {"sound": "cue_strike",
// "volume": 0.8}; an empty sound plays nothing.

#include <string>

namespace rv {

class Audio;
class FieldReader;

struct SoundCue {
    std::string sound;
    float volume = 1; // 0..1

    void Load(FieldReader& reader);
    // Plays at volume x loudness (loudness 0..1, e.g. from the speed of an impact).
    void Play(Audio& audio, float loudness = 1, float pitch = 1) const;
};

} // namespace rv
