#include "midifile/MidiReader.h"

#include "midifile/MidiFraming.h"
#include "midifile/MidiImporter.h"
#include "midifile/SmfHandle.h"
#include "midifile/TempoMap.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::midi {

namespace {

constexpr int drumChannel = 9; // channel 10 as musicians count
constexpr int noteOff = 0x80;
constexpr int noteOn = 0x90;
constexpr int programChange = 0xC0;
constexpr int trackName = 0x03;

// libsmf reports through GLib's log, and it reads past some damage (a time
// signature cut short) with only an error line. Its lines join the app's log,
// and while a scope lives on a thread it notes whether one of them was an error.
class LibraryErrors {
public:
    LibraryErrors() {
        static const guint handler = g_log_set_handler(
            "libsmf",
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
            note, nullptr);
        (void)handler;
        current_ = this;
    }
    ~LibraryErrors() { current_ = nullptr; }
    LibraryErrors(const LibraryErrors&) = delete;
    LibraryErrors& operator=(const LibraryErrors&) = delete;

    bool any() const { return any_; }

private:
    static void note(const gchar*, GLogLevelFlags level, const gchar* message, gpointer) {
        Log::info("MIDI reader: ", message);
        if (current_ && (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL))) {
            current_->any_ = true;
        }
    }

    static thread_local LibraryErrors* current_;
    bool any_ = false;
};

thread_local LibraryErrors* LibraryErrors::current_ = nullptr;

// A MIDI file of a melody is a few hundred kilobytes; a larger one is not
// read at all, so that a stray video or disc image costs nothing.
constexpr std::uintmax_t maxFileBytes = 16 * 1024 * 1024;

MidiImportError damaged(const std::string& path) {
    return MidiImportError(path + " is a damaged or incomplete MIDI file.");
}

bool startsWith(const std::vector<std::uint8_t>& bytes, std::string_view tag, std::size_t at = 0) {
    return bytes.size() >= at + tag.size() &&
           std::equal(tag.begin(), tag.end(), bytes.begin() + at);
}

bool isRiffMidi(const std::vector<std::uint8_t>& bytes) {
    return startsWith(bytes, "RIFF") && startsWith(bytes, "RMID", 8);
}

std::vector<std::uint8_t> firstBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(signatureBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// The file's bytes, once its size and its first bytes show a MIDI file; a
// RIFF file gives the MIDI file inside it.
std::vector<std::uint8_t> readMidiBytes(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > maxFileBytes) {
        throw MidiImportError(path + " is larger than 16 MB, more than a MIDI file of a melody "
                                     "holds; it is not read.");
    }
    if (!error) {
        const std::vector<std::uint8_t> head = firstBytes(path);
        if (!hasMidiSignature(head)) {
            throw MidiImportError(path + " is not a MIDI file.");
        }
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = Files::readBytes(path, maxFileBytes);
    } catch (const std::runtime_error& failure) {
        throw MidiImportError(std::string("The file cannot be read: ") + failure.what());
    }
    if (isRiffMidi(bytes)) {
        std::optional<std::vector<std::uint8_t>> inner = unwrapRiff(bytes);
        if (!inner) {
            throw damaged(path);
        }
        bytes = std::move(*inner);
    }
    // Read again, the file may have changed since its first bytes were checked.
    if (!startsWith(bytes, "MThd")) {
        throw MidiImportError(path + " is not a MIDI file.");
    }
    return bytes;
}

// Video frames a second, and pulses a frame, from a division with its top bit
// set; 29 stands for the 29.97 frames of drop-frame timing.
std::optional<double> pulsesPerSecond(int division) {
    const int frames = 256 - (division >> 8);
    const int pulsesPerFrame = division & 0xFF;
    if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || pulsesPerFrame == 0) {
        return std::nullopt;
    }
    return (frames == 29 ? 29.97 : frames) * pulsesPerFrame;
}

bool countsFrames(const FileHeader& header) {
    constexpr int smpteTiming = 0x8000;
    return (header.division & smpteTiming) != 0;
}

void checkHeader(const FileHeader& header, const std::string& path) {
    if (header.length != 6 || header.division == 0 ||
        (countsFrames(header) && !pulsesPerSecond(header.division))) {
        throw damaged(path);
    }
    if (header.format > 1) {
        throw MidiImportError(path + " is a MIDI file of separate patterns (format " +
                              std::to_string(header.format) + "), which cannot be imported.");
    }
}

// A file that libsmf can be handed: its bytes, chunks and header.
struct CheckedFile {
    std::vector<std::uint8_t> bytes;
    Framing framing; // the header's chunk first
    FileHeader header;

    std::vector<ChunkSpan> tracks() const {
        std::vector<ChunkSpan> found;
        std::copy_if(framing.chunks.begin(), framing.chunks.end(), std::back_inserter(found),
                     [](const ChunkSpan& chunk) { return chunk.isTrack; });
        return found;
    }
};

// One info line for what other readers pass over too and was mended here.
void reportMended(const CheckedFile& file, const std::string& path) {
    const std::vector<ChunkSpan> tracks = file.tracks();
    const auto unended = std::count_if(tracks.begin(), tracks.end(),
                                       [](const ChunkSpan& chunk) { return !chunk.ended; });
    const auto unknown = file.framing.chunks.size() - 1 - tracks.size();
    std::vector<std::string> mended;
    if (file.framing.trailingBytes > 0) {
        mended.push_back(std::to_string(file.framing.trailingBytes) +
                         " bytes after the last chunk left unread");
    }
    if (unknown > 0) {
        mended.push_back(std::to_string(unknown) + " chunks of an unknown kind passed over");
    }
    if (static_cast<std::size_t>(file.header.tracks) != tracks.size()) {
        mended.push_back("the header counts " + std::to_string(file.header.tracks) +
                         " tracks, the file holds " + std::to_string(tracks.size()));
    }
    if (unended > 0) {
        mended.push_back(std::to_string(unended) +
                         " tracks without their end-of-track event ended");
    }
    if (mended.empty()) {
        return;
    }
    std::string line;
    for (const std::string& part : mended) {
        line += (line.empty() ? "" : "; ") + part;
    }
    Log::info("MIDI reader: mended ", path, ": ", line);
}

CheckedFile check(const std::string& path) {
    CheckedFile file{readMidiBytes(path), {}, {}};
    std::optional<Framing> framing = frameChunks(file.bytes);
    if (!framing || framing->chunks.empty() || framing->chunks.front().offset != 0) {
        throw damaged(path);
    }
    file.framing = std::move(*framing);
    file.header = readHeader(file.bytes);
    checkHeader(file.header, path);
    reportMended(file, path);
    return file;
}

void putBigEndian32(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
    }
}

// One track chunk as a file of its own: the file's header counting one track
// (and beats in place of video frames: only the pulses are taken from
// libsmf), then the chunk's events as libsmf can read them.
std::vector<std::uint8_t> singleTrackFile(const CheckedFile& file, const ChunkSpan& chunk) {
    constexpr std::size_t chunkHeaderSize = 8;
    const ChunkSpan& header = file.framing.chunks.front();
    std::vector<std::uint8_t> single(file.bytes.begin() + header.offset,
                                     file.bytes.begin() + header.offset + header.size);
    constexpr std::size_t trackCountAt = 10;
    single[trackCountAt] = 0;
    single[trackCountAt + 1] = 1;
    if (countsFrames(file.header)) {
        constexpr std::uint8_t anyPulsesPerBeat = 96;
        single[trackCountAt + 2] = 0;
        single[trackCountAt + 3] = anyPulsesPerBeat;
    }
    const std::vector<std::uint8_t> events = readableTrack(
        file.bytes.data() + chunk.offset + chunkHeaderSize, chunk.size - chunkHeaderSize);
    const std::size_t chunkAt = single.size();
    single.insert(single.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    putBigEndian32(single, chunkAt + 4, events.size());
    single.insert(single.end(), events.begin(), events.end());
    return single;
}

// libsmf times each event it reads by a look-up in the tempo map read so far,
// searched from its end: over a whole file, every note of a later track
// searches past the tempo changes after it, which costs the notes times the
// changes. So each track is read as a file of its own, where the look-ups
// stay short, and the times are taken from the whole file's map afterwards.
// The tracks are the file's track chunks, however many the header counts.
std::vector<Smf> loadTracks(const CheckedFile& file, const std::string& path) {
    const LibraryErrors errors;
    std::vector<Smf> tracks;
    for (const ChunkSpan& chunk : file.tracks()) {
        const std::vector<std::uint8_t> single = singleTrackFile(file, chunk);
        Smf smf(smf_load_from_memory(single.data(), static_cast<int>(single.size())));
        if (!smf || errors.any()) {
            throw damaged(path);
        }
        if (smf->number_of_tracks == 1) {
            tracks.push_back(std::move(smf));
        }
    }
    return tracks;
}

smf_track_t& onlyTrack(const Smf& smf) {
    return *smf_get_track_by_number(smf.get(), 1);
}

// Every tempo event and time signature of the tracks, in file order. libsmf
// has refused the track of one too short to hold its values.
std::vector<TempoMap::Change> tempoChanges(const std::vector<Smf>& tracks) {
    constexpr int meta = 0xFF;
    constexpr int tempo = 0x51;
    constexpr int timeSignature = 0x58;
    std::vector<TempoMap::Change> changes;
    for (const Smf& smf : tracks) {
        smf_track_t& track = onlyTrack(smf);
        for (guint i = 0; i < track.events_array->len; ++i) {
            const auto* event =
                static_cast<const smf_event_t*>(g_ptr_array_index(track.events_array, i));
            const unsigned char* bytes = event->midi_buffer;
            if (event->midi_buffer_length < 6 || bytes[0] != meta) {
                continue;
            }
            if (bytes[1] == tempo) {
                changes.push_back({event->time_pulses, bytes[3] << 16 | bytes[4] << 8 | bytes[5]});
            } else if (bytes[1] == timeSignature) {
                changes.push_back({event->time_pulses, std::nullopt});
            }
        }
    }
    return changes;
}

// Pairs each note-on with the next note-off (or note-on) of its channel and
// key. A note still sounding when the track ends ends with it; a note of no
// length is dropped. Events come in the track's order, so their times never
// go back.
class TrackNotes {
public:
    TrackNotes(int number, const TempoMap& tempo) : tempo_(tempo) { track_.number = number; }

    void add(const smf_event_t& event) {
        const unsigned char* bytes = event.midi_buffer;
        if (event.midi_buffer_length >= 2 && (bytes[0] & 0xF0) == programChange) {
            track_.programs.try_emplace(bytes[0] & 0x0F, bytes[1] & 0x7F);
        }
        if (event.midi_buffer_length >= 3 && bytes[0] == 0xFF && bytes[1] == trackName &&
            track_.name.empty()) {
            addName(event);
        }
        if (event.midi_buffer_length < 3) {
            return;
        }
        const int status = event.midi_buffer[0] & 0xF0;
        const int channel = event.midi_buffer[0] & 0x0F;
        if ((status != noteOn && status != noteOff) || channel == drumChannel) {
            return;
        }
        const int pitch = event.midi_buffer[1] & 0x7F;
        const int velocity = event.midi_buffer[2] & 0x7F;
        const int key = channel * 128 + pitch;
        const double seconds = tempo_.seconds(event.time_pulses);
        end(key, event.time_pulses, seconds);
        if (status == noteOn && velocity > 0) {
            sounding_[key] = MidiNote{pitch, velocity, event.time_pulses, 0, seconds, 0, channel};
        }
    }

    MidiTrack finish(const smf_event_t* last) {
        if (last) {
            const double seconds = tempo_.seconds(last->time_pulses);
            while (!sounding_.empty()) {
                end(sounding_.begin()->first, last->time_pulses, seconds);
            }
        }
        std::stable_sort(track_.notes.begin(), track_.notes.end(),
                         [](const MidiNote& a, const MidiNote& b) { return a.start < b.start; });
        return std::move(track_);
    }

private:
    // The text after the meta event's type and its length.
    void addName(const smf_event_t& event) {
        std::size_t at = 2;
        while (at < static_cast<std::size_t>(event.midi_buffer_length) &&
               event.midi_buffer[at] & 0x80) {
            ++at;
        }
        ++at;
        if (at < static_cast<std::size_t>(event.midi_buffer_length)) {
            track_.name.assign(reinterpret_cast<const char*>(event.midi_buffer) + at,
                               event.midi_buffer + event.midi_buffer_length -
                                   (event.midi_buffer + at));
        }
    }

    void end(int key, int pulses, double seconds) {
        const auto it = sounding_.find(key);
        if (it == sounding_.end()) {
            return;
        }
        MidiNote note = it->second;
        sounding_.erase(it);
        note.endPulses = pulses;
        note.end = seconds;
        if (note.end > note.start) {
            track_.notes.push_back(note);
        }
    }

    TempoMap::Reader tempo_;
    MidiTrack track_;
    std::map<int, MidiNote> sounding_;
};

MidiTrack readTrack(smf_track_t& track, int number, const TempoMap& tempo) {
    TrackNotes notes(number, tempo);
    for (guint i = 0; i < track.events_array->len; ++i) {
        notes.add(*static_cast<const smf_event_t*>(g_ptr_array_index(track.events_array, i)));
    }
    return notes.finish(smf_track_get_last_event(&track));
}

} // namespace

bool hasMidiExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mid" || extension == ".midi" || extension == ".kar" ||
           extension == ".rmi";
}

bool hasMidiSignature(const std::vector<std::uint8_t>& firstBytes) {
    return startsWith(firstBytes, "MThd") || isRiffMidi(firstBytes);
}

MidiSong readSong(const std::string& path) {
    const CheckedFile file = check(path);
    const std::vector<Smf> tracks = loadTracks(file, path);
    const std::optional<double> frameRate =
        countsFrames(file.header) ? pulsesPerSecond(file.header.division) : std::nullopt;
    const TempoMap tempo = frameRate ? TempoMap::ofFrames(*frameRate)
                                     : TempoMap(file.header.division, tempoChanges(tracks));
    MidiSong song;
    // Without beats, phrases are measured in the half seconds of a beat at 120 a minute.
    song.pulsesPerBeat = frameRate ? static_cast<int>(*frameRate / 2) : file.header.division;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        song.tracks.push_back(readTrack(onlyTrack(tracks[i]), static_cast<int>(i) + 1, tempo));
    }
    return song;
}

} // namespace ks::midi
