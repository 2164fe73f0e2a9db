#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace ks {

// The validators of a served document and the test of a conditional request,
// so that a client that already holds the document gets 304 and no body.
class ConditionalGet {
public:
    // A strong tag of the content: it changes whenever a byte does, which
    // modification times (one second apart at best) cannot promise.
    static std::string entityTag(std::string_view body);
    // IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT".
    static std::string httpDate(std::time_t time);
    // That form only (the one every current client sends); nothing otherwise.
    static std::optional<std::time_t> parseHttpDate(std::string_view text);

    // The client's copy is current. If-None-Match decides when present (a
    // list of tags, weak ones compared by their opaque part, or "*");
    // otherwise a valid If-Modified-Since at or after the modification.
    // Empty texts stand for absent headers.
    static bool clientIsCurrent(std::string_view ifNoneMatch, std::string_view ifModifiedSince,
                                std::string_view entityTag, std::time_t modified);
};

} // namespace ks
