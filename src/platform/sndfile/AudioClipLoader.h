#pragma once

#include "platform/Audio.h"

#include <memory>
#include <string>
#include <vector>

namespace ks {

// Reads recorded clips from OGG, FLAC and WAV files. A clip is named after its
// file's stem ("C3.ogg" is "C3"); several channels are mixed down to one.
class AudioClipLoader {
public:
    // Throws std::runtime_error naming the file when it cannot be decoded or
    // holds no samples.
    static std::shared_ptr<const AudioClip> load(const std::string& path);
    // Every audio file of the directory, sorted by clip name; the files are
    // decoded in parallel. Throws as load() for the first file that fails.
    static std::vector<std::shared_ptr<const AudioClip>>
    loadDirectory(const std::string& directory);
    static bool isAudioFile(const std::string& path);
};

} // namespace ks
