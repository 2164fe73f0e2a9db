/*
 * Decodes sound files through libsndfile into mono float clips. loadDirectory filters a
 * directory's listing by extension, has loadAll decode the paths and sorts the clips by name. The
 * workers of loadAll share one counter, and each calls load for the index it drew and writes only
 * that slot. load drains a file block by block and asks for an error afterwards, because a failed
 * read ends the loop just as the end of the file does.
 */
#include "platform/sndfile/AudioClipLoader.h"

#include "platform/Files.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ks {

namespace {

// Owns the libsndfile handle; with copying deleted it is closed once. If the open fails, the
// constructor throws and the destructor does not run, so sf_close gets no null handle.
class SoundFile {
public:
    explicit SoundFile(const std::string& path) {
        // A failed open leaves its reason in libsndfile's one global error
        // slot, so files are opened one at a time; they decode in parallel.
        static std::mutex openMutex;
        const std::scoped_lock lock(openMutex);
        file_ = sf_open(path.c_str(), SFM_READ, &info_);
        if (!file_) {
            throw std::runtime_error("cannot decode audio file " + path + ": " +
                                     sf_strerror(nullptr));
        }
    }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() { sf_close(file_); }

    const SF_INFO& info() const { return info_; }
    SNDFILE* handle() const { return file_; }

private:
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
};

// Each frame becomes the mean of its channels.
std::vector<float> readMono(const SoundFile& file) {
    const int channels = file.info().channels;
    constexpr sf_count_t blockFrames = 4096;
    std::vector<float> block(static_cast<std::size_t>(blockFrames * channels));
    std::vector<float> mono;
    // The header's frame count only sizes the reservation; what is actually read decides the
    // length. A negative count would turn into a huge size in the cast, hence the 0.
    mono.reserve(static_cast<std::size_t>(std::max<sf_count_t>(file.info().frames, 0)));
    // Counts frames, not samples, which is why the block holds blockFrames times channels values.
    // The last block may be shorter, so only the frames read are mixed.
    while (const sf_count_t read = sf_readf_float(file.handle(), block.data(), blockFrames)) {
        for (sf_count_t frame = 0; frame < read; ++frame) {
            float sum = 0.0f;
            for (int channel = 0; channel < channels; ++channel) {
                sum += block[static_cast<std::size_t>(frame * channels + channel)];
            }
            // A stereo frame of 0.5 and -0.1 becomes 0.2.
            mono.push_back(sum / static_cast<float>(channels));
        }
    }
    return mono;
}

std::string lowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold in a UTF-8 name.
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Each file is decoded by one task, on as many threads as there are cores;
// the first file (in path order) that failed is the error, once all have ended.
std::vector<std::shared_ptr<const AudioClip>> loadAll(const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<const AudioClip>> clips(paths.size());
    std::vector<std::exception_ptr> errors(paths.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        // The atomic increment hands each index to one thread only, so the slots of both vectors
        // are written without a lock.
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            try {
                clips[i] = AudioClipLoader::load(paths[i]);
            } catch (...) {
                // An exception that left a helper thread would end the program, so it is kept in
                // the file's slot and rethrown by the caller's thread.
                errors[i] = std::current_exception();
            }
        }
    };
    {
        // hardware_concurrency may return 0 when the number is unknown; one thread then does the
        // work.
        const std::size_t threads =
            std::min<std::size_t>(paths.size(), std::max(1u, std::thread::hardware_concurrency()));
        // Leaving this block destroys the jthreads, which joins them: the errors are read only
        // after the last write.
        std::vector<std::jthread> helpers;
        // Counts from 1 because the calling thread works too: 10 files on 4 cores start 3 helpers,
        // and one file starts none.
        for (std::size_t i = 1; i < threads; ++i) {
            helpers.emplace_back(work);
        }
        work();
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
    return clips;
}

} // namespace

std::shared_ptr<const AudioClip> AudioClipLoader::load(const std::string& path) {
    const SoundFile file(path);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::filesystem::path(path).stem().string();
    clip->sampleRate = file.info().samplerate;
    clip->samples = readMono(file);
    if (const int error = sf_error(file.handle()); error != SF_ERR_NO_ERROR) {
        throw std::runtime_error("cannot decode audio file " + path + ": " +
                                 sf_error_number(error));
    }
    if (clip->samples.empty()) {
        throw std::runtime_error("audio file " + path + " holds no samples");
    }
    return clip;
}

std::vector<std::shared_ptr<const AudioClip>>
AudioClipLoader::loadDirectory(const std::string& directory) {
    std::vector<std::string> paths = Files::listFiles(directory);
    std::erase_if(paths, [](const std::string& path) { return !isAudioFile(path); });
    std::vector<std::shared_ptr<const AudioClip>> clips = loadAll(paths);
    std::ranges::sort(clips, {}, [](const auto& clip) -> const std::string& { return clip->name; });
    return clips;
}

bool AudioClipLoader::isAudioFile(const std::string& path) {
    static const std::array<std::string, 3> extensions = {".ogg", ".flac", ".wav"};
    // The extension includes its dot, so "Take.WAV" is compared as ".wav". A file named just
    // ".wav" has a stem but no extension and does not count.
    return std::ranges::find(extensions,
                             lowerCase(std::filesystem::path(path).extension().string())) !=
           extensions.end();
}

} // namespace ks
