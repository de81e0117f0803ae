#pragma once
// Sound through SDL_mixer: every WAV of a folder loaded once at start, played on free
// channels at the requested volume, resampled for a pitch other than 1.

#include "platform/audio/AudioOutput.h"

#include <map>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace rv {

class SdlMixerOutput : public AudioOutput {
public:
    // The mixer's library is loaded here, not linked: with its decoders it brings some
    // thirty libraries, whose loading every start of the game paid before its first frame,
    // though nothing sounds before the device is open. It stays loaded once loaded.
    struct Library;

    // Opens the device and loads folder/*.wav; null with the reason when there is no device
    // (or no mixer library).
    static std::unique_ptr<SdlMixerOutput> Open(const std::string& folder, std::string& error);
    ~SdlMixerOutput() override;

    void Play(const std::string& name, float volume, float pitch) override;
    void StopAll() override;
    int LoadedCount() const { return int(chunks_.size()); }

private:
    SdlMixerOutput() = default;
    Mix_Chunk* Pitched(const std::string& name, Mix_Chunk* original, float pitch);

    struct ChunkFree {
        const Library* mix = nullptr;
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
    std::map<std::string, ChunkPtr> chunks_;
    // Resampled copies, keyed by name and pitch in hundredths.
    std::map<std::pair<std::string, int>, ChunkPtr> pitched_;
    int channels_ = 2;
    std::unique_ptr<const Library> mix_;
};

} // namespace rv
