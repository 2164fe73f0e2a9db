/*
 * Writes two pieces into a data folder and prepares canned server replies, so that a library
 * screen runs without a network. The constructor does this work and has to run before the screen
 * loads; the user of the fixture then hands the public web object to the engine. The replies and
 * urlOf share one base address, so catalogue entries point at the same scripted host.
 */
#pragma once

#include "data/FileParser.h"
#include "library/ScriptedWeb.h"
#include "library/ServerAPI.h"

#include <filesystem>
#include <memory>
#include <string>

namespace ks::test {

// The library screen's surroundings: two stored pieces in a data folder, and
// a scripted catalogue server with three entries (one with a title longer
// than any row) and a test catalogue with a test entry more.
class LibraryFixture {
public:
    static constexpr const char* base = "http://catalogue.test";

    explicit LibraryFixture(const std::string& dataDirectory) {
        const std::string store = dataDirectory + "/Music";
        // Makes just the last folder of the path, so the data directory has to exist already; a
        // Music folder that is there is no error.
        std::filesystem::create_directory(store);
        const struct {
            const char* id;
            const char* author;
            const char* name;
        } stored[] = {{"minuet", "Johann Sebastian Bach", "Minuet in G"},
                      {"gymnopedie", "Erik Satie", "Gymnopedie No. 1"}};
        // Each id names a pair of files, such as m_minuet.msc for the notes and m_minuet.msm for
        // author and title.
        for (const auto& piece : stored) {
            MusicMeta meta;
            meta.id = piece.id;
            meta.author = piece.author;
            meta.name = piece.name;
            FileParser::save(LibraryFixture::piece(), store + "/m_" + meta.id + ".msc");
            FileParser::saveMeta(meta, store + "/m_" + meta.id + ".msm");
        }
        web->answer(ServerAPI::ServerDataUrl(base), {200, catalogue(false)});
        web->answer(ServerAPI::ServerDataUrl(base) + ".test", {200, catalogue(true)});
    }

    static MusicData piece() {
        MusicData music;
        music.notes.push_back({"C4", 0.4f, 0.0f, 0, 0.8f, 0, 1});
        return music;
    }
    static std::string urlOf(const std::string& id) {
        return std::string(base) + "/music/" + id + ".msc";
    }

    // Set up by its initialiser before the constructor's body, which needs it to register the
    // answers.
    std::shared_ptr<ScriptedWeb> web = std::make_shared<ScriptedWeb>();

private:
    static std::string entry(const std::string& id, const std::string& author,
                             const std::string& name, int isTest) {
        // The arguments go into the JSON as they are, so none may hold a quote or a backslash.
        return R"({"id":")" + id + R"(","author":")" + author + R"(","name":")" + name +
               R"(","isfree":"1","url":")" + urlOf(id) + R"(","isTest":)" + std::to_string(isTest) +
               "}";
    }
    static std::string catalogue(bool test) {
        return R"({"packages":[{"id":"p","name":"Pieces","musics":[)" +
               entry("ode", "Ludwig van Beethoven", "Ode to Joy", 0) + "," +
               entry("long", "Wolfgang Amadeus Mozart",
                     "Serenade No. 13 for strings in G major, Eine kleine Nachtmusik", 0) +
               "," + entry("twinkle", "Traditional", "Twinkle, Twinkle, Little Star", 0) +
               (test ? "," + entry("check", "", "Scale check", 1) : std::string()) + "]}]}";
    }
};

} // namespace ks::test
