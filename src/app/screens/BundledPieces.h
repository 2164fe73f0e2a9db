#pragma once

#include <string>
#include <vector>

namespace ks {

// A piece that ships with the app, and where its progress is kept.
struct BundledPiece {
    std::string musicFile;
    std::string metaFile;
    // "author  title"; the file's name when the piece cannot be read (its
    // lesson then reports why).
    std::string displayName;

    static BundledPiece describe(const std::string& musicFile, const std::string& dataDirectory);
    // Every music file of the directory, by file name.
    static std::vector<BundledPiece> list(const std::string& musicDirectory,
                                          const std::string& dataDirectory);
};

} // namespace ks
