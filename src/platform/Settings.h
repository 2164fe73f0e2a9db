#pragma once

#include <map>
#include <optional>
#include <string>

namespace ks {

// Integers by key, kept as a JSON object in one file; every change is written
// at once (atomically).
class Settings {
public:
    // Reads the file if there is one; a damaged file is reported and left
    // untouched until the first change.
    explicit Settings(std::string path);

    int getInt(const std::string& key, int fallback) const;
    bool hasKey(const std::string& key) const { return values_.contains(key); }
    void setInt(const std::string& key, int value);
    const std::string& path() const { return path_; }

private:
    void save() const;
    std::string path_;
    std::map<std::string, int> values_;
};

} // namespace ks
