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
    bool isTrack = false; // an "MTrk" chunk
    bool ended = true;    // a track's last event is its end-of-track event
};

// The chunks of a file that libsmf can be handed, in file order, and what had
// to be mended to get them. Its reader trusts the framing of what it reads: it
// stops on an assertion at a track that ends without its end-of-track event
// and reads past a chunk that the file cuts short. So the framing alone is
// walked first, nothing read from it: every track chunk lies inside the file
// and is a run of whole events (a delta time, then a channel message, a
// system-exclusive block or a meta event), and the end-of-track event, where
// there is none, is for the reader to add. Bytes after the last whole chunk
// (too few for a chunk, or a chunk of another kind cut short) are left over,
// as other readers leave them. Headers and what the events mean are left to
// libsmf.
struct Framing {
    std::vector<ChunkSpan> chunks;
    std::size_t trailingBytes = 0;
};
std::optional<Framing> frameChunks(const std::vector<std::uint8_t>& bytes);

// A whole track chunk's events as libsmf can read them: ended with the
// end-of-track event where it was missing, every message with its status
// byte (no running status), and without escaped bytes (0xF7 events), on
// which libsmf stops with an assertion; they carry messages for a device,
// never notes, and their delta times go to the next event.
std::vector<std::uint8_t> readableTrack(const std::uint8_t* data, std::size_t size);

// The standard MIDI file inside a RIFF "RMID" file (its "data" chunk), or
// nothing when the RIFF framing is broken or holds no such chunk.
std::optional<std::vector<std::uint8_t>> unwrapRiff(const std::vector<std::uint8_t>& bytes);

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
