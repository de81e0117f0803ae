#include "platform/audio/SdlMixerOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <vector>

namespace rv {

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr int BUFFER_FRAMES = 512;
// Enough voices for a knock, a drop, a chime and the interface at once.
constexpr int VOICES = 16;
// Pitches closer than 1/PITCH_STEPS share one resampled copy, so each effect is resampled a
// handful of times in a run, the first time each pitch is asked for.
constexpr int PITCH_STEPS = 25;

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

struct SdlMixerOutput::Library {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_QuerySpec) querySpec = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;

    // Null with the reason when the library or one of its functions is missing.
    static std::unique_ptr<const Library> Load(std::string& error) {
        void* handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = std::string("cannot load the sound mixer: ") + dlerror();
            return nullptr;
        }
        auto library = std::make_unique<Library>();
        bool found = true;
        auto find = [&](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            if (!function && found) {
                found = false;
                error = std::string("the sound mixer lacks ") + name;
            }
        };
        find(library->openAudio, "Mix_OpenAudio");
        find(library->closeAudio, "Mix_CloseAudio");
        find(library->allocateChannels, "Mix_AllocateChannels");
        find(library->querySpec, "Mix_QuerySpec");
        find(library->loadWavRw, "Mix_LoadWAV_RW");
        find(library->quickLoadRaw, "Mix_QuickLoad_RAW");
        find(library->freeChunk, "Mix_FreeChunk");
        find(library->playChannelTimed, "Mix_PlayChannelTimed");
        find(library->volume, "Mix_Volume");
        find(library->haltChannel, "Mix_HaltChannel");
        // Never closed: what the mixer's globals hold stays theirs for the process.
        return found ? std::move(library) : nullptr;
    }
};

void SdlMixerOutput::ChunkFree::operator()(Mix_Chunk* chunk) const {
    mix->freeChunk(chunk);
}

std::unique_ptr<SdlMixerOutput> SdlMixerOutput::Open(const std::string& folder,
                                                     std::string& error) {
    std::unique_ptr<const Library> mix = Library::Load(error);
    if (!mix) {
        return nullptr;
    }
    bool initialised = false, opened = false;
    {
        // The sound libraries under SDL print their own complaints about a missing device;
        // the caller says it in one line. (Only as long as the device takes to open: the
        // window opens it on a worker while the game runs on.)
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
        } else {
            initialised = true;
            opened = mix->openAudio(SAMPLE_RATE, AUDIO_S16SYS, 2, BUFFER_FRAMES) == 0;
            if (!opened) {
                // The mixer reports through SDL's error.
                error = SDL_GetError();
            }
        }
    }
    if (!opened) {
        if (initialised) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        return nullptr;
    }
    mix->allocateChannels(VOICES);
    std::unique_ptr<SdlMixerOutput> out(new SdlMixerOutput());
    int frequency = 0;
    Uint16 format = 0;
    mix->querySpec(&frequency, &format, &out->channels_);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".wav") {
            continue;
        }
        if (Mix_Chunk* chunk =
                mix->loadWavRw(SDL_RWFromFile(entry.path().string().c_str(), "rb"), 1)) {
            out->chunks_[entry.path().stem().string()] = ChunkPtr(chunk, ChunkFree{mix.get()});
        }
    }
    out->mix_ = std::move(mix);
    return out;
}

SdlMixerOutput::~SdlMixerOutput() {
    mix_->haltChannel(-1);
    pitched_.clear();
    chunks_.clear();
    mix_->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerOutput::Play(const std::string& name, float volume, float pitch) {
    auto it = chunks_.find(name);
    if (it == chunks_.end()) {
        return;
    }
    Mix_Chunk* chunk = Pitched(name, it->second.get(), pitch);
    int channel = mix_->playChannelTimed(-1, chunk, 0, -1);
    if (channel >= 0) {
        mix_->volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
}

void SdlMixerOutput::StopAll() {
    mix_->haltChannel(-1);
}

Mix_Chunk* SdlMixerOutput::Pitched(const std::string& name, Mix_Chunk* original, float pitch) {
    int key = int(std::lround(pitch * PITCH_STEPS));
    if (key == PITCH_STEPS || key <= 0) {
        return original;
    }
    auto found = pitched_.find({name, key});
    if (found != pitched_.end()) {
        return found->second.get();
    }
    // The device format is 16-bit; a higher pitch reads the frames faster.
    const float rate = float(key) / PITCH_STEPS;
    const auto* in = reinterpret_cast<const Sint16*>(original->abuf);
    const size_t inFrames = original->alen / (sizeof(Sint16) * channels_);
    const size_t outFrames = std::max<size_t>(1, size_t(float(inFrames) / rate));
    std::vector<Sint16> samples(outFrames * channels_);
    for (size_t f = 0; f < outFrames; ++f) {
        float at = float(f) * rate;
        size_t i = std::min(size_t(at), inFrames - 1);
        size_t j = std::min(i + 1, inFrames - 1);
        float t = at - float(i);
        for (int c = 0; c < channels_; ++c) {
            float v = (1 - t) * in[i * channels_ + c] + t * in[j * channels_ + c];
            samples[f * channels_ + c] = Sint16(std::lround(v));
        }
    }
    const Uint32 bytes = Uint32(samples.size() * sizeof(Sint16));
    // Mix_QuickLoad_RAW does not own its buffer; SDL_malloc'd memory handed to a chunk with
    // `allocated` set is freed by Mix_FreeChunk.
    auto* buffer = static_cast<Uint8*>(SDL_malloc(bytes));
    std::memcpy(buffer, samples.data(), bytes);
    Mix_Chunk* chunk = mix_->quickLoadRaw(buffer, bytes);
    if (!chunk) {
        SDL_free(buffer);
        return original;
    }
    chunk->allocated = 1;
    pitched_[{name, key}] = ChunkPtr(chunk, ChunkFree{mix_.get()});
    return chunk;
}

} // namespace rv
