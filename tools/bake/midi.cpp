/*
 * Works out how many seconds of music a MIDI file holds. A bounds-checked cursor splits the file
 * into chunks, and each track chunk adds its tempo changes and its last note-off to totals shared
 * by all tracks. Ticks become seconds only after the tracks are read, because a tempo change in
 * one track also governs the notes of the others.
 */
#include "bake/midi.h"

#include "bake/process.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bake {
namespace {

constexpr uint32_t kDefaultMicrosPerQuarter = 500000; // 120 beats a minute until a tempo event

// From `tick` on, a quarter note lasts this long, until the next change in tick order.
struct TempoChange {
    uint64_t tick;
    uint32_t microsPerQuarter;
};

// A cursor over borrowed bytes: it copies none of them, so the buffer must outlive it and the
// readers made by Sub.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    size_t pos() const { return pos_; }
    uint8_t Peek() const {
        Need(1);
        return bytes_[pos_];
    }
    uint8_t U8() {
        Need(1);
        return bytes_[pos_++];
    }
    // The bytes 07 A1 20 give 0x07A120, which is 500000. `count` may be at most 4, or the leading
    // bytes are shifted out.
    uint32_t BigEndian(int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 8) | U8();
        return v;
    }
    // A variable-length quantity: seven bits a byte, high bit set on all but the last, at most four bytes.
    uint32_t Varying() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = U8();
            // For the bytes 81 48 this gives 1, then 1 * 128 + 72 = 200.
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return v;
        }
        throw Error("a variable-length number is longer than four bytes");
    }
    void Skip(size_t count) {
        Need(count);
        pos_ += count;
    }
    std::string Tag() {
        Need(4);
        std::string t(reinterpret_cast<const char*>(&bytes_[pos_]), 4);
        pos_ += 4;
        return t;
    }
    // Moves this cursor past the whole length at once, so the parent stays on a chunk boundary
    // however little of the part is read.
    Reader Sub(size_t length) {
        Need(length);
        Reader r(bytes_.subspan(pos_, length));
        pos_ += length;
        return r;
    }

private:
    void Need(size_t count) const {
        // Compared by subtraction because pos_ never passes the end, whereas pos_ + count could
        // wrap.
        if (count > bytes_.size() - pos_)
            throw Error("the file ends in the middle of an event");
    }
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Reads one track, noting its tempo changes and the tick of its last note-off.
void ReadTrack(Reader track, std::vector<TempoChange>& tempos, uint64_t& lastNoteOff) {
    uint64_t tick = 0;
    // Zero means that no status is in force; a real status byte has its high bit set.
    uint8_t running = 0;
    while (!track.AtEnd()) {
        tick += track.Varying();
        // Only peeked at, since under running status this byte is already data and must still be
        // there for the read below.
        const uint8_t first = track.Peek();
        if (first == 0xFF) {
            track.U8();
            const uint8_t type = track.U8();
            const uint32_t length = track.Varying();
            running = 0;
            if (type == 0x2F)
                return; // end of track
            if (type == 0x51 && length == 3) {
                tempos.push_back({tick, track.BigEndian(3)});
            } else {
                track.Skip(length);
            }
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            track.U8();
            track.Skip(track.Varying());
            running = 0;
            continue;
        }
        // After 90 3C 40, an event of just 3C 00 reuses status 0x90, and its velocity of 0 makes
        // it a note-off.
        uint8_t status = running;
        if (first & 0x80) {
            status = track.U8();
            running = status;
        }
        if (!(status & 0x80))
            throw Error("a data byte comes before any status byte");
        const uint8_t kind = status & 0xF0;
        if (kind == 0xF0)
            throw Error("a system message appears inside a track");
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        track.U8(); // key, controller or program
        const uint8_t velocity = dataBytes == 2 ? track.U8() : 0;
        // The maximum, because the tracks share this value and a shorter one read later must not
        // lower it.
        if (kind == 0x80 || (kind == 0x90 && velocity == 0))
            lastNoteOff = std::max(lastNoteOff, tick);
    }
}

} // namespace

double MusicalLength(std::span<const uint8_t> midi) {
    Reader file(midi);
    // 14 bytes are the tag, the length and the six bytes of header data.
    if (midi.size() < 14 || file.Tag() != "MThd")
        throw Error("not a MIDI file (no MThd header)");
    Reader header = file.Sub(file.BigEndian(4));
    header.BigEndian(2); // format: 0, 1 and 2 all keep absolute ticks per track
    const uint32_t trackCount = header.BigEndian(2);
    const uint32_t division = header.BigEndian(2);

    std::vector<TempoChange> tempos;
    uint64_t lastNoteOff = 0;
    uint32_t tracksRead = 0;
    while (!file.AtEnd() && tracksRead < trackCount) {
        const std::string tag = file.Tag();
        Reader chunk = file.Sub(file.BigEndian(4));
        if (tag != "MTrk")
            continue; // unknown chunks are skipped, as the format asks
        ReadTrack(chunk, tempos, lastNoteOff);
        ++tracksRead;
    }
    if (tracksRead == 0)
        throw Error("the MIDI file has no tracks");

    // A division of 0xE728 holds -25 and 40, so 1000 ticks a second, and a last note-off at tick
    // 2500 gives 2.5 seconds.
    if (division & 0x8000) {
        // Time code: frames a second (stored negated) times ticks a frame; tempo does not apply.
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = static_cast<int>(division & 0xFF);
        if (framesPerSecond <= 0 || ticksPerFrame == 0)
            throw Error("the MIDI time division is invalid");
        return static_cast<double>(lastNoteOff) / (framesPerSecond * ticksPerFrame);
    }
    const uint32_t ticksPerQuarter = division;
    if (ticksPerQuarter == 0)
        throw Error("the MIDI time division is zero");

    // The changes were gathered track by track, so they are not yet in time order. A stable sort
    // lets the one read last win when two share a tick.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    double seconds = 0;
    uint64_t at = 0;
    uint32_t micros = kDefaultMicrosPerQuarter;
    // With 480 ticks a quarter, a change to 250000 at tick 960 and a last note-off at 1920, the
    // first 960 ticks take 1 second and the rest 0.5.
    for (const auto& t : tempos) {
        // Later changes affect no counted time, and stopping here keeps lastNoteOff - at from
        // going below zero.
        if (t.tick >= lastNoteOff)
            break;
        seconds += static_cast<double>(t.tick - at) * micros / ticksPerQuarter / 1e6;
        at = t.tick;
        micros = t.microsPerQuarter;
    }
    seconds += static_cast<double>(lastNoteOff - at) * micros / ticksPerQuarter / 1e6;
    return seconds;
}

} // namespace bake
