/*
 * Runs AppOptions::parse on made-up command lines and checks both its result and the options it
 * fills in. An empty result means the program may go on; a number is the exit code to end with, 2
 * for a usage error and 0 after --help or --version. The parse helper turns a list of words into
 * argv, and environment variables are set through ScopedEnvironment before the parse that should
 * see them. The tables of cases use a new AppOptions for each case, so nothing carries over.
 */
#include "app/AppOptions.h"

#include "platform/Files.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ks {
namespace {

std::optional<int> parse(std::vector<std::string> words, AppOptions& options) {
    // The name goes in before the pointers are taken: inserting can move the strings and would
    // leave earlier pointers dangling.
    words.insert(words.begin(), "keysprout");
    std::vector<char*> argv;
    for (auto& word : words) {
        // The pointers lead into this function's own copy of the words, which ends at the return,
        // so options has to hold copies of what it keeps.
        argv.push_back(word.data());
    }
    return AppOptions::parse(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(AppOptions, ReadsTheLessonAndHeadlessOptions) {
    AppOptions options;
    EXPECT_EQ(parse({"--lesson", "a.msc", "--meta", "a.msm", "--data-dir", "d"}, options),
              std::nullopt);
    EXPECT_EQ(options.lessonMusic, "a.msc");
    EXPECT_EQ(options.lessonMeta, "a.msm");
    EXPECT_EQ(options.dataDirectory, "d");

    AppOptions headless;
    EXPECT_EQ(parse({"--headless", "--script", "s", "--size", "1080x1920", "--dpi", "420", "--dt",
                     "0.05", "--trace-voices", "--audio-out", "device", "--midi-in", "device"},
                    headless),
              std::nullopt);
    EXPECT_EQ(headless.width, 1080);
    EXPECT_EQ(headless.height, 1920);
    EXPECT_EQ(headless.dpi, 420.0f);
    // Compared exactly: the text has to convert to the same double as the literal.
    EXPECT_EQ(headless.frameStep, 0.05);
    EXPECT_TRUE(headless.traceVoices);
    EXPECT_EQ(headless.audioOut, "device");
    EXPECT_EQ(headless.midiIn, "device");
    // Back to the first parse, which gave neither option: these are the defaults.
    EXPECT_EQ(options.audioOut, "loopback");
    EXPECT_EQ(options.midiIn, "script");
}

using test::ScopedEnvironment;

// Each setting: the command line, then the environment, then the default.
TEST(AppOptions, TakesDeploymentSettingsFromTheCommandLineThenTheEnvironment) {
    // A null option leaves the flag off the command line. An empty environment value expects the
    // same default as a null one.
    struct Case {
        const char* option;
        const char* environment;
        const char* expected;
    };
    // The pointer to member lets one loop check either setting. A failed ASSERT leaves only this
    // lambda, so the test goes on with its next call.
    const auto check = [](const std::vector<Case>& cases, const char* variable, const char* flag,
                          std::string Deployment::*setting) {
        for (const auto& c : cases) {
            ScopedEnvironment environment(variable, c.environment);
            AppOptions options;
            std::vector<std::string> words;
            if (c.option) {
                words = {flag, c.option};
            }
            ASSERT_EQ(parse(words, options), std::nullopt) << c.expected;
            EXPECT_EQ(options.deployment.*setting, c.expected);
        }
    };
    // Trailing slashes go but a path stays: a value ending in /keysprout// is expected to end in
    // /keysprout.
    check(
        {
            {nullptr, nullptr, ""}, // the app serves its own
            {nullptr, "", ""},
            {nullptr, "https://env.example", "https://env.example"},
            {"http://cli.example:8080", "https://env.example", "http://cli.example:8080"},
            {"http://cli.example", nullptr, "http://cli.example"},
            {"http://cli.example/", nullptr, "http://cli.example"},
            {nullptr, "https://env.example/keysprout//", "https://env.example/keysprout"},
        },
        "KEYSPROUT_CATALOGUE_URL", "--catalogue-url", &Deployment::catalogueUrl);
    // The default here is not empty, so these cases show that an empty variable gives way to it
    // rather than replacing it.
    check(
        {
            {nullptr, nullptr, "hello@keysprout.example"},
            {nullptr, "", "hello@keysprout.example"},
            {nullptr, "env@example.org", "env@example.org"},
            {"cli@example.org", "env@example.org", "cli@example.org"},
        },
        "KEYSPROUT_CONTACT_ADDRESS", "--contact-address", &Deployment::contactAddress);
    // Headless runs take deployment settings too, and the press count keeps its default, as no
    // word here changes it.
    AppOptions headless;
    ASSERT_EQ(parse({"--headless", "--script", "s", "--catalogue-url", "http://h:1"}, headless),
              std::nullopt);
    EXPECT_EQ(headless.deployment.catalogueUrl, "http://h:1");
    EXPECT_EQ(headless.deployment.testModePresses, 7);
}

// The README gave both 7 and 8: the count that changes nothing and the press
// that switches test mode on. It names the press the learner makes.
TEST(AppOptions, TheReadmeGivesOneTestModePressCountTheRightOne) {
    // If the README can't be opened, the text stays empty, no count is found and the comparison
    // below fails.
    std::ifstream file(KS_SOURCE_DIR "/README.md");
    std::ostringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    const char* words[] = {"zero", "one",   "two",   "three", "four", "five",
                           "six",  "seven", "eight", "nine",  "ten"};
    // With the default of 7 this is 8, so the README must say "eight".
    const int switchingPress = Deployment{}.testModePresses + 1;
    // Keeps the index inside words, whose last entry is number 10.
    ASSERT_LT(switchingPress, 11);
    // The word before each " presses on the library's title".
    const std::string presses = " presses on the library's title";
    std::vector<std::string> counts;
    // Each search starts one past the last match, so no occurrence is found twice and the loop
    // ends.
    for (std::size_t at = readme.find(presses); at != std::string::npos;
         at = readme.find(presses, at + 1)) {
        // Looking back from the character before the match finds what precedes the count: in
        // "(eight presses" that is the bracket, and the word starts one later. With no such
        // character the search gives npos, and adding 1 wraps to 0, the start of the text.
        const std::size_t start = readme.find_last_of(" (\n", at - 1) + 1;
        counts.push_back(readme.substr(start, at - start));
    }
    // The list must have exactly one element, so a second mention fails even if it gives the same
    // number.
    EXPECT_EQ(counts, std::vector<std::string>{words[switchingPress]});
    EXPECT_EQ(readme.find("press count"), std::string::npos);
}

TEST(AppOptions, RefusesACatalogueUrlThatIsNotAWebAddress) {
    // Two of these have no scheme, one has a scheme that is not for the web, and two have a web
    // scheme but no host.
    for (const char* url : {"cli.example", "ftp://cli.example", "http://", "https:///", "/music"}) {
        AppOptions options;
        EXPECT_TRUE(parse({"--catalogue-url", url}, options).has_value()) << url;
        // Set only after the first parse, so that the command line and the environment are each
        // refused on their own account.
        ScopedEnvironment environment("KEYSPROUT_CATALOGUE_URL", url);
        EXPECT_TRUE(parse({}, options).has_value()) << url;
    }
}

TEST(AppOptions, RejectsWhatCannotBeRun) {
    // Each list needs at least one word, because the failure message reads words.back(). Being a
    // number is not enough: a width of 0, a step of -1 and track 0 are refused, and so is 3x,
    // where something follows the digits.
    const std::vector<std::vector<std::string>> cases = {
        {"--headless"},                                   // no script
        {"--script", "s"},                                // a script needs --headless
        {"--meta", "a.msm"},                              // a progress file needs a lesson
        {"--headless", "--script", "s", "--size", "axb"}, // not a size
        {"--headless", "--script", "s", "--size", "0x600"},
        {"--headless", "--script", "s", "--dt", "-1"},
        {"--import", "a.mid", "--lesson", "b.msc"}, // an import opens the library
        {"--import", "a.mid", "--free-play"},
        {"a.mid", "--lesson", "b.msc"}, // one thing to open
        {"a.msc", "--free-play"},
        {"a.mid", "b.mid"},
        {"--verbose", "--quiet"},
        {"--no-such-option"},
        {"--audio-out", "device"}, // the window always plays on the device
        {"--headless", "--script", "s", "--audio-out", "speakers"},
        {"--headless", "--script", "s", "--midi-in", "keyboard"},
        {"--headless", "--script", "s", "--audio-out", "device", "--record", "a.wav"},
        {"--track", "2"}, // nothing to import
        {"--lesson", "a.msc", "--transpose", "3"},
        {"--import", "a.mid", "--track", "0"},
        {"--import", "a.mid", "--transpose", "up"},
        {"--import", "a.mid", "--transpose", "3x"},
    };
    for (const auto& words : cases) {
        AppOptions options;
        EXPECT_EQ(parse(words, options), 2) << words.back() << ": a usage error";
    }
    // These give an exit code too, but 0, so having a value does not by itself mean a usage error.
    for (const char* endsWell : {"--help", "--version"}) {
        AppOptions options;
        EXPECT_EQ(parse({endsWell}, options), 0) << endsWell;
    }
}

TEST(AppOptions, ReadsTheImportsTrackAndTransposition) {
    // A track of -1 means none was given. "auto" gives the same empty transpose as leaving the
    // option out, so the two can't be told apart later, and -5 is taken as a value although it
    // starts with a dash.
    const struct {
        std::vector<std::string> words;
        int track;
        std::optional<int> transpose;
    } cases[] = {
        {{"--import", "a.mid"}, -1, std::nullopt},
        {{"--import", "a.mid", "--track", "3", "--transpose", "-5"}, 3, -5},
        {{"--import", "a.mid", "--transpose", "auto"}, -1, std::nullopt},
        {{"--import", "a.mid", "--transpose", "12"}, -1, 12},
    };
    for (const auto& c : cases) {
        AppOptions options;
        ASSERT_EQ(parse(c.words, options), std::nullopt) << c.words.back();
        EXPECT_EQ(options.importTrack, c.track) << c.words.back();
        EXPECT_EQ(options.importTranspose, c.transpose) << c.words.back();
    }
}

// "Open with": a MIDI file is imported, whatever its name; anything else opens as a lesson.
TEST(AppOptions, AFileOnItsOwnIsImportedOrOpenedByWhatItHolds) {
    test::TempDir dir;
    // The length is passed because the text holds null characters: without it the string would end
    // after the four letters MThd.
    Files::writeText(dir.file("song.bin"), std::string("MThd\0\0\0\x06", 8));
    Files::writeText(dir.file("song.rmi"), std::string("RIFF\x04\0\0\0RMID", 12));
    Files::writeText(dir.file("tune.mid"),
                     "{\"notes\": []}"); // read as what it holds, not by its name
    // The first file has a MIDI header under another extension and the second has the reverse, so
    // a choice by name alone would get both wrong.
    const struct {
        std::string file;
        bool imported;
    } cases[] = {
        {dir.file("song.bin"), true},    {dir.file("tune.mid"), false},
        {dir.file("absent.MIDI"), true}, // not there: its name decides
        {dir.file("absent.mid"), true},  {dir.file("piece.msc"), false},
        {dir.file("absent.kar"), true},  {dir.file("song.rmi"), true},
    };
    for (const auto& c : cases) {
        AppOptions options;
        ASSERT_EQ(parse({c.file}, options), std::nullopt) << c.file;
        // Exactly one of the two is set, to the path as given; the other must stay empty.
        EXPECT_EQ(options.importMidi, c.imported ? std::optional(c.file) : std::nullopt) << c.file;
        EXPECT_EQ(options.lessonMusic, c.imported ? std::nullopt : std::optional(c.file)) << c.file;
    }
}

TEST(AppOptions, ReadsTheWindowAndTerminalOptions) {
    AppOptions defaults;
    ASSERT_EQ(parse({}, defaults), std::nullopt);
    EXPECT_EQ(defaults.verbosity, AppOptions::Verbosity::Normal);
    EXPECT_FALSE(defaults.fullscreen);
    EXPECT_FALSE(defaults.dpiGiven) << "the window takes the display's density";

    AppOptions window;
    ASSERT_EQ(parse({"--fullscreen", "--dpi", "192", "-v"}, window), std::nullopt);
    EXPECT_TRUE(window.fullscreen);
    // The flag tells a density that was asked for from a default one, which the dpi value alone
    // could not show.
    EXPECT_TRUE(window.dpiGiven);
    EXPECT_EQ(window.dpi, 192.0f);
    EXPECT_EQ(window.verbosity, AppOptions::Verbosity::Verbose);

    AppOptions quiet;
    ASSERT_EQ(parse({"--quiet"}, quiet), std::nullopt);
    EXPECT_EQ(quiet.verbosity, AppOptions::Verbosity::Quiet);
}

// A headless value either runs in bounded time and memory or is refused.
TEST(AppOptions, BoundsTheHeadlessScreenAndStep) {
    // The limits themselves are accepted: 0.0001 and 1 pass, 0.00009 and 1.5 do not. nan has cases
    // of its own because it is neither below nor above a limit, so a check for only those two
    // would let it by. 65536 times 65536 is 4294967296, which wraps to 0 in 32 bits, so bounding
    // the product alone would not do.
    const struct {
        const char* option;
        const char* value;
        bool accepted;
    } cases[] = {
        {"--dt", "0.0001", true},       {"--dt", "1", true},
        {"--dt", "0.00009", false},     {"--dt", "1.5", false},
        {"--dt", "1e-300", false},      {"--dt", "nan", false},
        {"--dt", "inf", false},         {"--dpi", "20", true},
        {"--dpi", "2000", true},        {"--dpi", "19", false},
        {"--dpi", "2001", false},       {"--dpi", "nan", false},
        {"--dpi", "inf", false},        {"--size", "16384x16384", true},
        {"--size", "1x1", true},        {"--size", "16385x800", false},
        {"--size", "800x65536", false}, {"--size", "65536x65536", false},
    };
    for (const auto& c : cases) {
        AppOptions options;
        const auto exitCode = parse({"--headless", "--script", "s", c.option, c.value}, options);
        // An accepted value leaves the result empty, hence the negation.
        EXPECT_EQ(!exitCode.has_value(), c.accepted) << c.option << ' ' << c.value;
    }
}

} // namespace
} // namespace ks
