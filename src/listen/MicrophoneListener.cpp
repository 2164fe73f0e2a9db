/*
 * Runs the note detector on its own thread and passes results to the frame loop through an inbox
 * under one mutex. The worker waits for a round, reads and detects with the mutex free, then locks
 * it to publish. A poll empties the inbox, in Pace::Frames after asking for a round and waiting
 * for it.
 */
#include "listen/MicrophoneListener.h"

#include "listen/NoteDetector.h"
#include "platform/AudioInput.h"

#include <chrono>

namespace ks {

// worker_ is declared last, so the thread starts once the members work() uses are built.
MicrophoneListener::MicrophoneListener(AudioInput& input, Pace pace)
    : input_(input), pace_(pace), detector_(std::make_unique<NoteDetector>(sampleRate)),
      worker_([this] { work(); }) {}

MicrophoneListener::~MicrophoneListener() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

std::vector<DetectedNote> MicrophoneListener::poll() {
    std::unique_lock lock(mutex_);
    if (pace_ == Pace::Frames) {
        const long long round = ++roundsAsked_;
        wake_.notify_all();
        roundDone_.wait(lock, [&] { return roundsDone_ >= round; });
    }
    std::vector<DetectedNote> notes;
    notes.swap(inbox_);
    return notes;
}

double MicrophoneListener::tuningCents() const {
    const std::lock_guard lock(mutex_);
    return tuningCents_;
}

bool MicrophoneListener::waitForRound(std::unique_lock<std::mutex>& lock) {
    if (pace_ == Pace::Frames) {
        wake_.wait(lock, [&] { return stopping_ || roundsAsked_ > roundsDone_; });
    } else {
        wake_.wait_for(lock, std::chrono::milliseconds(5), [&] { return stopping_; });
    }
    return stopping_;
}

void MicrophoneListener::work() {
    std::vector<float> samples;
    std::vector<DetectedNote> notes;
    std::unique_lock lock(mutex_);
    while (!waitForRound(lock)) {
        // Taken before the read: if round 5 is running when a poll asks for 6, roundsDone_ becomes
        // 5 and another round follows.
        const long long round = roundsAsked_;
        lock.unlock();
        samples.clear();
        notes.clear();
        input_.read(samples);
        detector_->feed(samples, notes);
        lock.lock();
        inbox_.insert(inbox_.end(), notes.begin(), notes.end());
        // Copied under the mutex, so tuningCents() needn't touch the detector while it is fed.
        tuningCents_ = detector_->tuningCents();
        roundsDone_ = round;
        roundDone_.notify_all();
    }
}

} // namespace ks
