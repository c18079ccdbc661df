/*
 * Applies the rules for music and effects before a device hook runs, measures sound files from
 * their headers, and provides a silent device that writes down what it was told to play. A play
 * request has its id resolved by Locate and reaches StartMusic or StartEffect only while the
 * matching switch is on. The current track is remembered even with music off, which is how
 * SetMusicOn can bring a loop back.
 */
#include "platform/audio.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/files.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace platform {

Result<fs::path> FindSound(const fs::path& assets, const std::string& id) {
    Result<fs::path> base = JoinInside(assets, id);
    if (!base)
        return base.status();
    for (const char* extension : {".ogg", ".wav"}) {
        fs::path file = *base;
        // Appends to the whole name, so an id "coin.v2" looks for "coin.v2.ogg"; replace_extension
        // would drop the ".v2".
        file += extension;
        std::error_code ec;
        if (fs::is_regular_file(file, ec))
            return file;
    }
    return Status::NotFound("no sound file " + base->string() + ".ogg or .wav");
}

namespace {
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    // The bytes are little-endian, so the highest is taken first: hex 10 27 00 00 gives 0x2710, or
    // 10000. The cast to uint8_t keeps bytes above 127 from being sign-extended into the others.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}
uint64_t U64(const std::string& b, size_t at) {
    return U32(b, at) | (static_cast<uint64_t>(U32(b, at + 4)) << 32);
}

// Ogg Vorbis: the last page's granule position counts the samples; the identification header
// gives the rate.
Result<double> OggLength(const std::string& b) {
    const size_t id = b.find("\x01vorbis", 0, 7);
    const size_t last = b.rfind("OggS");
    // The rate follows 7 bytes of signature, 4 of version and 1 of channels, so it ends 16 bytes
    // after id. The granule position takes bytes 6 to 13 of the page. These bounds cover both
    // reads below.
    if (id == std::string::npos || id + 16 > b.size() || last == std::string::npos || last + 14 > b.size())
        return Status::Failure("not an Ogg Vorbis file");
    const uint32_t rate = U32(b, id + 12);
    if (rate == 0)
        return Status::Failure("Ogg Vorbis file with a rate of 0");
    // A last position of 96000 at a rate of 48000 gives 2 seconds.
    return static_cast<double>(U64(b, last + 6)) / rate;
}

// PCM WAV: the data chunk's size over the bytes per second of the format chunk.
Result<double> WavLength(const std::string& b) {
    uint32_t byteRate = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string tag = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        if (tag == "fmt " && at + 16 <= b.size())
            byteRate = U32(b, at + 16);
        if (tag == "data") {
            // Also keeps the division below from having a zero divisor.
            if (byteRate == 0)
                return Status::Failure("WAV file without a format before its data");
            return static_cast<double>(size) / byteRate;
        }
        at += 8 + size + (size & 1);
    }
    return Status::Failure("WAV file without data");
}
} // namespace

Result<double> SoundFileLength(const fs::path& file) {
    auto bytes = ReadFile(file);
    if (!bytes)
        return bytes.status();
    const std::string& b = *bytes;
    // The size test comes first because compare throws when its start lies past the end of the
    // string.
    if (b.size() >= 12 && b.compare(0, 4, "OggS") == 0)
        return OggLength(b);
    if (b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WAVE") == 0)
        return WavLength(b);
    return Status::Failure("not an Ogg Vorbis or WAV file: " + file.string());
}

std::optional<double> Audio::Length(const std::string& id) {
    // A missing length is cached too, so a sound that can't be measured is neither read nor logged
    // again.
    if (auto it = lengths_.find(id); it != lengths_.end())
        return it->second;
    std::optional<double> length;
    if (!assets_.empty()) {
        if (const auto file = Locate(id)) {
            if (auto l = SoundFileLength(*file))
                length = *l;
            else
                engine::LogErrorF("the length of sound '{}' can't be read: {}", id, l.error());
        }
    }
    lengths_[id] = length;
    return length;
}

std::optional<fs::path> Audio::Locate(const std::string& id) {
    // An empty path still counts as found, unlike nullopt, so callers go on to the device with an
    // unchecked id.
    if (assets_.empty())
        return fs::path();
    Result<fs::path> file = FindSound(assets_, id);
    if (file)
        return *file;
    // insert reports true only the first time, which keeps an unknown id requested every frame
    // from flooding the log.
    if (reported_.insert(id).second)
        engine::LogErrorF("unknown sound '{}': {}", id, file.error());
    return std::nullopt;
}

void Audio::PlayMusic(const std::string& id, bool loop, float fadeSeconds) {
    // Only a loop asked for again as a loop is left alone; a one-shot, or a loop now wanted once,
    // starts from the beginning.
    if (loop && musicLoop_ && id == music_)
        return;
    // Resolved before any state changes, so an unknown id leaves the current track playing and
    // remembered.
    const auto file = Locate(id);
    if (!file)
        return;
    music_ = id;
    musicLoop_ = loop;
    if (musicOn_)
        StartMusic(id, *file, loop, std::max(fadeSeconds, 0.0f));
}

void Audio::StopMusic(float fadeSeconds) {
    if (music_.empty())
        return;
    music_.clear();
    // With music off, the switch has already ended the track and there is only the name to forget.
    if (musicOn_)
        EndMusic(std::max(fadeSeconds, 0.0f));
}

void Audio::SetMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyMusicVolume(musicVolume_);
}

EffectHandle Audio::PlayEffect(const std::string& id, bool loop, float duration) {
    // Tested before Locate, so an unknown id is not reported while effects are off.
    if (!effectsOn_)
        return 0;
    const auto file = Locate(id);
    if (!file)
        return 0;
    return StartEffect(id, *file, loop, std::max(duration, 0.0f));
}

void Audio::StopEffect(EffectHandle handle) {
    if (handle != 0)
        EndEffect(handle);
}

bool Audio::IsPlaying(EffectHandle handle) const {
    return handle != 0 && EffectSounding(handle);
}

void Audio::SetEffectVolume(EffectHandle handle, float volume) {
    if (handle != 0)
        ApplyEffectVolume(handle, std::clamp(volume, 0.0f, 1.0f));
}

void Audio::SetMusicOn(bool on) {
    if (on == musicOn_)
        return;
    musicOn_ = on;
    if (music_.empty())
        return;
    if (!on) {
        // The name stays in music_ so that a looping track can be found again when the switch
        // comes back on.
        EndMusic(0);
    } else if (musicLoop_) {
        if (const auto file = Locate(music_))
            StartMusic(music_, *file, true, 0);
    } else {
        music_.clear(); // a one-shot track does not come back
    }
}

void Audio::SetEffectsOn(bool on) {
    effectsOn_ = on;
    if (!on)
        EndAllEffects();
}

void Audio::SetPaused(bool paused) {
    // Hold must see strict pairs. In RecordingAudio a second pause would move heldAt_ forward, and
    // a second resume would shift every effect by a time measured from the -1 marker.
    if (paused == paused_)
        return;
    paused_ = paused;
    Hold(paused);
}

// --- recording

RecordingAudio::RecordingAudio(fs::path assets, std::function<double()> now)
    : Audio(std::move(assets)), now_(std::move(now)) {}

double RecordingAudio::Now() const {
    if (now_)
        return now_();
    return engine::Engine::Exists() ? engine::Engine::Get().time().unscaledTime : 0.0;
}

void RecordingAudio::StartMusic(const std::string& id, const fs::path&, bool loop, float) {
    played_.push_back({Now(), id, true, loop, 0});
    sounding_ = id;
}

EffectHandle RecordingAudio::StartEffect(const std::string& id, const fs::path&, bool loop, float duration) {
    const double now = Now();
    played_.push_back({now, id, false, loop, duration});
    const EffectHandle handle = next_++;
    // Forget what is over, so a long run keeps only what still sounds.
    std::erase_if(effects_, [&](const Effect& e) { return !Sounding(e); });
    // A one-shot without a duration is never stored, so its handle is not 0 yet IsPlaying reports
    // false for it at once.
    if (loop || duration > 0)
        effects_.push_back({handle, now, loop, duration});
    return handle;
}

void RecordingAudio::EndEffect(EffectHandle handle) {
    std::erase_if(effects_, [&](const Effect& e) { return e.handle == handle; });
}

void RecordingAudio::ApplyEffectVolume(EffectHandle handle, float volume) {
    for (Effect& e : effects_)
        if (e.handle == handle)
            e.volume = volume;
}

float RecordingAudio::effectVolume(EffectHandle handle) const {
    for (const Effect& e : effects_)
        if (e.handle == handle && Sounding(e))
            return e.volume;
    // Reached for unknown handles and for effects whose duration has run out but which have not
    // been erased yet.
    return -1;
}

// A duration wins over loop, so a looping effect with one still ends. While held, time stands at
// heldAt_, so nothing runs out during a pause.
bool RecordingAudio::Sounding(const Effect& e) const {
    if (e.duration > 0)
        return (heldAt_ >= 0 ? heldAt_ : Now()) < e.start + e.duration;
    return e.loop;
}

bool RecordingAudio::EffectSounding(EffectHandle handle) const {
    for (const Effect& e : effects_)
        if (e.handle == handle)
            return Sounding(e);
    return false;
}

void RecordingAudio::Hold(bool paused) {
    if (paused) {
        heldAt_ = Now();
        return;
    }
    // Time spent held does not count against a duration.
    const double away = Now() - heldAt_;
    // Moving the start keeps the time left: an effect of 3 seconds started at 10, held at 12 and
    // resumed at 20 gets start 18 and ends at 21, one second after the resume.
    for (Effect& e : effects_)
        e.start += away;
    heldAt_ = -1;
}

} // namespace platform
