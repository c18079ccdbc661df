#include "engine/anim/clip_player.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Bounds how many queued entries can start in one step (each short clip ending inside the step).
constexpr int kMaxStartsPerStep = 16;

// When the entry after `e` should start, counted in `e`'s own time.
float EndOf(const TrackEntry& e) {
    const float length = e.clip->length;
    if (!e.loop)
        return length;
    return (std::floor(e.time / length) + 1) * length; // a wrap that just happened began a new play
}
} // namespace

float TrackEntry::LocalTime() const {
    return clip ? clip->LocalTime(time) : 0;
}

ClipPlayer::Track& ClipPlayer::At(int track) {
    const size_t i = size_t(std::max(0, track));
    if (tracks_.size() <= i)
        tracks_.resize(i + 1);
    return tracks_[i];
}

void ClipPlayer::Set(int track, const Clip& clip, bool loop) {
    Track& t = At(track);
    t.queue.clear();
    t.idle = 0;
    t.current = TrackEntry{&clip, loop};
}

void ClipPlayer::Add(int track, const Clip& clip, bool loop, float delay) {
    Track& t = At(track);
    TrackEntry e{&clip, loop};
    if (!t.queue.empty())
        e.startAt = t.queue.back().clip->length + delay; // its predecessor starts from 0
    else if (t.current.clip)
        e.startAt = EndOf(t.current) + delay;
    else
        e.startAt = std::max(0.0f, delay) + t.idle;
    t.queue.push_back(e);
}

void ClipPlayer::Clear(int track) {
    if (track >= 0 && size_t(track) < tracks_.size())
        tracks_[size_t(track)] = Track{};
}

void ClipPlayer::SetSpeed(int track, float speed) {
    if (track >= 0 && size_t(track) < tracks_.size() && tracks_[size_t(track)].current.clip)
        tracks_[size_t(track)].current.speed = speed;
}

void ClipPlayer::ClearAll() {
    tracks_.clear();
}

const TrackEntry* ClipPlayer::Current(int track) const {
    if (track < 0 || size_t(track) >= tracks_.size() || !tracks_[size_t(track)].current.clip)
        return nullptr;
    return &tracks_[size_t(track)].current;
}

void ClipPlayer::Advance(float dt, std::vector<Completion>& completed) {
    for (size_t i = 0; i < tracks_.size(); ++i) {
        Track& t = tracks_[i];
        float step = dt;
        for (int starts = 0; starts <= kMaxStartsPerStep; ++starts) {
            if (!t.current.clip) {
                if (t.queue.empty())
                    break;
                t.idle += step;
                if (t.idle < t.queue.front().startAt)
                    break;
                step = t.idle - t.queue.front().startAt; // played on by what is left of the step
                t.current = t.queue.front();
                t.queue.pop_front();
                t.idle = 0;
                continue;
            }
            TrackEntry& cur = t.current;
            const float before = cur.time;
            cur.time += step * cur.speed;
            const float length = cur.clip->length;
            if (cur.loop) {
                if (std::floor(cur.time / length) > std::floor(before / length))
                    completed.push_back({int(i), cur.clip});
            } else if (!cur.completed && cur.time >= length) {
                cur.completed = true;
                completed.push_back({int(i), cur.clip});
            }
            if (t.queue.empty() || cur.time < t.queue.front().startAt)
                break;
            // The next entry takes over, carrying the time past its start (in step seconds).
            step = cur.speed > 0 ? (cur.time - t.queue.front().startAt) / cur.speed : 0;
            t.current = t.queue.front();
            t.queue.pop_front();
        }
    }
}

} // namespace engine
