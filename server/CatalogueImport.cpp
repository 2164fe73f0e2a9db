/*
 * Makes a catalogue entry and its music file out of a MIDI file. All that can be checked or built
 * in memory comes first: the id, the existing catalogue, the imported notes and the new catalogue
 * text. Only then is the disk touched, the music file before the catalogue, so that the catalogue
 * does not list a piece whose file is not there yet. If writing the catalogue fails, the music
 * file is taken away again.
 */
#include "server/CatalogueImport.h"

#include "data/FileParser.h"
#include "data/PieceId.h"
#include "platform/Files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace ks {

namespace {

using Json = nlohmann::ordered_json;

constexpr int catalogueIndent = 2;
// Imported pieces are free; the catalogue and the music file carry it as text.
constexpr std::string_view isFree = "1";

// A missing file counts as a catalogue with no packages. The checks here are what lets lists() and
// firstPackage() use the packages and their "musics" without checking them again.
Json readCatalogue(const std::string& path) {
    if (!Files::anythingAt(path)) {
        return {{"packages", Json::array()}};
    }
    Json catalogue = Json::parse(Files::readText(path), nullptr, false);
    // Text that is not JSON parses to a discarded value, which is no object and ends in the same
    // error.
    if (!catalogue.is_object() || !catalogue.contains("packages") ||
        !catalogue["packages"].is_array()) {
        throw std::runtime_error(path + " is not a catalogue (an object with a \"packages\" list)");
    }
    for (const Json& package : catalogue["packages"]) {
        if (!package.is_object() || (package.contains("musics") && !package["musics"].is_array())) {
            throw std::runtime_error(path + " holds a package that is not an object with a "
                                            "\"musics\" list");
        }
    }
    return catalogue;
}

// An entry without an id yields null, and one with a number yields that number; neither equals a
// string, so they do not block the new id.
bool lists(const Json& catalogue, const std::string& id) {
    return std::any_of(
        catalogue["packages"].begin(), catalogue["packages"].end(), [&id](const Json& package) {
            const auto musics = package.find("musics");
            return musics != package.end() &&
                   std::any_of(musics->begin(), musics->end(), [&id](const Json& music) {
                       return music.is_object() && music.value("id", Json()) == id;
                   });
        });
}

// The result refers into catalogue, so what is added to it changes the document that is written
// later.
Json& firstPackage(Json& catalogue) {
    Json& packages = catalogue["packages"];
    if (packages.empty()) {
        packages.push_back(
            {{"id", "imported"}, {"name", "Imported pieces"}, {"musics", Json::array()}});
    }
    return packages.front();
}

} // namespace

std::string CatalogueImport::add(const std::string& rootDir, const std::string& midiPath,
                                 const std::string& id, const std::string& author,
                                 const std::string& name, const MidiImporter::Options& options) {
    // Checked before all else, because the id becomes part of a file name below.
    if (!PieceId::isUsable(id)) {
        throw std::runtime_error("\"" + id +
                                 "\" cannot be a piece's id: it must not be empty, "
                                 "stay within 100 bytes and hold no \"_\", \"/\", \"\\\", \"..\" "
                                 "or control characters");
    }
    if (!Files::directoryExists(rootDir)) {
        throw std::runtime_error(rootDir + " is not a catalogue folder");
    }
    const std::string cataloguePath = Files::join(rootDir, "packages.json");
    Json catalogue = readCatalogue(cataloguePath);
    if (lists(catalogue, id)) {
        throw std::runtime_error(cataloguePath + " already lists a piece with the id " + id);
    }
    // The id "minuet" gives "music/minuet.msc", used both as the entry's relative url and as the
    // place below rootDir.
    const std::string url = "music/" + id + ".msc";
    const std::string musicPath = Files::join(rootDir, url);
    if (Files::anythingAt(musicPath)) {
        throw std::runtime_error(musicPath + " exists already");
    }

    // The import may throw, so it runs while nothing has been written yet.
    const MusicData music{id, author, name, std::string(isFree),
                          MidiImporter(options).importFile(midiPath).notes};
    // A first package without "musics" gets a null member from the [] here, and push_back turns
    // that into an array.
    firstPackage(catalogue)["musics"].push_back({{"id", id},
                                                 {"author", author},
                                                 {"name", name},
                                                 {"isfree", isFree},
                                                 {"url", url},
                                                 {"isTest", 0}});

    // Invalid UTF-8 in a text is replaced, as in the music file.
    const std::string catalogueText =
        catalogue.dump(catalogueIndent, ' ', false, Json::error_handler_t::replace) + "\n";

    Files::createDirectory(Files::join(rootDir, "music"));
    FileParser::save(music, musicPath);
    try {
        Files::writeText(cataloguePath, catalogueText);
    } catch (...) {
        // A music file that no entry lists would only block the id.
        Files::remove(musicPath);
        throw;
    }
    return musicPath;
}

} // namespace ks
