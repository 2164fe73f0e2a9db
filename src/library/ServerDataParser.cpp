#include "library/ServerDataParser.h"

#include "data/JsonMembers.h"

#include <nlohmann/json.hpp>

namespace ks {

namespace {

using Json = nlohmann::json;

[[noreturn]] void fail(const std::string& where, const char* key, const char* problem) {
    throw CatalogueError("catalogue: member \"" + where + key + "\" " + problem);
}

template <typename Field>
void read(const Json& object, const char* key, Field& field, const std::string& where) {
    if (const char* problem = JsonMembers::read(object, key, field)) {
        fail(where, key, problem);
    }
}

// The elements of an array member, each read by `element` with its own place.
template <typename T, typename Element>
void readArray(const Json& object, const char* key, std::vector<T>& field, const std::string& where,
               Element element) {
    const Json* value = JsonMembers::find(object, key);
    if (!value) {
        return;
    }
    if (!value->is_array()) {
        fail(where, key, "must be an array");
    }
    for (std::size_t i = 0; i < value->size(); ++i) {
        const std::string place = where + key + "[" + std::to_string(i) + "]";
        if (!(*value)[i].is_object()) {
            throw CatalogueError("catalogue: member \"" + place + "\" must be an object");
        }
        field.push_back(element((*value)[i], place + "."));
    }
}

ServerMusic musicFromJson(const Json& json, const std::string& where) {
    ServerMusic music;
    read(json, "id", music.id, where);
    read(json, "author", music.author, where);
    read(json, "name", music.name, where);
    read(json, "isfree", music.isfree, where);
    read(json, "url", music.url, where);
    read(json, "isTest", music.isTest, where);
    return music;
}

ServerMusicPackage packageFromJson(const Json& json, const std::string& where) {
    ServerMusicPackage package;
    read(json, "id", package.id, where);
    read(json, "name", package.name, where);
    readArray(json, "musics", package.musics, where, musicFromJson);
    return package;
}

} // namespace

ServerData ServerDataParser::parse(const std::string& text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& error) {
        throw CatalogueError(std::string("catalogue: not valid JSON: ") + error.what());
    }
    if (!json.is_object()) {
        throw CatalogueError("catalogue: not a JSON object");
    }
    ServerData data;
    readArray(json, "packages", data.packages, "", packageFromJson);
    return data;
}

} // namespace ks
