#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

// File access of the app. Every failure throws std::runtime_error whose message
// names the path. Every write is atomic: the data goes to a temporary file in
// the same folder (".<name>.tmp"), is flushed, and is then renamed over the
// target, and the folder is synced, so a crash, a power cut or a full disk
// leaves either the old file or the new one.
class Files {
public:
    static std::string join(std::string_view directory, std::string_view name);
    // A regular file (or a link to one) is at the path.
    static bool exists(const std::string& path);
    // Anything at all is at the path: a file, a folder, even a dangling link.
    static bool anythingAt(const std::string& path);
    static bool directoryExists(const std::string& path);
    // Creates the directory and any missing parents.
    static void createDirectory(const std::string& path);
    // Full paths of the regular files in a directory, sorted by name.
    static std::vector<std::string> listFiles(const std::string& directory);
    // Only the files whose name matches a pattern such as "*.msm" ('*' and '?').
    static std::vector<std::string> listFiles(const std::string& directory,
                                              std::string_view pattern);
    // Regular files only (a folder, a device or a pipe throws), and at most
    // maxBytes of them: more throws.
    static constexpr std::size_t anySize = std::numeric_limits<std::size_t>::max();
    static std::string readText(const std::string& path, std::size_t maxBytes = anySize);
    static std::vector<std::uint8_t> readBytes(const std::string& path,
                                               std::size_t maxBytes = anySize);
    static void writeText(const std::string& path, std::string_view text);
    static void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
    static void remove(const std::string& path);
    // Renames a file, replacing any file at the new path.
    static void rename(const std::string& from, const std::string& to);

    static bool matchesPattern(std::string_view name, std::string_view pattern);
};

} // namespace ks
