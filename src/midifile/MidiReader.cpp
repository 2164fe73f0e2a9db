#include "midifile/MidiReader.h"

#include "midifile/MidiFraming.h"
#include "midifile/MidiImporter.h"
#include "midifile/SmfHandle.h"
#include "midifile/TempoMap.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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

std::vector<std::uint8_t> readBytes(const std::string& path) {
    try {
        return Files::readBytes(path);
    } catch (const std::runtime_error& error) {
        throw MidiImportError(std::string("The file cannot be read: ") + error.what());
    }
}

MidiImportError damaged(const std::string& path) {
    return MidiImportError(path + " is a damaged or incomplete MIDI file.");
}

void checkHeader(const FileHeader& header, const std::string& path) {
    constexpr int smpteTiming = 0x8000;
    if (header.length != 6 || header.tracks == 0 || header.division == 0) {
        throw damaged(path);
    }
    if (header.format > 1) {
        throw MidiImportError(path + " is a MIDI file of separate patterns (format " +
                              std::to_string(header.format) + "), which cannot be imported.");
    }
    if (header.division & smpteTiming) {
        throw MidiImportError(path + " counts time in video frames, which cannot be imported.");
    }
}

// A file that libsmf can be handed: its bytes, chunks and header.
struct CheckedFile {
    std::vector<std::uint8_t> bytes;
    std::vector<ChunkSpan> chunks; // the header's first
    FileHeader header;
};

CheckedFile check(const std::string& path) {
    CheckedFile file{readBytes(path), {}, {}};
    const std::vector<std::uint8_t>& bytes = file.bytes;
    constexpr std::string_view signature = "MThd";
    if (bytes.size() < signature.size() ||
        !std::equal(signature.begin(), signature.end(), bytes.begin())) {
        throw MidiImportError(path + " is not a MIDI file.");
    }
    if (bytes.size() > INT_MAX) {
        throw MidiImportError(path + " is too large for a MIDI file.");
    }
    std::optional<std::vector<ChunkSpan>> chunks = frameChunks(bytes);
    if (!chunks) {
        throw damaged(path);
    }
    file.chunks = std::move(*chunks);
    file.header = readHeader(bytes);
    checkHeader(file.header, path);
    return file;
}

// One chunk as a file of its own: the file's header counting one track, then the chunk.
std::vector<std::uint8_t> singleTrackFile(const CheckedFile& file, const ChunkSpan& chunk) {
    const ChunkSpan& header = file.chunks.front();
    std::vector<std::uint8_t> single(file.bytes.begin() + header.offset,
                                     file.bytes.begin() + header.offset + header.size);
    constexpr std::size_t trackCountAt = 10;
    single[trackCountAt] = 0;
    single[trackCountAt + 1] = 1;
    single.insert(single.end(), file.bytes.begin() + chunk.offset,
                  file.bytes.begin() + chunk.offset + chunk.size);
    return single;
}

// libsmf times each event it reads by a look-up in the tempo map read so far,
// searched from its end: over a whole file, every note of a later track
// searches past the tempo changes after it, which costs the notes times the
// changes. So each track is read as a file of its own, where the look-ups
// stay short, and the times are taken from the whole file's map afterwards.
// The tracks are the ones libsmf would read from the whole file: each track
// that the header counts takes the next chunk, a chunk of another kind is
// passed over in its place (with libsmf's warning), and chunks past the
// count are left unread.
std::vector<Smf> loadTracks(const CheckedFile& file, const std::string& path) {
    const auto declared = static_cast<std::size_t>(file.header.tracks);
    if (file.chunks.size() - 1 < declared) {
        throw damaged(path);
    }
    const LibraryErrors errors;
    std::vector<Smf> tracks;
    for (std::size_t i = 1; i <= declared; ++i) {
        const std::vector<std::uint8_t> single = singleTrackFile(file, file.chunks[i]);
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
            sounding_[key] = MidiNote{pitch, velocity, event.time_pulses, 0, seconds, 0};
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

MidiSong readSong(const std::string& path) {
    const CheckedFile file = check(path);
    const std::vector<Smf> tracks = loadTracks(file, path);
    const TempoMap tempo(file.header.division, tempoChanges(tracks));
    MidiSong song;
    song.pulsesPerBeat = file.header.division;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        song.tracks.push_back(readTrack(onlyTrack(tracks[i]), static_cast<int>(i) + 1, tempo));
    }
    return song;
}

} // namespace ks::midi
