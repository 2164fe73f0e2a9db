#include "midifile/MidiReader.h"

#include "midifile/MidiFraming.h"
#include "midifile/MidiImporter.h"
#include "platform/Files.h"
#include "platform/Log.h"

// libsmf rather than portsmf: a small C API, maintained in Debian, that
// reads the whole file and computes every event's time in seconds along the
// tempo map itself (smf_event_t::time_seconds).
#include <smf.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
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

// libsmf deletes a track's events one at a time, each time searching its
// array for the event and renumbering the rest: quadratic, a tenth of a second
// for a 10,000-note file. The events are freed here in one pass, detached from
// their track first, and libsmf is left empty tracks to delete.
struct SmfDelete {
    void operator()(smf_t* smf) const {
        for (int number = 1; number <= smf->number_of_tracks; ++number) {
            smf_track_t* track = smf_get_track_by_number(smf, number);
            for (guint i = 0; i < track->events_array->len; ++i) {
                auto* event = static_cast<smf_event_t*>(g_ptr_array_index(track->events_array, i));
                event->track = nullptr;
                smf_event_delete(event);
            }
            g_ptr_array_set_size(track->events_array, 0);
            track->number_of_events = 0;
        }
        smf_delete(smf);
    }
};
using Smf = std::unique_ptr<smf_t, SmfDelete>;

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

Smf load(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    constexpr std::string_view signature = "MThd";
    if (bytes.size() < signature.size() ||
        !std::equal(signature.begin(), signature.end(), bytes.begin())) {
        throw MidiImportError(path + " is not a MIDI file.");
    }
    if (bytes.size() > INT_MAX) {
        throw MidiImportError(path + " is too large for a MIDI file.");
    }
    if (!isWellFramed(bytes)) {
        throw damaged(path);
    }
    checkHeader(readHeader(bytes), path);
    const LibraryErrors errors;
    Smf smf(smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
    // libsmf stops at a chunk it does not know and keeps the tracks before it.
    if (!smf || errors.any() || smf->number_of_tracks != smf->expected_number_of_tracks) {
        throw damaged(path);
    }
    return smf;
}

// Pairs each note-on with the next note-off (or note-on) of its channel and
// key. A note still sounding when the track ends ends with it; a note of no
// length is dropped.
class TrackNotes {
public:
    explicit TrackNotes(int number) { track_.number = number; }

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
        end(key, event);
        if (status == noteOn && velocity > 0) {
            sounding_[key] = MidiNote{pitch, velocity, event.time_pulses, 0, event.time_seconds, 0};
        }
    }

    MidiTrack finish(const smf_event_t* last) {
        while (last && !sounding_.empty()) {
            end(sounding_.begin()->first, *last);
        }
        std::stable_sort(track_.notes.begin(), track_.notes.end(),
                         [](const MidiNote& a, const MidiNote& b) { return a.start < b.start; });
        return std::move(track_);
    }

private:
    void end(int key, const smf_event_t& event) {
        const auto it = sounding_.find(key);
        if (it == sounding_.end()) {
            return;
        }
        MidiNote note = it->second;
        sounding_.erase(it);
        note.endPulses = event.time_pulses;
        note.end = event.time_seconds;
        if (note.end > note.start) {
            track_.notes.push_back(note);
        }
    }

    MidiTrack track_;
    std::map<int, MidiNote> sounding_;
};

MidiTrack readTrack(smf_track_t* track) {
    TrackNotes notes(track->track_number);
    for (int i = 1; i <= track->number_of_events; ++i) {
        if (const smf_event_t* event = smf_track_get_event_by_number(track, i)) {
            notes.add(*event);
        }
    }
    return notes.finish(smf_track_get_last_event(track));
}

} // namespace

MidiSong readSong(const std::string& path) {
    const Smf smf = load(path);
    MidiSong song;
    song.pulsesPerBeat = smf->ppqn;
    for (int number = 1; number <= smf->number_of_tracks; ++number) {
        if (smf_track_t* track = smf_get_track_by_number(smf.get(), number)) {
            song.tracks.push_back(readTrack(track));
        }
    }
    return song;
}

} // namespace ks::midi
