#pragma once
// Plays clips on numbered tracks, each with a queue: the time keeping that skeletons and animators
// share. Track 0 is the body; higher tracks are layers drawn over it, overriding only what they key.
#include "engine/anim/skeleton_data.h"

#include <deque>
#include <vector>

namespace engine {

struct TrackEntry {
    const Clip* clip = nullptr;
    bool loop = false;
    float time = 0;    // seconds played
    float speed = 1;   // this entry's own speed, on top of the player's
    float startAt = 0; // queued: when the entry before it has played this long (or the idle track waited)
    bool completed = false;
    // The time to sample the clip at.
    float LocalTime() const;
};

class ClipPlayer {
public:
    struct Completion {
        int track;
        const Clip* clip;
    };

    // Plays `clip` on `track` from its start, dropping what was queued there.
    void Set(int track, const Clip& clip, bool loop);
    // Queues `clip` after the last entry of `track`: it starts `delay` seconds after that one's end (for
    // a looping one, the end of its current play). On an empty track it starts after `delay`.
    void Add(int track, const Clip& clip, bool loop, float delay);
    void Clear(int track);
    void ClearAll();
    // Sets the speed of the entry playing on `track` (nothing when none plays).
    void SetSpeed(int track, float speed);
    const TrackEntry* Current(int track) const;

    // Moves every track on by `dt` seconds; clips that reached their end are added to `completed`
    // (a looping one at each wrap).
    void Advance(float dt, std::vector<Completion>& completed);

    // Calls f(track, entry) for each playing entry, lowest track first.
    template <class F>
    void ForEachPlaying(F&& f) const {
        for (size_t i = 0; i < tracks_.size(); ++i)
            if (tracks_[i].current.clip)
                f(int(i), tracks_[i].current);
    }

private:
    struct Track {
        TrackEntry current; // clip == nullptr: empty
        std::deque<TrackEntry> queue;
        float idle = 0; // seconds spent empty with something queued
    };
    Track& At(int track);
    std::vector<Track> tracks_;
};

} // namespace engine
