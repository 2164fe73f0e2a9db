/*
 * Runs the catalogue program as a child process and judges it from outside, by its exit code, its
 * output, its HTTP answers and the files it leaves. Binary starts the program with its output sent
 * to a file; port() polls that file until the server has announced itself. The fixture supplies a
 * small catalogue with one piece for the serve, check and import commands. A test waits for the
 * process to end before it reads the output, so that the text is complete.
 */
#include "midifile/MidiFileWriter.h"
#include "platform/Files.h"
#include "server/CatalogueFiles.h"
#include "server/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ks {
namespace {

using test::musicText;
using test::write;

// keysprout-catalogue run as a process, its output going to a file.
class Binary : public test::ChildProcess {
public:
    // The program's path is put in front before the base class is constructed, which is why the
    // helper is static.
    Binary(std::vector<std::string> arguments, const std::string& output)
        : ChildProcess(withProgram(std::move(arguments)), output) {}
    // The port of the "serving ... on http://host:port" line, once written.
    std::optional<int> port() const {
        // Gives up after 20 seconds and returns nothing, so a server that fails to start fails the
        // test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = output();
            const auto line = text.find("serving ");
            // If "serving " is not there yet, line is npos and this search finds nothing either.
            const auto end = text.find('\n', line);
            // Waiting for the line's end keeps a half-written port from being read, such as 41 of
            // 41234.
            if (line != std::string::npos && end != std::string::npos) {
                return std::stoi(text.substr(text.rfind(':', end) + 1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    static std::vector<std::string> withProgram(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), KS_CATALOGUE_BIN);
        return arguments;
    }
};

class CatalogueBinaryTest : public ::testing::Test {
protected:
    CatalogueBinaryTest() {
        write(dir.file("catalogue/packages.json"),
              R"({"packages": [{"id": "p", "musics": [{"id": "a", "url": "a.msc"}]}]})");
        write(dir.file("catalogue/a.msc"), musicText("", "A"));
    }
    test::TempDir dir;
};

TEST_F(CatalogueBinaryTest, ServesLogsEachRequestAndStopsCleanlyOnASignal) {
    for (const int stopSignal : {SIGTERM, SIGINT}) {
        // Port 0 lets the system choose a free port, so the real one has to be read from the
        // output.
        Binary binary({"serve", "--root", dir.file("catalogue"), "--port", "0"},
                      dir.file("out.txt"));
        ASSERT_TRUE(binary.started());
        const auto port = binary.port();
        ASSERT_TRUE(port) << binary.output();
        httplib::Client http("127.0.0.1", *port);
        const auto catalogue = http.Get("/packages.json");
        ASSERT_TRUE(catalogue);
        EXPECT_EQ(catalogue->status, 200);
        // Asserts only that an answer came, whatever its status; the 404 is checked in the log
        // below.
        ASSERT_TRUE(http.Get("/absent.msc"));
        binary.signal(stopSignal);
        EXPECT_EQ(binary.wait(), 0) << binary.output();
        const std::string output = binary.output();
        // The logged size must equal the length of the body received. The space after it keeps a
        // longer number from matching.
        EXPECT_NE(output.find(" 127.0.0.1 GET /packages.json 200 " +
                              std::to_string(catalogue->body.size()) + " "),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find(" 127.0.0.1 GET /absent.msc 404 0 "), std::string::npos) << output;
    }
}

TEST_F(CatalogueBinaryTest, CheckExitsNonZeroWithOneLinePerProblem) {
    Binary sound({"check", "--root", dir.file("catalogue")}, dir.file("sound.txt"));
    EXPECT_EQ(sound.wait(), 0) << sound.output();

    // Two faults are planted, an id with an underscore and a url without a file, so two lines are
    // expected, in the order of the entries.
    write(dir.file("catalogue/packages.json"), R"({"packages": [{"musics": [
        {"id": "a_1", "url": "a.msc"}, {"id": "b", "url": "missing.msc"}]}]})");
    Binary broken({"check", "--root", dir.file("catalogue")}, dir.file("broken.txt"));
    EXPECT_EQ(broken.wait(), 1);
    const std::string output = broken.output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    EXPECT_TRUE(output.starts_with("packages[0].musics[0]: id \"a_1\"")) << output;

    Binary usage({"check"}, dir.file("usage.txt"));
    EXPECT_NE(usage.wait(), 0) << "--root is required";
}

TEST_F(CatalogueBinaryTest, ImportAddsAPieceThatPassesTheCheckAndRefusesABadFile) {
    test::MidiFileWriter tune;
    // Three notes of 96 ticks, each starting where the one before ends. The import shifts them by
    // -12, one octave down.
    tune.track({{60, 0, 96}, {64, 96, 96}, {67, 192, 96}});
    tune.save(dir.file("tune.mid"));
    Binary added({"import", dir.file("tune.mid"), "--root", dir.file("catalogue"), "--id", "tune",
                  "--author", "Trad.", "--name", "Tune", "--transpose", "-12"},
                 dir.file("added.txt"));
    EXPECT_EQ(added.wait(), 0) << added.output();
    // The new file is named after the id, not after the MIDI file or the title.
    EXPECT_TRUE(Files::anythingAt(dir.file("catalogue/music/tune.msc")));
    Binary check({"check", "--root", dir.file("catalogue")}, dir.file("check.txt"));
    EXPECT_EQ(check.wait(), 0) << check.output();

    // Taken after the successful import, so the comparison below also shows that the refused one
    // leaves the added piece in place.
    const std::string before = Files::readText(dir.file("catalogue/packages.json"));
    write(dir.file("notes.mid"), "not a MIDI file");
    Binary refused({"import", dir.file("notes.mid"), "--root", dir.file("catalogue"), "--id",
                    "notes", "--author", "A", "--name", "N"},
                   dir.file("refused.txt"));
    // A refusal must leave no trace: the catalogue text stays the same and no music file appears.
    EXPECT_EQ(refused.wait(), 1);
    EXPECT_NE(refused.output().find("keysprout-catalogue: "), std::string::npos)
        << refused.output();
    EXPECT_EQ(Files::readText(dir.file("catalogue/packages.json")), before);
    EXPECT_FALSE(Files::anythingAt(dir.file("catalogue/music/notes.msc")));

    // The MIDI file is one that was imported before and the id is new, so the word "up" is what
    // has to cause the failure.
    Binary badShift({"import", dir.file("tune.mid"), "--root", dir.file("catalogue"), "--id",
                     "shifted", "--author", "A", "--name", "N", "--transpose", "up"},
                    dir.file("shift.txt"));
    EXPECT_NE(badShift.wait(), 0) << "--transpose takes auto or semitones";
}

TEST(BundledCatalogue, PassesTheCheck) {
    test::TempDir dir;
    // The catalogue is read from the source tree; the temporary folder just takes the output.
    Binary check({"check", "--root", KS_SOURCE_DIR "/catalogue"}, dir.file("out.txt"));
    EXPECT_EQ(check.wait(), 0) << check.output();
}

} // namespace
} // namespace ks
