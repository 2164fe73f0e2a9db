/*
 * Splits a multipart/form-data body into its parts without copying their content. boundary() takes
 * the delimiter text from the Content-Type header, and parts() then walks the body from one
 * delimiter to the next, handing the head of each part to readHead() for the field and file names.
 * A framing error anywhere discards the whole result. The body must outlive the parts, as their
 * content points into it.
 */
#include "server/MultipartForm.h"

#include <algorithm>
#include <cctype>

namespace ks {

namespace {

// Boundaries are 1 to 70 characters.
constexpr std::size_t maxBoundary = 70;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The casts matter: std::tolower is undefined for negative values, which a plain char above 127
// can have.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips one enclosing pair only. A lone quote fails the size test and stays, and backslashes
// inside are not interpreted.
std::string unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// Each "key=value" parameter after the first ";" of a header value.
template <typename Each> void forEachParameter(std::string_view value, Each each) {
    // For "form-data; name=a" the text up to the semicolon is dropped, and the next search finds
    // none, so substr takes all that is left and the loop ends after this parameter. A parameter
    // without "=" is skipped.
    auto semicolon = value.find(';');
    while (semicolon != std::string_view::npos) {
        value.remove_prefix(semicolon + 1);
        semicolon = value.find(';');
        const auto parameter = trimmed(value.substr(0, semicolon));
        const auto equals = parameter.find('=');
        if (equals != std::string_view::npos) {
            each(trimmed(parameter.substr(0, equals)), trimmed(parameter.substr(equals + 1)));
        }
    }
}

// The part's name and file name from its head, lines ending in CRLF; false
// without a form-data Content-Disposition.
bool readHead(std::string_view head, MultipartForm::Part& part) {
    bool disposition = false;
    while (!head.empty()) {
        // find() gives npos for a last line without CRLF; min turns that into the whole rest, and
        // the min below keeps the removal within the text.
        const auto end = std::min(head.find("\r\n"), head.size());
        const auto line = head.substr(0, end);
        head.remove_prefix(std::min(end + 2, head.size()));
        const auto colon = line.find(':');
        if (colon == std::string_view::npos ||
            !equalsIgnoringCase(trimmed(line.substr(0, colon)), "content-disposition")) {
            continue;
        }
        const auto value = trimmed(line.substr(colon + 1));
        if (!equalsIgnoringCase(trimmed(value.substr(0, value.find(';'))), "form-data")) {
            return false;
        }
        disposition = true;
        forEachParameter(value, [&part](std::string_view key, std::string_view text) {
            if (equalsIgnoringCase(key, "name")) {
                part.name = unquoted(text);
            } else if (equalsIgnoringCase(key, "filename")) {
                part.filename = unquoted(text);
            }
        });
    }
    return disposition;
}

} // namespace

std::optional<std::string> MultipartForm::boundary(std::string_view contentType) {
    if (!equalsIgnoringCase(trimmed(contentType.substr(0, contentType.find(';'))),
                            "multipart/form-data")) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    forEachParameter(contentType, [&found](std::string_view key, std::string_view value) {
        if (equalsIgnoringCase(key, "boundary")) {
            found = unquoted(value);
        }
    });
    // If the parameter is repeated, the last one is judged.
    if (found && (found->empty() || found->size() > maxBoundary)) {
        return std::nullopt;
    }
    return found;
}

std::optional<std::vector<MultipartForm::Part>> MultipartForm::parts(std::string_view body,
                                                                     std::string_view boundary) {
    if (boundary.empty()) {
        return std::nullopt;
    }
    const std::string delimiter = "--" + std::string(boundary);
    // The CRLF before a delimiter belongs to the delimiter, so it is searched for as one with it
    // and does not end up in the content.
    const std::string separator = "\r\n" + delimiter;
    // A preamble may come before the first delimiter.
    std::size_t at = body.starts_with(delimiter) ? 0 : body.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    at += body.starts_with(delimiter) ? delimiter.size() : separator.size();
    std::vector<Part> result;
    while (true) {
        // Here at stands just past a delimiter. "--" marks the closing one, and what follows it is
        // ignored; a CRLF opens another part.
        const auto rest = body.substr(at);
        if (rest.starts_with("--")) {
            return result;
        }
        if (!rest.starts_with("\r\n")) {
            return std::nullopt;
        }
        const auto headEnd = rest.find("\r\n\r\n", 2);
        if (headEnd == std::string_view::npos) {
            return std::nullopt;
        }
        Part part;
        // Skips the CRLF after the delimiter and keeps the one ending the last header line. With
        // headEnd at 50, the 50 characters from 2 up to 52 are taken.
        if (!readHead(rest.substr(2, headEnd - 2 + 2), part)) {
            return std::nullopt;
        }
        const auto contentStart = headEnd + 4;
        // An empty part has its separator right at contentStart, which gives content of length 0.
        const auto contentEnd = rest.find(separator, contentStart);
        if (contentEnd == std::string_view::npos) {
            return std::nullopt;
        }
        part.content = rest.substr(contentStart, contentEnd - contentStart);
        result.push_back(std::move(part));
        // contentEnd counts from rest, which began at the old at, so adding it gives a position in
        // body again.
        at += contentEnd + separator.size();
    }
}

} // namespace ks
