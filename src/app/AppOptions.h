#pragma once

#include "app/screens/Deployment.h"
#include "platform/ScreenMetrics.h"

#include <optional>
#include <string>

namespace ks {

// What the command line asks of the app.
struct AppOptions {
    std::optional<std::string> dataDirectory;
    std::optional<std::string> lessonMusic;
    std::optional<std::string> lessonMeta;
    bool freePlay = false;
    // A MIDI file to add to "My musics" before the library opens.
    std::optional<std::string> importMidi;
    // Its melody's track, from 1 (-1: the track that reads most like a
    // melody), and semitones to move it by (none: by octaves, as it needs).
    int importTrack = -1;
    std::optional<int> importTranspose;
    Deployment deployment;

    // How much of the log reaches the terminal (the log file has every line).
    enum class Verbosity { Quiet, Normal, Verbose };
    Verbosity verbosity = Verbosity::Normal;

    // The window.
    bool fullscreen = false;
    // --dpi was given: the window lays out at it in place of the display's density.
    bool dpiGiven = false;

    // Headless runs (the script runner).
    bool headless = false;
    std::optional<std::string> script;
    int width = 1280;
    int height = 800;
    float dpi = ScreenMetrics::kFallbackDpi; // headless, or the window's with --dpi
    double frameStep = 1.0 / 60.0;
    std::optional<std::string> recordPath;
    bool traceVoices = false;
    // "device": sound through the sound server or card (frames then keep to
    // real time), in place of the loopback mix.
    std::string audioOut = "loopback";
    // "device": notes from the MIDI ports, in place of the script's (frames
    // then keep to real time too).
    std::string midiIn = "script";
    // "device": the listening hears the capture device, in place of the
    // script's `mic` recordings (frames then keep to real time too).
    std::string micIn = "script";
    // A recording whose notes to print, instead of opening the app.
    std::optional<std::string> detectPath;

    // The version, the folders the app uses and the data folders' environment variables, for
    // --help's footer; set before parse() to show them.
    std::string helpFooter;

    // Parses the arguments, and the environment for what they leave out; on --help or
    // --version returns 0, on a usage error 2, after printing what CLI11 has to say.
    static std::optional<int> parse(int argc, char** argv, AppOptions& options);
};

} // namespace ks
