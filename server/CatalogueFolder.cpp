/*
 * Reads a catalogue folder for others: it builds the text of either edition of packages.json and
 * finds the music file behind a request path or an entry's url. For the text, entries are first
 * dropped or uploads added, and only then are the urls made absolute, so that the uploads'
 * relative urls are covered too. For a file, the path is first checked as text and then resolved
 * on disk, because a plain path can still pass through a link. Both lookups end in the same check
 * against the canonical base folder.
 */
#include "server/CatalogueFolder.h"

#include "platform/Files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <sys/stat.h>

namespace ks {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// Each element of the named array member, if there is one (reading must not
// add members).
template <typename Each> void forEachIn(Json& object, const char* name, Each each) {
    // On a value that is not an object, find gives end(), so an odd package or entry is passed
    // over without an error.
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
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from looking negative and so counting
    // as control characters.
    const bool control = std::any_of(path.begin(), path.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\';
    });
    if (control || path.empty()) {
        return false;
    }
    std::size_t start = 0;
    // The "<=" gives a path that ends in "/" one more, empty segment: for "a/", start reaches 2,
    // the size, and the path is refused. For "a", start goes from 0 to 2, past the size of 1, and
    // the loop ends.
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

// Compares whole path components, so "/srv/cat2" is not inside "/srv/cat", as a comparison of the
// text would have it. The root itself does not count as inside.
bool isInside(const fs::path& path, const fs::path& root) {
    const auto [rootEnd, pathIt] =
        std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end() && pathIt != path.end();
}

// Links are resolved here once, since isInside() only compares components and needs both paths
// canonical.
fs::path canonicalFolder(const fs::path& folder) {
    std::error_code error;
    fs::path root = fs::canonical(folder, error);
    if (error || !fs::is_directory(root)) {
        throw std::runtime_error("no catalogue folder at " + folder.string());
    }
    return root;
}

// A test entry is one whose isTest is a number other than 0; an entry
// without one is regular.
bool isTestEntry(const Json& music) {
    // A true or a "1" is not a number, so such an entry counts as regular and stays in the
    // published edition.
    const auto isTest = music.find("isTest");
    return isTest != music.end() && isTest->is_number() && isTest->get<double>() != 0;
}

void dropTestEntries(Json& package) {
    const auto musics = package.find("musics");
    if (musics != package.end() && musics->is_array()) {
        auto& list = musics->get_ref<Json::array_t&>();
        std::erase_if(list, isTestEntry);
    }
}

Json uploadEntry(const Inbox::Upload& upload) {
    return {{"id", upload.id},
            {"author", upload.author},
            {"name", upload.name},
            {"isfree", upload.isfree},
            {"url", std::string(Inbox::folderName) + "/" + upload.file},
            {"isTest", 1}};
}

// The app lists the first package only, so that is where uploads go; a
// catalogue without one gets one.
void addUploads(Json& data, const std::vector<Inbox::Upload>& uploads) {
    // A catalogue that is no object has no place for a package and is left as it is.
    if (uploads.empty() || !data.is_object()) {
        return;
    }
    auto& packages = data["packages"];
    if (!packages.is_array()) {
        packages = Json::array();
    }
    if (packages.empty() || !packages[0].is_object()) {
        // Put in front, because the uploads go to packages[0]; a first element that is no object
        // moves to second place and is kept.
        packages.insert(packages.begin(), Json{{"id", "uploads"}, {"name", "Uploads"}});
    }
    // Taken only after the insert above, which moves the elements of packages and would leave an
    // earlier reference pointing wrong.
    auto& musics = packages[0]["musics"];
    if (!musics.is_array()) {
        musics = Json::array();
    }
    for (const auto& upload : uploads) {
        musics.push_back(uploadEntry(upload));
    }
}

// The catalogue's own inbox: absent (made on the first upload) or a real
// folder.
fs::path ownInbox(const fs::path& root) {
    const fs::path inbox = root / Inbox::folderName;
    std::error_code error;
    // symlink_status looks at the link itself; status would follow it and take a link to a folder
    // for a folder.
    const auto status = fs::symlink_status(inbox, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        throw std::runtime_error(
            "the catalogue's inbox is not a folder (a link?); give one with --inbox");
    }
    return inbox;
}

} // namespace

// The members are made in the order the class declares them, and each needs the one before: inbox_
// reads inboxInside_ and root_, so that order must stay.
CatalogueFolder::CatalogueFolder(const fs::path& folder, const fs::path& inboxFolder,
                                 Inbox::Capacity inboxCapacity)
    : root_(canonicalFolder(folder)), inboxInside_(inboxFolder.empty()),
      inbox_(inboxInside_ ? ownInbox(root_) : inboxFolder, inboxCapacity) {}

CatalogueFolder::Document CatalogueFolder::catalogue(std::string_view baseUrl, Edition edition) {
    const fs::path file = root_ / "packages.json";
    auto data = Json::parse(Files::readText(file.string()), nullptr, false);
    if (data.is_discarded()) {
        throw std::runtime_error(file.string() + " is not JSON");
    }
    Document document{{}, modified(file)};
    if (edition == Edition::published) {
        forEachIn(data, "packages", [](Json& package) { dropTestEntries(package); });
    } else {
        addUploads(data, inbox_.uploads());
        // A new upload changes the test edition while packages.json stays the same, so the later
        // of the two times counts.
        document.modified = std::max(document.modified, inbox_.lastChange());
    }
    forEachIn(data, "packages", [&](Json& package) {
        forEachIn(package, "musics", [&](Json& music) {
            const auto url = music.find("url");
            if (url != music.end() && url->is_string()) {
                *url = absoluteUrl(url->get<std::string>(), baseUrl);
            }
        });
    });
    document.body = data.dump(2);
    return document;
}

std::optional<fs::path> CatalogueFolder::musicFile(std::string_view requestPath) const {
    if (!requestPath.starts_with('/') || !requestPath.ends_with(".msc")) {
        return std::nullopt;
    }
    const auto relative = requestPath.substr(1);
    if (!isPlainRelative(relative)) {
        return std::nullopt;
    }
    const std::string inboxPrefix = std::string(Inbox::folderName) + "/";
    // An inbox elsewhere is searched without the prefix: "/inbox/x.msc" becomes "x.msc" in the
    // inbox folder. With the inbox inside the catalogue, the path is found below root_ as it
    // stands.
    if (relative.starts_with(inboxPrefix) && !inboxInside_) {
        return fileInside(inbox_.folder(), relative.substr(inboxPrefix.size()));
    }
    return fileInside(root_, relative);
}

std::optional<fs::path> CatalogueFolder::fileInside(const fs::path& base,
                                                    std::string_view relative) {
    std::error_code error;
    // Resolved on each call, as an inbox folder may appear only with the first upload; until then
    // there is simply no file.
    const fs::path folder = fs::canonical(base, error);
    if (error) {
        return std::nullopt;
    }
    // Fails when nothing is there, and otherwise gives the real target, so isInside() judges where
    // a link leads and not where it lies.
    const fs::path file = fs::canonical(folder / fs::path(relative), error);
    if (error || !isInside(file, folder) || !fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}

std::optional<fs::path> CatalogueFolder::entryFile(std::string_view url) const {
    if (hasScheme(std::string(url))) {
        return std::nullopt;
    }
    return musicFile(url.starts_with('/') ? url : "/" + std::string(url));
}

std::time_t CatalogueFolder::modified(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mtime : 0;
}

} // namespace ks
