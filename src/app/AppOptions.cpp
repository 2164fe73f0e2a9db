/*
 * Turns the command line into an AppOptions. CLI11 writes most values straight into the fields,
 * while those that need interpreting (the size, the transposition and the lone file) go through
 * local strings first. After the parse come the rules that CLI11's declarations here do not
 * express, such as ranges, combinations and the address form. They throw CLI11's own error types,
 * so one handler prints every refusal and gives the exit status.
 */
#include "app/AppOptions.h"

#include "midifile/MidiReader.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace ks {

namespace {

// The headless canvas is allocated whole: 16384 a side is 1 GB of pixels.
constexpr int kMaxSide = 16384;
// The exit status of a command line that cannot be run, as for most commands.
constexpr int kUsageError = 2;
// The help texts of --dt and --dpi repeat these bounds in words, so a change here needs one there
// too.
constexpr double kMinFrameStep = 0.0001;
constexpr double kMaxFrameStep = 1.0;
constexpr double kMinDpi = 20.0;
constexpr double kMaxDpi = 2000.0;

// CLI11's number checks let "nan" through and would take a step so small
// that no run ends.
void requireWithin(const char* option, double value, double low, double high) {
    // The finite test has to be there for NaN: both comparisons with it are false, so it would
    // pass as within the range. The bounds themselves are accepted.
    if (!std::isfinite(value) || value < low || value > high) {
        std::ostringstream range;
        range << "expected a number from " << low << " to " << high;
        throw CLI::ValidationError(option, range.str());
    }
}

// Splits at the first x and reads both sides as whole numbers: "1280x800" gives 1280 and 800. In
// "1280x800x2" the second part is "800x2", which is not all digits, so it is refused.
void parseSize(const std::string& text, AppOptions& options) {
    // Built up front because a missing x and a bad number on either side give the same message.
    const CLI::ValidationError invalid("--size", "expected WxH in pixels, each from 1 to " +
                                                     std::to_string(kMaxSide) +
                                                     ", for example 1280x800");
    const auto number = [&](std::string_view digits) {
        int value = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Three kinds of bad text are caught here. The error code covers an empty part, as in
        // "x800", and a number too large for int; the end pointer covers trailing characters; the
        // range covers zero, negatives and sides above the maximum.
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || value <= 0 ||
            value > kMaxSide) {
            throw invalid;
        }
        return value;
    };
    const auto x = text.find('x');
    if (x == std::string::npos) {
        throw invalid;
    }
    options.width = number(std::string_view(text).substr(0, x));
    options.height = number(std::string_view(text).substr(x + 1));
}

// The catalogue base URL is joined with paths that begin with "/", so a
// trailing "/" is dropped.
std::string catalogueUrl(std::string url) {
    while (url.ends_with('/')) {
        url.pop_back();
    }
    // This is the position of the "://" separator, so the text before it is the scheme. The
    // comparison is exact, and "HTTP" in capitals is refused.
    const auto host = url.find("://");
    const auto scheme = url.substr(0, host);
    if (host == std::string::npos || (scheme != "http" && scheme != "https") ||
        host + 3 == url.size()) {
        throw CLI::ValidationError("--catalogue-url",
                                   "expected an http:// or https:// address, got '" + url + "'");
    }
    return url;
}

// What a file named on its own opens: a MIDI file is imported, anything else
// is taken for a music file and its lesson opens. A file that is not there
// goes by its name, so that the lesson's own message explains it.
// Only a regular file is read: a pipe or a device could hold the start up.
bool isMidiFile(const std::string& path) {
    // The error_code form makes a missing or unreadable path answer false where the other form
    // could throw. The file then stays closed and the name decides.
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error)) {
        file.open(path, std::ios::binary);
    }
    std::vector<std::uint8_t> first(midi::signatureBytes);
    if (file.is_open()) {
        file.read(reinterpret_cast<char*>(first.data()),
                  static_cast<std::streamsize>(first.size()));
        // A file shorter than the buffer fills part of it, so it is cut to the bytes really read.
        // Otherwise the zeros left over would count as content.
        first.resize(static_cast<std::size_t>(file.gcount()));
    }
    constexpr std::size_t shortestSignature = 4;
    // With at least 4 bytes read, the content alone decides, whatever the extension says. A
    // shorter or unopened file is judged by its extension.
    if (file.is_open() && first.size() >= shortestSignature) {
        return midi::hasMidiSignature(first);
    }
    return midi::hasMidiExtension(path);
}

// "auto" (octaves, as the melody needs) or a number of semitones.
std::optional<int> transposition(const std::string& value) {
    // None stands for auto, which is also the field's value when the option is not given.
    if (value == "auto") {
        return std::nullopt;
    }
    std::size_t used = 0;
    int semitones = 0;
    try {
        // stoi() throws invalid_argument for text without a number and out_of_range for one too
        // large. Both are logic_errors, so a single handler turns them into the usage error below.
        semitones = std::stoi(value, &used);
    } catch (const std::logic_error&) {
        used = 0;
    }
    // Text left over after the number is refused: "12st" uses 2 of 4 characters. The test for 0 is
    // needed for empty text, whose length would otherwise match.
    if (used == 0 || used != value.size()) {
        throw CLI::ValidationError("--transpose",
                                   "expected auto or a number of semitones, got '" + value + "'");
    }
    return semitones;
}

// Fills the same fields as --import or --lesson, so the rest of the app need not know which form
// was used. It must run after the parse, when those options are known, because a second choice of
// what to open is refused.
void openPositionalFile(const std::string& path, AppOptions& options) {
    if (options.lessonMusic || options.importMidi || options.freePlay) {
        throw CLI::ValidationError("FILE", "give a file or --lesson, --import or --free-play, "
                                           "not both");
    }
    (isMidiFile(path) ? options.importMidi : options.lessonMusic) = path;
}

} // namespace

// Values already in options serve as the defaults, and the footer is read at the start. After a
// returned status the options may be partly filled, so the caller should exit with it and not use
// them.
std::optional<int> AppOptions::parse(int argc, char** argv, AppOptions& options) {
    CLI::App app{"keysprout: piano lessons, slice by slice"};
    app.set_version_flag("--version", "keysprout " KS_VERSION);
    app.footer(options.helpFooter);
    app.add_option("--data-dir", options.dataDirectory,
                   "Folder of the local store and settings (default: the folders below)");
    auto* lesson =
        app.add_option("--lesson", options.lessonMusic, "Open the lesson of a music file");
    app.add_option("--meta", options.lessonMeta, "Progress file of the --lesson piece")
        ->needs(lesson);
    auto* freePlay =
        app.add_flag("--free-play", options.freePlay, "Open the keyboard for free play");
    app.add_option("--import", options.importMidi,
                   "Add a MIDI file to My musics, then open the library")
        ->excludes(lesson)
        ->excludes(freePlay);
    // CLI11 reads the environment variable when the option is absent from the command line. A
    // value from either source goes through catalogueUrl() below.
    app.add_option("--catalogue-url", options.deployment.catalogueUrl,
                   "Scheme and host of the catalogue server (default: serve the bundled "
                   "catalogue on 127.0.0.1)")
        ->envname("KEYSPROUT_CATALOGUE_URL");
    app.add_option("--contact-address", options.deployment.contactAddress,
                   "Address that the library screen gives for questions")
        ->envname("KEYSPROUT_CONTACT_ADDRESS");
    auto* track = app.add_option("--track", options.importTrack,
                                 "The imported file's melody track, from 1 (default: the track "
                                 "that reads most like a melody)")
                      ->check(CLI::PositiveNumber);
    // Kept as text because auto is allowed beside numbers. The pointer to the option is kept to
    // tell later whether it was given.
    std::string transpose;
    auto* transposeOption =
        app.add_option("--transpose", transpose,
                       "Semitones to move the imported melody by, or auto to move it by "
                       "octaves into the keyboard (default: auto)");
    std::string file;
    app.add_option("FILE", file,
                   "A MIDI file to add to My musics (as --import), or a music file whose "
                   "lesson opens (as --lesson)");
    // Both this flag and --quiet set the one verbosity field, so they exclude each other.
    auto* verbose = app.add_flag_callback(
        "-v,--verbose", [&options] { options.verbosity = Verbosity::Verbose; },
        "Write every log line and the libraries' messages to the terminal too");
    app.add_flag_callback(
           "-q,--quiet", [&options] { options.verbosity = Verbosity::Quiet; },
           "Write nothing to the terminal but fatal errors")
        ->excludes(verbose);
    app.add_flag("--fullscreen", options.fullscreen, "Open the window full screen (F11 toggles)");

    auto* headless = app.add_flag("--headless", options.headless, "Run without a window");
    app.add_option("--script", options.script, "Script for the headless run")->needs(headless);
    std::string size;
    app.add_option("--size", size, "Headless screen size in pixels, WxH")->needs(headless);
    auto* dpi = app.add_option("--dpi", options.dpi,
                               "Screen dots per inch that the layout is made for (20 to 2000; "
                               "default: the display's, 160 headless)");
    app.add_option("--dt", options.frameStep, "Headless frame step in seconds (0.0001 to 1)")
        ->needs(headless);
    app.add_option("--record", options.recordPath, "Write the headless run's sound to a WAV file")
        ->needs(headless);
    app.add_flag("--trace-voices", options.traceVoices, "Print every voice start and stop")
        ->needs(headless);
    app.add_option("--audio-out", options.audioOut,
                   "Headless sound: loopback (mixed in step with the frames) or device (the "
                   "sound output, in real time)")
        ->check(CLI::IsMember({"loopback", "device"}))
        ->needs(headless);
    app.add_option("--midi-in", options.midiIn,
                   "Headless MIDI notes: script (the script's midi commands) or device (the "
                   "MIDI ports, in real time)")
        ->check(CLI::IsMember({"script", "device"}))
        ->needs(headless);
    app.add_option("--mic-in", options.micIn,
                   "Headless listening: script (the script's mic recordings) or device (the "
                   "capture device, in real time)")
        ->check(CLI::IsMember({"script", "device"}))
        ->needs(headless);
    app.add_option("--detect", options.detectPath,
                   "Print the notes heard in a recording (SECONDS NOTE), then exit");
    try {
        app.parse(argc, argv);
        // The field has a default, so its value cannot show whether the option was used. The count
        // can, even when the number typed equals the default.
        options.dpiGiven = dpi->count() > 0;
        // Comes before the --track and --transpose test, because a lone MIDI file sets importMidi
        // here: "song.mid --track 2" is valid for that reason.
        if (!file.empty()) {
            openPositionalFile(file, options);
        }
        if ((track->count() > 0 || transposeOption->count() > 0) && !options.importMidi) {
            throw CLI::ValidationError("--track, --transpose", "need a MIDI file to import");
        }
        if (!transpose.empty()) {
            options.importTranspose = transposition(transpose);
        }
        if (!size.empty()) {
            parseSize(size, options);
        }
        // Empty means that no server was named and the bundled catalogue is served, so there is no
        // address to check.
        if (!options.deployment.catalogueUrl.empty()) {
            options.deployment.catalogueUrl = catalogueUrl(options.deployment.catalogueUrl);
        }
        // The defaults pass through these checks as well, not just values that were typed.
        requireWithin("--dpi", options.dpi, kMinDpi, kMaxDpi);
        requireWithin("--dt", options.frameStep, kMinFrameStep, kMaxFrameStep);
        if (options.audioOut == "device" && options.recordPath) {
            throw CLI::ValidationError("--record",
                                       "needs the loopback sound (--audio-out loopback)");
        }
        // --script is declared as needing --headless, and this is the other direction: a headless
        // run without a script is refused.
        if (options.headless && !options.script) {
            throw CLI::RequiredError("--script");
        }
    } catch (const CLI::ParseError& error) {
        // --help and --version end well; every other failure is a usage error.
        return app.exit(error) == 0 ? 0 : kUsageError;
    }
    // No status means that the command line was accepted and the app should go on.
    return std::nullopt;
}

} // namespace ks
