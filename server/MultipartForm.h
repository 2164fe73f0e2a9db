#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

// The parts of a multipart/form-data body, as a browser or libcurl sends an
// upload form. Parts are views into the body; a body that does not follow
// the framing gives nothing rather than a guess.
class MultipartForm {
public:
    struct Part {
        std::string name;     // of the form field, from Content-Disposition
        std::string filename; // empty when the part is no file
        std::string_view content;
    };

    // The boundary a multipart/form-data content type names, or nothing for
    // any other type.
    static std::optional<std::string> boundary(std::string_view contentType);
    static std::optional<std::vector<Part>> parts(std::string_view body, std::string_view boundary);
};

} // namespace ks
