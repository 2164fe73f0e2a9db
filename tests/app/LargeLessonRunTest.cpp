#include "app/AppOptions.h"
#include "app/HeadlessApp.h"
#include "data/FileParser.h"
#include "lesson/GameManager.h"
#include "platform/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ks {
namespace {

// The lines of a headless run of the script that tell the lesson's start and
// the loading notice; the piece's path reads PIECE.
std::vector<std::string> startLines(const test::TempDir& dir, const std::string& piece) {
    Files::writeText(dir.file("run.script"), "lesson " + piece + " " + dir.file("piece.msm") +
                                                 " \"Test  Piece\"\n"
                                                 "frames 4\nactive loadingNotice\n"
                                                 "frames 1\nactive loadingNotice\n");
    AppOptions options;
    options.headless = true;
    options.script = dir.file("run.script");
    options.dataDirectory = dir.file("data");
    testing::internal::CaptureStdout();
    const int status = HeadlessApp(options).run();
    std::istringstream out(testing::internal::GetCapturedStdout());
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) {
        if (const std::size_t at = line.find(piece); at != std::string::npos) {
            line.replace(at, piece.size(), "PIECE");
        }
        if (line.starts_with("=") || line.find(" I starting lesson ") != std::string::npos ||
            line.find(" I playLessonMusic ") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The headless run waits for the worker that reads a large music file on the
// frame after the read began: the notice shows for that one frame, and the
// demonstration is set up a frame later than a small file's, on every run.
TEST(LargeLessonRun, AHeadlessRunWaitsForTheReadOnTheFrameAfterItBegan) {
    test::TempDir dir;
    MusicData music;
    for (const char* name : {"C4", "D4", "E4"}) {
        music.notes.push_back(
            {name, 0.25f, 0.5f * static_cast<float>(music.notes.size()), 0, 1.0f, 0, 0});
    }
    const std::string text = FileParser::musicToJson(music);
    Files::writeText(dir.file("small.msc"), text);
    // The same notes, made large by a member that nothing reads.
    Files::writeText(dir.file("large.msc"), "{\"padding\": \"" +
                                                std::string(GameManager::readAtOnceBytes, '.') +
                                                "\"," + text.substr(1));

    EXPECT_EQ(
        startLines(dir, dir.file("small.msc")),
        (std::vector<std::string>{"0.033 I starting lesson PIECE", "0.083 I playLessonMusic 0  1",
                                  "= active loadingNotice false", "= active loadingNotice false"}));
    const std::vector<std::string> expected = {
        "0.033 I starting lesson PIECE", "= active loadingNotice true",
        "0.100 I playLessonMusic 0  1", "= active loadingNotice false"};
    EXPECT_EQ(startLines(dir, dir.file("large.msc")), expected);
    EXPECT_EQ(startLines(dir, dir.file("large.msc")), expected);
}

} // namespace
} // namespace ks
