/*
 * Sound requests pass through one controller to devices shared at file level, which Connect must
 * set before the controller registers, as registering already uses the audio device. The stored
 * switches are mirrored in mute flags that decide whether a request sounds. Looping effects are
 * listed by handle while they last, and two timers per effect end them. The small components at
 * the end choose which track the controller plays, on a scene's start or on bus messages.
 */
#include "foundation/audio/audio_controller.h"

#include "foundation/bus/message_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/util/services.h"

#include <algorithm>
#include <cmath>

namespace brellow {
namespace {
// Borrowed pointers, both null until Connect; a missing audio device throws on use, a missing
// vibration device is passed over.
AudioDevices gDevices;
} // namespace

void AudioController::Connect(AudioDevices devices) {
    gDevices = devices;
}

platform::Audio& AudioController::Audio() const {
    if (!gDevices.audio)
        throw engine::ScriptError("no sound device is connected to the audio controller");
    return *gDevices.audio;
}

// The default of 1 makes a switch that was never stored read as on.
bool AudioController::Switch(const char* key) const {
    return Preferences().GetInt(key, 1) == 1;
}

void AudioController::Store(const char* key, bool on) {
    Preferences().SetInt(key, on ? 1 : 0);
}

void AudioController::Register() {
    originVol = musicVolume;
    Audio().SetMusicVolume(originVol);
    isMusicMute = !Music();
    if (isMusicMute)
        Audio().StopMusic();
    isSfxMute = !SFX();
}

bool AudioController::Music() const {
    return Switch(MUSIC_KEY);
}

void AudioController::SetMusic(bool on) {
    Store(MUSIC_KEY, on);
    isMusicMute = !on;
    if (on) {
        // The track starts before the fade so that there is something to hear rising; with no
        // track chosen yet, only the volume moves.
        if (!musicClip_.empty())
            Audio().PlayMusic(musicClip_, musicLoop_);
        FadeMusic(originVol, engine::Ease::EaseIn, false);
    } else {
        FadeMusic(0, engine::Ease::EaseOut, true);
    }
}

// A fade still running belongs to an earlier write, and must not stop what this one starts.
void AudioController::FadeMusic(float to, engine::Ease ease, bool stopAtEnd) {
    musicFade_.Kill();
    platform::Audio* audio = &Audio();
    // Starting from the present volume avoids a jump when a fade is cut short: switched off and on
    // again midway, the music rises from where it had sunk to. The callbacks hold the device,
    // which must therefore outlive the fade.
    musicFade_ = engine::Tween::To<float>(this, audio->musicVolume(), to, MUSIC_FADE,
                                          [audio](float v) { audio->SetMusicVolume(v); })
                     .Ease(ease)
                     .Realtime();
    if (stopAtEnd)
        musicFade_.OnComplete([audio] { audio->StopMusic(); });
}

bool AudioController::SFX() const {
    return Switch(SFX_KEY);
}

void AudioController::SetSFX(bool on) {
    Store(SFX_KEY, on);
    isSfxMute = !on;
}

bool AudioController::Vibration() const {
    return Switch(VIBRATION_KEY);
}

void AudioController::SetVibration(bool on) {
    Store(VIBRATION_KEY, on);
}

void AudioController::PlayMusic(std::string clip, bool isLoop) {
    // Remembered even while muted, because SetMusic starts this track when music is switched on.
    musicClip_ = std::move(clip);
    musicLoop_ = isLoop;
    if (!isMusicMute)
        Audio().PlayMusic(musicClip_, musicLoop_);
}

void AudioController::PlaySfx(const std::string& clip, bool isLoop, float duration) {
    if (isSfxMute || clip.empty())
        return;
    auto& audio = Audio();
    if (!isLoop) {
        audio.PlayEffect(clip);
        return;
    }
    // A looping copy lasts for whole plays of its clip only; one that fits none is gone at once.
    const double length = audio.Length(clip).value_or(0);
    // A 2 s clip asked for 5 s gives 2 plays and a lifetime of 4 s; asked for 1.5 s it gives 0 and
    // never starts. An unknown length counts as 0, which also keeps the division from running.
    const double plays = length > 0 ? std::trunc(duration / length) : 0;
    const double lifetime = length * plays;
    if (lifetime <= 0)
        return;
    const platform::EffectHandle handle = audio.PlayEffect(clip, true);
    // A zero handle is neither listed nor timed.
    if (handle == 0)
        return;
    sfxList.push_back(handle);
    StartAsync(LeaveListAfter(handle, lifetime));
    StartAsync(StopAfter(handle, lifetime));
}

// The list follows real time, so a pause's silence lets go of the copy on time; the sound itself
// follows game time, like everything it accompanies.
engine::Async<> AudioController::LeaveListAfter(platform::EffectHandle handle, double lifetime) {
    co_await engine::RealSeconds(lifetime);
    std::erase(sfxList, handle);
}

engine::Async<> AudioController::StopAfter(platform::EffectHandle handle, double lifetime) {
    co_await engine::GameSeconds(lifetime);
    // Whichever timer ends first removes the handle; the other's erase then finds nothing, which
    // does no harm.
    std::erase(sfxList, handle);
    Audio().StopEffect(handle);
}

void AudioController::SetSfxVolume(float amount) {
    auto& audio = Audio();
    for (platform::EffectHandle handle : sfxList)
        audio.SetEffectVolume(handle, amount);
}

void AudioController::Vibrate() {
    if (Vibration() && gDevices.vibration)
        gDevices.vibration->Vibrate();
}

void AudioController::HoldForVideo(bool held) {
    heldForVideo_ = held;
    Audio().SetMusicOn(!held);
    Audio().SetEffectsOn(!held);
}

void PlayMusicOnStart::Start() {
    if (auto* audio = AudioController::Instance())
        audio->PlayMusic(clip, loop);
}

void HotelMusic::Play(const std::string& clip) {
    auto* audio = AudioController::Instance();
    // The comparison is with the track last asked for, heard or not, so a repeated request is
    // dropped even while music is off. An empty clip leaves the present tune alone.
    if (audio && !clip.empty() && audio->musicClip() != clip)
        audio->PlayMusic(clip, true);
}

void HotelMusic::Start() {
    Play(lobbyClip);
}

void HotelMusic::OnEnable() {
    if (auto* bus = MessageManager::Instance()) {
        bus->AddSubcriber(KivMessageType::OnGameStart, this);
        bus->AddSubcriber(KivMessageType::OnGoToHomeScreen, this);
    }
}

void HotelMusic::OnDisable() {
    if (auto* bus = MessageManager::Instance()) {
        bus->RemoveSubcriber(KivMessageType::OnGameStart, this);
        bus->RemoveSubcriber(KivMessageType::OnGoToHomeScreen, this);
    }
}

void HotelMusic::Handle(const Message& message) {
    // OnEnable subscribes to two types only, so anything but a game start means the way home.
    Play(message.type == KivMessageType::OnGameStart ? levelClip : lobbyClip);
}

} // namespace brellow
