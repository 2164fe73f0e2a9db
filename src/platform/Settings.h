#pragma once

#include <map>
#include <optional>
#include <string>

namespace ks {

// Integers and texts by key, kept as a JSON object in one file; every change is written
// at once (atomically).
class Settings {
public:
    // Reads the file if there is one. A damaged one (not JSON, not an object,
    // nested deeper than JsonDepth::limit) is reported and moved aside to
    // "<path>.damaged"; the defaults are used.
    explicit Settings(std::string path);

    int getInt(const std::string& key, int fallback) const;
    bool hasKey(const std::string& key) const {
        return values_.contains(key) || texts_.contains(key);
    }
    void setInt(const std::string& key, int value);
    std::string getText(const std::string& key, const std::string& fallback) const;
    void setText(const std::string& key, const std::string& value);
    const std::string& path() const { return path_; }

private:
    void setAside(const std::string& problem) const;
    void save() const;
    std::string path_;
    std::map<std::string, int> values_;
    std::map<std::string, std::string> texts_;
};

} // namespace ks
