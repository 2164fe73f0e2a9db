#pragma once

#include "listen/DetectedNote.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ks {

class AudioInput;
class NoteDetector;

// Listens to an open microphone on a worker thread: the worker reads the
// captured samples, detects the notes in them and hands them to the frame
// loop, which takes them once a frame as it takes the MIDI input's. Onsets
// are in seconds since the listener started. The sound is analysed in memory
// and dropped.
class MicrophoneListener {
public:
    // The rate the microphone is opened at: B6's fundamental and its first
    // overtones lie well below half of it.
    static constexpr int sampleRate = 22050;

    // Realtime: the worker reads about every 5 ms. Frames: it reads when the
    // frame loop polls, and the poll waits for it, so that a microphone fed
    // in frame time is heard on the same frame on every run.
    enum class Pace { Realtime, Frames };

    MicrophoneListener(AudioInput& input, Pace pace);
    ~MicrophoneListener();
    MicrophoneListener(const MicrophoneListener&) = delete;
    MicrophoneListener& operator=(const MicrophoneListener&) = delete;

    // On the frame loop: the notes decided since the last poll.
    std::vector<DetectedNote> poll();
    // The instrument's offset from A4 = 440 Hz as learnt so far; any thread.
    double tuningCents() const;

private:
    void work();
    // True when asked to stop.
    bool waitForRound(std::unique_lock<std::mutex>& lock);

    AudioInput& input_;
    const Pace pace_;
    std::unique_ptr<NoteDetector> detector_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable roundDone_;
    std::vector<DetectedNote> inbox_;
    double tuningCents_ = 0.0;
    long long roundsAsked_ = 0;
    long long roundsDone_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace ks
