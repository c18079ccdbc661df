#pragma once
// Music and sound effects, by id: "sound/effects/coin" plays <assets>/sound/effects/coin.ogg (or .wav).
// Every call is valid whatever the device: with no sound device the game simply plays silently.
#include "platform/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

// A playing effect. 0 is none; stopping or asking about it is harmless.
using EffectHandle = uint32_t;

// The file of sound `id` under `assets`: the .ogg, else the .wav. Fails with notFound() if neither is there.
Result<std::filesystem::path> FindSound(const std::filesystem::path& assets, const std::string& id);

// How long a sound file plays, in seconds, read from its header (Ogg Vorbis or PCM WAV) without decoding it.
Result<double> SoundFileLength(const std::filesystem::path& file);

// The rules (switches, one track at a time, unknown ids) live here; a device form only plays.
class Audio {
public:
    virtual ~Audio() = default;

    // --- music: one track at a time
    // Plays track `id`, replacing the current one, fading in over `fadeSeconds`. Asking for the looping
    // track that is already playing changes nothing. While music is switched off it only remembers it.
    void PlayMusic(const std::string& id, bool loop = true, float fadeSeconds = 0);
    // Stops the music, fading out over `fadeSeconds`.
    void StopMusic(float fadeSeconds = 0);
    // 0 to 1.
    void SetMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    // The track asked for last; empty after StopMusic.
    const std::string& music() const { return music_; }

    // --- effects
    // Plays effect `id`. `loop` repeats it until stopped; `duration` > 0 stops it after that many seconds.
    // Returns 0 while effects are switched off or when the sound is unknown (logged as an error once).
    EffectHandle PlayEffect(const std::string& id, bool loop = false, float duration = 0);
    void StopEffect(EffectHandle handle);
    // Whether the effect is still sounding.
    bool IsPlaying(EffectHandle handle) const;
    // 0 to 1, for one playing effect; a new effect starts at 1.
    void SetEffectVolume(EffectHandle handle, float volume);

    // Seconds that sound `id` lasts; none when it is unknown or its file can't be read (logged once).
    std::optional<double> Length(const std::string& id);

    // --- the player's switches
    // Off silences the music; on starts the current looping track again.
    void SetMusicOn(bool on);
    bool musicOn() const { return musicOn_; }
    // Off stops every effect and plays no new one.
    void SetEffectsOn(bool on);
    bool effectsOn() const { return effectsOn_; }

    // The game goes to the background (true) or comes back: everything holds, then goes on.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // Whether sound reaches a real device.
    virtual bool audible() const = 0;

protected:
    // `assets`: where sound files are looked up; empty to accept any id unchecked.
    explicit Audio(std::filesystem::path assets) : assets_(std::move(assets)) {}

    // What a device does. `file` is the sound's file (empty when ids are not checked).
    virtual void StartMusic(const std::string& id, const std::filesystem::path& file, bool loop,
                            float fade) = 0;
    virtual void EndMusic(float fade) = 0;
    virtual void ApplyMusicVolume(float volume) = 0;
    virtual EffectHandle StartEffect(const std::string& id, const std::filesystem::path& file, bool loop,
                                     float duration) = 0;
    virtual void EndEffect(EffectHandle handle) = 0;
    virtual void EndAllEffects() = 0;
    virtual bool EffectSounding(EffectHandle handle) const = 0;
    virtual void ApplyEffectVolume(EffectHandle handle, float volume) = 0;
    virtual void Hold(bool paused) = 0;

private:
    // The file of `id`, or none (reported once) if it doesn't exist.
    std::optional<std::filesystem::path> Locate(const std::string& id);
    std::filesystem::path assets_;
    std::set<std::string> reported_;
    std::map<std::string, std::optional<double>, std::less<>> lengths_;
    std::string music_;
    bool musicLoop_ = true;
    float musicVolume_ = 1;
    bool musicOn_ = true, effectsOn_ = true, paused_ = false;
};

// The speakers, through SDL_mixer. With no device (SDL_AUDIODRIVER=none, no sound card) it logs one
// line and plays silently.
std::unique_ptr<Audio> OpenDesktopAudio(const std::filesystem::path& assets);

// Plays nothing and writes down what would have sounded, for tests and playtest.
class RecordingAudio final : public Audio {
public:
    struct Played {
        double time; // by `now`
        std::string id;
        bool music;
        bool loop;
        float duration; // effects: 0 when not cut short
    };
    // `assets` (optional) checks that each id has a file; `now` tells the time (default: the engine's
    // real time, 0 without an engine).
    explicit RecordingAudio(std::filesystem::path assets = {}, std::function<double()> now = {});

    const std::vector<Played>& played() const { return played_; }
    // The volume an effect was last given with SetEffectVolume (1 when never; -1 when not sounding).
    float effectVolume(EffectHandle handle) const;
    // The track sounding now, empty if none.
    const std::string& sounding() const { return sounding_; }
    void Clear() { played_.clear(); }
    bool audible() const override { return false; }

protected:
    void StartMusic(const std::string& id, const std::filesystem::path&, bool loop, float) override;
    void EndMusic(float) override { sounding_.clear(); }
    void ApplyMusicVolume(float) override {}
    EffectHandle StartEffect(const std::string& id, const std::filesystem::path&, bool loop,
                             float duration) override;
    void EndEffect(EffectHandle handle) override;
    void EndAllEffects() override { effects_.clear(); }
    // An effect with a duration sounds for that long; without one, a looping effect sounds until stopped
    // and a one-shot counts as over at once (its length is unknown here).
    bool EffectSounding(EffectHandle handle) const override;
    void ApplyEffectVolume(EffectHandle handle, float volume) override;
    void Hold(bool paused) override;

private:
    struct Effect {
        EffectHandle handle;
        double start;
        bool loop;
        float duration;
        float volume = 1;
    };
    double Now() const;
    bool Sounding(const Effect& e) const;
    std::function<double()> now_;
    std::vector<Played> played_;
    std::vector<Effect> effects_;
    std::string sounding_;
    EffectHandle next_ = 1;
    double heldAt_ = -1;
};

} // namespace platform
