#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ks {

enum class WavFormat { Pcm16, Float32 };

// Writes rendered audio (interleaved samples in [-1, 1]) as a WAV file.
class WavWriter {
public:
    // The whole file's bytes; 16-bit samples are clamped to [-1, 1] and rounded.
    static std::vector<std::uint8_t> encode(const std::vector<float>& samples, int channels,
                                            int sampleRate, WavFormat format);
    // Replaces the file atomically.
    static void write(const std::string& path, const std::vector<float>& samples, int channels,
                      int sampleRate, WavFormat format);
};

} // namespace ks
