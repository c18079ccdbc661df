/*
 * Exercises the audio controller against a recording audio device, a vibration counter and
 * in-memory preferences, with short silent WAV files in a temporary folder as its clips. The
 * fixture connects these before a test creates the controller through Start, and disconnects them
 * before they are destroyed. Tests then call the controller, advance time with Run and read the
 * outcome from the recording device, the preferences and the controller's own fields. Setting
 * timeScale to 0 stops game time while real time runs on, which tells apart the work done on each
 * clock.
 */
#include "foundation/audio/audio_controller.h"
#include "foundation/util/services.h"
#include "platform/files.h"
#include "view_support.h"

#include <cstdlib>
#include <filesystem>

using namespace brellow;
namespace fs = std::filesystem;

namespace {

// A silent 8 kHz mono WAV of `seconds`.
std::string SilentWav(double seconds) {
    // Two bytes a sample: 2 s gives 16000 samples and 32000 bytes.
    const uint32_t rate = 8000, bytes = static_cast<uint32_t>(seconds * rate) * 2;
    std::string out = "RIFF";
    // Copies the number as it lies in memory, which matches WAV's little-endian fields on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data header, then the samples.
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(bytes);
    out.append(bytes, '\0');
    return out;
}

struct Sounds {
    fs::path path;
    Sounds() {
        // mkdtemp replaces the X's in place, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / "brellow-sounds-XXXXXX").string();
        path = mkdtemp(pattern.data());
        fs::create_directories(path / "sound/effects");
        fs::create_directories(path / "sound/music");
        for (auto [id, seconds] : {std::pair{"sound/effects/work", 2.0},
                                   {"sound/effects/tap", 0.1},
                                   {"sound/music/lobby", 3.0},
                                   {"sound/music/level", 3.0}})
            EXPECT_TRUE(platform::WriteFileAtomic(path / (std::string(id) + ".wav"), SilentWav(seconds)));
    }
    ~Sounds() {
        // With an error code, remove_all reports a failed clean-up there instead of throwing out
        // of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct AudioTest : test::EngineFixture {
    // Must stay above audio, which is built from its path; members are constructed in the order
    // they are declared.
    Sounds sounds;
    platform::RecordingAudio audio{sounds.path};
    platform::RecordingVibration vibration;
    platform::MemoryPreferences prefs;
    AudioController* controller = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        AudioController::Connect({&audio, &vibration});
        Services().preferences = &prefs;
    }
    void TearDown() override {
        // The controller side was given pointers to fixture members, so they are dropped before
        // those members go away.
        AudioController::Connect({});
        ResetServices();
        EngineFixture::TearDown();
    }
    // Kept out of SetUp so that a test can write preferences first and have the controller start
    // from them.
    AudioController& Start() {
        Make("Audio", [&](engine::Object& o) { controller = o.AddComponent<AudioController>(); });
        return *controller;
    }
};

TEST_F(AudioTest, SwitchesLiveInThePreferencesAndOnlyOneCountsAsOn) {
    prefs.SetInt("sfx_audio", 2);
    prefs.SetInt("vibration_audio", 0);
    auto& c = Start();
    EXPECT_TRUE(c.Music()) << "absent is on";
    EXPECT_FALSE(c.SFX()) << "2 is not 1";
    EXPECT_TRUE(c.isSfxMute);
    EXPECT_FALSE(c.Vibration());
    c.Vibrate();
    EXPECT_EQ(vibration.count(), 0);
    c.SetVibration(true);
    c.Vibrate();
    EXPECT_EQ(vibration.count(), 1);
    c.SetMusic(false);
    // The -1 default tells a stored 0 from a key that was never written.
    EXPECT_EQ(prefs.GetInt("music_audio", -1), 0);
    c.SetSFX(true);
    EXPECT_EQ(prefs.GetInt("sfx_audio", -1), 1);
    EXPECT_FALSE(c.isSfxMute);
}

// Music off fades out over a second of real time and then stops; switched back on within that second,
// it must keep playing: the new write takes over from the old fade.
TEST_F(AudioTest, MusicOnAgainWithinTheFadeKeepsPlaying) {
    auto& c = Start();
    c.PlayMusic("sound/music/lobby", true);
    EXPECT_EQ(audio.sounding(), "sound/music/lobby");
    engine.time().timeScale = 0; // fades count real time

    c.SetMusic(false);
    Run(1.2);
    EXPECT_EQ(audio.sounding(), "") << "faded out, then stopped";
    EXPECT_EQ(audio.musicVolume(), 0);

    c.SetMusic(true);
    // The track sounds again at once, while its volume is still to rise to originVol.
    EXPECT_EQ(audio.sounding(), "sound/music/lobby");
    Run(1.2);
    EXPECT_NEAR(audio.musicVolume(), c.originVol, 1e-5);

    c.SetMusic(false);
    // Stops halfway through the one-second fade. The 2 s run after switching on goes well past the
    // moment the old fade would have stopped the track.
    Run(0.5);
    c.SetMusic(true);
    Run(2);
    EXPECT_EQ(audio.sounding(), "sound/music/lobby");
    EXPECT_NEAR(audio.musicVolume(), c.originVol, 1e-5);
}

TEST_F(AudioTest, MusicChosenWhileOffPlaysWhenSwitchedOn) {
    prefs.SetInt("music_audio", 0);
    auto& c = Start();
    EXPECT_TRUE(c.isMusicMute);
    // The choice is remembered although nothing sounds, so SetMusic alone can start it later.
    c.PlayMusic("sound/music/level", true);
    EXPECT_EQ(audio.sounding(), "");
    c.SetMusic(true);
    EXPECT_EQ(audio.sounding(), "sound/music/level");
}

// A looping effect lasts whole plays of its clip: 2 s into 5 s gives 4 s, into 1.5 s nothing. It leaves
// the volume list after that long in real time but sounds until game time has run as far.
TEST_F(AudioTest, LoopingEffectsLastWholePlaysAndFollowBothClocks) {
    auto& c = Start();
    c.PlaySfx("sound/effects/work", true, 1.5f);
    EXPECT_TRUE(c.sfxList.empty());
    c.PlaySfx("sound/effects/work", true, 5);
    ASSERT_EQ(c.sfxList.size(), 1u);
    const platform::EffectHandle work = c.sfxList[0];
    // 3.9 s and then 4.1 s fall either side of the 4 s end.
    Run(3.9);
    EXPECT_TRUE(audio.IsPlaying(work));
    Run(0.2);
    EXPECT_FALSE(audio.IsPlaying(work));
    EXPECT_TRUE(c.sfxList.empty());

    c.PlaySfx("sound/effects/work", true, 4);
    const platform::EffectHandle paused = c.sfxList.at(0);
    engine.time().timeScale = 0;
    // 4.1 s of real time passes with no game time, so the entry goes while the sound stays. The
    // next 4.1 s moves game time past the end as well.
    Run(4.1);
    EXPECT_TRUE(c.sfxList.empty()) << "the list follows real time";
    EXPECT_TRUE(audio.IsPlaying(paused)) << "the sound follows game time";
    engine.time().timeScale = 1;
    Run(4.1);
    EXPECT_FALSE(audio.IsPlaying(paused));
}

TEST_F(AudioTest, EffectsOffSilencesNewOnesOnlyAndVolumeReachesTheLoopsNowPlaying) {
    auto& c = Start();
    c.PlaySfx("sound/effects/work", true, 10);
    const platform::EffectHandle first = c.sfxList.at(0);
    // Reaches the loops in sfxList at the time of the call and is not kept for later ones, as the
    // second copy shows.
    c.SetSfxVolume(0);
    EXPECT_EQ(audio.effectVolume(first), 0);
    c.PlaySfx("sound/effects/work", true, 10);
    const platform::EffectHandle second = c.sfxList.at(1);
    EXPECT_EQ(audio.effectVolume(second), 1) << "a new copy starts at full volume";
    c.SetSfxVolume(1);
    EXPECT_EQ(audio.effectVolume(first), 1);

    // Empties the record of plays but leaves the loops sounding, so played() now lists just what
    // is started after this point.
    audio.Clear();
    c.SetSFX(false);
    c.PlaySfx("sound/effects/tap", false, 0);
    c.PlaySfx("sound/effects/work", true, 10);
    EXPECT_TRUE(audio.played().empty());
    EXPECT_TRUE(audio.IsPlaying(first)) << "what already sounds goes on";
    c.SetSFX(true);
    c.PlaySound("sound/effects/tap");
    ASSERT_EQ(audio.played().size(), 1u);
    EXPECT_EQ(audio.played()[0].id, "sound/effects/tap");
}

} // namespace
