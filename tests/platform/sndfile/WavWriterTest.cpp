/*
 * Writes WAV files with WavWriter and reads them back through libsndfile, so that the writer is
 * checked against an independent reader. The tests cover exact float storage, rounding and
 * clamping to 16 bits, and the refusal of bad input.
 */
#include "platform/sndfile/WavWriter.h"

#include "support/TempDir.h"

#include <sndfile.h>

#include <gtest/gtest.h>

namespace ks {
namespace {

struct ReadBack {
    SF_INFO info{};
    std::vector<float> samples;
};

ReadBack readBack(const std::string& path) {
    ReadBack result;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &result.info);
    if (!file) {
        // The function returns a value, so ASSERT cannot be used here; a file that does not open
        // records a failure and gives an empty result.
        ADD_FAILURE() << sf_strerror(nullptr);
        return result;
    }
    // libsndfile counts frames, one sample per channel each: 3 stereo frames need room for 6
    // floats.
    result.samples.resize(static_cast<std::size_t>(result.info.frames * result.info.channels));
    sf_readf_float(file, result.samples.data(), result.info.frames);
    sf_close(file);
    return result;
}

TEST(WavWriterTest, FloatFilesKeepEverySampleExactly) {
    test::TempDir dir;
    // 1.5 and -3.0 lie beyond full scale; float files must keep them unclamped.
    const std::vector<float> stereo = {0.1f, -0.2f, 1.5f, -3.0f, 1e-7f, 0.0f};
    WavWriter::write(dir.file("mix.wav"), stereo, 2, 44100, WavFormat::Float32);

    const ReadBack file = readBack(dir.file("mix.wav"));
    EXPECT_EQ(file.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(file.info.channels, 2);
    EXPECT_EQ(file.info.samplerate, 44100);
    EXPECT_EQ(file.info.frames, 3);
    EXPECT_EQ(file.samples, stereo);
}

TEST(WavWriterTest, SixteenBitFilesRoundAndClampToFullScale) {
    test::TempDir dir;
    WavWriter::write(dir.file("mix.wav"), {0.25f, -0.25f, 1.5f, -2.0f, 0.00001f}, 1, 48000,
                     WavFormat::Pcm16);

    const ReadBack file = readBack(dir.file("mix.wav"));
    EXPECT_EQ(file.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(file.info.samplerate, 48000);
    ASSERT_EQ(file.samples.size(), 5u);
    const float step = 1.0f / 32768.0f;
    EXPECT_NEAR(file.samples[0], 0.25f, step);
    EXPECT_NEAR(file.samples[1], -0.25f, step);
    EXPECT_FLOAT_EQ(file.samples[2], 32767.0f / 32768.0f);
    // The clamp is symmetric: -2.0 ends at -32767, not at -32768, the lowest 16-bit value.
    EXPECT_FLOAT_EQ(file.samples[3], -32767.0f / 32768.0f);
    // 0.00001 is about a third of a step and rounds to zero.
    EXPECT_FLOAT_EQ(file.samples[4], 0.0f);
}

TEST(WavWriterTest, RejectsPartialFramesAndKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("mix.wav");
    WavWriter::write(path, {0.5f, 0.5f}, 2, 44100, WavFormat::Float32);

    // Three samples do not fill whole stereo frames. The read at the end shows that the throw left
    // the earlier file as it was.
    EXPECT_THROW(WavWriter::write(path, {0.1f, 0.2f, 0.3f}, 2, 44100, WavFormat::Float32),
                 std::invalid_argument);
    EXPECT_THROW(WavWriter::encode({0.1f}, 0, 44100, WavFormat::Pcm16), std::invalid_argument);
    EXPECT_EQ(readBack(path).samples, (std::vector<float>{0.5f, 0.5f}));
}

} // namespace
} // namespace ks
