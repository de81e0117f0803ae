#include "platform/audio/SdlAudioOutput.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace rv {

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr int BUFFER_FRAMES = 512;

// Standard error points at /dev/null for the life of this object.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

} // namespace

void SdlAudioOutput::Fill(void* output, uint8_t* stream, int bytes) {
    SoundMixer& mixer = *static_cast<SdlAudioOutput*>(output)->mixer_;
    mixer.Mix(reinterpret_cast<int16_t*>(stream),
              bytes / int(sizeof(int16_t) * size_t(mixer.Channels())));
}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(const std::string& folder,
                                                     std::string& error) {
    SDL_AudioSpec want{};
    want.freq = SAMPLE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = BUFFER_FRAMES;
    want.callback = Fill;
    // The device starts paused, and its callback first runs once the mixer is made below
    // for the device's layout.
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    want.userdata = out.get();
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = 0;
    {
        // The sound libraries under SDL print their own complaints about a missing device;
        // the caller says it in one line. (Only as long as the device takes to open: the
        // window opens it on a worker while the game runs on.)
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        device =
            SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                    SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    }
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (have.format != AUDIO_S16SYS) {
        // Not allowed to change; a device that does anyway is not one the mixer can fill.
        error = "the sound device does not take 16-bit samples";
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->device_ = device;
    out->rate_ = have.freq;
    out->folder_ = folder;
    out->mixer_ = std::make_unique<SoundMixer>(have.channels, std::max<int>(1, have.samples));

    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".wav") {
            files.push_back(entry.path());
        }
    }
    if (ec) {
        out->problems_.push_back("cannot read the sound folder " + folder + ": " + ec.message());
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::string problem;
        if (auto samples = LoadWav(path.string(), have.channels, have.freq, problem)) {
            out->sounds_[path.stem().string()] = std::move(*samples);
        } else {
            out->problems_.push_back(path.string() + ": " + problem);
        }
    }
    SDL_PauseAudioDevice(device, 0);
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    // The callback stops before the sounds it reads are freed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::optional<std::vector<int16_t>> SdlAudioOutput::LoadWav(const std::string& path, int channels,
                                                            int rate, std::string& problem) {
    SDL_AudioSpec source{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &source, &data, &bytes)) {
        problem = SDL_GetError();
        return std::nullopt;
    }
    std::optional<std::vector<int16_t>> samples;
    SDL_AudioCVT convert{};
    const int built = SDL_BuildAudioCVT(&convert, source.format, source.channels, source.freq,
                                        AUDIO_S16SYS, Uint8(channels), rate);
    if (built >= 0) {
        // Converted in place, in a buffer as large as the conversion's widest step.
        std::vector<int16_t> converted((size_t(bytes) * size_t(std::max(1, convert.len_mult)) + 1) /
                                       sizeof(int16_t));
        std::memcpy(converted.data(), data, bytes);
        convert.buf = reinterpret_cast<Uint8*>(converted.data());
        convert.len = int(bytes);
        if (built == 0 || SDL_ConvertAudio(&convert) == 0) {
            const size_t count =
                size_t(built == 0 ? convert.len : convert.len_cvt) / sizeof(int16_t);
            converted.resize(count - count % size_t(channels));
            converted.shrink_to_fit();
            samples = std::move(converted);
        }
    }
    if (!samples) {
        problem = std::string("cannot convert it to the device's format: ") + SDL_GetError();
    } else if (samples->empty()) {
        problem = "it holds no sound";
        samples.reset();
    }
    SDL_FreeWAV(data);
    return samples;
}

void SdlAudioOutput::Play(const std::string& name, float volume, float pitch) {
    auto it = sounds_.find(name);
    if (it == sounds_.end()) {
        if (missing_.insert(name).second && problemListener) {
            problemListener("no sound file for \"" + name + "\" (" + folder_ + "/" + name +
                            ".wav)");
        }
        return;
    }
    // A full queue is some 64 sounds asked for within one device buffer: the rest would not
    // be heard apart anyway.
    mixer_->Play(it->second, volume, pitch);
}

void SdlAudioOutput::StopAll() {
    mixer_->StopAll();
}

} // namespace rv
