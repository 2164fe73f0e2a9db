#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace ks {

// One request as the access log tells it.
struct AccessRecord {
    std::time_t time = 0; // when it came
    std::string address;  // of the client
    std::string method;
    std::string path;
    int status = 0;
    std::size_t bytes = 0; // of the body sent
    double milliseconds = 0;
    // Why the server failed it, for the operator only: never in the answer.
    std::string problem;

    // "2026-12-23T17:45:01Z 127.0.0.1 GET /packages.json 200 1432 0.8ms",
    // then " -- " and the problem when there is one. Bytes of the method and
    // path outside printable ASCII, spaces included, are written as %XX, so
    // that one request is always one line of seven fields.
    std::string line() const;
    // The same as one line of JSON, for a log collector.
    std::string json() const;
};

} // namespace ks
