#pragma once
// Music from ABC notation and sound effects from sox recipes.
#include <cstddef>
#include <filesystem>
#include <vector>

namespace bake {

constexpr int kSampleRate = 44100;
constexpr double kMusicPeakDb = -1; // a ceiling: tunes quieter than this keep their level
constexpr double kMusicSynthGain = 0.7;
constexpr double kEffectPeakDb = -3;

// ABC -> abc2midi -> fluidsynth with `soundfont` -> `out` (.ogg or .wav), exactly as long as the
// music, with the sound that rings on past the end folded onto the start so the file loops cleanly.
void BakeMusic(const std::filesystem::path& abc, const std::filesystem::path& soundfont,
               const std::filesystem::path& out);

// Each line of `recipe` that is not blank or a # comment holds the arguments that follow
// `sox -n -r 44100 -c 1 layer.wav`; the layers are mixed and written to `out` (.ogg or .wav).
void BakeEffect(const std::filesystem::path& recipe, const std::filesystem::path& out);

// Interleaved samples cut to `frames` frames, everything past the end added back in from the start
// (wrapping as often as needed). Shorter input is padded with silence.
std::vector<float> FoldTail(const std::vector<float>& samples, int channels, size_t frames);

// Lowers the samples so that their peak is at most `peakDb` dBFS; false for silence.
bool LimitPeak(std::vector<float>& samples, double peakDb);

} // namespace bake
