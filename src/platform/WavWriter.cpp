/*
 * Turns interleaved float samples into the bytes of a WAV file, as 16-bit PCM or 32-bit float.
 * encode() checks its input, writes a header whose sizes are worked out beforehand, then appends
 * the samples; write() hands the result to Files. The header is not patched afterwards, so its
 * sums must match the bytes that follow.
 */
#include "platform/WavWriter.h"

#include "platform/Files.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace ks {

namespace {

class ByteWriter {
public:
    void text(std::string_view tag) { bytes.insert(bytes.end(), tag.begin(), tag.end()); }
    // WAV numbers are little-endian whatever the machine.
    template <typename T> void number(T value) {
        // bit_cast needs equal sizes, so T must be 2 or 4 bytes wide; a float keeps its bit
        // pattern.
        const auto bits =
            std::bit_cast<std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>(value);
        // Lowest byte first: the 16-bit value 258 goes out as 2, then 1.
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }
    std::vector<std::uint8_t> bytes;
};

std::int16_t toPcm16(float sample) {
    // Unclamped, 1.5 would scale to 49151, beyond 16 bits. Full scale is symmetric: -1 gives
    // -32767.
    const float clamped = std::clamp(sample, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
}

// The format chunk; float data, not being PCM, carries an (empty) extension
// size and a fact chunk with its frame count.
void writeHeader(ByteWriter& out, int channels, int sampleRate, WavFormat format,
                 std::uint32_t dataBytes) {
    const bool pcm = format == WavFormat::Pcm16;
    const std::uint16_t sampleBytes = pcm ? 2 : 4;
    const auto frameBytes = static_cast<std::uint16_t>(channels * sampleBytes);
    const std::uint32_t formatBytes = pcm ? 16 : 18;
    const std::uint32_t factBytes = pcm ? 0 : 12;
    out.text("RIFF");
    // Counts everything after this field: 4 for the WAVE tag, then each chunk with its 8-byte
    // head. 100 bytes of PCM data give 4 + 24 + 0 + 108 = 136.
    out.number(4 + (8 + formatBytes) + factBytes + (8 + dataBytes));
    out.text("WAVE");
    out.text("fmt ");
    out.number(formatBytes);
    out.number(static_cast<std::uint16_t>(pcm ? 1 : 3));
    out.number(static_cast<std::uint16_t>(channels));
    out.number(static_cast<std::uint32_t>(sampleRate));
    out.number(static_cast<std::uint32_t>(sampleRate) * frameBytes);
    out.number(frameBytes);
    out.number(static_cast<std::uint16_t>(8 * sampleBytes));
    if (!pcm) {
        out.number(std::uint16_t{0});
        out.text("fact");
        out.number(std::uint32_t{4});
        out.number(dataBytes / frameBytes);
    }
    out.text("data");
    out.number(dataBytes);
}

} // namespace

std::vector<std::uint8_t> WavWriter::encode(const std::vector<float>& samples, int channels,
                                            int sampleRate, WavFormat format) {
    // An empty sample list passes and gives a header with no data.
    if (channels < 1 || sampleRate < 1 || samples.size() % static_cast<std::size_t>(channels)) {
        throw std::invalid_argument("WAV data needs whole frames of at least one channel");
    }
    const std::uint64_t dataBytes = samples.size() * (format == WavFormat::Pcm16 ? 2 : 4);
    // The chunk sizes are 32-bit.
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 64) {
        throw std::invalid_argument("WAV data is too long for one file");
    }
    ByteWriter out;
    // The header takes 44 bytes for PCM and 58 for float, so 64 extra bytes cover either without a
    // reallocation.
    out.bytes.reserve(static_cast<std::size_t>(dataBytes) + 64);
    writeHeader(out, channels, sampleRate, format, static_cast<std::uint32_t>(dataBytes));
    for (const float sample : samples) {
        if (format == WavFormat::Pcm16) {
            out.number(toPcm16(sample));
        } else {
            out.number(sample);
        }
    }
    return std::move(out.bytes);
}

void WavWriter::write(const std::string& path, const std::vector<float>& samples, int channels,
                      int sampleRate, WavFormat format) {
    Files::writeBytes(path, encode(samples, channels, sampleRate, format));
}

} // namespace ks
