#include "library/ServerDataParser.h"

#include "data/JsonMembers.h"
#include "platform/JsonDepth.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

namespace ks {

namespace {

using Json = nlohmann::json;

// An entry member that the library reads has a value it cannot take: the
// entry is left out, the rest of the catalogue is not.
class WrongEntry : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string memberProblem(const std::string& place, const char* problem) {
    return "member \"" + place + "\" " + problem;
}

// A member the library reads.
template <typename Field>
void read(const Json& object, const char* key, Field& field, const std::string& where) {
    if (const char* problem = JsonMembers::read(object, key, field)) {
        throw WrongEntry(memberProblem(where + key, problem));
    }
}

// A member nothing interprets: taken when it is a text, else left empty.
void carry(const Json& object, const char* key, std::string& field) {
    std::string value;
    if (!JsonMembers::read(object, key, value)) {
        field = std::move(value);
    }
}

ServerMusic musicFromJson(const Json& json, const std::string& place) {
    if (!json.is_object()) {
        throw WrongEntry(memberProblem(place, "must be an object"));
    }
    const std::string where = place + ".";
    ServerMusic music;
    read(json, "id", music.id, where);
    read(json, "author", music.author, where);
    read(json, "name", music.name, where);
    carry(json, "isfree", music.isfree);
    read(json, "url", music.url, where);
    read(json, "isTest", music.isTest, where);
    return music;
}

// A package that is not one stays in its place, empty, so that the first
// package is still the first.
ServerMusicPackage packageFromJson(const Json& json, const std::string& place) {
    ServerMusicPackage package;
    if (!json.is_object()) {
        Log::error("Catalogue package read as empty: ", memberProblem(place, "must be an object"));
        return package;
    }
    carry(json, "id", package.id);
    carry(json, "name", package.name);
    const Json* musics = JsonMembers::find(json, "musics");
    if (!musics) {
        return package;
    }
    if (!musics->is_array()) {
        Log::error("Catalogue package read as empty: ",
                   memberProblem(place + ".musics", "must be an array"));
        return package;
    }
    for (std::size_t i = 0; i < musics->size(); ++i) {
        try {
            package.musics.push_back(
                musicFromJson((*musics)[i], place + ".musics[" + std::to_string(i) + "]"));
        } catch (const WrongEntry& wrong) {
            Log::error("Catalogue entry skipped: ", wrong.what());
        }
    }
    return package;
}

Json catalogueObject(const std::string& text) {
    if (!JsonDepth::withinLimit(text)) {
        throw CatalogueError("catalogue: nested deeper than " + std::to_string(JsonDepth::limit) +
                             " levels");
    }
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& error) {
        throw CatalogueError(std::string("catalogue: not valid JSON: ") + error.what());
    }
    if (!json.is_object()) {
        throw CatalogueError("catalogue: not a JSON object");
    }
    return json;
}

} // namespace

ServerData ServerDataParser::parse(const std::string& text) {
    const Json json = catalogueObject(text);
    ServerData data;
    const Json* packages = JsonMembers::find(json, "packages");
    if (!packages) {
        return data;
    }
    if (!packages->is_array()) {
        throw CatalogueError("catalogue: " + memberProblem("packages", "must be an array"));
    }
    for (std::size_t i = 0; i < packages->size(); ++i) {
        data.packages.push_back(
            packageFromJson((*packages)[i], "packages[" + std::to_string(i) + "]"));
    }
    return data;
}

} // namespace ks
