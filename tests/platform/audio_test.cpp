#include "platform/audio.h"
#include "platform/files.h"
#include "platform/vibration.h"
#include "support.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;
using namespace platform;
using engine::LogLevel;
using platform::test::LogCapture;
using platform::test::TempFolder;

namespace {

// A short 16-bit mono tone as a .wav file.
std::string ToneWav(double seconds) {
    const int rate = 22050;
    const auto samples = static_cast<uint32_t>(seconds * rate);
    std::string out;
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    out += "RIFF";
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))));
    return out;
}

struct Assets : TempFolder {
    Assets() {
        fs::create_directories(path / "sound/effects");
        fs::create_directories(path / "sound/music");
        for (const char* id :
             {"sound/effects/coin", "sound/effects/ring", "sound/music/lobby", "sound/music/level"})
            EXPECT_TRUE(WriteFileAtomic(path / (std::string(id) + ".wav"), ToneWav(0.2)));
    }
};

// The rules that every device form shares, seen through the recording one: one looping track at a time,
// the switches, effects cut short by a duration, and time held in the background not counted.
TEST(RecordingAudio, RecordsWhatPlaysUnderTheSwitches) {
    Assets assets;
    double now = 10;
    RecordingAudio audio(assets.path, [&] { return now; });

    audio.PlayMusic("sound/music/lobby");
    audio.PlayMusic("sound/music/lobby"); // already playing: no restart
    now = 11;
    audio.PlayMusic("sound/music/level", true, 1.5f);
    EXPECT_EQ(audio.music(), "sound/music/level");
    EXPECT_EQ(audio.sounding(), "sound/music/level");

    audio.SetMusicOn(false);
    EXPECT_EQ(audio.sounding(), "");
    audio.PlayMusic("sound/music/lobby"); // remembered, not played
    EXPECT_EQ(audio.sounding(), "");
    now = 12;
    audio.SetMusicOn(true);
    EXPECT_EQ(audio.sounding(), "sound/music/lobby");

    const EffectHandle once = audio.PlayEffect("sound/effects/coin");
    const EffectHandle looping = audio.PlayEffect("sound/effects/ring", true);
    const EffectHandle timed = audio.PlayEffect("sound/effects/ring", true, 2.0f);
    EXPECT_NE(once, 0u);
    EXPECT_FALSE(audio.IsPlaying(once));
    EXPECT_TRUE(audio.IsPlaying(looping));
    EXPECT_TRUE(audio.IsPlaying(timed));
    now = 13.5;
    audio.SetPaused(true);
    now = 100; // away: the duration does not run
    audio.SetPaused(false);
    EXPECT_TRUE(audio.IsPlaying(timed));
    now = 100.6;
    EXPECT_FALSE(audio.IsPlaying(timed));
    EXPECT_TRUE(audio.IsPlaying(looping));
    audio.StopEffect(looping);
    EXPECT_FALSE(audio.IsPlaying(looping));
    audio.StopEffect(0);
    EXPECT_FALSE(audio.IsPlaying(0));

    const EffectHandle beforeOff = audio.PlayEffect("sound/effects/ring", true);
    audio.SetEffectsOn(false);
    EXPECT_FALSE(audio.IsPlaying(beforeOff));
    EXPECT_EQ(audio.PlayEffect("sound/effects/coin"), 0u);
    audio.SetEffectsOn(true);
    audio.StopMusic();
    EXPECT_EQ(audio.music(), "");

    struct Expected {
        double time;
        std::string id;
        bool music, loop;
        float duration;
    };
    const Expected expected[] = {
        {10, "sound/music/lobby", true, true, 0},      {11, "sound/music/level", true, true, 0},
        {12, "sound/music/lobby", true, true, 0},      {12, "sound/effects/coin", false, false, 0},
        {12, "sound/effects/ring", false, true, 0},    {12, "sound/effects/ring", false, true, 2},
        {100.6, "sound/effects/ring", false, true, 0},
    };
    ASSERT_EQ(audio.played().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& p = audio.played()[i];
        EXPECT_EQ(p.time, expected[i].time) << i;
        EXPECT_EQ(p.id, expected[i].id) << i;
        EXPECT_EQ(p.music, expected[i].music) << i;
        EXPECT_EQ(p.loop, expected[i].loop) << i;
        EXPECT_EQ(p.duration, expected[i].duration) << i;
    }
}

// A sound without a file is an error, reported once per id, and plays nothing; ids cannot leave the
// assets folder.
TEST(RecordingAudio, UnknownSoundsAreReportedOnce) {
    Assets assets;
    LogCapture log;
    engine::AllowError("unknown sound");
    RecordingAudio audio(assets.path, [] { return 0.0; });
    EXPECT_EQ(audio.PlayEffect("sound/effects/missing"), 0u);
    EXPECT_EQ(audio.PlayEffect("sound/effects/missing"), 0u);
    EXPECT_EQ(audio.PlayEffect("../outside"), 0u);
    audio.PlayMusic("sound/music/missing");
    EXPECT_EQ(audio.music(), "");
    EXPECT_TRUE(audio.played().empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "sound/effects/missing"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "../outside"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "sound/music/missing"), 1);

    Result<fs::path> ogg = FindSound(assets.path, "sound/effects/coin");
    ASSERT_TRUE(ogg);
    EXPECT_EQ(ogg->extension(), ".wav");
    ASSERT_TRUE(WriteFileAtomic(assets / "sound/effects/coin.ogg", "x"));
    EXPECT_EQ(FindSound(assets.path, "sound/effects/coin")->extension(), ".ogg");
}

// Lengths come from the file headers: a WAV's data over its byte rate, an Ogg's last granule over its
// rate; anything else is refused. Per-effect volumes stay with their effect.
TEST(RecordingAudio, KnowsSoundLengthsAndEffectVolumes) {
    Assets assets;
    ASSERT_TRUE(WriteFileAtomic(assets / "sound/effects/long.wav", ToneWav(2.5)));
    // A minimal Ogg stream: the Vorbis identification header (rate 48000) and a last page at granule 72000.
    std::string ogg = "OggS";
    ogg += std::string(24, '\0');
    ogg += "\x01vorbis";
    ogg += std::string("\0\0\0\0\x02\x80\xbb\0\0", 9); // version 0, 2 channels, 48000 Hz
    ogg += "OggS";
    ogg += std::string(2, '\0');
    const uint64_t granule = 72000;
    ogg.append(reinterpret_cast<const char*>(&granule), 8);
    ogg += std::string(16, '\0');
    ASSERT_TRUE(WriteFileAtomic(assets / "sound/effects/tune.ogg", ogg));
    ASSERT_TRUE(WriteFileAtomic(assets / "sound/effects/noise.wav", "not a sound"));

    LogCapture log;
    engine::AllowError("can't be read");
    RecordingAudio audio(assets.path, [] { return 0.0; });
    EXPECT_NEAR(*audio.Length("sound/effects/long"), 2.5, 1e-3);
    EXPECT_NEAR(*audio.Length("sound/effects/tune"), 1.5, 1e-9);
    EXPECT_FALSE(audio.Length("sound/effects/noise"));
    EXPECT_FALSE(audio.Length("sound/effects/noise")); // reported once
    EXPECT_EQ(log.Count(LogLevel::Error, "sound/effects/noise"), 1);

    const EffectHandle a = audio.PlayEffect("sound/effects/ring", true);
    const EffectHandle b = audio.PlayEffect("sound/effects/ring", true);
    audio.SetEffectVolume(a, 0);
    EXPECT_EQ(audio.effectVolume(a), 0);
    EXPECT_EQ(audio.effectVolume(b), 1);
    audio.SetEffectVolume(b, 7);
    EXPECT_EQ(audio.effectVolume(b), 1);
    audio.StopEffect(a);
    EXPECT_EQ(audio.effectVolume(a), -1);
}

bool PlayingWithin(Audio& audio, EffectHandle h, bool want, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (audio.IsPlaying(h) != want) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Through SDL_mixer on SDL's dummy device, which plays in real time into nothing: a looping effect with
// a duration stops by itself, one without goes on until stopped.
TEST(DesktopAudio, PlaysThroughTheMixer) {
    Assets assets;
    LogCapture log;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = OpenDesktopAudio(assets.path);
    ASSERT_TRUE(audio->audible());

    const EffectHandle timed = audio->PlayEffect("sound/effects/ring", true, 0.3f);
    const EffectHandle looping = audio->PlayEffect("sound/effects/coin", true);
    ASSERT_NE(timed, 0u);
    ASSERT_NE(looping, timed);
    EXPECT_TRUE(audio->IsPlaying(timed));
    EXPECT_TRUE(PlayingWithin(*audio, timed, false, 2.0));
    EXPECT_TRUE(audio->IsPlaying(looping)); // 0.2 s long, still going round
    audio->StopEffect(looping);
    EXPECT_FALSE(audio->IsPlaying(looping));

    const EffectHandle once = audio->PlayEffect("sound/effects/coin");
    EXPECT_TRUE(PlayingWithin(*audio, once, false, 2.0));
    audio->PlayMusic("sound/music/lobby", true, 0.2f);
    audio->SetMusicVolume(0.5f);
    audio->SetPaused(true);
    audio->SetPaused(false);
    audio->StopMusic(0.1f);
    EXPECT_EQ(engine::UnexpectedErrorCount(), 0);
    unsetenv("SDL_AUDIODRIVER");
}

// With no device at all the game goes on silently: one line says so and every call still works.
TEST(DesktopAudio, WithoutADeviceEveryCallStillWorks) {
    Assets assets;
    LogCapture log;
    setenv("SDL_AUDIODRIVER", "none", 1);
    auto audio = OpenDesktopAudio(assets.path);
    EXPECT_FALSE(audio->audible());
    EXPECT_EQ(log.Count(LogLevel::Info, "plays silently"), 1);
    audio->PlayMusic("sound/music/lobby");
    EXPECT_EQ(audio->music(), "sound/music/lobby");
    const EffectHandle h = audio->PlayEffect("sound/effects/coin", true, 1);
    EXPECT_FALSE(audio->IsPlaying(h));
    audio->StopEffect(h);
    audio->SetEffectsOn(false);
    audio->SetPaused(true);
    audio->StopMusic(1);
    EXPECT_EQ(engine::UnexpectedErrorCount(), 0);
    unsetenv("SDL_AUDIODRIVER");

    // No motor here either; buzzing is harmless.
    OpenDesktopVibration()->Vibrate();
    RecordingVibration buzz;
    buzz.Vibrate();
    EXPECT_EQ(buzz.count(), 1);
}

} // namespace
