#pragma once
// The window build's sound device on SDL2 audio. Every sound the game names (and a looping music
// track) is synthesised at start-up (platform/sound), so no asset files are needed; unknown names
// get a generic blip. The shared mixer runs in SDL's audio callback. With no sound device the game
// runs silent after one log line.
#include "platform/audio/AudioSource.h"

#include <memory>
#include <string>
#include <vector>

namespace fx {

class SdlAudio : public AudioBackend {
  public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// Starts synthesising the clips on a worker thread; the default output device opens in the
    /// first Update after that (silence, after one log line, when there is none).
    bool Open();
    /// Waits for the clips and opens the device now.
    void WaitUntilReady();
    void Play(AudioSource& s) override;
    void Stop(AudioSource& s) override;
    void SetListenerVolume(float v) override;
    void PlayClip(const std::string& clip, float volume, float pitch) override;
    void SetMusicOn(bool on) override;
    /// Follows the playing sources: their volumes, their end, sources destroyed while playing.
    void Update(float dt) override;

    bool hasDevice() const;
    /// Names of the synthesised clips (the generic blip excluded); valid once ready.
    std::vector<std::string> clipNames() const;
    /// Length in seconds of a clip; the generic blip's for unknown names.
    float ClipSeconds(const std::string& name) const;
    /// Voices mixing right now.
    int voiceCount() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace fx
