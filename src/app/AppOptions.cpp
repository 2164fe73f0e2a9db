#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

namespace ks {

namespace {

// The headless canvas is allocated whole: 16384 a side is 1 GB of pixels.
constexpr int kMaxSide = 16384;
constexpr double kMinFrameStep = 0.0001;
constexpr double kMaxFrameStep = 1.0;
constexpr double kMinDpi = 20.0;
constexpr double kMaxDpi = 2000.0;

// CLI11's number checks let "nan" through and would take a step so small
// that no run ends.
void requireWithin(const char* option, double value, double low, double high) {
    if (!std::isfinite(value) || value < low || value > high) {
        std::ostringstream range;
        range << "expected a number from " << low << " to " << high;
        throw CLI::ValidationError(option, range.str());
    }
}

void parseSize(const std::string& text, AppOptions& options) {
    const CLI::ValidationError invalid("--size", "expected WxH in pixels, each from 1 to " +
                                                     std::to_string(kMaxSide) +
                                                     ", for example 1280x800");
    const auto number = [&](std::string_view digits) {
        int value = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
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
    const auto host = url.find("://");
    const auto scheme = url.substr(0, host);
    if (host == std::string::npos || (scheme != "http" && scheme != "https") ||
        host + 3 == url.size()) {
        throw CLI::ValidationError("--catalogue-url",
                                   "expected an http:// or https:// address, got '" + url + "'");
    }
    return url;
}

} // namespace

std::optional<int> AppOptions::parse(int argc, char** argv, AppOptions& options) {
    CLI::App app{"keysprout: piano lessons, slice by slice"};
    app.add_option("--data-dir", options.dataDirectory,
                   "Folder of the local store and settings (default: the per-user app folder)");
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
    app.add_option("--catalogue-url", options.deployment.catalogueUrl,
                   "Scheme and host of the catalogue server (default: serve the bundled "
                   "catalogue on 127.0.0.1)")
        ->envname("KEYSPROUT_CATALOGUE_URL");
    app.add_option("--contact-address", options.deployment.contactAddress,
                   "Address that the library screen gives for questions")
        ->envname("KEYSPROUT_CONTACT_ADDRESS");

    auto* headless = app.add_flag("--headless", options.headless, "Run without a window");
    app.add_option("--script", options.script, "Script for the headless run")->needs(headless);
    std::string size;
    app.add_option("--size", size, "Headless screen size in pixels, WxH")->needs(headless);
    app.add_option("--dpi", options.dpi, "Headless screen dots per inch (20 to 2000)")
        ->needs(headless);
    app.add_option("--dt", options.frameStep, "Headless frame step in seconds (0.0001 to 1)")
        ->needs(headless);
    app.add_option("--record", options.recordPath, "Write the headless run's sound to a WAV file")
        ->needs(headless);
    app.add_flag("--trace-voices", options.traceVoices, "Print every voice start and stop")
        ->needs(headless);
    app.add_option("--detect", options.detectPath,
                   "Print the notes heard in a recording (SECONDS NOTE), then exit");
    try {
        app.parse(argc, argv);
        if (!size.empty()) {
            parseSize(size, options);
        }
        if (!options.deployment.catalogueUrl.empty()) {
            options.deployment.catalogueUrl = catalogueUrl(options.deployment.catalogueUrl);
        }
        requireWithin("--dpi", options.dpi, kMinDpi, kMaxDpi);
        requireWithin("--dt", options.frameStep, kMinFrameStep, kMaxFrameStep);
        if (options.headless && !options.script) {
            throw CLI::RequiredError("--script");
        }
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    return std::nullopt;
}

} // namespace ks
