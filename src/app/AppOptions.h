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
    Deployment deployment;

    // Headless runs (the script runner).
    bool headless = false;
    std::optional<std::string> script;
    int width = 1280;
    int height = 800;
    float dpi = ScreenMetrics::kFallbackDpi;
    double frameStep = 1.0 / 60.0;
    std::optional<std::string> recordPath;
    bool traceVoices = false;
    // A recording whose notes to print, instead of opening the app.
    std::optional<std::string> detectPath;

    // Parses the arguments, and the environment for what they leave out; on --help or an error
    // returns the exit code to leave with, after printing what CLI11 has to say.
    static std::optional<int> parse(int argc, char** argv, AppOptions& options);
};

} // namespace ks
