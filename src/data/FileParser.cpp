#include "data/FileParser.h"

#include "data/JsonMembers.h"
#include "platform/Files.h"
#include "platform/JsonDepth.h"
#include "platform/Log.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace ks {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr int indentWidth = 4;

// Builds the tree through the library's SAX interface, as its own parser
// would, with one change: a real whose double lands exactly on the midpoint
// between two floats, on the other side of it from the text's own value, is
// moved one double step towards that value. The double stays the nearest but
// one to the text, and rounding it to float gives the float nearest to the
// text instead of rounding twice.
class FloatExactBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit FloatExactBuilder(Json& result) : root_(result) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t& text) override {
        float nearest = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), nearest);
        if (error == std::errc{} && static_cast<float>(value) != nearest) {
            value = std::nextafter(value, static_cast<double>(nearest));
        }
        return add(value);
    }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& name) override {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception& error) override {
        throw error;
    }

private:
    // Puts the value in the innermost open object (at the last key, the later of
    // two equal keys winning) or array, or makes it the root.
    Json& place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return root_;
        }
        Json& parent = *open_.back();
        if (parent.is_object()) {
            return parent[key_] = std::move(value);
        }
        parent.push_back(std::move(value));
        return parent.back();
    }
    bool add(Json value) {
        place(std::move(value));
        return true;
    }
    bool open(Json container) {
        open_.push_back(&place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    // The objects and arrays begun and not yet ended, outermost first.
    std::vector<Json*> open_;
    string_t key_;
};

// Where a member sits, for messages.
struct Place {
    const std::string& path;
    int note = -1; // -1: a member of the record itself
};

std::string describe(const Place& place, std::string_view problem) {
    std::string message = place.path + ": ";
    if (place.note >= 0) {
        message += "note " + std::to_string(place.note) + ": ";
    }
    return message.append(problem);
}

std::string describe(const Place& place, const char* key, std::string_view problem) {
    return describe(place, std::string("member \"") + key + "\" " + std::string(problem));
}

[[noreturn]] void fail(const Place& place, std::string_view problem) {
    throw DamagedFileError(describe(place, problem));
}

[[noreturn]] void fail(const Place& place, const char* key, std::string_view problem) {
    throw DamagedFileError(describe(place, key, problem));
}

// What meets a member of the wrong type: the members that the system reads
// fail the load; of the others nothing depends on the value, so the problem
// is reported and the work goes on.
enum class Rule { strict, lenient };

// A lenient text member holding a number or a boolean keeps the value's JSON
// text; one holding an array or an object keeps the record's value, since its
// text could be any size.
void read(const Json& object, const char* key, std::string& field, const Place& place,
          Rule rule = Rule::strict) {
    const char* problem = JsonMembers::read(object, key, field);
    if (!problem) {
        return;
    }
    if (rule == Rule::strict) {
        fail(place, key, problem);
    }
    const Json& value = *JsonMembers::find(object, key);
    if (value.is_structured()) {
        Log::error(describe(place, key, "is not a string; ignored"));
        return;
    }
    field = value.dump();
    Log::error(describe(place, key, "is not a string; read as the text " + field));
}

// A lenient integer member that is not one keeps the record's value.
void read(const Json& object, const char* key, std::int32_t& field, const Place& place,
          Rule rule = Rule::strict) {
    const char* problem = JsonMembers::read(object, key, field);
    if (!problem) {
        return;
    }
    if (rule == Rule::strict) {
        fail(place, key, problem);
    }
    Log::error(describe(place, key, std::string(problem) + "; ignored"));
}

void read(const Json& object, const char* key, float& field, const Place& place) {
    if (const char* problem = JsonMembers::read(object, key, field)) {
        fail(place, key, problem);
    }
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
    read(json, "id", music.id, place, Rule::lenient);
    read(json, "author", music.author, place, Rule::lenient);
    read(json, "name", music.name, place, Rule::lenient);
    read(json, "isfree", music.isfree, place, Rule::lenient);
    const Json* notes = JsonMembers::find(json, "notes");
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
    read(json, "id", meta.id, place, Rule::lenient);
    read(json, "author", meta.author, place, Rule::lenient);
    read(json, "name", meta.name, place, Rule::lenient);
    read(json, "progress", meta.progress, place);
    // Rewritten by every save of the lesson.
    read(json, "sliceId", meta.sliceId, place, Rule::lenient);
    read(json, "isDone", meta.isDone, place, Rule::lenient);
    return meta;
}

Json readObject(const std::string& path) {
    const std::string text = Files::readText(path, FileParser::maxFileBytes);
    if (!JsonDepth::withinLimit(text)) {
        throw DamagedFileError(path + ": nested deeper than " + std::to_string(JsonDepth::limit) +
                               " levels");
    }
    Json json;
    try {
        FloatExactBuilder builder(json);
        Json::sax_parse(text, &builder);
    } catch (const Json::exception& error) {
        throw DamagedFileError(path + ": not valid JSON: " + error.what());
    }
    if (!json.is_object()) {
        throw DamagedFileError(path + ": not a JSON object");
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

// JSON has no text for NaN or infinity; the library would write null, which
// reads back as 0.
double finiteNumber(float value, std::size_t note, const char* key) {
    if (!std::isfinite(value)) {
        throw std::runtime_error("note " + std::to_string(note) + ": member \"" + key + "\" is " +
                                 logText(value) + ", not a finite number");
    }
    return shortestDouble(value);
}

OrderedJson noteToJson(const NoteData& note, std::size_t index) {
    return {
        {"name", note.name},
        {"duration", finiteNumber(note.duration, index, "duration")},
        {"time", finiteNumber(note.time, index, "time")},
        {"skip", note.skip},
        {"velocity", finiteNumber(note.velocity, index, "velocity")},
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
    // A folder or a dangling link is an unreadable file, not a missing one.
    if (!Files::anythingAt(path)) {
        return {};
    }
    return metaFromJson(readObject(path), path);
}

MusicMeta FileParser::loadMetaOrRecover(const std::string& path) {
    try {
        return loadMeta(path);
    } catch (const DamagedFileError& error) {
        const std::string kept = path + ".damaged";
        try {
            Files::rename(path, kept);
            Log::error(error.what(), "; kept as ", kept, ", the progress starts anew");
        } catch (const std::runtime_error& renameError) {
            Log::error(error.what(), "; the progress starts anew; ", renameError.what());
        }
    } catch (const std::runtime_error& error) {
        Log::error(error.what(), "; the progress starts anew");
    }
    return {};
}

std::string FileParser::musicToJson(const MusicData& musicData) {
    OrderedJson notes = OrderedJson::array();
    for (std::size_t i = 0; i < musicData.notes.size(); ++i) {
        notes.push_back(noteToJson(musicData.notes[i], i));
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
