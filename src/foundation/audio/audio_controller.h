#pragma once
// All of the game's sound and the device's buzz: one music track, one-shot effects, effects that loop
// for a while, and the warning vibration. It also owns the player's three switches, kept in the
// preferences: music, sound effects and vibration (1 on, anything else off, absent on).
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "foundation/bus/message.h"
#include "foundation/util/registered_controller.h"
#include "platform/audio.h"
#include "platform/vibration.h"

#include <string>
#include <vector>

namespace brellow {

// What the controller plays through. The app connects the platform's own; tests their recording forms.
// The switches live in the foundation's preferences.
struct AudioDevices {
    platform::Audio* audio = nullptr;
    platform::Vibration* vibration = nullptr;
};

class AudioController : public RegisteredController<AudioController> {
    COMPONENT(AudioController, RegisteredController<AudioController>)
public:
    static constexpr const char* MUSIC_KEY = "music_audio";
    static constexpr const char* SFX_KEY = "sfx_audio";
    static constexpr const char* VIBRATION_KEY = "vibration_audio";
    static constexpr float MUSIC_FADE = 1; // seconds, real time

    float musicVolume = 0.8f; // the music's own volume, which it fades back to
    FIELDS(musicVolume)

    float originVol = 1;      // the music volume at registration
    bool isMusicMute = false; // the switches as last read or set
    bool isSfxMute = false;
    // The looping effects now sounding; SetSfxVolume reaches these.
    std::vector<platform::EffectHandle> sfxList;

    static void Connect(AudioDevices devices);

    bool Music() const;
    // On: the music plays and fades up to its volume over 1 s; off: it fades out over 1 s, then stops.
    // Each write takes over from a fade still running.
    void SetMusic(bool on);
    bool SFX() const;
    // Effects already sounding go on; new ones follow the switch.
    void SetSFX(bool on);
    bool Vibration() const;
    void SetVibration(bool on);

    // The track to play: it starts now while music is on, else when music is switched on.
    void PlayMusic(std::string clip, bool isLoop);
    // A one-shot effect, or with `isLoop` one that repeats for as many whole plays of the clip as fit
    // in `duration` seconds. Nothing sounds while effects are off.
    void PlaySfx(const std::string& clip, bool isLoop, float duration);
    // The volume (0 to 1) of the looping effects now sounding; new ones start at full volume.
    void SetSfxVolume(float amount);
    // The warning buzz, while vibration is on.
    void Vibrate();
    // Silences music and effects while a full-screen video plays, and lets them sound again. The
    // player's switches are neither read nor written, so a video that never reports back, or a run that
    // ends during one, leaves them as the player set them.
    void HoldForVideo(bool held);
    bool heldForVideo() const { return heldForVideo_; }

    // Bindable forms.
    void PlaySound(const std::string& clip) { PlaySfx(clip, false, 0); }
    OPERATIONS(PlaySound, SetSfxVolume, Vibrate)

    const std::string& musicClip() const { return musicClip_; }

protected:
    // Takes the music's volume and the switches as they are stored.
    void Register() override;

private:
    platform::Audio& Audio() const;
    bool Switch(const char* key) const;
    void Store(const char* key, bool on);
    void FadeMusic(float to, engine::Ease ease, bool stopAtEnd);
    engine::Async<> LeaveListAfter(platform::EffectHandle handle, double lifetime);
    engine::Async<> StopAfter(platform::EffectHandle handle, double lifetime);

    engine::Tween musicFade_;
    std::string musicClip_;
    bool musicLoop_ = true;
    bool heldForVideo_ = false;
};

// Starts a scene's music when the scene starts (the splash screen's title tune).
class PlayMusicOnStart : public engine::Component {
    COMPONENT(PlayMusicOnStart, engine::Component)
public:
    std::string clip;
    bool loop = true;
    FIELDS(clip, loop)
    void Start() override;
};

// A hotel scene's two tunes: the lobby's from the scene's start and on every way home, the livelier
// level tune from each level's start. A tune already playing goes on without a restart.
class HotelMusic : public engine::Component, public IMessageHandle {
    COMPONENT(HotelMusic, engine::Component)
public:
    std::string lobbyClip, levelClip;
    FIELDS(lobbyClip, levelClip)
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Handle(const Message& message) override;

private:
    static void Play(const std::string& clip);
};

} // namespace brellow
