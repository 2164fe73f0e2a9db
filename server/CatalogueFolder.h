#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ks {

// A catalogue on disk: packages.json at the top and the music files (*.msc)
// anywhere below it. It answers only for what lies inside the folder.
class CatalogueFolder {
public:
    // Throws std::runtime_error when the folder does not exist.
    explicit CatalogueFolder(const std::filesystem::path& folder);

    // The catalogue with every relative entry url made absolute against
    // baseUrl (scheme and host, no trailing "/"); absolute urls stay. Throws
    // std::runtime_error when packages.json is missing or not JSON.
    std::string catalogue(std::string_view baseUrl) const;

    // The music file that a request path ("/music/a.msc", already
    // percent-decoded) names, or nothing when the path is not plainly a music
    // file inside the folder: "." or ".." segments, backslashes, control
    // characters, empty segments, or a link that leads outside.
    std::optional<std::filesystem::path> musicFile(std::string_view requestPath) const;

private:
    std::filesystem::path root_;
};

} // namespace ks
