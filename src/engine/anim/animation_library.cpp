/*
 * Keeps loaded skeletons and clip sets in two maps and hands them out as shared pointers to const
 * data. Current makes the one library on first use and ties its end to the engine's shutdown.
 * LoadFolder fills the maps through Add, rigs before loose clip sets, and the Find methods return
 * null for a name they do not hold.
 */
#include "engine/anim/animation_library.h"

#include "engine/core/engine.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace engine {
namespace {
std::unique_ptr<AnimationLibrary> gLibrary;
// True while the running engine holds the shutdown callback; the callback clears it, so a later
// engine gets one of its own.
bool gClearsAtShutdown = false;

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

AnimationLibrary& AnimationLibrary::Current() {
    if (!gLibrary)
        gLibrary = std::make_unique<AnimationLibrary>();
    // The library can be used before an engine exists; the first call that finds one registers the
    // callback.
    if (!gClearsAtShutdown && Engine::Exists()) {
        gClearsAtShutdown = true;
        Engine::Get().AtShutdown([] {
            gLibrary.reset();
            gClearsAtShutdown = false;
        });
    }
    return *gLibrary;
}

bool AnimationLibrary::LoadFolder(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    if (ec) {
        error = folder + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting fixes the load order and which error comes first.
    std::sort(names.begin(), names.end());
    constexpr std::string_view kRig = ".rig.xml", kClips = ".clips.xml";
    // Rigs go in first because the second pass looks in skeletons_. Entries added before an error
    // stay.
    for (auto& n : names) {
        if (!EndsWith(n, kRig))
            continue;
        auto data = std::make_shared<SkeletonData>();
        // "hero.rig.xml" has 12 characters and the suffix 8, so the name is the first 4, "hero".
        const std::string name = n.substr(0, n.size() - kRig.size());
        if (!LoadSkeleton(folder, name, *data, error))
            return false;
        Add(name, std::shared_ptr<const SkeletonData>(std::move(data)));
    }
    for (auto& n : names) {
        if (!EndsWith(n, kClips))
            continue;
        const std::string name = n.substr(0, n.size() - kClips.size());
        if (skeletons_.count(name))
            continue; // read with its rig
        auto set = std::make_shared<ClipSet>();
        if (!LoadClipSet(folder + "/" + n, *set, error))
            return false;
        Add(name, std::shared_ptr<const ClipSet>(std::move(set)));
    }
    return true;
}

void AnimationLibrary::Add(const std::string& name, std::shared_ptr<const SkeletonData> data) {
    skeletons_[name] = std::move(data);
}

void AnimationLibrary::Add(const std::string& name, std::shared_ptr<const ClipSet> clips) {
    clipSets_[name] = std::move(clips);
}

std::shared_ptr<const SkeletonData> AnimationLibrary::FindSkeleton(const std::string& name) const {
    auto it = skeletons_.find(name);
    return it == skeletons_.end() ? nullptr : it->second;
}

std::shared_ptr<const ClipSet> AnimationLibrary::FindClips(const std::string& name) const {
    auto it = clipSets_.find(name);
    return it == clipSets_.end() ? nullptr : it->second;
}

// Data that a component still holds lives on through its shared pointer.
void AnimationLibrary::Clear() {
    skeletons_.clear();
    clipSets_.clear();
}

} // namespace engine
