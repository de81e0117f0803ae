#pragma once
// Where sound requests go: nowhere (headless, tests) or a real device.

#include <string>

namespace rv {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Play(const std::string& name, float volume, float pitch) = 0;
    // Stops everything that is sounding (the game went silent mid-effect).
    virtual void StopAll() {}
};

class NullAudioOutput : public AudioOutput {
public:
    void Play(const std::string&, float, float) override {}
};

} // namespace rv
