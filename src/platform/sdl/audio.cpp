// The speakers through SDL_mixer.
#include "platform/audio.h"
#include "engine/core/log.h"
#include "platform/sdl/subsystems.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <map>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr int kChannels = 32;
constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 1024; // about 23 ms at 44.1 kHz

// Maps 0 to 1 onto SDL_mixer's 0 to 128, rounded to the nearest step: 0.7 gives 89.6, so 90.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

int Milliseconds(float seconds) {
    return static_cast<int>(std::lround(seconds * 1000.0f));
}

// Music has the mixer's one music slot; effects share kChannels channels, and owners_ ties each
// channel to a handle. Without a device open_ stays false and owners_ empty, so calls that take a
// handle find no channel and the others do nothing.
class SdlAudio final : public Audio {
public:
    explicit SdlAudio(fs::path assets) : Audio(std::move(assets)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            engine::LogInfoF("No sound device ({}); the game plays silently", SDL_GetError());
            return;
        }
        if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
            engine::LogInfoF("No sound device ({}); the game plays silently", Mix_GetError());
            // The audio subsystem did start, so it is given back here; the destructor returns
            // early when open_ is false.
            sdl::QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        Mix_Init(MIX_INIT_OGG);
        Mix_AllocateChannels(kChannels);
        owners_.assign(kChannels, 0);
        open_ = true;
        engine::LogInfoF("Sound through {}", SDL_GetCurrentAudioDriver());
    }

    ~SdlAudio() override {
        if (!open_)
            return;
        // Playback stops before the sounds it reads are freed, and they are freed while the mixer
        // is still open. A null entry is a file that couldn't be read.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [id, chunk] : chunks_)
            if (chunk)
                Mix_FreeChunk(chunk);
        for (auto& [id, track] : tracks_)
            if (track)
                Mix_FreeMusic(track);
        Mix_CloseAudio();
        Mix_Quit();
        sdl::QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool audible() const override { return open_; }

protected:
    void StartMusic(const std::string& id, const fs::path& file, bool loop, float fade) override {
        if (!open_)
            return;
        Mix_Music* track = Load(tracks_, id, file, [](const char* p) { return Mix_LoadMUS(p); });
        if (!track)
            return;
        // Fading out first would make Mix_FadeInMusic wait for it on this thread; the new track cuts in.
        Mix_HaltMusic();
        // Music counts plays, so 1 is once; the call in StartEffect counts repeats, so there 0 is
        // once. In both, -1 loops without end.
        if (Mix_FadeInMusic(track, loop ? -1 : 1, Milliseconds(fade)) != 0)
            engine::LogWarningF("music '{}' did not start: {}", id, Mix_GetError());
    }

    void EndMusic(float fade) override {
        if (!open_)
            return;
        // Mix_FadeOutMusic returns 0 when it started no fade, and the music is then cut.
        if (fade <= 0 || Mix_FadeOutMusic(Milliseconds(fade)) == 0)
            Mix_HaltMusic();
    }

    void ApplyMusicVolume(float volume) override {
        if (open_)
            Mix_VolumeMusic(MixerVolume(volume));
    }

    EffectHandle StartEffect(const std::string& id, const fs::path& file, bool loop,
                             float duration) override {
        if (!open_)
            return 0;
        Mix_Chunk* chunk = Load(chunks_, id, file, [](const char* p) { return Mix_LoadWAV(p); });
        if (!chunk)
            return 0;
        // The first -1 asks for any free channel and the last one sets no time limit, so a
        // duration of 0 lets the sound run its length.
        const int channel =
            Mix_PlayChannelTimed(-1, chunk, loop ? -1 : 0, duration > 0 ? Milliseconds(duration) : -1);
        if (channel < 0 || channel >= kChannels)
            return 0; // every channel busy: this one goes unheard
        // 0 is the answer for an effect that didn't start, so the count skips it when it wraps
        // around.
        if (++next_ == 0)
            next_ = 1;
        // Overwrites the handle of the effect that was here before: if channel 3 passes from
        // handle 5 to 6, ChannelOf(5) gives -1 and a late EndEffect(5) can't cut off the new
        // sound.
        owners_[static_cast<size_t>(channel)] = next_;
        // A channel keeps the volume its last effect was given.
        Mix_Volume(channel, MixerVolume(1));
        return next_;
    }

    void EndEffect(EffectHandle handle) override {
        if (const int channel = ChannelOf(handle); channel >= 0) {
            Mix_HaltChannel(channel);
            owners_[static_cast<size_t>(channel)] = 0;
        }
    }

    void EndAllEffects() override {
        if (!open_)
            return;
        Mix_HaltChannel(-1);
        owners_.assign(kChannels, 0);
    }

    bool EffectSounding(EffectHandle handle) const override {
        const int channel = ChannelOf(handle);
        // Mix_Playing counts a paused channel too, so an effect held by Hold(true) still counts as
        // sounding.
        return channel >= 0 && Mix_Playing(channel) != 0;
    }

    void ApplyEffectVolume(EffectHandle handle, float volume) override {
        if (const int channel = ChannelOf(handle); channel >= 0)
            Mix_Volume(channel, MixerVolume(volume));
    }

    void Hold(bool paused) override {
        if (!open_)
            return;
        if (paused) {
            Mix_PauseMusic();
            Mix_Pause(-1);
        } else {
            Mix_ResumeMusic();
            Mix_Resume(-1);
        }
    }

private:
    // A channel's owner stays written after the effect ends by itself; the mixer then reports the channel
    // idle, and the next effect on it takes it over.
    int ChannelOf(EffectHandle handle) const {
        for (size_t c = 0; c < owners_.size(); ++c)
            if (owners_[c] == handle)
                return static_cast<int>(c);
        return -1;
    }

    // Reads a file on the first call for its id and keeps the pointer until the destructor. A
    // failed read is kept as null, so it is logged once and not tried again. The id alone is the
    // key: the same id with another file gets the first sound.
    template <class T, class Loader>
    T* Load(std::map<std::string, T*>& cache, const std::string& id, const fs::path& file, Loader load) {
        auto [it, fresh] = cache.try_emplace(id, nullptr);
        if (fresh) {
            it->second = load(file.c_str());
            if (!it->second)
                engine::LogErrorF("sound '{}' could not be read from {}: {}", id, file.string(),
                                  Mix_GetError());
        }
        return it->second;
    }

    bool open_ = false;
    std::vector<EffectHandle> owners_; // by channel
    EffectHandle next_ = 0;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> tracks_;
};

} // namespace

std::unique_ptr<Audio> OpenDesktopAudio(const fs::path& assets) {
    return std::make_unique<SdlAudio>(assets);
}

} // namespace platform
