#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

// File access of the app. Every failure throws std::runtime_error whose message
// names the path. Every write is atomic: the data goes to a temporary file in
// the same folder, is flushed, and is then renamed over the target, so a crash
// or a full disk leaves either the old file or the new one.
class Files {
public:
    static std::string join(std::string_view directory, std::string_view name);
    static bool exists(const std::string& path);
    static bool directoryExists(const std::string& path);
    // Creates the directory and any missing parents.
    static void createDirectory(const std::string& path);
    // Full paths of the regular files in a directory, sorted by name.
    static std::vector<std::string> listFiles(const std::string& directory);
    // Only the files whose name matches a pattern such as "*.msm" ('*' and '?').
    static std::vector<std::string> listFiles(const std::string& directory,
                                              std::string_view pattern);
    static std::string readText(const std::string& path);
    static std::vector<std::uint8_t> readBytes(const std::string& path);
    static void writeText(const std::string& path, std::string_view text);
    static void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
    static void remove(const std::string& path);

    static bool matchesPattern(std::string_view name, std::string_view pattern);
};

} // namespace ks
