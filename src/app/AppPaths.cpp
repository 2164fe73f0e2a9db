/*
 * Works out the folders for shipped files and for the learner's own. Shipped files come from the
 * first candidate folder that holds both parts, looked up once and then remembered. The learner's
 * paths are computed anew on each call from the environment, unless --data-dir replaces them.
 * moveOldFolder() carries files from an earlier nested folder to these places, so it has to run
 * before the store or settings are opened there.
 */
#include "app/AppPaths.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ks {

namespace {

namespace fs = std::filesystem;

// Also the name of the nested folder that moveOldFolder() looks for inside the data folder.
constexpr const char* kAppFolder = "keysprout";
constexpr const char* kSettingsName = "settings.json";

std::optional<std::string> environment(const char* variable) {
    // A variable set to an empty value counts as not set.
    const char* value = std::getenv(variable);
    return value && *value ? std::optional<std::string>(value) : std::nullopt;
}

// An XDG base directory: its variable when set to an absolute path, else the
// default below $HOME.
std::string xdgDirectory(const char* variable, const char* homeDefault) {
    if (const auto value = environment(variable); value && value->starts_with('/')) {
        return *value;
    }
    // Without HOME the folders go below /tmp.
    return Files::join(environment("HOME").value_or("/tmp"), homeDefault);
}

std::string configDirectory() {
    return Files::join(xdgDirectory("XDG_CONFIG_HOME", ".config"), kAppFolder);
}
std::string xdgDataDirectory() {
    return Files::join(xdgDirectory("XDG_DATA_HOME", ".local/share"), kAppFolder);
}
std::string stateDirectory() {
    return Files::join(xdgDirectory("XDG_STATE_HOME", ".local/state"), kAppFolder);
}

// Follows Linux's /proc link to the running program, so the result does not depend on the working
// directory or on how the program was started. It is empty when the link cannot be read.
std::string besideExecutable() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (executable.parent_path() / "../share/keysprout").string();
}

// The order is the precedence. missingShareDirectoryLine() prints the same list, so a candidate
// added here shows up in that message too.
std::vector<std::string> shareCandidates() {
    std::vector<std::string> candidates;
    if (auto installed = besideExecutable(); !installed.empty()) {
        // Normalizing works on the text alone, so the folder need not exist:
        // /usr/bin/../share/keysprout becomes /usr/share/keysprout.
        candidates.push_back(fs::path(installed).lexically_normal().string());
    }
    if (auto fromEnvironment = environment("KEYSPROUT_DATA_DIR")) {
        candidates.push_back(*fromEnvironment);
    }
    candidates.push_back(KS_SOURCE_DIR);
    return candidates;
}

bool holdsShareFiles(const std::string& folder) {
    return Files::directoryExists(Files::join(folder, "assets")) &&
           Files::directoryExists(Files::join(folder, "catalogue"));
}

const std::string& shareDirectory() {
    // Searched on the first call and kept for the whole run; a later change to the environment has
    // no effect. The source folder stands in when nothing is found, so callers still get a path.
    static const std::string folder = AppPaths::findShareDirectory().value_or(KS_SOURCE_DIR);
    return folder;
}

// Moves one entry unless the target already has one of that name.
void moveEntry(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (fs::exists(to, error)) {
        Log::error("Kept ", from.string(), ": ", to.string(), " is there already");
        return;
    }
    // The result is not looked at: if the folder could not be made, the rename fails as well,
    // overwrites error and is logged. The entry then stays where it was.
    fs::create_directories(to.parent_path(), error);
    fs::rename(from, to, error);
    if (error) {
        Log::error("Cannot move ", from.string(), " to ", to.string(), ": ", error.message());
    }
}

} // namespace

std::optional<std::string> AppPaths::findShareDirectory() {
    for (const auto& candidate : shareCandidates()) {
        if (holdsShareFiles(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string AppPaths::missingShareDirectoryLine() {
    std::string line = "keysprout: cannot find its assets and catalogue (looked in";
    const auto candidates = shareCandidates();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        line += (i == 0 ? " " : ", ") + candidates[i];
    }
    return line + "; set KEYSPROUT_DATA_DIR to the folder that holds assets/ and catalogue/)";
}

std::string AppPaths::assetsDirectory() {
    return Files::join(shareDirectory(), "assets");
}

std::string AppPaths::catalogueDirectory() {
    return Files::join(shareDirectory(), "catalogue");
}

std::string AppPaths::dataDirectory(const AppOptions& options) {
    return options.dataDirectory ? *options.dataDirectory : xdgDataDirectory();
}

std::string AppPaths::settingsFile(const AppOptions& options) {
    if (options.dataDirectory) {
        return Files::join(*options.dataDirectory, kSettingsName);
    }
    // Asking for the path also creates its folder, so that the settings can be written there. With
    // --data-dir this function creates nothing.
    Files::createDirectory(configDirectory());
    return Files::join(configDirectory(), kSettingsName);
}

std::string AppPaths::logFile() {
    return Files::join(stateDirectory(), "keysprout.log");
}

void AppPaths::moveOldFolder(const AppOptions& options) {
    if (options.dataDirectory) {
        return;
    }
    const fs::path newData = xdgDataDirectory();
    const fs::path old = newData / kAppFolder;
    std::error_code error;
    if (!fs::is_directory(old, error)) {
        return;
    }
    Log::info("Moving the app's files from ", old.string(), " to ", newData.string(),
              " (settings to ", configDirectory(), ")");
    // The names are collected before anything moves, because changing a folder while iterating
    // over it leaves open which entries the iterator still reports.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(old, error)) {
        entries.push_back(entry.path());
    }
    for (const auto& entry : entries) {
        const bool settings = entry.filename() == kSettingsName;
        // settings.json goes to the configuration folder and everything else one level up, into
        // the data folder, each under its own name.
        moveEntry(entry, (settings ? fs::path(configDirectory()) : newData) / entry.filename());
    }
    fs::remove(old, error); // only when empty: what could not move stays
}

std::string AppPaths::helpFooter() {
    // Takes no options, so it shows the XDG folders even when --data-dir is on the same command
    // line.
    return "Folders:\n"
           "  settings  " +
           configDirectory() + "/" + kSettingsName +
           "\n"
           "  store     " +
           xdgDataDirectory() +
           "\n"
           "  log       " +
           logFile() +
           "\n"
           "These follow XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME; --data-dir holds the "
           "store and the settings in one folder. The assets and the bundled catalogue are in "
           "../share/keysprout beside the program, else in KEYSPROUT_DATA_DIR.\n";
}

} // namespace ks
