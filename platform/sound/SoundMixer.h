#pragma once
// The sound devices' common part: the scene's audio sources played as voices over the synthesised
// clips, each with its own volume (read every frame, so the music fades) and pitch, times the
// listener volume, mixed into interleaved float frames. A device (SDL's audio callback, the page's
// Web Audio node) calls Mix from its own callback; everything else runs on the main thread. When
// the device runs Mix on another thread, it gives the mixer its lock (held around every change to
// the voices).
//
// What the mix does besides adding voices up: a stopped voice fades out instead of being cut (a
// short fade for sounds, a longer one for music), so no stop clicks and no screen falls silent at
// a stroke; a calm loop rises wherever no music plays (the finish, the end screens) and gives way
// when the level's music comes back; the music ducks by about 6 dB for the length of a jingle or a
// big hit; and a peak limiter at the end keeps the sum under full scale.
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
    /// A clip played once, outside the scene's sources (the UI's own ticks and pops).
    void PlayClip(const std::string& name, float volume, float pitch);
    void SetListenerVolume(float v);
    /// The player's music switch: off, the calm loop stays silent too.
    void SetMusicOn(bool on) { musicOn_.store(on, std::memory_order_relaxed); }
    /// Follows the playing sources: their volumes, their end, sources destroyed while playing.
    void Update(float dt);
    /// Adds `frames` frames of `channels` interleaved samples into `out` (which it clears first).
    void Mix(float* out, int frames, int channels);

    std::vector<std::string> clipNames() const;
    float ClipSeconds(const std::string& name) const;
    int voiceCount() const { return int(tracked_.size()); }

    /// The mix's tuning, in one place.
    struct Tuning {
        float master = 0.7f;
        float stopFadeSeconds = 0.012f;  // a stopped sound
        float musicFadeSeconds = 0.35f;  // a stopped music loop
        float duckGain = 0.5f;           // -6 dB
        float duckMinSeconds = 0.5f;     // at least this long, or the jingle's length
        float duckAttackSeconds = 0.03f, duckReleaseSeconds = 0.3f;
        float calmVolume = 0.55f;
        float calmFadeSeconds = 0.8f;    // the calm loop's rise and fall
        float calmYieldsTo = 0.3f;       // music this loud (or louder) silences the calm loop
        float limitCeiling = 0.89f;      // -1 dBFS
        float limitReleaseSeconds = 0.15f;
    };
    const Tuning& tuning() const { return tuning_; }
    /// The calm loop's level now (0 silent, 1 full) and the music's duck gain (1 none).
    float calmLevel() const { return calmGain_; }
    float duckLevel() const { return duckGain_; }

  private:
    struct Voice {
        std::uint64_t id;
        const std::vector<float>* clip;
        double pos = 0;        // in samples of the clip
        double step = 1;       // samples of the clip per output sample (the pitch)
        float volume = 1;
        bool loop = false;
        bool done = false;
        bool releasing = false;
        float fade = 1;        // falls to 0 once releasing
        float fadeStep = 0;    // per output sample
    };
    struct Tracked {
        Obj owner; // the source's object: a destroyed one stops its sound
        std::uint64_t voice;
    };

    const std::vector<float>& ClipFor(const std::string& name) const;
    void Begin(AudioSource& s);
    void StartVoice(const std::string& name, float volume, float pitch, bool loop, std::uint64_t id);
    void StopVoice(std::uint64_t id);
    /// Adds one voice into `out`; music voices take the duck gain.
    void MixVoice(Voice& v, float* out, int frames, int channels, float duckFrom, float duckTo);
    void Lock() {
        if (lock_) lock_();
    }
    void Unlock() {
        if (unlock_) unlock_();
    }

    SynthBank bank_;
    Tuning tuning_;
    bool started_ = false;
    bool device_ = false;
    std::function<void()> lock_, unlock_;
    std::atomic<float> listener_{1.0f};
    std::atomic<bool> musicOn_{true};
    std::vector<Voice> voices_;     // shared with Mix: changed only under the lock
    std::vector<Tracked> tracked_;  // main thread only
    std::vector<Obj> pending_;      // played before Start
    std::uint64_t nextId_ = 1;
    // Mix's own state (the audio thread's).
    double calmPos_ = 0;
    float calmGain_ = 0;
    float duckGain_ = 1;
    double duckHoldSamples_ = 0;   // set under the lock by a jingle's start
    float limitGain_ = 1;
};

} // namespace fx
