// The catalogue server's handling of what a client sends, without sockets:
// an input is a content type line and an upload body. Its form is parsed,
// each part's name is resolved as a request path, and the music file part is
// stored as an upload would be. Parts lie inside the body, a resolved path
// lies inside the catalogue, and what is stored passes the catalogue check.

#include "FuzzInput.h"
#include "data/FileParser.h"
#include "server/CatalogueCheck.h"
#include "server/CatalogueFolder.h"
#include "server/MultipartForm.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// A catalogue of one piece, with an outside file beside it that no path
// may reach.
ks::CatalogueFolder& catalogue() {
    static const fs::path base = [] {
        char folder[] = "/tmp/keysprout-fuzz-server-XXXXXX";
        if (!mkdtemp(folder)) {
            std::abort();
        }
        return fs::path(folder);
    }();
    static ks::CatalogueFolder folder = [] {
        fs::create_directories(base / "catalogue" / "music");
        std::ofstream(base / "catalogue" / "packages.json")
            << R"({"packages": [{"id": "p", "musics": [{"id": "a", "url": "music/a.msc"}]}]})";
        std::ofstream(base / "catalogue" / "music" / "a.msc")
            << R"({"notes": [{"name": "C4", "duration": 1}]})";
        std::ofstream(base / "secret.msc") << R"({"notes": []})";
        return ks::CatalogueFolder(base / "catalogue");
    }();
    return folder;
}

bool within(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

void resolveInside(ks::CatalogueFolder& folder, const std::string& path) {
    const auto file = folder.musicFile(path);
    if (file && !file->string().starts_with(folder.root().string() + "/")) {
        std::abort();
    }
}

void storeChecked(ks::CatalogueFolder& folder, std::string_view content) {
    std::string name;
    try {
        name = folder.inbox().store(content);
    } catch (const std::runtime_error&) {
        return; // refused, with its reason
    }
    const fs::path stored = folder.inbox().folder() / name;
    if (ks::CatalogueCheck::musicProblem(ks::FileParser::load(stored.string()))) {
        std::abort();
    }
    fs::remove(stored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::InputFile quiet; // drops the parser's error lines
    auto& folder = catalogue();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string_view contentType = input.substr(0, newline);
    const std::string_view body =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const auto boundary = ks::MultipartForm::boundary(contentType);
    if (!boundary) {
        resolveInside(folder, std::string(contentType));
        return 0;
    }
    const auto parts = ks::MultipartForm::parts(body, *boundary);
    if (!parts) {
        return 0;
    }
    for (const auto& part : *parts) {
        if (!within(part.content, body)) {
            std::abort();
        }
        resolveInside(folder, "/" + part.name);
        resolveInside(folder, "/inbox/" + part.filename);
        if (part.name == "musicFile") {
            storeChecked(folder, part.content);
        }
    }
    return 0;
}
