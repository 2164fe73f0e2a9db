#include "library/MidiFileImport.h"

#include "data/FileParser.h"
#include "platform/Files.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace ks {

namespace {

// Enough of the name to tell pieces apart in a file listing.
constexpr std::size_t maxSlugLength = 40;

std::string stemOf(std::string_view filePath) {
    return std::filesystem::path(filePath).stem().string();
}

std::string slugOf(std::string_view filePath) {
    std::string slug;
    for (const unsigned char c : stemOf(filePath)) {
        if (slug.size() == maxSlugLength) {
            break;
        }
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug += static_cast<char>(c);
        } else if (c >= 'A' && c <= 'Z') {
            slug += static_cast<char>(c - 'A' + 'a');
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') {
        slug.pop_back();
    }
    return slug.empty() ? "piece" : slug;
}

// FNV-1a: the same piece gets the same id on every machine.
std::string hashOf(const MusicData& music) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : FileParser::musicToJson(music)) {
        hash = (hash ^ c) * 16777619u;
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}

} // namespace

std::string MidiFileImport::idFor(std::string_view filePath, const MusicData& music) {
    return "my-" + slugOf(filePath) + "-" + hashOf(music);
}

std::string MidiFileImport::titleFor(std::string_view filePath) {
    std::string title = stemOf(filePath);
    for (char& c : title) {
        if (c == '_') {
            c = ' ';
        }
    }
    return title;
}

std::string MidiFileImport::store(const LocalStore& store, std::string_view filePath,
                                  MusicData music) {
    const std::string first = idFor(filePath, music);
    std::string id = first;
    // The same file added again is a second piece with its own progress.
    for (int copy = 2; Files::anythingAt(store.musicFileOf(id)); ++copy) {
        id = first + "-" + std::to_string(copy);
    }
    store.create();
    music.id = id;
    music.name = titleFor(filePath);
    MusicMeta meta;
    meta.id = id;
    meta.name = music.name;
    // The progress file first: the library lists a piece by its music file,
    // so a piece shows only once both are written.
    store.writeProgress(meta);
    try {
        store.writeNoteCount(id, music.notes.size());
        FileParser::save(music, store.musicFileOf(id));
    } catch (...) {
        Files::remove(store.progressFileOf(id));
        throw;
    }
    return id;
}

} // namespace ks
