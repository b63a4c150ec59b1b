#pragma once
// The sound devices' common part: the scene's audio sources played as voices over the synthesised
// clips, each with its own volume (read every frame, so the music fades) times the listener volume,
// mixed into interleaved float frames. A device (SDL's audio callback, the page's Web Audio node)
// calls Mix from its own callback; everything else runs on the main thread. When the device runs
// Mix on another thread, it gives the mixer its lock (held around every change to the voices).
#include "platform/audio/AudioSource.h"
#include "platform/core/Handle.h"
#include "platform/sound/SynthClips.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fx {

class SoundMixer {
  public:
    /// The clips; before Start. May be called from a worker thread, which then publishes them.
    void SetClips(SynthBank bank) { bank_ = std::move(bank); }
    /// The device is open (`device`) or known to be missing: sounds start from now on, and those
    /// played before start now. Called once.
    void Start(bool device);
    bool started() const { return started_; }
    bool hasDevice() const { return device_; }
    /// Held around changes to the voices when Mix runs on another thread.
    void SetLock(std::function<void()> lock, std::function<void()> unlock) {
        lock_ = std::move(lock);
        unlock_ = std::move(unlock);
    }

    void Play(AudioSource& s);
    void Stop(AudioSource& s);
    void SetListenerVolume(float v);
    /// Follows the playing sources: their volumes, their end, sources destroyed while playing.
    void Update(float dt);
    /// Adds `frames` frames of `channels` interleaved samples into `out` (which it clears first).
    void Mix(float* out, int frames, int channels);

    std::vector<std::string> clipNames() const;
    float ClipSeconds(const std::string& name) const;
    int voiceCount() const { return int(tracked_.size()); }

  private:
    struct Voice {
        std::uint64_t id;
        const std::vector<float>* clip;
        std::size_t pos = 0;
        float volume = 1;
        bool loop = false;
        bool done = false;
    };
    struct Tracked {
        Obj owner; // the source's object: a destroyed one stops its sound
        std::uint64_t voice;
    };

    const std::vector<float>& ClipFor(const std::string& name) const;
    void Begin(AudioSource& s);
    void StopVoice(std::uint64_t id);
    void Lock() {
        if (lock_) lock_();
    }
    void Unlock() {
        if (unlock_) unlock_();
    }

    SynthBank bank_;
    bool started_ = false;
    bool device_ = false;
    std::function<void()> lock_, unlock_;
    std::atomic<float> listener_{1.0f};
    std::vector<Voice> voices_;     // shared with Mix: changed only under the lock
    std::vector<Tracked> tracked_;  // main thread only
    std::vector<Obj> pending_;      // played before Start
    std::uint64_t nextId_ = 1;
};

} // namespace fx
