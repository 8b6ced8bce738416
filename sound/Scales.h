#pragma once

#include <array>
#include <cstdint>

namespace vd
{

/** A scale as the pitch classes it holds: bit k of `mask` set means the note k
    semitones above the key belongs to it. */
struct Scale
{
    const char* name;
    uint16_t mask;
};

constexpr int kNumScales = 19;

/** In the order of the "Scale" parameter's choices. */
inline constexpr std::array<Scale, kNumScales> kScales { {
    { "Chromatic",         0xfff },
    { "Major",             0xab5 },
    { "Natural Minor",     0x5ad },
    { "Harmonic Minor",    0x9ad },
    { "Melodic Minor",     0xaad },
    { "Dorian",            0x6ad },
    { "Phrygian",          0x5ab },
    { "Lydian",            0xad5 },
    { "Mixolydian",        0x6b5 },
    { "Locrian",           0x56b },
    { "Major Pentatonic",  0x295 },
    { "Minor Pentatonic",  0x4a9 },
    { "Blues",             0x4e9 },
    { "Whole Tone",        0x555 },
    { "Diminished",        0x6db },
    { "Phrygian Dominant", 0x5b3 },
    { "Hungarian Minor",   0x9cd },
    { "Hirajoshi",         0x18d },
    { "In-Sen",            0x4a3 },
} };

} // namespace vd
