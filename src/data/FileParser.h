#pragma once

#include "data/MusicData.h"
#include "data/MusicMeta.h"

#include <string>

namespace ks {

// Reads and writes music files and progress files (JSON, UTF-8, an optional
// byte-order mark). Every failure throws std::runtime_error naming the file;
// a reader either returns a whole record or throws.
//
// Reading starts from a new record and sets each member that is present;
// unknown members are ignored and a null member counts as absent. A member of
// the wrong type fails: texts must be strings, integers must be integral
// numbers within 32 bits (1.0 is accepted), reals any number that fits a
// float.
class FileParser {
public:
    static MusicData load(const std::string& path);
    // A missing file gives a new record and creates nothing.
    static MusicMeta loadMeta(const std::string& path);

    // Indented JSON text of a record, every field in record order. Floats are
    // written in their shortest text that reads back to the same float.
    static std::string musicToJson(const MusicData& musicData);
    static std::string metaToJson(const MusicMeta& musicMeta);

    // Atomic replacement of the file at the path.
    static void save(const MusicData& musicData, const std::string& path);
    static void saveMeta(const MusicMeta& musicMeta, const std::string& path);
};

} // namespace ks
