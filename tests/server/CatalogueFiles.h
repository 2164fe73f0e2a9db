#pragma once

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ks::test {

inline void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A music file with one note, its author and title as given.
inline std::string musicText(const std::string& author, const std::string& name) {
    return R"({"id": "x", "author": ")" + author + R"(", "name": ")" + name +
           R"(", "isfree": "1", "notes": [{"name": "C4", "time": 0, "duration": 0.5}]})";
}

// The upload as the editor sends it: one file part "musicFile".
inline httplib::Result upload(httplib::Client& client, const std::string& content,
                              const std::string& fileName = "musicFile") {
    const httplib::MultipartFormDataItems form = {
        {"musicFile", content, fileName, "application/octet-stream"}};
    return client.Post("/test.php", form);
}

} // namespace ks::test
