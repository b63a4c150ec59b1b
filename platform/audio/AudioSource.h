#pragma once
// Audio sources: a named clip with a volume; playing goes through the scene's sound backend (the
// window's synthesiser, or nothing in the simulator) and is counted for the dump.
#include "platform/core/Component.h"

#include <string>

namespace fx {

class AudioSource : public ComponentT<AudioSource> {
  public:
    std::string clip;       // name of the synthesised sound ("pop", "win", "music")
    float volume = 1.0f;
    float pitch = 1.0f;       // playback rate: 2 is an octave up and half as long; read when it starts
    bool loop = false;
    bool playOnAwake = false; // plays each time its object becomes active, after its Awake (music, explosions)

    /// Plays the clip from its start.
    void Play();
    void Stop();
    bool isPlaying() const;
    /// Seconds until the clip ends (set by the backend; the null backend uses a fixed length).
    float remaining = 0;
    bool playing = false;
};

/// Registers the audio source with the core (AudioModule.cpp): its content reader ("audio": clip,
/// volume, loop, playOnAwake) and the wake call that starts a play-on-awake sound.
void RegisterAudioModule();

/// The sound device. The scene's platform holds one; none means silence.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void Play(AudioSource& s) = 0;
    virtual void Stop(AudioSource& s) = 0;
    virtual void SetListenerVolume(float v) = 0;
    /// Called once per frame with the sources' current volumes (music fades).
    virtual void Update(float /*dt*/) {}
    /// A clip played once outside the scene's sources: the UI's own feedback (ticks, pops), which
    /// the game's rules never hear of.
    virtual void PlayClip(const std::string& /*clip*/, float /*volume*/, float /*pitch*/) {}
    /// The player's music switch, for what the device plays on its own (the calm loop).
    virtual void SetMusicOn(bool /*on*/) {}
};

} // namespace fx
