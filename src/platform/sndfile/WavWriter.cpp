/*
 * Turns float samples into a complete WAV file in memory and passes the bytes to
 * Files::writeBytes. encode checks the frames and the size, then lets libsndfile write through
 * callbacks whose user pointer is a local MemoryFile. libsndfile goes back to the header once the
 * data's length is known, so seeking has to work and sf_close has to come before the bytes are
 * taken.
 */
#include "platform/sndfile/WavWriter.h"

#include "platform/Files.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ks {

namespace {

// libsndfile writes into this through its virtual I/O, so that the file is
// then written whole and renamed into place like every other file.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // Shared by read, write and seek; a seek may put it beyond the last byte.
    sf_count_t position = 0;

    static MemoryFile& of(void* user) { return *static_cast<MemoryFile*>(user); }

    static sf_count_t length(void* user) { return static_cast<sf_count_t>(of(user).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        MemoryFile& file = of(user);
        // Whatever is neither SEEK_SET nor SEEK_CUR counts from the end: with 100 bytes, an offset
        // of -20 lands at 80. A result before the start becomes 0.
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? file.position
                                                     : length(user);
        file.position = std::max<sf_count_t>(0, base + offset);
        return file.position;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user) {
        MemoryFile& file = of(user);
        const sf_count_t available = std::max<sf_count_t>(0, length(user) - file.position);
        const sf_count_t taken = std::min(count, available);
        std::memcpy(out, file.bytes.data() + file.position, static_cast<std::size_t>(taken));
        file.position += taken;
        return taken;
    }
    static sf_count_t write(const void* in, sf_count_t count, void* user) {
        MemoryFile& file = of(user);
        const auto end = static_cast<std::size_t>(file.position + count);
        // Writing inside the bytes overwrites them in place, as for a header written again. Only
        // running past the end grows the vector: 10 bytes at position 40 of 44 make it 50 long.
        if (end > file.bytes.size()) {
            file.bytes.resize(end);
        }
        std::memcpy(file.bytes.data() + file.position, in, static_cast<std::size_t>(count));
        file.position += count;
        return count;
    }
    static sf_count_t tell(void* user) { return of(user).position; }
};

// Full scale is 32767 both ways, so that a mix that reaches -1 and 1 stays symmetric.
std::vector<short> toPcm16(const std::vector<float>& samples) {
    std::vector<short> result(samples.size());
    std::transform(samples.begin(), samples.end(), result.begin(), [](float sample) {
        // Clamping comes first so that the result fits a short: 2.0 becomes 32767, -2.0 becomes
        // -32767, and 0.5 is 16383.5, rounded away from zero to 16384.
        return static_cast<short>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    });
    return result;
}

} // namespace

std::vector<std::uint8_t> WavWriter::encode(const std::vector<float>& samples, int channels,
                                            int sampleRate, WavFormat format) {
    // The channel test stands first, so the remainder is not taken with 0. Three samples for two
    // channels are refused; an empty vector passes as zero frames.
    if (channels < 1 || sampleRate < 1 || samples.size() % static_cast<std::size_t>(channels)) {
        throw std::invalid_argument("WAV data needs whole frames of at least one channel");
    }
    // The chunk sizes are 32-bit.
    const std::uint64_t dataBytes = samples.size() * (format == WavFormat::Pcm16 ? 2 : 4);
    // Some room is kept below the limit because the RIFF size covers the header chunks as well as
    // the data.
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 64) {
        throw std::invalid_argument("WAV data is too long for one file");
    }
    SF_VIRTUAL_IO io{MemoryFile::length, MemoryFile::seek, MemoryFile::read, MemoryFile::write,
                     MemoryFile::tell};
    // Has to outlive the handle, whose callbacks reach it until sf_close returns.
    MemoryFile file;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | (format == WavFormat::Pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SNDFILE* wav = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!wav) {
        throw std::runtime_error(std::string("cannot encode WAV: ") + sf_strerror(nullptr));
    }
    const auto frames =
        static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    // The vector from toPcm16 is a temporary that lives until the end of this statement, long
    // enough for the write. Both calls count frames, so 6 samples in 2 channels are 3.
    const sf_count_t written = format == WavFormat::Pcm16
                                   ? sf_writef_short(wav, toPcm16(samples).data(), frames)
                                   : sf_writef_float(wav, samples.data(), frames);
    // Copied before sf_close, after which the handle can no longer be asked.
    const std::string error = sf_strerror(wav);
    sf_close(wav);
    if (written != frames) {
        throw std::runtime_error("cannot encode WAV: " + error);
    }
    // A member of a local is not moved on return by itself; without std::move the whole file would
    // be copied.
    return std::move(file.bytes);
}

void WavWriter::write(const std::string& path, const std::vector<float>& samples, int channels,
                      int sampleRate, WavFormat format) {
    // encode runs to its end first, so an encoding error throws before the file at the path is
    // touched.
    Files::writeBytes(path, encode(samples, channels, sampleRate, format));
}

} // namespace ks
