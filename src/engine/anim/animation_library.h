#pragma once
// Skeleton data and clip sets by name, read once and shared by every component that names them.
// Cleared when the engine shuts down.
#include "engine/anim/skeleton_data.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

class AnimationLibrary {
public:
    static AnimationLibrary& Current();

    // Reads every "<name>.rig.xml" in `folder` with its .skins.xml and .clips.xml as skeleton <name>,
    // and every other "<name>.clips.xml" as clip set <name>. Stops at the first error.
    bool LoadFolder(const std::string& folder, std::string& error);
    void Add(const std::string& name, std::shared_ptr<const SkeletonData> data);
    void Add(const std::string& name, std::shared_ptr<const ClipSet> clips);
    std::shared_ptr<const SkeletonData> FindSkeleton(const std::string& name) const;
    std::shared_ptr<const ClipSet> FindClips(const std::string& name) const;
    void Clear();

private:
    std::map<std::string, std::shared_ptr<const SkeletonData>> skeletons_;
    std::map<std::string, std::shared_ptr<const ClipSet>> clipSets_;
};

} // namespace engine
