#pragma once

#include "data/MusicData.h"
#include "data/MusicMeta.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace ks {

// A file that was read but does not hold a valid record: invalid JSON, or a
// member that the system reads with a value it cannot take.
class DamagedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and writes music files and progress files (JSON, UTF-8, an optional
// byte-order mark). Every failure throws std::runtime_error naming the file
// (DamagedFileError when the file was read but holds no valid record); a
// reader either returns a whole record or throws.
//
// Reading starts from a new record and sets each member that is present;
// unknown members are ignored and a null member counts as absent. The notes
// and the progress must have their types: integers are integral numbers
// within 32 bits (1.0 is accepted), reals any number that fits a float.
// The members that nothing interprets are read leniently, with an error line:
// a text member holding a number or a boolean keeps its JSON text ("id": 7
// reads as "7"), one holding an array or an object and an integer member that
// is not one keep their new record's value.
// A text nested deeper than JsonDepth::limit is a damaged file, refused
// before anything is built.
class FileParser {
public:
    // No file larger than this is read (a download holds no more): a video
    // opened as a piece is refused instead of filling the memory.
    static constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;

    static MusicData load(const std::string& path);
    // A missing file gives a new record and creates nothing; a folder or a
    // dangling link at the path is an unreadable file.
    static MusicMeta loadMeta(const std::string& path);
    // For the screens that must go on whatever the file holds: a damaged file
    // is moved aside to "<path>.damaged" and an unreadable one left alone;
    // both give a new record, with an error line.
    static MusicMeta loadMetaOrRecover(const std::string& path);

    // Indented JSON text of a record, every field in record order. Floats are
    // written in their shortest text that reads back to the same float; a NaN
    // or an infinity fails, naming the note and the member.
    static std::string musicToJson(const MusicData& musicData);
    static std::string metaToJson(const MusicMeta& musicMeta);

    // Atomic replacement of the file at the path.
    static void save(const MusicData& musicData, const std::string& path);
    static void saveMeta(const MusicMeta& musicMeta, const std::string& path);
};

} // namespace ks
