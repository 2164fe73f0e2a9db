#include "data/FileParser.h"

#include "platform/Files.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace ks {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr int indentWidth = 4;

// Doubles at or beyond this magnitude round to infinity as a float.
constexpr double floatLimit = double(std::numeric_limits<float>::max()) + 0x1p103;

// Where a member sits, for error messages.
struct Place {
    const std::string& path;
    int note = -1; // -1: a member of the record itself
};

[[noreturn]] void fail(const Place& place, std::string_view problem) {
    std::string message = place.path + ": ";
    if (place.note >= 0) {
        message += "note " + std::to_string(place.note) + ": ";
    }
    throw std::runtime_error(message.append(problem));
}

[[noreturn]] void fail(const Place& place, const char* key, std::string_view problem) {
    fail(place, std::string("member \"") + key + "\" " + std::string(problem));
}

// The member's value, or null when it is absent or JSON null.
const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

void read(const Json& object, const char* key, std::string& field, const Place& place) {
    const Json* value = member(object, key);
    if (!value) {
        return;
    }
    if (!value->is_string()) {
        fail(place, key, "must be a string");
    }
    field = value->get_ref<const std::string&>();
}

void read(const Json& object, const char* key, std::int32_t& field, const Place& place) {
    const Json* value = member(object, key);
    if (!value) {
        return;
    }
    if (!value->is_number()) {
        fail(place, key, "must be an integer");
    }
    // Every 32-bit integer is exact as a double, so the range check is exact too.
    const double number = value->get<double>();
    if (number != std::trunc(number)) {
        fail(place, key, "must be an integer");
    }
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        fail(place, key, "is out of range");
    }
    field = static_cast<std::int32_t>(number);
}

void read(const Json& object, const char* key, float& field, const Place& place) {
    const Json* value = member(object, key);
    if (!value) {
        return;
    }
    if (!value->is_number()) {
        fail(place, key, "must be a number");
    }
    const double number = value->get<double>();
    if (std::fabs(number) >= floatLimit) {
        fail(place, key, "is out of range");
    }
    field = static_cast<float>(number);
}

NoteData noteFromJson(const Json& json, const Place& place) {
    if (!json.is_object()) {
        fail(place, "must be an object");
    }
    NoteData note;
    read(json, "name", note.name, place);
    read(json, "duration", note.duration, place);
    read(json, "time", note.time, place);
    read(json, "skip", note.skip, place);
    read(json, "velocity", note.velocity, place);
    read(json, "isBreak", note.isBreak, place);
    read(json, "finger", note.finger, place);
    return note;
}

MusicData musicFromJson(const Json& json, const std::string& path) {
    const Place place{path};
    MusicData music;
    read(json, "id", music.id, place);
    read(json, "author", music.author, place);
    read(json, "name", music.name, place);
    read(json, "isfree", music.isfree, place);
    const Json* notes = member(json, "notes");
    if (!notes) {
        return music;
    }
    if (!notes->is_array()) {
        fail(place, "notes", "must be an array");
    }
    music.notes.reserve(notes->size());
    for (std::size_t i = 0; i < notes->size(); ++i) {
        music.notes.push_back(noteFromJson((*notes)[i], Place{path, static_cast<int>(i)}));
    }
    return music;
}

MusicMeta metaFromJson(const Json& json, const std::string& path) {
    const Place place{path};
    MusicMeta meta;
    read(json, "id", meta.id, place);
    read(json, "author", meta.author, place);
    read(json, "name", meta.name, place);
    read(json, "progress", meta.progress, place);
    read(json, "sliceId", meta.sliceId, place);
    read(json, "isDone", meta.isDone, place);
    return meta;
}

Json readObject(const std::string& path) {
    const std::string text = Files::readText(path);
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& error) {
        throw std::runtime_error(path + ": not valid JSON: " + error.what());
    }
    if (!json.is_object()) {
        throw std::runtime_error(path + ": not a JSON object");
    }
    return json;
}

// The library writes doubles in their shortest round-trip text. Handing it the
// double nearest to the float's own shortest text makes it print those digits
// ("0.1", not the float's exact binary value 0.100000001490116...).
double shortestDouble(float value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double result = 0;
    std::from_chars(buffer, end, result);
    return result;
}

OrderedJson noteToJson(const NoteData& note) {
    return {
        {"name", note.name},
        {"duration", shortestDouble(note.duration)},
        {"time", shortestDouble(note.time)},
        {"skip", note.skip},
        {"velocity", shortestDouble(note.velocity)},
        {"isBreak", note.isBreak},
        {"finger", note.finger},
    };
}

// Invalid UTF-8 in a text (it can only come from outside the files) is
// replaced rather than failing the write, so progress is never lost over it.
std::string dump(const OrderedJson& json) {
    return json.dump(indentWidth, ' ', false, OrderedJson::error_handler_t::replace);
}

} // namespace

MusicData FileParser::load(const std::string& path) {
    return musicFromJson(readObject(path), path);
}

MusicMeta FileParser::loadMeta(const std::string& path) {
    if (!Files::exists(path)) {
        return {};
    }
    return metaFromJson(readObject(path), path);
}

std::string FileParser::musicToJson(const MusicData& musicData) {
    OrderedJson notes = OrderedJson::array();
    for (const NoteData& note : musicData.notes) {
        notes.push_back(noteToJson(note));
    }
    return dump({
        {"id", musicData.id},
        {"author", musicData.author},
        {"name", musicData.name},
        {"isfree", musicData.isfree},
        {"notes", std::move(notes)},
    });
}

std::string FileParser::metaToJson(const MusicMeta& musicMeta) {
    return dump({
        {"id", musicMeta.id},
        {"author", musicMeta.author},
        {"name", musicMeta.name},
        {"progress", musicMeta.progress},
        {"sliceId", musicMeta.sliceId},
        {"isDone", musicMeta.isDone},
    });
}

void FileParser::save(const MusicData& musicData, const std::string& path) {
    Files::writeText(path, musicToJson(musicData));
}

void FileParser::saveMeta(const MusicMeta& musicMeta, const std::string& path) {
    Files::writeText(path, metaToJson(musicMeta));
}

} // namespace ks
