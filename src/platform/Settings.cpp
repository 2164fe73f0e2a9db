#include "platform/Settings.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace ks {

namespace {

// The value when it is an integer within 32 bits; anything else (a wrapped
// 4294967296 would read as 0) is refused.
std::optional<int> intValue(const nlohmann::json& value) {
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

} // namespace

Settings::Settings(std::string path) : path_(std::move(path)) {
    if (!Files::exists(path_)) {
        return;
    }
    try {
        const auto json = nlohmann::json::parse(Files::readText(path_));
        for (const auto& [key, value] : json.items()) {
            if (const std::optional<int> number = intValue(value)) {
                values_[key] = *number;
            } else {
                Log::error("settings file ", path_, ": \"", key, "\" is not a 32-bit integer (",
                           value.dump(), "); its default is used");
            }
        }
    } catch (const std::exception& error) {
        Log::error("settings file ", path_, " is damaged and is ignored: ", error.what());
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

void Settings::save() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values_) {
        json[key] = value;
    }
    Files::writeText(path_, json.dump(2) + "\n");
}

} // namespace ks
