/*
 * Runs AudioClipLoader on files that each test writes into its own temporary directory, and on one
 * sample from the assets. WavWriter supplies files with exact float samples, while writeSoundFile
 * goes through libsndfile for other containers and encodings. The single-file tests check name,
 * rate, samples and errors; the directory tests check which files are taken, their order, and
 * which error comes out.
 */
#include "platform/sndfile/AudioClipLoader.h"

#include "platform/Files.h"
#include "platform/sndfile/WavWriter.h"
#include "support/TempDir.h"

#include <sndfile.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A tenth of a second of a quiet tone in the given container and encoding.
void writeSoundFile(const std::string& path, int format) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT leaves only this helper, not the test that called it; it also needs the function to
    // return void.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // 4410 samples at 44100 Hz make the tenth of a second.
    std::vector<float> tone(4410);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // A ramp from 0 to 0.2475 that starts again after 100 samples, so 441 times a second.
        tone[i] = 0.25f * static_cast<float>(i % 100) / 100.0f;
    }
    sf_writef_float(file, tone.data(), static_cast<sf_count_t>(tone.size()));
    // Closing completes the file, so it has to happen before a loader opens it.
    sf_close(file);
}

std::vector<std::string> namesOf(const std::vector<std::shared_ptr<const AudioClip>>& clips) {
    std::vector<std::string> names;
    for (const auto& clip : clips) {
        names.push_back(clip->name);
    }
    return names;
}

TEST(AudioClipLoaderTest, ReadsAWavFileAsAClipNamedAfterItsStem) {
    test::TempDir dir;
    const std::vector<float> samples = {0.0f, 0.25f, -0.5f, 1.0f, -1.0f};
    WavWriter::write(dir.file("C#3.wav"), samples, 1, 22050, WavFormat::Float32);

    const auto clip = AudioClipLoader::load(dir.file("C#3.wav"));
    EXPECT_EQ(clip->name, "C#3");
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->samples, samples);
}

TEST(AudioClipLoaderTest, MixesSeveralChannelsDownToTheirMean) {
    test::TempDir dir;
    // The samples are interleaved left and right, so the three frames average to (0.5 - 0.1) / 2 =
    // 0.2, (1.0 + 0.0) / 2 = 0.5 and (-0.4 - 0.2) / 2 = -0.3.
    WavWriter::write(dir.file("A2.wav"), {0.5f, -0.1f, 1.0f, 0.0f, -0.4f, -0.2f}, 2, 44100,
                     WavFormat::Float32);

    const auto clip = AudioClipLoader::load(dir.file("A2.wav"));
    ASSERT_EQ(clip->samples.size(), 3u);
    EXPECT_FLOAT_EQ(clip->samples[0], 0.2f);
    EXPECT_FLOAT_EQ(clip->samples[1], 0.5f);
    EXPECT_FLOAT_EQ(clip->samples[2], -0.3f);
}

TEST(AudioClipLoaderTest, ReadsACommittedVorbisSample) {
    const auto clip = AudioClipLoader::load(std::string(KS_SOURCE_DIR) + "/assets/samples/C1.ogg");
    EXPECT_EQ(clip->name, "C1");
    EXPECT_EQ(clip->sampleRate, 44100);
    // Three seconds at 44100 Hz. The number belongs to the committed file and changes with it.
    EXPECT_EQ(clip->samples.size(), 132300u);
}

TEST(AudioClipLoaderTest, ABrokenOrEmptyFileThrowsNamingIt) {
    test::TempDir dir;
    Files::writeText(dir.file("C3.ogg"), "this is not audio");
    WavWriter::write(dir.file("D3.wav"), {}, 1, 44100, WavFormat::Pcm16);

    // Three ways to fail: text under an audio extension, a WAV file without a frame, and E3.ogg,
    // which was never written.
    for (const std::string& path : {dir.file("C3.ogg"), dir.file("D3.wav"), dir.file("E3.ogg")}) {
        try {
            AudioClipLoader::load(path);
            // Reached only when load returned without throwing.
            ADD_FAILURE() << path << " loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(path));
        }
    }
}

TEST(AudioClipLoaderTest, LoadsTheAudioFilesOfADirectorySortedByName) {
    test::TempDir dir;
    // The files are written against the name order, and one has an extension in capitals, so
    // neither creation order nor a case-sensitive match would pass. The text file must be left out
    // without an error.
    writeSoundFile(dir.file("F#1.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    writeSoundFile(dir.file("D#1.WAV"), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeSoundFile(dir.file("C1.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    Files::writeText(dir.file("README.txt"), "not a clip");

    const auto clips = AudioClipLoader::loadDirectory(dir.path());
    EXPECT_THAT(namesOf(clips), ElementsAre("C1", "D#1", "F#1"));
    for (const auto& clip : clips) {
        EXPECT_EQ(clip->samples.size(), 4410u) << clip->name;
    }
}

// The files decode on several threads; a broken one among them is still the
// error, naming it, and the first in name order when several are broken.
TEST(AudioClipLoaderTest, ADirectoryWithABrokenFileThrowsNamingTheFirst) {
    test::TempDir dir;
    for (const char* name : {"A1.ogg", "B1.ogg", "D1.ogg", "E1.ogg", "F1.ogg", "G1.ogg"}) {
        writeSoundFile(dir.file(name), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    }
    // By name the two broken files come third and fourth, after A1 and B1, so good files lie on
    // both sides of them. Whichever thread fails first, the error has to name C1.
    Files::writeText(dir.file("C1.ogg"), "this is not audio");
    Files::writeText(dir.file("C2.ogg"), "nor this");
    try {
        AudioClipLoader::loadDirectory(dir.path());
        ADD_FAILURE() << "a broken directory loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr(dir.file("C1.ogg")));
    }
}

} // namespace
} // namespace ks
