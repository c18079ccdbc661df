#pragma once
// Reads just enough of a standard MIDI file to know how long the music is.
#include <cstdint>
#include <span>

namespace bake {

// Seconds from the start to the last note-off (a note-on of velocity 0 counts as one), following
// every tempo change. Throws Error for anything that is not a well-formed MIDI file.
double MusicalLength(std::span<const uint8_t> midi);

} // namespace bake
