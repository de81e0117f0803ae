/*
 * Passes an authored sound on to Audio, its volume scaled by a loudness clamped to 0..1: volume
 * 0.8 at loudness 0.5 plays at 0.4.
 */
#include "platform/audio/SoundCue.h"

#include "platform/audio/Audio.h"
#include "platform/core/FieldReader.h"

#include <algorithm>

namespace rv {

void SoundCue::Load(FieldReader& reader) {
    reader.Read("sound", sound);
    reader.ReadBetween("volume", volume, 0.0f, 1.0f);
}

void SoundCue::Play(Audio& audio, float loudness, float pitch) const {
    if (sound.empty()) {
        return;
    }
    audio.Play(sound, volume * std::clamp(loudness, 0.0f, 1.0f), pitch);
}

} // namespace rv
