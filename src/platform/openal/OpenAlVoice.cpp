/*
 * Plays a clip through one OpenAL source taken from a shared context. Calls made after
 * construction make that context current before they touch the source, because AL calls act on the
 * current context. Pitch and volume are kept as given, while the source gets what audiblePitch and
 * audibleVolume make of them.
 */
#include "platform/openal/OpenAlVoice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <utility>

namespace ks {

OpenAlVoice::OpenAlVoice(std::shared_ptr<OpenAlContext> context)
    : context_(std::move(context)), source_(context_->makeSource()) {
    // Heard from the listener's place: no distance fall-off, no panning.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (context_->resampler() >= 0) {
        alSourcei(source_, AL_SOURCE_RESAMPLER_SOFT, context_->resampler());
    }
}

OpenAlVoice::~OpenAlVoice() {
    context_->deleteSource(source_);
}

void OpenAlVoice::setClip(std::shared_ptr<const AudioClip> clip) {
    // OpenAL refuses a new buffer on a playing or paused source, so it is stopped first.
    stop();
    // Without a clip, buffer 0 detaches the old one, and play() then does nothing.
    const ALuint buffer = clip ? context_->bufferFor(clip) : 0;
    context_->makeCurrent();
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
    clip_ = std::move(clip);
}

void OpenAlVoice::setPitch(float pitch) {
    pitch_ = pitch;
    context_->makeCurrent();
    alSourcef(source_, AL_PITCH, audiblePitch(pitch));
}

void OpenAlVoice::setVolume(float volume) {
    volume_ = volume;
    context_->makeCurrent();
    alSourcef(source_, AL_GAIN, audibleVolume(volume));
}

bool OpenAlVoice::isPlaying() const {
    context_->makeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlVoice::play() {
    if (!clip_) {
        return;
    }
    // The device pauses the mixer while no voice sounds, so it is woken before the source starts.
    context_->resume();
    context_->makeCurrent();
    // Playing a playing source restarts it from the beginning.
    alSourcePlay(source_);
}

void OpenAlVoice::stop() {
    context_->makeCurrent();
    alSourceStop(source_);
}

} // namespace ks
