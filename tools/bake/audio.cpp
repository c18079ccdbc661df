#include "bake/audio.h"

#include "bake/midi.h"
#include "bake/process.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace bake {
namespace {

static_assert(std::endian::native == std::endian::little, "raw sample files are read as little-endian");

constexpr int kMusicChannels = 2;
constexpr int kEffectChannels = 1;

// The sox arguments that describe the headerless float files passed between the steps.
std::vector<std::string> RawFloat(int channels) {
    const std::string rate = std::to_string(kSampleRate);
    return {"-t", "raw", "-e", "floating-point",        "-b", "32", "-L",
            "-r", rate,  "-c", std::to_string(channels)};
}

// Passes on the lines of a tool's output that contain one of `prefixes`, naming the source file.
void Relay(const std::string& output, const fs::path& source,
           std::initializer_list<std::string_view> prefixes) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        for (auto p : prefixes) {
            if (line.find(p) != std::string::npos) {
                std::cerr << source.string() << ": " << line << "\n";
                break;
            }
        }
    }
}

// How the final file is encoded: 16-bit PCM for WAV, the encoder's defaults for Ogg Vorbis.
std::vector<std::string> OutputEncoding(const fs::path& out) {
    const auto ext = out.extension();
    if (ext == ".wav")
        return {"-e", "signed-integer", "-b", "16"};
    if (ext == ".ogg")
        return {};
    throw Error(out.string() + ": sounds bake to .ogg or .wav");
}

std::string Format(double value) {
    std::ostringstream s;
    s << value;
    return s.str();
}

std::vector<float> ReadRawFloats(const fs::path& file) {
    const std::string raw = ReadFile(file);
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}

// Encodes `input` (sox arguments naming the input) into `out` with its peak at `peakDb` dBFS. Vorbis
// may overshoot that by a few tenths of a dB once decoded, which stays clear of clipping.
void Encode(const std::vector<std::string>& input, const fs::path& source, const fs::path& out,
            std::optional<double> peakDb, const TempDir& work) {
    const fs::path encoded = work / ("encoded" + out.extension().string());
    std::vector<std::string> args{"sox"};
    args.insert(args.end(), input.begin(), input.end());
    for (auto& a : OutputEncoding(out))
        args.push_back(a);
    args.push_back(encoded.string());
    if (peakDb)
        args.insert(args.end(), {"gain", "-n", Format(*peakDb)});
    Relay(RunChecked(args, source).output, source, {"WARN"});
    InstallFile(encoded, out);
}

} // namespace

std::vector<float> FoldTail(const std::vector<float>& samples, int channels, size_t frames) {
    std::vector<float> out(frames * channels, 0.0f);
    if (frames == 0)
        return out;
    const size_t total = samples.size() / channels;
    for (size_t f = 0; f < total; ++f) {
        const size_t to = (f % frames) * channels;
        for (int c = 0; c < channels; ++c)
            out[to + c] += samples[f * channels + c];
    }
    return out;
}

bool LimitPeak(std::vector<float>& samples, double peakDb) {
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    if (peak == 0)
        return false;
    const float limit = static_cast<float>(std::pow(10.0, peakDb / 20.0));
    if (peak > limit)
        for (float& s : samples)
            s *= limit / peak;
    return true;
}

void BakeMusic(const fs::path& abc, const fs::path& soundfont, const fs::path& out) {
    OutputEncoding(out);
    TempDir work;
    const fs::path midi = work / "music.mid";
    const RunResult converted = RunChecked({"abc2midi", abc.string(), "-o", midi.string()}, abc);
    // abc2midi reports problems in its output and still exits with 0. A warning means a bar or voice
    // of the wrong length, which breaks the loop, so it fails the bake too.
    Relay(converted.output, abc, {"Warning", "Error"});
    if (converted.output.find("Error") != std::string::npos ||
        converted.output.find("Warning") != std::string::npos || !fs::exists(midi))
        throw Error(abc.string() + ": abc2midi could not convert it cleanly");

    const std::string midiBytes = ReadFile(midi);
    double seconds = 0;
    try {
        seconds =
            MusicalLength(std::span(reinterpret_cast<const uint8_t*>(midiBytes.data()), midiBytes.size()));
    } catch (const Error& e) {
        throw Error(abc.string() + ": " + e.what());
    }
    const auto frames = static_cast<size_t>(std::llround(seconds * kSampleRate));
    if (frames == 0)
        throw Error(abc.string() + ": the tune has no notes");

    const fs::path rendered = work / "rendered.raw";
    // One fixed gain for every tune: the tunes are balanced against each other by loudness, which
    // levelling each one to its own peak would undo.
    RunChecked({"fluidsynth", "-n", "-i", "-q", "-g", Format(kMusicSynthGain), "-F", rendered.string(), "-T",
                "raw", "-O", "float", "-E", "little", "-r", std::to_string(kSampleRate), soundfont.string(),
                midi.string()},
               abc);
    std::vector<float> loop = FoldTail(ReadRawFloats(rendered), kMusicChannels, frames);
    if (!LimitPeak(loop, kMusicPeakDb))
        throw Error(abc.string() + ": fluidsynth rendered silence");

    const fs::path folded = work / "folded.raw";
    WriteFileAtomically(folded,
                        std::string(reinterpret_cast<const char*>(loop.data()), loop.size() * sizeof(float)));
    std::vector<std::string> input = RawFloat(kMusicChannels);
    input.push_back(folded.string());
    Encode(input, abc, out, std::nullopt, work);
}

void BakeEffect(const fs::path& recipe, const fs::path& out) {
    OutputEncoding(out);
    std::istringstream lines(ReadFile(recipe));
    std::vector<std::vector<std::string>> layers;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        if (args.empty() || args.front().starts_with('#'))
            continue;
        layers.push_back(std::move(args));
    }
    if (layers.empty())
        throw Error(recipe.string() + ": no layers (each line holds the arguments of one sox layer)");

    TempDir work;
    const std::string rate = std::to_string(kSampleRate), channels = std::to_string(kEffectChannels);
    std::vector<std::string> layerFiles;
    for (size_t i = 0; i < layers.size(); ++i) {
        const std::string file = (work / ("layer" + std::to_string(i) + ".wav")).string();
        std::vector<std::string> args{"sox", "-n", "-r", rate, "-c", channels, "-e", "floating-point",
                                      "-b",  "32", file};
        args.insert(args.end(), layers[i].begin(), layers[i].end());
        const RunResult r = Run(args);
        if (r.exitCode != 0)
            throw Error(recipe.string() + ": layer " + std::to_string(i + 1) + " failed:\n" + r.output);
        Relay(r.output, recipe, {"WARN"});
        layerFiles.push_back(file);
    }

    std::string mixed = layerFiles.front();
    if (layerFiles.size() > 1) {
        mixed = (work / "mixed.wav").string();
        std::vector<std::string> args{"sox", "-m"};
        args.insert(args.end(), layerFiles.begin(), layerFiles.end());
        args.insert(args.end(), {"-e", "floating-point", "-b", "32", mixed});
        RunChecked(args, recipe);
    }
    Encode({mixed}, recipe, out, kEffectPeakDb, work);
}

} // namespace bake
