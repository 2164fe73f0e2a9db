/*
 * Keeps named integers and texts in memory, backed by a JSON file. The constructor reads the file
 * and sorts its entries by type into two maps; the getters look only at these maps, and each
 * setter writes the whole file again. A file that cannot be read as an object is set aside and the
 * settings start empty, while a single unusable entry is logged and skipped.
 */
#include "platform/Settings.h"

#include "platform/Files.h"
#include "platform/JsonDepth.h"
#include "platform/Log.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace ks {

namespace {

// The value when it is an integer within 32 bits; anything else (a wrapped
// 4294967296 would read as 0) is refused.
std::optional<int> intValue(const nlohmann::json& value) {
    // Unsigned has to be asked first, because the library counts unsigned numbers as integers too,
    // and one beyond the signed 64-bit range would turn negative when read as signed. 3000000000
    // is refused here, being above 2147483647; -5 takes the second branch.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= std::uint64_t{std::numeric_limits<int>::max()}) {
            return static_cast<int>(number);
        }
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    return std::nullopt;
}

// The file's object; nesting beyond JsonDepth::limit is refused before the
// library builds (and later writes out) anything.
nlohmann::json readObject(const std::string& text) {
    if (!JsonDepth::withinLimit(text)) {
        throw std::runtime_error("nested deeper than " + std::to_string(JsonDepth::limit) +
                                 " levels");
    }
    nlohmann::json json = nlohmann::json::parse(text);
    // Valid JSON such as [1] or 7 parses without an exception; throwing here makes the constructor
    // treat it like a file that does not parse.
    if (!json.is_object()) {
        throw std::runtime_error("not a JSON object");
    }
    return json;
}

} // namespace

Settings::Settings(std::string path) : path_(std::move(path)) {
    if (!Files::exists(path_)) {
        return;
    }
    nlohmann::json json;
    try {
        json = readObject(Files::readText(path_));
    } catch (const std::exception& error) {
        // Both maps are still empty at this point, so the getters return their fallbacks until
        // something is set.
        setAside(error.what());
        return;
    }
    for (const auto& [key, value] : json.items()) {
        if (const std::optional<int> number = intValue(value)) {
            values_[key] = *number;
        } else if (value.is_string()) {
            texts_[key] = value.get<std::string>();
        } else {
            // Reached by values such as 1.5, true or null. The entry goes into neither map, so the
            // next save() also leaves it out of the file.
            Log::error("settings file ", path_, ": \"", key, "\" is not a 32-bit integer (",
                       value.dump(), "); its default is used");
        }
    }
}

// Kept for whoever wants to see what went wrong; the next change writes a
// new file in its place.
void Settings::setAside(const std::string& problem) const {
    const std::string kept = path_ + ".damaged";
    try {
        Files::rename(path_, kept);
        Log::error("settings file ", path_, " is damaged and is ignored: ", problem, "; kept as ",
                   kept);
    } catch (const std::exception& error) {
        Log::error("settings file ", path_, " is damaged and is ignored: ", problem, "; ",
                   error.what());
    }
}

int Settings::getInt(const std::string& key, int fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Settings::setInt(const std::string& key, int value) {
    values_[key] = value;
    save();
}

std::string Settings::getText(const std::string& key, const std::string& fallback) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? fallback : it->second;
}

void Settings::setText(const std::string& key, const std::string& value) {
    texts_[key] = value;
    save();
}

void Settings::save() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values_) {
        json[key] = value;
    }
    // Texts come after the numbers, so for a key held in both maps the text is what the file
    // keeps.
    for (const auto& [key, value] : texts_) {
        json[key] = value;
    }
    Files::writeText(path_, json.dump(2) + "\n");
}

} // namespace ks
