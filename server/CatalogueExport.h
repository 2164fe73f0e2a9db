#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace ks {

// A static copy of a catalogue, fit for any plain web server or CDN:
// packages.json (the published catalogue), packages.json.test (every entry
// and the uploads, as the catalogue server would answer at this moment), both
// with their urls made absolute against the address the copy will be served
// on, and every music file they name at the same path below the copy.
class CatalogueExport {
public:
    // Writes the copy into out (created when missing) and gives the number of
    // music files copied; an entry whose file is missing is left for the
    // check to report. Each file is written whole, then renamed into place, so
    // a web server already serving out never sends half a file. Throws
    // std::runtime_error when out is the catalogue folder or lies inside it
    // (the copy would become part of what it copies), or on a disk failure.
    static std::size_t write(const std::filesystem::path& folder, std::string_view baseUrl,
                             const std::filesystem::path& out,
                             const std::filesystem::path& inboxFolder = {});
};

} // namespace ks
