#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ks::midi {

// Where one chunk lies in the file: its eight-byte header (tag and length),
// then its data.
struct ChunkSpan {
    std::size_t offset = 0;
    std::size_t size = 0; // header included
};

// The chunks of a file that libsmf can be handed, in file order, or nothing
// for one it cannot. Its reader trusts the framing of what it reads: it stops
// on an assertion at a track that ends without its end-of-track event and
// reads past a chunk that the file cuts short. So the framing alone is walked
// first, nothing read from it: every chunk lies inside the file, and every
// track chunk is a run of whole events (a delta time, then a channel message,
// a system-exclusive block or a meta event) that ends with the end-of-track
// event. Headers and what the events mean are left to libsmf.
std::optional<std::vector<ChunkSpan>> frameChunks(const std::vector<std::uint8_t>& bytes);

// The header chunk's fields, from a file that starts with "MThd" and is
// well framed. libsmf refuses a header it cannot take but leaks its record
// then, so the header is checked first too.
struct FileHeader {
    std::uint32_t length = 0; // of the header chunk's data; 6 in a whole file
    int format = 0;           // 0: one track, 1: tracks played together, 2: patterns
    int tracks = 0;
    int division = 0; // pulses per beat, or with the top bit set SMPTE frames
};
FileHeader readHeader(const std::vector<std::uint8_t>& bytes);

} // namespace ks::midi
