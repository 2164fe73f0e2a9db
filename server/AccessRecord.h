#pragma once

#include <cstddef>
#include <string>

namespace ks {

// One request as the access log tells it.
struct AccessRecord {
    std::string method;
    std::string path;
    int status = 0;
    std::size_t bytes = 0; // of the body sent
    double milliseconds = 0;

    // "GET /packages.json 200 1432 0.8ms". Bytes of the path outside
    // printable ASCII, spaces included, are written as %XX, so that one
    // request is always one line of five fields.
    std::string line() const;
};

} // namespace ks
