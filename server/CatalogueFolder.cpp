#include "server/CatalogueFolder.h"

#include "platform/Files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace ks {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// Each element of the named array member, if there is one (reading must not
// add members).
template <typename Each> void forEachIn(Json& object, const char* name, Each each) {
    const auto member = object.find(name);
    if (member != object.end() && member->is_array()) {
        for (auto& element : *member) {
            each(element);
        }
    }
}

// "scheme:" at the start, a scheme being a letter and then letters, digits,
// "+", "-" or ".".
bool hasScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return false;
    }
    return std::all_of(url.begin(), url.begin() + colon, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

std::string absoluteUrl(const std::string& url, std::string_view baseUrl) {
    if (hasScheme(url)) {
        return url;
    }
    return std::string(baseUrl) + (url.starts_with('/') ? "" : "/") + url;
}

// A request path that can only name something below the folder: every
// segment a plain name.
bool isPlainRelative(std::string_view path) {
    const bool control = std::any_of(path.begin(), path.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\';
    });
    if (control || path.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const auto segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool isInside(const fs::path& path, const fs::path& root) {
    const auto [rootEnd, pathIt] =
        std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end() && pathIt != path.end();
}

} // namespace

CatalogueFolder::CatalogueFolder(const fs::path& folder) {
    std::error_code error;
    root_ = fs::canonical(folder, error);
    if (error || !fs::is_directory(root_)) {
        throw std::runtime_error("no catalogue folder at " + folder.string());
    }
}

std::string CatalogueFolder::catalogue(std::string_view baseUrl) const {
    const fs::path file = root_ / "packages.json";
    auto data = Json::parse(Files::readText(file.string()), nullptr, false);
    if (data.is_discarded()) {
        throw std::runtime_error(file.string() + " is not JSON");
    }
    forEachIn(data, "packages", [&](Json& package) {
        forEachIn(package, "musics", [&](Json& music) {
            const auto url = music.find("url");
            if (url != music.end() && url->is_string()) {
                *url = absoluteUrl(url->get<std::string>(), baseUrl);
            }
        });
    });
    return data.dump(2);
}

std::optional<fs::path> CatalogueFolder::musicFile(std::string_view requestPath) const {
    if (!requestPath.starts_with('/') || !requestPath.ends_with(".msc")) {
        return std::nullopt;
    }
    const auto relative = requestPath.substr(1);
    if (!isPlainRelative(relative)) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path file = fs::canonical(root_ / fs::path(relative), error);
    if (error || !isInside(file, root_) || !fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}

} // namespace ks
