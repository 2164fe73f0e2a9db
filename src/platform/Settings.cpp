#include "platform/Settings.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

namespace ks {

Settings::Settings(std::string path) : path_(std::move(path)) {
    if (!Files::exists(path_)) {
        return;
    }
    try {
        const auto json = nlohmann::json::parse(Files::readText(path_));
        for (const auto& [key, value] : json.items()) {
            if (value.is_number_integer()) {
                values_[key] = value.get<int>();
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
