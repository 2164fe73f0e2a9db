#include "app/AppOptions.h"
#include "app/HeadlessApp.h"
#include "data/FileParser.h"
#include "platform/Files.h"
#include "platform/openal/AudioMeasure.h"
#include "platform/sndfile/AudioClipLoader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ks {
namespace {

// The mix of a headless run with --record: the demonstrated notes must sound
// at their pitches and times.
TEST(Record, DemonstrationSoundsAtItsPitchesAndTimes) {
    test::TempDir dir;
    struct Expected {
        const char* name;
        double hz;
    };
    const Expected notes[] = {{"C4", 261.63}, {"E4", 329.63}, {"G4", 392.00}};
    constexpr double spacing = 0.8;
    MusicData music;
    for (std::size_t i = 0; i < std::size(notes); ++i) {
        NoteData note;
        note.name = notes[i].name;
        note.time = static_cast<float>(i * spacing);
        note.duration = 0.4f;
        note.velocity = 0.8f;
        music.notes.push_back(note);
    }
    // The whole piece is demonstrated at once once the stored progress says so.
    MusicMeta meta;
    meta.progress = 3;
    FileParser::save(music, dir.file("piece.msc"));
    FileParser::saveMeta(meta, dir.file("piece.msm"));
    Files::writeText(dir.file("run.script"), "lesson " + dir.file("piece.msc") + " " +
                                                 dir.file("piece.msm") + "\nrun 4.5\n");

    AppOptions options;
    options.headless = true;
    options.script = dir.file("run.script");
    options.dataDirectory = dir.file("data");
    options.recordPath = dir.file("out.wav");
    ASSERT_EQ(HeadlessApp(options).run(), 0);

    const auto recording = AudioClipLoader::load(dir.file("out.wav"));
    const int rate = recording->sampleRate;
    const std::span<const float> mix(recording->samples);
    const auto at = [rate](double seconds) { return static_cast<std::size_t>(seconds * rate); };
    // The player starts 1 s after the piece is loaded, five frames in.
    const std::int64_t onset = test::firstAbove(mix, 0.01f);
    ASSERT_GE(onset, 0);
    const double start = static_cast<double>(onset) / rate;
    EXPECT_NEAR(start, 5.0 / 60.0 + 1.0, 1.0 / 60.0 + 0.005);

    for (std::size_t i = 0; i < std::size(notes); ++i) {
        const double time = start + static_cast<double>(i) * spacing;
        const double before = test::rmsOf(mix.subspan(at(time - 0.05), at(0.04)));
        const double after = test::rmsOf(mix.subspan(at(time + 0.005), at(0.04)));
        EXPECT_GT(after, 3.0 * before) << notes[i].name << " does not start at " << time;
        const double hz =
            test::periodFrequencyOf(mix.subspan(at(time + 0.1), at(0.3)), rate, notes[i].hz);
        // Within half a semitone: the right note, not its neighbour. (A piano's
        // overtones lie a little sharp, which this measure reads as up to
        // about 35 cents.)
        EXPECT_LT(std::fabs(1200.0 * std::log2(hz / notes[i].hz)), 50.0)
            << notes[i].name << " sounds at " << hz << " Hz";
    }
}

} // namespace
} // namespace ks
