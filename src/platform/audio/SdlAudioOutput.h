#pragma once
// Sound through SDL's own audio: the device opened once, every WAV of a folder loaded and
// converted to the device's format at start, the playing sounds mixed in the device's
// callback (SoundMixer).

#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundMixer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rv {

class SdlAudioOutput : public AudioOutput {
public:
    // Told once per name when the game asks for a sound that has no loaded file.
    std::function<void(const std::string& message)> problemListener;

    // Opens the device and loads folder/*.wav; null with the reason when there is no device.
    // A file that cannot be read or converted is left out and named in Problems().
    static std::unique_ptr<SdlAudioOutput> Open(const std::string& folder, std::string& error);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // A WAV file as interleaved 16-bit frames of `channels` at `rate`; empty with the reason
    // in `problem` when it cannot be read or converted.
    static std::optional<std::vector<int16_t>> LoadWav(const std::string& path, int channels,
                                                       int rate, std::string& problem);

    void Play(const std::string& name, float volume, float pitch) override;
    void StopAll() override;

    int LoadedCount() const { return int(sounds_.size()); }
    const std::vector<std::string>& Problems() const { return problems_; }
    int Channels() const { return mixer_->Channels(); }
    int Rate() const { return rate_; }

private:
    SdlAudioOutput() = default;
    static void Fill(void* output, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    int rate_ = 0;
    std::unique_ptr<SoundMixer> mixer_;
    std::map<std::string, std::vector<int16_t>> sounds_;
    std::vector<std::string> problems_;
    std::set<std::string> missing_;
    std::string folder_;
};

} // namespace rv
