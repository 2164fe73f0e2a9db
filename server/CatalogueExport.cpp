#include "server/CatalogueExport.h"

#include "platform/Files.h"
#include "server/CatalogueFolder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

namespace ks {

namespace fs = std::filesystem;

namespace {

using Edition = CatalogueFolder::Edition;

bool isWithin(const fs::path& path, const fs::path& folder) {
    const auto [folderEnd, pathIt] =
        std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folderEnd == folder.end();
}

// The request paths ("/music/a.msc") of the entries with a relative url. An
// empty base URL turns a relative url into exactly that path and leaves an
// absolute one absolute, so the folder's own url rule decides which is which.
std::set<std::string> relativeEntryPaths(CatalogueFolder& folder) {
    const auto data = nlohmann::json::parse(folder.catalogue("", Edition::test).body);
    std::set<std::string> paths;
    for (const auto& package : data.value("packages", nlohmann::json::array())) {
        for (const auto& music : package.value("musics", nlohmann::json::array())) {
            const auto url = music.value("url", std::string());
            if (url.starts_with('/')) {
                paths.insert(url);
            }
        }
    }
    return paths;
}

void writeFile(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    Files::writeText(file.string(), text);
}

} // namespace

std::size_t CatalogueExport::write(const fs::path& folderPath, std::string_view baseUrl,
                                   const fs::path& out, const fs::path& inboxFolder) {
    CatalogueFolder folder(folderPath, inboxFolder);
    const fs::path target = fs::weakly_canonical(fs::absolute(out));
    if (isWithin(target, folder.root())) {
        throw std::runtime_error("the copy cannot go inside the catalogue folder " +
                                 folder.root().string() + ": " + out.string());
    }
    std::size_t copied = 0;
    for (const auto& path : relativeEntryPaths(folder)) {
        if (const auto file = folder.entryFile(path)) {
            writeFile(target / path.substr(1), Files::readText(file->string()));
            ++copied;
        }
    }
    // The catalogues last, so that a server already serving the copy never
    // lists a file that is not there yet.
    writeFile(target / "packages.json.test", folder.catalogue(baseUrl, Edition::test).body);
    writeFile(target / "packages.json", folder.catalogue(baseUrl, Edition::published).body);
    return copied;
}

} // namespace ks
