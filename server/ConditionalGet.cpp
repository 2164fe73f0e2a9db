/*
 * Makes the validators for a body, an entity tag and an HTTP date, and judges a client's
 * conditional headers against them. The tag comes from the body's bytes and length alone, so equal
 * bodies get equal tags. No state is kept between calls.
 */
#include "server/ConditionalGet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace ks {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // A non-blank exists here, so the last one is found too: for ` "a" ` first is 1, last is 3 and
    // the length 3.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view withoutWeakPrefix(std::string_view tag) {
    return tag.starts_with("W/") ? tag.substr(2) : tag;
}

bool anyTagMatches(std::string_view list, std::string_view entityTag) {
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto end = std::min(list.find(',', start), list.size());
        const auto tag = trimmed(list.substr(start, end - start));
        if (tag == "*" || withoutWeakPrefix(tag) == withoutWeakPrefix(entityTag)) {
            return true;
        }
        // After the last item end is list.size(), so start passes it and the loop ends.
        start = end + 1;
    }
    return false;
}

} // namespace

std::string ConditionalGet::entityTag(std::string_view body) {
    // FNV-1a: a tag tells copies apart, it need not resist forgery.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : body) {
        // Without the cast, bytes from 0x80 up would sign-extend where char is signed and change
        // the hash.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    char text[32];
    std::snprintf(text, sizeof text, "\"%016llx-%zx\"", static_cast<unsigned long long>(hash),
                  body.size());
    return text;
}

std::string ConditionalGet::httpDate(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[64];
    // The C locale's names are the ones the format requires.
    const auto size = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return std::string(text, size);
}

std::optional<std::time_t> ConditionalGet::parseHttpDate(std::string_view text) {
    const std::string copy(text);
    std::tm utc{};
    const char* end = strptime(copy.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    // Text left over after GMT makes the date invalid.
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    return timegm(&utc);
}

bool ConditionalGet::clientIsCurrent(std::string_view ifNoneMatch, std::string_view ifModifiedSince,
                                     std::string_view entityTag, std::time_t modified) {
    // Tags, when sent, decide alone: the date is ignored even if none matches.
    if (!ifNoneMatch.empty()) {
        return anyTagMatches(ifNoneMatch, entityTag);
    }
    if (ifModifiedSince.empty()) {
        return false;
    }
    const auto since = parseHttpDate(ifModifiedSince);
    // An equal date counts as current; an unreadable one does not.
    return since && *since >= modified;
}

} // namespace ks
