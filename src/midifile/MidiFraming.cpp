#include "midifile/MidiFraming.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ks::midi {

namespace {

constexpr std::size_t chunkHeaderSize = 8;
constexpr std::size_t maxQuantityBytes = 4;

// A cursor over one chunk's bytes; every read fails past its end.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return at_ == size_; }
    std::size_t at() const { return at_; }
    std::optional<std::uint8_t> next() {
        if (at_ == size_) {
            return std::nullopt;
        }
        return data_[at_++];
    }
    bool skip(std::size_t count) {
        if (count > size_ - at_) {
            return false;
        }
        at_ += count;
        return true;
    }
    // A variable-length quantity: seven bits a byte, the top bit set on all
    // but the last, at most four bytes.
    std::optional<std::uint32_t> quantity() {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < maxQuantityBytes; ++i) {
            const auto byte = next();
            if (!byte) {
                return std::nullopt;
            }
            value = value << 7 | (*byte & 0x7F);
            if (!(*byte & 0x80)) {
                return value;
            }
        }
        return std::nullopt;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Data bytes after a channel message's status byte.
std::size_t dataBytes(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

bool skipData(Bytes& track, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = track.next();
        if (!byte || *byte & 0x80) {
            return false;
        }
    }
    return true;
}

// One event after its delta time; sets `ended` at the end-of-track event.
bool skipEvent(Bytes& track, std::uint8_t& runningStatus, bool& ended) {
    const auto first = track.next();
    if (!first) {
        return false;
    }
    if (*first == 0xFF) {
        // The standard has a meta event end the running status, but files
        // that carry it past one (a text event among a track's notes) are
        // read by common readers and played by common players; libsmf is
        // handed every message with its status byte (see readableTrack).
        const auto type = track.next();
        const auto length = track.quantity();
        ended = type == 0x2F;
        return type && length && track.skip(*length);
    }
    if (*first == 0xF0 || *first == 0xF7) {
        // libsmf takes a system-exclusive block as the running status.
        runningStatus = 0;
        const auto length = track.quantity();
        return length && track.skip(*length);
    }
    if (*first >= 0xF0) {
        return false; // system common and real-time messages have no place in a file
    }
    if (*first & 0x80) {
        runningStatus = *first;
        return skipData(track, dataBytes(runningStatus));
    }
    // Running status: this byte is the first data byte of a message like the last.
    return runningStatus != 0 && skipData(track, dataBytes(runningStatus) - 1);
}

// Whether the track's events are whole, and whether the last is its end.
std::optional<bool> trackEnds(Bytes track) {
    std::uint8_t runningStatus = 0;
    bool ended = false;
    while (!ended && !track.atEnd()) {
        if (!track.quantity() || !skipEvent(track, runningStatus, ended)) {
            return std::nullopt;
        }
    }
    return ended;
}

void putQuantity(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t bytes[maxQuantityBytes] = {};
    std::size_t count = 0;
    do {
        bytes[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0 && count < maxQuantityBytes);
    while (count > 1) {
        out.push_back(bytes[--count] | 0x80);
    }
    out.push_back(bytes[0]);
}

bool hasTag(const std::uint8_t* at, std::string_view tag) {
    return std::equal(tag.begin(), tag.end(), at);
}

std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[3]) << 24 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[1]) << 8 | bytes[0];
}

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

int bigEndian16(const std::uint8_t* bytes) {
    return bytes[0] << 8 | bytes[1];
}

} // namespace

std::optional<Framing> frameChunks(const std::vector<std::uint8_t>& bytes) {
    Framing framing;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        const std::uint8_t* header = bytes.data() + at;
        const bool isTrack = left >= chunkHeaderSize && hasTag(header, "MTrk");
        const std::uint32_t length = left >= chunkHeaderSize ? bigEndian32(header + 4) : 0;
        if (left < chunkHeaderSize || length > left - chunkHeaderSize) {
            if (isTrack) {
                return std::nullopt; // the notes of a track cut short are not all there
            }
            framing.trailingBytes = left;
            break;
        }
        ChunkSpan chunk{at, chunkHeaderSize + length, isTrack, true};
        if (isTrack) {
            const std::optional<bool> ended = trackEnds(Bytes(header + chunkHeaderSize, length));
            if (!ended) {
                return std::nullopt;
            }
            chunk.ended = *ended;
        }
        framing.chunks.push_back(chunk);
        at += chunk.size;
    }
    return framing;
}

std::vector<std::uint8_t> readableTrack(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t longestDelta = 0x0FFFFFFF;
    constexpr std::uint8_t escape = 0xF7;
    Bytes track(data, size);
    std::vector<std::uint8_t> out;
    std::uint8_t runningStatus = 0;
    bool ended = false;
    std::uint32_t carried = 0; // the delta times of the events left out
    while (!ended && !track.atEnd()) {
        const auto delta = track.quantity();
        const std::size_t start = track.at();
        if (!delta || !skipEvent(track, runningStatus, ended)) {
            break; // not for a track that frameChunks found whole
        }
        carried = std::min(longestDelta, carried + *delta);
        if (data[start] != escape) {
            putQuantity(out, carried);
            // libsmf would take a meta event's status for the next data byte.
            if (data[start] < 0x80) {
                out.push_back(runningStatus);
            }
            out.insert(out.end(), data + start, data + track.at());
            carried = 0;
        }
    }
    if (!ended) {
        putQuantity(out, carried);
        out.insert(out.end(), {0xFF, 0x2F, 0});
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> unwrapRiff(const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t riffHeaderSize = 12; // "RIFF", its length, "RMID"
    if (bytes.size() < riffHeaderSize || !hasTag(bytes.data(), "RIFF") ||
        !hasTag(bytes.data() + 8, "RMID")) {
        return std::nullopt;
    }
    std::size_t at = riffHeaderSize;
    while (bytes.size() - at >= chunkHeaderSize) {
        const std::uint8_t* header = bytes.data() + at;
        const std::uint32_t length = littleEndian32(header + 4);
        if (length > bytes.size() - at - chunkHeaderSize) {
            return std::nullopt;
        }
        const auto data = bytes.begin() + static_cast<std::ptrdiff_t>(at + chunkHeaderSize);
        if (hasTag(header, "data")) {
            return std::vector<std::uint8_t>(data, data + length);
        }
        // RIFF chunks keep to even offsets.
        at += chunkHeaderSize + length + (length & 1);
        if (at > bytes.size()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

FileHeader readHeader(const std::vector<std::uint8_t>& bytes) {
    FileHeader header;
    header.length = bigEndian32(bytes.data() + 4);
    // Fewer than six bytes of header data leave the fields short of the file's own.
    if (header.length >= 6) {
        const std::uint8_t* fields = bytes.data() + chunkHeaderSize;
        header.format = bigEndian16(fields);
        header.tracks = bigEndian16(fields + 2);
        header.division = bigEndian16(fields + 4);
    }
    return header;
}

} // namespace ks::midi
